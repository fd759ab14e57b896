/*
 * Composes and applies 4x4 transforms. glm::translate and glm::scale multiply on the right, so the
 * last factor, scale, reaches a point first.
 */
#include "engine/math/matrix.h"

#include <glm/gtc/matrix_transform.hpp>

namespace engine {

Matrix4x4 TRS(const Vector3& position, const Quaternion& rotation, const Vector3& scale) {
    return glm::scale(glm::translate(Matrix4x4(1.0f), position) * glm::mat4_cast(rotation), scale);
}

Vector3 MultiplyPoint(const Matrix4x4& m, const Vector3& point) {
    const Vector4 p = m * Vector4(point, 1.0f);
    return Vector3(p) / p.w;
}

}  // namespace engine
