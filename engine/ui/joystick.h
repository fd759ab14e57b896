#pragma once
// Joystick: the base of on-screen sticks. A press or drag on the stick's element reads the
// pointer's offset from the background's centre in units of the background's half size (screen
// pixels, so canvas scaling is taken in), limited to the axes in use; below the dead zone the
// input is zero and beyond the rim it is cut back to length 1. The handle follows, up to
// handleRange times the background's radius. Releasing puts input and handle back to zero.
//
// Derived sticks extend the pointer handlers (a floating stick moves its background to the
// press point first) and HandleInput.
#include "engine/ui/event_system.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/ui_behaviour.h"

namespace engine {

enum class AxisOptions { Both = 0, Horizontal = 1, Vertical = 2 };
ENGINE_ENUM_NAMES(AxisOptions, {AxisOptions::Both, "Both"}, {AxisOptions::Horizontal, "Horizontal"},
                  {AxisOptions::Vertical, "Vertical"})

class Joystick : public UIBehaviour,
                 public IPointerDownHandler,
                 public IDragHandler,
                 public IPointerUpHandler {
  public:
    Ref<RectTransform> background;
    Ref<RectTransform> handle;
    float handleRange = 1.0f;  // at least 0
    float deadZone = 0.0f;     // 0..1
    AxisOptions axisOptions = AxisOptions::Both;
    bool snapX = false;
    bool snapY = false;

    // The input per axis in -1..1, snapped when the axis's snap flag is set.
    float Horizontal() const;
    float Vertical() const;
    Vector2 Direction() const { return Vector2(Horizontal(), Vertical()); }
    // The input as read, before snapping.
    Vector2 input() const { return input_; }

    // Snapping of one component to -1, 0 or 1 by the stick's direction. With both axes in use
    // the direction falls in one of eight 45-degree sectors around up, right, down and left: the
    // horizontal component is 0 in the sectors around straight up and down, the vertical one in
    // those around straight left and right. With one axis in use, just the component's sign.
    float SnapFloat(float value, AxisOptions snapAxis) const;

    void OnPointerDown(PointerEventData& eventData) override;
    void OnDrag(PointerEventData& eventData) override;
    void OnPointerUp(PointerEventData& eventData) override;
    // Centres the background's pivot and the handle.
    void Start() override;

    template <class V>
    void Fields(V& v) {
        v("handleRange", handleRange);
        v("deadZone", deadZone);
        v("axisOptions", axisOptions);
        v("snapX", snapX);
        v("snapY", snapY);
        v("background", background);
        v("handle", handle);
    }

  protected:
    // `magnitude` and `normalised` describe the raw input already stored in input_; applies the
    // dead zone and the rim.
    virtual void HandleInput(float magnitude, const Vector2& normalised);
    // The background's anchored position that puts its centre under a screen point.
    Vector2 ScreenPointToAnchoredPosition(const Vector2& screenPosition) const;

    Vector2 input_{0.0f, 0.0f};
};

}  // namespace engine
