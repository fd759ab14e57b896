#pragma once
// A homing bullet from a gun's pool. It flies along the ground plane toward its shooter's current
// victim and hits the first character it touches on hitLayers (never its shooter's own), then
// goes back to the pool, with an impact effect from its own pool. One that never lands goes back
// after lifeTime seconds, without an impact; one whose shooter or victim is gone flies straight on.
#include "engine/physics/collider.h"
#include "engine/physics/layer_mask.h"
#include "engine/physics/rigidbody.h"
#include "engine/render/effects.h"
#include "engine/scene/component.h"
#include "game/core/pool.h"

namespace game {

class Character;
class Shooter;

class Bullet : public engine::Behaviour {
  public:
    class ParticleSystemPool : public Pool<engine::ParticleSystem> {};

    float speed = 5;  // units per second
    engine::Ref<engine::Rigidbody> body;
    engine::LayerMask hitLayers;
    bool useLerp = false;  // the flight direction turns gradually
    float lerpSpeed = 4;
    ParticleSystemPool collisionEffect;
    float lifeTime = 10;  // seconds in flight before it goes back unspent

    // Switches the bullet on, without gravity, for `shooter`.
    void Activate(Shooter& shooter);
    // One step of flight.
    virtual void Move();
    Shooter* GetShooter() const { return shooter_.get(); }

    void Awake() override;
    void Update() override;
    void OnTriggerEnter(engine::Collider& other) override;

    template <class V>
    void Fields(V& v) {
        v("speed", speed);
        v("body", body);
        v("hitLayers", hitLayers);
        v("useLerp", useLerp);
        v("lerpSpeed", lerpSpeed);
        v("collisionEffect", collisionEffect);
        v("lifeTime", lifeTime);
    }

  private:
    // Nothing for a missing character or the shooter's own.
    void HitCharacter(Character* character);
    void PlayImpact();

    engine::Ref<Shooter> shooter_;
    float activatedAt_ = 0;
};

}  // namespace game
