#pragma once
// The mover of figures steered by code: whatever drives the figure calls Input once a frame.
#include <vector>

#include "engine/physics/collider.h"
#include "engine/physics/collision.h"
#include "game/world/character/character_mover.h"

namespace game {

class AIMover : public CapsuleMover {
  public:
    // One movement step along `direction` (its height ignored) at the character's MoveSpeed; a
    // jump asked for stays pending until the figure stands.
    void Input(const engine::Vector3& direction, bool jump);

    // What the capsule ran into, each collider once: run controllers apart from the rest.
    const std::vector<engine::Ref<engine::Collider>>& touchedColliders() const { return touchedColliders_; }
    const std::vector<engine::Ref<engine::Collider>>& touchedControllers() const {
        return touchedControllers_;
    }

    // Every contact with a run controller is logged as an error: "Hit " with the collider, the
    // move direction and the move length.
    void OnControllerColliderHit(const engine::ControllerColliderHit& hit) override;

  private:
    std::vector<engine::Ref<engine::Collider>> touchedColliders_;
    std::vector<engine::Ref<engine::Collider>> touchedControllers_;
};

}  // namespace game
