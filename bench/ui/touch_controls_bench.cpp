// Costs of the touch controls: a frame of a run-style canvas with the floating stick, a blocker
// on each of its three buttons and two fingers down (one steering, one holding a button), against
// the same canvas and fingers without stick and blockers; and the touch zone following one of ten
// moving fingers, against the same frame without it; and a frame of the shipped run scene's menu
// with its stick, its blockers and two fingers down, against the same scene without them.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <string>

#include "common/baseline.h"
#include "common/mission_run.h"
#include "engine/core/log.h"
#include "engine/input/input.h"
#include "engine/platform/screen.h"
#include "engine/scene/game_object.h"
#include "engine/scene/world.h"
#include "engine/ui/canvas.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/selectable.h"
#include "game/core/blocker.h"
#include "game/core/input_manager.h"
#include "game/core/touch_controls.h"

namespace {

using engine::Vector2;
constexpr float kDt = 0.02f;

engine::RectTransform& Rect(const std::string& name, engine::Transform& parent, Vector2 anchorMin,
                            Vector2 anchorMax, Vector2 position, Vector2 size) {
    auto& object = engine::GameObject::Create(name, parent);
    auto& r = engine::EnsureRectTransform(object);
    r.setAnchorMin(anchorMin);
    r.setAnchorMax(anchorMax);
    r.setSizeDelta(size);
    r.setAnchoredPosition(position);
    return r;
}

class Frames {
  public:
    Frames() {
        engine::Log::SetConsoleEnabled(false);
        engine::Screen::SetResolution(1080, 1920);
        world_ = std::make_unique<engine::World>();
        auto& input = engine::GameObject::Create("InputManager").AddComponent<game::InputManager>();
        input.axes = {"Horizontal", "Vertical"};
    }
    ~Frames() { engine::Screen::Reset(); }
    void Tick() { world_->Tick(kDt); }

  private:
    std::unique_ptr<engine::World> world_;
};

// The run canvas's shape: the stick area over the lower half, three buttons above it.
double RunCanvasFrameNs(bool withControls) {
    Frames frames;
    auto& canvas = engine::GameObject::Create("Canvas").AddComponent<engine::Canvas>();
    auto& scaler = canvas.gameObject().AddComponent<engine::CanvasScaler>();
    scaler.uiScaleMode = engine::CanvasScaler::ScaleMode::ScaleWithScreenSize;
    scaler.referenceResolution = {1080, 1920};
    scaler.Handle();
    auto& area = Rect("Stick", canvas.rectTransform(), {0, 0}, {1, 0.5f}, {0, 0}, {0, 0});
    area.gameObject().AddComponent<engine::Image>().color = engine::Color(1, 1, 1, 0);
    area.gameObject().SetActive(false);
    game::Joystick2* stick = nullptr;
    if (withControls) {
        stick = &area.gameObject().AddComponent<game::Joystick2>();
        stick->border = &Rect("Ring", area, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {200, 200});
        stick->joystick = &Rect("Knob", area, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {100, 100});
        stick->hide = true;
    }
    for (int i = 0; i < 3; ++i) {
        auto& b = Rect("Button " + std::to_string(i), canvas.rectTransform(), {0.5f, 0.75f}, {0.5f, 0.75f},
                       {-300.0f + 300.0f * float(i), 0}, {200, 120});
        b.gameObject().AddComponent<engine::Image>();
        b.gameObject().AddComponent<engine::Button>();
        if (withControls) stick->blockers.emplace_back(&b.gameObject().AddComponent<game::UIBlocker>());
    }
    area.gameObject().SetActive(true);
    frames.Tick();
    auto& feed = engine::Input::Feed();
    feed.BeginTouch(0, {540, 400});
    feed.BeginTouch(1, {540, 1440});
    frames.Tick();
    int frame = 0;
    return bench::NanosPerCall(
        [&] {
            feed.MoveTouch(0, {540.0f + float(frame % 200), 400.0f + float(frame % 50)});
            ++frame;
            frames.Tick();
        },
        0.2);
}

void BM_RunCanvasFrameWithStickAndBlockers(benchmark::State& state) {
    double ours = 0, baseline = 0;
    for (auto _ : state) {
        baseline = RunCanvasFrameNs(false);
        ours = RunCanvasFrameNs(true);
    }
    bench::Ratio(state, "frame_vs_without", ours, baseline);
}
BENCHMARK(BM_RunCanvasFrameWithStickAndBlockers)->Iterations(1)->Unit(benchmark::kMillisecond);

double TouchZoneFrameNs(bool withZone) {
    Frames frames;
    auto& canvas = engine::GameObject::Create("Canvas").AddComponent<engine::Canvas>();
    auto& zone = Rect("Zone", canvas.rectTransform(), {0, 0}, {1, 1}, {0, 0}, {0, 0});
    if (withZone) {
        zone.gameObject().SetActive(false);
        auto& look = zone.gameObject().AddComponent<game::SwipeLook>();
        look.zone = &zone;
        zone.gameObject().SetActive(true);
    }
    frames.Tick();
    auto& feed = engine::Input::Feed();
    for (int f = 0; f < 10; ++f) feed.BeginTouch(f, {100.0f + 80.0f * float(f), 900});
    frames.Tick();
    int frame = 0;
    return bench::NanosPerCall(
        [&] {
            for (int f = 0; f < 10; ++f)
                feed.MoveTouch(f,
                               {100.0f + 80.0f * float(f) + float(frame % 40), 900.0f + float(frame % 30)});
            ++frame;
            frames.Tick();
        },
        0.2);
}

void BM_TouchZoneWithTenTouches(benchmark::State& state) {
    double ours = 0, baseline = 0;
    for (auto _ : state) {
        baseline = TouchZoneFrameNs(false);
        ours = TouchZoneFrameNs(true);
    }
    bench::Ratio(state, "frame_vs_without", ours, baseline);
}
BENCHMARK(BM_TouchZoneWithTenTouches)->Iterations(1)->Unit(benchmark::kMillisecond);

// The shipped run scene at its canvas's reference resolution, in its menu: finger 0 steering on
// the stick, finger 1 held on the start button (never lifted, so never a click). The baseline
// loses the stick and the blockers before the fingers land.
double ShippedRunCanvasFrameNs(bool withControls) {
    engine::Log::SetConsoleEnabled(false);
    engine::Screen::SetResolution(1080, 1920);
    const auto data = std::filesystem::temp_directory_path() / "stash-run-canvas-bench";
    std::filesystem::remove_all(data);
    double ns = 0;
    {
        stash::GameSession session(bench::RunSceneRun(data, 11, kDt));
        session.Tick(kDt);
        if (!withControls) {
            for (auto* b : engine::FindObjectsOfType<game::UIBlocker>()) engine::DestroyImmediate(*b);
            for (auto* s : engine::FindObjectsOfType<game::Joystick2>()) engine::DestroyImmediate(*s);
        }
        session.Tick(kDt);
        engine::RectTransform* start = nullptr;
        for (auto* r : engine::FindObjectsOfType<engine::RectTransform>())
            if (r->gameObject().name == "Start Button") start = r;
        const auto c = start->GetWorldCorners();
        const Vector2 onStart = (engine::RectTransformUtility::WorldToScreenPoint(c[0]) +
                                 engine::RectTransformUtility::WorldToScreenPoint(c[2])) *
                                0.5f;
        auto& feed = engine::Input::Feed();
        feed.BeginTouch(0, {540, 400});
        feed.BeginTouch(1, onStart);
        session.Tick(kDt);
        int frame = 0;
        ns = bench::NanosPerCall(
            [&] {
                feed.MoveTouch(0, {540.0f + float(frame % 200), 400.0f + float(frame % 50)});
                ++frame;
                session.Tick(kDt);
            },
            0.2);
        feed.EndTouch(0);
        feed.EndTouch(1);
    }
    std::filesystem::remove_all(data);
    engine::Screen::Reset();
    return ns;
}

void BM_ShippedRunCanvasFrameWithStickAndBlockers(benchmark::State& state) {
    double ours = 0, baseline = 0;
    for (auto _ : state) {
        baseline = ShippedRunCanvasFrameNs(false);
        ours = ShippedRunCanvasFrameNs(true);
    }
    bench::Ratio(state, "frame_vs_without", ours, baseline);
}
BENCHMARK(BM_ShippedRunCanvasFrameWithStickAndBlockers)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
