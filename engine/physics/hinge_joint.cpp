/*
 * Keeps the hinge's settings on the component and passes each change to the physics scene named by
 * its proxy. Setters write the field before they notify, so the scene finds the new value. Without
 * a proxy the settings are just stored, and angle and velocity read 0.
 */
#include "engine/physics/hinge_joint.h"

#include "engine/data/registry.h"
#include "engine/physics/physics_scene.h"
#include "engine/physics/rigidbody.h"

namespace engine {

HingeJoint::~HingeJoint() {
    if (proxy_) proxy_->scene->FreeJoint(*this);
}

// Goes to the current world's scene because there may be no proxy yet; the other calls use the
// scene the proxy names.
void HingeJoint::OnEnable() {
    detail::CurrentPhysics().EnableJoint(*this);
}

void HingeJoint::OnDisable() {
    if (proxy_) proxy_->scene->DisableJoint(*this);
}

void HingeJoint::OnDestroy() {
    if (proxy_) proxy_->scene->FreeJoint(*this);
}

void HingeJoint::Changed() {
    if (proxy_) proxy_->scene->JointChanged(*this);
}

void HingeJoint::setAnchor(const Vector3& value) {
    anchor_ = value;
    Changed();
}

void HingeJoint::setAxis(const Vector3& value) {
    axis_ = value;
    Changed();
}

void HingeJoint::setConnectedBody(Rigidbody* body) {
    connectedBody_ = body;
    Changed();
}

// Limits have their own notification, apart from the Changed() that anchor, axis and connected
// body share.
void HingeJoint::setUseLimits(bool value) {
    useLimits_ = value;
    if (proxy_) proxy_->scene->JointLimitsChanged(*this);
}

void HingeJoint::setLimits(const JointLimits& value) {
    limits_ = value;
    if (proxy_) proxy_->scene->JointLimitsChanged(*this);
}

float HingeJoint::angle() const {
    return proxy_ ? proxy_->scene->JointAngle(*this) : 0.0f;
}
float HingeJoint::velocity() const {
    return proxy_ ? proxy_->scene->JointVelocity(*this) : 0.0f;
}

}  // namespace engine

ENGINE_REGISTER(engine::HingeJoint) {}
