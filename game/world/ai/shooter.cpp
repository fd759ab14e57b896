/*
 * Carries one shot at a time from aim to reload, with state flags that outlive the routines. Shoot
 * locks the character's rotation and starts the aim; OnFire, called through the animation event
 * receiver, triggers the gun and starts the reload. Between the two, isShooting_ is set and
 * aiming_ is not, and that is the state Update times out.
 */
#include "game/world/ai/shooter.h"

#include "engine/core/log.h"
#include "engine/data/registry.h"
#include "engine/time/time.h"

namespace game {

namespace {

constexpr const char* kFire = "Fire";
constexpr const char* kRifle = "Rifle";
constexpr const char* kAiming = "Aiming";
constexpr const char* kReloading = "Reloading";

}  // namespace

void Shooter::SetBool(const char* name, bool value) {
    if (engine::Animator* a = animationController.get()) a->SetBool(name, value);
}

void Shooter::Awake() {
    // Receiver registrations stay for ever: the callback does nothing once this shooter is gone.
    if (AnimationEventReceiver* r = receiver.get()) {
        const engine::Ref<Shooter> self(this);
        r->AddListener(kFire, [self] {
            if (Shooter* s = self.get()) s->OnFire();
        });
    }
    SetBool(kRifle, true);
}

void Shooter::Start() {
    // Left to Start because Gun::Init asks the character for its animator, which the character
    // only finds in its own Awake.
    if (Gun* g = gun.get()) g->Init(*this);
}

void Shooter::Shoot(Character* victim) {
    if (!victim || !IsCanShoot()) return;
    if (Character* c = character.get()) {
        c->IsCanRotate().Forbid(this);
        rotateForbidden_ = true;
    }
    // The flags are set before the routine starts: Update reads a shot with aiming_ false as
    // waiting for "Fire" and would time it from the previous shot's aimEndedAt_.
    victim_ = victim;
    aiming_ = true;
    isShooting_ = true;
    aimRoutine_ = StartCoroutine(AimingRoutine());
}

void Shooter::AllowRotate() {
    // The flag pairs each Forbid with one Allow, so callers may come here without knowing whether
    // the lock is held.
    if (!rotateForbidden_) return;
    rotateForbidden_ = false;
    if (Character* c = character.get()) c->IsCanRotate().Allow(this);
}

engine::Routine Shooter::AimingRoutine() {
    SetBool(kAiming, true);
    const engine::Quaternion start = transform().rotation();
    float t = 0;
    // An aimingTime of 0 skips the loop, and with it the division by aimingTime.
    while (t < aimingTime) {
        t += engine::Time::deltaTime();
        // A victim destroyed while aiming leaves the aim where it is; the shot goes on.
        if (const Character* v = victim_.get()) {
            engine::Vector3 direction = v->transform().position() - transform().position();
            direction.y = 0;
            if (direction != engine::Vec3::zero) {
                const float factor = engine::Clamp01(aimingCurve.Evaluate(t / aimingTime));
                // Blends from the rotation at the start, not the current one, so the curve alone
                // sets the progress: with a linear curve, half of aimingTime gives half the turn
                // toward where the victim stands now.
                transform().setRotation(engine::Lerp(start, engine::LookRotation(direction), factor));
            }
        }
        co_await engine::NextFrame{};
    }
    SetBool(kAiming, false);
    aiming_ = false;
    aimEndedAt_ = engine::Time::time();
}

void Shooter::OnFire() {
    if (!isShooting_) return;
    if (Gun* g = gun.get()) g->Fire();
    isShooting_ = false;
    AllowRotate();
    SetBool(kReloading, true);
    reloadRoutine_ = StartCoroutine(ReloadRoutine());
}

engine::Routine Shooter::ReloadRoutine() {
    isReloading_ = true;
    co_await engine::WaitForSeconds{reloadTime};
    isReloading_ = false;
    SetBool(kReloading, false);
}

void Shooter::EndShot() {
    // A stopped routine never reaches its last lines, so the flag and the animator bool they would
    // reset are reset here.
    StopCoroutine(aimRoutine_);
    aiming_ = false;
    isShooting_ = false;
    SetBool(kAiming, false);
    AllowRotate();
}

void Shooter::Update() {
    if (isShooting_ && !aiming_ && engine::Time::time() - aimEndedAt_ >= kFireTimeout) {
        engine::Log::Warning("The shot's \"Fire\" never came; the shot ends without a bullet", &gameObject());
        EndShot();
    }
}

// The animation moments a shot or a reload wait on never come for a figure switched off.
void Shooter::OnDisable() {
    if (isShooting_) EndShot();
    StopCoroutine(reloadRoutine_);
    // If this stayed set after the routine was stopped, IsCanShoot would refuse every later shot.
    isReloading_ = false;
    SetBool(kReloading, false);
}

ENGINE_REGISTER(Shooter) {}

}  // namespace game
