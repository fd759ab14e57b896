/*
 * Registers the shop's record type, with no operations callable by name.
 */
#include "game/ui/shop_item_scriptable.h"

#include "engine/data/registry.h"

namespace game {

ENGINE_REGISTER(ShopItemScriptable) {}

}  // namespace game
