#include "engine/time/random.h"

#include <algorithm>
#include <deque>

namespace engine {

namespace {
std::deque<float>& NextDraws() {
    static std::deque<float> draws;
    return draws;
}
}  // namespace

void Random::SetNextDraws(std::vector<float> draws) {
    NextDraws().assign(draws.begin(), draws.end());
}

std::mt19937& Random::engine() {
    static std::mt19937 generator(5489u);
    return generator;
}

int Random::Range(int min, int maxExclusive) {
    if (maxExclusive <= min) return min;
    std::uniform_int_distribution<int> dist(min, maxExclusive - 1);
    return dist(engine());
}

float Random::Range(float min, float maxInclusive) {
    if (!NextDraws().empty()) {
        const float draw = NextDraws().front();
        NextDraws().pop_front();
        return maxInclusive <= min ? min : std::clamp(draw, min, maxInclusive);
    }
    if (maxInclusive <= min) return min;
    // Draw on [0, 1] inclusive so that the upper bound is reachable.
    const double u = static_cast<double>(engine()()) / static_cast<double>(std::mt19937::max());
    return static_cast<float>(min + (maxInclusive - min) * u);
}

float Random::value() {
    return Range(0.0f, 1.0f);
}

}  // namespace engine
