/*
 * Connects colliders to the physics world and works out their shapes in world space. A collider
 * joins through the current physics scene in OnEnable; after that, calls go to the scene recorded
 * in its proxy, and without a proxy a setter only stores its value. Setters bring or check a value
 * into range first and then notify the scene. The geometry queries read the node's transform on
 * every call and cache nothing, so they also work for a collider that is not simulated.
 */
#include "engine/physics/collider.h"

#include <atomic>
#include <stdexcept>

#include "engine/core/log.h"
#include "engine/data/registry.h"
#include "engine/physics/physics_scene.h"
#include "engine/physics/shape_math.h"
#include "engine/scene/game_object.h"

namespace engine {

namespace {
// The counter is atomic, so colliders constructed on different threads still get distinct serials;
// the first one is 1.
uint64_t NextSerial() {
    static std::atomic<uint64_t> next{1};
    return next++;
}
}  // namespace

Collider::Collider() : serial_(NextSerial()) {}

// Covers a collider that still holds a proxy at destruction, for example when OnDestroy never ran.
// The proxy names its own scene, so the release does not depend on which scene is current by then.
Collider::~Collider() {
    if (proxy_) proxy_->scene->FreeCollider(*this);
}

void Collider::OnEnable() {
    detail::CurrentPhysics().EnableCollider(*this);
}

void Collider::OnDisable() {
    if (proxy_) proxy_->scene->DisableCollider(*this);
}

void Collider::OnDestroy() {
    if (proxy_) proxy_->scene->FreeCollider(*this);
}

void Collider::setIsTrigger(bool value) {
    // Setting the same value again must not reach the scene, since a trigger change can end
    // contacts.
    if (isTrigger_ == value) return;
    isTrigger_ = value;
    if (proxy_) proxy_->scene->ColliderTriggerChanged(*this);
}

void Collider::setCenter(const Vector3& value) {
    center_ = value;
    ShapeChanged();
}

void Collider::setFriction(float value) {
    // Only the lower end is limited, so friction above 1 is kept, while bounciness is held to
    // 0..1.
    friction_ = std::max(0.0f, value);
    ShapeChanged();
}

void Collider::setBounciness(float value) {
    bounciness_ = Clamp01(value);
    ShapeChanged();
}

void Collider::ShapeChanged() {
    if (proxy_) proxy_->scene->ColliderShapeChanged(*this);
}

Rigidbody* Collider::attachedRigidbody() const {
    // A character controller is moved only by Move, so it reports no body even when a Rigidbody
    // sits above it in the hierarchy.
    if (dynamic_cast<const CharacterController*>(this)) return nullptr;
    // Once attached, the proxy's answer is final: no body means static, and the hierarchy is not
    // searched.
    if (proxy_ && proxy_->attached) return proxy_->body ? proxy_->body->rigidbody : nullptr;
    // Not simulated (yet): the nearest body up the hierarchy.
    for (const Transform* t = &transform(); t; t = t->parent())
        if (auto* rb = t->gameObject().GetComponent<Rigidbody>()) return rb;
    return nullptr;
}

Vector3 Collider::WorldCenter() const {
    // The centre is a local point, so scale and rotation act on it: (0, 1, 0) on an unrotated node
    // scaled by 2 lies 2 units above the node.
    return transform().TransformPoint(center_);
}
Quaternion Collider::WorldRotation() const {
    return transform().rotation();
}

// ---- box -------------------------------------------------------------------------------------

void BoxCollider::setSize(const Vector3& value) {
    size_ = detail::Abs(value);
    ShapeChanged();
}

Vector3 BoxCollider::WorldHalfExtents() const {
    // Abs comes after the product, so a mirrored node or a negative stored size still gives
    // positive halves, which the clamp in ClosestPoint needs. Size (1, 2, 1) at scale (2, -1, 1)
    // gives (1, 1, 0.5).
    return detail::Abs(size_ * transform().lossyScale()) * 0.5f;
}

Vector3 BoxCollider::ClosestPoint(const Vector3& point) const {
    const Vector3 c = WorldCenter();
    const Quaternion q = WorldRotation();
    const Vector3 half = WorldHalfExtents();
    // In the box's own frame the nearest point is a clamp per axis: with halves of 1, (3, 0.5, 0)
    // becomes (1, 0.5, 0). A point inside is unchanged by the clamp.
    const Vector3 local = Inverse(q) * (point - c);
    return c + q * glm::clamp(local, -half, half);
}

Bounds BoxCollider::bounds() const {
    const glm::mat3 r = glm::mat3_cast(WorldRotation());
    const Vector3 half = WorldHalfExtents();
    Vector3 extents(0);
    // Each rotated box axis adds its absolute reach along the world axes. A box with halves of 1
    // turned 45 degrees about y reaches about 0.707 + 0.707 = 1.414 in x and z, and still 1 in y.
    for (int axis = 0; axis < 3; ++axis) extents += detail::Abs(r[axis]) * half[axis];
    return Bounds(WorldCenter(), extents * 2.0f);
}

// ---- sphere ----------------------------------------------------------------------------------

void SphereCollider::setRadius(float value) {
    radius_ = std::max(0.0f, value);
    ShapeChanged();
}

float SphereCollider::WorldRadius() const {
    const Vector3 s = detail::Abs(transform().lossyScale());
    // The largest scale wins so the shape stays a sphere: radius 0.5 at scale (1, 3, 2) gives 1.5.
    return radius_ * std::max({s.x, s.y, s.z});
}

Vector3 SphereCollider::ClosestPoint(const Vector3& point) const {
    const Vector3 c = WorldCenter();
    // A sphere is handled as a capsule whose two cap centres coincide.
    return detail::CapsuleClosestPoint(point, c, c, WorldRadius());
}

Bounds SphereCollider::bounds() const {
    return Bounds(WorldCenter(), Vector3(WorldRadius() * 2.0f));
}

// ---- capsule ---------------------------------------------------------------------------------

void CapsuleCollider::setRadius(float value) {
    radius_ = std::max(0.0f, value);
    ShapeChanged();
}

void CapsuleCollider::setHeight(float value) {
    height_ = std::max(0.0f, value);
    ShapeChanged();
}

void CapsuleCollider::setDirection(int axis) {
    // A bad axis throws before anything is stored, so the old direction stays.
    if (axis < 0 || axis > 2)
        throw std::out_of_range("CapsuleCollider::setDirection: the axis must be 0, 1 or 2");
    direction_ = axis;
    ShapeChanged();
}

float CapsuleCollider::WorldRadius() const {
    const Vector3 s = detail::Abs(transform().lossyScale());
    // Fields exposes direction_ without the setter's check, so it is clamped here before it is
    // used as an index.
    const int axis = std::clamp(direction_, 0, 2);
    // The two axes across the capsule set the radius: for direction 1 these are 2 and 0, z and x.
    return radius_ * std::max(s[(axis + 1) % 3], s[(axis + 2) % 3]);
}

float CapsuleCollider::WorldSegmentLength() const {
    const Vector3 s = detail::Abs(transform().lossyScale());
    // Height includes both caps: height 2 with radius 0.5 leaves a segment of 1. A height of 0.6
    // would give -0.4, so it becomes 0 and the capsule acts as a sphere.
    return std::max(0.0f, height_ * s[std::clamp(direction_, 0, 2)] - 2.0f * WorldRadius());
}

Vector3 CapsuleCollider::WorldAxis() const {
    Vector3 axis(0);
    axis[std::clamp(direction_, 0, 2)] = 1;
    return WorldRotation() * axis;
}

std::array<Vector3, 2> CapsuleCollider::WorldCapCentres() const {
    const Vector3 c = WorldCenter();
    const Vector3 half = WorldAxis() * (WorldSegmentLength() * 0.5f);
    return {c - half, c + half};
}

Vector3 CapsuleCollider::ClosestPoint(const Vector3& point) const {
    const auto [a, b] = WorldCapCentres();
    return detail::CapsuleClosestPoint(point, a, b, WorldRadius());
}

Bounds CapsuleCollider::bounds() const {
    const auto [a, b] = WorldCapCentres();
    return detail::CapsuleBounds(a, b, WorldRadius());
}

// ---- mesh ------------------------------------------------------------------------------------

namespace {
void CheckMesh(const std::vector<Vector3>& vertices, const std::vector<int>& triangles) {
    if (triangles.size() % 3 != 0)
        throw std::invalid_argument("MeshCollider: the triangle list holds " +
                                    std::to_string(triangles.size()) + " indices, not a multiple of 3");
    for (int index : triangles)
        if (index < 0 || static_cast<size_t>(index) >= vertices.size())
            throw std::invalid_argument("MeshCollider: triangle index " + std::to_string(index) +
                                        " is outside the " + std::to_string(vertices.size()) + " vertices");
}
}  // namespace

void MeshCollider::SetMesh(std::vector<Vector3> vertices, std::vector<int> triangles) {
    // Checking before the moves means a throw leaves the previous mesh untouched.
    CheckMesh(vertices, triangles);
    vertices_ = std::move(vertices);
    triangles_ = std::move(triangles);
    ShapeChanged();
}

// Mesh data that arrives through Fields bypasses SetMesh, so it is checked here. Bad data is
// logged and both lists are emptied, so that ClosestPoint never indexes outside the vertices.
void MeshCollider::Awake() {
    try {
        CheckMesh(vertices_, triangles_);
    } catch (const std::invalid_argument& e) {
        Log::Error(std::string(e.what()) + "; the mesh is left empty", this);
        vertices_.clear();
        triangles_.clear();
    }
}

Vector3 MeshCollider::ClosestPoint(const Vector3& point) const {
    const Transform& t = transform();
    Vector3 best = point;
    float bestDistance = Infinity;
    // Tests every triangle, so the cost grows with the mesh. Writing i + 2 < size avoids the
    // unsigned wrap that size - 2 would have on an empty list; with no triangles the query point
    // itself is returned.
    for (size_t i = 0; i + 2 < triangles_.size(); i += 3) {
        // The centre is added before the transform, so it scales and rotates with the node.
        const Vector3 a = t.TransformPoint(vertices_[static_cast<size_t>(triangles_[i])] + center());
        const Vector3 b = t.TransformPoint(vertices_[static_cast<size_t>(triangles_[i + 1])] + center());
        const Vector3 c = t.TransformPoint(vertices_[static_cast<size_t>(triangles_[i + 2])] + center());
        const Vector3 q = detail::ClosestPointOnTriangle(point, a, b, c);
        const float d = SqrMagnitude(q - point);
        // Squared distances suffice for comparing, and the strict test keeps the earliest triangle
        // on a tie.
        if (d < bestDistance) {
            bestDistance = d;
            best = q;
        }
    }
    return best;
}

Bounds MeshCollider::bounds() const {
    const Transform& t = transform();
    // Without this, the infinite starting corners below would end up in the result. An empty mesh
    // gives a zero-sized box at the node.
    if (vertices_.empty()) return Bounds(t.position(), Vector3(0));
    Vector3 lo(Infinity), hi(-Infinity);
    // Vertices that no triangle uses still widen the box.
    for (const Vector3& v : vertices_) {
        const Vector3 w = t.TransformPoint(v + center());
        lo = Min(lo, w);
        hi = Max(hi, w);
    }
    Bounds out;
    out.SetMinMax(lo, hi);
    return out;
}

}  // namespace engine

ENGINE_REGISTER(engine::BoxCollider) {}
ENGINE_REGISTER(engine::SphereCollider) {}
ENGINE_REGISTER(engine::CapsuleCollider) {}
ENGINE_REGISTER(engine::MeshCollider) {}
