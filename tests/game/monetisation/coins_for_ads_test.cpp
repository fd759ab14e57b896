/*
 * Checks how much an award pays, when it pays and which events it raises, from the request through
 * the advert's answer to the landing of the coins. One test follows the plain path step by step, a
 * table runs awards that are interrupted, repeated or answered oddly, and the last test has no
 * shop to pay into. Each row of the table compares the balance in the shop, the stored balance and
 * the recorded order of events.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/log.h"
#include "engine/platform/application.h"
#include "engine/prefs/player_prefs.h"
#include "engine/ui/rect_transform.h"
#include "game/core/event_manager.h"
#include "game/core/events.h"
#include "game/monetisation/ads_controller.h"
#include "game/monetisation/coins_for_ads_manager.h"
#include "game/ui/flying_coins_manager.h"
#include "tests/game/monetisation/coins_fixture.h"

namespace game {
namespace {

using testing::kFlightSteps;
using testing::kStep;
using testing::ScriptedAds;

class CoinsForAdsTest : public testing::CoinsTest {};

TEST_F(CoinsForAdsTest, TheOfferLabelsShowTheAwardAndAWatchedAdvertPaysIt) {
    engine::LogCapture log;
    Build();
    for (const auto& text : manager->countTextList) EXPECT_EQ(text->text(), "+250");
    manager->GetCoinsForAds(button);
    EXPECT_TRUE(log.Contains(engine::LogLevel::Info, "Try to get award for ads"));
    ASSERT_EQ(network->kinds, std::vector<AdsProvider::AdKind>{AdsProvider::AdKind::unskipablevideo});
    // Asking for the advert raises nothing by itself; the start event waits for the answer.
    EXPECT_TRUE(order.empty());
    network->Answer(true);
    EXPECT_EQ(order, std::vector<std::string>{"start"});
    EXPECT_EQ(ActiveCoins(), 10);
    // After 24 of the 25 steps the coins are still in the air, so the balance must not have moved.
    Tick(kFlightSteps - 1, kStep);
    EXPECT_EQ(shop->Coins(), 100) << "credited when the first coin lands";
    Tick(1, kStep);
    EXPECT_EQ(shop->Coins(), 350);
    EXPECT_EQ(engine::PlayerPrefs::GetInt("Coins", 0), 350);
    // There is no "done" here because this overload was given no callback.
    EXPECT_EQ(order, (std::vector<std::string>{"start", "finish"}));
    EXPECT_EQ(ActiveCoins(), 0);
}

TEST_F(CoinsForAdsTest, BalanceTable) {
    struct Case {
        const char* name;
        // Runs the award(s); the shop starts at 100.
        std::function<void(CoinsForAdsTest&)> play;
        int balance;
        std::vector<std::string> order;
    };
    const std::vector<Case> cases = {
        {"100 + 50",
         [](CoinsForAdsTest& t) {
             t.manager->GetCoins(50, 3, *t.button, *t.counter, t.Done());
             t.Land();
         },
         150,
         {"start", "done", "finish"}},
        {"30 spent mid-flight is kept",
         [](CoinsForAdsTest& t) {
             t.manager->GetCoins(50, 3, *t.button, *t.counter, t.Done());
             t.Tick(10, kStep);
             // Spending 30 leaves 70, and landing adds 50 to make 120. A total worked out when the
             // award started would give 150 and lose the spending.
             t.shop->SetCoins(t.shop->Coins() - 30);
             t.Land();
         },
         120,
         {"start", "done", "finish"}},
        {"two awards in flight both count",
         [](CoinsForAdsTest& t) {
             t.manager->GetCoins(50, 3, *t.button, *t.counter, t.Done());
             t.Tick(5, kStep);
             t.manager->GetCoins(70, 3, *t.button, *t.counter, t.Done());
             // The second award began 5 steps later, so 25 more steps land both: 100 + 50 + 70 =
             // 220, with the first award's done and finish ahead of the second's.
             t.Land();
         },
         220,
         {"start", "start", "done", "finish", "done", "finish"}},
        {"no coin images: one flies",
         [](CoinsForAdsTest& t) {
             t.manager->GetCoins(50, 0, *t.button, *t.counter, t.Done());
             EXPECT_EQ(t.ActiveCoins(), 1);
             t.Land();
         },
         150,
         {"start", "done", "finish"}},
        {"advert not watched",
         [](CoinsForAdsTest& t) {
             t.manager->GetCoinsForAds(50, 3, *t.button, *t.counter, t.Done());
             t.network->Answer(false);
             t.Land();
         },
         100,
         {}},
        {"advert never answered",
         [](CoinsForAdsTest& t) {
             t.manager->GetCoinsForAds(50, 3, *t.button, *t.counter, t.Done());
             t.Land();
         },
         100,
         {}},
        {"advert answered twice",
         [](CoinsForAdsTest& t) {
             t.manager->GetCoinsForAds(50, 3, *t.button, *t.counter, t.Done());
             t.network->Answer(true);
             // The same request is answered again; paying for it twice would give 200 instead of
             // 150.
             t.network->Answer(true);
             t.Land();
         },
         150,
         {"start", "done", "finish"}},
        {"advert answered from the network's thread",
         [](CoinsForAdsTest& t) {
             t.manager->GetCoinsForAds(50, 3, *t.button, *t.counter, t.Done());
             // The join guarantees that the answer has been given before the next check, so an
             // empty list there means it is waiting for the main thread's next frame.
             std::thread([&t] { t.network->Answer(true); }).join();
             EXPECT_TRUE(t.order.empty()) << "handled on the main thread";
             t.Tick(1, kStep);
             EXPECT_EQ(t.order, std::vector<std::string>{"start"});
             t.Land();
         },
         150,
         {"start", "done", "finish"}},
        {"the first coin cut short",
         [](CoinsForAdsTest& t) {
             t.manager->GetCoins(50, 3, *t.button, *t.counter, t.Done());
             t.Tick(10, kStep);
             // Switching off the first coin credits the award at once, and landing the others must
             // not add it again.
             t.coins->coinsPool.PooledObjects()[0]->gameObject().SetActive(false);
             EXPECT_EQ(t.shop->Coins(), 150);
             t.Land();
         },
         150,
         {"start", "done", "finish"}},
        {"every coin destroyed mid-flight",
         [](CoinsForAdsTest& t) {
             t.manager->GetCoins(50, 3, *t.button, *t.counter, t.Done());
             t.Tick(10, kStep);
             for (const auto& c : t.coins->coinsPool.PooledObjects()) engine::Destroy(c->gameObject());
             t.Land();
         },
         150,
         {"start", "done", "finish"}},
        {"the manager and the button gone before the answer",
         [](CoinsForAdsTest& t) {
             t.manager->GetCoinsForAds(50, 3, *t.button, *t.counter, t.Done());
             engine::Destroy(t.manager->gameObject());
             engine::Destroy(t.button->gameObject());
             // Runs a frame so that the manager and the button are gone before the answer. No
             // flight follows it: the balance and all three events are checked straight after.
             t.Tick(1, kStep);
             t.network->Answer(true);
             EXPECT_EQ(t.ActiveCoins(), 0) << "no coins to fly";
         },
         150,
         {"start", "done", "finish"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Build();
        order.clear();
        c.play(*this);
        EXPECT_EQ(shop->Coins(), c.balance);
        EXPECT_EQ(engine::PlayerPrefs::GetInt("Coins", 0), c.balance);
        EXPECT_EQ(order, c.order);
        EXPECT_EQ(ActiveCoins(), 0);
        // Called by hand to give each row a fresh world. The SetUp after the last row leaves one
        // for the test framework's own TearDown.
        TearDown();
        SetUp();
    }
}

TEST_F(CoinsForAdsTest, WithoutAShopNoAdvertIsShownAndNothingIsRaised) {
    engine::LogCapture log;
    Build(false);
    manager->GetCoinsForAds(button);
    EXPECT_TRUE(network->kinds.empty());
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "No shop panel"));
    // The refusal is reported by the return value, and the callback handed over must not run, as
    // the empty list below confirms.
    EXPECT_FALSE(manager->GetCoins(50, 3, *button, *counter, Done()));
    Land();
    EXPECT_TRUE(order.empty());
    EXPECT_EQ(ActiveCoins(), 0);
}

}  // namespace
}  // namespace game
