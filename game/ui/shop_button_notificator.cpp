/*
 * Compares the shop's coin balance with the roulette's unlock cost and fires one of two events,
 * first in Awake and again on each balance change the shop reports.
 */
#include "game/ui/shop_button_notificator.h"

#include "engine/core/log.h"
#include "engine/data/registry.h"

namespace game {

ENGINE_REGISTER(ShopButtonNotificator) {
    type.Op("Refresh", &ShopButtonNotificator::Refresh);
}

void ShopButtonNotificator::Awake() {
    if (!shopPanel) {
        engine::Log::Error("No shop panel to follow", this);
        return;
    }
    shopPanel->onCoinsCountChanged.AddListener(this, &ShopButtonNotificator::Refresh);
    Refresh(shopPanel->Coins());
}

void ShopButtonNotificator::Refresh(int coins) {
    if (animationController) animationController->SetBool("Activated", true);
    if (!unclockRoulette) {
        engine::Log::Error("No roulette to compare the balance with", this);
        return;
    }
    // A balance equal to the cost is enough: with a cost of 100, 99 fires onDisactive and 100
    // fires onActive.
    if (coins < unclockRoulette->unlockCost)
        onDisactive.Invoke();
    else
        onActive.Invoke();
}

}  // namespace game
