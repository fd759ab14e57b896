#pragma once
// The purchase store the game sells through, and the stand-in that plays it. The game configures
// its products, initialises the store with a listener and is answered later: initialised with a
// controller and the store's extensions, or failed with a reason. Purchases are answered through
// the listener; a purchase the listener answers Pending stays pending and is delivered again at
// each initialisation until it is confirmed. Every answer reaches the listener on the main thread
// (Application::RunOnMainThread), whichever thread the store answered from.
//
// The stand-in is scripted by tests and settings/store.json: the products in the store's own
// order, the initialisation outcome, the answer to each product's purchase, delays (wall-clock,
// on a thread of its own), owned and pending purchases at start, forged receipts and the restore
// result. It keeps owned and pending purchases in a ledger file in the data folder, as a store
// keeps them in the player's account, so that a fresh data folder can restore them; the receipts
// of this install (standins/store-receipt.json) hold only what was bought or restored here.
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace engine {

enum class ProductType { Consumable = 0, NonConsumable = 1, Subscription = 2 };
enum class InitializationFailureReason { PurchasingUnavailable, NoProductsAvailable, AppNotKnown, Other };
enum class PurchaseFailureReason {
    PurchasingUnavailable,
    ExistingPurchasePending,
    ProductUnavailable,
    SignatureInvalid,
    UserCancelled,
    PaymentDeclined,
    DuplicateTransaction,
    Unknown
};
enum class PurchaseProcessingResult { Complete, Pending };

const char* ProductTypeName(ProductType type);
const char* InitializationFailureReasonName(InitializationFailureReason reason);
const char* PurchaseFailureReasonName(PurchaseFailureReason reason);

struct ProductDefinition {
    std::string id;
    ProductType type = ProductType::Consumable;
};

struct ProductMetadata {
    std::string localizedTitle;
    std::string localizedDescription;
    std::string isoCurrencyCode;
    double localizedPrice = 0;
    std::string localizedPriceString;
};

struct Product {
    ProductDefinition definition;
    ProductMetadata metadata;
    bool availableToPurchase = true;
    bool hasReceipt = false;
    std::string receipt;  // empty without one
    std::string transactionID;
};

class ConfigurationBuilder {
  public:
    void AddProduct(std::string id, ProductType type);
    const std::vector<ProductDefinition>& products() const { return products_; }

  private:
    std::vector<ProductDefinition> products_;
};

class StoreController;
class StoreExtensions;
struct StoreAccess;

// The game's side of the store. Every call comes on the main thread.
class StoreListener {
  public:
    virtual ~StoreListener() = default;
    virtual void OnInitialized(StoreController& controller, StoreExtensions& extensions) = 0;
    virtual void OnInitializeFailed(InitializationFailureReason reason) = 0;
    virtual PurchaseProcessingResult ProcessPurchase(const Product& product) = 0;
    virtual void OnPurchaseFailed(const Product& product, PurchaseFailureReason reason) = 0;
};

class StoreController {
  public:
    // The configured products the store knows, in the store's order.
    const std::vector<Product>& all() const { return products_; }
    const Product* WithID(const std::string& id) const;
    // Answered through the listener: ProcessPurchase, OnPurchaseFailed, or first the deferred
    // listener. A product the store does not offer fails with ProductUnavailable.
    void InitiatePurchase(const std::string& productId);
    // Completes a purchase the listener answered Pending.
    void ConfirmPendingPurchase(const Product& product);

  private:
    friend struct StoreAccess;
    std::vector<Product> products_;
};

class StoreExtensions {
  public:
    void SetDeferredPurchaseListener(std::function<void(const Product&)> listener);
    // Whether this store has a restore operation at all.
    bool HasRestore() const;
    // Delivers every owned non-consumable and subscription again through ProcessPurchase, then
    // calls back true or false (on the main thread). Without a restore operation, nothing happens.
    void RestoreTransactions(std::function<void(bool)> callback);
};

// What the stand-in is told to do.
struct StoreProductScript {
    std::string id;
    std::string title, description, currency;
    double price = 0;
    std::string priceText;
    bool available = true;
};

struct StorePurchaseScript {
    enum class Answer { Ok, Failed, Deferred, Never };
    Answer answer = Answer::Ok;
    PurchaseFailureReason reason = PurchaseFailureReason::Unknown;
};

struct StoreScript {
    std::vector<StoreProductScript> products;  // the store's order
    std::optional<InitializationFailureReason> initFailure;
    // Answers to initialisation, purchases and restores come this late, from the stand-in's thread.
    double initDelaySeconds = 0;
    double answerDelaySeconds = 0;
    std::map<std::string, StorePurchaseScript> purchases;  // by product; absent: ok
    std::vector<std::string> owned, pending;               // added to the ledger at start
    std::vector<std::string> forgedReceipts;               // products whose receipts fail the check
    std::optional<bool> restore = true;                    // nullopt: the store has no restore
    std::string ledger = "standins/store-ledger.json";     // in the data folder
};

// One Complete or Pending answer of the listener.
struct StoreAnswer {
    std::string product;
    std::string transaction;
    PurchaseProcessingResult result;
};

class Store {
  public:
    // Sends the configuration; the listener is answered later, on the main thread, while it lives.
    static void Initialize(std::weak_ptr<StoreListener> listener, const ConfigurationBuilder& builder);

    static StoreScript Script();
    // Takes a script and reads the ledger it names (a corrupt one is set aside).
    static void SetScript(StoreScript script);
    // Reads the script from `file`; a missing file gives the defaults. A file that does not parse
    // or holds an unknown key or a wrong kind of value gets an error line naming the file and the
    // JSON path, and a script whose initialisation fails (Other).
    static void LoadScript(const std::filesystem::path& file);
    static std::optional<StoreScript> ParseScript(const std::string& text, const std::string& display);

    // Every Complete and Pending answer, oldest first.
    static std::vector<StoreAnswer> Answers();
    static int CountAnswers(const std::string& product, PurchaseProcessingResult result);
    // The ledger's view: owned products and pending purchases (by product).
    static std::vector<std::string> Owned();
    static std::vector<std::string> Pending();
    // Purchases scripted Never waiting for an answer; Release answers one (ok) now.
    static std::vector<std::string> Held();
    static void Release(const std::string& productId);
    // The local receipt check: the receipt names this application and the product with the
    // store's proof.
    static bool ValidateReceipt(const std::string& receipt, const std::string& applicationId,
                                const std::string& productId);

    // Joins the stand-in's threads and forgets the script, the answers and the listener (the
    // ledger file stays).
    static void Reset();
};

}  // namespace engine
