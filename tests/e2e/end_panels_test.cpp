// The shipped mission scene's end panels, headless and by input only: a level won by play pays
// through the win panel ("Collect", or "x3" for a watched advert) and reloads into the next level;
// lives lost to a guard bring the fail panel, whose advert continues once, then the game-over
// screen and a reload into the same level.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/prefs/player_prefs.h"
#include "engine/time/time.h"
#include "engine/ui/graphic.h"
#include "engine/ui/selectable.h"
#include "engine/ui/text.h"
#include "game/core/event_manager.h"
#include "game/core/events.h"
#include "game/core/prefs_keys.h"
#include "game/mission/level_controller.h"
#include "game/monetisation/ads_controller.h"
#include "game/ui/fail_panel.h"
#include "game/ui/game_over_panel.h"
#include "game/ui/shop_panel.h"
#include "game/ui/win_panel.h"
#include "game/world/ai/character_ai.h"
#include "tests/e2e/mission_session.h"
#include "tests/e2e/scripted_player.h"
#include "tests/support/world_fixture.h"

namespace stash {
namespace {

constexpr float kDt = StickDriver::kDt;

class EndPanelsEndToEnd : public ::testing::Test {
  public:
    // A fresh data folder and session on `level`, the advert networks filling or not.
    void Start(bool fill, int level) {
        player.reset();
        session.reset();
        data.emplace();
        raised.clear();
        session.emplace(MissionOptions(data->path()));
        ScriptAdverts(fill);
        game::LevelController::OverrideCurrentPrefsIndex(level);
        Play();
    }
    // A player for the scene now loaded, and its bus watched.
    void Play() {
        // The thumb left on the old scene's stick lifts before the new scene's player puts it down.
        if (player && player->ThumbDown()) {
            player->LetGo();
            Tick();
        }
        player.reset();
        player.emplace(*session);
        ASSERT_TRUE(player->ready());
        scene = &player->game();
        for (const char* name : {game::Events::OnWinPanelFinish, game::Events::OnFail,
                                 game::Events::OnContinue, game::Events::OnGameOver})
            game::EventManager::Instance()->AddRawListener(
                name, std::make_shared<const game::RawListener>([this, name](const engine::Payload&) {
                    ++raised[name];
                    if (std::string(name) == game::Events::OnWinPanelFinish) finishedAt = Frame();
                    if (std::string(name) == game::Events::OnGameOver) gameOverAt = Frame();
                    if (std::string(name) == game::Events::OnFail) failedAt = Frame();
                }));
    }
    static int Frame() { return engine::Time::frameCount(); }
    void Tick(int frames = 1) {
        for (int i = 0; i < frames; ++i) session->Tick(kDt);
    }
    template <class F>
    bool Within(float seconds, F&& done) {
        for (int i = 0; i < static_cast<int>(seconds / kDt + 0.5f); ++i) {
            if (done()) return true;
            Tick();
        }
        return done();
    }
    // Ticks until another scene's controller has its level in place; false after `seconds`.
    bool Reloaded(float seconds) {
        const game::GameController* old = scene;
        return Within(seconds, [old] {
            auto now = game::GameController::Instance();
            return now && now.get() != old && now->isLevelLoaded();
        });
    }
    static int Coins() {
        return engine::PlayerPrefs::GetInt(game::PrefsKeys::Coins, game::PrefsKeys::CoinsDefault);
    }
    static game::WinPanel& Win() { return *engine::FindObjectOfType<game::WinPanel>(true); }
    static game::FailPanel& Fail() { return *engine::FindObjectOfType<game::FailPanel>(true); }
    static engine::GameObject& Part(const engine::Component& panel, const char* path) {
        engine::Transform* t = panel.transform().Find(path);
        if (!t) throw std::runtime_error(std::string("no ") + path + " under " + panel.gameObject().name);
        return t->gameObject();
    }
    static bool Shown(const engine::Component& c) { return c.gameObject().activeInHierarchy(); }
    static bool GameOverShown() {
        auto* screen = engine::FindObjectOfType<game::GameOverPanel>(true);
        return screen && Shown(*screen);
    }
    int Raised(const char* name) { return raised[name]; }
    game::CharacterAI* Guard() const {
        for (const auto& ai : player->game().LoadedLevel()->GetComponentsInChildren<game::CharacterAI>())
            if (ai->gameObject().name == "Guard West") return ai;
        return nullptr;
    }
    // The barrel and the crate put away first, as the lives panel's test plays it, so that only
    // the ball is ever dropped by the guard's wall; then three strikes carrying it.
    void StruckThrice(const char* phase) {
        game::HoldableObject* barrel = player->Free("Barrel");
        game::HoldableObject* crate = player->Free("Crate");
        ASSERT_TRUE(barrel && crate && player->SlotOf("Barrel") && player->SlotOf("Crate")) << phase;
        ASSERT_TRUE(player->Install(*barrel, *player->SlotOf("Barrel"))) << phase;
        ASSERT_TRUE(player->Install(*crate, *player->SlotOf("Crate"))) << phase;
        for (int strike = 1; strike <= 3; ++strike) {
            SCOPED_TRACE(std::string(phase) + ", strike " + std::to_string(strike));
            ASSERT_TRUE(Strike()) << phase;
        }
    }
    ::testing::AssertionResult Strike() {
        game::HoldableObject* ball = player->Free("Ball");
        game::CharacterAI* guard = Guard();
        if (!ball || !guard) return ::testing::AssertionFailure() << "no ball or no guard";
        return player->StruckCarrying(*ball, *guard);
    }

    // Level 1 won by play; the panel's award taken by "Collect" or, with `ads`, by "x3", paying
    // `paid`; then the reload into level 2.
    void WinLevel1ThroughThePanel(bool ads, int paid) {
        ASSERT_NO_FATAL_FAILURE(WinByPlay(*player)) << "win";
        game::WinPanel& win = Win();
        ASSERT_TRUE(Shown(win)) << "win: the panel shows";
        const engine::GameObject& collect = Part(win, "Continue Handler/Collect Button");
        const engine::GameObject& times3 = Part(win, "Ads Button");
        EXPECT_EQ(win.awardText->text->text(), "50") << "win";
        EXPECT_FALSE(collect.activeInHierarchy()) << "win: Collect waits";
        ASSERT_TRUE(player->Within(1.1f, [&] { return collect.activeInHierarchy(); }))
            << "win: Collect after 1 s";
        if (ads) {
            ASSERT_TRUE(player->Within(10, [] {
                return game::AdsController::Instance().IsAdReady(game::AdsProvider::AdKind::unskipablevideo);
            })) << "win: no advert ready";
            ASSERT_TRUE(player->Tap(*times3.GetComponent<engine::Button>())) << "win: x3";
            EXPECT_FALSE(collect.activeInHierarchy()) << "win: Collect waits for the advert";
        } else {
            ASSERT_TRUE(player->Tap(*collect.GetComponent<engine::Button>())) << "win: Collect";
        }
        ASSERT_TRUE(player->Within(5, [&] { return Raised(game::Events::OnWinPanelFinish) == 1; }))
            << "win: the coins never landed";
        EXPECT_EQ(Coins(), paid) << "win";
        EXPECT_FALSE(times3.activeInHierarchy()) << "win: x3 goes once an award is under way";
        const int finished = finishedAt;
        ASSERT_TRUE(Reloaded(1.5f)) << "win: no reload";
        EXPECT_NEAR((Frame() - finished) * kDt, 1.0f, 0.1f) << "win: reloaded 1 s after the panel finished";
        EXPECT_EQ(Raised(game::Events::OnWinPanelFinish), 1) << "win: one finish";
        ASSERT_NO_FATAL_FAILURE(Play());
        EXPECT_EQ(player->game().LoadedLevel()->gameObject().name, "Level2(Clone)") << "next level";
        EXPECT_EQ(player->game().GameState(), game::GameControllerState::Menu) << "next level";
        EXPECT_EQ(player->game().LivesCount(), 3) << "next level";
        EXPECT_EQ(game::ShopPanel::Instance()->coinsText->text(), std::to_string(paid)) << "next level";
        EXPECT_FALSE(Shown(Win())) << "next level: the new panel waits for its win";
    }

    // The game-over screen is followed, 2 s later, by the same level 2 afresh: three lives, the
    // stored level and coins kept, no panel up.
    void ReloadedIntoLevel2AfterTheGameOver(const char* phase) {
        const int over = gameOverAt;
        ASSERT_TRUE(Reloaded(2.5f)) << phase << ": no reload";
        EXPECT_NEAR((Frame() - over) * kDt, 2.0f, 0.1f) << phase << ": reloaded 2 s later";
        ASSERT_NO_FATAL_FAILURE(Play());
        EXPECT_EQ(player->game().LoadedLevel()->gameObject().name, "Level2(Clone)") << phase;
        EXPECT_EQ(player->game().LivesCount(), 3) << phase;
        EXPECT_EQ(engine::PlayerPrefs::GetInt(game::PrefsKeys::LevelIndex, 0), 2) << phase;
        EXPECT_EQ(Coins(), 50) << phase << ": the coins are kept";
        EXPECT_FALSE(GameOverShown()) << phase;
        EXPECT_FALSE(Shown(Fail())) << phase;
    }

    std::optional<testing::TempDir> data;
    std::optional<GameSession> session;
    std::optional<ScriptedPlayer> player;
    game::GameController* scene = nullptr;
    std::map<std::string, int> raised;
    int finishedAt = -1;
    int gameOverAt = -1;
    int failedAt = -1;
};

TEST_F(EndPanelsEndToEnd, AWinPaysThroughThePanelAndReloadsIntoTheNextLevel) {
    struct Row {
        const char* name;
        bool fill;
        bool ads;
        int paid;
    };
    const Row rows[] = {{"Collect", true, false, 50}, {"x3, the advert filling", true, true, 150}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Start(row.fill, 1);
        ASSERT_NO_FATAL_FAILURE(WinLevel1ThroughThePanel(row.ads, row.paid));
    }
}

TEST_F(EndPanelsEndToEnd, WithNoFillX3DoesNothingAndCollectStillPays) {
    Start(false, 1);
    ASSERT_NO_FATAL_FAILURE(WinByPlay(*player));
    game::WinPanel& win = Win();
    const engine::GameObject& collect = Part(win, "Continue Handler/Collect Button");
    ASSERT_TRUE(player->Within(1.1f, [&] { return collect.activeInHierarchy(); })) << "Collect after 1 s";
    ASSERT_TRUE(player->Tap(*Part(win, "Ads Button").GetComponent<engine::Button>()));
    player->Tick(50);
    EXPECT_FALSE(win.IsAdvertPending()) << "no advert was asked for";
    EXPECT_EQ(Coins(), 0);
    EXPECT_TRUE(collect.activeInHierarchy()) << "Collect is still offered";
    ASSERT_TRUE(player->Tap(*collect.GetComponent<engine::Button>()));
    ASSERT_TRUE(player->Within(5, [&] { return Raised(game::Events::OnWinPanelFinish) == 1; }));
    EXPECT_EQ(Coins(), 50);
}

TEST_F(EndPanelsEndToEnd, AnAdvertContinuesOnceThenGameOverReloadsTheSameLevel) {
    Start(true, 1);
    ASSERT_NO_FATAL_FAILURE(WinLevel1ThroughThePanel(false, 50));

    // Three strikes: one "OnFail", the fail panel counting down from 5 (its first step in the
    // frame of the fail). A tap on its advert button, the advert filling: one life back.
    ASSERT_NO_FATAL_FAILURE(StruckThrice("strikes"));
    EXPECT_EQ(Raised(game::Events::OnFail), 1) << "fail";
    game::FailPanel& fail = Fail();
    ASSERT_TRUE(Shown(fail)) << "fail: the panel shows";
    const float counted = (Frame() - failedAt + 1) * kDt;
    EXPECT_EQ(fail.countDownProgressText->text(), std::to_string(static_cast<int>(5 - counted) + 1))
        << "fail: the countdown from 5, " << counted << " s in";
    ASSERT_TRUE(player->Tap(*Part(fail, "Ads Button").GetComponent<engine::Button>())) << "continue";
    ASSERT_TRUE(player->Within(3, [&] { return Raised(game::Events::OnContinue) == 1; }))
        << "continue: the advert never rewarded";
    EXPECT_EQ(player->game().LivesCount(), 1) << "continue";
    EXPECT_FALSE(Shown(fail)) << "continue: the panel hides";
    EXPECT_EQ(Raised(game::Events::OnGameOver), 0) << "continue";

    // A fourth strike: the level has been continued once, so the game is over at once, and 2 s
    // later the same level loads afresh.
    {
        SCOPED_TRACE("strike 4");
        ASSERT_TRUE(Strike());
    }
    ASSERT_TRUE(player->Within(0.1f, [&] { return Raised(game::Events::OnGameOver) == 1; }))
        << "fourth strike: no game over";
    EXPECT_EQ(gameOverAt - failedAt, 0) << "fourth strike: the game is over in the frame of the fail";
    EXPECT_EQ(Raised(game::Events::OnFail), 2) << "fourth strike";
    EXPECT_TRUE(GameOverShown()) << "game over";
    EXPECT_FALSE(Shown(fail)) << "game over";
    ASSERT_NO_FATAL_FAILURE(ReloadedIntoLevel2AfterTheGameOver("game over"));

    // There, three strikes and the countdown left to run out end the same way.
    ASSERT_NO_FATAL_FAILURE(StruckThrice("again"));
    EXPECT_EQ(Raised(game::Events::OnFail), 3) << "again";
    ASSERT_TRUE(Shown(Fail())) << "again: the panel shows";
    ASSERT_TRUE(player->Within(6, [&] { return Raised(game::Events::OnGameOver) == 2; })) << "countdown";
    EXPECT_NEAR((gameOverAt - failedAt) * kDt, 5.0f, 0.1f) << "countdown: 5 s";
    EXPECT_TRUE(GameOverShown()) << "again: game over";
    EXPECT_FALSE(Shown(Fail())) << "again: game over";
    ASSERT_NO_FATAL_FAILURE(ReloadedIntoLevel2AfterTheGameOver("again"));
}

}  // namespace
}  // namespace stash
