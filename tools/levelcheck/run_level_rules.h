#pragma once
// Layout rules of a run level: what would leave a racer stuck or a part inert only in play.
#include <functional>
#include <string>

namespace engine {
class GameObject;
}

namespace stash {

// A press needs a respawn point behind it (a crushed racer is put back there); a door's node must
// stand clear of every solid collider (racers reappear there); every way marker and door must be
// fully reached over the baked graph from every spawn point; every clip curve of the level's
// animators must name a node.
void CheckRunLevelLayout(const engine::GameObject& root, const std::function<void(std::string)>& problem);

}  // namespace stash
