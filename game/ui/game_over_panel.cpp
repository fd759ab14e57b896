/*
 * Registers the marker component's type, with no ops attached.
 */
#include "game/ui/game_over_panel.h"

#include "engine/data/registry.h"

namespace game {

ENGINE_REGISTER(GameOverPanel) {}

}  // namespace game
