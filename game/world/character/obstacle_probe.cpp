/*
 * Sweeps for walls around a figure and turns the last contact into velocity terms. Run keeps its
 * normal and point from one call to the next, while Correct and Motion hold no state and work on
 * whatever normal the caller passes in.
 */
#include "game/world/character/obstacle_probe.h"

#include "engine/physics/character_controller.h"
#include "engine/physics/collider.h"
#include "engine/physics/layer_mask.h"

namespace game {

namespace {

constexpr float kProbeWidth = 1.1f;  // times the capsule's radius

}  // namespace

engine::RaycastHit ContactAtStart(const engine::RaycastHit& hit, const engine::Vector3& origin) {
    const engine::Collider* collider = hit.collider.get();
    if (hit.distance != 0 || !collider) return hit;
    const engine::Vector3 nearest = collider->ClosestPoint(origin);
    const engine::Vector3 normal = engine::Normalized(origin - nearest);
    if (engine::SqrMagnitude(normal) == 0) return hit;  // the origin is inside
    // Only point and normal change; the distance stays 0 and the collider is kept.
    engine::RaycastHit resolved = hit;
    resolved.point = nearest;
    resolved.normal = normal;
    return resolved;
}

void ObstacleProbe::Run(const engine::CharacterController& capsule, const engine::Vector3& feet) {
    // A negative index must not reach the shift below; without the layer the old normal just
    // fades.
    const int obstacleLayer = engine::LayerMask::NameToLayer("Obstacle");
    bool found = false;
    if (obstacleLayer >= 0) {
        for (const engine::RaycastHit& raw :
             engine::Physics::SphereCastAll(feet, kProbeWidth * capsule.WorldRadius(), engine::Vec3::up,
                                            capsule.WorldHeight(), 1 << obstacleLayer)) {
            if (!raw.collider) continue;
            const engine::RaycastHit hit = ContactAtStart(raw, feet);
            point_ = hit.point;
            normal_ = hit.normal;
            found = true;
        }
    }
    // After 14 runs without a hit about half the normal is left (0.95^14 = 0.49); the point stays.
    if (!found) normal_ *= kFade;
}

engine::Vector3 ObstacleProbe::Correct(const engine::Vector3& velocity, const engine::Vector3& normal) {
    const engine::Vector3 u = engine::Normalized(velocity);
    // The heading is kept along a slanted wall too: (3, 0, 4) against normal (-1, 0, 0) gives
    // (3.36, 0, 4.48).
    return velocity - engine::Dot(normal, u) * u;
}

engine::Vector3 ObstacleProbe::Motion(const engine::Vector3& corrected, float verticalSpeed,
                                      const engine::Vector3& normal, float dt) {
    return (engine::Vector3(corrected.x, verticalSpeed, corrected.z) + kPush * normal) * dt;
}

}  // namespace game
