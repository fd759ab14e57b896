/*
 * Ties a balance change to a button's look: ShopPanel raises onCoinsCountChanged, Refresh compares
 * the figure with UnlockRoulette's unlockCost, and listeners of onActive or onDisactive do the
 * rest.
 */
#pragma once
// Lights the shop's button when the balance covers the roulette's price.
#include "engine/anim/animator.h"
#include "engine/data/event.h"
#include "game/ui/shop_panel.h"
#include "game/ui/unlock_roulette.h"

namespace game {

class ShopButtonNotificator : public engine::Behaviour {
  public:
    // Needed by the time Awake runs, as the listener is added only there.
    engine::Ref<ShopPanel> shopPanel;
    engine::Ref<UnlockRoulette> unclockRoulette;
    engine::Ref<engine::Animator> animationController;
    engine::Event<> onActive;
    engine::Event<> onDisactive;

    void Refresh(int coins);

    void Awake() override;

    template <class V>
    void Fields(V& v) {
        v("shopPanel", shopPanel);
        v("unclockRoulette", unclockRoulette);
        v("animationController", animationController);
        v("onActive", onActive);
        v("onDisactive", onDisactive);
    }
};

}  // namespace game
