#pragma once
// Private to engine/physics: the Bullet side of the physics world. Nothing outside this folder
// includes it, so no game code sees Bullet.
//
// Bullet objects: a static or trigger collider, and a character capsule, is a collision object of
// its own; the solid colliders that move with a Rigidbody are the children of that body's
// compound shape. Triggers that move with a body stay objects of their own (a compound has one
// contact response for all its children) and follow their nodes.
#include <btBulletCollisionCommon.h>
#include <btBulletDynamicsCommon.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <unordered_map>
#include <vector>

#include "engine/physics/character_controller.h"
#include "engine/physics/collider.h"
#include "engine/physics/collision.h"
#include "engine/physics/hinge_joint.h"
#include "engine/physics/physics.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigidbody.h"

namespace engine::detail {

class PhysicsScene;
struct BodyProxy;

// Contact points closer than this count as touching (Bullet keeps points a little beyond).
inline constexpr float kTouchDistance = 0.01f;

// Collision object user index: what its user pointer points at.
enum : int { kColliderObject = 1, kBodyObject = 2 };

enum class PairType : uint8_t { None, Collision, Trigger };
enum class ProxyKind : uint8_t { Static, Kinematic, Dynamic, Controller };

inline btVector3 ToBt(const Vector3& v) {
    return {v.x, v.y, v.z};
}
inline Vector3 FromBt(const btVector3& v) {
    return {v.x(), v.y(), v.z()};
}
inline btQuaternion ToBt(const Quaternion& q) {
    return {q.x, q.y, q.z, q.w};
}
inline Quaternion FromBt(const btQuaternion& q) {
    return Quaternion(q.w(), q.x(), q.y(), q.z());
}
inline btTransform ToBt(const Vector3& p, const Quaternion& q) {
    return btTransform(ToBt(q), ToBt(p));
}
// An unrotated pose at p (spheres, upright capsules, sweeps).
inline btTransform PoseAt(const Vector3& p) {
    return btTransform(btQuaternion::getIdentity(), ToBt(p));
}

// Whether a broadphase entry is one of ours with a shape to hit (a body without children has none).
bool HasOurShape(const btBroadphaseProxy* proxy);
// The compound child a query result names, or -1.
inline int ChildIndex(const btCollisionWorld::LocalShapeInfo* info) {
    return info && info->m_shapePart == -1 ? info->m_triangleIndex : -1;
}
// A query result's normal in world space, unit length.
inline Vector3 WorldNormal(const btCollisionObject& object, const btVector3& normal, bool inWorldSpace) {
    return Normalized(FromBt(inWorldSpace ? normal : object.getWorldTransform().getBasis() * normal));
}
// A box of at least a sliver per side, with a margin thin enough for small boxes.
std::unique_ptr<btBoxShape> MakeBoxShape(const Vector3& halfExtents);
// The behaviours on the object, as refs: callbacks may destroy any of them.
void CollectReceivers(GameObject& object, std::vector<Ref<Behaviour>>& out);

// The behaviours of one object that take contact hooks (enabled ones, in component order), kept
// until the object's components change.
struct ReceiverCache {
    const GameObject* object = nullptr;
    uint32_t version = 0;
    std::vector<Behaviour*> list;
    uint8_t hooks = 0;  // all that they override

    const ReceiverCache& Of(GameObject& o);
};

struct ColliderProxy {
    PhysicsScene* scene = nullptr;
    Collider* collider = nullptr;
    uint64_t serial = 0;
    bool registered = false;  // enabled on an active object
    bool attached = false;    // placed in the Bullet world
    bool shapeDirty = true;
    bool rehome = false;    // may now belong to another body
    bool excluded = false;  // cannot be simulated where it is (a mesh under a dynamic body)
    bool controller = false;
    bool trigger = false;       // as attached
    int layer = 0;              // as attached
    BodyProxy* body = nullptr;  // the body it moves with
    std::unique_ptr<btCollisionShape> shape;
    std::unique_ptr<btTriangleIndexVertexArray> meshInterface;
    std::vector<btScalar> meshVertices;
    std::vector<int> meshIndices;
    std::unique_ptr<btCollisionObject> object;  // own object (static, trigger, capsule)
    uint64_t poseVersion = 0;
    Vector3 scale{1, 1, 1};
    btTransform localToBody = btTransform::getIdentity();
    ReceiverCache receivers;  // of its own object

    ProxyKind kind() const;
};

struct BodyProxy {
    PhysicsScene* scene = nullptr;
    Rigidbody* rigidbody = nullptr;
    bool registered = false;
    bool inWorld = false;
    bool compoundDirty = true;
    bool kinematic = false;    // as simulated
    bool enteredOnce = false;  // startAsleep applies to its first entry only
    std::unique_ptr<btCompoundShape> compound;
    std::unique_ptr<btSphereShape> placeholder;  // stands in for an empty compound's inertia
    std::unique_ptr<btRigidBody> body;
    std::vector<ColliderProxy*> triggers;  // trigger objects that move with it
    uint64_t writtenPoseVersion = 0;
    Vector3 preStepVelocity{0, 0, 0};
    Vector3 pendingAngularAcceleration{0, 0, 0};
    std::optional<Vector3> movePosition;
    std::optional<Quaternion> moveRotation;
    ReceiverCache receivers;  // of the body's object

    int childCount() const { return compound ? compound->getNumChildShapes() : 0; }
    ColliderProxy* child(int index) const;
};

struct JointProxy {
    PhysicsScene* scene = nullptr;
    HingeJoint* joint = nullptr;
    bool registered = false;
    BodyProxy* a = nullptr;                         // its own body
    BodyProxy* b = nullptr;                         // the connected one, nullptr for the world
    std::unique_ptr<btHingeConstraint> constraint;  // made once both bodies are simulated
};

// One touching pair of colliders, keyed by their serials (a < b).
struct ContactPair {
    uint64_t a = 0, b = 0;
    PairType type = PairType::None;
    bool announced = false;              // its enter was delivered
    std::vector<ContactPoint> contacts;  // as seen from a
    Vector3 impulseOnA{0, 0, 0};
};

enum class EventKind : uint8_t { Enter, Stay, Exit };

struct PendingEvent {
    PendingEvent(EventKind k, uint64_t first, uint64_t second, PairType t)
        : kind(k), a(first), b(second), type(t) {}
    EventKind kind;
    uint64_t a, b;
    PairType type;
    bool done = false;
    // An exit carries its pair's last state, since the pair is gone by then.
    ContactPair exitState;
};

class PhysicsScene {
  public:
    PhysicsScene();
    ~PhysicsScene();
    PhysicsScene(const PhysicsScene&) = delete;
    PhysicsScene& operator=(const PhysicsScene&) = delete;

    // ---- settings
    Vector3 gravity{0, -9.81f, 0};
    bool queriesHitTriggers = true;
    // Whether a capsule touches the dynamic bodies within its skin (off only to measure its cost).
    bool capsuleTouches = true;
    void SetGravity(const Vector3& g);
    void SetIgnoreLayerCollision(int a, int b, bool ignore);
    bool LayersCollide(int a, int b) const { return (layerMatrix_[a] >> b & 1u) != 0; }

    // ---- colliders, bodies, joints (their lifecycle hooks call these)
    void EnableCollider(Collider& c);
    void DisableCollider(Collider& c);
    void FreeCollider(Collider& c);
    void ColliderShapeChanged(Collider& c);
    void ColliderTriggerChanged(Collider& c);

    void EnableBody(Rigidbody& rb);
    void DisableBody(Rigidbody& rb);
    void FreeBody(Rigidbody& rb);
    void BodyPropertiesChanged(Rigidbody& rb);
    void BodyKinematicChanged(Rigidbody& rb);

    void EnableJoint(HingeJoint& j);
    void DisableJoint(HingeJoint& j);
    void FreeJoint(HingeJoint& j);
    void JointChanged(HingeJoint& j);
    void JointLimitsChanged(HingeJoint& j);
    float JointAngle(const HingeJoint& j) const;
    float JointVelocity(const HingeJoint& j) const;

    // ---- stepping
    void Step(float dt);
    PhysicsWorld::StepTimes stepTimes;
    // Brings Bullet up to date with the scene: attachments, shapes, poses. Runs no game code.
    void Sync();

    // ---- queries (physics_queries.cpp)
    std::vector<RaycastHit> RayAll(const Vector3& origin, const Vector3& direction, float maxDistance,
                                   int32_t mask, QueryTriggerInteraction triggers, bool closestOnly);
    std::vector<RaycastHit> SphereSweepAll(const Vector3& origin, float radius, const Vector3& direction,
                                           float maxDistance, int32_t mask, QueryTriggerInteraction triggers,
                                           bool closestOnly);
    std::vector<Collider*> Overlap(btCollisionShape& shape, const btTransform& pose, int32_t mask,
                                   QueryTriggerInteraction triggers, bool firstOnly);

    // ---- the character capsule (character_controller.cpp)
    CollisionFlags MoveController(CharacterController& cc, const Vector3& motion);

    // ---- look-ups
    ColliderProxy* ResolveObject(const btCollisionObject* object, int childIndex) const;
    // The collider a collision object stands for whatever its child index: null for a body of
    // several colliders.
    ColliderProxy* SingleCollider(const btCollisionObject* object) const;
    ColliderProxy* ResolveWrapper(const btCollisionObjectWrapper* wrapper, int childIndex) const;
    ColliderProxy* FindCollider(uint64_t serial) const;
    PairType PairAllowed(const ColliderProxy& a, const ColliderProxy& b) const;
    bool ObjectsMayPair(const btCollisionObject* a, const btCollisionObject* b) const;
    bool QueryAccepts(const ColliderProxy& p, int32_t mask, QueryTriggerInteraction triggers) const;

    btDiscreteDynamicsWorld& world() { return *world_; }

  private:
    friend struct ColliderProxy;
    ColliderProxy& ProxyOf(Collider& c);
    BodyProxy& ProxyOf(Rigidbody& rb);
    JointProxy& ProxyOf(HingeJoint& j);

    // Attachment.
    BodyProxy* FindBodyFor(const Collider& c) const;
    void Attach(ColliderProxy& p);
    void Detach(ColliderProxy& p);
    void RebuildShape(ColliderProxy& p);
    void AddBodyToWorld(BodyProxy& b);
    void RemoveBodyFromWorld(BodyProxy& b);
    void StopBody(BodyProxy& b);
    // Ends its colliders' contacts, drops its joints and takes it out of Bullet.
    void TakeOut(BodyProxy& b);
    btVector3 BodyGravity(const BodyProxy& b) const;
    void UpdateMass(BodyProxy& b);
    void ApplyBodyFlags(BodyProxy& b);
    void RefreshBroadphase(btCollisionObject& object);
    void ForgetManifolds(btCollisionObject& object);
    void RehomeSubtree(GameObject& root);
    // Ends the contacts of these colliders and takes them out of Bullet (they attach again at
    // the next sync). Serials, since the exit callbacks may free colliders.
    void EndAndDetach(const std::vector<uint64_t>& serials);
    std::vector<uint64_t> SerialsOf(const BodyProxy& b) const;
    void SyncPoses();
    void SyncJoints();
    void DestroyConstraint(JointProxy& j);
    void CreateConstraint(JointProxy& j);

    // Contacts.
    void CheckLayers();
    void ApplyMoves();
    // The bodies each capsule touches before the step (character_controller.cpp): a capsule keeps
    // its skin from what it meets, and a body it pushes moves away during the step, so Bullet
    // keeps no point between them.
    void CollectControllerTouches();
    void CollectContacts();
    void MergeContacts();
    void DispatchPending();
    void EndPairsOf(ColliderProxy& p, bool onlyDisallowed);
    void Deliver(EventKind kind, const ContactPair& pair, ColliderProxy& a, ColliderProxy& b);
    void DeliverSide(EventKind kind, PairType type, ColliderProxy& self, ColliderProxy& other,
                     const ContactPair& pair, bool selfIsA);
    // Whether any behaviour would hear of a contact of this collider (its own object's, and its
    // body's when that is on another object).
    bool HasReceivers(ColliderProxy& p, uint8_t hook);

    // Bullet.
    std::unique_ptr<btDefaultCollisionConfiguration> configuration_;
    std::unique_ptr<btCollisionDispatcher> dispatcher_;
    std::unique_ptr<btDbvtBroadphase> broadphase_;
    std::unique_ptr<btSequentialImpulseConstraintSolver> solver_;
    std::unique_ptr<btDiscreteDynamicsWorld> world_;
    std::unique_ptr<btOverlapFilterCallback> filter_;

    // Our side, owned here; components hold borrowed pointers.
    std::unordered_map<const Collider*, std::unique_ptr<ColliderProxy>> colliders_;
    std::unordered_map<uint64_t, ColliderProxy*> bySerial_;
    std::unordered_map<const Rigidbody*, std::unique_ptr<BodyProxy>> bodies_;
    std::unordered_map<const GameObject*, BodyProxy*> bodyByObject_;
    std::unordered_map<const HingeJoint*, std::unique_ptr<JointProxy>> joints_;
    std::vector<ColliderProxy*> active_;  // registered colliders, in registration order
    std::vector<BodyProxy*> activeBodies_;
    bool attachPending_ = false;
    // Whether anything changed since the last sync, besides poses (which the epoch tells).
    bool syncDirty_ = true;
    uint64_t syncedEpoch_ = 0;
    bool matrixChanged_ = false;

    uint32_t layerMatrix_[32];
    std::vector<ContactPair> pairs_;  // sorted by (a, b)
    // Buffers of the contact pass, kept from step to step so that a step allocates little.
    struct RawContact {
        ContactPoint point;
        Vector3 impulse;
    };
    // Points of one pair that follow each other in raw_.
    struct ContactRun {
        uint64_t a, b;
        PairType type;
        size_t begin, end;
    };
    std::vector<RawContact> raw_;
    std::vector<ContactRun> runs_;
    std::vector<RawContact> touchRaw_;  // of CollectControllerTouches, runs indexing touchRaw_
    std::vector<ContactRun> touchRuns_;
    std::vector<BodyProxy*> touchBodies_;  // the bodies a capsule may touch, this step
    std::vector<ContactPair> fresh_;
    std::vector<PendingEvent> exits_, enters_, stays_;
    ContactPair dispatched_;  // the pair being delivered (callbacks may end the original)
    struct DeliveryScratch {
        std::vector<Ref<Behaviour>> receivers;
        Collision collision;
    };
    std::vector<std::unique_ptr<DeliveryScratch>> scratch_;  // one per nested delivery
    size_t scratchDepth_ = 0;
    std::vector<PendingEvent> pending_;
    size_t pendingCursor_ = 0;
    int dispatchDepth_ = 0;
};

// The scene of the current world's physics (created with it).
PhysicsScene& CurrentPhysics();

}  // namespace engine::detail
