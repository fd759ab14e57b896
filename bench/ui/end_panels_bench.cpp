// What the end panels add to a frame of the shipped mission scene on level 1: the win panel
// waiting to offer its take-award button, and the fail panel counting down, each against the
// same frame with both hidden (measured in the same run).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <filesystem>
#include <optional>

#include "app/runner.h"
#include "common/baseline.h"
#include "common/mission_run.h"
#include "engine/core/log.h"
#include "engine/scene/world.h"
#include "game/mission/level_controller.h"
#include "game/ui/fail_panel.h"
#include "game/ui/win_panel.h"

namespace {

constexpr float kDt = 0.02f;
constexpr int kFrames = 300;
// Long enough that neither the wait nor the countdown ends while frames are measured.
constexpr float kForever = 1e6f;

double NanosPerFrame(stash::GameSession& session) {
    const auto start = bench::Clock::now();
    for (int i = 0; i < kFrames; ++i) session.Tick(kDt);
    return bench::SecondsSince(start) * 1e9 / kFrames;
}

void BM_MissionFrameWithEndPanels(benchmark::State& state) {
    engine::Log::SetConsoleEnabled(false);
    const auto data = std::filesystem::temp_directory_path() / "stash-end-panels-bench";
    std::filesystem::remove_all(data);
    game::LevelController::OverrideCurrentPrefsIndex(1);
    std::optional<stash::GameSession> session(bench::MissionRun(data, kDt));
    for (int i = 0; i < 10; ++i) session->Tick(kDt);
    auto* win = engine::FindObjectOfType<game::WinPanel>(true);
    auto* fail = engine::FindObjectOfType<game::FailPanel>(true);

    // Three rounds of each, the fastest kept: the machine is shared.
    double hidden = 1e300, waiting = 1e300, counting = 1e300;
    win->continueWaitTime = kForever;
    fail->countDownTime = kForever;
    for (int round = 0; round < 3; ++round) {
        hidden = std::min(hidden, NanosPerFrame(*session));

        win->gameObject().SetActive(true);
        win->Activate();
        waiting = std::min(waiting, NanosPerFrame(*session));
        win->gameObject().SetActive(false);

        fail->gameObject().SetActive(true);
        fail->Activate();
        counting = std::min(counting, NanosPerFrame(*session));
        fail->gameObject().SetActive(false);
    }

    for (auto _ : state) session->Tick(kDt);
    bench::Ratio(state, "win_waiting_vs_hidden", waiting, hidden);
    state.counters["fail_counting_vs_hidden"] = hidden > 0 ? counting / hidden : 0;
    state.counters["fail_ns"] = counting;
    session.reset();
    std::filesystem::remove_all(data);
}
BENCHMARK(BM_MissionFrameWithEndPanels)->Iterations(50)->Unit(benchmark::kMillisecond);

}  // namespace
