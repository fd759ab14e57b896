#pragma once
// The game's own tasks for the guards' behaviour trees.
#include "engine/behaviour/task.h"
#include "game/world/ai/shared_variables.h"
// Complete here: the shared field's payload conversion needs to know the shooter is polymorphic,
// which clang checks where the task's fields are read.
#include "game/world/ai/shooter.h"

namespace game {

// Follows a victim along its predicted interception point and strikes within reach. Only its
// presence among the active tasks is read for now (the cone's tint).
class ChaseVictim : public engine::ActionTask {};

// Shoots at the character; finishes once the shooter has aimed, fired and reloaded.
class ShootVictim : public engine::ActionTask {
  public:
    SharedCharacter character;
    SharedShooter shooter;

    void OnEnter() override;
    // Failure without a shooter; else success once it can shoot again, running until then.
    engine::TaskResult OnTick() override;

    template <class V>
    void Fields(V& v) {
        v("character", character);
        v("shooter", shooter);
    }
};

}  // namespace game
