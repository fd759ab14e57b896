#pragma once
// CharacterController: a kinematic capsule, always upright, moved only by Move. Move slides the
// capsule along what it meets (static colliders, bodies and other capsules; never triggers),
// climbs steps up to `stepOffset`, refuses slopes steeper than `slopeLimit` and keeps `skinWidth`
// of clearance from surfaces. Every collider met is reported to the enabled behaviours of the
// capsule's object through OnControllerColliderHit, once Move has placed the capsule.
//
// Ground: a move without a vertical part still looks for ground under the capsule (within the
// skin, and within `stepOffset` when it stood on ground before), so a capsule standing on a floor
// stays grounded from one move to the next.
//
// A dynamic body met while moving across is pushed: it gets at least the capsule's speed into it
// at the point of contact (doors on hinges swing open). The capsule takes part in triggers like a
// kinematic body, and dynamic bodies collide with it.
#include <cstdint>

#include "engine/physics/collider.h"

namespace engine {

enum class CollisionFlags : uint8_t { None = 0, Sides = 1, Above = 2, Below = 4 };
constexpr CollisionFlags operator|(CollisionFlags a, CollisionFlags b) {
    return static_cast<CollisionFlags>(static_cast<uint8_t>(a) | static_cast<uint8_t>(b));
}
constexpr CollisionFlags operator&(CollisionFlags a, CollisionFlags b) {
    return static_cast<CollisionFlags>(static_cast<uint8_t>(a) & static_cast<uint8_t>(b));
}
constexpr bool Any(CollisionFlags f) {
    return static_cast<uint8_t>(f) != 0;
}

class CharacterController : public Collider {
  public:
    // Moves by `motion` (world units); returns where it touched. Does nothing while disabled.
    CollisionFlags Move(const Vector3& motion);

    bool isGrounded() const { return Any(collisionFlags_ & CollisionFlags::Below); }
    CollisionFlags collisionFlags() const { return collisionFlags_; }
    // The displacement of the last Move divided by the frame time.
    const Vector3& velocity() const { return velocity_; }

    float radius() const { return radius_; }
    void setRadius(float value);
    float height() const { return height_; }
    void setHeight(float value);
    float slopeLimit() const { return slopeLimit_; }  // degrees
    void setSlopeLimit(float degrees) { slopeLimit_ = Clamp(degrees, 0.0f, 180.0f); }
    float stepOffset() const { return stepOffset_; }
    void setStepOffset(float value) { stepOffset_ = std::max(0.0f, value); }
    float skinWidth() const { return skinWidth_; }
    void setSkinWidth(float value) { skinWidth_ = std::max(0.001f, value); }

    // The capsule in world units: upright, radius scaled by the larger horizontal scale.
    float WorldRadius() const;
    float WorldHeight() const;
    Vector3 WorldCenterPoint() const { return WorldCenter(); }
    // The two cap centres in world space, lower first.
    std::array<Vector3, 2> WorldCapCentres() const;

    Vector3 ClosestPoint(const Vector3& point) const override;
    Bounds bounds() const override;

    template <class V>
    void Fields(V& v) {
        Collider::Fields(v);
        v("radius", radius_);
        v("height", height_);
        v("slopeLimit", slopeLimit_);
        v("stepOffset", stepOffset_);
        v("skinWidth", skinWidth_);
    }

    void OnDisable() override;

  private:
    friend class detail::PhysicsScene;
    float radius_ = 0.5f;
    float height_ = 2.0f;
    float slopeLimit_ = 45.0f;
    float stepOffset_ = 0.3f;
    float skinWidth_ = 0.08f;
    CollisionFlags collisionFlags_ = CollisionFlags::None;
    Vector3 velocity_{0, 0, 0};
};

}  // namespace engine
