/*
 * Fire starts a routine that takes a pooled bullet, places it at the muzzle and hands it the
 * shooter that Init stored. Init has to come first: without a shooter the bullet is placed but not
 * activated.
 */
#include "game/world/ai/gun.h"

#include "engine/data/registry.h"
#include "game/world/ai/shooter.h"

namespace game {

void Gun::Awake() {
    bulletsPool.SetOwner(*this);
}

void Gun::Init(Shooter& shooter) {
    shooter_ = &shooter;
    if (!overrideController) return;
    if (Character* c = shooter.character.get())
        if (engine::Animator* animator = c->GetAnimationController())
            animator->setRuntimeAnimatorController(overrideController);
}

void Gun::Fire() {
    StartCoroutine(FireRoutine());
}

engine::Routine Gun::FireRoutine() {
    // By the end of the frame movement and animation have settled, so the muzzle is read where it
    // is drawn.
    co_await engine::WaitForEndOfFrame{};
    Bullet& bullet = bulletsPool.Get();
    const engine::Transform& muzzle = barrel ? *barrel : transform();
    const engine::Vector3 at = muzzle.position();
    // Pointing along the barrel, for a bullet that has no victim to steer to.
    bullet.transform().SetPositionAndRotation(at, muzzle.rotation());
    if (Shooter* s = shooter_.get()) bullet.Activate(*s);
    if (engine::ParticleSystem* effect = shootEffect.get()) {
        effect->transform().setPosition(at);
        // Stopping first lets a shot restart an effect still playing.
        effect->Stop();
        effect->Play();
    }
}

ENGINE_REGISTER(Gun) {}

}  // namespace game
