#pragma once
// The options of a headless run of a shipped scene on a data folder of the benchmark's.
#include <cstdint>
#include <filesystem>

#include "app/runner.h"
#include "common/baseline.h"

namespace bench {

inline stash::RunOptions SceneRun(const char* scene, const std::filesystem::path& data,
                                  float fixedDelta = 0.02f) {
    stash::RunOptions run;
    run.scene = scene;
    run.contentDir = STASH_CONTENT_DIR;
    run.dataDir = data;
    run.fixedDelta = fixedDelta;
    return run;
}

inline stash::RunOptions MissionRun(const std::filesystem::path& data, float fixedDelta = 0.02f) {
    return SceneRun("mission", data, fixedDelta);
}

// The run scene, quiet and with a fixed seed.
inline stash::RunOptions RunSceneRun(const std::filesystem::path& data, uint32_t seed,
                                     float fixedDelta = 0.02f) {
    auto run = SceneRun("run", data, fixedDelta);
    run.seed = seed;
    run.sound = false;
    return run;
}

// Wall-clock nanoseconds a frame of `session`, over `frames` ticks of `dt`.
inline double NanosPerFrame(stash::GameSession& session, int frames, float dt = 0.02f) {
    const auto start = Clock::now();
    for (int i = 0; i < frames; ++i) session.Tick(dt);
    return SecondsSince(start) * 1e9 / frames;
}

}  // namespace bench
