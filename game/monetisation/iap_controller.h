#pragma once
// The scene's purchases: configures the store with the products of `iaps`, starts purchases,
// takes the store's answers and grants each bought product through its IAP. Nothing is granted
// before the store's local check accepts the product's receipt; a purchase that cannot be granted
// here is left pending, so the store hands it over again at its next initialisation.
#include <memory>
#include <string>
#include <vector>

#include "engine/platform/store.h"
#include "engine/scene/component.h"
#include "engine/scene/game_object.h"
#include "engine/scene/ref.h"
#include "engine/time/routine.h"
#include "engine/ui/text.h"
#include "game/monetisation/iap.h"

namespace game {

class IAPController : public engine::Behaviour {
  public:
    std::vector<engine::Ref<IAP>> iaps;
    engine::Ref<IAP> currentIap;
    engine::StoreController* storeController = nullptr;
    engine::StoreExtensions* extensions = nullptr;
    bool purchaseInProgress = false;
    bool restoring = false;
    engine::Ref<engine::GameObject> block;
    engine::Ref<engine::Text> console;
    bool dontDestroy = false;
    bool log = false;
    engine::ConfigurationBuilder builder;
    bool initialised = false;
    bool ready = false;
    // A purchase with no answer after this long (real time) no longer blocks the next one.
    float purchaseTimeout = 60;

    // The controller of the loaded scenes, or a new one on "IAPController"; initialised.
    static IAPController& Instance();
    // The instance when there is one, without making one.
    static IAPController* Existing() { return instance_.get(); }

    void Init();
    void InitiatePurchase(IAP& iap);
    void InitiatePurchase(int index);
    std::string GetPrice(int index) const;
    void RestorePurchases();
    bool Ready() const { return ready; }
    bool receiptsReady() const { return receiptsReady_; }
    void ClearConsole();
    void Log(const std::string& text);

    // The store's answers (through the listener this controller hands to the store).
    void OnInitialized(engine::StoreController& controller, engine::StoreExtensions& storeExtensions);
    void OnInitializeFailed(engine::InitializationFailureReason reason);
    engine::PurchaseProcessingResult ProcessPurchase(const engine::Product& product);
    void OnPurchaseFailed(const engine::Product& product, engine::PurchaseFailureReason reason);

    void Awake() override;
    void OnDestroy() override;

    template <class V>
    void Fields(V& v) {
        v("iaps", iaps);
        v("block", block);
        v("console", console);
        v("dontDestroy", dontDestroy);
        v("log", log);
        v("purchaseTimeout", purchaseTimeout);
    }

  private:
    class Listener;
    void OnDeferred(const engine::Product& product);
    void CheckBuyedProducts();
    // The entry of `iaps` whose product this is, when its IAP still exists.
    IAP* Match(const std::string& productId);
    bool ReceiptAccepted(const engine::Product& product) const;
    bool Grant(const engine::Product& product);
    void ShowBlocker();
    void HideBlocker();
    engine::Routine HideBlockerLater();
    engine::Routine ClearPurchaseLater();

    bool receiptsReady_ = false;
    bool duplicate_ = false;
    engine::RoutineHandle blockerHiding_;
    engine::RoutineHandle purchaseTimer_;
    std::shared_ptr<Listener> listener_;
    static inline engine::Ref<IAPController> instance_;
};

}  // namespace game
