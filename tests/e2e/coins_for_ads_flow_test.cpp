// Coins for adverts on the shipped mission scene, by taps alone: the "+250" offer button asks for a
// rewarded video that the stand-in network fills and reports watched from its own thread; ten coins
// fly to the counter and the award is added; a purchase while they fly is kept; awards cut short by
// a reload or a quit are kept for the next launch.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>

#include "app/runner.h"
#include "engine/platform/ad_networks.h"
#include "engine/platform/application.h"
#include "engine/prefs/player_prefs.h"
#include "engine/scene/scene.h"
#include "engine/scene/world.h"
#include "game/core/event_manager.h"
#include "game/core/events.h"
#include "game/core/prefs_keys.h"
#include "game/monetisation/ads_controller.h"
#include "game/ui/flying_coins_manager.h"
#include "game/ui/shop_panel.h"
#include "game/world/holding/holder.h"
#include "tests/e2e/mission_session.h"
#include "tests/e2e/shop_player.h"
#include "tests/e2e/wall_clock.h"
#include "tests/support/world_fixture.h"

namespace stash {
namespace {

namespace fs = std::filesystem;
using Kind = game::AdsProvider::AdKind;

int StoredCoins(const fs::path& data) {
    std::ifstream in(data / "prefs.json");
    const nlohmann::json prefs = nlohmann::json::parse(in, nullptr, false);
    if (prefs.is_discarded() || !prefs.contains("ints") || !prefs["ints"].contains(game::PrefsKeys::Coins))
        return -1;
    return prefs["ints"][game::PrefsKeys::Coins].get<int>();
}

int ActiveCoins() {
    int n = 0;
    for (const auto& coin : game::FlyingCoinsManager::Instance()->coinsPool.PooledObjects())
        n += coin && coin->gameObject().activeSelf();
    return n;
}

int RewardedShows() {
    int shows = 0;
    for (const auto& call : engine::AdNetworks::mobileStandIn()->calls())
        shows += call.operation == "ShowRewardedVideo";
    return shows;
}

class CoinsForAdsEndToEnd : public ::testing::Test {
  public:
    // A fresh launch on the test's data folder. The mobile stand-in fills rewarded videos and
    // reports them watched from its thread 0.5 s into the show; the video network fills nothing,
    // so every rewarded video comes from the one network.
    void Launch(int coins = -1) {
        session = std::make_unique<GameSession>(MissionOptions(data.path()));
        if (coins >= 0) engine::PlayerPrefs::SetInt(game::PrefsKeys::Coins, coins);
        engine::MobileAdScript mobile;
        mobile.delivery = engine::AdDelivery::Thread;
        mobile.loadSeconds = 0.2;
        mobile.showSeconds = 0.5;
        engine::AdNetworks::mobileStandIn()->SetScript(mobile);
        engine::AdNetworks::videoStandIn()->SetScript(engine::AdNetworkScript::NoFill().video);
        player = std::make_unique<ShopPlayer>(*session);
        Watch();
    }
    void TearDown() override {
        player.reset();
        session.reset();
    }

    template <class F>
    ::testing::AssertionResult TickUntil(F&& done, const std::string& what) {
        return TickUntilInWallTime(
            [this] {
                session->Tick(kShopDt);
                Watch();
            },
            done, what);
    }
    void Tap(const std::string& name) {
        player->Tap(*ShopPlayer::Named(name).GetComponent<engine::Button>());
        Watch();
    }
    // Taps the offer once a rewarded video is ready, and waits for its coins to take off.
    ::testing::AssertionResult TapTheOffer() {
        auto ready = TickUntil(
            [] {
                auto* ads = engine::FindObjectOfType<game::AdsController>();
                return ads && ads->IsAdReady(Kind::unskipablevideo);
            },
            "ready for a rewarded video");
        if (!ready) return ready;
        const int started = Raised(game::Events::OnStartGetAward);
        Tap("Coins For Ads Button");
        return TickUntil([&] { return Raised(game::Events::OnStartGetAward) > started; }, "awarding");
    }
    int Raised(const char* name) const {
        auto it = raised_.find(name);
        return it == raised_.end() ? 0 : it->second;
    }

    testing::TempDir data;
    std::unique_ptr<GameSession> session;
    std::unique_ptr<ShopPlayer> player;

  private:
    // Counts the award events on the current scene's bus (a reload brings a new one).
    void Watch() {
        auto bus = game::EventManager::Instance();
        if (!bus || bus_ == bus) return;
        bus_ = bus;
        for (const char* name : {game::Events::OnStartGetAward, game::Events::OnFinishGetAward})
            bus->AddListener<engine::Payload>(name, std::function<void(engine::Payload)>(
                                                        [this, name](engine::Payload) { ++raised_[name]; }));
    }
    engine::Ref<game::EventManager> bus_;
    std::map<std::string, int> raised_;
};

TEST_F(CoinsForAdsEndToEnd, AWatchedAdvertPaysAndAPurchaseMidFlightIsKept) {
    Launch(100);
    EXPECT_EQ(ShopPlayer::CoinsShown(), "100");

    // A tap on the offer: one rewarded video, ten coins in flight, 250 added at the landing.
    ASSERT_TRUE(TapTheOffer());
    EXPECT_EQ(RewardedShows(), 1);
    EXPECT_EQ(ActiveCoins(), 10);
    EXPECT_EQ(ShopPlayer::CoinsShown(), "100") << "credited at the first landing, not before";
    ASSERT_TRUE(TickUntil([&] { return Raised(game::Events::OnFinishGetAward) == 1; }, "landed"));
    player->Tick(40);
    EXPECT_EQ(ShopPlayer::CoinsShown(), "350");
    EXPECT_EQ(StoredCoins(data.path()), 350);
    EXPECT_EQ(ActiveCoins(), 0);

    // A second award; the player buys an outfit by taps before its first coin lands.
    ASSERT_TRUE(TapTheOffer());
    Tap("Shop Button");
    ASSERT_TRUE(ShopPlayer::Shop().IsActive());
    player->Tap(ShopPlayer::Card("Forest"));
    const int price = std::stoi(ShopPlayer::Shop().buyButtonCostText->text());
    player->Tap(ShopPlayer::BuyButton());
    ASSERT_TRUE(ShopPlayer::Card("Forest").isOpened);
    ASSERT_EQ(Raised(game::Events::OnFinishGetAward), 1) << "bought while the coins fly";
    EXPECT_EQ(ShopPlayer::CoinsShown(), std::to_string(350 - price));
    ASSERT_TRUE(TickUntil([&] { return Raised(game::Events::OnFinishGetAward) == 2; }, "landed"));
    player->Tick(40);
    EXPECT_EQ(RewardedShows(), 2);
    EXPECT_EQ(ShopPlayer::CoinsShown(), std::to_string(600 - price));
    EXPECT_EQ(StoredCoins(data.path()), 600 - price);
    EXPECT_TRUE(ShopPlayer::Card("Forest").isOpened);
    EXPECT_EQ(player->Worn(), "Forest");
    EXPECT_EQ(ActiveCoins(), 0);
    Tap("Close Button");

    // Every release also toggled holding; with nothing in reach the figure holds nothing.
    auto* holder = game::GameController::Instance()->CurrentCharacterMover()->GetComponent<game::Holder>();
    ASSERT_NE(holder, nullptr);
    EXPECT_FALSE(holder->IsHolding());
}

// Awards cut short inside the game are kept: a third one by a reload of the scene mid-flight (as
// the panels reload it), a fourth by the application quitting mid-flight (as the window's close
// does). A new launch on that folder holds both.
TEST_F(CoinsForAdsEndToEnd, AwardsCutShortByAReloadOrAQuitAreKept) {
    Launch(100);
    ASSERT_TRUE(TapTheOffer());
    player->Tick(5);
    ASSERT_EQ(Raised(game::Events::OnFinishGetAward), 0) << "still in flight";
    engine::SceneManager::LoadScene("mission");
    player->Tick(3);  // the load comes at the end of the frame
    LoadedGame(*session);
    player = std::make_unique<ShopPlayer>(*session);
    EXPECT_EQ(ShopPlayer::CoinsShown(), "350") << "the reloaded shop shows the award";
    EXPECT_EQ(StoredCoins(data.path()), 350);

    ASSERT_TRUE(TapTheOffer());
    player->Tick(5);
    ASSERT_EQ(ShopPlayer::CoinsShown(), "350") << "still in flight";
    engine::Application::Quit();
    session->Tick(kShopDt);
    ASSERT_TRUE(session->quitRequested());
    EXPECT_EQ(RewardedShows(), 2);
    player.reset();
    session.reset();
    EXPECT_EQ(StoredCoins(data.path()), 600);

    Launch();
    EXPECT_EQ(ShopPlayer::CoinsShown(), "600");
}

}  // namespace
}  // namespace stash
