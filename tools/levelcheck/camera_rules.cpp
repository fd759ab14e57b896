/*
 * Searches an object and everything below it, inactive nodes included, for shakers that share a
 * node with a CameraFollow, and appends one message per such shaker to the caller's list.
 */
#include "tools/levelcheck/camera_rules.h"

#include "engine/render/camera_follow.h"
#include "game/core/camera_shaker.h"

namespace stash {

namespace {

std::string PathFrom(const engine::GameObject& root, const engine::GameObject& o) {
    const engine::Transform* parent = o.transform().parent();
    // Stops at the given root, or at an object without a parent, so a path begins with that
    // object's own name.
    if (&o == &root || !parent) return o.name;
    return PathFrom(root, parent->gameObject()) + "/" + o.name;
}

}  // namespace

void CheckCameraShakers(const engine::GameObject& root, std::vector<std::string>& problems) {
    for (const game::CameraShaker* shaker : root.GetComponentsInChildren<game::CameraShaker>(true))
        if (shaker->GetComponent<engine::CameraFollow>())
            problems.push_back(
                PathFrom(root, shaker->gameObject()) +
                ": a CameraFollow and a CameraShaker on one node (the follow undoes the shake; "
                "put the shaker on a child)");
}

}  // namespace stash
