#pragma once
// A water surface: whatever of its layers falls in makes a splash where it entered, plays the
// water's sound and raises "OnWaterEnter" (the run mode puts racers back behind them).
#include <memory>

#include "engine/audio/audio.h"
#include "engine/data/event.h"
#include "engine/math/math.h"
#include "engine/physics/collider.h"
#include "engine/physics/layer_mask.h"
#include "engine/render/effects.h"
#include "engine/scene/component.h"
#include "engine/scene/ref.h"

namespace game {

class Water : public engine::Behaviour {
  public:
    engine::Ref<engine::ParticleSystem> waterEffect;
    engine::Vector3 waterEffectOffset{0, 0, 0};
    engine::LayerMask layerMask;
    engine::Event<> onTriggerEnter;
    std::shared_ptr<engine::AudioClip> waterSound;

    void Awake() override;
    void OnTriggerEnter(engine::Collider& other) override;

    template <class V>
    void Fields(V& v) {
        v("waterEffect", waterEffect);
        v("waterEffectOffset", waterEffectOffset);
        v("layerMask", layerMask);
        v("onTriggerEnter", onTriggerEnter);
        v("waterSound", waterSound);
    }
};

}  // namespace game
