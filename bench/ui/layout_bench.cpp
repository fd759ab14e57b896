// Costs of the layout helpers: a frame of the shipped mission scene on level 3 with the step
// row's size controller and its line, against the same frame once they are gone; and a layout of
// 100 cards by a GridScalar, against the same cards on a plain grid.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <optional>
#include <string>

#include "app/runner.h"
#include "common/baseline.h"
#include "common/mission_run.h"
#include "engine/core/log.h"
#include "engine/scene/world.h"
#include "engine/ui/canvas.h"
#include "engine/ui/layout.h"
#include "engine/ui/rect_transform.h"
#include "game/mission/level_controller.h"
#include "game/ui/layout_helpers.h"

namespace {

// Measures two layout costs and reports each as a ratio to a baseline taken in the same run. The
// frame benchmark times a live session first, then strips the layout components from that same
// session and times it again, so its order can't be swapped. The grid benchmark needs no session:
// it builds a small world per grid type and times forced rebuilds there.
constexpr float kDt = 0.02f;

void BM_MissionFrameWithStepRowLayout(benchmark::State& state) {
    const auto data = std::filesystem::temp_directory_path() / "stash-layout-bench";
    engine::Log::SetConsoleEnabled(false);
    std::filesystem::remove_all(data);
    game::LevelController::OverrideCurrentPrefsIndex(3);
    {
        stash::GameSession session(bench::MissionRun(data, kDt));
        // These frames run untimed, so start-up work stays out of the measurement.
        for (int i = 0; i < 10; ++i) session.Tick(kDt);
        bench::LoopTimer timer;
        for (auto _ : state) session.Tick(kDt);
        const double with = timer.NanosPer(state);
        // Only the components go; their game objects stay, so both sides tick otherwise the same
        // scene.
        for (auto* c : engine::FindObjectsOfType<game::LayoutGroupSizeController>())
            engine::DestroyImmediate(*c);
        for (auto* l : engine::FindObjectsOfType<game::LayoutGroupLine>()) engine::DestroyImmediate(*l);
        for (int i = 0; i < 10; ++i) session.Tick(kDt);
        const double without = bench::NanosPerFrame(session, 300, kDt);
        bench::Ratio(state, "frame_vs_without", with, without);
    }
    // Runs after the inner scope has destroyed the session, which was given this directory.
    std::filesystem::remove_all(data);
}
BENCHMARK(BM_MissionFrameWithStepRowLayout)->Iterations(300)->Unit(benchmark::kMillisecond);

// A 1000 x 2000 grid of 100 cards, laid out from scratch.
template <class Grid>
double NanosPerLayout() {
    engine::World world;
    auto& canvas = engine::GameObject::Create("Canvas").AddComponent<engine::Canvas>();
    auto& root = engine::GameObject::Create("Grid", canvas.transform());
    auto& rect = engine::EnsureRectTransform(root);
    rect.setSizeDelta({1000, 2000});
    auto& grid = root.AddComponent<Grid>();
    // Only the branch for the given grid type is compiled, as the two types are set up through
    // different members. The plain grid's three columns take 3 * 300 + 2 * 20 = 940 of the 1000
    // width.
    if constexpr (std::is_same_v<Grid, game::GridScalar>) {
        grid.ColumnCount = 3;
        grid.RowCount = 4;
    } else {
        grid.setConstraint(engine::GridLayoutGroup::Constraint::FixedColumnCount);
        grid.setConstraintCount(3);
        grid.setCellSize({300, 300});
    }
    grid.setSpacing({20, 20});
    for (int i = 0; i < 100; ++i) {
        auto& card = engine::GameObject::Create("Card", root.transform());
        engine::EnsureRectTransform(card);
    }
    return bench::NanosPerCall([&] { engine::LayoutRebuilder::ForceRebuildLayoutImmediate(rect); }, 0.2);
}

void BM_HundredCardsOnAGridScalar(benchmark::State& state) {
    const double scalar = NanosPerLayout<game::GridScalar>();
    const double plain = NanosPerLayout<engine::GridLayoutGroup>();
    // Both figures are already measured, so this single pass does no layout; the result is the
    // ratio, not the benchmark's own time.
    for (auto _ : state) benchmark::DoNotOptimize(scalar);
    bench::Ratio(state, "layout_vs_plain_grid", scalar, plain);
}
BENCHMARK(BM_HundredCardsOnAGridScalar)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
