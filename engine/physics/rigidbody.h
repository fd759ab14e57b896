#pragma once
// Rigidbody: makes its object (and the colliders on it and below it) a simulated body. A dynamic
// body writes its pose to its node after every physics step, also when the node has a parent;
// setting the node's pose from code moves the body there (its velocity is kept). A kinematic body
// instead follows its node, and the velocity of that motion reaches the contacts it makes.
// Re-activating the object starts the body again at rest.
#include <cstdint>

#include "engine/data/fields.h"
#include "engine/math/math.h"
#include "engine/scene/component.h"

namespace engine {

namespace detail {
struct BodyProxy;
class PhysicsScene;
}  // namespace detail

enum class ForceMode {
    Force,           // mass × distance / time², over the next step
    Acceleration,    // distance / time², over the next step, whatever the mass
    Impulse,         // mass × distance / time, at once
    VelocityChange,  // distance / time, at once, whatever the mass
};
ENGINE_ENUM_NAMES(ForceMode, {ForceMode::Force, "Force"}, {ForceMode::Acceleration, "Acceleration"},
                  {ForceMode::Impulse, "Impulse"}, {ForceMode::VelocityChange, "VelocityChange"})

// Per-axis freezes in world space; combine with |.
enum class RigidbodyConstraints : int32_t {
    None = 0,
    FreezePositionX = 1 << 1,
    FreezePositionY = 1 << 2,
    FreezePositionZ = 1 << 3,
    FreezeRotationX = 1 << 4,
    FreezeRotationY = 1 << 5,
    FreezeRotationZ = 1 << 6,
    FreezePosition = FreezePositionX | FreezePositionY | FreezePositionZ,
    FreezeRotation = FreezeRotationX | FreezeRotationY | FreezeRotationZ,
    FreezeAll = FreezePosition | FreezeRotation,
};
constexpr RigidbodyConstraints operator|(RigidbodyConstraints a, RigidbodyConstraints b) {
    return static_cast<RigidbodyConstraints>(static_cast<int32_t>(a) | static_cast<int32_t>(b));
}
constexpr RigidbodyConstraints operator&(RigidbodyConstraints a, RigidbodyConstraints b) {
    return static_cast<RigidbodyConstraints>(static_cast<int32_t>(a) & static_cast<int32_t>(b));
}
constexpr bool Any(RigidbodyConstraints c) {
    return static_cast<int32_t>(c) != 0;
}
ENGINE_ENUM_NAMES(RigidbodyConstraints, {RigidbodyConstraints::None, "None"},
                  {RigidbodyConstraints::FreezePositionX, "FreezePositionX"},
                  {RigidbodyConstraints::FreezePositionY, "FreezePositionY"},
                  {RigidbodyConstraints::FreezePositionZ, "FreezePositionZ"},
                  {RigidbodyConstraints::FreezeRotationX, "FreezeRotationX"},
                  {RigidbodyConstraints::FreezeRotationY, "FreezeRotationY"},
                  {RigidbodyConstraints::FreezeRotationZ, "FreezeRotationZ"},
                  {RigidbodyConstraints::FreezePosition, "FreezePosition"},
                  {RigidbodyConstraints::FreezeRotation, "FreezeRotation"},
                  {RigidbodyConstraints::FreezeAll, "FreezeAll"})

class Rigidbody : public Component {
  public:
    Rigidbody();
    ~Rigidbody() override;

    float mass() const { return mass_; }
    void setMass(float value);  // at least 1e-7
    // Linear and angular slow-down per second: each step keeps 1 - drag × dt of the velocity.
    float drag() const { return drag_; }
    void setDrag(float value);
    float angularDrag() const { return angularDrag_; }
    void setAngularDrag(float value);
    bool useGravity() const { return useGravity_; }
    void setUseGravity(bool value);
    // Switching to kinematic stops the body where it is; switching back starts it at rest.
    bool isKinematic() const { return isKinematic_; }
    void setIsKinematic(bool value);
    RigidbodyConstraints constraints() const { return constraints_; }
    void setConstraints(RigidbodyConstraints value);
    // Put to sleep when it enters the simulation, until something touches or wakes it.
    bool startAsleep() const { return startAsleep_; }
    void setStartAsleep(bool value) { startAsleep_ = value; }

    // World units per second. A kinematic body reports the velocity of its last step's motion.
    Vector3 velocity() const;
    void setVelocity(const Vector3& value);
    // Radians per second about each world axis.
    Vector3 angularVelocity() const;
    void setAngularVelocity(const Vector3& value);

    void AddForce(const Vector3& force, ForceMode mode = ForceMode::Force);
    void AddTorque(const Vector3& torque, ForceMode mode = ForceMode::Force);
    // Moves the body at the next step: a kinematic body travels there (with the matching
    // velocity for its contacts); a dynamic one is placed there.
    void MovePosition(const Vector3& position);
    void MoveRotation(const Quaternion& rotation);

    void Sleep();
    void WakeUp();
    bool IsSleeping() const;

    // The body's pose as the simulation has it (its node's when it is not simulated).
    Vector3 position() const;
    Quaternion rotation() const;

    template <class V>
    void Fields(V& v) {
        v("mass", mass_);
        v("drag", drag_);
        v("angularDrag", angularDrag_);
        v("useGravity", useGravity_);
        v("isKinematic", isKinematic_);
        v("constraints", constraints_);
        v("startAsleep", startAsleep_);
    }

    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

  private:
    friend class detail::PhysicsScene;
    friend struct detail::BodyProxy;
    void Changed();
    float mass_ = 1.0f;
    float drag_ = 0.0f;
    float angularDrag_ = 0.05f;
    bool useGravity_ = true;
    bool isKinematic_ = false;
    bool startAsleep_ = false;
    RigidbodyConstraints constraints_ = RigidbodyConstraints::None;
    detail::BodyProxy* proxy_ = nullptr;  // owned by the physics world while it lives
};

}  // namespace engine
