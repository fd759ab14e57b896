/*
 * Turns a pointer position into a stick vector and moves the handle to match. A press runs the
 * same path as a drag: OnDrag measures the offset, drops the unused axis, lets HandleInput adjust
 * input_, and only then places the handle. The getters read input_ and snap on the way out, so
 * snapping never alters the stored vector or the handle.
 */
#include "engine/ui/joystick.h"

#include "engine/data/registry.h"
#include "engine/scene/game_object.h"

namespace engine {

float Joystick::Horizontal() const {
    return snapX ? SnapFloat(input_.x, AxisOptions::Horizontal) : input_.x;
}

float Joystick::Vertical() const {
    return snapY ? SnapFloat(input_.y, AxisOptions::Vertical) : input_.y;
}

// With input (0.3, 0.9) the angle from up is about 18 degrees, so the horizontal part becomes 0
// and the vertical part 1.
float Joystick::SnapFloat(float value, AxisOptions snapAxis) const {
    if (value == 0) return 0;
    const float sign = value > 0 ? 1.0f : -1.0f;
    if (axisOptions != AxisOptions::Both) return sign;
    const float fromUp = Angle(input_, Vector2(0.0f, 1.0f));
    if (snapAxis == AxisOptions::Horizontal) return (fromUp < 22.5f || fromUp > 157.5f) ? 0.0f : sign;
    if (snapAxis == AxisOptions::Vertical) return (fromUp > 67.5f && fromUp < 112.5f) ? 0.0f : sign;
    return value;
}

void Joystick::Start() {
    const Vector2 centre(0.5f, 0.5f);
    if (RectTransform* b = background.get()) b->setPivot(centre);
    if (RectTransform* h = handle.get()) {
        h->setAnchorMin(centre);
        h->setAnchorMax(centre);
        h->setPivot(centre);
        h->setAnchoredPosition(Vector2(0.0f));
    }
}

void Joystick::OnPointerDown(PointerEventData& eventData) {
    OnDrag(eventData);
}

void Joystick::OnDrag(PointerEventData& eventData) {
    if (!background) return;
    const auto corners = background->GetWorldCorners();
    const Vector2 lower = RectTransformUtility::WorldToScreenPoint(corners[0]);
    const Vector2 upper = RectTransformUtility::WorldToScreenPoint(corners[2]);
    const Vector2 radius = (upper - lower) * 0.5f;
    // A background without extent on screen would make the division below meaningless, so the last
    // input stays.
    if (radius.x <= 0 || radius.y <= 0) return;
    input_ = (eventData.position - (lower + radius)) / radius;
    // Cleared before the magnitude is taken, so movement on the unused axis cannot pass the dead
    // zone or reach the rim.
    if (axisOptions == AxisOptions::Horizontal) input_.y = 0;
    if (axisOptions == AxisOptions::Vertical) input_.x = 0;
    HandleInput(Magnitude(input_), Normalized(input_));
    // Uses the background's own units, not screen pixels: input 0.5 on a 200-wide background at
    // range 1 puts the handle at 50.
    if (RectTransform* h = handle.get())
        h->setAnchoredPosition(input_ * background->rect().size() * 0.5f * std::max(0.0f, handleRange));
}

void Joystick::HandleInput(float magnitude, const Vector2& normalised) {
    // Input beyond the dead zone is not rescaled: with a dead zone of 0.2, a length of 0.25 stays
    // 0.25.
    if (magnitude <= Clamp01(deadZone))
        input_ = Vector2(0.0f);
    else if (magnitude > 1.0f)
        input_ = normalised;
}

void Joystick::OnPointerUp(PointerEventData&) {
    input_ = Vector2(0.0f);
    if (RectTransform* h = handle.get()) h->setAnchoredPosition(Vector2(0.0f));
}

Vector2 Joystick::ScreenPointToAnchoredPosition(const Vector2& screenPosition) const {
    if (!background) return Vector2(0.0f);
    Vector2 anchored = background->anchoredPosition();
    RectTransformUtility::ScreenPointToAnchoredPosition(*background, screenPosition, anchored);
    return anchored;
}

ENGINE_REGISTER(Joystick) {}

}  // namespace engine
