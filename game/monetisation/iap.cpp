#include "game/monetisation/iap.h"

#include "engine/core/log.h"
#include "engine/data/registry.h"
#include "engine/prefs/player_prefs.h"
#include "engine/scene/world.h"
#include "game/core/prefs_keys.h"
#include "game/monetisation/ads_controller.h"
#include "game/monetisation/iap_controller.h"

namespace game {

void IAP::Buy() {
    IAPController::Instance().InitiatePurchase(*this);
}

void IAP::Init() {
    // Replayed before the store answers, so a player offline keeps what was bought.
    if (productType == ProductKind::NonConsumable && buyed()) onPurchased.Invoke();
    // On the controller, so the price keeps coming while this product's panel is hidden.
    IAPController::Instance().StartCoroutine(PriceRoutine(engine::Ref<IAP>(this)));
    initialised = true;
}

void IAP::OnEnable() {
    if (!initialised) Init();
}

bool IAP::buyed() const {
    return PrefsKeys::IsOn(engine::PlayerPrefs::GetInt(PrefsKeys::IapBought(iapName), 0));
}

void IAP::Buyed() {
    if (productType == ProductKind::NonConsumable)
        engine::PlayerPrefs::SetInt(PrefsKeys::IapBought(iapName), 1);
    engine::Log::Info("Buyed");
    onPurchased.Invoke();
}

void IAP::ShowPrice(const std::string& text) {
    if (lblPrice) lblPrice->setText(text);
    for (auto& label : lblPrices)
        if (label) label->setText(text);
}

engine::Routine IAP::PriceRoutine(engine::Ref<IAP> self) {
    engine::Log::Error("Get price " + std::to_string(self->lblPrices.size()));
    self->ShowPrice("-");
    while (!IAPController::Instance().Ready()) {
        co_await engine::NextFrame{};
        if (!self) co_return;
    }
    self->price_ = IAPController::Instance().GetPrice(self->iapid);
    self->ShowPrice(self->price_);
}

void IAPNoAds::NoAds() {
    noAds = true;
    // The scene's own advert controller, even before it has woken (a product owned at start
    // replays during the load): making a second one would displace it and its providers.
    AdsController* ads = AdsController::Existing();
    if (!ads) ads = engine::FindObjectOfType<AdsController>(true);
    (ads ? *ads : AdsController::Instance()).NoAds();
    for (auto& object : toHide)
        if (object) object->SetActive(false);
    for (auto& object : toShow)
        if (object) object->SetActive(true);
    engine::Log::Error("NoAds");
}

ENGINE_REGISTER(IAP) {
    type.Op("Buy", &IAP::Buy);
    type.Op("Init", &IAP::Init);
    type.Op("Buyed", &IAP::Buyed);
}

ENGINE_REGISTER(IAPNoAds) {
    type.Op("NoAds", &IAPNoAds::NoAds);
}

}  // namespace game
