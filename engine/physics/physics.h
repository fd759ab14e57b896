#pragma once
// Module physics: bodies, colliders, triggers, queries, joints; builds on scene, time, data, math, core.
// Physics: the settings and the queries of the current world's physics.
//
// Settings come from the "physics" section of the project settings document, when it has one:
//   "physics": {
//     "gravity": [0, -9.81, 0],
//     "queriesHitTriggers": true,
//     "ignoreCollisions": [["Water", "Water"], ["Ignore Raycast", 2]]
//   }
// `ignoreCollisions` lists the layer pairs (by name or number) that never touch; every other
// pair of layers collides. Changes made at run time last as long as the world.
//
// Queries see the colliders that are enabled on active objects, in the poses their nodes have
// now. Hits at equal distances come back in the order the colliders were created.
#include <limits>
#include <vector>

#include "engine/math/math.h"
#include "engine/physics/layer_mask.h"
#include "engine/scene/ref.h"

namespace engine {

class Collider;
class Rigidbody;
class Transform;

enum class QueryTriggerInteraction {
    UseGlobal,  // as Physics::queriesHitTriggers says (true unless changed)
    Ignore,
    Collide,
};

struct RaycastHit {
    Vector3 point{0, 0, 0};
    Vector3 normal{0, 0, 0};  // the surface's, facing the query
    float distance = 0;
    Ref<Collider> collider;
    Ref<Rigidbody> rigidbody;  // empty for a static collider
    // The collider's node; throws when the collider is gone.
    Transform& transform() const;
};

class Physics {
  public:
    // Every layer but "Ignore Raycast" (2).
    static constexpr int32_t DefaultRaycastLayers = ~(1 << 2);
    static constexpr int32_t AllLayers = -1;
    static constexpr float kInfinity = std::numeric_limits<float>::infinity();

    static Vector3 gravity();
    static void setGravity(const Vector3& value);
    static bool queriesHitTriggers();
    static void setQueriesHitTriggers(bool value);

    static void IgnoreLayerCollision(int layer1, int layer2, bool ignore = true);  // throws std::out_of_range
    static bool GetIgnoreLayerCollision(int layer1, int layer2);

    // The closest collider along the ray. A collider that contains the origin is not hit.
    static bool Raycast(const Vector3& origin, const Vector3& direction, float maxDistance = kInfinity,
                        int32_t layerMask = DefaultRaycastLayers,
                        QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);
    static bool Raycast(const Vector3& origin, const Vector3& direction, RaycastHit& hit,
                        float maxDistance = kInfinity, int32_t layerMask = DefaultRaycastLayers,
                        QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);
    static bool Raycast(const Ray& ray, RaycastHit& hit, float maxDistance = kInfinity,
                        int32_t layerMask = DefaultRaycastLayers,
                        QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);
    // Every collider along the ray, nearest first.
    static std::vector<RaycastHit> RaycastAll(
        const Vector3& origin, const Vector3& direction, float maxDistance = kInfinity,
        int32_t layerMask = DefaultRaycastLayers,
        QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);
    static std::vector<RaycastHit> RaycastAll(
        const Ray& ray, float maxDistance = kInfinity, int32_t layerMask = DefaultRaycastLayers,
        QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);

    // A sphere swept from `origin`. A collider the sphere already overlaps at the origin is a hit
    // at distance 0, at the origin, with the normal opposite to the sweep.
    static bool SphereCast(const Vector3& origin, float radius, const Vector3& direction, RaycastHit& hit,
                           float maxDistance = kInfinity, int32_t layerMask = DefaultRaycastLayers,
                           QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);
    static std::vector<RaycastHit> SphereCastAll(
        const Vector3& origin, float radius, const Vector3& direction, float maxDistance = kInfinity,
        int32_t layerMask = DefaultRaycastLayers,
        QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);

    // Colliders touching or inside the volume, in creation order.
    static std::vector<Collider*> OverlapSphere(
        const Vector3& position, float radius, int32_t layerMask = AllLayers,
        QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);
    static std::vector<Collider*> OverlapBox(
        const Vector3& center, const Vector3& halfExtents,
        const Quaternion& orientation = Quaternion(1, 0, 0, 0), int32_t layerMask = AllLayers,
        QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);
    static bool CheckSphere(const Vector3& position, float radius, int32_t layerMask = DefaultRaycastLayers,
                            QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);
};

}  // namespace engine
