#pragma once
// One engine-wide, seedable generator, so that a seeded run plays the same every time.
#include <cstdint>
#include <random>
#include <vector>

namespace engine {

class Random {
  public:
    static void InitState(uint32_t seed) { engine().seed(seed); }
    // Uniform integer in [min, maxExclusive); returns min when the range is empty.
    static int Range(int min, int maxExclusive);
    // Uniform float in [min, maxInclusive].
    static float Range(float min, float maxInclusive);
    // Uniform float in [0, 1].
    static float value();
    static std::mt19937& engine();

    // Tests: the next float draws answer these exact values (Range(min, max) gives each value as
    // is, clamped to the range), in order, before the generator is used again.
    static void SetNextDraws(std::vector<float> draws);
};

}  // namespace engine
