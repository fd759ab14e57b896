#pragma once
// Rules for camera nodes, shared by scenes and level templates.
#include <string>
#include <vector>

#include "engine/scene/game_object.h"

namespace stash {

// A follow controller writes its node's position after the tweens of the frame: a shaker on the
// same node never shows. Each such node is one problem.
void CheckCameraShakers(const engine::GameObject& root, std::vector<std::string>& problems);

}  // namespace stash
