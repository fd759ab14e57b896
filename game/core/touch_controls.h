#pragma once
// Touch controls that write virtual axes of the input manager: two drag surfaces, a touch zone
// read from the raw touch list, and a floating stick. None moves anything itself.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/data/event.h"
#include "engine/input/input.h"
#include "engine/math/math.h"
#include "engine/scene/ref.h"
#include "engine/time/routine.h"
#include "engine/ui/event_system.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_behaviour.h"
#include "game/core/blocker.h"
#include "game/core/input_manager.h"

namespace game {

// What every touch control shares: the sensitivity, the axes it writes and their inversion.
// Each enable registers fresh axes; disabling writes nothing, so values stay for the next writer.
class TouchAxisControl : public engine::UIBehaviour {
  public:
    enum class AxesToUse : int32_t { Both = 0, OnlyHorizontal = 1, OnlyVertical = 2 };

    float sens = 1;
    AxesToUse axesToUse = AxesToUse::Both;
    bool invertX = false;
    bool invertY = false;
    std::string horizontalAxisName = "Horizontal";
    std::string verticalAxisName = "Vertical";

    bool useHorizontal = false;
    bool useVertical = false;
    std::optional<VirtualAxis> horizontalAxis;
    std::optional<VirtualAxis> verticalAxis;

    // Bound to option toggles, whose value is ignored: each call flips.
    void ToogleInvertX(bool);
    void ToogleInvertY(bool);

    void OnEnable() override;

    template <class V>
    void Fields(V& v) {
        v("sens", sens);
        v("axesToUse", axesToUse);
        v("invertX", invertX);
        v("invertY", invertY);
        v("horizontalAxisName", horizontalAxisName);
        v("verticalAxisName", verticalAxisName);
    }

  protected:
    // Right is negative and up positive unless inverted; only the axes in use are written.
    void SetAxes(const engine::Vector2& d);
    void SetHorizontal(float value);
    void SetVertical(float value);
    // Drags then start at the first pixel, not past the event system's threshold.
    static void NoDragThreshold(engine::PointerEventData& eventData) { eventData.useDragThreshold = false; }
};

ENGINE_ENUM_NAMES(TouchAxisControl::AxesToUse, {TouchAxisControl::AxesToUse::Both, "Both"},
                  {TouchAxisControl::AxesToUse::OnlyHorizontal, "OnlyHorizontal"},
                  {TouchAxisControl::AxesToUse::OnlyVertical, "OnlyVertical"})

// True when a live entry is blocked; destroyed and empty entries are skipped.
template <class B>
bool AnyBlocked(const std::vector<engine::Ref<B>>& blockers) {
    for (const auto& b : blockers)
        if (const B* blocker = b.get(); blocker && blocker->blocked()) return true;
    return false;
}

// What the two drag surfaces share: the drags start at the first pixel, and the axes fall back
// to 0 at the end of every frame, so they carry only the drag of the frame it came in.
class DragSurface : public TouchAxisControl,
                    public engine::IPointerDownHandler,
                    public engine::IPointerUpHandler,
                    public engine::IInitializePotentialDragHandler,
                    public engine::IDragHandler {
  public:
    using AxesToUse = TouchAxisControl::AxesToUse;
    using TouchAxisControl::SetAxes;

    void OnEnable() override;
    void OnDisable() override;
    void OnPointerDown(engine::PointerEventData&) override {}
    void OnInitializePotentialDrag(engine::PointerEventData& eventData) override {
        NoDragThreshold(eventData);
    }

  private:
    engine::Routine AfterEachFrame();
    engine::RoutineHandle endOfFrame_;
};

// A drag surface: the axes carry the drag of the frame it came in, and 0 after that frame.
class SwipeInput : public DragSurface {
  public:
    engine::Event<> onPointerUp;

    void OnPointerUp(engine::PointerEventData& eventData) override;
    void OnDrag(engine::PointerEventData& eventData) override;

    template <class V>
    void Fields(V& v) {
        TouchAxisControl::Fields(v);
        v("onPointerUp", onPointerUp);
    }
};

// A touch zone: follows one finger that landed inside it, by its id, until it lifts or leaves.
// The first frame it moves only arms the drag.
class SwipeLook : public TouchAxisControl {
  public:
    using AxesToUse = TouchAxisControl::AxesToUse;
    using TouchAxisControl::SetAxes;

    engine::Ref<engine::RectTransform> zone;
    std::vector<engine::Ref<engine::GameObject>> blockersObjects;
    std::vector<engine::Ref<IBlocker>> blockers;
    bool useBlockers = false;
    engine::Ref<engine::Text> lblInfo;

    bool waitingForTouch = true;
    engine::Touch trackedTouch;
    engine::Vector2 lastTouchPosition{0, 0};
    bool dragging = false;
    std::string debugInfo;

    void Start() override;
    void Update() override;
    // Strict on every side, in screen pixels.
    bool InZone(const engine::Vector2& p) const;

    template <class V>
    void Fields(V& v) {
        TouchAxisControl::Fields(v);
        v("zone", zone);
        v("blockersObjects", blockersObjects);
        v("blockers", blockers);
        v("useBlockers", useBlockers);
        v("lblInfo", lblInfo);
    }

  private:
    void Drag(const engine::Vector2& movement);
    void Reset();
    bool Blocked() const;
    void Show(const std::string& text) const;

    bool broken_ = false;
};

// A drag surface like SwipeInput, a tenth as fast, with the sensitivity applied twice, and blockers.
class SwipeLook2 : public DragSurface {
  public:
    std::vector<engine::Ref<UIBlocker>> blockers;
    bool useBlockers = false;

    void OnPointerUp(engine::PointerEventData& eventData) override;
    void OnDrag(engine::PointerEventData& eventData) override;

    template <class V>
    void Fields(V& v) {
        TouchAxisControl::Fields(v);
        v("blockers", blockers);
        v("useBlockers", useBlockers);
    }
};

// A floating stick: ring and knob come to where the finger lands, the knob follows within the
// radius, and the axes carry the deflection in -1..1 per axis. Engine axes of the same names
// (keys, pads) take over while they are not 0.
class Joystick2 : public TouchAxisControl,
                  public engine::IPointerDownHandler,
                  public engine::IPointerUpHandler,
                  public engine::IInitializePotentialDragHandler,
                  public engine::IDragHandler {
  public:
    using AxesToUse = TouchAxisControl::AxesToUse;
    enum class SizeType : int32_t { current = 0, autoSize = 1, set = 2 };

    engine::Ref<engine::RectTransform> border;
    engine::Ref<engine::RectTransform> joystick;
    SizeType sizeType = SizeType::current;
    float size = 100;
    bool hide = false;
    std::vector<engine::Ref<IBlocker>> blockers;

    float radius = 100;
    float canvasScale = 1;
    engine::Vector2 pressPosition{0, 0};
    engine::Vector2 knobHome{0, 0};
    engine::Vector2 borderHome{0, 0};
    engine::Vector3 cornerOffset{0, 0, 0};
    bool hasKeyHorizontal = false;
    bool hasKeyVertical = false;
    bool isPressed = false;

    void Start() override;
    void Update() override;
    void OnDisable() override;
    void OnPointerDown(engine::PointerEventData& eventData) override;
    void OnPointerUp(engine::PointerEventData& eventData) override;
    void OnInitializePotentialDrag(engine::PointerEventData& eventData) override {
        NoDragThreshold(eventData);
    }
    void OnDrag(engine::PointerEventData& eventData) override;

    template <class V>
    void Fields(V& v) {
        TouchAxisControl::Fields(v);
        v("border", border);
        v("joystick", joystick);
        v("sizeType", sizeType);
        v("size", size);
        v("hide", hide);
        v("blockers", blockers);
    }

  private:
    // Puts a ring or knob with its centre at screen point p.
    void PlaceAt(engine::RectTransform& r, const engine::Vector2& p) const;
    void GoHome();
    void ShowParts(bool shown);

    bool broken_ = false;    // no ring or knob: writes nothing
    bool noRadius_ = false;  // a radius that is not positive: drags write 0
};

// "auto" is a C++ keyword; the stored name stays "auto".
ENGINE_ENUM_NAMES(Joystick2::SizeType, {Joystick2::SizeType::current, "current"},
                  {Joystick2::SizeType::autoSize, "auto"}, {Joystick2::SizeType::set, "set"})

}  // namespace game
