/*
 * Moves a node after its target each LateUpdate, either rigidly or through SmoothDamp, whose
 * velocity is carried in velocity_ from one frame to the next. SnapToTarget jumps there and clears
 * that velocity, so old motion does not carry on.
 */
#include "engine/render/camera_follow.h"

#include "engine/data/registry.h"
#include "engine/time/time.h"

namespace engine {

Vector3 CameraFollow::DesiredPosition() const {
    return target ? target->position() + offset : transform().position();
}

void CameraFollow::SnapToTarget() {
    if (!target) return;
    transform().setPosition(DesiredPosition());
    velocity_ = Vector3(0.0f);
    if (lookAtTarget) transform().LookAt(*target);
}

void CameraFollow::LateUpdate() {
    if (!target) return;
    const float dt = useUnscaledTime ? Time::unscaledDeltaTime() : Time::deltaTime();
    const Vector3 goal = DesiredPosition();
    if (damping <= 0)
        transform().setPosition(goal);
    else if (dt > 0)
        transform().setPosition(SmoothDamp(transform().position(), goal, velocity_, damping, Infinity, dt));
    // Turns after moving, so the aim uses the new position, even on a frame with no time step.
    if (lookAtTarget) transform().LookAt(*target);
}

}  // namespace engine

ENGINE_REGISTER(engine::CameraFollow) {
    type.Op("SnapToTarget", &engine::CameraFollow::SnapToTarget);
}
