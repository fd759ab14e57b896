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

float Reach(float maxDistance) {
    return std::isfinite(maxDistance) ? maxDistance : kFarAway;
}

struct Found {
    float distance;
    ColliderProxy* proxy;
    Vector3 point;
    Vector3 normal;
};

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

std::vector<RaycastHit> ToHits(std::vector<Found>& found, bool closestOnly) {
    std::sort(found.begin(), found.end(), FoundLess);
    // A compound child can be reported once per overlapping leaf; keep its nearest hit.
    std::vector<RaycastHit> out;
    std::vector<const ColliderProxy*> seen;
    for (const Found& f : found) {
        if (std::find(seen.begin(), seen.end(), f.proxy) != seen.end()) continue;
        seen.push_back(f.proxy);
        out.push_back(ToHit(f));
        if (closestOnly) break;
    }
    return out;
}

bool Contains(const Collider& c, const Vector3& point) {
    return SqrMagnitude(c.ClosestPoint(point) - point) < 1e-10f;
}

}  // namespace

std::vector<RaycastHit> PhysicsScene::RayAll(const Vector3& origin, const Vector3& direction,
                                             float maxDistance, int32_t mask,
                                             QueryTriggerInteraction triggers, bool closestOnly) {
    const Vector3 dir = Normalized(direction);
    const float length = Reach(maxDistance);
    if (SqrMagnitude(dir) == 0 || !(length > 0)) return {};
    Sync();
    const btVector3 from = ToBt(origin - dir * kRayLead), to = ToBt(origin + dir * length);

    struct Callback : btCollisionWorld::RayResultCallback {
        PhysicsScene& scene;
        int32_t mask;
        QueryTriggerInteraction triggers;
        Vector3 origin, dir;
        float length;
        std::vector<Found> found;
        Callback(PhysicsScene& s, int32_t m, QueryTriggerInteraction t, Vector3 o, Vector3 d, float l)
            : scene(s), mask(m), triggers(t), origin(o), dir(d), length(l) {}
        bool needsCollision(btBroadphaseProxy* proxy) const override { return HasOurShape(proxy); }
        btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorldSpace) override {
            ColliderProxy* p = scene.ResolveObject(r.m_collisionObject, ChildIndex(r.m_localShapeInfo));
            if (!p || !scene.QueryAccepts(*p, mask, triggers)) return m_closestHitFraction;
            // A ray that starts inside a collider does not hit it.
            if (Contains(*p->collider, origin)) return m_closestHitFraction;
            const float distance = r.m_hitFraction * (length + kRayLead) - kRayLead;
            if (distance < 0) return m_closestHitFraction;
            found.push_back({distance, p, origin + dir * distance,
                             WorldNormal(*r.m_collisionObject, r.m_hitNormalLocal, normalInWorldSpace)});
            return m_closestHitFraction;
        }
    } callback(*this, mask, triggers, origin, dir, length);
    world_->rayTest(from, to, callback);
    return ToHits(callback.found, closestOnly);
}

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
            if (cp.getDistance() > 1e-4f) return 0;
            const bool probeFirst = w0->getCollisionObject() == probe;
            ColliderProxy* p =
                probeFirst ? scene.ResolveWrapper(w1, index1) : scene.ResolveWrapper(w0, index0);
            if (p && scene.QueryAccepts(*p, mask, triggers) &&
                std::find(found.begin(), found.end(), p) == found.end())
                found.push_back(p);
            return 0;
        }
    } callback(*this, &probe, mask, triggers);
    world_->contactTest(&probe, callback);
    std::sort(callback.found.begin(), callback.found.end(),
              [](const ColliderProxy* x, const ColliderProxy* y) { return x->serial < y->serial; });
    if (firstOnly && callback.found.size() > 1) callback.found.resize(1);
    std::vector<Collider*> out;
    out.reserve(callback.found.size());
    for (ColliderProxy* p : callback.found) out.push_back(p->collider);
    return out;
}

std::vector<RaycastHit> PhysicsScene::SphereSweepAll(const Vector3& origin, float radius,
                                                     const Vector3& direction, float maxDistance,
                                                     int32_t mask, QueryTriggerInteraction triggers,
                                                     bool closestOnly) {
    const Vector3 dir = Normalized(direction);
    const float length = Reach(maxDistance);
    if (SqrMagnitude(dir) == 0 || !(length >= 0) || !(radius > 0)) return {};
    btSphereShape sphere(radius);

    // What the sphere already overlaps is hit at once, facing back along the sweep.
    std::vector<Found> found;
    std::vector<ColliderProxy*> overlapping;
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
            if (std::find(skip.begin(), skip.end(), p) != skip.end()) return m_closestHitFraction;
            const Vector3 normal =
                WorldNormal(*r.m_hitCollisionObject, r.m_hitNormalLocal, normalInWorldSpace);
            if (Dot(normal, dir) >= -1e-4f) return m_closestHitFraction;  // grazing or moving away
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
    return !CurrentPhysics().LayersCollide(layer1, layer2);
}

bool Physics::Raycast(const Vector3& origin, const Vector3& direction, float maxDistance, int32_t layerMask,
                      QueryTriggerInteraction triggers) {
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
    if (!(radius > 0)) return {};
    btSphereShape sphere(radius);
    return CurrentPhysics().Overlap(sphere, detail::PoseAt(position), layerMask, triggers, false);
}

std::vector<Collider*> Physics::OverlapBox(const Vector3& center, const Vector3& halfExtents,
                                           const Quaternion& orientation, int32_t layerMask,
                                           QueryTriggerInteraction triggers) {
    const auto box = detail::MakeBoxShape(halfExtents);
    return CurrentPhysics().Overlap(*box, detail::ToBt(center, Normalize(orientation)), layerMask, triggers,
                                    false);
}

bool Physics::CheckSphere(const Vector3& position, float radius, int32_t layerMask,
                          QueryTriggerInteraction triggers) {
    if (!(radius > 0)) return false;
    btSphereShape sphere(radius);
    return !CurrentPhysics().Overlap(sphere, detail::PoseAt(position), layerMask, triggers, true).empty();
}

}  // namespace engine
