/*
 * Passes the settings switches on to the AudioManager, which holds the three states; the panel
 * itself remembers just whether it is showing. Start raises one event of each on/off pair to match
 * the current state. Each setting's switch method flips the state, then reads it back, so the
 * event raised reflects what the manager now holds.
 */
#include "game/ui/options_panel.h"

#include "engine/core/log.h"
#include "engine/data/registry.h"
#include "game/core/audio_manager.h"

namespace game {

ENGINE_REGISTER(OptionsPanel) {
    type.Op("Switch", &OptionsPanel::Switch);
    type.Op("SwitchSounds", &OptionsPanel::SwitchSounds);
    type.Op("SwitchMusic", &OptionsPanel::SwitchMusic);
    type.Op("SwitchVibration", &OptionsPanel::SwitchVibration);
}

namespace {

void Show(bool on, engine::Event<>& whenOn, engine::Event<>& whenOff) {
    if (on)
        whenOn.Invoke();
    else
        whenOff.Invoke();
}

// Logs a missing manager here, so callers simply return on null and raise neither event.
AudioManager* Audio(const engine::Object* panel) {
    auto audio = AudioManager::Instance();
    if (!audio) engine::Log::Error("No audio manager for the options panel", panel);
    return audio.get();
}

}  // namespace

void OptionsPanel::Start() {
    auto* audio = Audio(this);
    if (!audio) return;
    Show(audio->IsMusicOn(), onMusicOn, onMusicOff);
    Show(audio->IsSoundOn(), onSoundOn, onSoundOff);
    Show(audio->IsVibrationOn(), onVibrationOn, onVibrationOff);
}

void OptionsPanel::Switch() {
    // The flag flips even when there is no animator, so IsShowing() follows the calls and not the
    // animation. It starts false, so the first call sets "Show" and the second "Hide".
    const bool wasShowing = isShowing_;
    isShowing_ = !isShowing_;
    if (!anim) {
        engine::Log::Error("No animator to slide the options panel", this);
        return;
    }
    anim->SetTrigger(wasShowing ? "Hide" : "Show");
}

void OptionsPanel::SwitchSounds() {
    auto* audio = Audio(this);
    if (!audio) return;
    audio->SwitchSound();
    Show(audio->IsSoundOn(), onSoundOn, onSoundOff);
}

void OptionsPanel::SwitchMusic() {
    auto* audio = Audio(this);
    if (!audio) return;
    audio->SwitchMusic();
    Show(audio->IsMusicOn(), onMusicOn, onMusicOff);
}

void OptionsPanel::SwitchVibration() {
    auto* audio = Audio(this);
    if (!audio) return;
    audio->SwitchVibration();
    Show(audio->IsVibrationOn(), onVibrationOn, onVibrationOff);
}

}  // namespace game
