// Costs of the unlock roulette and its tinted button: a frame of the shipped mission scene with
// the shop open during a spin against the same frame open and idle; and a state change of a tinted
// button over 20 graphics against a plain button over the same graphics. Both sides are timed in
// the same run.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>

#include "app/runner.h"
#include "common/baseline.h"
#include "common/mission_run.h"
#include "engine/core/log.h"
#include "engine/scene/world.h"
#include "engine/ui/canvas.h"
#include "engine/ui/graphic.h"
#include "game/ui/extended_button.h"
#include "game/ui/shop_panel.h"
#include "game/ui/unlock_roulette.h"

namespace {

constexpr float kDt = 0.02f;

void BM_MissionFrameDuringASpin(benchmark::State& state) {
    engine::Log::SetConsoleEnabled(false);
    const auto data = std::filesystem::temp_directory_path() / "stash-roulette-bench";
    std::filesystem::remove_all(data);
    {
        stash::GameSession session(bench::MissionRun(data, kDt));
        for (int i = 0; i < 10; ++i) session.Tick(kDt);
        auto shop = game::ShopPanel::Instance();
        auto* roulette = shop->GetComponent<game::UnlockRoulette>();
        shop->SetCoins(1000000);
        shop->Activate();
        for (int i = 0; i < 10; ++i) session.Tick(kDt);
        const auto start = bench::Clock::now();
        for (int i = 0; i < 140; ++i) session.Tick(kDt);
        const double idle = bench::SecondsSince(start) * 1e9 / 140;
        roulette->StartRoulette();
        // A spin lasts 150 frames: every timed frame falls inside it.
        bench::LoopTimer timer;
        for (auto _ : state) session.Tick(kDt);
        const double spinning = timer.NanosPer(state);
        state.counters["spinning"] = roulette->IsRunning() ? 1 : 0;
        bench::Ratio(state, "x_idle", spinning, idle);
    }
    std::filesystem::remove_all(data);
}
BENCHMARK(BM_MissionFrameDuringASpin)->Iterations(140)->Unit(benchmark::kMillisecond);

// A button over 20 images; a state change is an interactable toggle.
template <class B>
B& MakeButton(const std::string& name) {
    engine::GameObject& canvas = engine::GameObject::Create(name);
    canvas.AddComponent<engine::Canvas>();
    engine::GameObject& root = engine::GameObject::Create("Button", canvas.transform());
    auto& target = root.AddComponent<engine::Image>();
    for (int i = 0; i < 19; ++i)
        engine::GameObject::Create("Graphic" + std::to_string(i), root.transform())
            .AddComponent<engine::Image>();
    root.SetActive(false);
    B& button = root.AddComponent<B>();
    button.targetGraphic = &target;
    root.SetActive(true);
    return button;
}

void BM_TintedButtonStateChange(benchmark::State& state) {
    engine::Log::SetConsoleEnabled(false);
    engine::World world;
    auto& plain = MakeButton<engine::Button>("Plain");
    auto& tinted = MakeButton<game::ExtendedButton>("Tinted");
    bool on = false;
    const double baseline = bench::NanosPerCall([&] { plain.setInteractable(on = !on); }, 0.3);
    const double ours = bench::NanosPerCall(&state, [&] { tinted.setInteractable(on = !on); });
    state.counters["graphics"] = static_cast<double>(tinted.allGraphic.size());
    bench::Ratio(state, "x_button", ours, baseline);
}
BENCHMARK(BM_TintedButtonStateChange)->Unit(benchmark::kMicrosecond);

}  // namespace
