/*
 * Steers a pooled projectile frame by frame and retires it by switching its own object off.
 * Activate has to come first, since it sets the shooter and the start time that the later steps
 * read. Update checks the age and then calls Move, which homes on the victim. HitCharacter is
 * reached by two routes, closeness in Move and contact in OnTriggerEnter, and it filters out
 * characters that must not be hit.
 */
#include "game/world/ai/bullet.h"

#include "engine/data/registry.h"
#include "engine/time/time.h"
#include "game/world/ai/shooter.h"
#include "game/world/character/character.h"

namespace game {

namespace {

constexpr float kHitReach = 0.1f;  // horizontal distance at which the victim is reached

}  // namespace

void Bullet::Awake() {
    collisionEffect.SetOwner(*this);
    collisionEffect.CreatePool();
}

// Restarts the clock on each use, so a bullet taken from the pool again gets its full lifeTime.
void Bullet::Activate(Shooter& shooter) {
    gameObject().SetActive(true);
    if (engine::Rigidbody* b = body.get()) b->setUseGravity(false);
    shooter_ = &shooter;
    activatedAt_ = engine::Time::time();
}

void Bullet::Update() {
    // Activated at 3 with a lifeTime of 10, it retires on the first update at 13 or later, before
    // Move can score a hit.
    if (engine::Time::time() - activatedAt_ >= lifeTime) {
        gameObject().SetActive(false);
        return;
    }
    Move();
}

void Bullet::Move() {
    const Shooter* shooter = shooter_.get();
    // Asked again at each step, so a bullet in flight follows the shooter's change of victim.
    const Character* victim = shooter ? shooter->Victim() : nullptr;
    engine::Rigidbody* b = body.get();
    if (!b) return;
    if (!victim) {
        // Flies straight on; one that never steered leaves along where it points.
        if (b->velocity() == engine::Vec3::zero) {
            engine::Vector3 ahead = transform().forward();
            // A bullet pointing straight up or down has nothing left after this and gets no
            // velocity.
            ahead.y = 0;
            if (ahead != engine::Vec3::zero) b->setVelocity(engine::Normalized(ahead) * speed);
        }
        return;
    }
    engine::Vector3 toVictim = victim->transform().position() - transform().position();
    toVictim.y = 0;
    if (engine::Magnitude(toVictim) < kHitReach) {
        HitCharacter(shooter->Victim());
        gameObject().SetActive(false);
        return;
    }
    engine::Vector3 direction = engine::Normalized(toVictim);
    // At 0.02 s a frame and lerpSpeed 4, each step blends in 8% of the new direction. The blend is
    // not normalized again, so a sharp turn also slows the bullet.
    if (useLerp)
        direction =
            engine::Lerp(engine::Normalized(b->velocity()), direction, engine::Time::deltaTime() * lerpSpeed);
    const engine::Vector3 velocity = direction * speed;
    b->setVelocity(velocity);
    // A direction cancelled by the turn keeps the rotation.
    if (velocity != engine::Vec3::zero) transform().setRotation(engine::LookRotation(velocity));
}

void Bullet::HitCharacter(Character* character) {
    if (!character) return;
    const Shooter* shooter = shooter_.get();
    // With the shooter gone there is no one to exempt, and the hit goes through.
    if (shooter && character == shooter->character.get()) return;
    character->Hit(false);
}

void Bullet::OnTriggerEnter(engine::Collider& other) {
    if (!hitLayers.Contains(other.gameObject().layer())) return;
    // A wall has no Character; HitCharacter ignores the null, and the bullet still ends here with
    // its impact.
    HitCharacter(other.gameObject().GetComponent<Character>());
    gameObject().SetActive(false);
    PlayImpact();
}

void Bullet::PlayImpact() {
    if (!collisionEffect.pooledObject) return;
    engine::ParticleSystem& effect = collisionEffect.Get();
    effect.gameObject().SetActive(true);
    effect.transform().setPosition(transform().position());
    effect.Stop();
    effect.Play();
}

ENGINE_REGISTER(Bullet) {}

}  // namespace game
