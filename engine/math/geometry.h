#pragma once
// Rays, planes, axis-aligned boxes and screen rectangles.
#include "engine/math/vector.h"

namespace engine {

struct Ray {
    Vector3 origin = Vec3::zero;
    Vector3 direction = Vec3::forward;  // unit length, or zero when built from a zero direction

    Ray() = default;
    Ray(const Vector3& rayOrigin, const Vector3& rayDirection)
        : origin(rayOrigin), direction(Normalized(rayDirection)) {}

    Vector3 GetPoint(float distance) const { return origin + direction * distance; }
};

// The points p with Dot(normal, p) + distance == 0.
struct Plane {
    Vector3 normal = Vec3::up;
    float distance = 0.0f;

    Plane() = default;
    Plane(const Vector3& inNormal, float inDistance) : normal(Normalized(inNormal)), distance(inDistance) {}
    Plane(const Vector3& inNormal, const Vector3& inPoint)
        : normal(Normalized(inNormal)), distance(-Dot(normal, inPoint)) {}

    // Signed: positive on the side the normal points to.
    float GetDistanceToPoint(const Vector3& point) const { return Dot(normal, point) + distance; }
    Vector3 ClosestPointOnPlane(const Vector3& point) const {
        return point - normal * GetDistanceToPoint(point);
    }
    // True strictly on the side the normal points to; a point on the plane is on neither.
    bool GetSide(const Vector3& point) const { return GetDistanceToPoint(point) > 0.0f; }
    // Sets enter to the distance along the ray to the plane (0 when parallel). Only a crossing in
    // front of the origin counts as a hit.
    bool Raycast(const Ray& ray, float& enter) const;
};

// Axis-aligned box. Contains and Intersects count the faces as inside.
struct Bounds {
    Vector3 center = Vec3::zero;
    Vector3 extents = Vec3::zero;  // half the size

    Bounds() = default;
    Bounds(const Vector3& inCenter, const Vector3& size) : center(inCenter), extents(size * 0.5f) {}

    Vector3 size() const { return extents * 2.0f; }
    Vector3 min() const { return center - extents; }
    Vector3 max() const { return center + extents; }

    void SetMinMax(const Vector3& min, const Vector3& max);
    bool Contains(const Vector3& point) const;
    void Encapsulate(const Vector3& point) { SetMinMax(Min(min(), point), Max(max(), point)); }
    void Encapsulate(const Bounds& bounds) { SetMinMax(Min(min(), bounds.min()), Max(max(), bounds.max())); }
    bool Intersects(const Bounds& other) const;
    // The point itself when inside.
    Vector3 ClosestPoint(const Vector3& point) const { return glm::clamp(point, min(), max()); }
    float SqrDistance(const Vector3& point) const { return SqrMagnitude(ClosestPoint(point) - point); }
};

// Rectangle from (x, y) spanning width and height. Contains takes the min edges and leaves out the
// max ones, so rects that tile an area share no point; rects that only touch do not overlap.
struct Rect {
    float x = 0.0f;
    float y = 0.0f;
    float width = 0.0f;
    float height = 0.0f;

    constexpr Rect() = default;
    constexpr Rect(float inX, float inY, float inWidth, float inHeight)
        : x(inX), y(inY), width(inWidth), height(inHeight) {}
    constexpr Rect(const Vector2& position, const Vector2& size)
        : x(position.x), y(position.y), width(size.x), height(size.y) {}

    static constexpr Rect MinMaxRect(float xmin, float ymin, float xmax, float ymax) {
        return Rect(xmin, ymin, xmax - xmin, ymax - ymin);
    }

    constexpr float xMin() const { return x; }
    constexpr float yMin() const { return y; }
    constexpr float xMax() const { return x + width; }
    constexpr float yMax() const { return y + height; }
    constexpr Vector2 position() const { return Vector2(x, y); }
    constexpr Vector2 size() const { return Vector2(width, height); }
    constexpr Vector2 center() const { return Vector2(x + width * 0.5f, y + height * 0.5f); }

    constexpr bool Contains(const Vector2& point) const {
        return point.x >= xMin() && point.x < xMax() && point.y >= yMin() && point.y < yMax();
    }
    constexpr bool Overlaps(const Rect& other) const {
        return other.xMax() > xMin() && other.xMin() < xMax() && other.yMax() > yMin() &&
               other.yMin() < yMax();
    }

    constexpr bool operator==(const Rect&) const = default;
};

}  // namespace engine
