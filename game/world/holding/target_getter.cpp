/*
 * Narrows the list to live components that pass the filter; both stages of the choice, look ray
 * and ground distance, draw on those candidates alone. The result is null without a cone, without
 * candidates, or when the ray finds none and no candidate has a live collider.
 */
#include "game/world/holding/target_getter.h"

#include <algorithm>
#include <vector>

#include "engine/physics/collider.h"
#include "engine/physics/physics.h"
#include "game/world/character/ground_plane.h"
#include "game/world/holding/holdable_object.h"

namespace game {

HoldableObject* TargetGetter::PickTarget(const SensorTargetList<HoldableObject>& list,
                                         const Filter& filter) const {
    const engine::ViewCone* cone = fovCollider.get();
    if (!cone) return nullptr;
    std::vector<HoldableObject*> candidates;
    for (const auto& ref : list.Targets()) {
        HoldableObject* h = ref.get();
        if (h && (!filter || filter(*h))) candidates.push_back(h);
    }
    if (candidates.empty()) return nullptr;

    // Slots are triggers, so the look ray has to see triggers whatever the global setting says.
    const engine::Vector3 origin = cone->origin();
    engine::RaycastHit hit;
    if (engine::Physics::Raycast(origin, cone->direction(), hit, cone->length, raycastLayers,
                                 engine::QueryTriggerInteraction::Collide)) {
        if (engine::Collider* collider = hit.collider.get()) {
            // The ray may strike a child collider, so its holdable is sought upward. A hit on a
            // wall or on a filtered-out holdable decides nothing, and the distance search below
            // takes over.
            HoldableObject* seen = collider->GetComponentInParent<HoldableObject>();
            if (seen && std::find(candidates.begin(), candidates.end(), seen) != candidates.end())
                return seen;
        }
    }

    HoldableObject* best = nullptr;
    float bestSqr = 0;
    for (HoldableObject* candidate : candidates) {
        for (const auto& ref : candidate->Colliders()) {
            const engine::Collider* collider = ref.get();
            if (!collider) continue;
            const float sqr = GroundSqrDistance(origin, collider->ClosestPoint(origin));
            // Strict less-than keeps the earlier detected one on a tie. Squares rank like
            // distances: surfaces 2 and 3 units away compare as 4 and 9.
            if (!best || sqr < bestSqr) {
                best = candidate;
                bestSqr = sqr;
            }
        }
    }
    return best;
}

}  // namespace game
