#pragma once
// Clearing a container before a panel rebuilds its rows.
#include "engine/scene/transform.h"
#include "engine/scene/world.h"

namespace game {

// Destroys every child of `parent`, last first; they read as absent at once and go at the
// frame's end.
inline void DestroyChildren(engine::Transform& parent) {
    for (int i = parent.childCount() - 1; i >= 0; --i) engine::Destroy(parent.GetChild(i).gameObject());
}

}  // namespace game
