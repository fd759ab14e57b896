#pragma once
// Marks the game-over panel of a scene; it has no fields and no behaviour of its own.
#include "engine/scene/component.h"

namespace game {

class GameOverPanel : public engine::Behaviour {};

}  // namespace game
