#pragma once
// What contact callbacks receive. Every pointer here is a borrow for the length of the callback.
#include <vector>

#include "engine/math/math.h"

namespace engine {

class Collider;
class Rigidbody;
class CharacterController;
class GameObject;
class Transform;

struct ContactPoint {
    Vector3 point{0, 0, 0};
    // Points from the other collider toward the receiving one.
    Vector3 normal{0, 0, 0};
    Collider* thisCollider = nullptr;
    Collider* otherCollider = nullptr;
    // Negative when the shapes overlap.
    float separation = 0;
};

// A collision as one side sees it: `collider` and `rigidbody` are the other side's.
struct Collision {
    Collider* collider = nullptr;
    Rigidbody* rigidbody = nullptr;      // nullptr when the other collider is static
    std::vector<ContactPoint> contacts;  // empty in an exit
    // The other side's velocity minus this side's, taken before the step that made the contact.
    Vector3 relativeVelocity{0, 0, 0};
    // The impulse the solver applied to this side during the step.
    Vector3 impulse{0, 0, 0};

    GameObject& gameObject() const;
    Transform& transform() const;
    int contactCount() const { return static_cast<int>(contacts.size()); }
    const ContactPoint& GetContact(int index) const { return contacts.at(static_cast<size_t>(index)); }
};

// One collider met during CharacterController::Move.
struct ControllerColliderHit {
    CharacterController* controller = nullptr;
    Collider* collider = nullptr;
    Vector3 point{0, 0, 0};
    // The surface normal at the point, facing the capsule.
    Vector3 normal{0, 0, 0};
    // The direction of the whole move, unit length.
    Vector3 moveDirection{0, 0, 0};
    // How far the capsule had travelled in this move when it met the collider.
    float moveLength = 0;

    Rigidbody* rigidbody() const;
    GameObject& gameObject() const;
    Transform& transform() const;
};

}  // namespace engine
