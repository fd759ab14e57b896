#pragma once
// Named axes of the input manager driven by pairs of keys, by on-screen buttons held down and by
// a slider's position.
#include <string>
#include <vector>

#include "engine/input/key_code.h"
#include "engine/math/color.h"
#include "engine/math/math.h"
#include "engine/scene/component.h"
#include "engine/scene/ref.h"
#include "engine/ui/event_system.h"
#include "engine/ui/graphic.h"

namespace game {

// Keys read as pairs (positive, negative), each pair stepping the value in the same frame.
class AxisController : public engine::Behaviour {
  public:
    std::string axisName;
    engine::Vector2 range{0, 0};  // lowest, highest
    float sens = 0;
    float grav = 0;
    float val = 0;
    std::vector<engine::KeyCode> keys;

    void Start() override;
    void Update() override;

    template <class V>
    void Fields(V& v) {
        v("axisName", axisName);
        v("range", range);
        v("sens", sens);
        v("grav", grav);
        v("val", val);
        v("keys", keys);
    }

  private:
    bool broken_ = false;  // a reversed range: writes nothing
};

// The driver of an axis, and its helpers: a helper is a button held down, carrying the step its
// driver applies (negative for the negative direction).
class AxisControllerUIButton : public engine::Behaviour,
                               public engine::IPointerDownHandler,
                               public engine::IPointerUpHandler {
  public:
    std::string axisName;
    engine::Vector2 range{-1, 1};
    float sens = 1;
    float grav = 1;
    float val = 0;
    bool pressed = false;
    engine::Ref<AxisControllerUIButton> positive;
    engine::Ref<AxisControllerUIButton> negative;

    void Start() override;
    void Update() override;
    void OnPointerDown(engine::PointerEventData& eventData) override;
    void OnPointerUp(engine::PointerEventData& eventData) override;

    template <class V>
    void Fields(V& v) {
        v("axisName", axisName);
        v("range", range);
        v("sens", sens);
        v("grav", grav);
        v("val", val);
        v("pressed", pressed);
        v("positive", positive);
        v("negative", negative);
    }

  private:
    bool broken_ = false;
};

// A slider's position (0 to 1) as an axis from -1 to 1 with a dead zone in the middle; the
// background is tinted blue to the left, red to the right.
class AxisControllerScrollbar : public engine::Behaviour {
  public:
    std::string axis;
    engine::Ref<engine::Image> bg;
    engine::Color zeroColor{1, 1, 1, 1};
    float deadZone = 0;

    void HandleInput(float position);

    void Start() override;

    template <class V>
    void Fields(V& v) {
        v("axis", axis);
        v("bg", bg);
        v("zeroColor", zeroColor);
        v("deadZone", deadZone);
    }

  private:
    bool warned_ = false;
};

}  // namespace game
