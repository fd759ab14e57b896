// Ray casts, sphere sweeps and overlap tests, and the Physics facade over them.
#include <algorithm>
#include <cmath>

#include "engine/physics/physics.h"
#include "engine/physics/physics_scene.h"
#include "engine/scene/game_object.h"

namespace engine {

namespace detail {

namespace {

// Bullet casts need finite ends.
constexpr float kFarAway = 1e5f;
// Bullet's ray misses a shape whose collision margin (up to 0.04) holds the ray's start, so a ray
// starts this far behind its origin; what it meets behind the origin is left out.
constexpr float kRayLead = 0.1f;

// Replaces an infinite distance by kFarAway. Finite values pass through as they are, negative ones
// included, so the callers check the range themselves.
float Reach(float maxDistance) {
    return std::isfinite(maxDistance) ? maxDistance : kFarAway;
}

// One raw hit before sorting and filtering; just the survivors are turned into a RaycastHit.
struct Found {
    float distance;
    ColliderProxy* proxy;
    Vector3 point;
    Vector3 normal;
    bool mayStartInside = true;  // false where the shape's own test already ruled that out
};

// Orders by distance, then by serial, so that ties have a fixed order: of two hits at 3.0 with
// serials 7 and 4, serial 4 comes first.
bool FoundLess(const Found& x, const Found& y) {
    return x.distance != y.distance ? x.distance < y.distance : x.proxy->serial < y.proxy->serial;
}

RaycastHit ToHit(const Found& f) {
    RaycastHit hit;
    hit.point = f.point;
    hit.normal = f.normal;
    hit.distance = f.distance;
    hit.collider = f.proxy->collider;
    hit.rigidbody = f.proxy->body ? f.proxy->body->rigidbody : nullptr;
    return hit;
}

bool Contains(const Collider& c, const Vector3& point);

// Nearest first. `startsAt`, for rays: a ray that starts inside a collider does not hit it (tested
// here, where only the nearest candidates need it).
std::vector<RaycastHit> ToHits(std::vector<Found>& found, bool closestOnly,
                               const Vector3* startsAt = nullptr) {
    // Sorting has to come first: the duplicate filter and the early exit below both take the first
    // entry of a collider to be its nearest.
    std::sort(found.begin(), found.end(), FoundLess);
    // A compound child can be reported once per overlapping leaf; keep its nearest hit.
    std::vector<RaycastHit> out;
    // Keeps its storage between calls on the same thread. It is cleared before use because it
    // still holds the pointers of the last query.
    thread_local std::vector<const ColliderProxy*> seen;
    seen.clear();
    for (const Found& f : found) {
        if (std::find(seen.begin(), seen.end(), f.proxy) != seen.end()) continue;
        // Marked before the inside test, so a collider that contains the start is dropped once and
        // its farther entries are not tested again.
        seen.push_back(f.proxy);
        if (startsAt && f.mayStartInside && Contains(*f.proxy->collider, *startsAt)) continue;
        out.push_back(ToHit(f));
        // Stops at the first hit that survives both filters, which also keeps the number of
        // Contains calls low.
        if (closestOnly) break;
    }
    return out;
}

// Relies on ClosestPoint giving back the point itself when it lies inside. A gap under 1e-5 (1e-10
// when squared) counts as inside, and that takes in points on the surface.
bool Contains(const Collider& c, const Vector3& point) {
    return SqrMagnitude(c.ClosestPoint(point) - point) < 1e-10f;
}

// ---- rays against the primitive shapes ----------------------------------------------------------
// Bullet casts a ray at a convex shape by an iterative sweep, slow for spheres and capsules and
// slowest for a ray that starts inside one (a guard's eye inside its own capsule). Boxes, spheres
// and capsules are solved in closed form here; other shapes go to Bullet. A ray that starts inside
// a shape does not hit it.

constexpr btScalar kParallel = btScalar(1e-12);

// Entry of the ray o + t d (t in [0, 1]) into a sphere at the local origin.
bool RaySphere(const btVector3& o, const btVector3& d, btScalar r, btScalar& t, btVector3& normal) {
    // Solves |o + t d| = r as a t^2 + 2 b t + c = 0; with b as half the linear term, the factors 2
    // and 4 cancel below. For o = (0, 0, -5), d = (0, 0, 10), r = 1: a = 100, b = -50, c = 24,
    // disc = 100, t = (50 - 10) / 100 = 0.4, which is the point (0, 0, -1).
    const btScalar a = d.dot(d), b = o.dot(d), c = o.dot(o) - r * r;
    // c <= 0 means that the start is in or on the sphere, which is no hit. A tiny a means a ray
    // without length, and the division below would fail on it.
    if (c <= 0 || a < kParallel) return false;
    const btScalar disc = b * b - a * c;
    if (disc < 0) return false;
    // The smaller root is the entry; the larger one would be the exit.
    t = (-b - std::sqrt(disc)) / a;
    // d spans the whole ray, so a t outside [0, 1] lies behind the start or past the end.
    if (t < 0 || t > 1) return false;
    normal = (o + d * t) / r;
    return true;
}

// Each axis gives the span of t in which the ray is between two opposite faces. The ray is in the
// box where all three spans overlap, from the latest entry to the earliest exit, and the axis of
// the latest entry names the face. With half = (1, 1, 1), o = (-3, 0, 0), d = (4, 0, 0), x gives
// 0.5 to 1 and y and z set no bound, so t = 0.5 and the normal is (-1, 0, 0).
bool RayBox(const btVector3& o, const btVector3& d, const btVector3& half, btScalar& t, btVector3& normal) {
    btScalar enter = -BT_LARGE_FLOAT, leave = BT_LARGE_FLOAT;
    int axis = -1;
    bool inside = true;
    for (int i = 0; i < 3; ++i) {
        if (std::abs(o[i]) > half[i]) inside = false;
        if (std::abs(d[i]) < kParallel) {
            // A ray parallel to a pair of faces never crosses them: outside them it misses the
            // box, between them this axis sets no bound and must not be divided by.
            if (std::abs(o[i]) > half[i]) return false;
            continue;
        }
        btScalar t1 = (-half[i] - o[i]) / d[i], t2 = (half[i] - o[i]) / d[i];
        // With a negative d[i] the ray crosses the positive face first, so the two crossings are
        // put in order.
        if (t1 > t2) std::swap(t1, t2);
        if (t1 > enter) {
            enter = t1;
            axis = i;
        }
        leave = std::min(leave, t2);
    }
    // enter > leave means that the spans do not overlap: the ray leaves one pair of faces before
    // it gets between another.
    if (inside || axis < 0 || enter > leave || enter < 0 || enter > 1) return false;
    t = enter;
    normal = btVector3(0, 0, 0);
    // The face that was entered looks against the ray, so the normal takes the opposite sign of d
    // on that axis.
    normal[axis] = d[axis] > 0 ? -1 : 1;
    return true;
}

// Treats the capsule as a cylinder with a sphere at each end. `up` is the index of its axis, and
// halfHeight runs from the middle to a sphere's centre, so the caps add r beyond it.
bool RayCapsule(const btVector3& o, const btVector3& d, btScalar r, btScalar halfHeight, int up, btScalar& t,
                btVector3& normal) {
    // Inside when the origin is within r of the segment.
    btVector3 nearest(0, 0, 0);
    nearest[up] = std::clamp(o[up], -halfHeight, halfHeight);
    if ((o - nearest).length2() <= r * r) return false;
    bool hit = false;
    btScalar best = BT_LARGE_FLOAT;
    // The side: an infinite cylinder, where the point lies between the caps.
    btVector3 o2 = o, d2 = d;
    // Without the up component the side becomes a circle around the axis, and the same quadratic
    // as in RaySphere gives the entry.
    o2[up] = 0;
    d2[up] = 0;
    const btScalar a = d2.dot(d2);
    // A ray along the axis has no length in that plane and can enter only through a cap.
    if (a > kParallel) {
        const btScalar b = o2.dot(d2), c = o2.dot(o2) - r * r;
        const btScalar disc = b * b - a * c;
        if (disc >= 0) {
            const btScalar s = (-b - std::sqrt(disc)) / a;
            const btScalar y = o[up] + d[up] * s;
            // y is the height at which the ray meets the infinite cylinder. Beyond halfHeight that
            // surface is not part of the capsule, and the caps decide.
            if (s >= 0 && s <= 1 && std::abs(y) <= halfHeight) {
                best = s;
                normal = (o2 + d2 * s) / r;
                hit = true;
            }
        }
    }
    // The caps: the first entry into the union of its parts is the earliest entry into any.
    for (const btScalar sign : {btScalar(-1), btScalar(1)}) {
        btVector3 centre(0, 0, 0);
        centre[up] = sign * halfHeight;
        btScalar s;
        btVector3 n;
        // A sphere's entry that lies within the capsule comes after the ray's true entry, so
        // keeping the smallest s leaves it out.
        if (RaySphere(o - centre, d, r, s, n) && s < best) {
            best = s;
            normal = n;
            hit = true;
        }
    }
    if (hit) t = best;
    return hit;
}

// Entry into a box, sphere or capsule at `pose`; false for a miss. Other shapes: `solved` false.
bool RayPrimitive(const btCollisionShape& shape, const btTransform& pose, const btVector3& from,
                  const btVector3& to, btScalar& t, btVector3& worldNormal, bool& solved) {
    solved = true;
    const btTransform inverse = pose.inverse();
    // The ray is taken into the shape's local space: the start needs the full inverse, the
    // direction just its rotation. A pose that only turns and moves keeps lengths, so t is the
    // same fraction in both spaces.
    const btVector3 o = inverse * from;
    const btVector3 d = inverse.getBasis() * (to - from);
    btVector3 n;
    bool hit = false;
    switch (shape.getShapeType()) {
        case BOX_SHAPE_PROXYTYPE:
            // Bullet keeps a box shrunk by its collision margin, so the full size is the one with
            // the margin added back.
            hit = RayBox(o, d, static_cast<const btBoxShape&>(shape).getHalfExtentsWithMargin(), t, n);
            break;
        case SPHERE_SHAPE_PROXYTYPE:
            hit = RaySphere(o, d, static_cast<const btSphereShape&>(shape).getRadius(), t, n);
            break;
        case CAPSULE_SHAPE_PROXYTYPE: {
            const auto& capsule = static_cast<const btCapsuleShape&>(shape);
            hit = RayCapsule(o, d, capsule.getRadius(), capsule.getHalfHeight(), capsule.getUpAxis(), t, n);
            break;
        }
        default:
            // Lets the caller tell a shape that is not handled here from a plain miss.
            solved = false;
            return false;
    }
    if (hit) worldNormal = pose.getBasis() * n;
    return hit;
}

// Has to name the same types as the switch in RayPrimitive: process() takes a compound as finished
// once its children have gone through there, without looking at `solved`.
bool IsPrimitive(const btCollisionShape* shape) {
    const int type = shape->getShapeType();
    return type == BOX_SHAPE_PROXYTYPE || type == SPHERE_SHAPE_PROXYTYPE || type == CAPSULE_SHAPE_PROXYTYPE;
}

// The broadphase walk of a ray, with the primitive shapes solved in closed form.
struct PrimitiveRay : btBroadphaseRayCallback {
    btVector3 from, to;
    btCollisionWorld::RayResultCallback& result;
    bool& exact;  // tells the result that the hit it takes was solved here
    PrimitiveRay(const btVector3& f, const btVector3& t, btCollisionWorld::RayResultCallback& r, bool& e)
        : from(f), to(t), result(r), exact(e) {
        // The broadphase reads these fields as it walks its tree: the inverse direction and the
        // signs for its box tests, m_lambda_max as the ray's length. A zero component gets a large
        // finite inverse in place of a division by zero.
        btVector3 dir = (to - from).normalized();
        for (int i = 0; i < 3; ++i) {
            m_rayDirectionInverse[i] =
                dir[i] == btScalar(0) ? btScalar(BT_LARGE_FLOAT) : btScalar(1) / dir[i];
            m_signs[i] = m_rayDirectionInverse[i] < 0.0;
        }
        m_lambda_max = dir.dot(to - from);
    }
    // Hands a hit solved here to the same addSingleResult that Bullet's own tests call, so
    // filtering and distances are handled in one place. A child of -1 stands for a shape that is
    // not in a compound.
    void Report(const btCollisionObject* object, int child, btScalar t, const btVector3& normal) {
        btCollisionWorld::LocalShapeInfo info;
        // The layout Bullet itself uses for a compound's children: no shape part, and the child's
        // index as the triangle index.
        info.m_shapePart = -1;
        info.m_triangleIndex = child;
        btCollisionWorld::LocalRayResult local(object, child >= 0 ? &info : nullptr, normal, t);
        // Raised for this one call and lowered again, so that hits from Bullet's own test in the
        // same walk are not taken for exact ones.
        exact = true;
        result.addSingleResult(local, true);
        exact = false;
    }
    bool process(const btBroadphaseProxy* proxy) override {
        auto* object = static_cast<btCollisionObject*>(proxy->m_clientObject);
        // True lets the walk go on. Nothing here ends it early, since the nearest hit is picked
        // after all have been gathered.
        if (!result.needsCollision(object->getBroadphaseHandle())) return true;
        const btCollisionShape* shape = object->getCollisionShape();
        const btTransform& pose = object->getWorldTransform();
        btScalar t;
        btVector3 normal;
        bool solved = true;
        if (shape->isCompound()) {
            const auto* compound = static_cast<const btCompoundShape*>(shape);
            bool allPrimitive = true;
            for (int i = 0; i < compound->getNumChildShapes() && allPrimitive; ++i)
                allPrimitive = IsPrimitive(compound->getChildShape(i));
            // A compound is solved here only when all its children can be. One other shape sends
            // the whole compound to Bullet, so no child is reported by both.
            if (allPrimitive) {
                for (int i = 0; i < compound->getNumChildShapes(); ++i)
                    if (RayPrimitive(*compound->getChildShape(i), pose * compound->getChildTransform(i), from,
                                     to, t, normal, solved))
                        Report(object, i, t, normal);
                return true;
            }
        } else if (RayPrimitive(*shape, pose, from, to, t, normal, solved)) {
            Report(object, -1, t, normal);
            return true;
        } else if (solved) {
            // Solved without a hit is a certain miss, so Bullet need not test the shape again.
            return true;
        }
        // Bullet reports its hits while `exact` is false, which makes ToHits check whether the ray
        // began inside the collider.
        btCollisionWorld::rayTestSingle(btTransform(btQuaternion::getIdentity(), from),
                                        btTransform(btQuaternion::getIdentity(), to), object, shape, pose,
                                        result);
        return true;
    }
};

}  // namespace

// Gathers every accepted hit during the broadphase walk, then lets ToHits sort them, drop repeats
// and leave out colliders that hold the origin. closestOnly shortens just that last step. A zero
// direction or a distance that is not positive gives an empty result.
std::vector<RaycastHit> PhysicsScene::RayAll(const Vector3& origin, const Vector3& direction,
                                             float maxDistance, int32_t mask,
                                             QueryTriggerInteraction triggers, bool closestOnly) {
    const Vector3 dir = Normalized(direction);
    const float length = Reach(maxDistance);
    if (SqrMagnitude(dir) == 0 || !(length > 0)) return {};
    // Queries answer for the poses the nodes have now, so the scene is synced before Bullet's
    // world is read.
    Sync();
    const btVector3 from = ToBt(origin - dir * kRayLead), to = ToBt(origin + dir * length);

    struct Callback : btCollisionWorld::RayResultCallback {
        PhysicsScene& scene;
        int32_t mask;
        QueryTriggerInteraction triggers;
        Vector3 origin, dir;
        float length;
        std::vector<Found>& found;
        bool exact = false;
        Callback(PhysicsScene& s, int32_t m, QueryTriggerInteraction t, Vector3 o, Vector3 d, float l,
                 std::vector<Found>& f)
            : scene(s), mask(m), triggers(t), origin(o), dir(d), length(l), found(f) {}
        bool needsCollision(btBroadphaseProxy* proxy) const override {
            if (!HasOurShape(proxy)) return false;
            // A collider the query refuses anyway (another layer, a trigger) is left before its
            // shape is solved: a guard's fan of view rays passes many figures' capsules.
            const ColliderProxy* single =
                scene.SingleCollider(static_cast<const btCollisionObject*>(proxy->m_clientObject));
            // When SingleCollider names no collider, the object passes here and each hit is judged
            // in addSingleResult instead.
            return !single || scene.QueryAccepts(*single, mask, triggers);
        }
        btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorldSpace) override {
            ColliderProxy* p = scene.ResolveObject(r.m_collisionObject, ChildIndex(r.m_localShapeInfo));
            // m_closestHitFraction is never lowered and stays at its initial 1, so the ray keeps
            // its full length and colliders behind a hit are still reported.
            if (!p || !scene.QueryAccepts(*p, mask, triggers)) return m_closestHitFraction;
            // The fraction runs over the lead as well, so the lead is taken off again: with a
            // length of 10, a fraction of 0.5 gives 0.5 * 10.1 - 0.1 = 4.95.
            const float distance = r.m_hitFraction * (length + kRayLead) - kRayLead;
            if (distance < 0) return m_closestHitFraction;
            // The last value is mayStartInside. A hit solved in closed form can do without that
            // test: an origin inside the shape gave either no entry at all or one behind the
            // origin, dropped above.
            found.push_back({distance, p, origin + dir * distance,
                             WorldNormal(*r.m_collisionObject, r.m_hitNormalLocal, normalInWorldSpace),
                             !exact});
            return m_closestHitFraction;
        }
    };
    // Reused: queries run one at a time, and rays come by the fan.
    thread_local std::vector<Found> found;
    found.clear();
    Callback callback(*this, mask, triggers, origin, dir, length, found);
    // `exact` is shared: the walk sets it through this reference and the callback reads it when a
    // hit arrives.
    PrimitiveRay ray(from, to, callback, callback.exact);
    world_->getBroadphase()->rayTest(from, to, ray);
    return ToHits(found, closestOnly, &origin);
}

// Puts the shape into a temporary collision object and collects the colliders in contact with it.
// The probe is not added to the world and just borrows the shape, which has to live until the call
// returns.
std::vector<Collider*> PhysicsScene::Overlap(btCollisionShape& shape, const btTransform& pose, int32_t mask,
                                             QueryTriggerInteraction triggers, bool firstOnly) {
    Sync();
    btCollisionObject probe;
    probe.setCollisionShape(&shape);
    probe.setWorldTransform(pose);

    struct Callback : btCollisionWorld::ContactResultCallback {
        PhysicsScene& scene;
        const btCollisionObject* probe;
        int32_t mask;
        QueryTriggerInteraction triggers;
        std::vector<ColliderProxy*> found;
        Callback(PhysicsScene& s, const btCollisionObject* p, int32_t m, QueryTriggerInteraction t)
            : scene(s), probe(p), mask(m), triggers(t) {}
        bool needsCollision(btBroadphaseProxy* proxy) const override { return HasOurShape(proxy); }
        btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int, int index0,
                                 const btCollisionObjectWrapper* w1, int, int index1) override {
            // Bullet also reports close pairs that do not touch, with a positive distance. Up to
            // 1e-4 counts as touching; overlaps are negative.
            if (cp.getDistance() > 1e-4f) return 0;
            // The probe can arrive as either of the two objects, so the other side is found by
            // comparing pointers.
            const bool probeFirst = w0->getCollisionObject() == probe;
            ColliderProxy* p =
                probeFirst ? scene.ResolveWrapper(w1, index1) : scene.ResolveWrapper(w0, index0);
            // One pair can give several contact points, so a collider already in the list is not
            // added again.
            if (p && scene.QueryAccepts(*p, mask, triggers) &&
                std::find(found.begin(), found.end(), p) == found.end())
                found.push_back(p);
            return 0;
        }
    } callback(*this, &probe, mask, triggers);
    world_->contactTest(&probe, callback);
    std::sort(callback.found.begin(), callback.found.end(),
              [](const ColliderProxy* x, const ColliderProxy* y) { return x->serial < y->serial; });
    // Trimmed after the sort, so what stays is the collider created first and not the first
    // contact that came in.
    if (firstOnly && callback.found.size() > 1) callback.found.resize(1);
    std::vector<Collider*> out;
    out.reserve(callback.found.size());
    for (ColliderProxy* p : callback.found) out.push_back(p->collider);
    return out;
}

// Works in two passes: an overlap test at the origin, then a sweep that skips what the first pass
// found. ToHits merges them, and the overlaps come first because their distance is 0.
std::vector<RaycastHit> PhysicsScene::SphereSweepAll(const Vector3& origin, float radius,
                                                     const Vector3& direction, float maxDistance,
                                                     int32_t mask, QueryTriggerInteraction triggers,
                                                     bool closestOnly) {
    const Vector3 dir = Normalized(direction);
    const float length = Reach(maxDistance);
    // A length of 0 is allowed here, unlike in RayAll: the overlap test still runs and just the
    // sweep is left out.
    if (SqrMagnitude(dir) == 0 || !(length >= 0) || !(radius > 0)) return {};
    btSphereShape sphere(radius);

    // What the sphere already overlaps is hit at once, facing back along the sweep.
    std::vector<Found> found;
    std::vector<ColliderProxy*> overlapping;
    // firstOnly is false because each overlapped collider has to be in the skip list. Overlap also
    // syncs the scene, so the sweep needs no Sync of its own.
    for (Collider* c : Overlap(sphere, PoseAt(origin), mask, triggers, false)) {
        overlapping.push_back(c->proxy_);
        found.push_back({0.0f, c->proxy_, origin, -dir});
    }

    struct Callback : btCollisionWorld::ConvexResultCallback {
        PhysicsScene& scene;
        int32_t mask;
        QueryTriggerInteraction triggers;
        Vector3 dir;
        float length;
        const std::vector<ColliderProxy*>& skip;
        std::vector<Found>& found;
        Callback(PhysicsScene& s, int32_t m, QueryTriggerInteraction t, Vector3 d, float l,
                 const std::vector<ColliderProxy*>& sk, std::vector<Found>& f)
            : scene(s), mask(m), triggers(t), dir(d), length(l), skip(sk), found(f) {}
        bool needsCollision(btBroadphaseProxy* proxy) const override { return HasOurShape(proxy); }
        btScalar addSingleResult(btCollisionWorld::LocalConvexResult& r, bool normalInWorldSpace) override {
            ColliderProxy* p = scene.ResolveObject(r.m_hitCollisionObject, ChildIndex(r.m_localShapeInfo));
            if (!p || !scene.QueryAccepts(*p, mask, triggers)) return m_closestHitFraction;
            // Already reported at distance 0; ToHits would drop a second entry anyway, but this
            // spares the work on it.
            if (std::find(skip.begin(), skip.end(), p) != skip.end()) return m_closestHitFraction;
            const Vector3 normal =
                WorldNormal(*r.m_hitCollisionObject, r.m_hitNormalLocal, normalInWorldSpace);
            if (Dot(normal, dir) >= -1e-4f) return m_closestHitFraction;  // grazing or moving away
            // The sweep has no lead, so the distance is the plain share of the length: 0.25 of 8
            // is 2. m_hitPointLocal is used as a world position, despite its name.
            found.push_back({r.m_hitFraction * length, p, FromBt(r.m_hitPointLocal), normal});
            return m_closestHitFraction;
        }
    } callback(*this, mask, triggers, dir, length, overlapping, found);
    if (length > 0) {
        world_->convexSweepTest(&sphere, PoseAt(origin), PoseAt(origin + dir * length), callback);
    }
    return ToHits(found, closestOnly);
}

}  // namespace detail

// ---- the facade --------------------------------------------------------------------------------

using detail::CurrentPhysics;

namespace {
// On a miss `hit` is left as it was, so callers must look at the result before they read it.
bool TakeFirst(const std::vector<RaycastHit>& hits, RaycastHit& hit) {
    if (hits.empty()) return false;
    hit = hits.front();
    return true;
}
}  // namespace

Vector3 Physics::gravity() {
    return CurrentPhysics().gravity;
}
void Physics::setGravity(const Vector3& value) {
    CurrentPhysics().SetGravity(value);
}
bool Physics::queriesHitTriggers() {
    return CurrentPhysics().queriesHitTriggers;
}
void Physics::setQueriesHitTriggers(bool value) {
    CurrentPhysics().queriesHitTriggers = value;
}

void Physics::IgnoreLayerCollision(int layer1, int layer2, bool ignore) {
    CurrentPhysics().SetIgnoreLayerCollision(layer1, layer2, ignore);
}

bool Physics::GetIgnoreLayerCollision(int layer1, int layer2) {
    if (layer1 < 0 || layer1 > 31 || layer2 < 0 || layer2 > 31)
        throw std::out_of_range("Physics::GetIgnoreLayerCollision: layers are numbered 0 to 31");
    // The scene answers the opposite question, whether the layers do collide, so the result is
    // negated.
    return !CurrentPhysics().LayersCollide(layer1, layer2);
}

bool Physics::Raycast(const Vector3& origin, const Vector3& direction, float maxDistance, int32_t layerMask,
                      QueryTriggerInteraction triggers) {
    // Asks for the closest hit only because one survivor is enough to answer; its data is thrown
    // away.
    return !CurrentPhysics().RayAll(origin, direction, maxDistance, layerMask, triggers, true).empty();
}

bool Physics::Raycast(const Vector3& origin, const Vector3& direction, RaycastHit& hit, float maxDistance,
                      int32_t layerMask, QueryTriggerInteraction triggers) {
    return TakeFirst(CurrentPhysics().RayAll(origin, direction, maxDistance, layerMask, triggers, true), hit);
}

bool Physics::Raycast(const Ray& ray, RaycastHit& hit, float maxDistance, int32_t layerMask,
                      QueryTriggerInteraction triggers) {
    return Raycast(ray.origin, ray.direction, hit, maxDistance, layerMask, triggers);
}

std::vector<RaycastHit> Physics::RaycastAll(const Vector3& origin, const Vector3& direction,
                                            float maxDistance, int32_t layerMask,
                                            QueryTriggerInteraction triggers) {
    return CurrentPhysics().RayAll(origin, direction, maxDistance, layerMask, triggers, false);
}

std::vector<RaycastHit> Physics::RaycastAll(const Ray& ray, float maxDistance, int32_t layerMask,
                                            QueryTriggerInteraction triggers) {
    return RaycastAll(ray.origin, ray.direction, maxDistance, layerMask, triggers);
}

bool Physics::SphereCast(const Vector3& origin, float radius, const Vector3& direction, RaycastHit& hit,
                         float maxDistance, int32_t layerMask, QueryTriggerInteraction triggers) {
    return TakeFirst(
        CurrentPhysics().SphereSweepAll(origin, radius, direction, maxDistance, layerMask, triggers, true),
        hit);
}

std::vector<RaycastHit> Physics::SphereCastAll(const Vector3& origin, float radius, const Vector3& direction,
                                               float maxDistance, int32_t layerMask,
                                               QueryTriggerInteraction triggers) {
    return CurrentPhysics().SphereSweepAll(origin, radius, direction, maxDistance, layerMask, triggers,
                                           false);
}

std::vector<Collider*> Physics::OverlapSphere(const Vector3& position, float radius, int32_t layerMask,
                                              QueryTriggerInteraction triggers) {
    // Written as a negated comparison so that a NaN radius is refused along with zero and negative
    // ones.
    if (!(radius > 0)) return {};
    btSphereShape sphere(radius);
    return CurrentPhysics().Overlap(sphere, detail::PoseAt(position), layerMask, triggers, false);
}

std::vector<Collider*> Physics::OverlapBox(const Vector3& center, const Vector3& halfExtents,
                                           const Quaternion& orientation, int32_t layerMask,
                                           QueryTriggerInteraction triggers) {
    // Held in a local so that the shape lives until Overlap has returned; the probe in there just
    // points at it.
    const auto box = detail::MakeBoxShape(halfExtents);
    return CurrentPhysics().Overlap(*box, detail::ToBt(center, Normalize(orientation)), layerMask, triggers,
                                    false);
}

bool Physics::CheckSphere(const Vector3& position, float radius, int32_t layerMask,
                          QueryTriggerInteraction triggers) {
    if (!(radius > 0)) return false;
    btSphereShape sphere(radius);
    // One collider settles the answer, so firstOnly is true and at most one comes back.
    return !CurrentPhysics().Overlap(sphere, detail::PoseAt(position), layerMask, triggers, true).empty();
}

}  // namespace engine
