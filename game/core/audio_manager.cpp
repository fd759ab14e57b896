/*
 * Plays sounds, music and haptics according to three stored switches. Sound and music are gated by
 * the enabled state of their audio sources, while vibration is gated by its flag alone. Awake
 * settles which manager stays, then Init loads the switches and sets the sources; each Switch
 * method later changes flag, stored value and source together. Buttons and the library helpers
 * find the manager through its Instance at the moment of playing.
 */
#include "game/core/audio_manager.h"

#include "engine/core/log.h"
#include "engine/data/registry.h"
#include "engine/prefs/player_prefs.h"
#include "engine/scene/game_object.h"
#include "engine/scene/scene.h"
#include "game/core/prefs_keys.h"

namespace game {

namespace {

const char* TrueFalse(bool value) {
    return value ? "True" : "False";
}

// A key that was never stored reads as SwitchDefault, and IsOn turns the number into a switch.
bool LoadSwitch(const char* key) {
    return PrefsKeys::IsOn(engine::PlayerPrefs::GetInt(key, PrefsKeys::SwitchDefault));
}

void StoreSwitch(const char* key, bool on) {
    engine::PlayerPrefs::SetInt(key, on ? 1 : 0);
}

void EnableSource(const engine::Ref<engine::AudioSource>& source, bool on) {
    if (engine::AudioSource* s = source.get()) s->setEnabled(on);
}

// The sounds switch works through the source's enabled state.
void PlayOneShot(const engine::Ref<engine::AudioSource>& source,
                 const std::shared_ptr<engine::AudioClip>& clip, float volume) {
    engine::AudioSource* s = source.get();
    if (s && clip && s->IsActiveAndEnabled()) s->PlayOneShot(clip, volume);
}

}  // namespace

// ---- AudioManager ---------------------------------------------------------------------------------

void AudioManager::Awake() {
    // The stored instance, not a lookup: a lookup would find this very manager.
    const engine::Ref<AudioManager> stored = CachedInstance();
    // The stored instance may already be this manager, in which case it carries on as the one that
    // stays.
    const bool another = stored && stored.get() != this;
    engine::Log::Error(std::string("Awake ") + TrueFalse(bool(stored)) + " " + TrueFalse(another));
    if (another) {
        engine::Log::Error("Destroy");
        // Start checks this flag, so a manager on its way out does not load the switches or touch
        // its sources again.
        duplicate_ = true;
        engine::Destroy(gameObject());
        return;
    }
    if (!stored) SetCachedInstance(this);
    Init();
    engine::SceneManager::DontDestroyOnLoad(gameObject());
}

void AudioManager::Start() {
    // Loads a second time: a switch changed only through its setter since Awake goes back to the
    // stored value.
    if (!duplicate_) Init();
}

void AudioManager::Init() {
    engine::Log::Info("Sound params loaded");
    isSoundOn_ = LoadSwitch(PrefsKeys::IsSoundsOn);
    isMusicOn_ = LoadSwitch(PrefsKeys::IsMusicOn);
    isVibrationOn_ = LoadSwitch(PrefsKeys::IsVibrationOn);
    EnableSource(audioSourceSounds, isSoundOn_);
    EnableSource(audioSourceMusic, isMusicOn_);
}

void AudioManager::PlaySound(const std::shared_ptr<engine::AudioClip>& clip) {
    PlayOneShot(audioSourceSounds, clip, 1.0f);
}

void AudioManager::PlaySound(const StegoAudioClip* sound) {
    if (sound) PlayOneShot(audioSourceSounds, sound->clip, sound->volume);
}

void AudioManager::PlayMusic(const std::shared_ptr<engine::AudioClip>& clip) {
    engine::AudioSource* source = audioSourceMusic.get();
    if (!source || !clip) {
        engine::Log::Error("Null");
        return;
    }
    // With music off the source keeps its earlier clip, and the requested one is not remembered
    // for when the switch goes on.
    if (!source->IsActiveAndEnabled()) return;
    engine::Log::Error("Play " + clip->ToString());
    source->clip = clip;
    source->loop = true;
    source->Play();
}

void AudioManager::PlayVibration(engine::HapticTypes type) {
    // Haptics have no source to disable, so the flag is checked at each call.
    if (isVibrationOn_) engine::Haptics::Haptic(type, false);
}

void AudioManager::SwitchSound() {
    isSoundOn_ = !isSoundOn_;
    StoreSwitch(PrefsKeys::IsSoundsOn, isSoundOn_);
    EnableSource(audioSourceSounds, isSoundOn_);
}

void AudioManager::SwitchMusic() {
    isMusicOn_ = !isMusicOn_;
    StoreSwitch(PrefsKeys::IsMusicOn, isMusicOn_);
    EnableSource(audioSourceMusic, isMusicOn_);
    // Raised last, so listeners already see the new flag, stored value and source state. The other
    // two switches raise no event.
    switchSoundEvent.Invoke();
}

void AudioManager::SwitchVibration() {
    isVibrationOn_ = !isVibrationOn_;
    StoreSwitch(PrefsKeys::IsVibrationOn, isVibrationOn_);
}

// ---- ButtonSound ----------------------------------------------------------------------------------

void ButtonSound::Awake() {
    engine::Button* button = GetComponent<engine::Button>();
    if (!button) {
        engine::Log::Error("ButtonSound: there is no Button on this object, so it plays nothing", this);
        return;
    }
    // One shared callback serves every button. It captures nothing and looks the manager up at
    // each click, so a click without a manager is silent.
    static const std::function<void()> click = [] {
        if (auto manager = AudioManager::Instance()) manager->PlaySound(manager->buttonClip);
    };
    button->onClick.AddListener(*this, click);
}

ENGINE_REGISTER(AudioManager) {
    type.Op("SwitchSound", &AudioManager::SwitchSound);
    type.Op("SwitchMusic", &AudioManager::SwitchMusic);
    type.Op("SwitchVibration", &AudioManager::SwitchVibration);
}
ENGINE_REGISTER(SFXLibrary) {}
ENGINE_REGISTER(ButtonSound) {}

namespace {

// The clip is named by a member pointer, such as &SFXLibrary::jump, and read from whichever
// library is present at the call. True means that both objects were found, not that something was
// heard: an empty clip or a switch that is off still gives true.
template <class Play>
bool PlayFromLibrary(std::shared_ptr<engine::AudioClip> SFXLibrary::*clip, Play play) {
    const engine::Ref<AudioManager> manager = AudioManager::Instance();
    const engine::Ref<SFXLibrary> library = SFXLibrary::Instance();
    if (!manager || !library) return false;
    play(*manager, (*library).*clip);
    return true;
}

}  // namespace

bool PlayLibrarySound(std::shared_ptr<engine::AudioClip> SFXLibrary::*clip) {
    return PlayFromLibrary(clip, [](AudioManager& m, const auto& c) { m.PlaySound(c); });
}

bool PlayLibraryMusic(std::shared_ptr<engine::AudioClip> SFXLibrary::*clip) {
    return PlayFromLibrary(clip, [](AudioManager& m, const auto& c) { m.PlayMusic(c); });
}

}  // namespace game
