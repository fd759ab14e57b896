#include "game/core/camera_shaker.h"

#include "engine/anim/tween.h"
#include "engine/data/registry.h"
#include "engine/scene/ref.h"

namespace game {

void CameraShaker::Shake() {
    // The callbacks go through a reference: the component may go before its node does.
    engine::Ref<CameraShaker> self(this);
    engine::Tween::ShakePosition(transform(), duration, engine::Vector3(strength, 0, strength), vibrato,
                                 randomness, snapping, true)
        .OnStart([self] {
            if (self) self->onStart.Invoke();
        })
        .OnComplete([self] {
            if (self) self->onComplete.Invoke();
        });
}

ENGINE_REGISTER(CameraShaker) {
    type.Op("Shake", &CameraShaker::Shake);
}

}  // namespace game
