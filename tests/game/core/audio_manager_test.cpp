/*
 * Runs the audio manager in a test world and checks what it leaves in the stored preferences, in
 * its two audio sources and in the null backend's recorder. The fixture empties the store around
 * each test, and Manager assembles the object while inactive so that it wakes complete. Tests then
 * flip switches or ask for clips, and count starts by clip name or read captured log lines.
 */
#include "game/core/audio_manager.h"

#include <gtest/gtest.h>

#include <optional>

#include "engine/core/log.h"
#include "engine/prefs/player_prefs.h"
#include "engine/scene/scene.h"
#include "game/core/prefs_keys.h"
#include "tests/support/world_fixture.h"

namespace game {
namespace {

using Kind = engine::NullAudioBackend::Kind;
using Strings = std::vector<std::string>;

class AudioManagerTest : public stash::testing::WorldTest {
  public:
    void SetUp() override {
        WorldTest::SetUp();
        engine::PlayerPrefs::DeleteAll();
        // With no device set, the vibration test can read the requests back from
        // Haptics::recorder().
        engine::Haptics::SetDevice(nullptr);
        music = engine::AudioClip::Create("Theme", 30);
        click = engine::AudioClip::Create("Click", 0.1f);
    }
    void TearDown() override {
        engine::PlayerPrefs::DeleteAll();
        WorldTest::TearDown();
    }
    // The shipped arrangement: the manager with a sound source and a looping music source on a
    // root object of its own; switching music binds the music source's Play.
    AudioManager& Manager(const std::string& name = "AudioManager") {
        auto& o = engine::GameObject::Create(name);
        // Inactive while it is put together: the manager wakes at the last SetActive, when both
        // sources, the clip and the binding are in place.
        o.SetActive(false);
        auto& m = o.AddComponent<AudioManager>();
        auto& sounds = o.AddComponent<engine::AudioSource>();
        sounds.playOnAwake = false;
        auto& theme = o.AddComponent<engine::AudioSource>();
        theme.clip = music;
        theme.loop = true;
        m.buttonClip = click;
        m.audioSourceSounds = &sounds;
        m.audioSourceMusic = &theme;
        // SwitchMusic raises this event, and this binding is what starts the theme again once the
        // source is back on.
        m.switchSoundEvent.AddPersistentCall(theme, "Play");
        o.SetActive(true);
        return m;
    }
    engine::NullAudioBackend& Recorder() { return *world->Get<engine::AudioSystem>().recorder(); }
    int Starts(const std::string& clip) { return Recorder().CountStarts(clip); }
    // The default of -1 tells an absent key from a stored 0 or 1.
    static int Stored(const char* key) { return engine::PlayerPrefs::GetInt(key, -1); }

    std::shared_ptr<engine::AudioClip> music, click;
};

// Each row fills the store before its manager exists, because the switches are read as it wakes.
// An absent key and a stored 1 both mean on, while 0 and 2 mean off: the second row stores 2, 1, 1
// and expects only the sound to be off.
TEST_F(AudioManagerTest, SwitchesLoadFromTheStoreAndOnlyOneMeansOn) {
    struct Case {
        const char* name;
        std::optional<int> sound, musicOn, vibration;  // stored values; none when absent
        bool soundOn, musicOnAfter, vibrationOn;
    };
    const Case cases[] = {
        {"a first run", std::nullopt, std::nullopt, std::nullopt, true, true, true},
        {"a stored 2 is off", 2, 1, 1, false, true, true},
        {"stored zeros", 1, 0, 0, true, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        engine::SceneManager::CreateScene("audio");
        engine::PlayerPrefs::DeleteAll();
        if (c.sound) engine::PlayerPrefs::SetInt(PrefsKeys::IsSoundsOn, *c.sound);
        if (c.musicOn) engine::PlayerPrefs::SetInt(PrefsKeys::IsMusicOn, *c.musicOn);
        if (c.vibration) engine::PlayerPrefs::SetInt(PrefsKeys::IsVibrationOn, *c.vibration);
        engine::LogCapture log;
        auto& m = Manager("Audio " + std::string(c.name));
        EXPECT_EQ(m.IsSoundOn(), c.soundOn);
        EXPECT_EQ(m.IsMusicOn(), c.musicOnAfter);
        EXPECT_EQ(m.IsVibrationOn(), c.vibrationOn);
        EXPECT_EQ(m.audioSourceSounds->enabled(), c.soundOn);
        EXPECT_EQ(m.audioSourceMusic->enabled(), c.musicOnAfter);
        EXPECT_EQ(m.audioSourceMusic->IsPlaying(), c.musicOnAfter) << "music off never starts";
        EXPECT_TRUE(log.Contains(engine::LogLevel::Info, "Sound params loaded"));
        // A manager survives scene loads and a second one would destroy itself, so this one has to
        // go before the next row. Destroy is deferred; the tick carries it out.
        engine::Destroy(m.gameObject());
        Tick();
    }
}

// The listener added here runs beside the bound Play call, so `raised` counts the events while
// IsPlaying shows the binding at work. Two music flips store 0 and then 1 and bring the count to
// 2; the sound and vibration flips leave it there.
TEST_F(AudioManagerTest, SwitchMusicStoresTurnsTheSourceAndRaisesTheEventEachTime) {
    auto& m = Manager();
    Tick();
    int raised = 0;
    m.switchSoundEvent.AddListener([&] { ++raised; });
    ASSERT_TRUE(m.audioSourceMusic->IsPlaying());

    m.SwitchMusic();
    EXPECT_EQ(Stored(PrefsKeys::IsMusicOn), 0);
    EXPECT_FALSE(m.IsMusicOn());
    EXPECT_FALSE(m.audioSourceMusic->enabled());
    EXPECT_FALSE(m.audioSourceMusic->IsPlaying()) << "disabling stops the music";
    EXPECT_EQ(raised, 1);

    m.SwitchMusic();
    EXPECT_EQ(Stored(PrefsKeys::IsMusicOn), 1);
    EXPECT_TRUE(m.audioSourceMusic->enabled());
    EXPECT_TRUE(m.audioSourceMusic->IsPlaying()) << "restarted through the event's binding";
    EXPECT_EQ(raised, 2);

    m.SwitchSound();
    EXPECT_EQ(Stored(PrefsKeys::IsSoundsOn), 0);
    EXPECT_FALSE(m.audioSourceSounds->enabled());
    m.SwitchVibration();
    EXPECT_EQ(Stored(PrefsKeys::IsVibrationOn), 0);
    EXPECT_EQ(raised, 2) << "only the music switch raises it";

    // The setters change the switch alone.
    m.SetIsSoundOn(true);
    EXPECT_TRUE(m.IsSoundOn());
    // Still the 0 that SwitchSound wrote, and the source is still off from that call, although the
    // switch itself now reads on.
    EXPECT_EQ(Stored(PrefsKeys::IsSoundsOn), 0);
    EXPECT_FALSE(m.audioSourceSounds->enabled());
}

// PlayMusic reports at error level, so the captured errors show which path it took: "Null" for a
// missing clip or source, "Play" and the clip for a start.
TEST_F(AudioManagerTest, PlayMusicLoopsTheClipOnlyWithMusicOnAndSaysNullWithoutAClip) {
    auto& m = Manager();
    Tick();
    auto menu = engine::AudioClip::Create("Menu", 20);
    {
        engine::LogCapture log;
        m.PlayMusic(nullptr);
        EXPECT_EQ(log.Messages(engine::LogLevel::Error), (Strings{"Null"}));
    }
    {
        engine::LogCapture log;
        m.PlayMusic(menu);
        EXPECT_EQ(log.Messages(engine::LogLevel::Error), (Strings{"Play " + menu->ToString()}));
        EXPECT_EQ(m.audioSourceMusic->clip, menu);
        EXPECT_TRUE(m.audioSourceMusic->loop);
        EXPECT_TRUE(m.audioSourceMusic->IsPlaying());
        m.PlayMusic(menu);
        // One start from each call: asking for the clip that already plays is not skipped.
        EXPECT_EQ(Starts("Menu"), 2) << "restarted";
    }
    m.SwitchMusic();
    auto other = engine::AudioClip::Create("Other", 20);
    {
        engine::LogCapture log;
        // Drops the earlier starts, and whatever switching the music off recorded, so that the
        // list must stay empty on account of this call alone.
        Recorder().Clear();
        m.PlayMusic(other);
        EXPECT_TRUE(log.Lines().empty()) << "music off: nothing, not even a line";
        EXPECT_TRUE(Recorder().records().empty());
        EXPECT_EQ(m.audioSourceMusic->clip, menu) << "nothing remembered";
    }
    m.audioSourceMusic = nullptr;
    engine::LogCapture log;
    // Music is still switched off here, yet "Null" is logged, so a missing source is noticed
    // before the switch can silence the call.
    m.PlayMusic(menu);
    EXPECT_EQ(log.Messages(engine::LogLevel::Error), (Strings{"Null"}));
}

// Four calls give two shots: a null record and an empty clip pointer are passed over. The bare
// clip plays at volume 1 and the record at its own 0.5.
TEST_F(AudioManagerTest, OneShotsOverlapAtTheRecordsVolumeWhileSoundsAreOn) {
    auto& m = Manager();
    Tick();
    auto hit = engine::AudioClip::Create("Hit", 1);
    const StegoAudioClip quiet{0.5f, hit};
    m.PlaySound(hit);
    m.PlaySound(quiet);
    // The types pick the overload: a missing record here, a missing clip on the next line.
    m.PlaySound(static_cast<const StegoAudioClip*>(nullptr));
    m.PlaySound(std::shared_ptr<engine::AudioClip>());
    // Kept in a local because `shots` holds pointers into it.
    const auto starts = Recorder().RecordsOf(Kind::Start);
    std::vector<const engine::NullAudioBackend::Record*> shots;
    // The theme has been started too, so the shots are picked out by clip name.
    for (const auto& r : starts)
        if (r.clip == "Hit") shots.push_back(&r);
    ASSERT_EQ(shots.size(), 2u);
    EXPECT_TRUE(shots[0]->oneShot && shots[1]->oneShot);
    EXPECT_FLOAT_EQ(shots[0]->volume, 1);
    EXPECT_FLOAT_EQ(shots[1]->volume, 0.5f);
    EXPECT_EQ(m.audioSourceSounds->voiceCount(), 2) << "the second did not cut the first";

    m.SwitchSound();
    m.PlaySound(hit);
    m.PlaySound(quiet);
    // Still the two from before the switch: with sounds off, neither overload starts anything.
    EXPECT_EQ(Starts("Hit"), 2);
}

// Two calls leave one request, since the second comes after vibration was switched off. The one
// that got through carries its type and no fallback flag, and no plain vibration was counted.
TEST_F(AudioManagerTest, VibrationAsksForTheHapticWithoutFallbackWhileOn) {
    auto& m = Manager();
    m.PlayVibration(engine::HapticTypes::HeavyImpact);
    m.SwitchVibration();
    m.PlayVibration(engine::HapticTypes::Success);
    const auto* haptics = engine::Haptics::recorder();
    ASSERT_NE(haptics, nullptr);
    ASSERT_EQ(haptics->requests().size(), 1u);
    EXPECT_EQ(haptics->requests()[0].type, engine::HapticTypes::HeavyImpact);
    EXPECT_FALSE(haptics->requests()[0].defaultToRegularVibrate);
    EXPECT_EQ(haptics->vibrations(), 0);
}

// Nothing hands the ButtonSound its button or the manager, so it has to find both by itself.
TEST_F(AudioManagerTest, ButtonSoundPlaysTheButtonClipOnClickAndNeedsAButton) {
    Manager();
    auto& b = engine::GameObject::Create("Play Button");
    auto& button = b.AddComponent<engine::Button>();
    b.AddComponent<ButtonSound>();
    Tick();
    button.Press();
    button.Press();
    EXPECT_EQ(Starts("Click"), 2);

    engine::LogCapture log;
    auto& lone = engine::GameObject::Create("Lone").AddComponent<ButtonSound>();
    // No tick has run since the component was added, so the error comes from adding it, with the
    // object's name as context.
    EXPECT_EQ(log.Count(engine::LogLevel::Error), 1u);
    EXPECT_EQ(log.Lines().back().context, "Lone");
    (void)lone;
}

// The first manager logs two False flags as it wakes; the duplicate logs two True flags and then
// "Destroy", and never gets as far as loading its switches.
TEST_F(AudioManagerTest, ALaterScenesManagerDestroysItsObjectAndTheFirstPlaysOn) {
    engine::LogCapture log;
    auto& first = Manager("First");
    Tick();
    EXPECT_EQ(log.Messages(engine::LogLevel::Error), (Strings{"Awake False False"}));
    // A Ref reads false once its object is destroyed, so it can be tested safely after a scene
    // change where a plain reference could not.
    engine::Ref<AudioManager> kept = &first;

    engine::SceneManager::CreateScene("next");
    ASSERT_TRUE(kept) << "it survives scene loads";
    log.Clear();
    // Cleared after the scene change, so a start recorded from here on would show up in the last
    // check.
    Recorder().Clear();
    auto& second = Manager("Second");
    engine::Ref<engine::GameObject> secondObject = &second.gameObject();
    EXPECT_EQ(log.Messages(engine::LogLevel::Error), (Strings{"Awake True True", "Destroy"}));
    EXPECT_FALSE(log.Contains(engine::LogLevel::Info, "Sound params loaded")) << "no Init for the duplicate";
    // The duplicate is only marked until this tick removes it; after that `second` dangles and
    // only the Ref may be used.
    Tick();
    EXPECT_FALSE(secondObject);
    EXPECT_EQ(AudioManager::Instance().get(), kept.get());
    EXPECT_TRUE(kept->audioSourceMusic->IsPlaying());
    EXPECT_TRUE(Recorder().records().empty()) << "the duplicate's sources never played";
}

}  // namespace
}  // namespace game
