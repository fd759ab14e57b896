#pragma once
// The run levels' mazes, conveyors, springs and rail shuttles.
#include <functional>
#include <string>

#include "engine/scene/game_object.h"

namespace stash {

void CheckMazesAndMovers(const engine::GameObject& root, const std::function<void(std::string)>& problem);

}  // namespace stash
