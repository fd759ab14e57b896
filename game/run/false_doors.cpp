/*
 * Decides which doors of a level are real and lets racers find out by touch.
 * FalseDoorsLevel::Awake sets every door's isFalse, which FalseDoor::Start then turns into fixed
 * or loose pieces.
 */
#include "game/run/false_doors.h"

#include "engine/data/registry.h"
#include "engine/nav/nav_obstacle.h"
#include "engine/time/random.h"

namespace game {

void FalseDoor::Start() {
    for (auto& body : rbs)
        if (body) body->setIsKinematic(isFalse);
}

void FalseDoor::OnEnter(engine::Collider* other, engine::Collider*) {
    if (!other || !other->GetComponent<CharacterControllerMax>()) return;
    if (!isFalse) {
        knownToBeTrue_ = true;
        return;
    }
    if (knownToBeFalse_) return;
    // Set once, so further touches do not switch the obstacles on again.
    knownToBeFalse_ = true;
    for (auto& body : rbs)
        if (body)
            if (auto* obstacle = body->GetComponent<engine::NavObstacle>()) obstacle->setEnabled(true);
}

void FalseDoorsLevel::Awake() {
    for (DoorsSettings& row : settings) {
        std::vector<FalseDoor*> left;
        for (auto& door : row.doors)
            if (door) left.push_back(door.get());
        // Draws without repeats: with three doors and numTrue 2, two turn real and one stays in
        // `left`. A numTrue above the door count makes the whole row real.
        for (int i = 0; i < row.numTrue && !left.empty(); ++i) {
            const int pick = engine::Random::Range(0, static_cast<int>(left.size()));
            left[pick]->isFalse = false;
            left.erase(left.begin() + pick);
        }
        for (FalseDoor* door : left) door->isFalse = true;
    }
}

ENGINE_REGISTER(FalseDoor) {
    type.Op("OnEnter",
            [](FalseDoor& d, engine::Collider* other, engine::Collider* own) { d.OnEnter(other, own); });
}
ENGINE_REGISTER(FalseDoorsLevel) {}

}  // namespace game
