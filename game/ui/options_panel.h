#pragma once
// The menu's settings panel: flips the audio manager's three switches, shows their state through
// bound events and slides itself in and out through its animator's "Show" and "Hide" triggers.
#include "engine/anim/animator.h"
#include "engine/data/event.h"
#include "engine/scene/component.h"

namespace game {

class OptionsPanel : public engine::Behaviour {
  public:
    engine::Ref<engine::Animator> anim;
    engine::Event<> onSoundOn;
    engine::Event<> onSoundOff;
    engine::Event<> onMusicOn;
    engine::Event<> onMusicOff;
    engine::Event<> onVibrationOn;
    engine::Event<> onVibrationOff;

    bool IsShowing() const { return isShowing_; }

    void Switch();
    void SwitchSounds();
    void SwitchMusic();
    void SwitchVibration();

    void Start() override;

    template <class V>
    void Fields(V& v) {
        v("anim", anim);
        v("onSoundOn", onSoundOn);
        v("onSoundOff", onSoundOff);
        v("onMusicOn", onMusicOn);
        v("onMusicOff", onMusicOff);
        v("onVibrationOn", onVibrationOn);
        v("onVibrationOff", onVibrationOff);
    }

  private:
    bool isShowing_ = false;
};

}  // namespace game
