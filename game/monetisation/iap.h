#pragma once
// One product sold in the scene: it shows the store's price, starts a purchase from its button,
// keeps a bought non-consumable in the stored preferences and announces every grant through
// `onPurchased`, to which the scene binds the product's effect. IAPNoAds is one such effect.
#include <string>
#include <vector>

#include "engine/data/event.h"
#include "engine/data/fields.h"
#include "engine/scene/component.h"
#include "engine/scene/game_object.h"
#include "engine/scene/ref.h"
#include "engine/time/routine.h"
#include "engine/ui/text.h"

namespace game {

enum class ProductKind { Consumable = 0, NonConsumable = 1, Subscription = 2 };
ENGINE_ENUM_NAMES(ProductKind, {ProductKind::Consumable, "Consumable"},
                  {ProductKind::NonConsumable, "NonConsumable"}, {ProductKind::Subscription, "Subscription"})

class IAP : public engine::Behaviour {
  public:
    std::string iapName;
    int iapid = 0;
    engine::Ref<engine::Text> lblPrice;
    std::vector<engine::Ref<engine::Text>> lblPrices;
    engine::Event<> onPurchased;
    ProductKind productType = ProductKind::Consumable;
    bool initialised = false;

    void Buy();
    void Init();
    // Grants the product: a non-consumable is stored as bought, then `onPurchased` runs.
    virtual void Buyed();
    bool buyed() const;
    const std::string& price() const { return price_; }

    void OnEnable() override;

    template <class V>
    void Fields(V& v) {
        v("iapName", iapName);
        v("iapid", iapid);
        v("lblPrice", lblPrice);
        v("lblPrices", lblPrices);
        v("onPurchased", onPurchased);
        v("productType", productType);
    }

  private:
    static engine::Routine PriceRoutine(engine::Ref<IAP> self);
    void ShowPrice(const std::string& text);
    std::string price_;
};

// Switches adverts off (the advert controller's no-ads state) and swaps the scene's no-ads objects.
class IAPNoAds : public engine::Behaviour {
  public:
    static inline bool noAds = false;
    std::vector<engine::Ref<engine::GameObject>> toHide;
    std::vector<engine::Ref<engine::GameObject>> toShow;

    void NoAds();

    template <class V>
    void Fields(V& v) {
        v("toHide", toHide);
        v("toShow", toShow);
    }
};

}  // namespace game
