#pragma once
// 4x4 transform matrices (column vectors, glm layout).
#include <glm/mat3x3.hpp>
#include <glm/mat4x4.hpp>

#include "engine/math/quaternion.h"

namespace engine {

using Matrix4x4 = glm::mat4;

// Scales, then rotates, then translates.
Matrix4x4 TRS(const Vector3& position, const Quaternion& rotation, const Vector3& scale);
// Transforms a position, with the projective divide (a no-op for affine matrices).
Vector3 MultiplyPoint(const Matrix4x4& m, const Vector3& point);
// Transforms a direction: no translation.
inline Vector3 MultiplyVector(const Matrix4x4& m, const Vector3& vector) {
    return glm::mat3(m) * vector;
}

}  // namespace engine
