#pragma once
// One engine-wide, seedable generator, so that a seeded run plays the same every time, and named
// streams beside it for draws made at moments the game does not set (an advert's answer comes
// from another thread after wall-clock time): drawing from a stream leaves the main sequence,
// and so everything else a seed decides, untouched.
#include <cstdint>
#include <random>
#include <string>
#include <vector>

namespace engine {

class RandomStream;

class Random {
  public:
    // Seeds the main generator and every stream (each from the seed and its name).
    static void InitState(uint32_t seed);
    // Uniform integer in [min, maxExclusive); returns min when the range is empty.
    static int Range(int min, int maxExclusive);
    // Uniform float in [min, maxInclusive].
    static float Range(float min, float maxInclusive);
    // Uniform float in [0, 1].
    static float value();
    static std::mt19937& engine();

    // Tests: the next float draws, of the main generator or of any stream, answer these exact
    // values (Range(min, max) gives each value as is, clamped to the range), in order, before the
    // generators are used again.
    static void SetNextDraws(std::vector<float> draws);
};

// A generator of its own, seeded with the main one. Declare each as a function-local static.
class RandomStream {
  public:
    explicit RandomStream(std::string name);
    ~RandomStream();
    RandomStream(const RandomStream&) = delete;
    RandomStream& operator=(const RandomStream&) = delete;

    int Range(int min, int maxExclusive);
    float Range(float min, float maxInclusive);
    float value() { return Range(0.0f, 1.0f); }

  private:
    friend class Random;
    void Seed(uint32_t seed);

    std::string name_;
    std::mt19937 generator_;
};

}  // namespace engine
