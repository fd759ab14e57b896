/*
 * Turns pointer presses on a UI element into held or released states in InputManager. Start
 * settles the name, registers it and hooks the trigger; after that Down and Up both send their
 * state through Report.
 */
#include "game/ui/ui_button.h"

#include "engine/data/registry.h"
#include "engine/scene/game_object.h"
#include "engine/ui/event_system.h"
#include "game/core/input_manager.h"

namespace game {

ENGINE_REGISTER(UIButton) {
    type.Op("Down", &UIButton::Down);
    type.Op("Up", &UIButton::Up);
}

void UIButton::Start() {
    auto& input = InputManager::Instance();
    // Without a name two are registered: a key named "X" gives "X" and "KeyX", and Report sets
    // both.
    if (btnName.empty()) {
        btnName = std::string(engine::KeyCodeName(key));
        keyName_ = "Key" + btnName;
        input.AddButton(keyName_);
    }
    input.AddButton(btnName);
    auto* trigger = GetComponent<engine::EventTrigger>();
    if (!trigger) trigger = &gameObject().AddComponent<engine::EventTrigger>();
    trigger->Add(engine::EventTriggerType::PointerDown).AddListener(*this, [this](engine::BaseEventData*) {
        Down();
    });
    trigger->Add(engine::EventTriggerType::PointerUp).AddListener(*this, [this](engine::BaseEventData*) {
        Up();
    });
}

void UIButton::OnDisable() {
    // A button hidden mid-press may get no pointer-up, which would leave it held in the input
    // manager.
    if (pressed) Up();
}

void UIButton::Down() {
    pressed = true;
    Report(true);
}

void UIButton::Up() {
    pressed = false;
    Report(false);
}

void UIButton::Report(bool held) {
    auto& input = InputManager::Instance();
    input.SetButton(btnName, held);
    if (!keyName_.empty()) input.SetButton(keyName_, held);
}

}  // namespace game
