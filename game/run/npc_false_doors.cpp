/*
 * Picks a door for the racer and replaces it when it proves false. ChooseNextWay tries ChooseDoor
 * first and falls back on the way markers; RepathRoutine calls it again once currentDoor_ is known
 * to be false. ChooseDoor works from candidateDoors_, which it refills from the world when no live
 * entry is left.
 */
#include "game/run/npc_false_doors.h"

#include "engine/data/registry.h"
#include "engine/scene/world.h"
#include "engine/time/random.h"

namespace game {

void NPCFalseDoors::ChooseNextWay() {
    // Past the last row the way markers lead on to the finish.
    if (!ChooseDoor()) ChooseAmongWays();
}

bool NPCFalseDoors::ChooseDoor() {
    std::erase_if(candidateDoors_, [](const auto& d) { return !d; });
    if (candidateDoors_.empty())
        for (FalseDoor* door : engine::FindObjectsOfType<FalseDoor>()) candidateDoors_.emplace_back(door);
    std::erase_if(candidateDoors_, [](const auto& d) { return d->knownToBeFalse(); });
    if (candidateDoors_.empty()) return false;

    std::vector<FalseDoor*> doors;
    for (auto& d : candidateDoors_) doors.push_back(d.get());
    std::vector<FalseDoor*> taken = RowAhead(std::move(doors));
    const bool anyReal =
        std::any_of(taken.begin(), taken.end(), [](FalseDoor* d) { return d->knownToBeTrue(); });
    // One real door ahead rules out the unknown ones: of real, unknown, unknown only the first
    // stays.
    if (anyReal) std::erase_if(taken, [](FalseDoor* d) { return !d->knownToBeTrue(); });
    KeepNearest(taken);
    if (taken.empty()) return false;
    FalseDoor* chosen =
        anyReal ? taken.front() : taken[engine::Random::Range(0, static_cast<int>(taken.size()))];
    currentDoor_ = chosen;
    Choose(chosen->GetPoint());
    return true;
}

engine::Routine NPCFalseDoors::RepathRoutine() {
    RoutineRepath();
    co_await engine::WaitForSeconds{engine::Random::Range(kRepathMin, kRepathMax)};
    for (;;) {
        // Choosing before RoutineRepath spares the new choice another wait.
        if (currentDoor_ && currentDoor_->knownToBeFalse()) ChooseNextWay();
        RoutineRepath();
        co_await engine::WaitForSeconds{engine::Random::Range(kRepathMin, kRepathMax)};
    }
}

ENGINE_REGISTER(NPCFalseDoors) {}

}  // namespace game
