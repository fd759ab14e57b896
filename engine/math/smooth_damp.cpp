#include <algorithm>
#include <cmath>

#include "engine/math/scalar.h"
#include "engine/math/vector.h"

namespace engine {
namespace {

// One step of a critically damped spring, for floats and glm vectors alike.
template <typename V>
V SmoothDampOf(V current, V target, V& velocity, float smoothTime, float maxSpeed, float deltaTime) {
    if (!(deltaTime > 0.0f)) return current;
    smoothTime = std::max(0.0001f, smoothTime);
    const float omega = 2.0f / smoothTime;
    const float x = omega * deltaTime;
    // Cheap stand-in for exp(-x), close enough for frame-sized steps.
    const float decay = 1.0f / (1.0f + x + 0.48f * x * x + 0.235f * x * x * x);

    const V originalTarget = target;
    V change = current - target;
    const float maxChange = maxSpeed * smoothTime;
    const float sqrChange = glm::dot(change, change);
    if (sqrChange > maxChange * maxChange) change = change * (maxChange / std::sqrt(sqrChange));
    target = current - change;

    const V temp = (velocity + omega * change) * deltaTime;
    velocity = (velocity - omega * temp) * decay;
    V output = target + (change + temp) * decay;

    // A large step can carry the spring past the target; stop on it instead. Landing exactly on it
    // counts as arriving too, or the speed left over would carry the next step through.
    if (glm::dot(originalTarget - current, output - originalTarget) >= 0.0f) {
        output = originalTarget;
        velocity = V(0.0f);
    }
    return output;
}

}  // namespace

float SmoothDamp(float current, float target, float& currentVelocity, float smoothTime, float maxSpeed,
                 float deltaTime) {
    return SmoothDampOf(current, target, currentVelocity, smoothTime, maxSpeed, deltaTime);
}

Vector2 SmoothDamp(const Vector2& current, const Vector2& target, Vector2& currentVelocity, float smoothTime,
                   float maxSpeed, float deltaTime) {
    return SmoothDampOf(current, target, currentVelocity, smoothTime, maxSpeed, deltaTime);
}

Vector3 SmoothDamp(const Vector3& current, const Vector3& target, Vector3& currentVelocity, float smoothTime,
                   float maxSpeed, float deltaTime) {
    return SmoothDampOf(current, target, currentVelocity, smoothTime, maxSpeed, deltaTime);
}

}  // namespace engine
