/*
 * Stores just the local position, rotation and scale of a node and works out world values by
 * climbing parent_ on each call. World setters convert their argument into the parent's space,
 * store it as local and finish in MarkChanged, which passes the change down the subtree. Hierarchy
 * edits move the GameObject's unique_ptr between owner lists, so a node has one owner at a time;
 * SetParent then brings activity and callbacks in line with the new place.
 */
#include "engine/scene/transform.h"

#include <algorithm>
#include <stdexcept>

#include "engine/scene/game_object.h"
#include "engine/scene/scene.h"
#include "engine/scene/world_internals.h"

namespace engine {

namespace {

// A zero divisor gives 0 instead of infinity, so a parent flattened on one axis can't spoil a
// child's scale: (4,4,4) by (2,2,0) gives (2,2,0).
Vector3 SafeDivide(const Vector3& a, const Vector3& b) {
    auto div = [](float x, float y) { return y == 0 ? 0.0f : x / y; };
    return {div(a.x, b.x), div(a.y, b.y), div(a.z, b.z)};
}

}  // namespace

// Covers the whole subtree, parents first, because a child's world pose moves with its parent's.
// Moving a node with two leaf children adds 3 to poseEpoch_ but 1 to each poseVersion_.
void Transform::MarkChanged() {
    hasChanged = true;
    ++poseVersion_;
    ++poseEpoch_;
    OnTransformChanged();
    for (const auto& child : gameObject().childObjects()) child->transform().MarkChanged();
}

void Transform::setLocalPosition(const Vector3& p) {
    localPosition_ = p;
    MarkChanged();
}

void Transform::setLocalRotation(const Quaternion& q) {
    // Normalized on the way in so that rounding from repeated multiplication, as in Rotate, does
    // not build up.
    localRotation_ = Normalize(q);
    MarkChanged();
}

void Transform::setLocalScale(const Vector3& s) {
    localScale_ = s;
    MarkChanged();
}

// Both parts are written before the one MarkChanged, so OnTransformChanged does not see half a
// pose and the subtree is walked once.
void Transform::SetLocalPositionAndRotation(const Vector3& p, const Quaternion& q) {
    localPosition_ = p;
    localRotation_ = Normalize(q);
    MarkChanged();
}

Vector3 Transform::localEulerAngles() const {
    return EulerAngles(localRotation_);
}
void Transform::setLocalEulerAngles(const Vector3& degrees) {
    setLocalRotation(Euler(degrees));
}

// The local matrix applies first, then each ancestor's. Under a parent at (10,0,0) scaled by 2,
// local (1,0,0) ends up at x = 10 + 2 * 1 = 12; setPosition runs this backwards and stores 12 as
// 1.
Matrix4x4 Transform::localToWorldMatrix() const {
    const Matrix4x4 local = TRS(localPosition_, localRotation_, localScale_);
    return parent_ ? parent_->localToWorldMatrix() * local : local;
}

Matrix4x4 Transform::worldToLocalMatrix() const {
    return glm::inverse(localToWorldMatrix());
}

Vector3 Transform::position() const {
    return parent_ ? MultiplyPoint(parent_->localToWorldMatrix(), localPosition_) : localPosition_;
}

void Transform::setPosition(const Vector3& p) {
    localPosition_ = parent_ ? parent_->InverseTransformPoint(p) : p;
    MarkChanged();
}

Quaternion Transform::rotation() const {
    return parent_ ? Normalize(parent_->rotation() * localRotation_) : localRotation_;
}

void Transform::setRotation(const Quaternion& q) {
    // Solves parent * local = q for local: a parent turned 90 degrees and a target of 120 about
    // the same axis leave 30.
    localRotation_ = parent_ ? Normalize(Inverse(parent_->rotation()) * q) : Normalize(q);
    MarkChanged();
}

void Transform::SetPositionAndRotation(const Vector3& p, const Quaternion& q) {
    localPosition_ = parent_ ? parent_->InverseTransformPoint(p) : p;
    localRotation_ = parent_ ? Normalize(Inverse(parent_->rotation()) * q) : Normalize(q);
    MarkChanged();
}

Vector3 Transform::eulerAngles() const {
    return EulerAngles(rotation());
}
void Transform::setEulerAngles(const Vector3& degrees) {
    setRotation(Euler(degrees));
}

Vector3 Transform::lossyScale() const {
    // Multiplies scales axis by axis and leaves rotation out, so it is only approximate below a
    // rotated parent with uneven scale.
    return parent_ ? parent_->lossyScale() * localScale_ : localScale_;
}

Vector3 Transform::forward() const {
    return rotation() * Vec3::forward;
}
Vector3 Transform::right() const {
    return rotation() * Vec3::right;
}
Vector3 Transform::up() const {
    return rotation() * Vec3::up;
}
void Transform::setForward(const Vector3& d) {
    setRotation(LookRotation(d));
}
void Transform::setUp(const Vector3& d) {
    // Built from the world axis, not the current rotation, so the turn the node had around d is
    // not kept.
    setRotation(FromToRotation(Vec3::up, d));
}
void Transform::setRight(const Vector3& d) {
    setRotation(FromToRotation(Vec3::right, d));
}

Vector3 Transform::TransformPoint(const Vector3& p) const {
    return MultiplyPoint(localToWorldMatrix(), p);
}
Vector3 Transform::InverseTransformPoint(const Vector3& p) const {
    return MultiplyPoint(worldToLocalMatrix(), p);
}
Vector3 Transform::TransformDirection(const Vector3& d) const {
    return rotation() * d;
}
Vector3 Transform::InverseTransformDirection(const Vector3& d) const {
    return Inverse(rotation()) * d;
}
Vector3 Transform::TransformVector(const Vector3& v) const {
    return MultiplyVector(localToWorldMatrix(), v);
}
Vector3 Transform::InverseTransformVector(const Vector3& v) const {
    return MultiplyVector(worldToLocalMatrix(), v);
}

void Transform::Translate(const Vector3& delta, Space relativeTo) {
    // A Self delta is turned but not scaled, so (0,0,1) moves one world unit whatever the node's
    // scale.
    setPosition(position() + (relativeTo == Space::Self ? TransformDirection(delta) : delta));
}

void Transform::Rotate(const Vector3& eulerDegrees, Space relativeTo) {
    const Quaternion q = Euler(eulerDegrees);
    // Order matters: multiplying on the right turns about the node's own axes, on the left about
    // the world's.
    if (relativeTo == Space::Self)
        setLocalRotation(localRotation_ * q);
    else
        setRotation(q * rotation());
}

void Transform::Rotate(const Vector3& axis, float degrees, Space relativeTo) {
    if (relativeTo == Space::Self)
        setLocalRotation(localRotation_ * AngleAxis(degrees, axis));
    else
        setRotation(AngleAxis(degrees, axis) * rotation());
}

// Swings the offset from point and turns the node by the same q. Half a turn about y around the
// origin takes (1,0,0) to (-1,0,0).
void Transform::RotateAround(const Vector3& point, const Vector3& axis, float degrees) {
    const Quaternion q = AngleAxis(degrees, axis);
    const Vector3 p = point + q * (position() - point);
    SetPositionAndRotation(p, q * rotation());
}

void Transform::LookAt(const Vector3& worldPosition, const Vector3& worldUp) {
    const Vector3 direction = worldPosition - position();
    // Closer than 1e-6 units there is no usable direction, so the rotation stays as it is.
    if (SqrMagnitude(direction) < 1e-12f) return;
    setRotation(LookRotation(direction, worldUp));
}

void Transform::LookAt(const Transform& target, const Vector3& worldUp) {
    LookAt(target.position(), worldUp);
}

// ---- hierarchy -----------------------------------------------------------------------------

void Transform::SetParent(Transform* newParent, bool worldPositionStays) {
    if (newParent == parent_) return;
    // IsChildOf counts the node itself, so self-parenting throws too. A cycle would make climbing
    // parent_ endless.
    if (newParent && newParent->IsChildOf(*this))
        throw std::invalid_argument("Transform::SetParent: " + gameObject().name +
                                    " cannot become a child of its own descendant");
    GameObject& go = gameObject();
    if (go.IsBeingDestroyed()) return;
    Scene* targetScene = newParent ? newParent->gameObject().scene() : go.scene();
    if (!targetScene && !newParent) return;  // a detached object without a scene has no root list

    // World pose and liveness are read before parent_ and the owner change; afterwards they would
    // describe the new place.
    const Vector3 wp = position();
    const Quaternion wr = rotation();
    const Vector3 ws = lossyScale();
    const bool wasLive = detail::InLiveScene(go);

    std::unique_ptr<GameObject> owned;
    if (auto* list = go.OwnerList()) {
        auto it = std::find_if(list->begin(), list->end(), [&](const auto& p) { return p.get() == &go; });
        if (it != list->end()) {
            owned = std::move(*it);
            list->erase(it);
        }
    }
    // Thrown before anything is altered, so the node keeps its old parent.
    if (!owned) throw std::logic_error("Transform::SetParent: " + go.name + " has no owner");

    parent_ = newParent;
    if (newParent)
        newParent->gameObject().children_.push_back(std::move(owned));
    else
        targetScene->roots_.push_back(std::move(owned));
    if (go.scene() != targetScene) go.SetScene(targetScene);

    if (worldPositionStays) {
        localPosition_ = parent_ ? parent_->InverseTransformPoint(wp) : wp;
        localRotation_ = parent_ ? Normalize(Inverse(parent_->rotation()) * wr) : wr;
        localScale_ = parent_ ? SafeDivide(ws, parent_->lossyScale()) : ws;
    }
    MarkChanged();
    OnHierarchyChanged();

    // Activity follows the new parent.
    const bool parentActive = parent_ ? parent_->gameObject().activeInHierarchy() : true;
    std::vector<GameObject*> changed;
    go.SetActiveInHierarchyRecursive(parentActive, changed);
    const bool isLive = detail::InLiveScene(go);
    if (!isLive) return;
    // A subtree that was not live before is woken whole; one that already was needs only the
    // objects in changed.
    if (!wasLive) {
        std::vector<GameObject*> all;
        detail::CollectPreorder(go, all);
        detail::WakeObjects(all);
    } else if (!changed.empty()) {
        if (go.activeInHierarchy()) {
            detail::WakeObjects(changed);
        } else {
            // Routines are cancelled before RefreshLive. Components are indexed, not iterated, as
            // callbacks could grow the vector.
            auto& in = World::Current().internals();
            for (GameObject* o : changed)
                for (size_t i = 0; i < o->components_.size(); ++i) {
                    Component& c = *o->components_[i];
                    if (auto* b = dynamic_cast<Behaviour*>(&c)) in.CancelRoutinesOf(*b);
                    detail::RefreshLive(c);
                }
        }
    }
}

Transform& Transform::root() {
    Transform* t = this;
    while (t->parent_) t = t->parent_;
    return *t;
}

int Transform::childCount() const {
    return static_cast<int>(gameObject().childObjects().size());
}

Transform& Transform::GetChild(int index) const {
    const auto& list = gameObject().childObjects();
    if (index < 0 || index >= static_cast<int>(list.size()))
        throw std::out_of_range("Transform::GetChild: index " + std::to_string(index) + " of " +
                                gameObject().name + " is out of range");
    return list[static_cast<size_t>(index)]->transform();
}

// A copy of the pointers, so that DetachChildren can reparent while looping.
std::vector<Transform*> Transform::children() const {
    std::vector<Transform*> out;
    for (const auto& child : gameObject().childObjects()) out.push_back(&child->transform());
    return out;
}

bool Transform::IsChildOf(const Transform& ancestor) const {
    for (const Transform* t = this; t; t = t->parent_)
        if (t == &ancestor) return true;
    return false;
}

int Transform::GetSiblingIndex() const {
    auto* list = gameObject().OwnerList();
    if (!list) return 0;
    for (size_t i = 0; i < list->size(); ++i)
        if ((*list)[i].get() == &gameObject()) return static_cast<int>(i);
    return 0;
}

void Transform::SetSiblingIndex(int index) {
    auto* list = gameObject().OwnerList();
    if (!list || list->empty()) return;
    const int from = GetSiblingIndex();
    // The index is the final position, counted after removal: moving A to 2 in A B C D inserts it
    // into B C D at 2, giving B C A D.
    const int to = std::clamp(index, 0, static_cast<int>(list->size()) - 1);
    if (from == to) return;
    auto owned = std::move((*list)[static_cast<size_t>(from)]);
    list->erase(list->begin() + from);
    list->insert(list->begin() + to, std::move(owned));
    OnHierarchyChanged();
}

void Transform::SetAsFirstSibling() {
    SetSiblingIndex(0);
}
void Transform::SetAsLastSibling() {
    // SetSiblingIndex clamps the oversized index to the last slot.
    SetSiblingIndex(1 << 30);
}

// Goes down one name per step and takes the first match, without trying a later child of the same
// name if the rest of the path fails. "a/" finds the same node as "a"; an empty path gives
// nullptr.
Transform* Transform::Find(std::string_view path) const {
    const Transform* node = this;
    while (!path.empty()) {
        const auto slash = path.find('/');
        const std::string_view part = path.substr(0, slash);
        const Transform* next = nullptr;
        for (const auto& child : node->gameObject().childObjects())
            if (child->name == part) {
                next = &child->transform();
                break;
            }
        if (!next) return nullptr;
        node = next;
        path = slash == std::string_view::npos ? std::string_view() : path.substr(slash + 1);
    }
    return node == this ? nullptr : const_cast<Transform*>(node);
}

void Transform::DetachChildren() {
    for (Transform* child : children()) child->SetParent(nullptr, true);
}

}  // namespace engine
