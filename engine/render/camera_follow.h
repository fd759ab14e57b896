#pragma once
// Follows a target with the camera (or any node): each late step the node moves toward the
// target's position plus `offset`, smoothed over `damping` seconds (0: rigidly). Disabling the
// component stops the following at once; enabling it resumes from wherever the node is.
#include "engine/data/fields.h"
#include "engine/scene/game_object.h"

namespace engine {

class CameraFollow : public Behaviour {
  public:
    Ref<Transform> target;
    Vector3 offset{0.0f, 10.0f, -8.0f};  // world space, from the target
    float damping = 0.15f;               // seconds to close most of the gap
    bool lookAtTarget = false;
    bool useUnscaledTime = false;

    void SetTarget(Transform* newTarget) { target = newTarget; }
    // Puts the node at its place behind the target now.
    void SnapToTarget();
    Vector3 DesiredPosition() const;

    template <class V>
    void Fields(V& v) {
        v("target", target);
        v("offset", offset);
        v("damping", damping);
        v("lookAtTarget", lookAtTarget);
        v("useUnscaledTime", useUnscaledTime);
    }

    void OnEnable() override { velocity_ = Vector3(0.0f); }
    void LateUpdate() override;

  private:
    Vector3 velocity_{0.0f};
};

}  // namespace engine
