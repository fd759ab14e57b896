#pragma once
// 2- and 3-vectors over glm, with the operations gameplay code reaches for. Directions follow the
// engine's axes: x right, y up, z forward.
#include <glm/common.hpp>
#include <glm/geometric.hpp>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include "engine/math/scalar.h"

namespace engine {

using Vector2 = glm::vec2;
using Vector3 = glm::vec3;
using Vector4 = glm::vec4;

namespace Vec3 {
inline constexpr Vector3 zero{0.0f, 0.0f, 0.0f};
inline constexpr Vector3 one{1.0f, 1.0f, 1.0f};
inline constexpr Vector3 up{0.0f, 1.0f, 0.0f};
inline constexpr Vector3 down{0.0f, -1.0f, 0.0f};
inline constexpr Vector3 left{-1.0f, 0.0f, 0.0f};
inline constexpr Vector3 right{1.0f, 0.0f, 0.0f};
inline constexpr Vector3 forward{0.0f, 0.0f, 1.0f};
inline constexpr Vector3 back{0.0f, 0.0f, -1.0f};
}  // namespace Vec3

namespace Vec2 {
inline constexpr Vector2 zero{0.0f, 0.0f};
inline constexpr Vector2 one{1.0f, 1.0f};
inline constexpr Vector2 up{0.0f, 1.0f};
inline constexpr Vector2 right{1.0f, 0.0f};
}  // namespace Vec2

inline float Dot(const Vector2& a, const Vector2& b) {
    return glm::dot(a, b);
}
inline float Dot(const Vector3& a, const Vector3& b) {
    return glm::dot(a, b);
}
inline Vector3 Cross(const Vector3& a, const Vector3& b) {
    return glm::cross(a, b);
}

inline float SqrMagnitude(const Vector2& v) {
    return glm::dot(v, v);
}
inline float SqrMagnitude(const Vector3& v) {
    return glm::dot(v, v);
}
inline float Magnitude(const Vector2& v) {
    return glm::length(v);
}
inline float Magnitude(const Vector3& v) {
    return glm::length(v);
}
inline float Distance(const Vector2& a, const Vector2& b) {
    return glm::distance(a, b);
}
inline float Distance(const Vector3& a, const Vector3& b) {
    return glm::distance(a, b);
}

// Unit vector, or zero when v is too short to have a direction (never NaN).
Vector2 Normalized(const Vector2& v);
Vector3 Normalized(const Vector3& v);

inline Vector2 LerpUnclamped(const Vector2& a, const Vector2& b, float t) {
    return a + (b - a) * t;
}
inline Vector3 LerpUnclamped(const Vector3& a, const Vector3& b, float t) {
    return a + (b - a) * t;
}
inline Vector2 Lerp(const Vector2& a, const Vector2& b, float t) {
    return LerpUnclamped(a, b, Clamp01(t));
}
inline Vector3 Lerp(const Vector3& a, const Vector3& b, float t) {
    return LerpUnclamped(a, b, Clamp01(t));
}

// Moves at most maxDistanceDelta along the straight line, stopping on the target.
Vector2 MoveTowards(const Vector2& current, const Vector2& target, float maxDistanceDelta);
Vector3 MoveTowards(const Vector3& current, const Vector3& target, float maxDistanceDelta);

// Unsigned angle in degrees, in [0, 180]; 0 when either vector is (near) zero.
float Angle(const Vector2& from, const Vector2& to);
float Angle(const Vector3& from, const Vector3& to);
// Angle in degrees, positive when from turns toward to counter-clockwise (x toward y).
float SignedAngle(const Vector2& from, const Vector2& to);
// Angle in degrees, signed as the rotation about axis that takes from toward to.
float SignedAngle(const Vector3& from, const Vector3& to, const Vector3& axis);

// Both tolerate a normal that is not unit length; a zero normal gives v back / zero.
Vector3 ProjectOnPlane(const Vector3& vector, const Vector3& planeNormal);
Vector3 Project(const Vector3& vector, const Vector3& onNormal);

// Mirrors inDirection off the surface with the given unit normal.
inline Vector2 Reflect(const Vector2& inDirection, const Vector2& inNormal) {
    return inDirection - 2.0f * glm::dot(inNormal, inDirection) * inNormal;
}
inline Vector3 Reflect(const Vector3& inDirection, const Vector3& inNormal) {
    return inDirection - 2.0f * glm::dot(inNormal, inDirection) * inNormal;
}

Vector2 ClampMagnitude(const Vector2& vector, float maxLength);
Vector3 ClampMagnitude(const Vector3& vector, float maxLength);

inline Vector2 Scale(const Vector2& a, const Vector2& b) {
    return a * b;
}
inline Vector3 Scale(const Vector3& a, const Vector3& b) {
    return a * b;
}
inline Vector2 Min(const Vector2& a, const Vector2& b) {
    return glm::min(a, b);
}
inline Vector3 Min(const Vector3& a, const Vector3& b) {
    return glm::min(a, b);
}
inline Vector2 Max(const Vector2& a, const Vector2& b) {
    return glm::max(a, b);
}
inline Vector3 Max(const Vector3& a, const Vector3& b) {
    return glm::max(a, b);
}

// The float SmoothDamp along the straight line to target; maxSpeed limits the length of the velocity.
Vector2 SmoothDamp(const Vector2& current, const Vector2& target, Vector2& currentVelocity, float smoothTime,
                   float maxSpeed, float deltaTime);
Vector3 SmoothDamp(const Vector3& current, const Vector3& target, Vector3& currentVelocity, float smoothTime,
                   float maxSpeed, float deltaTime);

}  // namespace engine
