/*
 * Plays one mission session through a scene reload, then starts a second session on the same data
 * folder, to show what outlives a scene and what outlives a session. Within the first session the
 * audio manager and the sound library carry over the reload, while the console and the level start
 * afresh; between sessions only the stored preference remains. The order matters: the music is
 * switched off before the reload, so the later checks can tell a remembered choice from the
 * default of on.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "app/runner.h"
#include "engine/audio/audio.h"
#include "engine/core/log.h"
#include "engine/input/input.h"
#include "engine/prefs/player_prefs.h"
#include "engine/scene/scene.h"
#include "engine/ui/rect_transform.h"
#include "game/core/audio_manager.h"
#include "game/core/floating_joystick.h"
#include "game/core/input_manager.h"
#include "game/core/logger.h"
#include "game/core/prefs_keys.h"
#include "game/mission/game_controller.h"
#include "tests/e2e/mission_session.h"
#include "tests/e2e/stick_driver.h"
#include "tests/support/world_fixture.h"

namespace stash {
namespace {

using Strings = std::vector<std::string>;

// The level in place, and one frame of it run.
game::GameController& Loaded(GameSession& session) {
    auto& game = LoadedGame(session);
    session.Tick(0.02f);
    return game;
}

Strings Errors(const engine::LogCapture& log) {
    return log.Messages(engine::LogLevel::Error);
}

long CountOf(const Strings& lines, const std::string& line) {
    return std::count(lines.begin(), lines.end(), line);
}

// With no recorder the result is -1, not 0, so the closing check for zero starts fails instead of
// passing unmeasured.
int MusicStarts() {
    auto* recorder = engine::World::Current().Get<engine::AudioSystem>().recorder();
    return recorder ? recorder->CountStarts("Theme") : -1;
}

TEST(ListenersInputAudioEndToEnd, ConsoleStickAndMusicSwitchAcrossAReloadAndARestart) {
    // Declared outside the inner block, so the folder outlives the first session and the second
    // one can read it.
    testing::TempDir data;
    {
        // The capture begins before the session is built, because the "Awake" line checked below
        // is logged while the scene loads.
        engine::LogCapture log;
        GameSession session(MissionOptions(data.path()));
        auto& game = Loaded(session);

        // 1. The scene's listener hid the loading panel; the audio manager was the first.
        ASSERT_TRUE(game.loadingPanel);
        EXPECT_FALSE(game.loadingPanel->activeSelf());
        EXPECT_EQ(CountOf(Errors(log), "Awake False False"), 1);
        auto audio = game::AudioManager::Instance();
        ASSERT_TRUE(audio);
        EXPECT_TRUE(audio->IsMusicOn());
        EXPECT_TRUE(audio->audioSourceMusic->IsPlaying());

        // 2. The debug log reaches the console text and the info log.
        game::Logger::Instance().Log("checkpoint reached");
        engine::GameObject* console = engine::GameObject::FindWithTag("Console");
        ASSERT_NE(console, nullptr);
        // The adverts write there too.
        EXPECT_TRUE(console->GetComponent<engine::Text>()->text().ends_with("checkpoint reached\n"));
        EXPECT_TRUE(log.Contains(engine::LogLevel::Info, "checkpoint reached"));

        // 3. A finger on the stick, dragged right past its rim, and lifted.
        auto* stick = engine::FindObjectOfType<game::FloatingJoystick>();
        ASSERT_NE(stick, nullptr);
        EXPECT_EQ(game.joystick.get(), stick);
        auto& input = game::InputManager::Instance();
        // The press is 150 left of the centre and 100 below it, so a stick that stayed at its
        // resting place would fail the position checks.
        const engine::Vector2 press = ScreenCentre(stick->rectTransform()) + engine::Vector2(-150, -100);
        engine::Input::Feed().BeginTouch(0, press);
        session.Tick(0.02f);
        const engine::Vector2 came = ScreenCentre(*stick->background);
        EXPECT_NEAR(came.x, press.x, 0.01f) << "the stick came to the finger";
        EXPECT_NEAR(came.y, press.y, 0.01f);
        // Two radii is twice the full deflection, so an axis of exactly 1 shows the clamp at the
        // rim; y is unchanged, which keeps the vertical axis at 0.
        engine::Input::Feed().MoveTouch(0, press + engine::Vector2(2 * ScreenRadius(*stick->background), 0));
        session.Tick(0.02f);
        EXPECT_FLOAT_EQ(input.GetAxis("Horizontal"), 1);
        EXPECT_FLOAT_EQ(input.GetAxis("Vertical"), 0);
        engine::Input::Feed().EndTouch(0);
        session.Tick(0.02f);
        session.Tick(0.02f);
        EXPECT_FLOAT_EQ(input.GetAxis("Horizontal"), 0);

        // 4. Music off, stored.
        audio->SwitchMusic();
        // The fallback of -1 tells a stored 0 from a key that was never written.
        EXPECT_EQ(engine::PlayerPrefs::GetInt(game::PrefsKeys::IsMusicOn, -1), 0);
        EXPECT_FALSE(audio->audioSourceMusic->IsPlaying());

        // 5. The scene reloads: the same audio object lives on, the new copy goes.
        engine::Ref<engine::GameObject> audioObject = &audio->gameObject();
        engine::Ref<game::SFXLibrary> library = game::SFXLibrary::Instance();
        // Comparing counts also catches music that started and stopped again during the reload,
        // which IsPlaying alone would miss.
        const int starts = MusicStarts();
        // Drops the lines of the first load, so the search below sees only what the reload
        // reports.
        log.Clear();
        engine::SceneManager::LoadScene("mission");
        session.Tick(0.02f);
        auto& reloaded = Loaded(session);
        // The old controller went with its scene: only its address is used from here on.
        EXPECT_NE(&reloaded, &game);
        EXPECT_FALSE(reloaded.loadingPanel->activeSelf()) << "the new scene's listener works too";
        const Strings errors = Errors(log);
        const auto awake = std::find(errors.begin(), errors.end(), "Awake True True");
        ASSERT_NE(awake, errors.end()) << ::testing::PrintToString(errors);
        // Both iterators are asserted before the dereference below, since "Awake True True" could
        // be the last line captured.
        ASSERT_NE(awake + 1, errors.end());
        EXPECT_EQ(*(awake + 1), "Destroy");
        EXPECT_TRUE(audioObject);
        EXPECT_TRUE(library);
        EXPECT_EQ(game::AudioManager::Instance().get(), audio.get());
        EXPECT_EQ(engine::FindObjectsOfType<game::AudioManager>().size(), 1u);
        EXPECT_EQ(engine::FindObjectsOfType<game::SFXLibrary>().size(), 1u);
        EXPECT_FALSE(audio->IsMusicOn());
        EXPECT_FALSE(audio->audioSourceMusic->IsPlaying());
        EXPECT_EQ(MusicStarts(), starts) << "no music started with the reload";
        // Looked up again, because the earlier console pointer belongs to the scene that was
        // unloaded.
        EXPECT_EQ(engine::GameObject::FindWithTag("Console")->GetComponent<engine::Text>()->text().find(
                      "checkpoint reached"),
                  std::string::npos)
            << "the console starts empty with its scene";
    }

    // 6. A new process on the same data folder starts with the music off.
    engine::LogCapture log;
    GameSession again(MissionOptions(data.path()));
    Loaded(again);
    // "False False" again, not "True True": this manager found no earlier instance, so the music
    // setting can only have come from the folder.
    EXPECT_EQ(CountOf(Errors(log), "Awake False False"), 1);
    auto audio = game::AudioManager::Instance();
    ASSERT_TRUE(audio);
    EXPECT_FALSE(audio->IsMusicOn());
    EXPECT_FALSE(audio->audioSourceMusic->enabled());
    EXPECT_EQ(MusicStarts(), 0);
}

}  // namespace
}  // namespace stash
