#pragma once
// Rotations as glm quaternions, angles in degrees. Euler angles apply z (roll) first, then x
// (pitch), then y (yaw): Euler(x, y, z) == AngleAxis(y, up) * AngleAxis(x, right) * AngleAxis(z, forward).
// Rotate a vector with `rotation * vector`.
#include <glm/gtc/quaternion.hpp>

#include "engine/math/vector.h"

namespace engine {

using Quaternion = glm::quat;

inline Quaternion Identity() {
    return Quaternion(1.0f, 0.0f, 0.0f, 0.0f);
}

// A zero axis gives the identity.
Quaternion AngleAxis(float degrees, const Vector3& axis);
Quaternion Euler(float x, float y, float z);
inline Quaternion Euler(const Vector3& degrees) {
    return Euler(degrees.x, degrees.y, degrees.z);
}
// Each angle in [0, 360). Facing straight up or down (pitch of +-90) the yaw takes all the turn
// and the roll is 0.
Vector3 EulerAngles(const Quaternion& rotation);

// The rotation whose forward axis is `forward` and whose up axis is as close to `up` as it can be.
// A zero forward gives the identity; a forward along `up` still gives a rotation facing it.
Quaternion LookRotation(const Vector3& forward, const Vector3& up = Vec3::up);
// The shortest rotation taking the direction of from to that of to; identity if either is zero.
Quaternion FromToRotation(const Vector3& from, const Vector3& to);

inline float Dot(const Quaternion& a, const Quaternion& b) {
    return glm::dot(a, b);
}
// Unit quaternion of the same rotation; a zero quaternion gives the identity.
Quaternion Normalize(const Quaternion& q);
inline Quaternion Inverse(const Quaternion& q) {
    return glm::inverse(q);
}
// Degrees needed to turn a into b, in [0, 180].
float Angle(const Quaternion& a, const Quaternion& b);

// All three take the short way round. Lerp is normalised, cheaper and less even in speed than Slerp.
Quaternion SlerpUnclamped(const Quaternion& a, const Quaternion& b, float t);
inline Quaternion Slerp(const Quaternion& a, const Quaternion& b, float t) {
    return SlerpUnclamped(a, b, Clamp01(t));
}
Quaternion Lerp(const Quaternion& a, const Quaternion& b, float t);
// Turns from toward to by at most maxDegreesDelta, stopping on to.
Quaternion RotateTowards(const Quaternion& from, const Quaternion& to, float maxDegreesDelta);

}  // namespace engine
