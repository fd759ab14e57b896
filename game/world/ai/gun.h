#pragma once
// A shooter's gun: where bullets and the muzzle effect appear, the animation override set the
// figure carries it with, and the pool of bullets.
#include <memory>

#include "engine/anim/animator_controller.h"
#include "engine/render/effects.h"
#include "engine/scene/component.h"
#include "engine/scene/transform.h"
#include "engine/time/routine.h"
#include "game/core/pool.h"
#include "game/world/ai/bullet.h"

namespace game {

class Shooter;

class Gun : public engine::Behaviour {
  public:
    class BulletsPool : public Pool<Bullet> {};

    engine::Ref<engine::Transform> barrel;
    engine::Ref<engine::ParticleSystem> shootEffect;
    std::shared_ptr<engine::RuntimeAnimatorController> overrideController;
    BulletsPool bulletsPool;

    // Keeps the shooter; its character's animator switches to overrideController when set.
    void Init(Shooter& shooter);
    // At the end of this frame: a bullet from the pool at the barrel, and the muzzle effect.
    void Fire();
    Shooter* GetShooter() const { return shooter_.get(); }

    void Awake() override;

    template <class V>
    void Fields(V& v) {
        v("barrel", barrel);
        v("shootEffect", shootEffect);
        v("overrideController", overrideController);
        v("bulletsPool", bulletsPool);
    }

  private:
    engine::Routine FireRoutine();

    engine::Ref<Shooter> shooter_;
};

}  // namespace game
