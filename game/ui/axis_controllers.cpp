#include "game/ui/axis_controllers.h"

#include <algorithm>
#include <cmath>

#include "engine/core/log.h"
#include "engine/data/registry.h"
#include "engine/input/input.h"
#include "engine/scene/game_object.h"
#include "engine/scene/world.h"
#include "engine/time/time.h"
#include "game/core/input_manager.h"

namespace game {

ENGINE_REGISTER(AxisController) {}
ENGINE_REGISTER(AxisControllerUIButton) {}
ENGINE_REGISTER(AxisControllerScrollbar) {
    type.Op("HandleInput", &AxisControllerScrollbar::HandleInput);
}

namespace {

// The shared start: a control without a name has nothing to drive and goes; a reversed range
// cannot be clamped into, so the control stays but writes nothing.
bool StartAxis(engine::Behaviour& control, const std::string& name, const engine::Vector2& range) {
    if (name.empty()) {
        engine::Destroy(control);
        return false;
    }
    if (range.x > range.y) {
        engine::Log::Error("A reversed axis range: lowest above highest", &control.gameObject());
        return false;
    }
    InputManager::Instance().AddAxis(name);
    return true;
}

float Decayed(float val, float grav) {
    return val * 1 / (grav * grav + 1);
}

}  // namespace

void AxisController::Start() {
    broken_ = !StartAxis(*this, axisName, range);
}

void AxisController::Update() {
    if (broken_) return;
    const float dt = engine::Time::deltaTime();
    // From the last pair down; with an odd count the first key belongs to no pair.
    for (int i = static_cast<int>(keys.size()) - 1; i >= 1; i -= 2) {
        if (engine::Input::GetKey(keys[i - 1]))
            val += sens * dt;
        else if (engine::Input::GetKey(keys[i]))
            val -= sens * dt;
        else
            val = Decayed(val, grav);
        val = std::clamp(val, range.x, range.y);
    }
    InputManager::Instance().SetAxis(axisName, val);
}

void AxisControllerUIButton::Start() {
    broken_ = !StartAxis(*this, axisName, range);
}

void AxisControllerUIButton::Update() {
    if (broken_ || sens < 0) return;
    AxisControllerUIButton* driving = nullptr;
    if (positive && positive->pressed)
        driving = positive.get();
    else if (negative && negative->pressed)
        driving = negative.get();
    if (driving)
        val += driving->sens * engine::Time::deltaTime();
    else
        val = Decayed(val, grav);
    val = std::clamp(val, range.x, range.y);
    InputManager::Instance().SetAxis(axisName, val);
}

void AxisControllerUIButton::OnPointerDown(engine::PointerEventData&) {
    pressed = true;
}

void AxisControllerUIButton::OnPointerUp(engine::PointerEventData&) {
    pressed = false;
}

void AxisControllerScrollbar::Start() {
    // Registered like the other controls' axes, so a slider works in a scene that names none.
    if (!axis.empty()) InputManager::Instance().AddAxis(axis);
    if (!bg) bg = GetComponentInChildren<engine::Image>();
    if (bg) bg->color = zeroColor;
}

void AxisControllerScrollbar::HandleInput(float position) {
    float a = 2 * position - 1;
    if (!(deadZone < 1)) {
        // No range is left outside the dead zone to scale into.
        if (!warned_) engine::Log::Warning("A dead zone of 1 or more: the axis stays at 0", &gameObject());
        warned_ = true;
        a = 0;
    } else if (-deadZone < a && a < deadZone) {
        a = 0;
    } else if (a > 0) {
        a = (a - deadZone) / (1 - deadZone);
    } else {
        a = (a + deadZone) / (1 - deadZone);
    }
    InputManager::Instance().SetAxis(axis, a);
    if (!bg) return;
    const float w = std::sqrt(std::abs(a));
    engine::Color base = a < 0 ? engine::Color(0, 0, 1, 1) : engine::Color(1, 0, 0, 1);
    base.a = zeroColor.a;
    bg->color = base * w + zeroColor * (1 - w);
}

}  // namespace game
