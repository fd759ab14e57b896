#pragma once
// A local pose (position and rotation), taken from a node and put back on one. Holders, carriable
// objects and bone children keep their poses in it.
#include "engine/math/math.h"
#include "engine/scene/transform.h"

namespace game {

struct SavedTRSData {
    engine::Vector3 position{0, 0, 0};
    engine::Quaternion rotation{1, 0, 0, 0};

    static SavedTRSData From(const engine::Transform& t) { return {t.localPosition(), t.localRotation()}; }
    void ApplyTo(engine::Transform& t) const { t.SetLocalPositionAndRotation(position, rotation); }
    template <class V>
    void Fields(V& v) {
        v("position", position);
        v("rotation", rotation);
    }
};

}  // namespace game
