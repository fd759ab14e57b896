#pragma once
// What holders and carriable objects share: a hold pose. On a holder it describes the hand (the
// holding node is the hand node); on an object it describes its grip, in the object's own space.
#include "engine/math/math.h"
#include "engine/scene/ref.h"
#include "engine/scene/transform.h"
#include "game/core/logger.h"
#include "game/core/saved_trs_data.h"

namespace game {

class Holdable : public Logger {
  public:
    engine::Vector3 holdLocalOffset{1, 1, 1};        // a point in the holding node's space
    engine::Vector3 localRotation{0, 0, 0};          // Euler degrees
    engine::Vector3 fixTransformDirection{0, 0, 0};  // Euler degrees of a fixed correction
    engine::Ref<engine::Transform> holdingTransform;

    // holdingTransform, or this component's own node when it is empty.
    engine::Transform& HoldingTransform() const;
    engine::Quaternion FixTransformQuaternion() const { return engine::Euler(fixTransformDirection); }
    // The world point holdLocalOffset of the holding node; the writer stores a world point back.
    engine::Vector3 HoldPosition() const;
    void SetHoldPosition(const engine::Vector3& worldPoint);
    // The holding node's world rotation turned by localRotation, then by the correction.
    engine::Quaternion HoldRotation() const;
    void SetHoldRotation(const engine::Quaternion& worldRotation);
    // Whether the hold pose means anything for this component (an editor hint).
    virtual bool ShowHoldParams() const { return true; }

    template <class V>
    void Fields(V& v) {
        Logger::Fields(v);
        v("holdLocalOffset", holdLocalOffset);
        v("localRotation", localRotation);
        v("fixTransformDirection", fixTransformDirection);
        v("holdingTransform", holdingTransform);
    }
};

}  // namespace game
