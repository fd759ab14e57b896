/*
 * Moves the capsule found in Awake by gravity times frame time, so a gravity of 9.81 gives 0.981
 * units down over 0.1 seconds.
 */
#include "game/world/character/character_falling.h"

#include "engine/data/registry.h"
#include "engine/physics/physics.h"
#include "engine/time/time.h"

namespace game {

void CharacterFalling::Awake() {
    controller_ = GetComponent<engine::CharacterController>();
}

void CharacterFalling::Update() {
    if (engine::CharacterController* capsule = controller_.get())
        capsule->Move(engine::Physics::gravity() * engine::Time::deltaTime());
}

ENGINE_REGISTER(CharacterFalling) {}

}  // namespace game
