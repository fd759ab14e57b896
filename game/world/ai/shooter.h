#pragma once
// A figure that shoots (guards with one never carry objects back). Shoot turns it toward a victim
// for aimingTime, while its character may not turn otherwise; the animation then fires "Fire",
// at which the gun fires and the shooter reloads for reloadTime.
//
// A shot whose "Fire" never comes ends without a bullet, with a warning, kFireTimeout seconds
// after aiming ended; switching the shooter off ends the shot and the reload at once. A "Fire"
// that comes later fires nothing.
#include "engine/anim/animator.h"
#include "engine/math/curve.h"
#include "engine/scene/component.h"
#include "engine/time/routine.h"
#include "game/core/event_listeners.h"
#include "game/world/ai/gun.h"
#include "game/world/character/character.h"

namespace game {

class Shooter : public engine::Behaviour {
  public:
    static constexpr float kFireTimeout = 2;

    engine::Ref<Character> character;
    engine::Ref<engine::Animator> animationController;
    engine::Ref<AnimationEventReceiver> receiver;
    engine::Ref<Gun> gun;
    float aimingTime = 1;
    engine::AnimationCurve aimingCurve = engine::AnimationCurve::Linear(0, 0, 1, 1);
    float reloadTime = 3;

    // Refused while shooting or reloading, and for an empty victim.
    void Shoot(Character* victim);
    bool IsCanShoot() const { return !isShooting_ && !isReloading_; }
    bool IsShooting() const { return isShooting_; }
    bool IsReloading() const { return isReloading_; }
    // Set by Shoot, never cleared; empty once destroyed.
    Character* Victim() const { return victim_.get(); }

    void Awake() override;
    void Start() override;
    void Update() override;
    void OnDisable() override;

    template <class V>
    void Fields(V& v) {
        v("character", character);
        v("animationController", animationController);
        v("receiver", receiver);
        v("gun", gun);
        v("aimingTime", aimingTime);
        v("aimingCurve", aimingCurve);
        v("reloadTime", reloadTime);
    }

  private:
    engine::Routine AimingRoutine();
    engine::Routine ReloadRoutine();
    void OnFire();
    void SetBool(const char* name, bool value);
    void AllowRotate();
    // Ends the shot under way without a bullet.
    void EndShot();

    bool isShooting_ = false;
    bool isReloading_ = false;
    bool aiming_ = false;
    bool rotateForbidden_ = false;
    float aimEndedAt_ = 0;
    engine::Ref<Character> victim_;
    engine::RoutineHandle aimRoutine_;
    engine::RoutineHandle reloadRoutine_;
};

}  // namespace game
