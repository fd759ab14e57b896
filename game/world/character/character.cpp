#include "game/world/character/character.h"

#include <cmath>
#include <string>

#include "engine/core/log.h"
#include "engine/data/registry.h"
#include "engine/scene/game_object.h"
#include "engine/scene/transform.h"
#include "engine/time/time.h"

namespace game {

engine::Vector3 Character::TimeScaledVelocity() const {
    const float dt = engine::Time::deltaTime();
    if (engine::Approximately(engine::Time::timeScale(), 0) || dt <= 0) return {0, 0, 0};
    return velocity_ / dt;
}

float Character::GetAnimationLength(const engine::Animator& animationController, std::string_view clipName) {
    for (const engine::AnimationClip* clip : animationController.animationClips())
        if (clip && clip->name == clipName) return clip->length;
    engine::Log::Error("Cant find animation called " + std::string(clipName),
                       &animationController.gameObject());
    return 0;
}

void Character::Awake() {
    animator_ = GetComponentInChildren<engine::Animator>();
    carrier_ = GetComponentInChildren<ICarrier>();
    holder_ = carrier_ ? carrier_->AsHolder() : engine::Ref<Holder>();
    // A hit still knocks such a figure down and still runs onHit; only the steps needing the
    // missing piece are left out.
    if (!animator_) engine::Log::Error("The figure has no animation controller below it", &gameObject());
    if (!holder_) engine::Log::Error("The figure has no Holder below it", &gameObject());
}

// The last position would otherwise be stale (or the origin): a figure standing far from it
// would read as running on its first frame.
void Character::ResetMeasurement() {
    lastPosition_ = transform().position();
    velocity_ = {0, 0, 0};
}

void Character::OnEnable() {
    ResetMeasurement();
}

// Also here, so that a figure placed after it was made, in the same frame, does not read its
// placement as motion.
void Character::Start() {
    ResetMeasurement();
}

void Character::Update() {
    engine::Animator* animator = animator_.get();
    if (!animator) return;
    const float speed = engine::Magnitude(TimeScaledVelocity());
    animator->SetBool("Move", speed > moveAccuracy);
    const float relative = speed / moveSpeed;
    animator->SetFloat("MoveSpeed", std::isfinite(relative) ? relative : 0.0f);
}

void Character::LateUpdate() {
    const engine::Vector3 position = transform().position();
    const engine::Vector3 displacement = position - lastPosition_;
    velocity_ = {displacement.x, 0, displacement.z};
    lastPosition_ = position;
}

void Character::Hit(bool fall) {
    if (isKnockDown_) return;
    StartCoroutine(KnockDownRoutine());
    if (holder_) carrier_->DropAtOnce();
    if (fall) {
        if (engine::Animator* animator = animator_.get()) animator->SetTrigger("Fall");
        StartCoroutine(FallRoutine());
    }
    onHit_.Invoke();
}

engine::Routine Character::KnockDownRoutine() {
    const uint64_t epoch = locks_.epoch();
    isKnockDown_ = true;
    onKnockDown.Invoke();
    if (Forbidder* hold = HolderLock()) locks_.Take(*hold, holdLocks_, epoch);
    co_await engine::WaitForSeconds{knockDownTime};
    isKnockDown_ = false;
    onOutFromKnockDown.Invoke();
    locks_.Give(HolderLock(), holdLocks_);
}

engine::Routine Character::FallRoutine() {
    const uint64_t epoch = locks_.epoch();
    locks_.Take(isCanMove_, moveLocks_, epoch);
    locks_.Take(isCanRotate_, rotateLocks_, epoch);
    // Without an animator the length is unknown: the lock ends at the next frame, as with a
    // missing clip.
    const engine::Animator* animator = animator_.get();
    co_await engine::WaitForSeconds{animator ? GetAnimationLength(*animator, "FallFlat") : 0.0f};
    locks_.Give(&isCanMove_, moveLocks_);
    locks_.Give(&isCanRotate_, rotateLocks_);
}

Forbidder* Character::HolderLock() const {
    return holder_ ? &carrier_->HoldPermission() : nullptr;
}

void Character::ReleaseLocks(bool raise) {
    locks_.CutShort();
    const bool wasKnockedDown = isKnockDown_;
    isKnockDown_ = false;
    locks_.GiveAll(HolderLock(), holdLocks_);
    locks_.GiveAll(&isCanMove_, moveLocks_);
    locks_.GiveAll(&isCanRotate_, rotateLocks_);
    // Every onKnockDown gets its pair, so that what it showed (an overlay) hides again.
    if (wasKnockedDown && raise) onOutFromKnockDown.Invoke();
}

// The routines stop with the object but not with the component, and a figure that comes back
// must not stay locked either way.
void Character::OnDisable() {
    StopAllCoroutines();
    ReleaseLocks(!IsBeingDestroyed());
}

// A component disabled earlier gets no OnDisable now, and its routines ran on meanwhile.
void Character::OnDestroy() {
    ReleaseLocks(false);
}

ENGINE_REGISTER(Character) {
    type.Op("Hit", [](Character& c) { c.Hit(); });
    type.Op("Hit", [](Character& c, bool fall) { c.Hit(fall); });
}

}  // namespace game
