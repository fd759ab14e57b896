/*
 * Looks the driven figure up on each call and caches nothing.
 */
#include "game/world/character_mover.h"

#include "engine/data/registry.h"

namespace game {

ICharacter* CharacterMover::GetCharacter() const { return GetComponent<ICharacter>(); }

ENGINE_REGISTER(JoystickMover) {}

}  // namespace game
