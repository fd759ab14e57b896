/*
 * Turns a hold pose into world position and rotation and back, relative to the holding node. Each
 * setter inverts its getter.
 */
#include "game/world/holding/holdable.h"

#include "engine/data/registry.h"

namespace game {

engine::Transform& Holdable::HoldingTransform() const {
    if (engine::Transform* t = holdingTransform.get()) return *t;
    return transform();
}

engine::Vector3 Holdable::HoldPosition() const {
    return HoldingTransform().TransformPoint(holdLocalOffset);
}

void Holdable::SetHoldPosition(const engine::Vector3& worldPoint) {
    holdLocalOffset = HoldingTransform().InverseTransformPoint(worldPoint);
}

engine::Quaternion Holdable::HoldRotation() const {
    return HoldingTransform().rotation() * engine::Euler(localRotation) * FixTransformQuaternion();
}

void Holdable::SetHoldRotation(const engine::Quaternion& worldRotation) {
    // HoldRotation multiplies node, local, correction in that order, so solving for local strips
    // the node on the left and the correction on the right.
    const engine::Quaternion local = engine::Inverse(HoldingTransform().rotation()) * worldRotation *
                                     engine::Inverse(FixTransformQuaternion());
    localRotation = engine::EulerAngles(local);
}

ENGINE_REGISTER(Holdable) {}

}  // namespace game
