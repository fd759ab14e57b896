#pragma once
// The roulette that sells a random locked card of the shop's first page: the player pays
// `unlockCost`, the locked cards pulse in turn, slowing down as `curve` says, and the card lit
// last is granted as if bought. It sits beside the shop panel, whose balance and cards it uses.
// A spin cut short (disabled, destroyed, scene unloaded, application quit) grants at once, so a
// payment never goes without its card.
#include <vector>

#include "engine/math/curve.h"
#include "engine/time/routine.h"
#include "engine/ui/text.h"
#include "game/ui/extended_button.h"
#include "game/ui/shop_item.h"

namespace game {

class ShopPanel;

class UnlockRoulette : public engine::Behaviour {
  public:
    engine::Ref<ExtendedButton> unlockButton;
    int unlockCost = 0;
    engine::Ref<engine::Text> unlockButtonCostText;
    float duration = 3;
    engine::AnimationCurve curve;
    float selectElementTime = 1;
    float pulseAnimationSpeed = 1;

    // Pays and spins; does nothing while a spin runs, or without a locked card or the coins.
    void StartRoulette();
    // Live exactly when no spin runs, a first-page card is locked and the balance covers the price.
    void UpdateButton();
    bool IsRunning() const { return running_; }
    // The card lit last during a spin (what a cut would grant), else nothing.
    const ShopItem* LitCard() const { return running_ ? selected_.get() : nullptr; }

    void Awake() override;
    void OnDisable() override;
    void OnDestroy() override;
    void OnApplicationQuit() override;

    template <class V>
    void Fields(V& v) {
        v("unlockButton", unlockButton);
        v("unlockCost", unlockCost);
        v("unlockButtonCostText", unlockButtonCostText);
        v("duration", duration);
        v("curve", curve);
        v("selectElementTime", selectElementTime);
        v("pulseAnimationSpeed", pulseAnimationSpeed);
    }

  private:
    ShopPanel* Shop() const;
    std::vector<ShopItem*> GetLockedItems() const;
    void Shuffle();
    void OnCoinsChanged(int coins);
    bool ButtonLive(int coins) const;
    engine::Routine RouletteRoutine();
    void Pulse();
    // Grants the selected card (or a locked one drawn at random, or pays back), then tells.
    void Finish();
    void Raise(const char* event);

    bool running_ = false;
    int spin_ = 0;  // which spin a suspended routine belongs to
    float elapsed_ = 0;
    std::vector<engine::Ref<ShopItem>> candidates_;
    std::vector<int> order_;
    engine::Ref<ShopItem> selected_;
    float timer_ = 0;
};

}  // namespace game
