#include "game/world/ai/character_ai.h"

#include "engine/data/registry.h"
#include "game/world/ai/shooter.h"

namespace game {

Holder* CharacterAI::GetHolder() const {
    const Character* c = character.get();
    return c ? c->GetComponentInChildren<Holder>(true) : GetComponentInChildren<Holder>(true);
}

ENGINE_REGISTER(CharacterAI) {}
ENGINE_REGISTER(FieldOfView) {}
ENGINE_REGISTER(Shooter) {}

}  // namespace game
