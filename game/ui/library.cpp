/*
 * Registers Library with the engine's type registry and gives it no named operations.
 */
#include "game/ui/library.h"

#include "engine/data/registry.h"

namespace game {

ENGINE_REGISTER(Library) {}

}  // namespace game
