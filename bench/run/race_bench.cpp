// The run scene's race frame: run 0 of the shipped run scene with its 20 racers, headless, timed
// frame by frame once the countdown has let them go; the baseline is the same scene's menu frame.
// Printed as processor time per frame against the 1 ms goal, and as a ratio to the baseline.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <memory>

#include "app/runner.h"
#include "common/baseline.h"
#include "common/mission_run.h"
#include "engine/core/log.h"
#include "engine/prefs/player_prefs.h"
#include "engine/scene/scene.h"
#include "game/core/prefs_keys.h"
#include "game/run/game_controller_max.h"
#include "game/run/game_state.h"

namespace {

constexpr float kDt = 0.02f;
constexpr int kFrames = 250;  // 5 s of racing, before the field reaches the finish

double g_ms[2] = {0, 0};

struct RunScene {
    explicit RunScene(bool race) {
        engine::Log::SetConsoleEnabled(false);
        data = std::filesystem::temp_directory_path() / "stash-race-bench";
        std::filesystem::remove_all(data);
        session = std::make_unique<stash::GameSession>(bench::RunSceneRun(data, 11, kDt));
        session->Tick(kDt);
        if (!race) return;
        engine::PlayerPrefs::SetInt(game::PrefsKeys::RunLevel(0), 1);
        game::GameState::Instance()->state = game::GameStateType::Game;
        engine::SceneManager::LoadScene("run");
        // The load, then the 3 s countdown.
        for (int i = 0; i < 160; ++i) session->Tick(kDt);
        racers = game::GameControllerMax::Instance()->racers().size();
    }
    ~RunScene() {
        session.reset();
        std::filesystem::remove_all(data);
    }
    std::filesystem::path data;
    std::unique_ptr<stash::GameSession> session;
    size_t racers = 0;
};

size_t g_racers = 0;

void Run(benchmark::State& state, bool race) {
    RunScene scene(race);
    if (race) g_racers = scene.racers;
    const double start = bench::ThreadMs();
    for (auto _ : state) scene.session->Tick(kDt);
    g_ms[race ? 1 : 0] = (bench::ThreadMs() - start) / static_cast<double>(state.iterations());
}

void BM_MenuFrame(benchmark::State& state) {
    Run(state, false);
}
void BM_RaceFrame(benchmark::State& state) {
    Run(state, true);
}
BENCHMARK(BM_MenuFrame)->Unit(benchmark::kMicrosecond)->Iterations(kFrames);
BENCHMARK(BM_RaceFrame)->Unit(benchmark::kMicrosecond)->Iterations(kFrames);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    if (g_ms[0] > 0 && g_ms[1] > 0)
        std::printf(
            "run scene, processor time per frame: menu %.4f ms (baseline), race of %zu racers %.4f ms "
            "(goal <= 1 ms: %.2f of it), ratio to the menu %.2f\n",
            g_ms[0], g_racers, g_ms[1], g_ms[1] / 1.0, g_ms[1] / g_ms[0]);
    return 0;
}
