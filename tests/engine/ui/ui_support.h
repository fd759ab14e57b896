#pragma once
// A screen-space canvas to build interface objects on, fingers to touch it with, and components
// that record the pointer events they receive.
#include <cmath>
#include <string>
#include <vector>

#include "engine/input/input.h"
#include "engine/platform/screen.h"
#include "engine/ui/canvas.h"
#include "engine/ui/event_system.h"
#include "engine/ui/graphic.h"
#include "tests/support/near.h"
#include "tests/support/world_fixture.h"

namespace stash::testing {

using engine::Vector2;

inline std::vector<std::string>& Events() {
    static std::vector<std::string> events;
    return events;
}

// Records "Name:Kind" for the press, release, click and hover events it receives.
class ClickRecorder : public engine::UIBehaviour,
                      public engine::IPointerEnterHandler,
                      public engine::IPointerExitHandler,
                      public engine::IPointerDownHandler,
                      public engine::IPointerUpHandler,
                      public engine::IPointerClickHandler {
  public:
    void OnPointerEnter(engine::PointerEventData&) override { Record("Enter"); }
    void OnPointerExit(engine::PointerEventData&) override { Record("Exit"); }
    void OnPointerDown(engine::PointerEventData& e) override { Record("Down", e); }
    void OnPointerUp(engine::PointerEventData& e) override { Record("Up", e); }
    void OnPointerClick(engine::PointerEventData& e) override { Record("Click", e); }

    bool hover = true;        // record Enter and Exit
    bool pointerIds = false;  // append the pointer id to press events
  protected:
    void Record(const char* kind) {
        if (hover) Events().push_back(gameObject().name + ":" + kind);
    }
    void Record(const char* kind, const engine::PointerEventData& e) {
        Events().push_back(gameObject().name + ":" + kind +
                           (pointerIds ? "#" + std::to_string(e.pointerId) : ""));
    }
};

// Also records dragging.
class DragRecorder : public ClickRecorder,
                     public engine::IBeginDragHandler,
                     public engine::IDragHandler,
                     public engine::IEndDragHandler {
  public:
    void OnBeginDrag(engine::PointerEventData& e) override { Record("BeginDrag", e); }
    void OnDrag(engine::PointerEventData& e) override { Record("Drag", e); }
    void OnEndDrag(engine::PointerEventData& e) override { Record("EndDrag", e); }
};

class UITest : public WorldTest {
  public:
    void SetUp() override {
        WorldTest::SetUp();
        engine::Screen::Reset();
        engine::Screen::SetResolution(1000, 2000);
        Events().clear();
    }
    void TearDown() override {
        WorldTest::TearDown();
        engine::Screen::Reset();
        Events().clear();
    }

    // An empty world for the next case of a table.
    void NewWorld() {
        world.reset();
        world = std::make_unique<engine::World>();
    }

    engine::Canvas& MakeCanvas(const std::string& name = "Canvas", int sortingOrder = 0) {
        auto& canvas = engine::GameObject::Create(name).AddComponent<engine::Canvas>();
        canvas.sortingOrder = sortingOrder;
        return canvas;
    }

    // A rect under `parent` with the given anchors, pivot, anchored position and size delta.
    engine::RectTransform& MakeRect(const std::string& name, engine::Transform& parent,
                                    Vector2 anchorMin = {0.5f, 0.5f}, Vector2 anchorMax = {0.5f, 0.5f},
                                    Vector2 pivot = {0.5f, 0.5f}, Vector2 position = {0, 0},
                                    Vector2 size = {100, 100}) {
        auto& object = engine::GameObject::Create(name, parent);
        auto& rect = engine::EnsureRectTransform(object);
        rect.setAnchorMin(anchorMin);
        rect.setAnchorMax(anchorMax);
        rect.setPivot(pivot);
        rect.setSizeDelta(size);
        rect.setAnchoredPosition(position);
        return rect;
    }

    // An image covering [min, max] of its parent's rect, measured from the parent's lower-left
    // corner (on an unscaled canvas: screen pixels).
    engine::Image& MakeImage(const std::string& name, engine::Transform& parent, Vector2 min, Vector2 max) {
        auto& rect = MakeRect(name, parent, {0, 0}, {0, 0}, {0, 0}, min, max - min);
        return rect.gameObject().AddComponent<engine::Image>();
    }

    // One finger at a time through the input feed, one frame per step.
    void Press(Vector2 at, int finger = 0) {
        engine::Input::Feed().BeginTouch(finger, at);
        Tick();
    }
    void Move(Vector2 to, int finger = 0) {
        engine::Input::Feed().MoveTouch(finger, to);
        Tick();
    }
    void Release(int finger = 0) {
        engine::Input::Feed().EndTouch(finger);
        Tick();
    }
    void Tap(Vector2 at, int finger = 0) {
        Press(at, finger);
        Release(finger);
    }
};

}  // namespace stash::testing
