/*
 * Keeps a body's settings in plain fields and passes each change on to the physics scene through
 * proxy_. With no proxy the setters store only, and the fields wait for a scene to read them.
 * Velocities, forces and sleep go straight to the Bullet body and do nothing, or read zero, when
 * there is none. Pose requests are left in the proxy for a step once the body is registered, and
 * go to the transform otherwise.
 */
#include "engine/physics/rigidbody.h"

#include "engine/data/registry.h"
#include "engine/physics/physics_scene.h"
#include "engine/scene/game_object.h"

namespace engine {

namespace {
btRigidBody* Simulated(detail::BodyProxy* p) {
    return p && p->body ? p->body.get() : nullptr;
}
}  // namespace

Rigidbody::Rigidbody() = default;

Rigidbody::~Rigidbody() {
    if (proxy_) proxy_->scene->FreeBody(*this);
}

// Asks the current physics rather than proxy_->scene, since a first enable may have no proxy yet.
void Rigidbody::OnEnable() {
    detail::CurrentPhysics().EnableBody(*this);
}

void Rigidbody::OnDisable() {
    if (proxy_) proxy_->scene->DisableBody(*this);
}

void Rigidbody::OnDestroy() {
    if (proxy_) proxy_->scene->FreeBody(*this);
}

void Rigidbody::Changed() {
    if (proxy_) proxy_->scene->BodyPropertiesChanged(*this);
}

// Zero, negative and NaN masses all become 1e-7, because std::max returns its first argument
// unless the second is greater.
void Rigidbody::setMass(float value) {
    mass_ = std::max(1e-7f, value);
    Changed();
}

void Rigidbody::setDrag(float value) {
    drag_ = std::max(0.0f, value);
    Changed();
}

void Rigidbody::setAngularDrag(float value) {
    angularDrag_ = std::max(0.0f, value);
    Changed();
}

void Rigidbody::setUseGravity(bool value) {
    useGravity_ = value;
    Changed();
}

void Rigidbody::setConstraints(RigidbodyConstraints value) {
    constraints_ = value;
    Changed();
}

// Setting the same value again returns early, so the scene handles real switches only; the field
// is already new when it is told.
void Rigidbody::setIsKinematic(bool value) {
    if (isKinematic_ == value) return;
    isKinematic_ = value;
    if (proxy_) proxy_->scene->BodyKinematicChanged(*this);
}

Vector3 Rigidbody::velocity() const {
    if (auto* b = Simulated(proxy_)) return detail::FromBt(b->getLinearVelocity());
    return Vector3(0);
}

void Rigidbody::setVelocity(const Vector3& value) {
    auto* b = Simulated(proxy_);
    if (!b || isKinematic_) return;
    // The factor drops motion on locked axes: with (1, 0, 1), a value of (3, 4, 5) is stored as
    // (3, 0, 5).
    b->setLinearVelocity(detail::ToBt(value) * b->getLinearFactor());
    // A zero velocity does not wake a sleeping body.
    if (SqrMagnitude(value) > 0) b->activate(true);
}

Vector3 Rigidbody::angularVelocity() const {
    if (auto* b = Simulated(proxy_)) return detail::FromBt(b->getAngularVelocity());
    return Vector3(0);
}

void Rigidbody::setAngularVelocity(const Vector3& value) {
    auto* b = Simulated(proxy_);
    if (!b || isKinematic_) return;
    b->setAngularVelocity(detail::ToBt(value) * b->getAngularFactor());
    if (SqrMagnitude(value) > 0) b->activate(true);
}

void Rigidbody::AddForce(const Vector3& force, ForceMode mode) {
    auto* b = Simulated(proxy_);
    if (!b || isKinematic_) return;
    const btVector3 f = detail::ToBt(force);
    switch (mode) {
        case ForceMode::Force:
            b->applyCentralForce(f);
            break;
        case ForceMode::Acceleration:
            // Bullet divides by mass again: 10 on a mass of 2 becomes a force of 20, so 10 of
            // acceleration.
            b->applyCentralForce(f * mass_);
            break;
        case ForceMode::Impulse:
            b->applyCentralImpulse(f);
            break;
        case ForceMode::VelocityChange:
            // setLinearVelocity applies no axis factor itself, unlike the force and impulse calls.
            b->setLinearVelocity(b->getLinearVelocity() + f * b->getLinearFactor());
            break;
    }
    b->activate(true);
}

void Rigidbody::AddTorque(const Vector3& torque, ForceMode mode) {
    auto* b = Simulated(proxy_);
    if (!b || isKinematic_) return;
    const btVector3 t = detail::ToBt(torque);
    switch (mode) {
        case ForceMode::Force:
            b->applyTorque(t);
            break;
        case ForceMode::Acceleration:
            // Turning this into a torque takes the inertia tensor, not just mass_, so requests are
            // summed in the proxy.
            proxy_->pendingAngularAcceleration += torque;
            break;
        case ForceMode::Impulse:
            b->applyTorqueImpulse(t);
            break;
        case ForceMode::VelocityChange:
            b->setAngularVelocity(b->getAngularVelocity() + t * b->getAngularFactor());
            break;
    }
    b->activate(true);
}

void Rigidbody::MovePosition(const Vector3& p) {
    // A later call before the step replaces the earlier target.
    if (proxy_ && proxy_->registered)
        proxy_->movePosition = p;
    else
        transform().setPosition(p);
}

void Rigidbody::MoveRotation(const Quaternion& q) {
    if (proxy_ && proxy_->registered)
        proxy_->moveRotation = Normalize(q);
    else
        transform().setRotation(q);
}

void Rigidbody::Sleep() {
    auto* b = Simulated(proxy_);
    if (!b || isKinematic_) return;
    // Clearing both velocities first means a later wake starts from rest.
    b->setLinearVelocity(btVector3(0, 0, 0));
    b->setAngularVelocity(btVector3(0, 0, 0));
    b->setActivationState(ISLAND_SLEEPING);
}

void Rigidbody::WakeUp() {
    if (auto* b = Simulated(proxy_)) b->activate(true);
}

bool Rigidbody::IsSleeping() const {
    auto* b = Simulated(proxy_);
    return b && !isKinematic_ && b->getActivationState() == ISLAND_SLEEPING;
}

Vector3 Rigidbody::position() const {
    // A body that exists but is not in the world is passed over in favour of the node's pose.
    if (proxy_ && proxy_->inWorld) return detail::FromBt(proxy_->body->getWorldTransform().getOrigin());
    return transform().position();
}

Quaternion Rigidbody::rotation() const {
    if (proxy_ && proxy_->inWorld) return detail::FromBt(proxy_->body->getWorldTransform().getRotation());
    return transform().rotation();
}

}  // namespace engine

ENGINE_REGISTER(engine::Rigidbody) {
    type.Op("Sleep", &engine::Rigidbody::Sleep);
    type.Op("WakeUp", &engine::Rigidbody::WakeUp);
}
