/*
 * Flips toggles and keeps those of a group exclusive. Every change goes through Toggle::Set, which
 * stores the new state, lets the group turn the others off or refuse the switch-off, then fades
 * the graphic and raises the event. The group turns the others off through their own Set, so they
 * ask the group again; they may go off because the toggle turned on has already stored its state.
 * Toggles join the group's list when enabled and leave it when disabled.
 */
#include "engine/ui/toggle.h"

#include <algorithm>

#include "engine/data/registry.h"

namespace engine {

void Toggle::setGroup(ToggleGroup* group) {
    if (group_.get() == group) return;
    if (ToggleGroup* old = group_.get()) old->UnregisterToggle(*this);
    group_ = group;
    // An inactive toggle just remembers the group; OnEnable registers it later. One that joins
    // while on turns the others off.
    if (group && IsActive()) {
        group->RegisterToggle(*this);
        if (isOn_) group->NotifyToggleOn(*this);
    }
}

void Toggle::OnEnable() {
    Selectable::OnEnable();
    if (ToggleGroup* g = group_.get()) g->RegisterToggle(*this);
    // Instant, so the graphic matches the state at once instead of fading in.
    PlayEffect(true);
}

void Toggle::OnDisable() {
    if (ToggleGroup* g = group_.get()) g->UnregisterToggle(*this);
    Selectable::OnDisable();
}

void Toggle::OnPointerClick(PointerEventData& eventData) {
    if (eventData.button != PointerButton::Left || !IsActive() || !IsInteractable()) return;
    setIsOn(!isOn_);
}

void Toggle::Set(bool value, bool notify) {
    // Also ends the calls between toggle and group: those already off return here.
    if (isOn_ == value) return;
    const bool before = isOn_;
    isOn_ = value;
    ToggleGroup* g = group_.get();
    // isOn_ already holds the new value, so when this toggle goes off, AnyTogglesOn looks for
    // another one that is on.
    if (g && g->IsActiveAndEnabled() && IsActive()) {
        // The last toggle on in a group that cannot be all off stays on.
        if (isOn_ || (!g->AnyTogglesOn() && !g->allowSwitchOff)) {
            isOn_ = true;
            g->NotifyToggleOn(*this, notify);
        }
    }
    // A refused switch-off ends here: isOn_ is true again, so there is no fade and no event.
    if (isOn_ == before) return;
    PlayEffect(toggleTransition == ToggleTransition::None);
    if (notify) onValueChanged.Invoke(isOn_);
}

void Toggle::PlayEffect(bool instant) {
    if (Graphic* g = graphic.get()) g->CrossFadeAlpha(isOn_ ? 1.0f : 0.0f, instant ? 0.0f : 0.1f, true);
}

// ---- ToggleGroup -------------------------------------------------------------------------

void ToggleGroup::RegisterToggle(Toggle& toggle) {
    if (std::find(toggles_.begin(), toggles_.end(), Ref<Toggle>(toggle)) == toggles_.end())
        toggles_.emplace_back(toggle);
}

void ToggleGroup::UnregisterToggle(Toggle& toggle) {
    // Refs that have become empty are dropped along the way.
    std::erase_if(toggles_, [&](const Ref<Toggle>& t) { return !t || t.get() == &toggle; });
}

void ToggleGroup::TurnOffAllBut(const Toggle* keep, bool sendCallback) {
    // A callback may join or leave the group: walk a copy.
    const auto toggles = toggles_;
    for (const auto& t : toggles) {
        if (!t || t.get() == keep) continue;
        if (sendCallback)
            t->setIsOn(false);
        else
            t->SetIsOnWithoutNotify(false);
    }
}

void ToggleGroup::NotifyToggleOn(Toggle& toggle, bool sendCallback) {
    TurnOffAllBut(&toggle, sendCallback);
}

bool ToggleGroup::AnyTogglesOn() const {
    return GetFirstActiveToggle() != nullptr;
}

std::vector<Toggle*> ToggleGroup::ActiveToggles() const {
    std::vector<Toggle*> out;
    for (const auto& t : toggles_)
        if (t && t->isOn()) out.push_back(t.get());
    return out;
}

Toggle* ToggleGroup::GetFirstActiveToggle() const {
    const auto on =
        std::find_if(toggles_.begin(), toggles_.end(), [](const Ref<Toggle>& t) { return t && t->isOn(); });
    return on == toggles_.end() ? nullptr : on->get();
}

void ToggleGroup::SetAllTogglesOff(bool sendCallback) {
    const bool old = allowSwitchOff;
    // Otherwise the last toggle on would turn itself back on in Set.
    allowSwitchOff = true;
    TurnOffAllBut(nullptr, sendCallback);
    allowSwitchOff = old;
}

void ToggleGroup::EnsureValidState() {
    std::erase_if(toggles_, [](const Ref<Toggle>& t) { return !t; });
    if (toggles_.empty() || allowSwitchOff) return;
    Toggle* first = GetFirstActiveToggle();
    if (!first) {
        toggles_.front()->setIsOn(true);
        first = toggles_.front().get();
    }
    // Toggles start on by default and OnEnable registers them without notifying, so several can be
    // on here. With the second and third of three on, the second stays and the third goes off.
    NotifyToggleOn(*first);
}

ENGINE_REGISTER(Toggle) {
    type.Op("isOn", &Toggle::setIsOn);
    type.Op("SetIsOnWithoutNotify", &Toggle::SetIsOnWithoutNotify);
}
ENGINE_REGISTER(ToggleGroup) {
    type.Op("SetAllTogglesOff", [](ToggleGroup& g) { g.SetAllTogglesOff(); });
}

}  // namespace engine
