#pragma once
// A spring pad or bumper: racers touching it are shoved away from it, through their body when
// the shove points up (they keep steering) and through the racer's own shove otherwise.
#include "engine/physics/collision.h"
#include "engine/scene/component.h"

namespace game {

class Spring : public engine::Behaviour {
  public:
    static constexpr float kUpward = 0.5f;    // an upward part above this goes to the body
    static constexpr float kSideways = 0.1f;  // a facing at or below this shoves nothing

    float pushForce = 0;       // set by the level
    bool onlyForward = false;  // shove along its forward axis only, by how square the touch is

    void OnCollisionStay(const engine::Collision& collision) override;

    template <class V>
    void Fields(V& v) {
        v("pushForce", pushForce);
        v("onlyForward", onlyForward);
    }
};

}  // namespace game
