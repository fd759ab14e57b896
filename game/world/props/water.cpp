#include "game/world/props/water.h"

#include "engine/core/log.h"
#include "engine/data/registry.h"
#include "game/core/audio_manager.h"
#include "game/core/event_manager.h"
#include "game/core/events.h"

namespace game {

void Water::Awake() {
    if (waterEffect)
        waterEffect->Stop();
    else  // it still sounds and reports, so racers are put back; only the splash is missing
        engine::Log::Error("water without its splash effect", &gameObject());
}

void Water::OnTriggerEnter(engine::Collider& other) {
    if (!layerMask.Contains(other.gameObject().layer())) return;
    if (waterEffect) {
        // The surface point above (or below) where it came in.
        engine::Vector3 at = other.transform().position();
        at.y = transform().position().y;
        waterEffect->transform().setPosition(at + waterEffectOffset);
        if (!waterEffect->IsPlaying()) waterEffect->Play();
    }
    onTriggerEnter.Invoke();
    if (auto audio = AudioManager::Instance()) audio->PlaySound(waterSound);
    if (auto bus = EventManager::Instance()) {
        bus->InvokeEvent(Events::OnWaterEnter);
        bus->InvokeEvent(Events::OnWaterEnter, engine::Payload(&other));
    }
}

ENGINE_REGISTER(Water) {}

}  // namespace game
