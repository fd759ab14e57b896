// The shipped mission scene's adverts, headless, on the shipped stand-in network script (answers
// from the stand-ins' own thread after 1 s loads): the controller initialises and the banner
// shows; an advert card in the shop is bought for a watched video, once; networks that fill nothing leave
// every advert unready while the figure still walks; a reload keeps one controller.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <thread>

#include "app/runner.h"
#include "engine/core/log.h"
#include "engine/platform/ad_networks.h"
#include "engine/prefs/player_prefs.h"
#include "engine/scene/scene.h"
#include "engine/scene/world.h"
#include "game/core/prefs_keys.h"
#include "game/monetisation/ads_controller.h"
#include "game/monetisation/network_ads_provider.h"
#include "game/monetisation/own_ads_provider.h"
#include "game/world/character/character_mover.h"
#include "tests/e2e/mission_session.h"
#include "tests/e2e/shop_player.h"
#include "tests/e2e/stick_driver.h"
#include "tests/support/world_fixture.h"

namespace stash {
namespace {

using Kind = game::AdsProvider::AdKind;

class AdvertsEndToEnd : public ::testing::Test {
  public:
    // `script` runs once the session has installed the shipped network script, before any frame.
    void Start(const std::function<void()>& script = {}) {
        session = std::make_unique<GameSession>(MissionOptions(data.path()));
        if (script) script();
        LoadedGame(*session);
    }
    void TearDown() override { session.reset(); }

    // Ticks, giving the stand-ins' thread wall-clock time, until `done` or 20 s of wall time (a
    // loaded machine).
    template <class F>
    bool TickUntil(F&& done) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (!done()) {
            if (std::chrono::steady_clock::now() > deadline) return false;
            session->Tick(0.02f);
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return true;
    }
    // A stick held to the right for 30 frames moves the figure.
    void ExpectTheFigureWalks() {
        auto* mover =
            dynamic_cast<game::JoystickMover*>(game::GameController::Instance()->CurrentCharacterMover());
        ASSERT_NE(mover, nullptr);
        StickDriver stick(*session, *mover->joystick, mover->transform());
        const engine::Vector3 from = stick.Feet();
        stick.Press();
        stick.Drag({1, 0});
        stick.Tick(30);
        stick.Lift();
        EXPECT_GT(stick.Feet().x - from.x, 0.5f) << "the figure walks while the adverts fail";
    }
    static game::AdsController* Controller() { return engine::FindObjectOfType<game::AdsController>(); }

    testing::TempDir data;
    std::unique_ptr<GameSession> session;
};

TEST_F(AdvertsEndToEnd, TheControllerInitialisesAndTheBannerShows) {
    Start();
    game::AdsController* controller = Controller();
    ASSERT_NE(controller, nullptr);
    ASSERT_TRUE(TickUntil([&] { return controller->initialized; }));
    ASSERT_EQ(controller->providers.size(), 3u);
    // The own advert comes last; without a picture address it stays not ready.
    auto* own = dynamic_cast<game::OwnAdsProvider*>(controller->providers[2].get());
    ASSERT_NE(own, nullptr);
    EXPECT_EQ(own->chance, 30);
    EXPECT_FALSE(own->IsAdReady(Kind::interstitial));
    ASSERT_TRUE(TickUntil([] { return engine::AdNetworks::mobileStandIn()->bannerShowing(); }));
    EXPECT_TRUE(controller->IsBannerShowing());
    EXPECT_TRUE(TickUntil([&] {
        return controller->IsAdReady(Kind::unskipablevideo) && controller->IsAdReady(Kind::interstitial);
    }));
}

TEST_F(AdvertsEndToEnd, NetworksFillingNothingLeaveAdvertsUnreadyAndTheFigureWalks) {
    engine::LogCapture log;
    Start([] {
        auto mobile = engine::AdNetworks::mobileStandIn()->script();
        mobile.fill = false;
        engine::AdNetworks::mobileStandIn()->SetScript(mobile);
        engine::VideoAdScript video;
        video.delivery = engine::AdDelivery::Thread;
        video.loadSeconds = 1;
        video.fill = false;
        engine::AdNetworks::videoStandIn()->SetScript(video);
    });
    game::AdsController* controller = Controller();
    ASSERT_NE(controller, nullptr);
    ASSERT_TRUE(TickUntil([&] {
        return log.Contains(engine::LogLevel::Info,
                            "HandleFailedToReceiveAd event received with message: No fill");
    }));
    EXPECT_FALSE(controller->IsAdReady(Kind::unskipablevideo));
    EXPECT_FALSE(controller->IsAdReady(Kind::interstitial));
    EXPECT_FALSE(engine::AdNetworks::mobileStandIn()->bannerShowing());

    ExpectTheFigureWalks();
}

// The shop's advert cards, by taps alone: a watched video buys one once (a repeated reward, 10 s
// more, change nothing) on the main thread and leaves the coins; a second run on that folder keeps
// what was granted, and with both networks dry the other card stays locked and the figure walks.
TEST_F(AdvertsEndToEnd, AnAdvertCardIsBoughtOnceForAWatchedVideoAndKept) {
    engine::LogCapture log;
    Start([] {
        auto mobile = engine::AdNetworks::mobileStandIn()->script();
        mobile.repeatResult = 2;
        engine::AdNetworks::mobileStandIn()->SetScript(mobile);
        engine::VideoAdScript video;  // the shipped script's video, rewarding twice
        video.delivery = engine::AdDelivery::Thread;
        video.loadSeconds = 1;
        video.showSeconds = 3;
        video.repeatResult = 2;
        engine::AdNetworks::videoStandIn()->SetScript(video);
    });
    ShopPlayer player(*session);
    game::AdsController* controller = Controller();
    ASSERT_NE(controller, nullptr);
    ASSERT_TRUE(TickUntil([&] { return controller->IsAdReady(Kind::unskipablevideo); }));
    const int coins = engine::PlayerPrefs::GetInt(game::PrefsKeys::Coins, game::PrefsKeys::CoinsDefault);

    player.Tap(*ShopPlayer::Named("Shop Button").GetComponent<engine::Button>());
    game::ShopItem& royal = ShopPlayer::Card("Royal");
    ASSERT_FALSE(royal.isOpened);
    ASSERT_TRUE(royal.adsButton && royal.adsButton->gameObject().activeInHierarchy());
    int opens = 0;
    bool onMainThread = true;
    const auto mainThread = std::this_thread::get_id();
    royal.onOpen.AddListener(royal, [&] {
        ++opens;
        onMainThread = onMainThread && std::this_thread::get_id() == mainThread;
    });
    player.Tap(*royal.adsButton);
    ASSERT_TRUE(TickUntil([&] { return royal.isOpened; })) << "the video's reward never came";
    for (int i = 0; i < 500; ++i) {  // 10 s more, with the repeated reward in them
        session->Tick(0.02f);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_EQ(opens, 1);
    EXPECT_TRUE(onMainThread);
    EXPECT_EQ(engine::PlayerPrefs::GetInt(game::PrefsKeys::Coins, game::PrefsKeys::CoinsDefault), coins);

    // A second run on that folder, both networks dry.
    session.reset();
    Start([] {
        engine::AdNetworks::mobileStandIn()->SetScript(engine::AdNetworkScript::NoFill().mobile);
        engine::AdNetworks::videoStandIn()->SetScript(engine::AdNetworkScript::NoFill().video);
    });
    ShopPlayer again(*session);
    controller = Controller();
    ASSERT_NE(controller, nullptr);
    ASSERT_TRUE(TickUntil([&] { return controller->initialized; }));
    again.Tap(*ShopPlayer::Named("Shop Button").GetComponent<engine::Button>());
    EXPECT_TRUE(ShopPlayer::Card("Royal").isOpened);
    game::ShopItem& gold = ShopPlayer::Card("Gold");
    EXPECT_FALSE(gold.isOpened);
    EXPECT_FALSE(controller->IsAdReady(Kind::unskipablevideo));
    again.Tap(*gold.adsButton);
    again.Tick(50);
    EXPECT_FALSE(gold.isOpened);
    EXPECT_TRUE(log.Contains(engine::LogLevel::Info, "No advert watched: Gold stays locked"));

    again.Tap(*ShopPlayer::Named("Close Button").GetComponent<engine::Button>());
    ExpectTheFigureWalks();
}

// A reload of the scene brings a second advert object; it goes before anything on it starts,
// and the surviving controller asks for the banner again.
TEST_F(AdvertsEndToEnd, AReloadKeepsOneControllerAndAsksForTheBannerAgain) {
    Start();
    game::AdsController* controller = Controller();
    ASSERT_NE(controller, nullptr);
    ASSERT_TRUE(TickUntil([] { return engine::AdNetworks::mobileStandIn()->bannerShowing(); }));
    const engine::Ref<game::AdsController> first(controller);
    controller->HideBanner();
    engine::SceneManager::LoadScene("mission");
    session->Tick(0.02f);
    LoadedGame(*session);
    ASSERT_TRUE(first);
    EXPECT_EQ(engine::FindObjectsOfType<game::AdsController>().size(), 1u);
    EXPECT_EQ(engine::FindObjectsOfType<game::AutoBanner>().size(), 1u);
    EXPECT_EQ(engine::FindObjectsOfType<game::NetworkAdsProvider>().size(), 1u);
    EXPECT_TRUE(TickUntil([] { return engine::AdNetworks::mobileStandIn()->bannerShowing(); }));
    const auto creates = engine::AdNetworks::mobileStandIn()->calls();
    int views = 0;
    for (const auto& c : creates) views += c.operation == "CreateBannerView";
    EXPECT_EQ(views, 1) << "the duplicate's provider never started";
}

}  // namespace
}  // namespace stash
