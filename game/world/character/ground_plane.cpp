/*
 * Projects positions onto the ground and measures there. Overloads taking two 3D points project
 * the first and pass it to the mixed overload, which projects the second. Between (0, 5, 0) and
 * (3, 9, 4) the distance is 5 and the squared distance 25; height plays no part.
 */
#include "game/world/character/ground_plane.h"

namespace game {

engine::Vector2 ToGround2D(const engine::Vector3& v) {
    return {v.x, v.z};
}

engine::Vector3 Flatten(const engine::Vector3& v) {
    return {v.x, 0.0f, v.z};
}

float GroundDistance(const engine::Vector3& a, const engine::Vector3& b) {
    return GroundDistance(ToGround2D(a), b);
}

float GroundDistance(const engine::Vector2& groundA, const engine::Vector3& b) {
    return engine::Distance(groundA, ToGround2D(b));
}

float GroundSqrDistance(const engine::Vector3& a, const engine::Vector3& b) {
    return GroundSqrDistance(ToGround2D(a), b);
}

float GroundSqrDistance(const engine::Vector2& groundA, const engine::Vector3& b) {
    return engine::SqrMagnitude(groundA - ToGround2D(b));
}

void TurnToward(engine::Transform& t, const engine::Vector3& direction, float factor) {
    if (direction == engine::Vec3::zero) return;
    t.setRotation(engine::Lerp(t.rotation(), engine::LookRotation(direction), engine::Clamp01(factor)));
}

}  // namespace game
