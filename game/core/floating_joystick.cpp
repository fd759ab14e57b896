/*
 * Publishes the stick's position each frame to the virtual axes chosen by axisOptions, which are
 * registered on enable. Start records the background's resting place; a press moves it under the
 * finger, and release or disabling brings it back.
 */
#include "game/core/floating_joystick.h"

#include "engine/data/registry.h"
#include "engine/ui/rect_transform.h"

namespace game {

void FloatingJoystick::OnEnable() {
    engine::Joystick::OnEnable();
    // An axis that axisOptions leaves out is not created here, and Update skips an empty one.
    if (axisOptions == engine::AxisOptions::Both || axisOptions == engine::AxisOptions::Horizontal)
        horizontalAxis_.emplace(horizontalAxisName);
    if (axisOptions == engine::AxisOptions::Both || axisOptions == engine::AxisOptions::Vertical)
        verticalAxis_.emplace(verticalAxisName);
}

void FloatingJoystick::OnDisable() {
    GoHome();
    engine::Joystick::OnDisable();
}

void FloatingJoystick::Start() {
    engine::Joystick::Start();
    if (background) home_ = background->anchoredPosition();
}

void FloatingJoystick::Update() {
    if (horizontalAxis_) horizontalAxis_->SetValue(Horizontal());
    if (verticalAxis_) verticalAxis_->SetValue(Vertical());
}

void FloatingJoystick::OnPointerDown(engine::PointerEventData& eventData) {
    if (background) background->setAnchoredPosition(ScreenPointToAnchoredPosition(eventData.position));
    engine::Joystick::OnPointerDown(eventData);
}

void FloatingJoystick::OnPointerUp(engine::PointerEventData& eventData) {
    GoHome();
    engine::Joystick::OnPointerUp(eventData);
}

void FloatingJoystick::GoHome() {
    // home_ is empty until Start has run with a background, so disabling before that moves
    // nothing.
    if (background && home_) background->setAnchoredPosition(*home_);
}

ENGINE_REGISTER(FloatingJoystick) {}

}  // namespace game
