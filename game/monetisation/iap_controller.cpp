/*
 * Connects the scene's list of products to the platform store. Init registers the products and
 * hands the store a Listener, which passes its answers back here; once the store is up, owned
 * products are granted again and prices can be read. A purchase goes from InitiatePurchase to the
 * store and returns through ProcessPurchase, OnPurchaseFailed or OnDeferred. All three clear
 * purchaseInProgress, stop its timer and hide the blocker, so the next purchase can start. A
 * product's position in iaps is its iapid, while the store knows it by iapName.
 */
#include "game/monetisation/iap_controller.h"

#include "engine/core/log.h"
#include "engine/data/registry.h"
#include "engine/platform/application.h"
#include "engine/prefs/player_prefs.h"
#include "engine/scene/scene.h"
#include "engine/scene/world.h"

namespace game {

namespace {

const char* TrueFalse(bool value) {
    return value ? "True" : "False";
}

engine::ProductType StoreType(ProductKind kind) {
    switch (kind) {
        case ProductKind::NonConsumable:
            return engine::ProductType::NonConsumable;
        case ProductKind::Subscription:
            return engine::ProductType::Subscription;
        // Consumable is also the answer for a value outside the enum.
        default:
            return engine::ProductType::Consumable;
    }
}

}  // namespace

// Hands the store's answers to the controller while it lives; the store holds it weakly.
class IAPController::Listener : public engine::StoreListener {
  public:
    explicit Listener(IAPController& owner) : owner_(&owner) {}
    void OnInitialized(engine::StoreController& controller, engine::StoreExtensions& extensions) override {
        if (owner_) owner_->OnInitialized(controller, extensions);
    }
    void OnInitializeFailed(engine::InitializationFailureReason reason) override {
        if (owner_) owner_->OnInitializeFailed(reason);
    }
    engine::PurchaseProcessingResult ProcessPurchase(const engine::Product& product) override {
        // Nobody to grant it: the store keeps it for the next initialisation.
        if (!owner_) return engine::PurchaseProcessingResult::Pending;
        return owner_->ProcessPurchase(product);
    }
    void OnPurchaseFailed(const engine::Product& product, engine::PurchaseFailureReason reason) override {
        if (owner_) owner_->OnPurchaseFailed(product, reason);
    }

  private:
    engine::Ref<IAPController> owner_;
};

// Takes the current instance, else one found in the scene, else a new one with an empty product
// list. The initialised test keeps Init from running twice when Awake has already done it, and
// Awake makes the same test if it comes later.
IAPController& IAPController::Instance() {
    if (IAPController* existing = instance_.get()) return *existing;
    IAPController* found = engine::FindObjectOfType<IAPController>();
    if (!found) found = &engine::GameObject::Create("IAPController").AddComponent<IAPController>();
    // Must precede Init: each product's own Init calls Instance() again, and with instance_ still
    // empty that call would search anew and enter Init a second time.
    instance_ = found;
    if (!found->initialised) found->Init();
    return *found;
}

// A second controller removes itself before it registers anything with the store, so the first one
// keeps its listener, its product list and any purchase under way.
void IAPController::Awake() {
    if (IAPController* existing = instance_.get(); existing && existing != this) {
        duplicate_ = true;
        engine::Destroy(*this);
        return;
    }
    instance_ = this;
    if (dontDestroy) engine::SceneManager::DontDestroyOnLoad(gameObject());
    if (!initialised) Init();
}

void IAPController::OnDestroy() {
    // This is the owning pointer; the store's weak one expires with it, so later answers have
    // nowhere to go.
    listener_.reset();
}

void IAPController::Init() {
    if (log) Log(std::string("Initialize purchasing ") + TrueFalse(initialised));
    if (initialised) return;
    builder = {};
    for (size_t i = 0; i < iaps.size(); ++i) {
        IAP* iap = iaps[i].get();
        if (!iap) continue;
        if (log) Log("Add " + iap->iapName);
        builder.AddProduct(iap->iapName, StoreType(iap->productType));
        // The position in the list, gaps included: for A, an empty entry and B, A gets 0 and B
        // gets 2. It is set before the product's Init because the price routine started there
        // looks the price up by it.
        iap->iapid = static_cast<int>(i);
        iap->Init();
    }
    if (log) Log("Configuring " + std::to_string(builder.products().size()));
    listener_ = std::make_shared<Listener>(*this);
    engine::Store::Initialize(listener_, builder);
    initialised = true;
}

void IAPController::OnInitialized(engine::StoreController& controller,
                                  engine::StoreExtensions& storeExtensions) {
    // Stored first, since CheckBuyedProducts returns at once without it.
    storeController = &controller;
    extensions = &storeExtensions;
    storeExtensions.SetDeferredPurchaseListener(
        [self = engine::Ref<IAPController>(this)](const engine::Product& product) {
            if (self) self->OnDeferred(product);
        });
    if (log) {
        Log("Available items:");
        for (const auto& product : controller.all()) {
            if (!product.availableToPurchase) continue;
            const auto& m = product.metadata;
            Log(m.localizedTitle + " - " + m.localizedDescription + " - " + m.isoCurrencyCode + " - " +
                std::to_string(m.localizedPrice) + " - " + m.localizedPriceString);
        }
    }
    CheckBuyedProducts();
    // Set last, so RestorePurchases does nothing until the owned products have been gone through.
    ready = true;
}

void IAPController::OnInitializeFailed(engine::InitializationFailureReason reason) {
    if (!log) return;
    Log("Billing failed to initialize!");
    Log("Configuring " + std::to_string(builder.products().size()));
    switch (reason) {
        case engine::InitializationFailureReason::PurchasingUnavailable:
            Log("Billing disabled!");
            break;
        case engine::InitializationFailureReason::NoProductsAvailable:
            Log("No products available for purchase!");
            break;
        case engine::InitializationFailureReason::AppNotKnown:
            Log("Is your App correctly uploaded on the relevant publisher console?");
            break;
        default:
            break;
    }
}

void IAPController::OnDeferred(const engine::Product& product) {
    if (log) Log("Purchase deferred: " + product.definition.id);
    // The player may approve it much later; the next purchase must not wait for that.
    purchaseInProgress = false;
    // A timer left running would later clear the flag of a newer purchase and let a third one
    // start beside it.
    StopCoroutine(purchaseTimer_);
    HideBlocker();
}

// Grants again what the store already holds a receipt for, so `onPurchased` runs for owned
// products at each store start. Subscriptions depend on this, as Buyed writes no preference for
// them. The loop walks a copy of the list because a grant runs scene callbacks, and each grant is
// saved before the next.
void IAPController::CheckBuyedProducts() {
    if (!storeController) return;
    const auto& products = storeController->all();
    if (log) {
        Log("[CheckBuyedProducts]");
        for (size_t i = 0; i < products.size(); ++i) {
            const auto& p = products[i];
            // Receipts stay out of every log line.
            Log(std::to_string(i) + ") " + p.definition.id + "\n" +
                engine::ProductTypeName(p.definition.type) + "\n" +
                (p.hasReceipt ? "receipt" : "no receipt") + "\n" + p.metadata.localizedTitle + " - " +
                p.metadata.localizedPriceString);
        }
    }
    // Consumables are granted only when the store delivers them, or a pending one would count twice.
    for (const auto& product : std::vector<engine::Product>(products))
        if (product.hasReceipt && product.definition.type != engine::ProductType::Consumable)
            if (Grant(product)) engine::PlayerPrefs::Save();
    receiptsReady_ = true;
}

// The first entry with this name wins, so two entries sharing a name would both be granted through
// the earlier one. Empty entries are skipped.
IAP* IAPController::Match(const std::string& productId) {
    for (auto& iap : iaps)
        if (iap && iap->iapName == productId) return iap.get();
    return nullptr;
}

// A product without a receipt is refused before the store is asked. The check ties the receipt to
// this application's identifier and to the product's id.
bool IAPController::ReceiptAccepted(const engine::Product& product) const {
    return product.hasReceipt &&
           engine::Store::ValidateReceipt(product.receipt, engine::Application::identifier(),
                                          product.definition.id);
}

// The common end of a store delivery and of the check at start. Waiting ends whatever the outcome,
// but the result is true only if Buyed ran; a rejected receipt and an unknown product both return
// false.
bool IAPController::Grant(const engine::Product& product) {
    purchaseInProgress = false;
    StopCoroutine(purchaseTimer_);
    bool granted = false;
    if (!ReceiptAccepted(product)) {
        engine::Log::Error("The receipt of " + product.definition.id + " was rejected; nothing is granted",
                           this);
    } else if (IAP* iap = Match(product.definition.id)) {
        // The store may deliver something other than the product last pressed, so this follows the
        // one actually granted.
        currentIap = iap;
        iap->Buyed();
        granted = true;
    } else {
        engine::Log::Error("The purchase of " + product.definition.id +
                               " matches no product of this scene; it stays pending with the store",
                           this);
    }
    HideBlocker();
    return granted;
}

engine::PurchaseProcessingResult IAPController::ProcessPurchase(const engine::Product& product) {
    if (log) {
        Log("[ProcessPurchase]");
        // Logged before Grant updates currentIap, so this is the product last pressed or granted
        // and may differ from the id on the next line.
        Log("Purchased item " + (currentIap ? std::to_string(currentIap->iapid) : std::string("null")));
        Log("Purchase OK: " + product.definition.id);
    }
    // Pending leaves the purchase unacknowledged, so the store does not treat it as delivered.
    if (!Grant(product)) return engine::PurchaseProcessingResult::Pending;
    // Stored before the store forgets the purchase: a crash now grants it again, never loses it.
    engine::PlayerPrefs::Save();
    return engine::PurchaseProcessingResult::Complete;
}

void IAPController::OnPurchaseFailed(const engine::Product& product, engine::PurchaseFailureReason reason) {
    if (log) {
        Log("Purchase failed: " + product.definition.id);
        Log(engine::PurchaseFailureReasonName(reason));
    }
    purchaseInProgress = false;
    StopCoroutine(purchaseTimer_);
    HideBlocker();
}

// A product missing from the list keeps its default iapid of 0, so without the pointer comparison
// pressing it would buy entry 0.
void IAPController::InitiatePurchase(IAP& iap) {
    // The entry pressed, never another one that happens to share its index.
    if (iap.iapid < 0 || static_cast<size_t>(iap.iapid) >= iaps.size() || iaps[iap.iapid].get() != &iap) {
        engine::Log::Error("The product " + iap.iapName + " is not in the purchases list", this);
        return;
    }
    InitiatePurchase(iap.iapid);
}

void IAPController::InitiatePurchase(int index) {
    if (log) Log("Initiate purchase " + std::to_string(index) + " " + TrueFalse(purchaseInProgress));
    // One purchase at a time, and none during a restore; such a press is dropped, not queued.
    if (purchaseInProgress || restoring || index < 0 || static_cast<size_t>(index) >= iaps.size()) return;
    IAP* iap = iaps[index].get();
    if (!iap || !storeController) return;
    const engine::Product* product = storeController->WithID(iap->iapName);
    if (!product || !product->availableToPurchase) return;
    // The blocker, flag and timer are set up before the store is called, so an answer arriving
    // during that call finds them in place and can undo them.
    ShowBlocker();
    purchaseInProgress = true;
    currentIap = iap;
    StopCoroutine(purchaseTimer_);
    purchaseTimer_ = StartCoroutine(ClearPurchaseLater());
    storeController->InitiatePurchase(iap->iapName);
}

// An empty string stands for every case without a price: a bad index, an empty entry, no store
// yet, or a product unknown or unavailable there. The range is tested first, so iaps is read with
// a valid index.
std::string IAPController::GetPrice(int index) const {
    if (index < 0 || static_cast<size_t>(index) >= iaps.size() || !iaps[index] || !storeController) return "";
    const engine::Product* product = storeController->WithID(iaps[index]->iapName);
    if (!product || !product->availableToPurchase) return "";
    return product->metadata.localizedPriceString;
}

void IAPController::RestorePurchases() {
    if (!ready) return;
    // Holds back InitiatePurchase until the store reports the end of the restore, or at once where
    // there is no restore to run. The callback grants nothing itself; it just lifts the hold.
    restoring = true;
    if (!extensions || !extensions->HasRestore()) {
        restoring = false;
        if (log) Log("Restoration process failed");
        return;
    }
    extensions->RestoreTransactions([self = engine::Ref<IAPController>(this)](bool result) {
        if (!self) return;
        self->restoring = false;
        if (self->log) self->Log(result ? "Restoration process ok" : "Restoration process failed");
    });
}

void IAPController::ClearConsole() {
    if (console) console->setText("");
}

// The `log` flag is tested by the callers, not here, so a scene event bound to this writes
// regardless. The console text grows with each line until ClearConsole empties it.
void IAPController::Log(const std::string& text) {
    engine::Log::Info(text);
    if (console) console->setText(console->text() + text + "\n");
}

void IAPController::ShowBlocker() {
    if (block) block->SetActive(true);
    // Each showing gets its full time: shown at 0 s and again at 3 s, the blocker hides at 8 s,
    // not at 5 s.
    StopCoroutine(blockerHiding_);
    blockerHiding_ = StartCoroutine(HideBlockerLater());
}

void IAPController::HideBlocker() {
    StopCoroutine(blockerHiding_);
    blockerHiding_ = {};
    if (block) block->SetActive(false);
}

engine::Routine IAPController::HideBlockerLater() {
    co_await engine::WaitForSecondsRealtime{5};
    // Dropped first, so that HideBlocker does not try to stop the very routine it is called from.
    blockerHiding_ = {};
    HideBlocker();
}

// Runs apart from the blocker's 5 seconds: with a longer purchaseTimeout the screen is free again
// while a new purchase is still refused.
engine::Routine IAPController::ClearPurchaseLater() {
    co_await engine::WaitForSecondsRealtime{purchaseTimeout};
    // A late answer still grants; only the next purchase stops waiting.
    purchaseInProgress = false;
}

ENGINE_REGISTER(IAPController) {
    // InitiatePurchase has two forms; the lambda picks the one taking an index.
    type.Op("InitiatePurchase", [](IAPController& c, int index) { c.InitiatePurchase(index); });
    type.Op("RestorePurchases", &IAPController::RestorePurchases);
    type.Op("ClearConsole", &IAPController::ClearConsole);
    type.Op("Log", &IAPController::Log);
}

}  // namespace game
