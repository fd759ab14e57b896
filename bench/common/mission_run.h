#pragma once
// The options of a headless run of the shipped mission scene on a data folder of the benchmark's.
#include <filesystem>

#include "app/runner.h"

namespace bench {

inline stash::RunOptions MissionRun(const std::filesystem::path& data, float fixedDelta = 0.02f) {
    stash::RunOptions run;
    run.scene = "mission";
    run.contentDir = STASH_CONTENT_DIR;
    run.dataDir = data;
    run.fixedDelta = fixedDelta;
    return run;
}

}  // namespace bench
