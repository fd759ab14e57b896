#pragma once
// The roulette that sells a random locked card of the shop's first page. For now only its price,
// which the shop button's notifier compares with the balance.
#include "engine/scene/component.h"

namespace game {

class UnlockRoulette : public engine::Behaviour {
  public:
    int unlockCost = 0;

    template <class V>
    void Fields(V& v) {
        v("unlockCost", unlockCost);
    }
};

}  // namespace game
