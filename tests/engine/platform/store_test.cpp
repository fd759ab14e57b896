/*
 * Runs the scripted store through a whole purchase cycle: initialisation, buying, pending and
 * confirmed answers, restoring, and bad input files. A test installs a script, registers a
 * listener with two products and ticks the world, since the store's answers reach the listener
 * during a frame. The listener keeps what it was told and gives back the answer the test chose.
 * Ownership lives in a ledger file under the data folder, which is why the fixture uses a
 * temporary folder and resets the store on both sides of a test.
 */
#include "engine/platform/store.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <thread>

#include "engine/core/log.h"
#include "engine/core/paths.h"
#include "engine/platform/application.h"
#include "tests/support/world_fixture.h"

namespace stash {
namespace {

using engine::PurchaseProcessingResult;
using engine::Store;

// Records what the store tells it, and on which thread.
class RecordingListener : public engine::StoreListener {
  public:
    void OnInitialized(engine::StoreController& c, engine::StoreExtensions& e) override {
        controller = &c;
        extensions = &e;
        // Once false the flag stays false, so a single call on a wrong thread is still visible at
        // the end.
        onMainThread = onMainThread && engine::Application::IsMainThread();
    }
    void OnInitializeFailed(engine::InitializationFailureReason reason) override { failure = reason; }
    PurchaseProcessingResult ProcessPurchase(const engine::Product& product) override {
        onMainThread = onMainThread && engine::Application::IsMainThread();
        // Keeps a copy, so tests can look at the product, and confirm it, after the callback has
        // returned.
        delivered.push_back(product);
        return answer;
    }
    void OnPurchaseFailed(const engine::Product& product, engine::PurchaseFailureReason reason) override {
        failed.emplace_back(product.definition.id, reason);
    }
    // Both pointers stay null until the store has initialised, so a test must tick or wait before
    // using them.
    engine::StoreController* controller = nullptr;
    engine::StoreExtensions* extensions = nullptr;
    // Stays empty unless initialisation failed, which keeps no failure apart from any real reason.
    std::optional<engine::InitializationFailureReason> failure;
    std::vector<engine::Product> delivered;
    std::vector<std::pair<std::string, engine::PurchaseFailureReason>> failed;
    // Read at the moment of delivery, so a test that wants Pending has to set it before the frame
    // that delivers.
    PurchaseProcessingResult answer = PurchaseProcessingResult::Complete;
    bool onMainThread = true;
};

// Gives each test a store that starts from an empty data folder. The folder is a member and is
// deleted only after TearDown has reset the store.
class StoreTest : public testing::WorldTest {
  public:
    void SetUp() override {
        WorldTest::SetUp();
        // The folder comes before the reset, so the store doesn't pick up a ledger from an earlier
        // test.
        engine::Paths::SetDataDir(data.path());
        Store::Reset();
    }
    void TearDown() override {
        Store::Reset();
        WorldTest::TearDown();
    }
    static engine::StoreScript Script() {
        engine::StoreScript script;
        // Lists b before a, the reverse of the order in Initialize, so a test can tell which side
        // decides the order.
        script.products = {{"b", "B", "", "USD", 1, "$1.00"}, {"a", "A", "", "USD", 2, "$2.00"}};
        return script;
    }
    void Initialize(std::shared_ptr<RecordingListener>& listener) {
        // Each call makes a new listener: its lists are empty again and its answer is back to
        // Complete. Whatever a test set on the old one has to be set again.
        listener = std::make_shared<RecordingListener>();
        engine::ConfigurationBuilder builder;
        builder.AddProduct("a", engine::ProductType::NonConsumable);
        builder.AddProduct("b", engine::ProductType::Consumable);
        Store::Initialize(listener, builder);
    }
    void Write(const std::string& name, const std::string& text) {
        // Opening a stream does not create folders, and the failed write would pass unnoticed.
        std::filesystem::create_directories((data.path() / name).parent_path());
        std::ofstream(data.path() / name) << text;
    }
    testing::TempDir data;
};

TEST_F(StoreTest, AnswersFromItsThreadReachTheListenerOnTheMainThreadInTheStoresOrder) {
    engine::StoreScript script = Script();
    // Separate delays for initialising and for answering a purchase make both travel from the
    // store's thread to the main one.
    script.initDelaySeconds = 0.05;
    script.answerDelaySeconds = 0.05;
    Store::SetScript(script);
    std::shared_ptr<RecordingListener> listener;
    Initialize(listener);
    Tick(2);
    EXPECT_EQ(listener->controller, nullptr);
    ASSERT_TRUE(WaitFor([&] { return listener->controller != nullptr; }));
    ASSERT_EQ(listener->controller->all().size(), 2u);
    // The script's order wins over the builder's, so b comes first. The type of a, checked next,
    // was given only to the builder.
    EXPECT_EQ(listener->controller->all()[0].definition.id, "b");
    EXPECT_EQ(listener->controller->all()[1].definition.type, engine::ProductType::NonConsumable);
    listener->controller->InitiatePurchase("a");
    // Bought right after a, but not in the script: it ends in a failure callback and not in a
    // delivery.
    listener->controller->InitiatePurchase("missing");
    ASSERT_TRUE(WaitFor([&] { return !listener->delivered.empty() && !listener->failed.empty(); }));
    EXPECT_TRUE(listener->onMainThread);
    EXPECT_EQ(listener->failed[0].second, engine::PurchaseFailureReason::ProductUnavailable);
    const engine::Product& bought = listener->delivered[0];
    // A receipt holds for one app and one product together; changing either, or passing an empty
    // object, makes it invalid.
    EXPECT_TRUE(Store::ValidateReceipt(bought.receipt, engine::Application::identifier(), "a"));
    EXPECT_FALSE(Store::ValidateReceipt(bought.receipt, engine::Application::identifier(), "b"));
    EXPECT_FALSE(Store::ValidateReceipt(bought.receipt, "other.app", "a"));
    EXPECT_FALSE(Store::ValidateReceipt("{}", engine::Application::identifier(), "a"));
    EXPECT_EQ(Store::Owned(), std::vector<std::string>{"a"});
    EXPECT_TRUE(listener->controller->WithID("a")->hasReceipt);
}

TEST_F(StoreTest, APendingAnswerIsDeliveredAgainAtEachInitialisationUntilConfirmed) {
    Store::SetScript(Script());
    std::shared_ptr<RecordingListener> listener;
    Initialize(listener);
    Tick();
    // Set after initialisation and before the purchase is answered, because the new listener would
    // otherwise reply Complete.
    listener->answer = PurchaseProcessingResult::Pending;
    listener->controller->InitiatePurchase("b");
    Tick();
    ASSERT_EQ(listener->delivered.size(), 1u);
    for (int start = 0; start < 2; ++start) {
        Initialize(listener);
        // Initialize has just replaced the listener, so Pending is set again before the tick that
        // delivers.
        listener->answer = PurchaseProcessingResult::Pending;
        Tick();
        // The list belongs to the new listener, so 1 means exactly one delivery for this start.
        ASSERT_EQ(listener->delivered.size(), 1u);
        EXPECT_EQ(listener->delivered[0].definition.id, "b");
    }
    listener->controller->ConfirmPendingPurchase(listener->delivered[0]);
    EXPECT_TRUE(Store::Pending().empty());
    // One Pending from the purchase and one from each of the two restarts make 3. The confirmation
    // counts as the single Complete, though ProcessPurchase never returned it.
    EXPECT_EQ(Store::CountAnswers("b", PurchaseProcessingResult::Pending), 3);
    EXPECT_EQ(Store::CountAnswers("b", PurchaseProcessingResult::Complete), 1);
    Initialize(listener);
    Tick();
    EXPECT_TRUE(listener->delivered.empty());
}

TEST_F(StoreTest, TheLedgerLetsAFreshDataFolderRestore) {
    engine::StoreScript script = Script();
    script.ledger = "account/ledger.json";
    Store::SetScript(script);
    std::shared_ptr<RecordingListener> listener;
    Initialize(listener);
    Tick();
    listener->controller->InitiatePurchase("a");
    Tick();
    ASSERT_TRUE(std::filesystem::exists(data.path() / "account/ledger.json"));
    // Another install on the same account: the ledger, not this folder's receipt.
    testing::TempDir other;
    // copy_file does not create the folder it copies into.
    std::filesystem::create_directories(other.path() / "account");
    std::filesystem::copy_file(data.path() / "account/ledger.json", other.path() / "account/ledger.json");
    // The folder is switched before the reset and the script is installed again after it, so the
    // store opens the copied ledger at the same relative path.
    engine::Paths::SetDataDir(other.path());
    Store::Reset();
    Store::SetScript(script);
    Initialize(listener);
    Tick();
    // Owning a in the ledger is not enough: initialising neither delivers it nor gives it a
    // receipt until a restore is asked for.
    EXPECT_TRUE(listener->delivered.empty());
    EXPECT_FALSE(listener->controller->WithID("a")->hasReceipt);
    bool restored = false;
    listener->extensions->RestoreTransactions([&](bool ok) { restored = ok; });
    Tick();
    EXPECT_TRUE(restored);
    // A restored product arrives through ProcessPurchase like a new one, so the game needs no
    // separate path to grant it.
    ASSERT_EQ(listener->delivered.size(), 1u);
    EXPECT_EQ(listener->delivered[0].definition.id, "a");
    EXPECT_TRUE(listener->controller->WithID("a")->hasReceipt);
    // The other folder is deleted when the test returns, before TearDown resets the store, so the
    // fixture's folder is put back first.
    engine::Paths::SetDataDir(data.path());
}

TEST_F(StoreTest, ACorruptLedgerIsSetAsideWithAnErrorAndTheStoreStartsEmpty) {
    // Valid JSON of the wrong shape: the product is a number where the store wants an id. The
    // script names no ledger, so this is the default place.
    Write("standins/store-ledger.json", "{\"owned\": [{\"product\": 3}]}");
    engine::LogCapture log;
    Store::SetScript(Script());
    EXPECT_TRUE(Store::Owned().empty());
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "store-ledger.json"));
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "/owned/0"));
    bool setAside = false;
    // The end of the new name is not fixed, so only the part up to the dash is compared. The bad
    // file is renamed, not deleted, and its contents can still be examined.
    for (const auto& entry : std::filesystem::directory_iterator(data.path() / "standins"))
        setAside = setAside || entry.path().filename().string().starts_with("store-ledger.json.corrupt-");
    EXPECT_TRUE(setAside);
}

TEST_F(StoreTest, ABadScriptNamesFileAndPathAndTheStoreFailsToInitialise) {
    // Array positions are part of the path, so /products/0/price is the price of the first
    // product. The ledger case is refused because it climbs out of the data folder.
    const std::pair<const char*, const char*> cases[] = {
        {"not json", "/: not JSON"},
        {R"({"products": [{"id": "a", "price": 1e999}]})",
         "/: not JSON: a number out of range at line 1, column 36"},
        {R"({"products": [{"id": "a", "price": "cheap"}]})", "/products/0/price"},
        {R"({"purchases": {"a": "maybe"}})", "/purchases/a"},
        {R"({"restore": 3})", "/restore"},
        {R"({"ledger": "../../elsewhere.json"})", "/ledger"},
        {R"({"colour": "red"})", "/colour: unknown key"}};
    for (const auto& [text, path] : cases) {
        SCOPED_TRACE(text);
        // Drops the state of the previous case, so each failure comes from its own script.
        Store::Reset();
        Write("store.json", text);
        engine::LogCapture log;
        Store::LoadScript(data.path() / "store.json");
        EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "store.json"));
        EXPECT_TRUE(log.Contains(engine::LogLevel::Error, path));
        std::shared_ptr<RecordingListener> listener;
        Initialize(listener);
        Tick();
        // A bad script does not throw on loading; the game hears of it through the normal failure
        // callback. An empty failure is unequal to Other, so a callback that did not come fails
        // here as well.
        EXPECT_EQ(listener->failure, engine::InitializationFailureReason::Other);
    }
}

TEST_F(StoreTest, TheShippedScriptSellsTheNoAdsProduct) {
    // Reads the script the game ships with, so changing its product or price means changing the
    // values below too.
    const auto file = engine::Paths::ContentDir() / "settings" / "store.json";
    engine::LogCapture log;
    Store::LoadScript(file);
    EXPECT_EQ(log.Count(engine::LogLevel::Error), 0u);
    const engine::StoreScript script = Store::Script();
    ASSERT_FALSE(script.initFailure);
    ASSERT_EQ(script.products.size(), 1u);
    EXPECT_EQ(script.products[0].id, "noads");
    EXPECT_EQ(script.products[0].currency, "USD");
    EXPECT_DOUBLE_EQ(script.products[0].price, 2.99);
    // The shown text and the numeric price are separate entries and nothing here derives one from
    // the other, so they have to be changed together.
    EXPECT_EQ(script.products[0].priceText, "$2.99");
}

}  // namespace
}  // namespace stash
