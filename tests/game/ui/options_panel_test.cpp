/*
 * Checks the options panel through what it leaves behind: the texts its six events write into a
 * shared list, its animator triggers and the values it keeps in the player preferences. The
 * fixture wipes the preferences, writes a small animator controller to disk and builds an audio
 * manager and a panel on request. A test makes the audio manager first, if it wants one, then the
 * panel, and ticks once so that the panel starts before its switches are used.
 */
#include "game/ui/options_panel.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "engine/anim/animator.h"
#include "engine/core/log.h"
#include "engine/data/resources.h"
#include "engine/prefs/player_prefs.h"
#include "engine/scene/scene.h"
#include "game/core/audio_manager.h"
#include "game/core/prefs_keys.h"
#include "tests/support/world_fixture.h"

namespace game {
namespace {

using Strings = std::vector<std::string>;

class OptionsPanelTest : public stash::testing::ContentFolderTest {
  public:
    void SetUp() override {
        ContentFolderTest::SetUp();
        engine::PlayerPrefs::DeleteAll();
        engine::Haptics::SetDevice(nullptr);
        // Two triggers and a single looping state with no transitions, so a trigger set by the
        // panel is not used up by the controller and can be read back.
        WriteResourceFile("Anim/Options.json", R"({"type": "AnimatorController",
            "parameters": [{"name": "Show", "type": "Trigger"}, {"name": "Hide", "type": "Trigger"}],
            "clips": [{"name": "Idle", "length": 1, "loop": true}],
            "layers": [{"name": "Base Layer", "defaultState": "Idle", "states": [{"name": "Idle", "clip": "Idle"}]}]})");
    }
    void TearDown() override {
        engine::PlayerPrefs::DeleteAll();
        ContentFolderTest::TearDown();
    }
    engine::GameObject& Audio() {
        auto& o = Make("AudioManager");
        // The object sleeps while its parts are wired, so the manager first wakes with both audio
        // sources in place.
        o.SetActive(false);
        auto& m = o.AddComponent<AudioManager>();
        auto& sounds = o.AddComponent<engine::AudioSource>();
        auto& music = o.AddComponent<engine::AudioSource>();
        m.audioSourceSounds = &sounds;
        m.audioSourceMusic = &music;
        o.SetActive(true);
        return o;
    }
    // A panel whose six events write what they say into `seen`.
    OptionsPanel& Panel() {
        auto& o = Make("Options");
        o.SetActive(false);
        auto& animator = o.AddComponent<engine::Animator>();
        animator.setRuntimeAnimatorController(
            engine::Resources::Load<engine::RuntimeAnimatorController>("Anim/Options"));
        auto& p = o.AddComponent<OptionsPanel>();
        p.anim = &animator;
        const std::pair<engine::Event<>*, const char*> events[] = {
            {&p.onSoundOn, "sound on"},         {&p.onSoundOff, "sound off"},
            {&p.onMusicOn, "music on"},         {&p.onMusicOff, "music off"},
            {&p.onVibrationOn, "vibration on"}, {&p.onVibrationOff, "vibration off"}};
        // Each listener owns a copy of its text, because `text` names an entry of a local array
        // that is gone when this method returns.
        for (const auto& [event, text] : events)
            event->AddListener([this, t = std::string(text)] { seen.push_back(t); });
        o.SetActive(true);
        return p;
    }
    Strings seen;
};

TEST_F(OptionsPanelTest, StartShowsTheStoredSwitchesMusicFirstThenSoundThenVibration) {
    struct Case {
        const char* name;
        std::optional<int> sound, music, vibration;
        Strings expected;
    };
    // A missing key counts as on. In the last row a stored 2 reads as off for sound although it is
    // not zero, while a stored 1 for vibration reads as on.
    const Case cases[] = {
        {"a first run", std::nullopt, std::nullopt, std::nullopt, {"music on", "sound on", "vibration on"}},
        {"all off", 0, 0, 0, {"music off", "sound off", "vibration off"}},
        {"music off, a stored 2 is off", 2, 0, 1, {"music off", "sound off", "vibration on"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        engine::SceneManager::CreateScene(c.name);
        engine::PlayerPrefs::DeleteAll();
        if (c.sound) engine::PlayerPrefs::SetInt(PrefsKeys::IsSoundsOn, *c.sound);
        if (c.music) engine::PlayerPrefs::SetInt(PrefsKeys::IsMusicOn, *c.music);
        if (c.vibration) engine::PlayerPrefs::SetInt(PrefsKeys::IsVibrationOn, *c.vibration);
        auto& audio = Audio();
        seen.clear();
        auto& panel = Panel();
        Tick();
        EXPECT_EQ(seen, c.expected);
        // One audio manager lives at a time: the next case brings its own.
        engine::Destroy(audio);
        engine::Destroy(panel.gameObject());
        Tick();
    }
}

TEST_F(OptionsPanelTest, EachSwitchStoresItsNewStateAndShowsIt) {
    // Only music is stored as off, so the first round of switches covers both directions: music
    // goes from 0 to 1, sound and vibration from unset, which reads as on, to 0.
    engine::PlayerPrefs::SetInt(PrefsKeys::IsMusicOn, 0);
    Audio();
    auto& p = Panel();
    Tick();
    ASSERT_EQ(seen, (Strings{"music off", "sound on", "vibration on"}));
    seen.clear();
    p.SwitchMusic();
    // The default of -1 is neither state, so a switch that stored nothing would fail here.
    EXPECT_EQ(engine::PlayerPrefs::GetInt(PrefsKeys::IsMusicOn, -1), 1);
    p.SwitchSounds();
    EXPECT_EQ(engine::PlayerPrefs::GetInt(PrefsKeys::IsSoundsOn, -1), 0);
    p.SwitchVibration();
    EXPECT_EQ(engine::PlayerPrefs::GetInt(PrefsKeys::IsVibrationOn, -1), 0);
    p.SwitchVibration();
    EXPECT_EQ(seen, (Strings{"music on", "sound off", "vibration off", "vibration on"}));
}

TEST_F(OptionsPanelTest, SwitchSlidesInThenOut) {
    Audio();
    auto& p = Panel();
    Tick();
    auto& animator = *p.anim;
    EXPECT_FALSE(p.IsShowing());
    p.Switch();
    EXPECT_TRUE(p.IsShowing());
    EXPECT_TRUE(animator.GetBool("Show"));
    EXPECT_FALSE(animator.GetBool("Hide"));
    // Reset by hand, since `Show` would otherwise still be set from the first call and the last
    // check could not tell whether the second call had set it again.
    animator.ResetTrigger("Show");
    p.Switch();
    EXPECT_FALSE(p.IsShowing());
    EXPECT_TRUE(animator.GetBool("Hide"));
    EXPECT_FALSE(animator.GetBool("Show"));
}

TEST_F(OptionsPanelTest, WithoutAnAudioManagerItLogsAndShowsNothing) {
    // Capturing starts before the panel is made, so an error logged on waking, on starting or on
    // the switch is caught alike.
    engine::LogCapture log;
    auto& p = Panel();
    Tick();
    p.SwitchMusic();
    EXPECT_TRUE(seen.empty());
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "No audio manager for the options panel"));
}

}  // namespace
}  // namespace game
