#pragma once
// A computer racer for false-doors levels: it runs for doors known to be real, or gambles among
// the nearest doors of the next row, and re-plans as soon as its door is revealed false.
#include <vector>

#include "game/run/false_doors.h"
#include "game/run/npc.h"

namespace game {

class NPCFalseDoors : public NPC {
  public:
    FalseDoor* currentDoor() const { return currentDoor_.get(); }

    // False when no door was chosen (then the way markers are tried).
    bool ChooseDoor();

    template <class V>
    void Fields(V& v) {
        NPC::Fields(v);
    }

  protected:
    void ChooseNextWay() override;
    engine::Routine RepathRoutine() override;

  private:
    std::vector<engine::Ref<FalseDoor>> candidateDoors_;
    engine::Ref<FalseDoor> currentDoor_;
};

}  // namespace game
