/*
 * Tests in-app purchases from the start of the store to the grant, against a store whose products,
 * answers, delays and receipts are scripted. The script has to be set before the controller is
 * activated; the controller then initialises, checks what is owned and takes one purchase at a
 * time. A purchase is granted only on an accepted receipt, then its flag is stored, and the store
 * is answered Complete or left Pending. The fixture counts the grants of each product, so the
 * tests can tell a single grant from a repeated one.
 */
#include "game/monetisation/iap.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/log.h"
#include "engine/core/paths.h"
#include "engine/platform/application.h"
#include "engine/platform/store.h"
#include "engine/prefs/player_prefs.h"
#include "engine/ui/text.h"
#include "game/core/prefs_keys.h"
#include "game/monetisation/ads_controller.h"
#include "game/monetisation/iap_controller.h"
#include "tests/support/world_fixture.h"

namespace stash {
namespace {

using engine::PurchaseProcessingResult;
using engine::Store;
using engine::StorePurchaseScript;
using game::IAP;
using game::IAPController;
using game::ProductKind;
using Answer = StorePurchaseScript::Answer;

// The products stand in the order in which the fixture lists its entries. Tests that depend on
// matching by name reverse this list or remove an item from it.
engine::StoreScript ThreeProducts() {
    engine::StoreScript script;
    script.products = {{"noads", "No adverts", "Plays without adverts", "USD", 2.99, "$2.99"},
                       {"gems", "Gems", "A bag of gems", "USD", 0.99, "$0.99"},
                       {"vip", "VIP", "Monthly perks", "USD", 4.99, "$4.99"}};
    return script;
}

class IAPTest : public testing::WorldTest {
  public:
    void SetUp() override {
        WorldTest::SetUp();
        // Data and preferences go to a temporary directory, so purchase flags from one test do not
        // reach the next.
        engine::Paths::SetDataDir(data.path());
        Store::Reset();
        engine::PlayerPrefs::Open(data.path() / "prefs.json");
        // A static flag outlives the test that set it, so it is cleared here.
        game::IAPNoAds::noAds = false;
    }
    void TearDown() override {
        Store::Reset();
        WorldTest::TearDown();
    }

    // The scene's products: noads (non-consumable), gems (consumable), vip (subscription), each
    // counting its grants, under a controller that starts once Start() is called.
    void Build(engine::StoreScript script = ThreeProducts(), bool log = false) {
        // Has to come before the holder is activated below, since the controller starts its work
        // with the store then.
        Store::SetScript(std::move(script));
        engine::GameObject& holder = Make("IAPController");
        holder.SetActive(false);
        controller = &holder.AddComponent<IAPController>();
        controller->log = log;
        engine::GameObject& blocker = Make("Blocker");
        blocker.SetActive(false);
        controller->block = &blocker;
        const std::pair<const char*, ProductKind> products[] = {{"noads", ProductKind::NonConsumable},
                                                                {"gems", ProductKind::Consumable},
                                                                {"vip", ProductKind::Subscription}};
        // Sized before anything is activated, because a product already marked as bought is
        // granted during activation and its listener writes to this vector.
        grants.assign(3, 0);
        iaps.clear();
        for (size_t i = 0; i < 3; ++i) {
            engine::GameObject& object = Make(products[i].first);
            object.SetActive(false);
            IAP& iap = object.AddComponent<IAP>();
            iap.iapName = products[i].first;
            iap.productType = products[i].second;
            iap.lblPrice = &Make(std::string(products[i].first) + " price").AddComponent<engine::Text>();
            // The index is captured by value, so each listener goes on counting for its own
            // product after the loop ends.
            iap.onPurchased.AddListener([this, i] { ++grants[i]; });
            iaps.push_back(&iap);
            // The position in this list is the index that InitiatePurchase and GetPrice take: 0 is
            // noads, 1 gems, 2 vip.
            controller->iaps.push_back(&iap);
        }
        // The controller is activated first, so it is already running when the products start.
        holder.SetActive(true);
        for (IAP* iap : iaps) iap->gameObject().SetActive(true);
    }
    bool UntilReady() {
        return TickUntil([&] { return controller->Ready(); });
    }
    // A product that was never bought has no entry and reads as 0.
    int Flag(const std::string& product) const {
        return engine::PlayerPrefs::GetInt(game::PrefsKeys::IapBought(product), 0);
    }
    bool Blocked() const { return controller->block->activeSelf(); }

    testing::TempDir data;
    IAPController* controller = nullptr;
    std::vector<IAP*> iaps;
    std::vector<int> grants;
};

struct PurchaseCase {
    const char* name;
    std::function<void(engine::StoreScript&)> script;
    int index;  // into iaps
    std::vector<int> grants;
    int complete;  // Complete answers for the product
    int flag;      // the stored flag of noads afterwards
};

class PurchaseTable : public IAPTest, public ::testing::WithParamInterface<PurchaseCase> {};

// Runs one purchase per row against its own script, then repeats with gems to show that the
// controller is free again.
TEST_P(PurchaseTable, AnswersGrantOnlyACheckedReceiptAndAlwaysFreeTheNextPurchase) {
    const PurchaseCase& c = GetParam();
    engine::StoreScript script = ThreeProducts();
    if (c.script) c.script(script);
    Build(script);
    ASSERT_TRUE(UntilReady());
    controller->InitiatePurchase(c.index);
    // Noted before any frame runs, because a quick answer would already have cleared the flag by
    // the time of the checks.
    const bool started = controller->purchaseInProgress;
    Tick(5);
    EXPECT_EQ(grants, c.grants);
    EXPECT_FALSE(controller->purchaseInProgress);
    EXPECT_FALSE(Blocked());
    // An index outside the list has no product to ask about, so noads is checked instead, and it
    // must have no Complete answer.
    const std::string id = c.index >= 0 && c.index < 3 ? iaps[c.index]->iapName : "noads";
    EXPECT_EQ(Store::CountAnswers(id, PurchaseProcessingResult::Complete), c.complete);
    EXPECT_EQ(Flag("noads"), c.flag);
    // Whatever happened, the next purchase goes through.
    if (started || c.index == 1) {
        // Takes the failures and forged receipts out of the script while keeping its products, so
        // the next purchase gets an ordinary answer.
        engine::StoreScript fresh = Store::Script();
        fresh.purchases.clear();
        fresh.forgedReceipts.clear();
        Store::SetScript(fresh);
        controller->InitiatePurchase(1);
        Tick(3);
        // At least one and not exactly one: in the consumable row gems was already granted before
        // this purchase.
        EXPECT_GE(grants[1], 1);
    }
}

// Each row gives the script change, the index, the grants for noads, gems and vip, the Complete
// answers and the noads flag. In "ok", index 0 gives {1, 0, 0}, one Complete and flag 1; buying
// gems also gives one Complete but leaves the noads flag at 0.
INSTANTIATE_TEST_SUITE_P(
    Purchases, PurchaseTable,
    ::testing::Values(
        PurchaseCase{"ok", {}, 0, {1, 0, 0}, 1, 1}, PurchaseCase{"consumable", {}, 1, {0, 1, 0}, 1, 0},
        PurchaseCase{"subscription", {}, 2, {0, 0, 1}, 1, 0},
        PurchaseCase{
            "failed",
            [](auto& s) {
                s.purchases["noads"] = {Answer::Failed, engine::PurchaseFailureReason::UserCancelled};
            },
            0,
            {0, 0, 0},
            0,
            0},
        PurchaseCase{
            "deferredThenOk", [](auto& s) { s.purchases["noads"] = {Answer::Deferred}; }, 0, {1, 0, 0}, 1, 1},
        PurchaseCase{"forgedReceipt", [](auto& s) { s.forgedReceipts = {"noads"}; }, 0, {0, 0, 0}, 0, 0},
        PurchaseCase{"unavailable", [](auto& s) { s.products[0].available = false; }, 0, {0, 0, 0}, 0, 0},
        PurchaseCase{
            "notSoldByTheStore", [](auto& s) { s.products.erase(s.products.begin()); }, 0, {0, 0, 0}, 0, 0},
        PurchaseCase{"negativeIndex", {}, -1, {0, 0, 0}, 0, 0},
        PurchaseCase{"pastTheList", {}, 3, {0, 0, 0}, 0, 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(IAPTest, AForgedReceiptIsLeftPendingWithAnErrorNamingTheProduct) {
    engine::StoreScript script = ThreeProducts();
    script.forgedReceipts = {"noads"};
    Build(script);
    ASSERT_TRUE(UntilReady());
    // Capturing starts once the store is ready, so the error found below comes from the purchase
    // and not from initialisation.
    engine::LogCapture log;
    controller->InitiatePurchase(0);
    Tick(3);
    // Pending tells the store to keep the purchase, which is why noads is still in its list on the
    // next line.
    EXPECT_EQ(Store::CountAnswers("noads", PurchaseProcessingResult::Pending), 1);
    EXPECT_EQ(Store::Pending(), std::vector<std::string>{"noads"});
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "receipt of noads was rejected"));
}

TEST_F(IAPTest, AStoreInAnotherOrderSellsAndPricesTheEntryPressed) {
    engine::StoreScript script = ThreeProducts();
    // The store now lists vip first and noads last. Matching by position would price the first
    // entry at $4.99 instead of $2.99 and sell the wrong product.
    std::reverse(script.products.begin(), script.products.end());
    Build(script);
    ASSERT_TRUE(UntilReady());
    Tick();
    EXPECT_EQ(iaps[0]->price(), "$2.99");
    EXPECT_EQ(iaps[0]->lblPrice->text(), "$2.99");
    EXPECT_EQ(iaps[2]->price(), "$4.99");
    EXPECT_EQ(controller->GetPrice(1), "$0.99");
    // Index 3 is one past the list and -1 is before it; both give an empty text.
    EXPECT_EQ(controller->GetPrice(3), "");
    EXPECT_EQ(controller->GetPrice(-1), "");
    iaps[0]->Buy();
    Tick(3);
    EXPECT_EQ(grants, (std::vector<int>{1, 0, 0}));
    EXPECT_EQ(Store::Owned(), std::vector<std::string>{"noads"});
}

TEST_F(IAPTest, PricesShowADashUntilTheStoreIsReadyAndStayThatWayWhenItFails) {
    engine::StoreScript script = ThreeProducts();
    script.initFailure = engine::InitializationFailureReason::NoProductsAvailable;
    Build(script);
    // Read straight after Build, before any frame, so this is the text a product shows while the
    // store is still starting.
    EXPECT_EQ(iaps[0]->lblPrice->text(), "-");
    Tick(10);
    EXPECT_FALSE(controller->Ready());
    EXPECT_EQ(iaps[0]->lblPrice->text(), "-");
    controller->InitiatePurchase(0);
    // The refusal leaves neither the purchase flag nor the blocker set; otherwise the player would
    // be locked out by a store that never started.
    EXPECT_FALSE(controller->purchaseInProgress);
    EXPECT_FALSE(Blocked());
}

TEST_F(IAPTest, AnUnansweredPurchaseFreesTheNextAtTheTimeoutAndALateAnswerStillGrantsOnce) {
    engine::StoreScript script = ThreeProducts();
    script.purchases["noads"] = {Answer::Never};
    Build(script);
    ASSERT_TRUE(UntilReady());
    controller->InitiatePurchase(0);
    EXPECT_TRUE(Blocked());
    controller->InitiatePurchase(1);  // refused: one at a time
    Tick(2);
    // Only noads reached the store, so the request for gems was turned away by the controller.
    EXPECT_EQ(Store::Held(), std::vector<std::string>{"noads"});
    // The blocker goes after 5 s of real time, the purchase flag after the timeout.
    Tick(int(4.9 / 0.02));
    EXPECT_TRUE(Blocked());
    Tick(10);
    EXPECT_FALSE(Blocked());
    EXPECT_TRUE(controller->purchaseInProgress);
    // Brings the total to a little over 60 s, by which time the purchase flag has been cleared
    // without any answer.
    Tick(int(55.5 / 0.02));
    EXPECT_FALSE(controller->purchaseInProgress);
    EXPECT_EQ(grants, (std::vector<int>{0, 0, 0}));
    // The late answer arrives when no purchase is marked as running. The grant must depend on the
    // receipt and not on that flag, or a paid product would be lost.
    Store::Release("noads");
    Tick(3);
    EXPECT_EQ(grants, (std::vector<int>{1, 0, 0}));
    EXPECT_EQ(Flag("noads"), 1);
    EXPECT_EQ(Store::CountAnswers("noads", PurchaseProcessingResult::Complete), 1);
}

TEST_F(IAPTest, APurchaseWhoseProductWasDestroyedStaysPendingAndIsGrantedAtTheNextInitialisation) {
    engine::StoreScript script = ThreeProducts();
    // The delay leaves time to destroy the product between the request and the answer.
    script.answerDelaySeconds = 0.05;
    Build(script);
    ASSERT_TRUE(UntilReady());
    engine::LogCapture log;
    controller->InitiatePurchase(0);
    engine::DestroyImmediate(iaps[0]->gameObject());
    ASSERT_TRUE(WaitFor([] { return !Store::Answers().empty(); }));
    // With nobody to receive the grant, answering Complete would use up the purchase for nothing;
    // Pending keeps it for later.
    EXPECT_EQ(Store::CountAnswers("noads", PurchaseProcessingResult::Pending), 1);
    EXPECT_EQ(Flag("noads"), 0);
    EXPECT_FALSE(controller->purchaseInProgress);
    EXPECT_FALSE(Blocked());
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "noads matches no product"));

    // The next scene knows the product.
    engine::DestroyImmediate(controller->gameObject());
    // The first product was already destroyed above, so only the other two are removed.
    for (IAP* iap : {iaps[1], iaps[2]}) engine::DestroyImmediate(iap->gameObject());
    engine::StoreScript again = ThreeProducts();
    // Build replaces the script but does not reset the store, so the pending noads purchase is
    // still there for the new controller.
    Build(again);
    ASSERT_TRUE(UntilReady());
    Tick(2);
    // Its receipt grants it in the owned check, then its delivery completes it.
    EXPECT_EQ(grants, (std::vector<int>{2, 0, 0}));
    EXPECT_EQ(Flag("noads"), 1);
    EXPECT_EQ(Store::CountAnswers("noads", PurchaseProcessingResult::Complete), 1);
    EXPECT_TRUE(Store::Pending().empty());
}

TEST_F(IAPTest, ARequestDuringAPurchaseOrARestoreIsIgnored) {
    engine::StoreScript script = ThreeProducts();
    // Long enough for the second request to arrive while the first is still open.
    script.answerDelaySeconds = 0.2;
    Build(script);
    ASSERT_TRUE(UntilReady());
    controller->InitiatePurchase(1);
    controller->InitiatePurchase(0);
    ASSERT_TRUE(WaitFor([&] { return !controller->purchaseInProgress; }));
    Tick(3);
    // Only gems was granted: the request for noads was dropped, not queued until the first had
    // finished.
    EXPECT_EQ(grants, (std::vector<int>{0, 1, 0}));
    controller->RestorePurchases();
    EXPECT_TRUE(controller->restoring);
    // Purchases are held back during a restore just as they are during another purchase.
    controller->InitiatePurchase(0);
    EXPECT_FALSE(controller->purchaseInProgress);
    ASSERT_TRUE(WaitFor([&] { return !controller->restoring; }));
    controller->InitiatePurchase(0);
    EXPECT_TRUE(controller->purchaseInProgress);
}

TEST_F(IAPTest, AnOwnedProductReplaysBeforeTheStoreAnswersAndAgainOnItsReceipt) {
    // Stored before Build, so the product finds its flag as it would after a restart.
    engine::PlayerPrefs::SetInt(game::PrefsKeys::IapBought("noads"), 1);
    engine::StoreScript script = ThreeProducts();
    script.owned = {"noads", "vip"};
    script.pending = {"gems"};
    Build(script);
    EXPECT_EQ(grants, (std::vector<int>{1, 0, 0}));  // from the stored flag, before any answer
    ASSERT_TRUE(UntilReady());
    Tick(2);
    // Past this point the owned products' receipts have been looked at, so the counts below are
    // final for them.
    EXPECT_TRUE(controller->receiptsReady());
    // The receipts grant noads and vip again; the pending consumable only once, on delivery.
    EXPECT_EQ(grants, (std::vector<int>{2, 1, 1}));
    EXPECT_EQ(Store::CountAnswers("gems", PurchaseProcessingResult::Complete), 1);
    EXPECT_TRUE(Store::Pending().empty());
}

TEST_F(IAPTest, AnOwnedFlagWithoutAReceiptIsKeptAndAForgedOwnedReceiptGrantsNothing) {
    engine::PlayerPrefs::SetInt(game::PrefsKeys::IapBought("noads"), 1);
    engine::StoreScript script = ThreeProducts();
    script.owned = {"vip"};
    // The receipt of vip is forged, so being listed as owned is not enough to grant it.
    script.forgedReceipts = {"vip"};
    Build(script);
    ASSERT_TRUE(UntilReady());
    Tick(2);
    EXPECT_EQ(grants, (std::vector<int>{1, 0, 0}));
    // A store that reports no receipt must not take back a product that the player has already
    // been given.
    EXPECT_EQ(Flag("noads"), 1);
}

struct RestoreCase {
    const char* name;
    // True and false are the store's two answers to a restore; the empty value stands for the
    // "noRestore" row, which must end like a failure.
    std::optional<bool> restore;
    int grants;
    const char* line;
};

class RestoreTable : public IAPTest, public ::testing::WithParamInterface<RestoreCase> {};

// Whatever the outcome, the restoring flag has to clear, because purchases are refused for as long
// as it is set.
TEST_P(RestoreTable, RestoringClearsWhenTheStoreAnswersEitherWay) {
    const RestoreCase& c = GetParam();
    engine::StoreScript script = ThreeProducts();
    script.owned = {"noads"};
    script.restore = c.restore;
    Build(script, true);
    controller->RestorePurchases();  // refused before the store is ready
    EXPECT_FALSE(controller->restoring);
    ASSERT_TRUE(UntilReady());
    Tick();
    // The owned noads has already been granted at start-up, so only the difference from this count
    // belongs to the restore.
    const int before = grants[0];
    engine::LogCapture log;
    controller->RestorePurchases();
    Tick(3);
    EXPECT_FALSE(controller->restoring);
    EXPECT_EQ(grants[0] - before, c.grants);
    EXPECT_TRUE(log.Contains(engine::LogLevel::Info, c.line));
}

INSTANTIATE_TEST_SUITE_P(Restore, RestoreTable,
                         ::testing::Values(RestoreCase{"ok", true, 1, "Restoration process ok"},
                                           RestoreCase{"failed", false, 0, "Restoration process failed"},
                                           RestoreCase{"noRestore", std::nullopt, 0,
                                                       "Restoration process failed"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(IAPTest, EachInitialisationFailureWritesItsReasonLine) {
    const std::pair<engine::InitializationFailureReason, const char*> cases[] = {
        {engine::InitializationFailureReason::PurchasingUnavailable, "Billing disabled!"},
        {engine::InitializationFailureReason::NoProductsAvailable, "No products available for purchase!"},
        {engine::InitializationFailureReason::AppNotKnown,
         "Is your App correctly uploaded on the relevant publisher console?"},
        {engine::InitializationFailureReason::Other, nullptr}};
    for (const auto& [reason, line] : cases) {
        SCOPED_TRACE(engine::InitializationFailureReasonName(reason));
        // From the second case on, the previous scene is removed first; a controller still alive
        // would make the new one give way to it.
        if (controller) {
            engine::DestroyImmediate(controller->gameObject());
            for (IAP* iap : iaps) engine::DestroyImmediate(iap->gameObject());
        }
        Store::Reset();
        engine::StoreScript script = ThreeProducts();
        script.initFailure = reason;
        // Set up before Build, so that lines written during activation are caught as well.
        engine::LogCapture log;
        Build(script, true);
        Tick(3);
        const auto lines = log.Messages(engine::LogLevel::Info);
        // The failure line comes first, then "Configuring 3" with the number of products, then the
        // reason. The assertions make sure that a line exists before it is read.
        const auto at = std::find(lines.begin(), lines.end(), "Billing failed to initialize!");
        ASSERT_NE(at, lines.end());
        ASSERT_LT(at + 1, lines.end());
        EXPECT_EQ(*(at + 1), "Configuring 3");
        if (line) {
            ASSERT_LT(at + 2, lines.end());
            EXPECT_EQ(*(at + 2), line);
        } else {
            // The reason Other has no text of its own, so "Configuring 3" must be the last line.
            EXPECT_EQ(at + 2, lines.end());
        }
    }
}

TEST_F(IAPTest, WithLogOnNoLineOrConsoleHoldsAReceipt) {
    engine::StoreScript script = ThreeProducts();
    script.owned = {"noads"};
    // Starts before Build so that the lines from initialisation are searched too.
    engine::LogCapture log;
    Build(script, true);
    controller->console = &Make("Console").AddComponent<engine::Text>();
    ASSERT_TRUE(UntilReady());
    controller->InitiatePurchase(1);
    Tick(3);
    // The one grant of noads comes from its receipt, since no flag was stored; the one of gems
    // comes from the purchase.
    ASSERT_EQ(grants, (std::vector<int>{1, 1, 0}));
    EXPECT_TRUE(log.Contains(engine::LogLevel::Info, "[CheckBuyedProducts]"));
    EXPECT_TRUE(log.Contains(engine::LogLevel::Info, "0) noads\nNonConsumable\nreceipt\nNo adverts - $2.99"));
    EXPECT_TRUE(log.Contains(engine::LogLevel::Info, "1) gems\nConsumable\nno receipt\nGems - $0.99"));
    std::vector<std::string> texts;
    // Collects lines of every level, not just Info, and the console text joins them below, so a
    // receipt written to any of these is found.
    for (const auto& line : log.Lines()) texts.push_back(line.message);
    texts.push_back(controller->console->text());
    EXPECT_NE(controller->console->text().find("Purchase OK: gems"), std::string::npos);
    for (const auto& text : texts) {
        EXPECT_EQ(text.find("TransactionID"), std::string::npos) << text;
        EXPECT_EQ(text.find("proof"), std::string::npos) << text;
    }
    controller->ClearConsole();
    EXPECT_EQ(controller->console->text(), "");
}

TEST_F(IAPTest, TheFlagIsOnDiskWhenTheStoreRecordsComplete) {
    engine::StoreScript script = ThreeProducts();
    script.answerDelaySeconds = 0.05;
    Build(script);
    ASSERT_TRUE(UntilReady());
    controller->InitiatePurchase(0);
    EXPECT_TRUE(Blocked());
    // Waits for the moment the store has Complete. From then on it no longer redelivers the
    // purchase, so a flag saved only later could be lost if the game stopped in between.
    ASSERT_TRUE(
        WaitFor([] { return Store::CountAnswers("noads", PurchaseProcessingResult::Complete) == 1; }));
    // Read back from the file, as the next start would.
    engine::PlayerPrefs::Close();
    engine::PlayerPrefs::Open(data.path() / "prefs.json");
    EXPECT_EQ(Flag("noads"), 1);
    EXPECT_FALSE(Blocked());
}

TEST_F(IAPTest, InstanceFindsTheSceneControllerOrMakesOneInitialised) {
    Store::SetScript(ThreeProducts());
    // No controller was placed in the scene, so this call has to make one and initialise it before
    // returning.
    IAPController& made = IAPController::Instance();
    EXPECT_EQ(made.gameObject().name, "IAPController");
    EXPECT_TRUE(made.initialised);
    // Comparing addresses shows that a second call returns the same controller and does not make
    // another.
    EXPECT_EQ(&IAPController::Instance(), &made);
    // A second controller gives way to the first.
    engine::Ref<IAPController> second = &Make("Another").AddComponent<IAPController>();
    Tick();
    // The newcomer is gone after one frame, which leaves the reference empty, and Instance still
    // returns the first.
    EXPECT_FALSE(second);
    EXPECT_EQ(&IAPController::Instance(), &made);
}

TEST_F(IAPTest, NoAdsHidesAndShowsItsObjects) {
    engine::GameObject& button = Make("Button");
    engine::GameObject& badge = Make("Badge");
    // Starts hidden, so that being active at the end can only come from NoAds.
    badge.SetActive(false);
    game::IAPNoAds& noAds = Make("NoAds").AddComponent<game::IAPNoAds>();
    noAds.toHide = {&button};
    noAds.toShow = {&badge};
    engine::LogCapture log;
    noAds.NoAds();
    noAds.NoAds();  // runs at every start and again on the receipt
    EXPECT_TRUE(game::IAPNoAds::noAds);
    // Existing can return null, so the test stops here before the next line uses the result.
    ASSERT_NE(game::AdsController::Existing(), nullptr);
    EXPECT_TRUE(game::AdsController::Existing()->IsNoAds());
    EXPECT_FALSE(button.activeSelf());
    EXPECT_TRUE(badge.activeSelf());
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "NoAds"));
}

}  // namespace
}  // namespace stash
