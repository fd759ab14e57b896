/*
 * Moves a capsule by sweeping its shape through the physics world, and gathers its contacts with
 * dynamic bodies. Move leads to MoveController, which pushes the capsule out of overlaps, runs up,
 * side and down passes in a Mover, and repeats them without the step lift when the lift led to no
 * ground. It then writes back pose, flags and velocity, and only afterwards pushes bodies and
 * calls hit listeners, using the hits of the attempt it kept. CollectControllerTouches separately
 * fills contact buffers held by the scene.
 */
#include "engine/physics/character_controller.h"

#include <cmath>

#include "engine/data/registry.h"
#include "engine/physics/physics_scene.h"
#include "engine/physics/shape_math.h"
#include "engine/scene/game_object.h"
#include "engine/scene/world.h"
#include "engine/time/time.h"

namespace engine {

CollisionFlags CharacterController::Move(const Vector3& motion) {
    if (!proxy() || !IsActiveAndEnabled()) return CollisionFlags::None;
    return proxy()->scene->MoveController(*this, motion);
}

void CharacterController::OnDisable() {
    // These describe the last move; clearing them stops a disabled controller from still reporting
    // it.
    collisionFlags_ = CollisionFlags::None;
    velocity_ = Vector3(0);
    Collider::OnDisable();
}

void CharacterController::setRadius(float value) {
    radius_ = std::max(0.0f, value);
    ShapeChanged();
}

void CharacterController::setHeight(float value) {
    height_ = std::max(0.0f, value);
    ShapeChanged();
}

// A capsule stays round, so the larger horizontal scale counts: radius 0.5 under scale (2, 1, 3)
// gives 1.5. The floor keeps a zero radius or scale from making an empty shape.
float CharacterController::WorldRadius() const {
    const Vector3 s = detail::Abs(transform().lossyScale());
    return std::max(1e-3f, radius_ * std::max(s.x, s.z));
}

// Never less than two radii, where the capsule is a sphere; otherwise the offset in
// WorldCapCentres would turn negative and swap the ends.
float CharacterController::WorldHeight() const {
    return std::max(height_ * std::abs(transform().lossyScale().y), 2.0f * WorldRadius());
}

// The axis is the world's up, whatever the node's rotation. Height 2 and radius 0.5 put the
// centres 0.5 above and below the middle.
std::array<Vector3, 2> CharacterController::WorldCapCentres() const {
    const Vector3 c = WorldCenter();
    const Vector3 half = Vec3::up * (WorldHeight() * 0.5f - WorldRadius());
    return {c - half, c + half};
}

Vector3 CharacterController::ClosestPoint(const Vector3& point) const {
    const auto [a, b] = WorldCapCentres();
    return detail::CapsuleClosestPoint(point, a, b, WorldRadius());
}

Bounds CharacterController::bounds() const {
    const auto [a, b] = WorldCapCentres();
    return detail::CapsuleBounds(a, b, WorldRadius());
}

namespace detail {

namespace {

// The nearest blocking contact of one sweep; `proxy` is set only together with `hit`.
struct SweepHit {
    bool hit = false;
    float distance = 0;
    Vector3 point{0}, normal{0};
    ColliderProxy* proxy = nullptr;
};

// Holds the collider's serial and not a pointer, because listeners called for earlier hits may
// destroy it. The serial is looked up again before each use.
struct MoveHit {
    uint64_t serial;
    Vector3 point, normal;
    float moveLength;
    bool pushes;  // met while moving across: a dynamic body there is pushed
};

// Decides how Slide takes a contact: Up ends at the first one, Down ends on ground it can stand
// on, and Side goes on along what it met.
enum class Pass { Up, Side, Down };

// One attempt at a move: the passes share what they met.
struct Mover {
    Mover(PhysicsScene& s, CharacterController& c, ColliderProxy& p, btConvexShape& sh, float skinWidth,
          float cosLimit, int ownLayer)
        : scene(s), cc(c), self(p), shape(sh), skin(skinWidth), cosSlope(cosLimit), layer(ownLayer) {}
    PhysicsScene& scene;
    CharacterController& cc;
    ColliderProxy& self;
    btConvexShape& shape;
    float skin;
    float cosSlope;
    int layer;
    // Contacts higher than this (the feet at the start plus stepOffset) are walls, whatever
    // their slope: the capsule's round bottom must not ride up a step that is too high.
    float footLimit = 0;
    // Set when the capsule was really raised for a step, which is the only case in which the down
    // pass can fail.
    bool lifted = false;
    bool failed = false;  // a step up that landed too high
    float travelled = 0;
    CollisionFlags flags = CollisionFlags::None;
    std::vector<MoveHit> hits;

    // Whether the capsule is blocked by this collider at all.
    bool Blocks(const ColliderProxy* p) const {
        if (!p || p == &self || !p->registered || !p->attached) return false;
        if (p->collider->isTrigger()) return false;
        if (!scene.LayersCollide(layer, p->collider->gameObject().layer())) return false;
        // Colliders on nodes below the controller do not block it, or things it carries would hold
        // it in place.
        return !p->collider->transform().IsChildOf(cc.transform());
    }

    SweepHit Cast(const Vector3& from, const Vector3& dir, float length) {
        SweepHit best;
        // Also keeps the divisions by `length` in the callback away from zero.
        if (length <= 1e-6f) return best;
        struct Callback : btCollisionWorld::ConvexResultCallback {
            Mover& m;
            Vector3 dir;
            float length;
            SweepHit& best;
            Callback(Mover& mover, Vector3 d, float l, SweepHit& b) : m(mover), dir(d), length(l), best(b) {}
            bool needsCollision(btBroadphaseProxy* proxy) const override {
                return proxy->m_clientObject != m.self.object.get() && HasOurShape(proxy);
            }
            btScalar addSingleResult(btCollisionWorld::LocalConvexResult& r,
                                     bool normalInWorldSpace) override {
                ColliderProxy* p =
                    m.scene.ResolveObject(r.m_hitCollisionObject, ChildIndex(r.m_localShapeInfo));
                // Returning the unchanged fraction leaves the sweep's range as it was, so a
                // collider further on can still be found.
                if (!m.Blocks(p)) return m_closestHitFraction;
                const Vector3 normal =
                    WorldNormal(*r.m_hitCollisionObject, r.m_hitNormalLocal, normalInWorldSpace);
                // Touching while moving along or away is no hit; the sweep starts in contact often.
                if (Dot(normal, dir) >= -1e-4f) return m_closestHitFraction;
                const float fraction = r.m_hitFraction;
                // At equal fractions the lower serial wins, so the result does not depend on the
                // order in which Bullet reports colliders.
                if (!best.hit || fraction < best.distance / length ||
                    (fraction == best.distance / length && p->serial < best.proxy->serial)) {
                    best.hit = true;
                    best.distance = fraction * length;
                    // For convex sweeps Bullet gives this point in world space in spite of its
                    // name, so it needs no transform.
                    best.point = FromBt(r.m_hitPointLocal);
                    best.normal = normal;
                    best.proxy = p;
                }
                m_closestHitFraction = fraction;
                return fraction;
            }
        } callback(*this, dir, length, best);
        scene.world().convexSweepTest(&shape, PoseAt(from), PoseAt(from + dir * length), callback);
        return best;
    }

    // Pushes the capsule out of whatever it overlaps (something moved into it).
    void Recover(Vector3& pos) {
        btCollisionObject& o = *self.object;
        // Each round leaves only the deepest overlap, since getting out of one may end another or
        // cause a new one. After four rounds the position is taken as it is.
        for (int iteration = 0; iteration < 4; ++iteration) {
            // contactTest reads the pose from the object itself, so the trial position has to be
            // written there first. MoveController sets the final pose later.
            o.setWorldTransform(PoseAt(pos));
            struct Callback : btCollisionWorld::ContactResultCallback {
                Mover& m;
                const btCollisionObject* own;
                float depth = 0;
                Vector3 normal{0};
                Callback(Mover& mover, const btCollisionObject* o) : m(mover), own(o) {}
                btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int, int i0,
                                         const btCollisionObjectWrapper* w1, int, int i1) override {
                    const bool ownFirst = w0->getCollisionObject() == own;
                    ColliderProxy* p =
                        ownFirst ? m.scene.ResolveWrapper(w1, i1) : m.scene.ResolveWrapper(w0, i0);
                    if (!m.Blocks(p)) return 0;
                    const float d = cp.getDistance();
                    // Overlap is a negative distance, so the smallest value is the deepest. Less
                    // than 0.0001 counts as touching.
                    if (d < -1e-4f && d < depth) {
                        depth = d;
                        // Bullet's normal points from the second object to the first, so it is
                        // turned when the capsule is second. It then leads the capsule out of the
                        // other collider.
                        normal = FromBt(cp.m_normalWorldOnB) * (ownFirst ? 1.0f : -1.0f);
                    }
                    return 0;
                }
            } callback(*this, &o);
            scene.world().contactTest(&o, callback);
            if (callback.depth >= -1e-4f) break;
            // Goes slightly further than the overlap: a distance of -0.02 moves the capsule by
            // 0.0201.
            pos += callback.normal * (-callback.depth + 1e-4f);
        }
    }

    // Stores the distance covered so far as the hit's move length, so Slide adds the travel up to
    // the contact before calling this.
    void Record(const SweepHit& h, bool pushes = false) {
        hits.push_back({h.proxy->serial, h.point, h.normal, travelled, pushes});
    }

    // With a limit of 45 degrees the cosine is about 0.707: a slope of 40 degrees has a normal.y
    // of 0.766 and passes, one of 50 degrees has 0.643 and does not.
    bool Walkable(const Vector3& normal) const { return normal.y >= cosSlope - 1e-4f; }

    // Ground under a contact: the round bottom meets a step's edge with a tilted normal, yet
    // the face beyond the edge may be flat enough to stand on.
    bool StandsOn(const SweepHit& h, const Vector3& center) {
        if (Walkable(h.normal)) return true;
        // The horizontal direction from the capsule's axis to the contact, which leads past the
        // edge onto the face beyond it. A contact straight below the axis gives no direction, and
        // the answer is then no.
        Vector3 out(h.point.x - center.x, 0, h.point.z - center.z);
        out = Normalized(out);
        if (SqrMagnitude(out) == 0) return false;
        // The ray starts 0.02 beyond the contact and 0.05 above it, and ends 0.05 below it.
        const Vector3 from = h.point + out * 0.02f + Vec3::up * 0.05f;
        const btVector3 a = ToBt(from), b = ToBt(from + Vec3::down * 0.1f);
        struct Local : btCollisionWorld::ClosestRayResultCallback {
            Local(const btVector3& f, const btVector3& t, Mover& m, const ColliderProxy* w)
                : ClosestRayResultCallback(f, t), mover(m), wanted(w) {}
            bool needsCollision(btBroadphaseProxy* proxy) const override {
                return static_cast<const btCollisionObject*>(proxy->m_clientObject) !=
                       mover.self.object.get();
            }
            btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorldSpace) override {
                // Only the collider that was met may answer; others are passed over, so something
                // lying near the edge cannot stand in for the step.
                if (mover.scene.ResolveObject(r.m_collisionObject, ChildIndex(r.m_localShapeInfo)) != wanted)
                    return m_closestHitFraction;
                return ClosestRayResultCallback::addSingleResult(r, normalInWorldSpace);
            }
            Mover& mover;
            const ColliderProxy* wanted;
        } local(a, b, *this, h.proxy);
        scene.world().rayTest(a, b, local);
        if (!local.hasHit()) return false;
        return Walkable(Normalized(FromBt(local.m_hitNormalWorld))) &&
               std::abs(local.m_hitPointWorld.y() - h.point.y) < 0.06f;
    }

    // Moves up to the first contact, turns what is left of the motion along the surface and
    // repeats. Motion still left after five rounds is dropped.
    void Slide(Vector3& pos, const Vector3& motion, Pass pass) {
        Vector3 remaining = motion;
        for (int iteration = 0; iteration < 5; ++iteration) {
            const float length = Magnitude(remaining);
            if (length < 1e-6f) return;
            const Vector3 dir = remaining / length;
            // Looks one skin width further than the move, so that the gap is also kept from a wall
            // just past its end. With length 1 and skin 0.08, a wall at 1.05 stops the capsule at
            // 0.97.
            const SweepHit h = Cast(pos, dir, length + skin);
            if (!h.hit || h.distance - skin >= length) {
                pos += remaining;
                travelled += length;
                return;
            }
            // A capsule already closer than the skin stays where it is and is not moved back.
            const float travel = Clamp(h.distance - skin, 0.0f, length);
            pos += dir * travel;
            travelled += travel;
            Record(h, pass == Pass::Side);
            // Only the down pass accepts a step's edge through StandsOn. Across, a contact above
            // footLimit counts as a wall even when its normal is flat enough.
            const bool walkable =
                pass == Pass::Down ? StandsOn(h, pos) : Walkable(h.normal) && h.point.y <= footLimit + 1e-3f;
            // The lift has carried the capsule onto ground higher than a step may be.
            // MoveController sees `failed` and repeats the move without the lift.
            if (pass == Pass::Down && walkable && lifted && h.point.y > footLimit + 1e-3f) {
                failed = true;
                return;
            }
            if (pass == Pass::Up) {
                flags = flags | CollisionFlags::Above;
                return;
            }
            if (pass == Pass::Down && walkable) {
                flags = flags | CollisionFlags::Below;
                return;
            }
            if (pass == Pass::Side)
                flags = flags | (walkable ? CollisionFlags::Below : CollisionFlags::Sides);
            remaining = dir * (length - travel);
            Vector3 n = h.normal;
            if (pass == Pass::Side && !walkable) {
                // A wall or a slope too steep to climb: slide along it, never up it.
                n.y = 0;
                n = Normalized(n);
                if (SqrMagnitude(n) == 0) return;
            }
            // Takes out the part of the motion that goes into the surface: (1, 0, 0) against the
            // normal (-0.6, 0, 0.8) leaves (0.64, 0, 0.48). On walkable ground in the side pass
            // the normal keeps its y, so the motion climbs the slope.
            remaining -= n * Dot(remaining, n);
            // Ends once the motion no longer leads the way it was asked to, as in a corner, where
            // it would otherwise go back and forth between walls.
            if (Dot(remaining, motion) <= 1e-7f) return;
        }
    }

    // Stands the capsule on walkable ground within `reach` below it, if there is any.
    void Probe(Vector3& pos, float reach) {
        // Looks for ground that the down pass did not reach. Nothing changes when there is none or
        // it is too steep; otherwise the capsule is lowered to one skin width above it.
        const SweepHit h = Cast(pos, Vec3::down, reach + skin);
        if (!h.hit || !StandsOn(h, pos)) return;
        const float travel = Clamp(h.distance - skin, 0.0f, reach);
        pos.y -= travel;
        Record(h);
        flags = flags | CollisionFlags::Below;
    }

    // The three passes: up (step and rise), across, down (fall and return from the step).
    Vector3 Attempt(Vector3 pos, const Vector3& motion, bool wasGrounded, float stepOffset, float halfHeight,
                    bool allowLift) {
        // Taken before the lift, which would otherwise raise the limit along with the capsule.
        // With the centre at 1, half the height 0.9 and a step of 0.3 the limit is 0.4.
        footLimit = pos.y - halfHeight + stepOffset;
        const Vector3 across(motion.x, 0, motion.z);
        const bool moving = SqrMagnitude(across) > 1e-12f;
        float lift = 0;
        // A step is tried only by a grounded capsule that moves across and does not rise, so a
        // jump or a fall gets no extra height from it.
        if (allowLift && stepOffset > 0 && moving && wasGrounded && motion.y <= 0) {
            const SweepHit up = Cast(pos, Vec3::up, stepOffset + skin);
            // Under a low ceiling the lift is cut to what fits, less the skin.
            lift = up.hit ? Clamp(up.distance - skin, 0.0f, stepOffset) : stepOffset;
            pos.y += lift;
        }
        lifted = lift > 1e-6f;
        if (motion.y > 0) Slide(pos, Vector3(0, motion.y, 0), Pass::Up);
        if (moving) Slide(pos, across, Pass::Side);
        // Gives the lift back in addition to the requested fall: a lift of 0.3 and a motion.y of
        // -0.1 sweep 0.4 down.
        const float down = lift + std::max(0.0f, -motion.y);
        if (down > 0) Slide(pos, Vector3(0, -down, 0), Pass::Down);
        if (failed) return pos;
        // A grounded capsule follows the ground down by up to a step's height, so it does not
        // leave the ground at each stair or slope. One in the air takes ground only within the
        // skin. Upward motion skips this, or a jump would be pulled back down.
        if (!Any(flags & CollisionFlags::Below) && motion.y <= 0)
            Probe(pos, wasGrounded ? std::max(stepOffset, skin) : skin);
        return pos;
    }
};

}  // namespace

CollisionFlags PhysicsScene::MoveController(CharacterController& cc, const Vector3& requested) {
    // A vertical part too short to move the capsule (rounding in the caller's sums) is none: it
    // must not keep the capsule from looking for ground, or the ground state would flicker.
    constexpr float kNegligible = 1e-6f;
    Vector3 motion = requested;
    if (std::abs(motion.y) < kNegligible) motion.y = 0;
    Sync();
    ColliderProxy& self = *cc.proxy_;
    if (!self.attached || !self.object) return CollisionFlags::None;
    auto& shape = static_cast<btConvexShape&>(*self.shape);
    const float cosSlope = std::cos(cc.slopeLimit() * Deg2Rad);
    const bool wasGrounded = cc.isGrounded();
    const Vector3 start = cc.WorldCenter();

    const int layer = cc.gameObject().layer();
    Mover stepping(*this, cc, self, shape, cc.skinWidth(), cosSlope, layer);
    // A second Mover with its own flags and hits, so that a rejected step leaves nothing behind in
    // the result.
    Mover flat(*this, cc, self, shape, cc.skinWidth(), cosSlope, layer);
    Vector3 from = start;
    // Changes `from` but not `start`, so being pushed out of an overlap counts in the transform's
    // shift and in the velocity below. Both attempts begin at the recovered position.
    stepping.Recover(from);
    const float halfHeight = cc.WorldHeight() * 0.5f;
    Vector3 end = stepping.Attempt(from, motion, wasGrounded, cc.stepOffset(), halfHeight, true);
    Mover* used = &stepping;
    if (stepping.lifted && (stepping.failed || !Any(stepping.flags & CollisionFlags::Below))) {
        // The step led nowhere to stand (too high, or a steep slope): move as if there were none.
        end = flat.Attempt(from, motion, wasGrounded, cc.stepOffset(), halfHeight, false);
        used = &flat;
    }
    Mover& mover = *used;

    self.object->setWorldTransform(PoseAt(end));
    // The object was moved by hand, so its box is refreshed here for later queries to find it at
    // the new place.
    world_->updateSingleAabb(self.object.get());
    Transform& t = cc.transform();
    // Applied as a shift, because the capsule's centre need not be the node's position.
    t.setPosition(t.position() + (end - start));
    // Read after setPosition, so the proxy records the version that belongs to the pose just
    // written.
    self.poseVersion = t.poseVersion();
    cc.collisionFlags_ = mover.flags;
    const float dt = Time::deltaTime();
    // The movement that really took place, not the one requested: walking against a wall gives
    // little or none.
    cc.velocity_ = dt > 0 ? (end - start) / dt : Vector3(0);

    // A dynamic body the capsule walks into gets at least the capsule's speed into it at the point
    // of contact, so that doors swing and dropped things slide away.
    if (dt > 0)
        for (const MoveHit& h : mover.hits) {
            ColliderProxy* other = FindCollider(h.serial);
            // Only hits of the side pass push, so standing on a body or landing on it adds no
            // impulse here.
            if (!h.pushes || !other || other->kind() != ProxyKind::Dynamic || !other->body->inWorld) continue;
            btRigidBody& body = *other->body->body;
            const btVector3 into = -ToBt(h.normal);
            // The requested speed into the surface, before anything blocked it. A head-on move of
            // 0.1 in 0.02 s asks for 5 units per second; a contact point already going at 3 lacks
            // 2.
            const float wanted = Dot(motion / dt, -h.normal);
            const btVector3 offset = ToBt(h.point) - body.getCenterOfMassPosition();
            const float deficit = wanted - body.getVelocityInLocalPoint(offset).dot(into);
            if (wanted <= 0 || deficit <= 0) continue;
            // The change in speed at this point, along `into`, for one unit of impulse, with
            // rotation included. Dividing the missing speed by it gives the impulse that makes it
            // up, also for a body hit off its centre.
            const float denominator = body.computeImpulseDenominator(ToBt(h.point), into);
            if (denominator <= 0) continue;
            // Bullet does not move sleeping bodies, so the body is woken before the impulse is
            // applied.
            body.activate(true);
            body.applyImpulse(into * (deficit / denominator), offset);
        }

    if (!mover.hits.empty()) {
        const Vector3 direction = Normalized(motion);
        // Collected once, before the first call, as references that are checked again each time: a
        // listener may destroy the controller, the collider or another receiver.
        std::vector<Ref<Behaviour>> receivers;
        CollectReceivers(cc.gameObject(), receivers);
        const Ref<CharacterController> alive(&cc);
        for (const MoveHit& h : mover.hits) {
            for (const Ref<Behaviour>& ref : receivers) {
                Behaviour* r = ref.get();
                ColliderProxy* other = FindCollider(h.serial);
                // Leaves only the inner loop: a collider that is gone ends the calls for its own
                // hit, and the next hit is still tried.
                if (!alive || !other) break;
                if (!r || !r->IsActiveAndEnabled() || !r->gameObject().activeInHierarchy()) continue;
                ControllerColliderHit hit;
                hit.controller = &cc;
                hit.collider = other->collider;
                hit.point = h.point;
                hit.normal = h.normal;
                hit.moveDirection = direction;
                hit.moveLength = h.moveLength;
                World::Guard(r, "OnControllerColliderHit", [&] { r->OnControllerColliderHit(hit); });
            }
        }
    }
    return cc.collisionFlags_;
}

// Fills two buffers that belong together: touchRaw_ holds the points, and touchRuns_ holds, for
// each pair, the range of its points from a begin up to but not including an end. Both are cleared
// before the early returns, so contacts of an earlier call do not remain.
void PhysicsScene::CollectControllerTouches() {
    touchRaw_.clear();
    touchRuns_.clear();
    if (!capsuleTouches) return;
    // Only a dynamic body can touch a capsule (static colliders, kinematic bodies and other
    // capsules make no contact with it; Bullet reports triggers). A level has few, so a look at
    // their boxes costs less than a broadphase query.
    touchBodies_.clear();
    for (BodyProxy* b : activeBodies_)
        if (b->inWorld && !b->kinematic && b->childCount() > 0) touchBodies_.push_back(b);
    if (touchBodies_.empty()) return;

    struct Callback : btCollisionWorld::ContactResultCallback {
        PhysicsScene& scene;
        ColliderProxy* self = nullptr;
        float reach = 0;
        std::vector<RawContact>& raw;
        std::vector<ContactRun>& runs;
        Callback(PhysicsScene& s, std::vector<RawContact>& points, std::vector<ContactRun>& pairs)
            : scene(s), raw(points), runs(pairs) {}
        btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int, int i0,
                                 const btCollisionObjectWrapper* w1, int, int i1) override {
            const float separation = cp.getDistance();
            // `reach` belongs to the capsule under test and is set before its pairs are tested,
            // since one callback serves all capsules.
            if (separation > reach) return 0;
            const bool selfFirst = w0->getCollisionObject() == self->object.get();
            ColliderProxy* other = selfFirst ? scene.ResolveWrapper(w1, i1) : scene.ResolveWrapper(w0, i0);
            if (!other || !other->registered || scene.PairAllowed(*self, *other) != PairType::Collision)
                return 0;
            const Vector3 towardCapsule = FromBt(cp.m_normalWorldOnB) * (selfFirst ? 1.0f : -1.0f);
            // The lower serial goes first, so a pair has the same order whichever way Bullet
            // reports it. The normal is turned to match and points toward the first collider.
            const bool capsuleFirst = self->serial < other->serial;
            ColliderProxy& first = capsuleFirst ? *self : *other;
            ColliderProxy& second = capsuleFirst ? *other : *self;
            // Points of the same pair that follow each other share a run: three for one pair and
            // then two for another give the ranges 0 to 3 and 3 to 5.
            if (runs.empty() || runs.back().a != first.serial || runs.back().b != second.serial ||
                runs.back().end != raw.size())
                runs.push_back(
                    ContactRun{first.serial, second.serial, PairType::Collision, raw.size(), raw.size()});
            raw.push_back(
                RawContact{ContactPoint{FromBt((cp.getPositionWorldOnA() + cp.getPositionWorldOnB()) * 0.5f),
                                        capsuleFirst ? towardCapsule : -towardCapsule, first.collider,
                                        second.collider, separation},
                           Vector3(0)});
            // Has to follow each added point, because a run whose end differs from the buffer's
            // size is not extended.
            ++runs.back().end;
            return 0;
        }
    } callback(*this, touchRaw_, touchRuns_);

    for (ColliderProxy* p : active_) {
        if (!p->controller || !p->attached || !p->object || !p->registered) continue;
        const auto& cc = static_cast<const CharacterController&>(*p->collider);
        callback.self = p;
        // Moves stop one skin width short of what they meet, so a body at that distance already
        // counts as touching.
        callback.reach = cc.skinWidth() + kTouchDistance;
        // Makes Bullet report points of shapes that are still apart, up to this distance.
        callback.m_closestDistanceThreshold = callback.reach;
        btVector3 lo, hi;
        p->shape->getAabb(p->object->getWorldTransform(), lo, hi);
        // Without the margin the box test below would drop bodies that are within reach but do not
        // overlap the capsule's box.
        const btVector3 grow(callback.reach, callback.reach, callback.reach);
        lo -= grow;
        hi += grow;
        for (BodyProxy* b : touchBodies_) {
            btVector3 bodyLo, bodyHi;
            b->body->getAabb(bodyLo, bodyHi);
            if (TestAabbAgainstAabb2(lo, hi, bodyLo, bodyHi))
                world_->contactPairTest(p->object.get(), b->body.get(), callback);
        }
    }
}

}  // namespace detail

}  // namespace engine

ENGINE_REGISTER(engine::CharacterController) {}
