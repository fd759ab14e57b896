// The run scene's race frame: run 0 of the shipped run scene on run level 1 (its doors, pendulum,
// mill, press and spin door, 19 path runners and the idle player), headless, timed frame by frame
// mid-race, from 3 s after the countdown let the field go. Baselines in the same run: the same
// course plain (its doors and moving obstacles taken away before the start) and the scene's menu
// frame. Printed as processor time per frame (mean and 99th percentile) against the 1 ms goal, and
// as ratios to the baselines.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <vector>

#include "app/runner.h"
#include "common/baseline.h"
#include "common/mission_run.h"
#include "engine/core/log.h"
#include "engine/prefs/player_prefs.h"
#include "engine/scene/scene.h"
#include "engine/scene/world.h"
#include "game/core/prefs_keys.h"
#include "game/run/false_doors.h"
#include "game/run/game_controller_max.h"
#include "game/run/game_state.h"
#include "game/run/mill.h"
#include "game/run/pendulum.h"
#include "game/run/press.h"
#include "game/run/spin_door.h"

namespace {

constexpr float kDt = 0.02f;
constexpr int kFrames = 250;       // 5 s of racing
constexpr int kIntoTheRace = 150;  // 3 s after the start: the field among the obstacles

enum class Frame { Menu, Plain, Race };

struct Figures {
    double mean = 0, p99 = 0;
};
Figures g_figures[3];
size_t g_racers = 0;

template <class T>
void TakeAway() {
    for (T* part : engine::FindObjectsOfType<T>()) part->gameObject().SetActive(false);
}

struct RunScene {
    explicit RunScene(Frame frame) {
        engine::Log::SetConsoleEnabled(false);
        data = std::filesystem::temp_directory_path() / "stash-race-bench";
        std::filesystem::remove_all(data);
        session = std::make_unique<stash::GameSession>(bench::RunSceneRun(data, 11, kDt));
        session->Tick(kDt);
        if (frame == Frame::Menu) return;
        engine::PlayerPrefs::SetInt(game::PrefsKeys::RunLevel(0), 1);
        game::GameState::Instance()->state = game::GameStateType::Game;
        engine::SceneManager::LoadScene("run");
        auto loaded = [] {
            auto controller = game::GameControllerMax::Instance();
            return controller && controller->LoadedLevel();
        };
        for (int i = 0; i < 20 && !loaded(); ++i) session->Tick(kDt);
        if (frame == Frame::Plain) {
            TakeAway<game::FalseDoor>();
            TakeAway<game::Pendulum>();
            TakeAway<game::Mill>();
            TakeAway<game::Press>();
            TakeAway<game::SpinDoor>();
        }
        // The rest of the 3 s countdown, then into the race.
        for (int i = 0; i < 150 + kIntoTheRace; ++i) session->Tick(kDt);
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

void Run(benchmark::State& state, Frame frame) {
    RunScene scene(frame);
    if (frame == Frame::Race) g_racers = scene.racers;
    std::vector<double> ms;
    for (auto _ : state) {
        const double start = bench::ThreadMs();
        scene.session->Tick(kDt);
        ms.push_back(bench::ThreadMs() - start);
    }
    Figures& f = g_figures[static_cast<int>(frame)];
    for (double m : ms) f.mean += m;
    f.mean /= static_cast<double>(ms.size());
    std::sort(ms.begin(), ms.end());
    f.p99 = ms[std::min(ms.size() - 1, ms.size() * 99 / 100)];
}

void BM_MenuFrame(benchmark::State& state) {
    Run(state, Frame::Menu);
}
void BM_PlainCourseFrame(benchmark::State& state) {
    Run(state, Frame::Plain);
}
void BM_RaceFrame(benchmark::State& state) {
    Run(state, Frame::Race);
}
BENCHMARK(BM_MenuFrame)->Unit(benchmark::kMicrosecond)->Iterations(kFrames);
BENCHMARK(BM_PlainCourseFrame)->Unit(benchmark::kMicrosecond)->Iterations(kFrames);
BENCHMARK(BM_RaceFrame)->Unit(benchmark::kMicrosecond)->Iterations(kFrames);

}  // namespace

int main(int argc, char** argv) {
    return bench::RunThenReport(argc, argv, [] {
        const Figures &menu = g_figures[0], &plain = g_figures[1], &race = g_figures[2];
        if (menu.mean <= 0 || plain.mean <= 0 || race.mean <= 0) return;
        std::printf(
            "run level 1, processor time per frame mid-race with %zu racers: mean %.4f ms (goal <= 1 ms: "
            "%.2f of it), 99th percentile %.4f ms; the plain course mean %.4f ms, 99th percentile %.4f ms "
            "(baseline); ratios to it: mean %.2f, 99th percentile %.2f; the menu %.4f ms, ratio to it %.2f\n",
            g_racers, race.mean, race.mean / 1.0, race.p99, plain.mean, plain.p99, race.mean / plain.mean,
            race.p99 / plain.p99, menu.mean, race.mean / menu.mean);
    });
}
