#pragma once
// Module time: frame timing, routines and their awaitables, random numbers; builds on no other module.
// Frame timing, written by World::Tick and read by everything else.
#include <cstdint>

namespace engine {

namespace detail {
struct TimeState {
    float deltaTime = 0;
    float unscaledDeltaTime = 0;
    double time = 0;
    double unscaledTime = 0;
    double realtime = 0;
    float timeScale = 1;
    float fixedDeltaTime = 0.02f;
    float maximumDeltaTime = 1.0f / 3.0f;
    int frameCount = 0;
    uint64_t fixedStepCount = 0;
    bool inFixedStep = false;
};
}  // namespace detail

class Time {
  public:
    static float deltaTime() { return s_.deltaTime; }
    static float unscaledDeltaTime() { return s_.unscaledDeltaTime; }
    static float time() { return static_cast<float>(s_.time); }
    static float unscaledTime() { return static_cast<float>(s_.unscaledTime); }
    static double timeAsDouble() { return s_.time; }
    static float realtimeSinceStartup() { return static_cast<float>(s_.realtime); }
    static double realtimeAsDouble() { return s_.realtime; }
    static float timeScale() { return s_.timeScale; }
    static void setTimeScale(float scale);
    static float fixedDeltaTime() { return s_.fixedDeltaTime; }
    static void setFixedDeltaTime(float dt);
    static float maximumDeltaTime() { return s_.maximumDeltaTime; }
    static void setMaximumDeltaTime(float dt) { s_.maximumDeltaTime = dt; }
    static int frameCount() { return s_.frameCount; }
    // Fixed steps run since the world started.
    static uint64_t fixedStepCount() { return s_.fixedStepCount; }
    // True while the fixed steps of the frame run (deltaTime then reads fixedDeltaTime).
    static bool inFixedTimeStep() { return s_.inFixedStep; }

    // Whether `elapsed` seconds reach `wanted`: the one test of every timed wait and delay. Frame
    // steps are floats, so five frames of 0.02 s sum to a hair under 0.1 s; the tolerance makes
    // them reach it, far below any frame step.
    static constexpr double kWaitTolerance = 1e-5;
    static bool Reached(double elapsed, double wanted) { return elapsed + kWaitTolerance >= wanted; }

  private:
    friend class World;
    static inline detail::TimeState s_{};
    static void Reset() { s_ = detail::TimeState{}; }
};

}  // namespace engine
