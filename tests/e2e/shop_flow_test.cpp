#include <gtest/gtest.h>

#include <map>
#include <string>

#include "app/runner.h"
#include "engine/input/input.h"
#include "engine/platform/application.h"
#include "engine/prefs/player_prefs.h"
#include "engine/scene/scene.h"
#include "engine/ui/rect_transform.h"
#include "game/core/event_manager.h"
#include "game/core/events.h"
#include "game/core/input_manager.h"
#include "game/mission/game_controller.h"
#include "game/ui/shop_panel.h"
#include "game/world/holding/holder.h"
#include "tests/e2e/mission_session.h"
#include "tests/e2e/shop_player.h"
#include "tests/e2e/stick_driver.h"
#include "tests/support/world_fixture.h"

namespace stash {
namespace {

TEST(ShopEndToEnd, OutfitsAreBoughtWornAndKeptAcrossARestartAndAReload) {
    testing::TempDir data;
    {
        GameSession session(MissionOptions(data.path()));
        engine::PlayerPrefs::SetInt("Coins", 1000);
        ShopPlayer player(session);
        EXPECT_EQ(player.Worn(), "Denim");
        player.Tap(*ShopPlayer::Named("Shop Button").GetComponent<engine::Button>());
        EXPECT_EQ(player.Raised(game::Events::OnShopOpen), 1);
        EXPECT_TRUE(ShopPlayer::Shop().IsActive());
        EXPECT_EQ(ShopPlayer::CoinsShown(), "1000");

        player.Tap(ShopPlayer::Card("Forest"));
        ASSERT_TRUE(ShopPlayer::BuyButton().gameObject().activeInHierarchy());
        EXPECT_EQ(ShopPlayer::Shop().buyButtonCostText->text(), "300");
        EXPECT_TRUE(ShopPlayer::BuyButton().interactable());
        player.Tap(ShopPlayer::BuyButton());
        EXPECT_EQ(ShopPlayer::CoinsShown(), "700");
        EXPECT_EQ(engine::PlayerPrefs::GetInt("Coins", 0), 700);
        EXPECT_EQ(player.Worn(), "Forest");

        player.Tap(ShopPlayer::Card("Denim"));
        EXPECT_EQ(player.Worn(), "Denim");
        player.Tap(ShopPlayer::Card("Forest"));
        EXPECT_EQ(player.Worn(), "Forest");
        player.Tap(ShopPlayer::Card("Sunset"));
        EXPECT_EQ(ShopPlayer::Shop().buyButtonCostText->text(), "500");
        player.Tap(ShopPlayer::BuyButton());
        EXPECT_EQ(player.Worn(), "Sunset");
        EXPECT_EQ(ShopPlayer::CoinsShown(), "200");

        player.Tap(*ShopPlayer::Named("Close Button").GetComponent<engine::Button>());
        EXPECT_EQ(player.Raised(game::Events::OnShopClose), 1);
        EXPECT_FALSE(ShopPlayer::Shop().IsActive());
        // Taps on the shop never reached the stick.
        EXPECT_EQ(game::InputManager::Instance().GetAxis("Horizontal"), 0);
        EXPECT_EQ(game::InputManager::Instance().GetAxis("Vertical"), 0);
        // Each release also toggles holding, as it does anywhere; with nothing in reach it holds nothing.
        auto* holder =
            game::GameController::Instance()->CurrentCharacterMover()->GetComponent<game::Holder>();
        ASSERT_NE(holder, nullptr);
        EXPECT_FALSE(holder->IsHolding());

        engine::Application::Quit();
        session.Run();
    }

    GameSession again(MissionOptions(data.path()));
    ShopPlayer player(again);
    EXPECT_EQ(player.Worn(), "Sunset");
    EXPECT_EQ(ShopPlayer::CoinsShown(), "200");
    EXPECT_EQ(engine::PlayerPrefs::GetInt("Coins", 0), 200);
    for (const char* name : {"Denim", "Forest", "Sunset"})
        EXPECT_TRUE(ShopPlayer::Card(name).isOpened) << name;
    for (const char* name : {"Crimson", "Royal", "Gold"})
        EXPECT_FALSE(ShopPlayer::Card(name).isOpened) << name;

    // The panels reload the scene this way: the new figure is dressed as the old one was.
    engine::SceneManager::LoadScene("mission");
    player.Tick(2);
    ShopPlayer reloaded(again);
    EXPECT_EQ(reloaded.Worn(), "Sunset");
    EXPECT_EQ(ShopPlayer::CoinsShown(), "200");
}

}  // namespace
}  // namespace stash
