#pragma once
// Sound effects, music and haptics, each behind a player switch kept in the stored preferences.
// One manager lives for the whole run: the first one survives scene loads, and a manager that a
// later scene brings destroys its whole object at creation. Content keeps that safe: the manager
// sits on a root object of its own with only its two sources and the clip library.
#include <memory>

#include "engine/audio/audio.h"
#include "engine/data/event.h"
#include "engine/platform/haptics.h"
#include "engine/ui/selectable.h"
#include "game/core/singleton.h"

namespace game {

// A clip with its own volume.
struct StegoAudioClip {
    float volume = 1;
    std::shared_ptr<engine::AudioClip> clip;

    template <class V>
    void Fields(V& v) {
        v("volume", volume);
        v("clip", clip);
    }
};

class AudioManager : public Singleton<AudioManager> {
  public:
    std::shared_ptr<engine::AudioClip> buttonClip;
    engine::Ref<engine::AudioSource> audioSourceSounds;  // one-shots
    engine::Ref<engine::AudioSource> audioSourceMusic;   // looping
    // Invoked whenever the music switch is flipped.
    engine::Event<> switchSoundEvent;

    // Setting these changes only the switch: nothing is stored and no source changes.
    bool IsSoundOn() const { return isSoundOn_; }
    void SetIsSoundOn(bool on) { isSoundOn_ = on; }
    bool IsMusicOn() const { return isMusicOn_; }
    void SetIsMusicOn(bool on) { isMusicOn_ = on; }
    bool IsVibrationOn() const { return isVibrationOn_; }
    void SetIsVibrationOn(bool on) { isVibrationOn_ = on; }

    // Loads the switches and enables the sources to match.
    void Init();
    // Once over whatever plays, when sounds are on; skipped silently without a source or clip.
    void PlaySound(const std::shared_ptr<engine::AudioClip>& clip);
    void PlaySound(const StegoAudioClip* sound);
    void PlaySound(const StegoAudioClip& sound) { PlaySound(&sound); }
    // Loops `clip` on the music source (restarting it) when music is on.
    void PlayMusic(const std::shared_ptr<engine::AudioClip>& clip);
    void PlayVibration(engine::HapticTypes type);
    // Each flips its switch and stores it at once.
    void SwitchSound();
    void SwitchMusic();
    void SwitchVibration();

    void Awake() override;
    void Start() override;

    template <class V>
    void Fields(V& v) {
        v("buttonClip", buttonClip);
        v("audioSourceSounds", audioSourceSounds);
        v("audioSourceMusic", audioSourceMusic);
        v("switchSoundEvent", switchSoundEvent);
    }

  private:
    bool isSoundOn_ = true;
    bool isMusicOn_ = true;
    bool isVibrationOn_ = false;  // until loaded
    bool duplicate_ = false;
};

// The clips gameplay code picks from.
class SFXLibrary : public Singleton<SFXLibrary> {
  public:
    std::shared_ptr<engine::AudioClip> buttonClip;
    std::shared_ptr<engine::AudioClip> pushClip;
    std::shared_ptr<engine::AudioClip> hit;
    std::shared_ptr<engine::AudioClip> jump;
    std::shared_ptr<engine::AudioClip> menu;
    std::shared_ptr<engine::AudioClip> match;
    std::shared_ptr<engine::AudioClip> countdown;
    std::shared_ptr<engine::AudioClip> checkpoint;
    std::shared_ptr<engine::AudioClip> finish;

    template <class V>
    void Fields(V& v) {
        v("buttonClip", buttonClip);
        v("pushClip", pushClip);
        v("hit", hit);
        v("jump", jump);
        v("menu", menu);
        v("match", match);
        v("countdown", countdown);
        v("checkpoint", checkpoint);
        v("finish", finish);
    }
};

// Plays one of the library's clips through the manager; false, playing nothing, when the scene has
// no manager or no library.
bool PlayLibrarySound(std::shared_ptr<engine::AudioClip> SFXLibrary::*clip);
// The same for one of its music clips.
bool PlayLibraryMusic(std::shared_ptr<engine::AudioClip> SFXLibrary::*clip);

// Gives the button on its object the manager's click sound.
class ButtonSound : public engine::Behaviour {
  public:
    // Without a button beside it, logs an error and does nothing.
    void Awake() override;
};

}  // namespace game
