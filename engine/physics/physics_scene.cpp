/*
 * Runs the game's colliders, bodies and hinges on a Bullet world and turns Bullet's contacts into
 * enter, stay and exit callbacks. Component changes mostly just mark work; Sync later attaches
 * shapes, copies poses and builds constraints, and it runs before a step or a query. Step applies
 * requested moves, syncs, simulates, writes poses back, then collects contacts, compares them with
 * the previous step's and dispatches events. Game code runs during delivery and may disable or
 * free anything, so contact pairs and events name colliders by serial and look them up again.
 */
#include "engine/physics/physics_scene.h"

#include <BulletCollision/CollisionDispatch/btCompoundCollisionAlgorithm.h>
#include <BulletCollision/CollisionDispatch/btCompoundCompoundCollisionAlgorithm.h>

#include <algorithm>
#include <chrono>

#include "engine/core/log.h"
#include "engine/core/number_text.h"
#include "engine/core/quote.h"
#include "engine/data/project_settings.h"
#include "engine/physics/physics_world.h"
#include "engine/scene/game_object.h"

namespace engine::detail {

namespace {

// One tolerance serves distances, scales and the quaternion dot product, so it means something
// different in each comparison below.
constexpr float kPoseTolerance = 1e-5f;
// Degrees short of a hinge limit at which the limit already holds the leaf.
constexpr float kLimitGive = 1.5f;

PhysicsScene* g_scene = nullptr;  // for Bullet's global shape-pair callbacks; one world at a time

// Filters the children of compounds during the step; queries decide for themselves.
bool g_stepping = false;

// Bullet asks this for two child shapes of compounds. A shape without a user pointer has no
// collider behind it, so it is let through. During the step the broadphase filter has only said
// that some pair of children may meet; this settles it for each pair.
bool ChildPairCallback(const btCollisionShape* a, const btCollisionShape* b) {
    if (!g_scene || !g_stepping) return true;
    auto* pa = static_cast<const ColliderProxy*>(a->getUserPointer());
    auto* pb = static_cast<const ColliderProxy*>(b->getUserPointer());
    if (!pa || !pb) return true;
    return g_scene->PairAllowed(*pa, *pb) != PairType::None;
}

btScalar AverageFriction(const btCollisionObject* a, const btCollisionObject* b) {
    return (a->getFriction() + b->getFriction()) * 0.5f;
}
btScalar AverageRestitution(const btCollisionObject* a, const btCollisionObject* b) {
    return (a->getRestitution() + b->getRestitution()) * 0.5f;
}

// Lets the pair cache ask the scene's rules whether two overlapping objects deserve a pair. It
// holds a reference to the scene, so the scene must stay at one address and outlive the Bullet
// world's use of this filter.
struct Filter : btOverlapFilterCallback {
    explicit Filter(const PhysicsScene& s) : scene(s) {}
    bool needBroadphaseCollision(btBroadphaseProxy* a, btBroadphaseProxy* b) const override {
        return scene.ObjectsMayPair(static_cast<const btCollisionObject*>(a->m_clientObject),
                                    static_cast<const btCollisionObject*>(b->m_clientObject));
    }
    const PhysicsScene& scene;
};

btTransform NodePose(const Transform& t) {
    return ToBt(t.position(), t.rotation());
}

// Must agree with RebuildShape on where the collider's centre goes. Mesh vertices already include
// it, so adding it here as well would shift the mesh twice. A controller passes on a position
// alone, so its capsule ignores the node's rotation.
btTransform ColliderPose(const ColliderProxy& p) {
    const Collider& c = *p.collider;
    if (p.controller) return PoseAt(c.transform().TransformPoint(c.center()));
    if (dynamic_cast<const MeshCollider*>(&c)) return NodePose(c.transform());  // vertices carry the centre
    return ToBt(c.transform().TransformPoint(c.center()), c.transform().rotation());
}

// The absolute dot product makes q and -q equal, since both are the same rotation. A dot within
// 1e-5 of 1 allows about half a degree of turn. SyncPoses compares with the last pose it applied,
// so slow drift still gets through once the sum passes the tolerance.
bool SameTransform(const btTransform& a, const btTransform& b) {
    return (a.getOrigin() - b.getOrigin()).length2() < kPoseTolerance * kPoseTolerance &&
           std::abs(std::abs(a.getRotation().dot(b.getRotation())) - 1) < kPoseTolerance;
}

bool SameScale(const Vector3& a, const Vector3& b) {
    return Magnitude(a - b) < kPoseTolerance;
}

// Takes a layer number or a layer name. The starting -1 makes any other kind of value fail the
// same range check as a number like 32, and the path in the exception tells the reader which entry
// to mend.
int32_t ReadLayer(const Json& j, const std::string& path) {
    int layer = -1;
    if (j.is_number_integer()) layer = j.get<int>();
    if (j.is_string()) layer = ProjectSettings::Get().LayerIndex(j.get<std::string>());
    if (layer < 0 || layer > 31) throw std::runtime_error(path + ": unknown layer " + j.dump());
    return layer;
}

}  // namespace

// A body without solid children still sits in the broadphase with an empty compound, so it is
// reported as having no shape.
bool HasOurShape(const btBroadphaseProxy* proxy) {
    auto* o = static_cast<const btCollisionObject*>(proxy->m_clientObject);
    if (o->getUserIndex() == kColliderObject) return true;
    if (o->getUserIndex() == kBodyObject)
        return static_cast<const BodyProxy*>(o->getUserPointer())->childCount() > 0;
    return false;
}

// The extents are made positive and at least 0.0001, so a mirrored or flattened scale still yields
// a box. The margin shrinks with thin boxes: halves of 0.5 give min(0.04, 0.1) = 0.04, while a
// thinnest half of 0.05 gives 0.01.
std::unique_ptr<btBoxShape> MakeBoxShape(const Vector3& halfExtents) {
    const Vector3 half = Max(glm::abs(halfExtents), Vector3(1e-4f));
    auto box = std::make_unique<btBoxShape>(ToBt(half));
    box->setMargin(std::min(0.04f, 0.2f * std::min({half.x, half.y, half.z})));
    return box;
}

// Rebuilds the list when it is asked about another object or when that object's component version
// has moved; otherwise the stored answer stands, including each behaviour's enabled flag. The
// combined hook mask lets HasReceivers turn an event away without walking the list. The list holds
// plain pointers, which is why DeliverSide copies it into Refs before calling anyone.
const ReceiverCache& ReceiverCache::Of(GameObject& o) {
    if (object == &o && version == o.componentsVersion()) return *this;
    object = &o;
    version = o.componentsVersion();
    list.clear();
    hooks = 0;
    for (const auto& c : o.components())
        if (auto* b = dynamic_cast<Behaviour*>(c.get()); b && b->enabled() && b->contactHooks()) {
            list.push_back(b);
            hooks |= b->contactHooks();
        }
    return *this;
}

namespace {
// The hook an event calls.
uint8_t HookOf(EventKind kind, PairType type) {
    // Enter and exit share one mask while stay has its own, so the stay events that recur on each
    // step can be dropped for objects that do not listen to them.
    if (type == PairType::Trigger) return kind == EventKind::Stay ? kTriggerStayHook : kTriggerHooks;
    return kind == EventKind::Stay ? kCollisionStayHook : kCollisionHooks;
}
}  // namespace

// Takes each behaviour on the object whatever its enabled state or hooks, unlike ReceiverCache, so
// the caller has to filter.
void CollectReceivers(GameObject& object, std::vector<Ref<Behaviour>>& out) {
    for (const auto& c : object.components())
        if (auto* b = dynamic_cast<Behaviour*>(c.get())) out.emplace_back(b);
}

// ---- proxies -----------------------------------------------------------------------------------

ProxyKind ColliderProxy::kind() const {
    if (controller) return ProxyKind::Controller;
    if (body) return body->kinematic ? ProxyKind::Kinematic : ProxyKind::Dynamic;
    return ProxyKind::Static;
}

// Bullet's contact points name a child by index. The way back to the proxy is the user pointer
// that RebuildShape puts on each shape; an index outside the compound gives null.
ColliderProxy* BodyProxy::child(int index) const {
    if (!compound || index < 0 || index >= compound->getNumChildShapes()) return nullptr;
    return static_cast<ColliderProxy*>(compound->getChildShape(index)->getUserPointer());
}

PhysicsScene& CurrentPhysics() {
    return PhysicsWorld::Current().scene();
}

// ---- construction ------------------------------------------------------------------------------

PhysicsScene::PhysicsScene() {
    // Bullet writes through its whole pools when it makes them (4,096 manifolds and algorithms
    // by default, ~5 MB of pages touched at start); a level uses a few hundred, and past the pool
    // Bullet allocates from the heap.
    btDefaultCollisionConstructionInfo pools;
    pools.m_defaultMaxPersistentManifoldPoolSize = 1024;
    pools.m_defaultMaxCollisionAlgorithmPoolSize = 1024;
    configuration_ = std::make_unique<btDefaultCollisionConfiguration>(pools);
    // The order follows the dependencies: the dispatcher needs the configuration, and the world
    // needs all four parts.
    dispatcher_ = std::make_unique<btCollisionDispatcher>(configuration_.get());
    broadphase_ = std::make_unique<btDbvtBroadphase>();
    solver_ = std::make_unique<btSequentialImpulseConstraintSolver>();
    world_ = std::make_unique<btDiscreteDynamicsWorld>(dispatcher_.get(), broadphase_.get(), solver_.get(),
                                                       configuration_.get());
    filter_ = std::make_unique<Filter>(*this);
    world_->getPairCache()->setOverlapFilterCallback(filter_.get());
    // Static objects sleep and get their boxes updated when they move (Sync), not every step.
    world_->setForceUpdateAllAabbs(false);
    // Overlaps deeper than a centimetre are undone by moving the bodies apart, most of the way in
    // one step, rather than by giving them speed: a body landing hard is back on the surface
    // within a few steps instead of sunk in and rising out of it for half a second.
    btContactSolverInfo& solving = world_->getSolverInfo();
    solving.m_splitImpulse = 1;
    solving.m_splitImpulsePenetrationThreshold = -0.01f;
    // Roughly four fifths of the overlap is taken out per step: 5 cm deep becomes about 1 cm, and
    // the rest goes in the following steps.
    solving.m_erp2 = 0.8f;
    // Each bit set means that every layer meets every other until the settings or the game clear
    // some.
    for (auto& row : layerMatrix_) row = 0xFFFFFFFFu;

    // Bullet's callbacks are plain function pointers shared by the whole process, so the scene
    // they consult has to be a global. The scene built last is the one they see.
    g_scene = this;
    gCompoundChildShapePairCallback = &ChildPairCallback;
    gCompoundCompoundChildShapePairCallback = &ChildPairCallback;
    gCalculateCombinedFrictionCallback = &AverageFriction;
    gCalculateCombinedRestitutionCallback = &AverageRestitution;

    // A bad settings section must not take physics down: it is reported and defaults hold.
    try {
        const Json& doc = ProjectSettings::Get().document;
        auto section = doc.is_object() ? doc.find("physics") : doc.end();
        if (doc.is_object() && section != doc.end()) {
            const Json& s = *section;
            if (!s.is_object()) throw std::runtime_error("/physics: expected an object");
            if (auto g = s.find("gravity"); g != s.end()) {
                if (!g->is_array() || g->size() != 3)
                    throw std::runtime_error("/physics/gravity: expected [x, y, z]");
                // Read into a local array first, so a bad third number leaves the old gravity
                // whole instead of overwriting two of its axes.
                float axes[3];
                for (size_t i = 0; i < 3; ++i) {
                    const Json& axis = (*g)[i];
                    // A number past a float's range would become an infinite pull.
                    if (!axis.is_number() || !FitsFloat(axis.get<double>()))
                        throw std::runtime_error("/physics/gravity/" + std::to_string(i) +
                                                 ": expected a number within a float's range");
                    axes[i] = axis.get<float>();
                }
                gravity = Vector3(axes[0], axes[1], axes[2]);
            }
            if (auto q = s.find("queriesHitTriggers"); q != s.end()) {
                if (!q->is_boolean())
                    throw std::runtime_error("/physics/queriesHitTriggers: expected true or false");
                queriesHitTriggers = q->get<bool>();
            }
            if (auto ig = s.find("ignoreCollisions"); ig != s.end()) {
                if (!ig->is_array())
                    throw std::runtime_error("/physics/ignoreCollisions: expected a list of pairs");
                for (size_t i = 0; i < ig->size(); ++i) {
                    const std::string at = "/physics/ignoreCollisions/" + std::to_string(i);
                    const Json& pair = (*ig)[i];
                    if (!pair.is_array() || pair.size() != 2)
                        throw std::runtime_error(at + ": expected [layer, layer]");
                    SetIgnoreLayerCollision(ReadLayer(pair[0], at + "/0"), ReadLayer(pair[1], at + "/1"),
                                            true);
                }
            }
        }
    } catch (const std::exception& e) {
        Log::Error(std::string("physics settings in ProjectSettings.json ignored: ") + e.what());
    }
    world_->setGravity(ToBt(gravity));
}

// Constraints go first because they refer to bodies, then the collision objects and bodies leave
// the world, and only then is the storage freed. Clearing each component's proxy_ matters as much:
// a component that outlives the scene finds null in its later Free or Disable call and does
// nothing. No exit events are sent from here.
PhysicsScene::~PhysicsScene() {
    for (auto& [joint, j] : joints_) {
        DestroyConstraint(*j);
        const_cast<HingeJoint*>(joint)->proxy_ = nullptr;
    }
    for (auto& [collider, p] : colliders_) {
        if (p->object && p->attached) world_->removeCollisionObject(p->object.get());
        const_cast<Collider*>(collider)->proxy_ = nullptr;
    }
    for (auto& [rigidbody, b] : bodies_) {
        if (b->inWorld) world_->removeRigidBody(b->body.get());
        const_cast<Rigidbody*>(rigidbody)->proxy_ = nullptr;
    }
    joints_.clear();
    colliders_.clear();
    bodies_.clear();
    // Cleared only if it still points here, so destroying an older scene does not unhook a newer
    // one.
    if (g_scene == this) g_scene = nullptr;
}

// The bodies carry BT_DISABLE_WORLD_GRAVITY, so Bullet's own setGravity passes them by and each
// gets its value here. A body that is not active picks up the new gravity through ApplyBodyFlags
// when it enters the world.
void PhysicsScene::SetGravity(const Vector3& g) {
    syncDirty_ = true;
    gravity = g;
    world_->setGravity(ToBt(g));
    for (BodyProxy* b : activeBodies_) b->body->setGravity(BodyGravity(*b));
}

btVector3 PhysicsScene::BodyGravity(const BodyProxy& b) const {
    return !b.kinematic && b.rigidbody->useGravity() ? ToBt(gravity) : btVector3(0, 0, 0);
}

// The matrix is kept symmetric, since either layer of a pair may be looked up first: ignoring 3
// and 8 clears bit 8 of row 3 and bit 3 of row 8. Contacts already under way are not touched here;
// the flag makes CheckLayers examine them at the start of the next step.
void PhysicsScene::SetIgnoreLayerCollision(int a, int b, bool ignore) {
    if (a < 0 || a > 31 || b < 0 || b > 31)
        throw std::out_of_range("Physics::IgnoreLayerCollision: layers are numbered 0 to 31");
    if (ignore) {
        layerMatrix_[a] &= ~(1u << b);
        layerMatrix_[b] &= ~(1u << a);
    } else {
        layerMatrix_[a] |= 1u << b;
        layerMatrix_[b] |= 1u << a;
    }
    matrixChanged_ = true;
}

// ---- rules -------------------------------------------------------------------------------------

PairType PhysicsScene::PairAllowed(const ColliderProxy& a, const ColliderProxy& b) const {
    if (&a == &b) return PairType::None;
    if (a.body && a.body == b.body) return PairType::None;
    if (&a.collider->gameObject() == &b.collider->gameObject()) return PairType::None;
    if (!LayersCollide(a.layer, b.layer)) return PairType::None;
    const ProxyKind ka = a.kind(), kb = b.kind();
    if (a.trigger || b.trigger)
        return ka != ProxyKind::Static || kb != ProxyKind::Static ? PairType::Trigger : PairType::None;
    return ka == ProxyKind::Dynamic || kb == ProxyKind::Dynamic ? PairType::Collision : PairType::None;
}

// Answers for whole Bullet objects: true as soon as one collider of a and one of b may pair. A
// body with three children against one with two takes up to six tests. An empty body has nothing
// to visit and pairs with nothing.
bool PhysicsScene::ObjectsMayPair(const btCollisionObject* a, const btCollisionObject* b) const {
    auto visit = [](const btCollisionObject* o, auto&& f) -> bool {
        if (o->getUserIndex() == kColliderObject)
            return f(*static_cast<const ColliderProxy*>(o->getUserPointer()));
        if (o->getUserIndex() == kBodyObject) {
            auto* body = static_cast<const BodyProxy*>(o->getUserPointer());
            for (int i = 0; i < body->childCount(); ++i)
                if (const ColliderProxy* c = body->child(i); c && f(*c)) return true;
        }
        return false;
    };
    return visit(a, [&](const ColliderProxy& x) {
        return visit(b, [&](const ColliderProxy& y) { return PairAllowed(x, y) != PairType::None; });
    });
}

ColliderProxy* PhysicsScene::ResolveObject(const btCollisionObject* object, int childIndex) const {
    if (ColliderProxy* single = SingleCollider(object)) return single;
    if (object && object->getUserIndex() == kBodyObject)
        return static_cast<BodyProxy*>(object->getUserPointer())->child(childIndex);
    return nullptr;
}

// Gives the one collider that every contact on this object must belong to, so callers need no
// child index. A body with several children, or none, gives null.
ColliderProxy* PhysicsScene::SingleCollider(const btCollisionObject* object) const {
    if (!object) return nullptr;
    if (object->getUserIndex() == kColliderObject)
        return static_cast<ColliderProxy*>(object->getUserPointer());
    if (object->getUserIndex() == kBodyObject) {
        auto* body = static_cast<BodyProxy*>(object->getUserPointer());
        if (body->childCount() == 1) return body->child(0);
    }
    return nullptr;
}

// Inside a compound the wrapper carries the child's shape, whose user pointer leads straight to
// the collider. The compound itself has no such pointer, so then the object and the child index
// decide.
ColliderProxy* PhysicsScene::ResolveWrapper(const btCollisionObjectWrapper* wrapper, int childIndex) const {
    if (auto* p = static_cast<ColliderProxy*>(wrapper->getCollisionShape()->getUserPointer())) return p;
    return ResolveObject(wrapper->getCollisionObject(), childIndex);
}

// The test for whether a collider still exists after game code has run: a freed one is gone from
// this map, whereas a kept pointer would dangle.
ColliderProxy* PhysicsScene::FindCollider(uint64_t serial) const {
    auto it = bySerial_.find(serial);
    return it == bySerial_.end() ? nullptr : it->second;
}

// Reads layer and trigger state from the component and not from the proxy's copies, so a change
// counts for the next query without waiting for a step. UseGlobal defers to the scene-wide
// queriesHitTriggers.
bool PhysicsScene::QueryAccepts(const ColliderProxy& p, int32_t mask,
                                QueryTriggerInteraction triggers) const {
    if (!p.registered || !p.attached) return false;
    const Collider& c = *p.collider;
    if (!LayerMask(mask).Contains(c.gameObject().layer())) return false;
    if (c.isTrigger()) {
        const bool hit = triggers == QueryTriggerInteraction::Collide ||
                         (triggers == QueryTriggerInteraction::UseGlobal && queriesHitTriggers);
        if (!hit) return false;
    }
    return true;
}

// ---- registration ------------------------------------------------------------------------------

ColliderProxy& PhysicsScene::ProxyOf(Collider& c) {
    if (c.proxy_) return *c.proxy_;
    auto owned = std::make_unique<ColliderProxy>();
    ColliderProxy& p = *owned;
    p.scene = this;
    p.collider = &c;
    p.serial = c.serial();
    colliders_.emplace(&c, std::move(owned));
    bySerial_[p.serial] = &p;
    c.proxy_ = &p;
    return p;
}

BodyProxy& PhysicsScene::ProxyOf(Rigidbody& rb) {
    if (rb.proxy_) return *rb.proxy_;
    auto owned = std::make_unique<BodyProxy>();
    BodyProxy& b = *owned;
    b.scene = this;
    b.rigidbody = &rb;
    b.compound = std::make_unique<btCompoundShape>();
    // Stands in for the missing solid colliders when UpdateMass needs an inertia; it is not added
    // to the compound, so nothing collides with it.
    b.placeholder = std::make_unique<btSphereShape>(0.1f);
    // The null motion state means Bullet moves no transforms by itself; SyncPoses copies poses in
    // and Step copies them out. Inertia is left at zero here and set by UpdateMass before the body
    // enters the world.
    btRigidBody::btRigidBodyConstructionInfo info(rb.mass(), nullptr, b.compound.get());
    b.body = std::make_unique<btRigidBody>(info);
    b.body->setUserIndex(kBodyObject);
    b.body->setUserPointer(&b);
    b.body->setSleepingThresholds(0.1f, 0.1f);
    bodies_.emplace(&rb, std::move(owned));
    rb.proxy_ = &b;
    return b;
}

JointProxy& PhysicsScene::ProxyOf(HingeJoint& j) {
    if (j.proxy_) return *j.proxy_;
    auto owned = std::make_unique<JointProxy>();
    JointProxy& p = *owned;
    p.scene = this;
    p.joint = &j;
    joints_.emplace(&j, std::move(owned));
    j.proxy_ = &p;
    return p;
}

// Only queues the collider. Attaching waits for the next Sync, by which time the hierarchy and the
// bodies enabled alongside it are known. Clearing excluded lets the warning about a mesh under a
// dynamic body appear again.
void PhysicsScene::EnableCollider(Collider& c) {
    syncDirty_ = true;
    ColliderProxy& p = ProxyOf(c);
    if (p.registered) return;
    p.registered = true;
    p.excluded = false;
    active_.push_back(&p);
    attachPending_ = true;
}

void PhysicsScene::DisableCollider(Collider& c) {
    syncDirty_ = true;
    ColliderProxy* p = c.proxy_;
    if (!p || !p->registered) return;
    // Exits go out before Detach because delivery uses p.body to find the receivers on the
    // Rigidbody's object, and Detach clears it.
    EndPairsOf(*p, false);
    Detach(*p);
    p->registered = false;
    std::erase(active_, p);
}

void PhysicsScene::FreeCollider(Collider& c) {
    syncDirty_ = true;
    ColliderProxy* p = c.proxy_;
    if (!p) return;
    // Disabling comes before the serial is erased: Deliver and EndPairsOf find colliders through
    // bySerial_, so the exits would be lost the other way round.
    DisableCollider(c);
    bySerial_.erase(p->serial);
    c.proxy_ = nullptr;
    colliders_.erase(&c);
}

// The next Sync detaches the collider, rebuilds its shape and attaches it again. Its pairs are not
// ended, so a contact that still holds afterwards continues with a stay event instead of an exit
// and a new enter.
void PhysicsScene::ColliderShapeChanged(Collider& c) {
    syncDirty_ = true;
    if (!c.proxy_) return;
    c.proxy_->shapeDirty = true;
    attachPending_ = true;
}

// Pairs are ended while the proxy still has its old trigger state, so the exits match the enters
// that came before. Attach then reads the new state and picks the right kind of Bullet object.
void PhysicsScene::ColliderTriggerChanged(Collider& c) {
    syncDirty_ = true;
    ColliderProxy* p = c.proxy_;
    if (!p || !p->registered) return;
    EndPairsOf(*p, false);
    Detach(*p);
    attachPending_ = true;
}

void PhysicsScene::EnableBody(Rigidbody& rb) {
    syncDirty_ = true;
    BodyProxy& b = ProxyOf(rb);
    if (b.registered) return;
    b.registered = true;
    b.kinematic = rb.isKinematic();
    // Every (re)activation starts at rest; velocities set before the next step still count.
    StopBody(b);
    // The body must be in this map before RehomeSubtree runs, since FindBodyFor searches it to see
    // which colliders below now belong here.
    bodyByObject_[&rb.gameObject()] = &b;
    activeBodies_.push_back(&b);
    attachPending_ = true;
    RehomeSubtree(rb.gameObject());
}

void PhysicsScene::DisableBody(Rigidbody& rb) {
    syncDirty_ = true;
    BodyProxy* b = rb.proxy_;
    if (!b || !b->registered) return;
    // Unregistered and out of both lists before the exits go out, so a callback that triggers a
    // Sync neither puts the body back nor attaches a collider to it.
    b->registered = false;
    bodyByObject_.erase(&rb.gameObject());
    std::erase(activeBodies_, b);
    // Its colliders become static (or join a body further up) at the next sync.
    TakeOut(*b);
}

void PhysicsScene::FreeBody(Rigidbody& rb) {
    syncDirty_ = true;
    if (!rb.proxy_) return;
    DisableBody(rb);
    rb.proxy_ = nullptr;
    bodies_.erase(&rb);
}

void PhysicsScene::BodyPropertiesChanged(Rigidbody& rb) {
    syncDirty_ = true;
    BodyProxy* b = rb.proxy_;
    if (!b) return;
    UpdateMass(*b);
    ApplyBodyFlags(*b);
}

void PhysicsScene::BodyKinematicChanged(Rigidbody& rb) {
    syncDirty_ = true;
    BodyProxy* b = rb.proxy_;
    if (!b || !b->registered) {
        if (b) b->kinematic = rb.isKinematic();
        return;
    }
    // The kind of every pair of its colliders changes: end them all, then start over at rest.
    TakeOut(*b);
    b->kinematic = rb.isKinematic();
    StopBody(*b);
    attachPending_ = true;
}

// Clears Bullet's interpolation velocities along with the real ones, as well as forces, the queued
// angular acceleration and the velocity that contact events report, so nothing from before the
// stop leaks into the next step.
void PhysicsScene::StopBody(BodyProxy& b) {
    syncDirty_ = true;
    btRigidBody& body = *b.body;
    body.setLinearVelocity(btVector3(0, 0, 0));
    body.setAngularVelocity(btVector3(0, 0, 0));
    body.setInterpolationLinearVelocity(btVector3(0, 0, 0));
    body.setInterpolationAngularVelocity(btVector3(0, 0, 0));
    body.clearForces();
    b.pendingAngularAcceleration = Vector3(0);
    b.preStepVelocity = Vector3(0);
}

// Exits first, then the colliders, then the constraints, and the body last, so that no constraint
// in the world refers to a body that has left it. The joints stay registered, so SyncJoints builds
// them again once their bodies are back.
void PhysicsScene::TakeOut(BodyProxy& b) {
    syncDirty_ = true;
    EndAndDetach(SerialsOf(b));
    for (auto& [joint, j] : joints_)
        if (j->a == &b || j->b == &b) DestroyConstraint(*j);
    RemoveBodyFromWorld(b);
}

// A body's triggers are collision objects of their own while its solid colliders are children of
// the compound, so both places must be read.
std::vector<uint64_t> PhysicsScene::SerialsOf(const BodyProxy& b) const {
    std::vector<uint64_t> out;
    for (const ColliderProxy* p : b.triggers) out.push_back(p->serial);
    for (int i = 0; i < b.childCount(); ++i)
        if (const ColliderProxy* p = b.child(i)) out.push_back(p->serial);
    return out;
}

// Two passes on purpose: every exit goes out before anything is detached, so receivers are still
// found through the bodies. The second pass looks each serial up again, because a callback in the
// first may have freed that collider.
void PhysicsScene::EndAndDetach(const std::vector<uint64_t>& serials) {
    syncDirty_ = true;
    for (uint64_t serial : serials)
        if (ColliderProxy* p = FindCollider(serial)) EndPairsOf(*p, false);
    for (uint64_t serial : serials)
        if (ColliderProxy* p = FindCollider(serial)) Detach(*p);
    attachPending_ = true;
}

// Detaches only colliders whose nearest body has changed. One that sits under a second body deeper
// in the tree keeps that body and its contacts. The next Sync attaches the others to their new
// owner.
void PhysicsScene::RehomeSubtree(GameObject& root) {
    syncDirty_ = true;
    std::vector<uint64_t> serials;
    for (Collider* c : root.GetComponentsInChildren<Collider>(true)) {
        ColliderProxy* p = c->proxy_;
        if (!p || !p->registered || !p->attached || p->controller) continue;
        if (FindBodyFor(*c) != p->body) serials.push_back(p->serial);
    }
    EndAndDetach(serials);
}

void PhysicsScene::EnableJoint(HingeJoint& j) {
    syncDirty_ = true;
    JointProxy& p = ProxyOf(j);
    p.registered = true;
}

void PhysicsScene::DisableJoint(HingeJoint& j) {
    syncDirty_ = true;
    if (!j.proxy_) return;
    DestroyConstraint(*j.proxy_);
    j.proxy_->registered = false;
}

void PhysicsScene::FreeJoint(HingeJoint& j) {
    syncDirty_ = true;
    if (!j.proxy_) return;
    DisableJoint(j);
    j.proxy_ = nullptr;
    joints_.erase(&j);
}

// Dropping the constraint is enough, as the joint stays registered and SyncJoints makes a new one.
// The new hinge takes the pose at that moment as angle zero.
void PhysicsScene::JointChanged(HingeJoint& j) {
    syncDirty_ = true;
    if (!j.proxy_) return;
    DestroyConstraint(*j.proxy_);
}

// ---- attachment --------------------------------------------------------------------------------

BodyProxy* PhysicsScene::FindBodyFor(const Collider& c) const {
    if (dynamic_cast<const CharacterController*>(&c)) return nullptr;
    for (const Transform* t = &c.transform(); t; t = t->parent()) {
        auto it = bodyByObject_.find(&t->gameObject());
        if (it != bodyByObject_.end()) return it->second;
    }
    return nullptr;
}

// Call it only while the collider is detached, because the old shape is destroyed at once. The
// shape goes before the mesh interface it reads from. The scale is recorded here, and a later
// difference from the node's scale is what tells Attach and SyncPoses to rebuild.
void PhysicsScene::RebuildShape(ColliderProxy& p) {
    Collider& c = *p.collider;
    p.shape.reset();
    p.meshInterface.reset();
    p.scale = c.transform().lossyScale();
    p.shapeDirty = false;
    if (auto* cc = dynamic_cast<CharacterController*>(&c)) {
        const float r = cc->WorldRadius();
        // Bullet wants the distance between the cap centres, not the full height: height 2 with
        // radius 0.5 gives 1. If the caps alone are taller than the capsule the length becomes 0,
        // which is a sphere.
        p.shape = std::make_unique<btCapsuleShape>(r, std::max(0.0f, cc->WorldHeight() - 2 * r));
    } else if (auto* box = dynamic_cast<BoxCollider*>(&c)) {
        p.shape = MakeBoxShape(box->WorldHalfExtents());
    } else if (auto* sphere = dynamic_cast<SphereCollider*>(&c)) {
        p.shape = std::make_unique<btSphereShape>(std::max(1e-4f, sphere->WorldRadius()));
    } else if (auto* capsule = dynamic_cast<CapsuleCollider*>(&c)) {
        const float r = std::max(1e-4f, capsule->WorldRadius());
        const float h = capsule->WorldSegmentLength();
        switch (capsule->direction()) {
            case 0:
                p.shape = std::make_unique<btCapsuleShapeX>(r, h);
                break;
            case 2:
                p.shape = std::make_unique<btCapsuleShapeZ>(r, h);
                break;
            default:
                p.shape = std::make_unique<btCapsuleShape>(r, h);
                break;
        }
    } else if (auto* mesh = dynamic_cast<MeshCollider*>(&c)) {
        // Without triangles there is no shape; Attach sees that and leaves the collider out until
        // a later attempt finds some.
        if (mesh->triangles().empty()) return;
        p.meshVertices.clear();
        for (const Vector3& v : mesh->vertices()) {
            // Centre and scale are baked into the vertices, so the object's pose needs only
            // position and rotation: vertex (1,0,0) with centre (0,1,0) and scale 2 becomes
            // (2,2,0).
            const Vector3 scaled = (v + c.center()) * p.scale;
            p.meshVertices.insert(p.meshVertices.end(), {scaled.x, scaled.y, scaled.z});
        }
        p.meshIndices = mesh->triangles();
        // Bullet reads straight from meshVertices and meshIndices and copies neither, so both
        // arrays must stay unchanged and in place while the shape lives.
        p.meshInterface = std::make_unique<btTriangleIndexVertexArray>(
            static_cast<int>(p.meshIndices.size() / 3), p.meshIndices.data(),
            static_cast<int>(3 * sizeof(int)), static_cast<int>(mesh->vertices().size()),
            p.meshVertices.data(), static_cast<int>(3 * sizeof(btScalar)));
        p.shape = std::make_unique<btBvhTriangleMeshShape>(p.meshInterface.get(), true);
    }
    if (p.shape) p.shape->setUserPointer(&p);
}

// Records what the pair rules need (trigger, layer, body) and puts the shape in the world. A solid
// collider with a body becomes a child of that body's compound; triggers, controllers and static
// colliders get a collision object of their own. An early return leaves the collider unattached
// with no body, to be tried again when attaching is next pending.
void PhysicsScene::Attach(ColliderProxy& p) {
    syncDirty_ = true;
    if (p.attached || !p.registered) return;
    Collider& c = *p.collider;
    p.controller = dynamic_cast<CharacterController*>(&c) != nullptr;
    p.trigger = c.isTrigger();
    p.layer = c.gameObject().layer();
    p.body = p.controller ? nullptr : FindBodyFor(c);
    p.rehome = false;
    if (p.shapeDirty || !p.shape || !SameScale(p.scale, c.transform().lossyScale())) RebuildShape(p);
    if (!p.shape) {
        p.body = nullptr;
        return;
    }
    if (p.body && !p.body->kinematic && dynamic_cast<MeshCollider*>(&c)) {
        if (!p.excluded)
            Log::Warning("a MeshCollider is static only; the one under a dynamic Rigidbody is left out", &c);
        // Remembered so the warning appears once, not at each new attempt to attach. A later
        // success or a fresh EnableCollider resets it.
        p.excluded = true;
        p.body = nullptr;
        return;
    }
    p.excluded = false;
    p.poseVersion = c.transform().poseVersion();
    if (p.body && !p.trigger) {
        BodyProxy& b = *p.body;
        const btTransform bodyPose = NodePose(b.rigidbody->transform());
        // The collider's pose as seen from the body: with an unrotated body at x = 10 and the
        // collider at x = 12, the child sits at x = 2. The scale is in the shape itself, so this
        // holds only position and rotation.
        p.localToBody = bodyPose.inverse() * ColliderPose(p);
        b.compound->addChildShape(p.localToBody, p.shape.get());
        // Mass, inertia, friction and bounds depend on the children. They are recomputed once at
        // the end of Sync, however many colliders were added.
        b.compoundDirty = true;
        if (b.inWorld) ForgetManifolds(*b.body);
        p.object.reset();
    } else {
        if (!p.object) p.object = std::make_unique<btCollisionObject>();
        btCollisionObject& o = *p.object;
        o.setCollisionShape(p.shape.get());
        o.setUserIndex(kColliderObject);
        o.setUserPointer(&p);
        int flags = 0;
        if (p.trigger) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
        // An object that follows a body or a controller is kinematic, because it moves; Bullet
        // takes a static one to stand still. The activation state below follows the same split, so
        // movers stay awake and static objects sleep.
        flags |= p.body || p.controller ? btCollisionObject::CF_KINEMATIC_OBJECT
                                        : btCollisionObject::CF_STATIC_OBJECT;
        o.setCollisionFlags(flags);
        o.setFriction(c.friction());
        o.setRestitution(c.bounciness());
        o.setWorldTransform(ColliderPose(p));
        o.setInterpolationWorldTransform(o.getWorldTransform());
        // The broad group and mask decide nothing here: with a filter callback installed, Bullet's
        // pair cache asks that instead.
        world_->addCollisionObject(&o, btBroadphaseProxy::DefaultFilter, btBroadphaseProxy::AllFilter);
        o.forceActivationState(p.body || p.controller ? DISABLE_DEACTIVATION : ISLAND_SLEEPING);
        if (p.body) p.body->triggers.push_back(&p);
    }
    p.attached = true;
}

// Undoes Attach but keeps the shape and the collision object for reuse. It ends no contact pairs,
// so a caller that wants exits calls EndPairsOf first. A second call does nothing.
void PhysicsScene::Detach(ColliderProxy& p) {
    syncDirty_ = true;
    if (!p.attached) return;
    if (p.object) {
        world_->removeCollisionObject(p.object.get());
        if (p.body) std::erase(p.body->triggers, &p);
    } else if (p.body) {
        BodyProxy& b = *p.body;
        b.compound->removeChildShape(p.shape.get());
        b.compoundDirty = true;
        // Manifold points name children by index, and the indices just moved.
        if (b.inWorld) ForgetManifolds(*b.body);
    }
    p.attached = false;
    p.body = nullptr;
}

// Drops the cached contact data of each pair this object is in, while the pairs themselves remain
// and are computed afresh in the next step. An object without a broadphase handle is not in the
// world and has nothing to drop.
void PhysicsScene::ForgetManifolds(btCollisionObject& object) {
    if (auto* handle = object.getBroadphaseHandle())
        broadphase_->getOverlappingPairCache()->cleanProxyFromPairs(handle, dispatcher_.get());
}

void PhysicsScene::RefreshBroadphase(btCollisionObject& object) {
    // Re-adding makes the broadphase ask the filter again for every overlap.
    if (auto* body = btRigidBody::upcast(&object); body && object.getUserIndex() == kBodyObject) {
        world_->removeRigidBody(body);
        world_->addRigidBody(body);
    } else {
        // Carried across the re-adding, so a sleeping static object stays asleep and a kinematic
        // one stays awake.
        const int state = object.getActivationState();
        world_->removeCollisionObject(&object);
        world_->addCollisionObject(&object, btBroadphaseProxy::DefaultFilter, btBroadphaseProxy::AllFilter);
        object.forceActivationState(state);
    }
}

// Zero mass is Bullet's way of saying that forces cannot move a body, which suits a kinematic one.
// It also makes Bullet set the static flag, so ApplyBodyFlags has to run afterwards to clear it;
// the callers here keep that order.
void PhysicsScene::UpdateMass(BodyProxy& b) {
    Rigidbody& rb = *b.rigidbody;
    btVector3 inertia(0, 0, 0);
    if (b.kinematic) {
        b.body->setMassProps(0, inertia);
    } else {
        if (b.childCount() > 0)
            b.compound->calculateLocalInertia(rb.mass(), inertia);
        else
            b.placeholder->calculateLocalInertia(rb.mass(), inertia);
        b.body->setMassProps(rb.mass(), inertia);
    }
    b.body->updateInertiaTensor();
}

void PhysicsScene::ApplyBodyFlags(BodyProxy& b) {
    Rigidbody& rb = *b.rigidbody;
    btRigidBody& body = *b.body;
    int flags = body.getCollisionFlags() &
                ~(btCollisionObject::CF_KINEMATIC_OBJECT | btCollisionObject::CF_STATIC_OBJECT);
    if (b.kinematic) flags |= btCollisionObject::CF_KINEMATIC_OBJECT;
    body.setCollisionFlags(flags);
    body.setFlags(body.getFlags() | BT_DISABLE_WORLD_GRAVITY);
    body.setGravity(BodyGravity(b));
    body.setDamping(0, 0);  // drag is applied before each step, the way the game expects it
    const RigidbodyConstraints c = rb.constraints();
    // A frozen axis gets factor 0 and a free one 1. FreezePositionY gives (1,0,1), so a velocity
    // of (2,3,0) is cut to (2,0,0) at once and Bullet applies no later push along y.
    auto free = [c](RigidbodyConstraints flag) { return Any(c & flag) ? 0.0f : 1.0f; };
    const btVector3 linear(free(RigidbodyConstraints::FreezePositionX),
                           free(RigidbodyConstraints::FreezePositionY),
                           free(RigidbodyConstraints::FreezePositionZ));
    const btVector3 angular(free(RigidbodyConstraints::FreezeRotationX),
                            free(RigidbodyConstraints::FreezeRotationY),
                            free(RigidbodyConstraints::FreezeRotationZ));
    body.setLinearFactor(linear);
    body.setAngularFactor(angular);
    body.setLinearVelocity(body.getLinearVelocity() * linear);
    body.setAngularVelocity(body.getAngularVelocity() * angular);
    // Bullet keeps one friction and one restitution per object, so the first child's values speak
    // for the whole compound.
    if (ColliderProxy* first = b.child(0)) {
        body.setFriction(first->collider->friction());
        body.setRestitution(first->collider->bounciness());
    }
    // A kinematic body must stay awake so that its moves are noticed. When it turns dynamic the
    // state has to be forced back, or the body would never fall asleep.
    if (b.kinematic)
        body.forceActivationState(DISABLE_DEACTIVATION);
    else if (body.getActivationState() == DISABLE_DEACTIVATION)
        body.forceActivationState(ACTIVE_TAG);
}

void PhysicsScene::AddBodyToWorld(BodyProxy& b) {
    if (b.inWorld || !b.registered) return;
    btRigidBody& body = *b.body;
    const btTransform pose = NodePose(b.rigidbody->transform());
    // Both poses are set alike. Bullet infers a kinematic body's velocity from the difference
    // between them, and a stale one would read as a sudden jump.
    body.setWorldTransform(pose);
    body.setInterpolationWorldTransform(pose);
    // Mass and flags first: Bullet sorts a body by them when it is added (kinematic bodies get
    // their velocity inferred only if they enter as kinematic).
    UpdateMass(b);
    ApplyBodyFlags(b);
    world_->addRigidBody(&body);
    if (!b.kinematic) {
        body.forceActivationState(ACTIVE_TAG);
        // Starting asleep applies to the first entry only; a body that is switched off and on
        // again comes back awake.
        if (!b.enteredOnce && b.rigidbody->startAsleep()) body.forceActivationState(ISLAND_SLEEPING);
    }
    b.enteredOnce = true;
    // Marks this pose as already known to Bullet, so SyncPoses does not take it for a teleport.
    b.writtenPoseVersion = b.rigidbody->transform().poseVersion();
    b.inWorld = true;
}

void PhysicsScene::RemoveBodyFromWorld(BodyProxy& b) {
    if (!b.inWorld) return;
    world_->removeRigidBody(b.body.get());
    b.inWorld = false;
}

// ---- sync --------------------------------------------------------------------------------------

void PhysicsScene::Sync() {
    // Queries sync first; a run of them between changes (a guard's fan of view rays) syncs once.
    const uint64_t epoch = Transform::PoseEpoch();
    // Skipping rests on two signals: scene changes set syncDirty_, and moved transforms advance
    // the epoch. A new function that changes what Sync must carry over has to set the flag, or
    // queries will go on seeing the old state.
    if (!syncDirty_ && epoch == syncedEpoch_) return;
    syncDirty_ = false;
    syncedEpoch_ = epoch;
    if (attachPending_) {
        attachPending_ = false;
        for (BodyProxy* b : activeBodies_) AddBodyToWorld(*b);
        for (ColliderProxy* p : active_) {
            // A dirty shape is taken out before Attach, since Attach ignores a collider that is
            // already attached and RebuildShape must not free a shape in use.
            if (p->shapeDirty && p->attached) Detach(*p);
            if (!p->attached) Attach(*p);
        }
    }
    SyncPoses();
    for (BodyProxy* b : activeBodies_) {
        if (!b->compoundDirty) continue;
        b->compoundDirty = false;
        // The bounds come first because Bullet derives a compound's inertia from them. SyncPoses
        // may also have moved children without updating the bounds.
        b->compound->recalculateLocalAabb();
        UpdateMass(*b);
        ApplyBodyFlags(*b);
        if (b->inWorld) world_->updateSingleAabb(b->body.get());
    }
    // Joints come last: CreateConstraint needs its bodies in the world and at their current poses,
    // because it fixes the hinge's rest angle from them.
    SyncJoints();
}

void PhysicsScene::SyncPoses() {
    for (ColliderProxy* p : active_) {
        if (!p->attached) continue;
        // Inline look-ups: this loop runs before every query.
        const Transform& t = p->collider->gameObject().transform();
        const uint64_t version = t.poseVersion();
        if (version == p->poseVersion) continue;
        // Stored before the work below, so each change of pose is handled once.
        p->poseVersion = version;
        if (!SameScale(p->scale, t.lossyScale())) {
            // The shape's size follows the node's scale.
            Detach(*p);
            p->shapeDirty = true;
            Attach(*p);
            continue;
        }
        if (p->object) {
            p->object->setWorldTransform(ColliderPose(*p));
            world_->updateSingleAabb(p->object.get());
            // A collider without a body has been moved under one. It is only flagged here, as
            // changing its owner ends contacts and so runs callbacks, which Step does at a moment
            // of its own choosing.
            if (!p->body && !p->controller && FindBodyFor(*p->collider)) p->rehome = true;
        } else if (p->body) {
            BodyProxy& b = *p->body;
            // On the body's own object a collider keeps its place in the body however it moves.
            if (&b.rigidbody->gameObject() == &p->collider->gameObject()) continue;
            if (!t.IsChildOf(b.rigidbody->transform())) {
                p->rehome = true;
                continue;
            }
            const btTransform local = NodePose(b.rigidbody->transform()).inverse() * ColliderPose(*p);
            // A child that moves along with its body keeps the same local pose. Stopping here
            // spares the compound and its inertia a rebuild whenever the whole body moves.
            if (SameTransform(local, p->localToBody)) continue;
            p->localToBody = local;
            for (int i = 0; i < b.compound->getNumChildShapes(); ++i)
                if (b.compound->getChildShape(i) == p->shape.get())
                    b.compound->updateChildTransform(i, local, false);
            b.compoundDirty = true;
        }
    }
    for (BodyProxy* b : activeBodies_) {
        if (!b->inWorld) continue;
        const Transform& t = b->rigidbody->gameObject().transform();
        const uint64_t version = t.poseVersion();
        // Step stores the version after writing a pose itself, so a difference here means
        // something else has moved the node.
        if (version == b->writtenPoseVersion) continue;
        b->writtenPoseVersion = version;
        btRigidBody& body = *b->body;
        body.setWorldTransform(NodePose(t));
        // A kinematic body keeps its previous interpolation pose, so that Bullet can infer a
        // velocity from the move and push what it touches. For a dynamic body that pose is
        // overwritten, and it wakes in case it no longer rests on anything.
        if (!b->kinematic) {
            // Moved by code: a teleport that keeps the velocity.
            body.setInterpolationWorldTransform(body.getWorldTransform());
            body.activate(true);
        }
        world_->updateSingleAabb(&body);
    }
}

// ---- joints ------------------------------------------------------------------------------------

void PhysicsScene::DestroyConstraint(JointProxy& j) {
    if (j.constraint) world_->removeConstraint(j.constraint.get());
    j.constraint.reset();
    j.a = j.b = nullptr;
}

// Returns without a constraint while a needed body is not in the world, or when the joint connects
// a body to itself. The joint stays registered, so SyncJoints tries again. With no connected body
// the hinge holds to a fixed place in the world.
void PhysicsScene::CreateConstraint(JointProxy& j) {
    HingeJoint& hinge = *j.joint;
    Rigidbody* own = hinge.GetComponent<Rigidbody>();
    BodyProxy* a = own ? own->proxy_ : nullptr;
    if (!a || !a->inWorld) return;
    BodyProxy* b = nullptr;
    if (Rigidbody* other = hinge.connectedBody().get()) {
        b = other->proxy_;
        if (!b || !b->inWorld || b == a) return;
    }
    const Transform& t = hinge.transform();
    const Vector3 pivot = t.TransformPoint(hinge.anchor());
    const Vector3 axis = Normalized(t.TransformDirection(hinge.axis()));
    // A normalised axis has squared length 1, so anything below 0.5 means there was no direction
    // to turn about.
    if (SqrMagnitude(axis) < 0.5f) return;
    // The hinge frame: z along the axis, rest angle 0 now.
    const Quaternion frameRotation = FromToRotation(Vec3::forward, axis);
    const btTransform frame = ToBt(pivot, frameRotation);
    // The same world frame is expressed in each body's own space. As both sides coincide now, the
    // hinge starts at angle 0 in whatever pose the bodies have.
    const btTransform inA = a->body->getWorldTransform().inverse() * frame;
    if (b) {
        const btTransform inB = b->body->getWorldTransform().inverse() * frame;
        j.constraint = std::make_unique<btHingeConstraint>(*a->body, *b->body, inA, inB);
    } else {
        j.constraint = std::make_unique<btHingeConstraint>(*a->body, inA);
    }
    // The constraint already exists but j.a is still null, so this call sets the limits and wakes
    // nobody; that is why the body is activated separately below. The true passed to addConstraint
    // stops the two linked bodies from colliding with each other.
    JointLimitsChanged(hinge);
    world_->addConstraint(j.constraint.get(), true);
    a->body->activate(true);
    j.a = a;
    j.b = b;
}

// Bullet takes radians, so 90 degrees goes in as about 1.571. A lower limit above the upper one is
// its notation for no limit. The body is woken because a sleeping one would not react to the new
// range.
void PhysicsScene::JointLimitsChanged(HingeJoint& hinge) {
    syncDirty_ = true;
    JointProxy* j = hinge.proxy_;
    if (!j || !j->constraint) return;
    // Stiff limits: a door swung hard must stop close to its end.
    if (hinge.useLimits())
        j->constraint->setLimit(hinge.limits().min * Deg2Rad, hinge.limits().max * Deg2Rad, 1.0f, 0.9f, 1.0f);
    else
        j->constraint->setLimit(1, -1);  // free
    if (j->a) j->a->body->activate(true);
}

void PhysicsScene::SyncJoints() {
    for (auto& [joint, j] : joints_)
        if (j->registered && !j->constraint) CreateConstraint(*j);
}

// With limits 0 and 90, a raw 88.6 reads as 90, 88.4 stays as it is and 1.2 reads as 0. The upper
// end is tested first, so in a range narrower than twice the give it wins where both would match:
// limits 0 and 2 at angle 1 give 2. Without a constraint the angle is 0.
float PhysicsScene::JointAngle(const HingeJoint& hinge) const {
    const JointProxy* j = hinge.proxy_;
    if (!j || !j->constraint) return 0;
    const float angle = j->constraint->getHingeAngle() * Rad2Deg;
    if (!hinge.useLimits() || !(hinge.limits().min < hinge.limits().max)) return angle;
    // The stiff limit gives a little and holds the leaf short of (or past) its end: read the end
    // while the leaf is within that give, so code can test for ">= max" and "<= min".
    if (angle >= hinge.limits().max - kLimitGive) return hinge.limits().max;
    if (angle <= hinge.limits().min + kLimitGive) return hinge.limits().min;
    return angle;
}

// The spin of the joint's own body relative to the connected one, measured along the hinge axis
// (the z column of the frame) in degrees per second: 1 rad/s about the axis reads as about 57.3.
// With no connected body the other side counts as still.
float PhysicsScene::JointVelocity(const HingeJoint& hinge) const {
    const JointProxy* j = hinge.proxy_;
    if (!j || !j->constraint) return 0;
    const btTransform frame = j->a->body->getWorldTransform() * j->constraint->getAFrame();
    const btVector3 axis = frame.getBasis().getColumn(2);
    btVector3 w = j->a->body->getAngularVelocity();
    if (j->b) w -= j->b->body->getAngularVelocity();
    return w.dot(axis) * Rad2Deg;
}

// ---- stepping ----------------------------------------------------------------------------------

void PhysicsScene::Step(float dt) {
    // Contact events are being walked at this point, and a nested step would replace the pairs and
    // the pending list under that loop.
    if (dispatchDepth_ > 0) {
        Log::Error("the physics step cannot run from inside a contact callback");
        return;
    }
    const auto stepStart = std::chrono::steady_clock::now();
    CheckLayers();
    // Colliders whose place among the bodies changed (reparented) start over there.
    std::vector<uint64_t> rehomed;
    for (ColliderProxy* p : active_)
        if (p->rehome && p->registered) rehomed.push_back(p->serial);
    if (!rehomed.empty()) EndAndDetach(rehomed);
    // Requested moves go through the transforms and must come before Sync, which carries them into
    // Bullet in time for this step.
    ApplyMoves();
    Sync();

    for (BodyProxy* b : activeBodies_) {
        if (!b->inWorld) continue;
        btRigidBody& body = *b->body;
        if (b->kinematic) continue;
        Rigidbody& rb = *b->rigidbody;
        // Drag removes a share of the speed per step: drag 2 at dt 0.02 keeps 0.96 of it. The
        // clamp at 0 stops the body when drag times dt passes 1, where the plain formula would
        // reverse it.
        btVector3 v = body.getLinearVelocity() * std::max(0.0f, 1 - rb.drag() * dt);
        btVector3 w = body.getAngularVelocity() * std::max(0.0f, 1 - rb.angularDrag() * dt);
        if (SqrMagnitude(b->pendingAngularAcceleration) > 0) {
            w += ToBt(b->pendingAngularAcceleration) * dt;
            b->pendingAngularAcceleration = Vector3(0);
        }
        body.setLinearVelocity(v * body.getLinearFactor());
        body.setAngularVelocity(w * body.getAngularFactor());
        // Kept for the relative velocity in contact events, because after the simulation the
        // solver has already changed the speed at impact.
        b->preStepVelocity = FromBt(body.getLinearVelocity());
    }

    CollectControllerTouches();
    g_stepping = true;
    const auto simulationStart = std::chrono::steady_clock::now();
    // Zero substeps puts Bullet in variable-step mode: it advances once by exactly dt, without
    // gathering leftover time or interpolating.
    world_->stepSimulation(dt, 0, dt);
    stepTimes.simulationSeconds +=
        std::chrono::duration<double>(std::chrono::steady_clock::now() - simulationStart).count();
    g_stepping = false;

    for (BodyProxy* b : activeBodies_) {
        if (!b->inWorld) continue;
        if (b->kinematic) {
            // A kinematic body's velocity is inferred by Bullet inside the step from how far it
            // was moved, so it can be read only afterwards.
            b->preStepVelocity = FromBt(b->body->getLinearVelocity());
            continue;
        }
        // A sleeping body has not moved, so its node is left alone and its pose version does not
        // advance.
        if (!b->body->isActive()) continue;
        Transform& t = b->rigidbody->transform();
        const btTransform& pose = b->body->getWorldTransform();
        t.SetPositionAndRotation(FromBt(pose.getOrigin()), FromBt(pose.getRotation()));
        b->writtenPoseVersion = t.poseVersion();
    }

    // Events go out after all poses are written back, so a callback sees each object where the
    // step left it.
    CollectContacts();
    MergeContacts();
    DispatchPending();
    stepTimes.totalSeconds +=
        std::chrono::duration<double>(std::chrono::steady_clock::now() - stepStart).count();
    ++stepTimes.steps;
}

void PhysicsScene::ApplyMoves() {
    if (std::none_of(activeBodies_.begin(), activeBodies_.end(),
                     [](const BodyProxy* b) { return b->movePosition || b->moveRotation; }))
        return;
    // Walks a copy, so the loop holds even if moving a transform leads to a change in the list.
    // The requests are cleared afterwards and apply to one step each.
    for (BodyProxy* b : std::vector<BodyProxy*>(activeBodies_)) {
        Transform& t = b->rigidbody->transform();
        if (b->movePosition && b->moveRotation)
            t.SetPositionAndRotation(*b->movePosition, *b->moveRotation);
        else if (b->movePosition)
            t.setPosition(*b->movePosition);
        else if (b->moveRotation)
            t.setRotation(*b->moveRotation);
        b->movePosition.reset();
        b->moveRotation.reset();
    }
}

// Compares each attached collider's layer with the recorded one, or takes them all if the matrix
// changed. All records are updated before any pair is judged, so both sides count with their new
// layers. Pairs that are still allowed survive without an exit. The matrix flag is cleared first,
// so a change made by a callback is picked up in the next step.
void PhysicsScene::CheckLayers() {
    const bool all = matrixChanged_;
    matrixChanged_ = false;
    // Serials, since the exit callbacks may free colliders.
    std::vector<uint64_t> serials;
    for (ColliderProxy* p : active_) {
        if (!p->attached) continue;
        const int layer = p->collider->gameObject().layer();
        if (layer == p->layer && !all) continue;
        p->layer = layer;
        serials.push_back(p->serial);
    }
    for (uint64_t serial : serials) {
        ColliderProxy* p = FindCollider(serial);
        if (!p || !p->attached) continue;
        EndPairsOf(*p, true);
        if (!p->attached) continue;  // a callback may have switched it off
        if (p->object)
            RefreshBroadphase(*p->object);
        else if (p->body && p->body->inWorld)
            RefreshBroadphase(*p->body->body);
    }
}

// ---- contacts ----------------------------------------------------------------------------------

namespace {
// The order shared by pairs_ and fresh_. The merge and the binary search in FindPair both depend
// on it.
bool KeyLess(const ContactPair& x, const ContactPair& y) {
    return x.a != y.a ? x.a < y.a : x.b < y.b;
}
}  // namespace

// Fills fresh_ with one entry per touching pair, sorted by serials. Points go into raw_ in the
// order Bullet holds them, and runs_ marks stretches of neighbouring points from the same pair.
// Sorting the short list of runs and then joining equal neighbours groups the points without
// moving them around.
void PhysicsScene::CollectContacts() {
    raw_.clear();
    runs_.clear();
    const int manifolds = dispatcher_->getNumManifolds();
    for (int i = 0; i < manifolds; ++i) {
        btPersistentManifold* m = dispatcher_->getManifoldByIndexInternal(i);
        const int count = m->getNumContacts();
        if (count == 0) continue;
        // A side that is a plain collider (or a body of one) is the same for every point; only a
        // body of several colliders is resolved per point, by the child the point touches.
        const btCollisionObject* o0 = m->getBody0();
        const btCollisionObject* o1 = m->getBody1();
        ColliderProxy* fixed0 = SingleCollider(o0);
        ColliderProxy* fixed1 = SingleCollider(o1);
        ColliderProxy* last0 = nullptr;
        ColliderProxy* last1 = nullptr;
        PairType lastType = PairType::None;
        bool open = false;  // the last run takes this manifold's next point of the same pair
        for (int k = 0; k < count; ++k) {
            const btManifoldPoint& pt = m->getContactPoint(k);
            // Bullet also keeps points for shapes that are near but still apart; those beyond the
            // touch distance do not count as contact.
            if (pt.getDistance() > kTouchDistance) continue;
            ColliderProxy* c0 = fixed0 ? fixed0 : ResolveObject(o0, pt.m_index0);
            ColliderProxy* c1 = fixed1 ? fixed1 : ResolveObject(o1, pt.m_index1);
            if (!c0 || !c1 || !c0->registered || !c1->registered) continue;
            // Neighbouring points mostly belong to the same two colliders, so the rule is asked
            // again only when one of them changes.
            if (c0 != last0 || c1 != last1) {
                last0 = c0;
                last1 = c1;
                lastType = PairAllowed(*c0, *c1);
                open = false;
            }
            const PairType type = lastType;
            if (type == PairType::None) continue;
            // The lower serial becomes side a, whichever order Bullet has the bodies in, so a pair
            // keeps one key from step to step. Serials 12 and 7 are stored as (7, 12), and the
            // normal is flipped so that it still points toward side a.
            const bool swap = c0->serial > c1->serial;
            ColliderProxy* first = swap ? c1 : c0;
            ColliderProxy* second = swap ? c0 : c1;
            if (!open) {
                runs_.push_back(ContactRun{first->serial, second->serial, type, raw_.size(), raw_.size()});
                open = true;
            }
            ++runs_.back().end;
            // Bullet's normal points from body 1 toward body 0.
            const Vector3 normal = FromBt(pt.m_normalWorldOnB) * (swap ? -1.0f : 1.0f);
            // Built whole: a default-made entry would be cleared first, which costs more here.
            raw_.push_back(
                RawContact{ContactPoint{FromBt((pt.getPositionWorldOnA() + pt.getPositionWorldOnB()) * 0.5f),
                                        normal, first->collider, second->collider, pt.getDistance()},
                           normal * pt.getAppliedImpulse()});
        }
    }
    // A capsule's touches count where Bullet kept no point of that pair.
    const size_t manifoldRuns = runs_.size();
    for (const ContactRun& touch : touchRuns_) {
        // Worked out anew on each pass, because the push_back below may move the vector. The bound
        // keeps the search to runs that came from manifolds.
        const auto end = runs_.begin() + static_cast<std::ptrdiff_t>(manifoldRuns);
        if (std::any_of(runs_.begin(), end,
                        [&](const ContactRun& r) { return r.a == touch.a && r.b == touch.b; }))
            continue;
        runs_.push_back(ContactRun{touch.a, touch.b, touch.type, raw_.size(), raw_.size()});
        for (size_t k = touch.begin; k < touch.end; ++k) raw_.push_back(touchRaw_[k]);
        runs_.back().end = raw_.size();
    }
    // By pair, each pair's points in the order Bullet keeps them: the runs are sorted, not the
    // points (a run per manifold, as a rule).
    std::sort(runs_.begin(), runs_.end(), [](const ContactRun& x, const ContactRun& y) {
        return x.a != y.a ? x.a < y.a : x.b != y.b ? x.b < y.b : x.begin < y.begin;
    });
    // One entry per pair, with all its points; the entries of earlier steps lend their storage.
    size_t used = 0;
    for (const ContactRun& run : runs_) {
        ContactPair* pair;
        if (used > 0 && fresh_[used - 1].a == run.a && fresh_[used - 1].b == run.b) {
            pair = &fresh_[used - 1];
        } else {
            // Old entries are reused and their contact lists cleared rather than freed, which
            // saves allocations in a steady scene. Entries beyond used are dropped at the end.
            if (used == fresh_.size()) fresh_.emplace_back();
            pair = &fresh_[used++];
            pair->a = run.a;
            pair->b = run.b;
            pair->type = run.type;
            pair->announced = false;
            pair->contacts.clear();
            pair->impulseOnA = Vector3(0, 0, 0);
        }
        for (size_t i = run.begin; i < run.end; ++i) {
            pair->contacts.push_back(raw_[i].point);
            pair->impulseOnA += raw_[i].impulse;
        }
    }
    fresh_.resize(used);
}

// Walks the old and new pairs side by side; both are sorted. Old (1,2),(3,4) against new
// (3,4),(5,6) gives an exit for (1,2), a stay for (3,4) and an enter for (5,6). Afterwards pairs_
// holds the new state and the old entries become storage for the next step.
void PhysicsScene::MergeContacts() {
    exits_.clear();
    enters_.clear();
    stays_.clear();
    size_t i = 0, j = 0;
    auto exitOf = [&](const ContactPair& old) {
        // A pair whose enter was never announced ends silently, so an exit does not arrive without
        // its enter.
        if (!old.announced) return;
        PendingEvent& e = exits_.emplace_back(EventKind::Exit, old.a, old.b, old.type);
        e.exitState.a = old.a;
        e.exitState.b = old.b;
        e.exitState.type = old.type;
        e.exitState.announced = old.announced;
        e.exitState.impulseOnA = old.impulseOnA;
    };
    auto enterOf = [&](const ContactPair& pair) {
        enters_.emplace_back(EventKind::Enter, pair.a, pair.b, pair.type);
    };
    while (i < pairs_.size() || j < fresh_.size()) {
        if (j == fresh_.size() || (i < pairs_.size() && KeyLess(pairs_[i], fresh_[j]))) {
            exitOf(pairs_[i++]);
        } else if (i == pairs_.size() || KeyLess(fresh_[j], pairs_[i])) {
            enterOf(fresh_[j++]);
        } else {
            // A pair that turned from solid to trigger, or back, ends as the old type and begins
            // as the new one.
            if (pairs_[i].type != fresh_[j].type) {
                exitOf(pairs_[i]);
                enterOf(fresh_[j]);
            } else {
                // Carries over whether the enter went out. If it did not, the pair gets another
                // enter in this step instead of a stay.
                fresh_[j].announced = pairs_[i].announced;
                if (fresh_[j].announced)
                    stays_.emplace_back(EventKind::Stay, fresh_[j].a, fresh_[j].b, fresh_[j].type);
                else
                    enterOf(fresh_[j]);
            }
            ++i;
            ++j;
        }
    }
    pairs_.swap(fresh_);
    pending_.clear();
    // All exits come first, then enters, then stays, so game code hears that old contacts have
    // ended before new ones begin.
    pending_.insert(pending_.end(), std::make_move_iterator(exits_.begin()),
                    std::make_move_iterator(exits_.end()));
    pending_.insert(pending_.end(), std::make_move_iterator(enters_.begin()),
                    std::make_move_iterator(enters_.end()));
    pending_.insert(pending_.end(), std::make_move_iterator(stays_.begin()),
                    std::make_move_iterator(stays_.end()));
}

namespace {
ContactPair* FindPair(std::vector<ContactPair>& pairs, uint64_t a, uint64_t b) {
    ContactPair key;
    key.a = a;
    key.b = b;
    auto it = std::lower_bound(pairs.begin(), pairs.end(), key, KeyLess);
    return it != pairs.end() && it->a == a && it->b == b ? &*it : nullptr;
}
}  // namespace

// Sends the buffered events one by one, checking each against the present state, since an earlier
// callback may have freed a collider, disabled it or ended the pair. The cursor is a member so
// that EndPairsOf, when called from a callback, knows which events are still to come.
void PhysicsScene::DispatchPending() {
    ++dispatchDepth_;
    for (pendingCursor_ = 0; pendingCursor_ < pending_.size(); ++pendingCursor_) {
        PendingEvent& ev = pending_[pendingCursor_];
        if (ev.done) continue;
        ev.done = true;
        ColliderProxy* a = FindCollider(ev.a);
        ColliderProxy* b = FindCollider(ev.b);
        if (!a || !b) continue;
        const uint8_t hook = HookOf(ev.kind, ev.type);
        if (ev.kind == EventKind::Exit) {
            if (!HasReceivers(*a, hook) && !HasReceivers(*b, hook)) continue;
            dispatched_ = ev.exitState;
            Deliver(EventKind::Exit, dispatched_, *a, *b);
            continue;
        }
        if (!a->registered || !b->registered) continue;
        ContactPair* pair = FindPair(pairs_, ev.a, ev.b);
        if (!pair || pair->type != ev.type) continue;
        if (ev.kind == EventKind::Enter) {
            // Skipped without setting announced, so a dying collider's contact gets neither an
            // enter nor a later exit.
            if (a->collider->IsBeingDestroyed() || b->collider->IsBeingDestroyed()) continue;
            // Set even when nobody listens now, so a behaviour that is added during the contact
            // still receives stay and exit.
            pair->announced = true;
        } else if (!pair->announced) {
            continue;
        }
        if (!HasReceivers(*a, hook) && !HasReceivers(*b, hook)) continue;
        dispatched_ = *pair;  // callbacks may end the pair
        Deliver(ev.kind, dispatched_, *a, *b);
    }
    pending_.clear();
    pendingCursor_ = 0;
    --dispatchDepth_;
}

// Ends the contacts of one collider and delivers their exits at once. With onlyDisallowed, pairs
// that the rules still allow with the same type are kept. Pending enters and stays of an ended
// pair need no clearing, because DispatchPending no longer finds the pair and skips them.
void PhysicsScene::EndPairsOf(ColliderProxy& p, bool onlyDisallowed) {
    // Exits already buffered for this collider go out now, while it is still there.
    if (dispatchDepth_ > 0) {
        for (size_t k = pendingCursor_ + 1; k < pending_.size(); ++k) {
            PendingEvent& ev = pending_[k];
            if (ev.done || ev.kind != EventKind::Exit || (ev.a != p.serial && ev.b != p.serial)) continue;
            ColliderProxy* a = FindCollider(ev.a);
            ColliderProxy* b = FindCollider(ev.b);
            if (onlyDisallowed && a && b && PairAllowed(*a, *b) == ev.type) continue;
            ev.done = true;
            // Copied before the callbacks run, so the delivery does not depend on the buffered
            // event.
            const ContactPair state = ev.exitState;
            if (a && b) Deliver(EventKind::Exit, state, *a, *b);
        }
    }
    // Ended pairs are moved out of pairs_ before any callback runs. A callback may end further
    // contacts and so erase from pairs_, which would break this loop's iterators. Erasing in place
    // keeps the sorted order that FindPair needs.
    std::vector<ContactPair> ending;
    for (auto it = pairs_.begin(); it != pairs_.end();) {
        if (it->a != p.serial && it->b != p.serial) {
            ++it;
            continue;
        }
        if (onlyDisallowed) {
            ColliderProxy* a = FindCollider(it->a);
            ColliderProxy* b = FindCollider(it->b);
            if (a && b && PairAllowed(*a, *b) == it->type) {
                ++it;
                continue;
            }
        }
        ending.push_back(std::move(*it));
        it = pairs_.erase(it);
    }
    for (ContactPair& pair : ending) {
        if (!pair.announced) continue;
        pair.contacts.clear();
        ColliderProxy* a = FindCollider(pair.a);
        ColliderProxy* b = FindCollider(pair.b);
        if (a && b) Deliver(EventKind::Exit, pair, *a, *b);
    }
}

// Listeners may sit on the collider's object or on that of its body. The address check keeps one
// object from being asked twice when both are the same.
bool PhysicsScene::HasReceivers(ColliderProxy& p, uint8_t hook) {
    GameObject& own = p.collider->gameObject();
    if (p.receivers.Of(own).hooks & hook) return true;
    return p.body && &p.body->rigidbody->gameObject() != &own &&
           (p.body->receivers.Of(p.body->rigidbody->gameObject()).hooks & hook);
}

void PhysicsScene::Deliver(EventKind kind, const ContactPair& pair, ColliderProxy& a, ColliderProxy& b) {
    const uint64_t sa = a.serial, sb = b.serial;
    DeliverSide(kind, pair.type, a, b, pair, true);
    // The first side's callbacks may have freed either collider.
    ColliderProxy* na = FindCollider(sa);
    ColliderProxy* nb = FindCollider(sb);
    if (na != &a || nb != &b) return;
    DeliverSide(kind, pair.type, b, a, pair, false);
}

namespace {

// Bodies report the speed stored by Step rather than their present one, and a static collider
// counts as still.
Vector3 SideVelocity(const ColliderProxy& p) {
    switch (p.kind()) {
        case ProxyKind::Dynamic:
        case ProxyKind::Kinematic:
            return p.body->preStepVelocity;
        case ProxyKind::Controller:
            return static_cast<const CharacterController*>(p.collider)->velocity();
        default:
            return Vector3(0);
    }
}

}  // namespace

// Calls the hook on each listener of one side. Listeners are gathered as Refs before the first
// call, because a callback can add or destroy components and so rebuild the cached list. Trigger
// events pass just the other collider; the collision data is filled for solid contacts.
void PhysicsScene::DeliverSide(EventKind kind, PairType type, ColliderProxy& self, ColliderProxy& other,
                               const ContactPair& pair, bool selfIsA) {
    Collider& own = *self.collider;
    Collider& them = *other.collider;
    const uint8_t hook = HookOf(kind, type);
    if (!HasReceivers(self, hook)) return;
    // Buffers of this depth: a callback may end other contacts, which delivers in turn.
    if (scratchDepth_ == scratch_.size()) scratch_.push_back(std::make_unique<DeliveryScratch>());
    DeliveryScratch& scratch = *scratch_[scratchDepth_++];
    struct Pop {
        size_t& depth;
        ~Pop() { --depth; }
    } pop{scratchDepth_};
    std::vector<Ref<Behaviour>>& receivers = scratch.receivers;
    receivers.clear();
    for (Behaviour* r : self.receivers.Of(own.gameObject()).list)
        if (r->contactHooks() & hook) receivers.emplace_back(r);
    if (self.body && &self.body->rigidbody->gameObject() != &own.gameObject())
        for (Behaviour* r : self.body->receivers.Of(self.body->rigidbody->gameObject()).list)
            if (r->contactHooks() & hook) receivers.emplace_back(r);

    Collision& collision = scratch.collision;
    collision.collider = nullptr;
    collision.rigidbody = nullptr;
    collision.contacts.clear();
    collision.relativeVelocity = collision.impulse = Vector3(0);
    if (type == PairType::Collision) {
        collision.collider = &them;
        collision.rigidbody = other.body ? other.body->rigidbody : nullptr;
        collision.contacts.assign(pair.contacts.begin(), pair.contacts.end());
        // Contacts are stored from side a's view. For side b the normal, the two colliders and the
        // impulse are turned round, so each receiver finds its own collider first and a normal
        // pointing toward itself.
        if (!selfIsA)
            for (ContactPoint& cp : collision.contacts) {
                cp.normal = -cp.normal;
                std::swap(cp.thisCollider, cp.otherCollider);
            }
        // Velocity of the other as seen from this side: falling at (0,-5,0) onto a static floor
        // gives (0,5,0). It stays zero for exits.
        if (kind != EventKind::Exit) collision.relativeVelocity = SideVelocity(other) - SideVelocity(self);
        collision.impulse = selfIsA ? pair.impulseOnA : -pair.impulseOnA;
    }
    const uint64_t selfSerial = self.serial, otherSerial = other.serial;
    for (const Ref<Behaviour>& ref : receivers) {
        Behaviour* r = ref.get();
        // Checked again before each call, as an earlier listener may have disabled or destroyed
        // this one after the list was made.
        if (!r || !r->IsActiveAndEnabled() || r->IsBeingDestroyed() || !r->gameObject().activeInHierarchy())
            continue;
        // Once either collider has been freed, own and them refer to components that can no longer
        // be relied on, so the remaining listeners are not called.
        if (FindCollider(selfSerial) != &self || FindCollider(otherSerial) != &other) return;
        if (type == PairType::Trigger) {
            switch (kind) {
                case EventKind::Enter:
                    World::Guard(r, "OnTriggerEnter", [&] { r->OnTriggerEnter(them); });
                    break;
                case EventKind::Stay:
                    World::Guard(r, "OnTriggerStay", [&] { r->OnTriggerStay(them); });
                    break;
                case EventKind::Exit:
                    World::Guard(r, "OnTriggerExit", [&] { r->OnTriggerExit(them); });
                    break;
            }
        } else {
            switch (kind) {
                case EventKind::Enter:
                    World::Guard(r, "OnCollisionEnter", [&] { r->OnCollisionEnter(collision); });
                    break;
                case EventKind::Stay:
                    World::Guard(r, "OnCollisionStay", [&] { r->OnCollisionStay(collision); });
                    break;
                case EventKind::Exit:
                    World::Guard(r, "OnCollisionExit", [&] { r->OnCollisionExit(collision); });
                    break;
            }
        }
    }
}

}  // namespace engine::detail
