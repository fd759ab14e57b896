#pragma once
// A trap on the floor: a figure of its layers stepping in is hit and knocked down, the trap turns
// the way the figure was going and, by default, switches itself off.
#include "engine/data/event.h"
#include "engine/physics/collider.h"
#include "engine/physics/layer_mask.h"
#include "engine/scene/component.h"

namespace game {

class Trap : public engine::Behaviour {
  public:
    engine::Event<> onCatch;
    engine::LayerMask layerMask;
    bool isCharacterFall = true;
    bool rotateTowardsMovement = true;
    bool disactivateAfterWork = true;

    void OnTriggerEnter(engine::Collider& other) override;

    template <class V>
    void Fields(V& v) {
        v("onCatch", onCatch);
        v("layerMask", layerMask);
        v("isCharacterFall", isCharacterFall);
        v("rotateTowardsMovement", rotateTowardsMovement);
        v("disactivateAfterWork", disactivateAfterWork);
    }
};

}  // namespace game
