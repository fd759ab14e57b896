#pragma once
// First-order interception: where a chaser running at a fixed speed meets a target that keeps its
// present velocity. The AI's chase steers toward this point.
#include "engine/math/math.h"

namespace game {

// Time until the meeting; never negative and always finite. 0 when there is no meeting (or the
// target stands), so the point falls back to the target's present position.
float FirstOrderInterceptTime(float speed, const engine::Vector3& relativePosition,
                              const engine::Vector3& relativeVelocity);

engine::Vector3 FirstOrderIntercept(const engine::Vector3& chaserPosition,
                                    const engine::Vector3& chaserVelocity, float chaserSpeed,
                                    const engine::Vector3& targetPosition,
                                    const engine::Vector3& targetVelocity);
// The chaser taken as standing.
engine::Vector3 FirstOrderIntercept(const engine::Vector3& chaserPosition, float chaserSpeed,
                                    const engine::Vector3& targetPosition,
                                    const engine::Vector3& targetVelocity);

}  // namespace game
