/*
 * Tests rays against planes, and boxes against points and other boxes, deriving box corners from
 * center and extents on each query.
 */
#include "engine/math/geometry.h"

#include <glm/vector_relational.hpp>

namespace engine {

bool Plane::Raycast(const Ray& ray, float& enter) const {
    const float along = Dot(ray.direction, normal);
    const float toPlane = -Dot(ray.origin, normal) - distance;
    if (Approximately(along, 0.0f)) {
        enter = 0.0f;
        return false;
    }
    // From (0, 5, 0) straight down to the plane y = 0, this is -5 / -1 = 5. A plane behind the
    // origin leaves a negative enter and returns false.
    enter = toPlane / along;
    return enter > 0.0f;
}

void Bounds::SetMinMax(const Vector3& min, const Vector3& max) {
    extents = (max - min) * 0.5f;
    center = min + extents;
}

bool Bounds::Contains(const Vector3& point) const {
    const Vector3 lo = min();
    const Vector3 hi = max();
    return glm::all(glm::greaterThanEqual(point, lo)) && glm::all(glm::lessThanEqual(point, hi));
}

bool Bounds::Intersects(const Bounds& other) const {
    return glm::all(glm::lessThanEqual(min(), other.max())) &&
           glm::all(glm::greaterThanEqual(max(), other.min()));
}

}  // namespace engine
