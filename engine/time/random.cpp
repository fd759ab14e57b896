/*
 * Draws integers and floats from one shared generator or from a named stream's own, both through
 * the same two helpers. Float draws first use up the queued scripted values; integer draws ignore
 * that queue. Streams list themselves while they live, so reseeding reaches them, and one made
 * later starts from the last seed given.
 */
#include "engine/time/random.h"

#include <algorithm>
#include <deque>
#include <optional>

namespace engine {

namespace {
constexpr uint32_t kDefaultSeed = 5489u;

std::deque<float>& NextDraws() {
    static std::deque<float> draws;
    return draws;
}

// The last seed given, for streams made after it.
uint32_t& CurrentSeed() {
    static uint32_t seed = kDefaultSeed;
    return seed;
}

// A stream's constructor calls this, so for a function-local static stream the list is built first
// and destroyed last, and the stream's destructor can still use it.
std::vector<RandomStream*>& Streams() {
    static std::vector<RandomStream*> streams;
    return streams;
}

// An empty range still consumes a value. It is tested before the clamp, which needs min <=
// maxInclusive; a queued 5 drawn from [0, 1] gives 1.
std::optional<float> NextScriptedDraw(float min, float maxInclusive) {
    if (NextDraws().empty()) return std::nullopt;
    const float draw = NextDraws().front();
    NextDraws().pop_front();
    return maxInclusive <= min ? min : std::clamp(draw, min, maxInclusive);
}

int IntIn(std::mt19937& generator, int min, int maxExclusive) {
    if (maxExclusive <= min) return min;
    // The distribution includes both ends, hence the minus one: (0, 3) yields 0, 1 or 2. An empty
    // range has returned above without advancing the generator.
    std::uniform_int_distribution<int> dist(min, maxExclusive - 1);
    return dist(generator);
}

float FloatIn(std::mt19937& generator, float min, float maxInclusive) {
    if (const auto scripted = NextScriptedDraw(min, maxInclusive)) return *scripted;
    if (maxInclusive <= min) return min;
    // Draw on [0, 1] inclusive so that the upper bound is reachable.
    const double u = static_cast<double>(generator()) / static_cast<double>(std::mt19937::max());
    return static_cast<float>(min + (maxInclusive - min) * u);
}
}  // namespace

void Random::InitState(uint32_t seed) {
    CurrentSeed() = seed;
    engine().seed(seed);
    for (RandomStream* stream : Streams()) stream->Seed(seed);
}

void Random::SetNextDraws(std::vector<float> draws) {
    NextDraws().assign(draws.begin(), draws.end());
}

std::mt19937& Random::engine() {
    static std::mt19937 generator(kDefaultSeed);
    return generator;
}

int Random::Range(int min, int maxExclusive) {
    return IntIn(engine(), min, maxExclusive);
}

float Random::Range(float min, float maxInclusive) {
    return FloatIn(engine(), min, maxInclusive);
}

float Random::value() {
    return Range(0.0f, 1.0f);
}

RandomStream::RandomStream(std::string name) : name_(std::move(name)) {
    Seed(CurrentSeed());
    Streams().push_back(this);
}

RandomStream::~RandomStream() {
    auto& streams = Streams();
    streams.erase(std::remove(streams.begin(), streams.end(), this), streams.end());
}

void RandomStream::Seed(uint32_t seed) {
    // FNV-1a of the name: the same salt on every platform, so a seed plays the same everywhere.
    uint32_t salt = 2166136261u;
    for (const unsigned char c : name_) salt = (salt ^ c) * 16777619u;
    // Both numbers feed the sequence, so one seed starts streams with different salts differently.
    std::seed_seq sequence{seed, salt};
    generator_.seed(sequence);
}

int RandomStream::Range(int min, int maxExclusive) {
    return IntIn(generator_, min, maxExclusive);
}

float RandomStream::Range(float min, float maxInclusive) {
    return FloatIn(generator_, min, maxInclusive);
}

}  // namespace engine
