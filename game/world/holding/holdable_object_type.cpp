/*
 * Registers HoldableObjectType, the record that objects and slots share as their kind.
 */
#include "game/world/holding/holdable_object_type.h"

#include "engine/data/registry.h"

namespace game {

ENGINE_REGISTER(HoldableObjectType) {}

}  // namespace game
