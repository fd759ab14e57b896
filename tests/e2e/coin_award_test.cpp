/*
 * Calls the coin award directly, without an advert, and follows it to the stored balance. The
 * first test wins a level, lets an award land and checks the order of its events and callback. The
 * second cuts awards short with a scene reload and then a quit, and opens a new session on the
 * same folder to see that both were credited.
 */
#include <gtest/gtest.h>

#include <string>

#include "engine/platform/application.h"
#include "engine/prefs/player_prefs.h"
#include "engine/scene/scene.h"
#include "game/core/event_manager.h"
#include "game/core/events.h"
#include "game/core/prefs_keys.h"
#include "game/mission/level_controller.h"
#include "game/monetisation/coins_for_ads_manager.h"
#include "game/ui/flying_coins_manager.h"
#include "game/ui/shop_panel.h"
#include "tests/e2e/mission_session.h"
#include "tests/e2e/scripted_player.h"
#include "tests/support/world_fixture.h"

namespace stash {
namespace {

// Pool slots may be empty, so each is tested before its object is read; an active object counts as
// a coin in flight.
int ActiveCoins() {
    int n = 0;
    for (const auto& coin : game::FlyingCoinsManager::Instance()->coinsPool.PooledObjects())
        n += coin && coin->gameObject().activeSelf();
    return n;
}

// Stands in for the win panel's award after a level won by play.
TEST(CoinAwardScene, AnAwardAfterAWinCompletesOnceAndAddsToTheBalance) {
    testing::TempDir data;
    GameSession session(MissionOptions(data.path()));
    game::LevelController::OverrideCurrentPrefsIndex(1);
    ScriptedPlayer player(session);
    ASSERT_TRUE(player.ready());
    auto awards = game::CoinsForAdsManager::Instance();
    ASSERT_TRUE(awards);
    EXPECT_EQ(awards->countTextList.at(0)->text(), "+250");
    // The award below sends ten coins, as many as the pool holds at the start.
    ASSERT_EQ(game::FlyingCoinsManager::Instance()->coinsPool.PooledObjects().size(), 10u);

    ASSERT_NO_FATAL_FAILURE(WinByPlay(player));
    game::ShopPanel& shop = *game::ShopPanel::Instance();
    const int before = shop.Coins();
    std::string order;
    // The name is captured by value because the loop variable is gone when the event fires; the
    // order string is shared by reference.
    for (const char* name : {game::Events::OnStartGetAward, game::Events::OnFinishGetAward})
        game::EventManager::Instance()->AddRawListener(
            name, std::make_shared<const game::RawListener>([&order, name](const engine::Payload&) {
                order += std::string(order.empty() ? "" : " ") + name;
            }));
    int done = 0;
    ASSERT_TRUE(
        awards->GetCoins(50, 10, *awards->countTextList.at(0)->transform().parent(), *awards->flyingTo, [&] {
            ++done;
            order += " done";
        }));
    // No frame has run yet, so the start event must be raised inside GetCoins itself.
    EXPECT_EQ(order, "OnStartGetAward");
    EXPECT_EQ(ActiveCoins(), 10);
    player.Tick(60);
    EXPECT_EQ(done, 1);
    // The callback runs before the finish event, and each appears once.
    EXPECT_EQ(order, "OnStartGetAward done OnFinishGetAward");
    EXPECT_EQ(shop.Coins(), before + 50);
    EXPECT_EQ(engine::PlayerPrefs::GetInt(game::PrefsKeys::Coins, 0), before + 50);
    EXPECT_EQ(ActiveCoins(), 0);
}

// Awards cut short inside the game are kept: a scene reload mid-flight (as the panels do), then
// the application quitting mid-flight (as the window's close does); a new session holds both.
TEST(CoinAwardScene, AwardsInterruptedByAReloadOrAQuitAreKept) {
    testing::TempDir data;
    int before = 0;
    // Declared outside the session's block so that it outlives the callbacks and can be read once
    // the session is gone.
    int done = 0;
    {
        GameSession session(MissionOptions(data.path()));
        LoadedGame(session);
        before = game::ShopPanel::Instance()->Coins();
        auto awards = game::CoinsForAdsManager::Instance();
        ASSERT_TRUE(
            awards->GetCoins(50, 10, *awards->flyingTo->parent(), *awards->flyingTo, [&done] { ++done; }));
        // Ten frames are 0.2 s of game time, too short for anything to be credited.
        for (int i = 0; i < 10; ++i) session.Tick(0.02f);
        ASSERT_EQ(game::ShopPanel::Instance()->Coins(), before) << "still in flight";
        engine::SceneManager::LoadScene("mission");
        for (int i = 0; i < 3; ++i) session.Tick(0.02f);  // the load comes at the end of the frame
        LoadedGame(session);
        EXPECT_EQ(done, 1);
        EXPECT_EQ(game::ShopPanel::Instance()->Coins(), before + 50) << "the reloaded shop shows the award";

        // The reload rebuilt the scene, so the manager is fetched again.
        awards = game::CoinsForAdsManager::Instance();
        ASSERT_TRUE(
            awards->GetCoins(70, 10, *awards->flyingTo->parent(), *awards->flyingTo, [&done] { ++done; }));
        for (int i = 0; i < 10; ++i) session.Tick(0.02f);
        engine::Application::Quit();
        session.Tick(0.02f);
        ASSERT_TRUE(session.quitRequested());
    }
    EXPECT_EQ(done, 2);
    GameSession again(MissionOptions(data.path()));
    LoadedGame(again);
    // Both awards are in: 50 cut short by the reload and 70 by the quit.
    EXPECT_EQ(game::ShopPanel::Instance()->Coins(), before + 120);
    EXPECT_EQ(engine::PlayerPrefs::GetInt(game::PrefsKeys::Coins, 0), before + 120);
}

}  // namespace
}  // namespace stash
