// Costs of the lives and mission step panels, which add an animator per marker and per icon: a
// frame of the shipped mission scene on level 3 with both panels, against the same frame once they
// are gone; and one slot change heard by ten step icons, against one heard by none.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <optional>
#include <string>

#include "app/runner.h"
#include "common/baseline.h"
#include "common/mission_run.h"
#include "engine/core/log.h"
#include "engine/data/document.h"
#include "engine/scene/world.h"
#include "game/mission/game_controller.h"
#include "game/mission/level_controller.h"
#include "game/ui/lives_panel.h"
#include "game/ui/mission_step_panel.h"

namespace {

constexpr float kDt = 0.02f;

void RemovePanels() {
    if (auto* lives = engine::FindObjectOfType<game::LivesPanel>())
        engine::DestroyImmediate(lives->gameObject());
    if (auto* steps = engine::FindObjectOfType<game::MissionStepPanel>())
        engine::DestroyImmediate(steps->gameObject());
}

class LevelThree {
  public:
    LevelThree() : data_(std::filesystem::temp_directory_path() / "stash-mission-panels-bench") {
        engine::Log::SetConsoleEnabled(false);
        std::filesystem::remove_all(data_);
        game::LevelController::OverrideCurrentPrefsIndex(3);
        session_.emplace(bench::MissionRun(data_, kDt));
        for (int i = 0; i < 10; ++i) session_->Tick(kDt);
    }
    ~LevelThree() {
        session_.reset();
        std::filesystem::remove_all(data_);
    }
    stash::GameSession& session() { return *session_; }

  private:
    std::filesystem::path data_;
    std::optional<stash::GameSession> session_;
};

void BM_MissionFrameWithPanels(benchmark::State& state) {
    LevelThree level;
    bench::LoopTimer timer;
    for (auto _ : state) level.session().Tick(kDt);
    const double with = timer.NanosPer(state);
    RemovePanels();
    for (int i = 0; i < 10; ++i) level.session().Tick(kDt);
    const double baseline = bench::NanosPerFrame(level.session(), 300, kDt);
    bench::Ratio(state, "frame_vs_without", with, baseline);
}
BENCHMARK(BM_MissionFrameWithPanels)->Iterations(100)->Unit(benchmark::kMillisecond);

// Ten icons of the first step, made from the scene's template and bound as the panel binds them.
void BM_SlotChangeWithTenIcons(benchmark::State& state) {
    LevelThree level;
    auto game = game::GameController::Instance();
    auto* panel = engine::FindObjectOfType<game::MissionStepPanel>();
    const auto& entry = game->MissionDict().front();
    for (int i = static_cast<int>(panel->Icons().size()); i < 10; ++i)
        engine::Instantiate(*panel->missionStepIconTemplate, panel->stepsContainer.get())
            .Init(entry.first, entry.second);
    const int listeners = game->onSetInstall.listenerCount();
    const double ten = bench::NanosPerCall([&] { game->SetInstall(nullptr, false); }, 0.2);
    RemovePanels();
    for (auto* icon : engine::FindObjectsOfType<game::MissionStepIcon>())
        engine::DestroyImmediate(icon->gameObject());
    const double none = bench::NanosPerCall([&] { game->SetInstall(nullptr, false); }, 0.2);
    for (auto _ : state) benchmark::DoNotOptimize(game.get());
    bench::Ratio(state, "change_vs_no_icons", ten, none);
    state.counters["icons"] = listeners;
}
BENCHMARK(BM_SlotChangeWithTenIcons)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
