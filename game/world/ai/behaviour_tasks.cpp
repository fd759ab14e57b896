#include "game/world/ai/behaviour_tasks.h"

#include "engine/data/registry.h"
#include "game/world/ai/character_ai.h"
#include "game/world/ai/field_of_view_visualization.h"
#include "game/world/ai/shooter.h"
#include "game/world/character/character.h"
#include "game/world/holding/holdable_object.h"

namespace game {

void ShootVictim::OnEnter() {
    if (Shooter* s = shooter.Value().get()) s->Shoot(character.Value().get());
}

engine::TaskResult ShootVictim::OnTick() {
    const Shooter* s = shooter.Value().get();
    if (!s) return engine::TaskResult::Failure;
    return s->IsCanShoot() ? engine::TaskResult::Success : engine::TaskResult::Running;
}

ENGINE_REGISTER(ShootVictim) {}

ENGINE_SHARED_VARIABLE(Character, "SharedCharacter");
ENGINE_SHARED_VARIABLE(CharacterAI, "SharedCharacterAI");
ENGINE_SHARED_VARIABLE(FieldOfViewVisualization, "SharedFieldOfViewVisualization");
ENGINE_SHARED_VARIABLE(HoldableObject, "SharedHoldableObject");
ENGINE_SHARED_VARIABLE(Shooter, "SharedShooter");

}  // namespace game
