#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/data/document.h"
#include "engine/data/resources.h"
#include "engine/input/input.h"
#include "engine/prefs/player_prefs.h"
#include "engine/scene/game_object.h"
#include "engine/ui/selectable.h"
#include "game/core/audio_manager.h"
#include "game/core/event_manager.h"
#include "game/core/events.h"
#include "game/core/prefs_keys.h"
#include "game/core/simple_panels.h"
#include "tests/e2e/mission_session.h"
#include "tests/e2e/stick_driver.h"
#include "tests/support/world_fixture.h"

namespace stash {
namespace {

using Strings = std::vector<std::string>;

engine::GameObject* Find(const std::string& name) {
    for (engine::Transform* t : engine::FindObjectsOfType<engine::Transform>(true))
        if (t->gameObject().name == name) return &t->gameObject();
    return nullptr;
}

// Notes the tutorial's two events from the scene's first frame on (subscribing only reads).
Strings& RecordTutorialEvents(Strings& raised) {
    auto bus = game::EventManager::Instance();
    for (const char* e : {game::Events::OnTutorialStart, game::Events::OnTutorialFinish})
        bus->AddListener(e, game::Action::Of(*bus, std::string("test records ") + e,
                                             [&raised, e] { raised.push_back(e); }));
    return raised;
}

void Tap(GameSession& session, const engine::RectTransform& r) {
    const engine::Vector2 at = ScreenCentre(r);
    engine::Input::Feed().BeginTouch(0, at);
    session.Tick(StickDriver::kDt);
    engine::Input::Feed().EndTouch(0);
    session.Tick(StickDriver::kDt);
}

TEST(TutorialPanelEndToEnd, TheHintShowsOnTheFirstRunUntilGotItAndNeverAgain) {
    testing::TempDir data;
    {
        GameSession session(MissionOptions(data.path()));
        Strings raised;
        RecordTutorialEvents(raised);
        LoadedGame(session);
        engine::GameObject* hint = Find("Hint");
        ASSERT_NE(hint, nullptr);
        EXPECT_EQ(raised, Strings{game::Events::OnTutorialStart});
        EXPECT_TRUE(hint->activeInHierarchy());

        engine::GameObject* gotIt = Find("Got It");
        ASSERT_NE(gotIt, nullptr);
        Tap(session, *gotIt->GetComponent<engine::RectTransform>());
        EXPECT_EQ(engine::PlayerPrefs::GetInt(game::PrefsKeys::TutorialWasShown, -1), 1);
        EXPECT_EQ(raised, (Strings{game::Events::OnTutorialStart, game::Events::OnTutorialFinish}));
        EXPECT_FALSE(hint->activeInHierarchy());
    }
    {
        GameSession session(MissionOptions(data.path()));
        Strings raised;
        RecordTutorialEvents(raised);
        LoadedGame(session);
        EXPECT_EQ(raised, Strings{game::Events::OnTutorialFinish});
        engine::GameObject* hint = Find("Hint");
        ASSERT_NE(hint, nullptr);
        EXPECT_FALSE(hint->activeInHierarchy());
    }
}

// The lives display's marker: its flag plays a state whose event shows the lit or dark picture.
// The options panel of the mission scene, by taps only: the gear slides the switches out, and the
// music switch turns the music off, stores it and shows its off picture, also in the next session.
TEST(OptionsPanelEndToEnd, TheGearShowsTheSwitchesAndMusicOffIsStoredAndShown) {
    testing::TempDir data;
    const auto shown = [](const std::string& button, const char* picture) {
        for (engine::Transform* t : engine::FindObjectsOfType<engine::Transform>(true))
            if (t->gameObject().name == picture && t->parent() && t->parent()->gameObject().name == button)
                return t->gameObject().activeSelf();
        ADD_FAILURE() << "no " << picture << " picture on " << button;
        return false;
    };
    {
        GameSession session(MissionOptions(data.path()));
        LoadedGame(session);
        for (const char* b : {"Sound Button", "Music Button", "Vibration Button"}) {
            EXPECT_TRUE(shown(b, "On")) << b;
            EXPECT_FALSE(shown(b, "Off")) << b;
        }
        engine::GameObject* switches = Find("Switches");
        ASSERT_NE(switches, nullptr);
        EXPECT_FALSE(switches->activeInHierarchy());
        Tap(session, *Find("Gear Button")->GetComponent<engine::RectTransform>());
        session.Tick(StickDriver::kDt);
        EXPECT_TRUE(switches->activeInHierarchy()) << "the gear shows the switches";

        Tap(session, *Find("Music Button")->GetComponent<engine::RectTransform>());
        EXPECT_EQ(engine::PlayerPrefs::GetInt(game::PrefsKeys::IsMusicOn, -1), 0);
        auto audio = game::AudioManager::Instance();
        ASSERT_TRUE(audio);
        EXPECT_FALSE(audio->audioSourceMusic->enabled());
        EXPECT_FALSE(shown("Music Button", "On"));
        EXPECT_TRUE(shown("Music Button", "Off"));
        EXPECT_TRUE(shown("Sound Button", "On")) << "the other switches stay";
    }
    GameSession again(MissionOptions(data.path()));
    LoadedGame(again);
    EXPECT_FALSE(shown("Music Button", "On"));
    EXPECT_TRUE(shown("Music Button", "Off"));
    EXPECT_TRUE(shown("Vibration Button", "On"));
}

class LiveMarkerTemplate : public testing::WorldTest {};

TEST_F(LiveMarkerTemplate, TheLifeMarkerTemplateShowsItsLitOrDarkPictureByItsFlag) {
    auto marker = engine::Resources::Load<engine::Prefab>("UI/LiveMarker");
    ASSERT_NE(marker, nullptr);
    engine::GameObject& copy = engine::Instantiate(marker->root());
    auto* panel = copy.GetComponent<game::LivePanel>();
    ASSERT_NE(panel, nullptr);
    engine::Transform* lit = copy.transform().Find("Lit");
    engine::Transform* dark = copy.transform().Find("Dark");
    ASSERT_TRUE(lit && dark);
    auto shown = [&] {
        return std::string(lit->gameObject().activeSelf() ? "lit" : "") +
               (dark->gameObject().activeSelf() ? "dark" : "");
    };
    Tick(2);
    EXPECT_EQ(shown(), "dark");
    panel->Activate();
    Tick(2);
    EXPECT_EQ(shown(), "lit");
    panel->SetActive(false);
    Tick(2);
    EXPECT_EQ(shown(), "dark");
}

}  // namespace
}  // namespace stash
