#include "game/world/character/character_controller_max.h"

#include "engine/data/registry.h"

namespace game {

ENGINE_REGISTER(CharacterControllerMax) {}

}  // namespace game
