#pragma once
// Colliders: the shapes of physics objects. A collider on an object with a Rigidbody, or under one
// (without a body of its own in between), moves with that body; any other collider is static
// and follows its node whenever the node moves. Sizes are in the node's local space, so the
// node's scale applies. A trigger reports what enters it and blocks nothing.
//
// Colliders take part in the simulation while they are enabled on an active object: switching
// `enabled`, `isTrigger` or the object's layer at run time ends the contacts that no longer hold
// (with their exit events) before anything else happens.
#include <array>
#include <cstdint>
#include <vector>

#include "engine/math/math.h"
#include "engine/scene/component.h"

namespace engine {

class Rigidbody;
namespace detail {
struct ColliderProxy;
class PhysicsScene;
}  // namespace detail

class Collider : public Behaviour {
  public:
    Collider();
    ~Collider() override;

    bool isTrigger() const { return isTrigger_; }
    void setIsTrigger(bool value);
    const Vector3& center() const { return center_; }
    void setCenter(const Vector3& value);
    // Surface response, combined with the other collider's by averaging.
    float friction() const { return friction_; }
    void setFriction(float value);
    float bounciness() const { return bounciness_; }
    void setBounciness(float value);

    // The body this collider moves with, or nullptr for a static collider.
    Rigidbody* attachedRigidbody() const;

    // The point of the collider nearest to `point`; the point itself when it is inside.
    virtual Vector3 ClosestPoint(const Vector3& point) const = 0;
    // The world-space box around the collider.
    virtual Bounds bounds() const = 0;

    // Creation order, used to keep equal query results in a stable order.
    uint64_t serial() const { return serial_; }

    template <class V>
    void Fields(V& v) {
        v("isTrigger", isTrigger_);
        v("center", center_);
        v("friction", friction_);
        v("bounciness", bounciness_);
    }

    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

  protected:
    // The shape's pose: the node's pose moved by `center`.
    Vector3 WorldCenter() const;
    Quaternion WorldRotation() const;
    // Tells the physics world the shape's size or kind changed.
    void ShapeChanged();
    detail::ColliderProxy* proxy() const { return proxy_; }

  private:
    friend class detail::PhysicsScene;
    friend struct detail::ColliderProxy;
    bool isTrigger_ = false;
    Vector3 center_{0, 0, 0};
    float friction_ = 0.6f;
    float bounciness_ = 0.0f;
    uint64_t serial_;
    detail::ColliderProxy* proxy_ = nullptr;  // owned by the physics world while it lives
};

class BoxCollider : public Collider {
  public:
    const Vector3& size() const { return size_; }
    void setSize(const Vector3& value);
    // The half sizes in world units (the node's scale applied).
    Vector3 WorldHalfExtents() const;

    Vector3 ClosestPoint(const Vector3& point) const override;
    Bounds bounds() const override;

    template <class V>
    void Fields(V& v) {
        Collider::Fields(v);
        v("size", size_);
    }

  private:
    Vector3 size_{1, 1, 1};
};

class SphereCollider : public Collider {
  public:
    float radius() const { return radius_; }
    void setRadius(float value);
    float WorldRadius() const;

    Vector3 ClosestPoint(const Vector3& point) const override;
    Bounds bounds() const override;

    template <class V>
    void Fields(V& v) {
        Collider::Fields(v);
        v("radius", radius_);
    }

  private:
    float radius_ = 0.5f;
};

class CapsuleCollider : public Collider {
  public:
    float radius() const { return radius_; }
    void setRadius(float value);
    // The full length, end caps included; never less than twice the radius.
    float height() const { return height_; }
    void setHeight(float value);
    // The axis the capsule lies along: 0 = x, 1 = y, 2 = z.
    int direction() const { return direction_; }
    void setDirection(int axis);

    // The world radius and the distance between the two cap centres.
    float WorldRadius() const;
    float WorldSegmentLength() const;
    Vector3 WorldAxis() const;
    // The two cap centres in world space, the first toward -axis.
    std::array<Vector3, 2> WorldCapCentres() const;

    Vector3 ClosestPoint(const Vector3& point) const override;
    Bounds bounds() const override;

    template <class V>
    void Fields(V& v) {
        Collider::Fields(v);
        v("radius", radius_);
        v("height", height_);
        v("direction", direction_);
    }

  private:
    float radius_ = 0.5f;
    float height_ = 2.0f;
    int direction_ = 1;
};

// A static triangle mesh: `vertices` in the node's local space, `triangles` three indices each.
// A mesh collider never moves with a body (one under a dynamic body is left out, with a warning).
class MeshCollider : public Collider {
  public:
    const std::vector<Vector3>& vertices() const { return vertices_; }
    const std::vector<int>& triangles() const { return triangles_; }
    // Throws std::invalid_argument when an index is out of range or the count is not a multiple of 3.
    void SetMesh(std::vector<Vector3> vertices, std::vector<int> triangles);

    Vector3 ClosestPoint(const Vector3& point) const override;
    Bounds bounds() const override;

    template <class V>
    void Fields(V& v) {
        Collider::Fields(v);
        v("vertices", vertices_);
        v("triangles", triangles_);
    }

    void Awake() override;

  private:
    std::vector<Vector3> vertices_;
    std::vector<int> triangles_;
};

}  // namespace engine
