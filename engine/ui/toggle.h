#pragma once
// Toggle: an on/off switch that a click flips; its graphic (a check mark) shows while on. Toggles
// of one ToggleGroup are exclusive: turning one on turns the others off, and unless the group
// allows switching off, the one that is on stays on.
#include <vector>

#include "engine/ui/selectable.h"

namespace engine {

class ToggleGroup;

class Toggle : public Selectable, public IPointerClickHandler {
  public:
    enum class ToggleTransition { None = 0, Fade = 1 };

    ToggleTransition toggleTransition = ToggleTransition::Fade;
    Ref<Graphic> graphic;
    Event<bool> onValueChanged;

    bool isOn() const { return isOn_; }
    void setIsOn(bool value) { Set(value, true); }
    void SetIsOnWithoutNotify(bool value) { Set(value, false); }
    ToggleGroup* group() const { return group_.get(); }
    void setGroup(ToggleGroup* group);

    void OnPointerClick(PointerEventData& eventData) override;
    void OnEnable() override;
    void OnDisable() override;

    template <class V>
    void Fields(V& v) {
        Selectable::Fields(v);
        v("isOn", isOn_);
        v("toggleTransition", toggleTransition);
        v("graphic", graphic);
        v("group", group_);
        v("onValueChanged", onValueChanged);
    }

  private:
    void Set(bool value, bool notify);
    void PlayEffect(bool instant);
    bool isOn_ = true;
    Ref<ToggleGroup> group_;
};

ENGINE_ENUM_NAMES(Toggle::ToggleTransition, {Toggle::ToggleTransition::None, "None"},
                  {Toggle::ToggleTransition::Fade, "Fade"})

class ToggleGroup : public UIBehaviour {
  public:
    bool allowSwitchOff = false;

    void RegisterToggle(Toggle& toggle);
    void UnregisterToggle(Toggle& toggle);
    // Turns every other toggle of the group off.
    void NotifyToggleOn(Toggle& toggle, bool sendCallback = true);
    bool AnyTogglesOn() const;
    std::vector<Toggle*> ActiveToggles() const;
    Toggle* GetFirstActiveToggle() const;
    void SetAllTogglesOff(bool sendCallback = true);
    // Without switching off, exactly one toggle is on: the first one that is, else the first.
    void EnsureValidState();

    void Start() override { EnsureValidState(); }
    void OnEnable() override { EnsureValidState(); }

    template <class V>
    void Fields(V& v) {
        v("allowSwitchOff", allowSwitchOff);
    }

  private:
    void TurnOffAllBut(const Toggle* keep, bool sendCallback);
    std::vector<Ref<Toggle>> toggles_;
};

}  // namespace engine
