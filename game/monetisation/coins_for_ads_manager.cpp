/*
 * Pays coins for a watched advert, or on request without one. The button form fills in the amount,
 * image count and target from the scene fields, the advert form waits for the answer, and GetCoins
 * launches the images. The callbacks of one flight share a single Award, whose Settle credits the
 * coins, runs the caller's completion and raises the finish event, in that order. If the manager,
 * either end of the flight or the flying coins manager is missing, PayWithoutCoins settles an
 * Award on the spot, so both ways raise the same two events.
 */
#include "game/monetisation/coins_for_ads_manager.h"

#include <memory>
#include <string>
#include <utility>

#include "engine/core/log.h"
#include "engine/data/registry.h"
#include "engine/prefs/player_prefs.h"
#include "engine/scene/game_object.h"
#include "game/core/event_manager.h"
#include "game/core/events.h"
#include "game/core/logger.h"
#include "game/core/prefs_keys.h"
#include "game/monetisation/ads_controller.h"
#include "game/ui/flying_coins_manager.h"
#include "game/ui/shop_panel.h"

namespace game {

ENGINE_REGISTER(CoinsForAdsManager) {
    // GetCoinsForAds has two forms, so the lambda names the one for buttons, which takes the
    // source alone.
    type.Op("GetCoinsForAds", [](CoinsForAdsManager& m, engine::Transform* from) { m.GetCoinsForAds(from); });
}

namespace {

void Raise(const char* event) {
    if (auto bus = EventManager::Instance()) bus->InvokeEvent(event);
}

// Adds to the balance as it stands now, so that coins spent or earned meanwhile are kept. With no
// shop left (its scene going away) the stored balance takes the award.
void Credit(int amount) {
    if (auto shop = ShopPanel::Instance()) {
        shop->SetCoins(shop->Coins() + amount);
        return;
    }
    engine::Log::Warning("No shop to show an award of " + std::to_string(amount) + " coins: stored only");
    engine::PlayerPrefs::SetInt(
        PrefsKeys::Coins, engine::PlayerPrefs::GetInt(PrefsKeys::Coins, PrefsKeys::CoinsDefault) + amount);
    engine::PlayerPrefs::Save();
}

// One award's completion, shared by its coins: the first to report settles it.
struct Award {
    int amount = 0;
    CoinsForAdsManager::Done done;
    bool settled = false;

    // The flag is set before anything else runs, so a call made from inside `done` is dropped too.
    // With 250 coins in 10 images, the first report adds 250 and later ones add nothing.
    void Settle() {
        if (std::exchange(settled, true)) return;
        Credit(amount);
        if (done) done();
        Raise(Events::OnFinishGetAward);
    }
};

void Hide(FlyingCoin& coin) {
    if (coin.IsAlive()) coin.gameObject().SetActive(false);
}

}  // namespace

void CoinsForAdsManager::Awake() {
    for (const auto& text : countTextList)
        if (text) text->setText("+" + std::to_string(count));
}

void CoinsForAdsManager::GetCoinsForAds(engine::Transform* from) {
    if (!from || !flyingTo) {
        engine::Log::Error(
            std::string("No ") + (from ? "coin counter" : "offer button") + " to fly coins for", this);
        return;
    }
    GetCoinsForAds(count, coinsCount, *from, *flyingTo);
}

void CoinsForAdsManager::GetCoinsForAds(int amount, int images, const engine::Transform& source,
                                        const engine::Transform& target, Done done) {
    if (!ShopPanel::Instance()) {
        engine::Log::Error("No shop panel to credit an advert's coins to: no advert shown", this);
        return;
    }
    Logger::Instance().Log("Try to get award for ads");
    // Refs rather than plain references go into the closure, as an advert can outlast the scene
    // objects it was started from; they are tested when the answer comes.
    engine::Ref<CoinsForAdsManager> self(this);
    engine::Ref<const engine::Transform> from(&source);
    engine::Ref<const engine::Transform> to(&target);
    auto pay = [self, from, to, amount, images, done = std::move(done)](bool watched) {
        // An unfinished advert ends here: no event, no credit and no call of `done`.
        if (!watched) return;
        if (self && from && to)
            self->GetCoins(amount, images, *from, *to, done);
        else
            PayWithoutCoins(amount, done);
    };
    AdsController::Instance().ShowAd(AdsController::AdKind::unskipablevideo,
                                     AdsProvider::FirstOnMainThread(std::move(pay)));
}

bool CoinsForAdsManager::GetCoins(int amount, int images, const engine::Transform& source,
                                  const engine::Transform& target, Done done) {
    if (!ShopPanel::Instance()) {
        engine::Log::Error("No shop panel to credit an award of " + std::to_string(amount) + " coins to",
                           this);
        return false;
    }
    // With no image nothing would report back and the award would stay unsettled, so 0 or -3
    // becomes 1.
    if (images < 1) {
        engine::Log::Warning("An award of " + std::to_string(amount) + " coins asked for " +
                                 std::to_string(images) + " coin images: one flies",
                             this);
        images = 1;
    }
    auto coins = FlyingCoinsManager::Instance();
    if (!coins) {
        engine::Log::Warning("No flying coins manager: the award is paid without coins", this);
        PayWithoutCoins(amount, std::move(done));
        return true;
    }
    Raise(Events::OnStartGetAward);
    // Held by the landing callback and its copies, so it lives on after this function returns.
    auto award = std::make_shared<Award>(Award{amount, std::move(done)});
    coins->CreateFlyingCoins(
        images, source, target,
        [award](FlyingCoin& coin) {
            award->Settle();
            Hide(coin);
        },
        [](FlyingCoin& coin) { Hide(coin); });
    return true;
}

void CoinsForAdsManager::PayWithoutCoins(int amount, Done done) {
    Raise(Events::OnStartGetAward);
    Award{amount, std::move(done)}.Settle();
}

}  // namespace game
