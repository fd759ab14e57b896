// The cost of camera shakes: a frame of the shipped mission scene on level 2 while the camera's
// shake node runs ten overlapping shakes of the shipped length (a new one starts as one ends),
// against the same frame with none.
#include <benchmark/benchmark.h>

#include <filesystem>

#include "app/runner.h"
#include "common/baseline.h"
#include "common/mission_run.h"
#include "engine/anim/tween.h"
#include "engine/core/log.h"
#include "engine/scene/world.h"
#include "game/core/camera_shaker.h"
#include "game/mission/level_controller.h"

namespace {

constexpr float kDt = 0.02f;

void BM_MissionFrameWithTenOverlappingShakes(benchmark::State& state) {
    const auto data = std::filesystem::temp_directory_path() / "stash-camera-shake-bench";
    engine::Log::SetConsoleEnabled(false);
    std::filesystem::remove_all(data);
    game::LevelController::OverrideCurrentPrefsIndex(2);
    {
        stash::GameSession session(bench::MissionRun(data, kDt));
        for (int i = 0; i < 10; ++i) session.Tick(kDt);
        auto* shaker = engine::FindObjectOfType<game::CameraShaker>();
        int started = 0, completed = 0;
        shaker->onComplete.AddListener([&] { ++completed; });
        bench::LoopTimer timer;
        for (auto _ : state) {
            for (; started - completed < 10; ++started) shaker->Shake();
            session.Tick(kDt);
        }
        const double ten = timer.NanosPer(state);
        engine::Tween::Kill(shaker->transform());
        for (int i = 0; i < 10; ++i) session.Tick(kDt);
        const double none = bench::NanosPerFrame(session, 300, kDt);
        bench::Ratio(state, "frame_vs_no_shake", ten, none);
    }
    std::filesystem::remove_all(data);
}
BENCHMARK(BM_MissionFrameWithTenOverlappingShakes)->Iterations(300)->Unit(benchmark::kMillisecond);

}  // namespace
