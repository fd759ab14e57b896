/*
 * Stores axis values and button flags in lists indexed by the position of the name, which is found
 * by linear search. Axis writes go straight into values, while button reports gather in
 * pendingButtons until LateUpdate compares them with the held states and derives the down and up
 * flags. Pad runs before the lists are indexed, so that each is at least as long as its list of
 * names.
 */
#include "game/core/input_manager.h"

#include <algorithm>

#include "engine/data/registry.h"
#include "engine/scene/game_object.h"
#include "engine/scene/world.h"

namespace game {

namespace {

int IndexOf(const std::vector<std::string>& names, const std::string& name) {
    const auto it = std::find(names.begin(), names.end(), name);
    return it == names.end() ? -1 : static_cast<int>(it - names.begin());
}

template <class T>
void PadTo(std::vector<T>& list, size_t size, T value) {
    if (list.size() < size) list.resize(size, value);
}

}  // namespace

// ---- InputManager ---------------------------------------------------------------------------------

InputManager& InputManager::Instance() {
    // The reference reads empty once its manager is destroyed, so the search runs again then.
    if (!instance_) instance_ = engine::FindObjectOfType<InputManager>();
    if (!instance_) {
        InputManager& made = engine::GameObject::Create("InputManager").AddComponent<InputManager>();
        made.axes.clear();
        made.buttons.clear();
        instance_ = &made;
    }
    return *instance_;
}

void InputManager::Awake() {
    if (!instance_) {
        instance_ = this;
    } else if (instance_.get() != this) {
        engine::Destroy(*this);
    }
}

void InputManager::Start() {
    Pad();
}

void InputManager::Pad() {
    // Padding only extends. The button flags are not in Fields, so a loaded manager can have names
    // without flags.
    PadTo(values, axes.size(), 0.0f);
    PadTo(buttonsStates, buttons.size(), false);
    PadTo(buttonsDown, buttons.size(), false);
    PadTo(buttonsUp, buttons.size(), false);
}

void InputManager::AddAxis(const std::string& name) {
    // Must come before the push: with two names and no values yet, the new value would otherwise
    // land at index 0 instead of 2.
    Pad();
    if (IndexOf(axes, name) >= 0) return;
    axes.push_back(name);
    values.push_back(0.0f);
}

void InputManager::AddButton(const std::string& name) {
    Pad();
    if (IndexOf(buttons, name) >= 0) return;
    buttons.push_back(name);
    buttonsStates.push_back(false);
    buttonsDown.push_back(false);
    buttonsUp.push_back(false);
}

int InputManager::GetAxisId(const std::string& name) {
    return IndexOf(axes, name);
}

int InputManager::ButtonId(const std::string& name) const {
    return IndexOf(buttons, name);
}

void InputManager::SetAxis(const std::string& name, float value) {
    if (disabled) return;
    const int id = IndexOf(axes, name);
    if (id < 0 || IndexOf(disabledAxes, name) >= 0) return;
    Pad();
    values[size_t(id)] = value;
}

void InputManager::SetAxisState(const std::string& name, bool enabled) {
    if (enabled)
        std::erase(disabledAxes, name);
    else if (IndexOf(disabledAxes, name) < 0)
        disabledAxes.push_back(name);
}

void InputManager::SetButton(const std::string& name, bool pressed) {
    if (disabled || ButtonId(name) < 0) return;
    bool& pending = pendingButtons[name];  // false when first reported this frame
    // Reports within a frame are or-ed, so several controls can share a button: false, true, false
    // leaves true.
    pending = pending || pressed;
}

float InputManager::GetAxis(const std::string& name) {
    return GetAxis(IndexOf(axes, name));
}

float InputManager::GetAxis(int id) {
    if (id < 0 || id >= static_cast<int>(axes.size())) return 0.0f;
    Pad();
    return values[size_t(id)];
}

bool InputManager::ButtonFlag(const std::vector<bool>& flags, const std::string& name) {
    const int id = ButtonId(name);
    if (id < 0) return false;
    // flags refers to one of this object's own lists, so padding here also lengthens the list read
    // below.
    Pad();
    return flags[size_t(id)];
}

bool InputManager::GetButton(const std::string& name) {
    return ButtonFlag(buttonsStates, name);
}
bool InputManager::GetButtonDown(const std::string& name) {
    return ButtonFlag(buttonsDown, name);
}
bool InputManager::GetButtonUp(const std::string& name) {
    return ButtonFlag(buttonsUp, name);
}

std::string InputManager::KeyButtonName(engine::KeyCode key) {
    return "Key" + std::string(engine::KeyCodeName(key));
}

bool InputManager::GetButton(engine::KeyCode key) {
    return GetButton(KeyButtonName(key));
}
bool InputManager::GetButtonDown(engine::KeyCode key) {
    return GetButtonDown(KeyButtonName(key));
}
bool InputManager::GetButtonUp(engine::KeyCode key) {
    return GetButtonUp(KeyButtonName(key));
}

void InputManager::LateUpdate() {
    Pad();
    std::fill(buttonsUp.begin(), buttonsUp.end(), false);
    std::fill(buttonsDown.begin(), buttonsDown.end(), false);
    // Each report is compared with the state before overwriting it: a first true sets buttonsDown,
    // and the same report next frame sets nothing because the state is already true.
    for (const auto& [name, held] : pendingButtons) {
        const int id = ButtonId(name);
        if (id < 0) continue;
        const size_t i = size_t(id);
        if (buttonsStates[i] && !held) buttonsUp[i] = true;
        if (!buttonsStates[i] && held) buttonsDown[i] = true;
        buttonsStates[i] = held;
    }
    // Emptied so that a button without a report next frame keeps its state; its down and up flags
    // are still cleared above.
    pendingButtons.clear();
}

// ---- VirtualAxis ----------------------------------------------------------------------------------

VirtualAxis::VirtualAxis(std::string name) : name_(std::move(name)) {
    InputManager::Instance().AddAxis(name_);
}

void VirtualAxis::SetValue(float value) {
    // The manager is looked up on each write, so no reference to a destroyed one is kept.
    InputManager::Instance().SetAxis(name_, value);
}

ENGINE_REGISTER(InputManager) {}

}  // namespace game
