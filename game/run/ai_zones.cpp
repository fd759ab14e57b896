/*
 * Remembers each runner that enters a zone and applies the zone's effect on entry and again on
 * every stay. The stay handler works from the remembered entry, so it needs no component search.
 */
#include "game/run/ai_zones.h"

#include "engine/core/log.h"
#include "engine/data/registry.h"
#include "engine/scene/game_object.h"

namespace game {

void AIZone::OnTriggerEnter(engine::Collider& other) {
    // Entries are not removed on leaving; those of destroyed colliders go at the next entry.
    std::erase_if(entries_, [](const auto& e) { return !e.second.collider; });
    NPC* npc = other.GetComponent<NPC>();
    if (!npc) return;
    Apply(*npc);
    // A collider that enters again keeps its first entry.
    entries_.try_emplace(other.GetInstanceID(), Entry{&other, npc});
}

void AIZone::OnTriggerStay(engine::Collider& other) {
    auto it = entries_.find(other.GetInstanceID());
    const bool remembered = it != entries_.end();
    const bool lives = remembered && it->second.npc;
    OnStay(other, remembered, lives);
    if (lives) Apply(*it->second.npc);
}

void AIJump::OnStay(engine::Collider& other, bool remembered, bool runnerLives) {
    if (log)
        engine::Log::Info(std::string("Stay ") + other.ToString() + " " + (remembered ? "True" : "False") +
                              " " + (runnerLives ? "True" : "False"),
                          this);
}

ENGINE_REGISTER(AIStop) {}
ENGINE_REGISTER(AIJump) {}

}  // namespace game
