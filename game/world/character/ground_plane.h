#pragma once
// Positions as seen from above: the level is laid out on the horizontal plane, so reach, distance
// and facing between figures ignore height. A 2-vector on the ground holds (x, z).
#include "engine/math/math.h"
#include "engine/scene/transform.h"

namespace game {

engine::Vector2 ToGround2D(const engine::Vector3& v);
engine::Vector3 Flatten(const engine::Vector3& v);

float GroundDistance(const engine::Vector3& a, const engine::Vector3& b);
float GroundDistance(const engine::Vector2& groundA, const engine::Vector3& b);
float GroundSqrDistance(const engine::Vector3& a, const engine::Vector3& b);
float GroundSqrDistance(const engine::Vector2& groundA, const engine::Vector3& b);

// Blends the rotation toward looking along `direction` (up vertical) by `factor` (clamped to 0..1);
// a zero direction keeps the rotation, where a look rotation would snap to the identity.
void TurnToward(engine::Transform& t, const engine::Vector3& direction, float factor);

}  // namespace game
