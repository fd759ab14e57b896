#pragma once
// One engine-wide, seedable generator, so that a seeded run plays the same every time.
#include <cstdint>
#include <random>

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
};

}  // namespace engine
