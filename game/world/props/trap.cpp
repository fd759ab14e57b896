#include "game/world/props/trap.h"

#include "engine/data/registry.h"
#include "engine/scene/game_object.h"
#include "game/world/character/character.h"

namespace game {

void Trap::OnTriggerEnter(engine::Collider& other) {
    if (!layerMask.Contains(other.gameObject().layer())) return;
    auto* character = other.gameObject().GetComponent<Character>();
    if (!character || character->IsKnockDown()) return;
    character->Hit(isCharacterFall);
    if (rotateTowardsMovement) {
        engine::Vector3 flat = character->Velocity();
        flat.y = 0;
        // A figure dropped or placed onto the trap has no heading: keep the trap's own.
        if (engine::SqrMagnitude(flat) > 1e-8f)
            transform().setRotation(engine::LookRotation(engine::Normalized(flat), engine::Vec3::up));
    }
    onCatch.Invoke();
    if (disactivateAfterWork) setEnabled(false);
}

ENGINE_REGISTER(Trap) {}

}  // namespace game
