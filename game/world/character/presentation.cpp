/*
 * Three visual helpers for a figure. The first smooths a velocity measured between frames in
 * Update and turns it into a spine angle when the animator's move callback runs. The second places
 * a marker along the character's velocity in LateUpdate. The third detaches its object from the
 * parent in Awake and ties its lifetime to that parent through a keeper component.
 */
#include "game/world/character/presentation.h"

#include <algorithm>
#include <cstdio>

#include "engine/core/log.h"
#include "engine/data/registry.h"
#include "engine/scene/game_object.h"
#include "engine/scene/world.h"
#include "engine/time/time.h"
#include "game/world/character/ground_plane.h"

namespace game {

ENGINE_REGISTER(ElasticCharacter) {}
ENGINE_REGISTER(CharacterDirectionShower) {}
ENGINE_REGISTER(FollowMe) {}

void ElasticCharacter::Start() {
    if (!spine) engine::Log::Error("No spine to lean", &gameObject());
    // Without this the first Update would read the distance from the world origin as speed.
    lastPosition = transform().position();
}

void ElasticCharacter::Update() {
    // A paused frame keeps lastPosition, so a move made during the pause counts in the next
    // measured step.
    if (!spine || !(engine::Time::timeScale() > 0)) return;
    const float dt = engine::Time::deltaTime();
    if (!(dt > 0)) return;
    const engine::Vector3 position = transform().position();
    const engine::Vector3 delta = position - lastPosition;
    lastPosition = position;
    // Smoothing per frame: from rest at a steady 5 units per second this reads 1, 1.8, 2.44 and so
    // on toward 5.
    velocity = 0.8f * velocity + 0.2f * (delta / dt);
}

void ElasticCharacter::OnAnimatorMove() {
    if (!spine) return;
    const float forward = engine::Dot(transform().forward(), velocity);
    const float side = engine::Dot(transform().right(), velocity);
    // Every frame: a stream would cost more than the lean itself.
    char text[64];
    std::snprintf(text, sizeof text, "%g %g", double(2 * forward), double(2 * side));
    info = text;
    // The angles are absolute, so nothing builds up over frames. A side speed of 3 gives -6
    // degrees; forward speed goes into info alone.
    spine->setLocalEulerAngles({-15, 0, -2 * side});
}

void CharacterDirectionShower::Awake() {
    character = GetComponentInParent<ICharacter>();
    if (!character || !dirTarget) {
        engine::Log::Error(!character ? "No character above the direction marker's shower"
                                      : "No marker (dirTarget) to place",
                           &gameObject());
        // The error is logged once here, and LateUpdate then stays quiet.
        broken_ = true;
    }
}

void CharacterDirectionShower::LateUpdate() {
    if (broken_ || !character || !dirTarget) return;
    const engine::Vector3 v = character->TimeScaledVelocity();
    const float speed = engine::Magnitude(v);
    // A figure that cannot move has no full speed to compare with.
    const float moveSpeed = character->MoveSpeed();
    const float factor = moveSpeed > 0 ? std::clamp(speed / moveSpeed, 0.0f, 1.0f) : 0.0f;
    const engine::Vector3 direction = speed > 0 ? v / speed : engine::Vector3(0, 0, 0);
    // With radii 1 and 3, half speed puts the marker 2 units out; at rest the direction is zero,
    // so the goal is the figure itself.
    const engine::Vector3 offset = direction * engine::Lerp(minRadius, maxRadius, factor);
    // Level with the figure, on raised ground too.
    const engine::Vector3 position = transform().position();
    const engine::Vector3 goal = position + Flatten(offset);
    engine::Vector3 placed = goal;
    if (useLerp) placed = engine::Lerp(dirTarget->position(), goal, engine::Time::deltaTime() * lerpSpeed);
    dirTarget->setPosition(placed);
    // The margin below minRadius keeps the marker shown at the slowest walk. At rest it hides,
    // with useLerp only once it has drifted back inside.
    dirTarget->gameObject().SetActive(engine::Distance(position, placed) > 0.9f * minRadius);
}

void FollowMe::Awake() {
    if (!enabled()) return;
    if (!target) {
        engine::Log::Error("No target to follow", &gameObject());
        return;
    }
    // An object without a parent has nothing to outlive, so it only takes the target's pose.
    if (auto* parent = transform().parent()) {
        auto& keeper = parent->gameObject().AddComponent<LiftedObjectKeeper>();
        keeper.lifted = &gameObject();
        transform().SetParent(nullptr, true);
    }
    transform().setPosition(target->position());
    transform().setRotation(target->rotation());
}

void LiftedObjectKeeper::OnDestroy() {
    if (lifted) engine::Destroy(*lifted);
}

}  // namespace game
