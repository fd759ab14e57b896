#pragma once
// Picks one holdable among a sensor's candidates: the one the figure looks straight at, else the
// one whose collider surface lies nearest the view cone's origin on the ground plane.
#include <functional>

#include "engine/physics/layer_mask.h"
#include "engine/scene/ref.h"
#include "engine/sensors/volume_sensor.h"
#include "game/world/holding/sensor_target_list.h"

namespace game {

class HoldableObject;

struct TargetGetter {
    engine::Ref<engine::ViewCone> fovCollider;
    engine::LayerMask raycastLayers = engine::LayerMask::Everything;

    using Filter = std::function<bool(const HoldableObject&)>;

    // Destroyed entries are skipped. Without a view cone nothing can be measured, so nothing is
    // picked.
    HoldableObject* PickTarget(const SensorTargetList<HoldableObject>& list, const Filter& filter) const;

    template <class V>
    void Fields(V& v) {
        v("fovCollider", fovCollider);
        v("raycastLayers", raycastLayers);
    }
};

}  // namespace game
