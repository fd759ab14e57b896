// Cost of the control templates: a frame of the shipped run scene's menu with "ArrowButtons",
// "KeyAxes" and "AxisSlider" on its canvas (a finger held on the right arrow, a key held) against
// the same frames and input without them.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <filesystem>

#include "common/baseline.h"
#include "common/mission_run.h"
#include "engine/core/log.h"
#include "engine/data/document.h"
#include "engine/data/resources.h"
#include "engine/input/input.h"
#include "engine/scene/game_object.h"
#include "engine/scene/world.h"
#include "engine/ui/canvas.h"
#include "engine/ui/rect_transform.h"

namespace {

using engine::Vector2;
constexpr float kDt = 0.02f;
constexpr const char* kTemplates[] = {"UI/Controls/ArrowButtons", "UI/Controls/KeyAxes",
                                      "UI/Controls/AxisSlider"};

Vector2 Centre(const engine::RectTransform& r) {
    const auto c = r.GetWorldCorners();
    return (engine::RectTransformUtility::WorldToScreenPoint(c[0]) +
            engine::RectTransformUtility::WorldToScreenPoint(c[2])) *
           0.5f;
}

double RunMenuFrameNs(bool withTemplates) {
    engine::Log::SetConsoleEnabled(false);
    const auto data = std::filesystem::temp_directory_path() / "stash-control-templates-bench";
    std::filesystem::remove_all(data);
    double ns = 0;
    {
        stash::GameSession session(bench::RunSceneRun(data, 11, kDt));
        session.Tick(kDt);
        auto* canvas = engine::FindObjectOfType<engine::Canvas>();
        // Where the right arrow lies on the canvas, with or without the arrows there.
        auto& arrows = engine::Instantiate(*engine::Resources::Load<engine::Prefab>(kTemplates[0]),
                                           &canvas->transform());
        session.Tick(kDt);
        const Vector2 onRight =
            Centre(*dynamic_cast<engine::RectTransform*>(arrows.transform().Find("Right Arrow")));
        if (withTemplates)
            for (const char* path : {kTemplates[1], kTemplates[2]})
                engine::Instantiate(*engine::Resources::Load<engine::Prefab>(path), &canvas->transform());
        else
            engine::DestroyImmediate(arrows);
        session.Tick(kDt);
        auto& feed = engine::Input::Feed();
        feed.BeginTouch(1, onRight);
        feed.SetKey(engine::KeyCode::UpArrow, true);
        session.Tick(kDt);
        // The thread's own processor time, so that the other work of a shared machine counts on
        // neither side.
        constexpr int kFrames = 1000;
        const double start = bench::ThreadMs();
        for (int i = 0; i < kFrames; ++i) session.Tick(kDt);
        ns = (bench::ThreadMs() - start) * 1e6 / kFrames;
        feed.EndTouch(1);
        feed.SetKey(engine::KeyCode::UpArrow, false);
        session.Tick(kDt);
    }
    std::filesystem::remove_all(data);
    return ns;
}

void BM_RunMenuFrameWithControlTemplates(benchmark::State& state) {
    // The fastest of three sessions each way, taken in turns.
    double ours = 0, baseline = 0;
    for (auto _ : state)
        for (int i = 0; i < 3; ++i) {
            const double without = RunMenuFrameNs(false), with = RunMenuFrameNs(true);
            baseline = i == 0 ? without : std::min(baseline, without);
            ours = i == 0 ? with : std::min(ours, with);
        }
    bench::Ratio(state, "frame_vs_without", ours, baseline);
}
BENCHMARK(BM_RunMenuFrameWithControlTemplates)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
