#include "game/world/character/ai_mover.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "engine/core/log.h"
#include "engine/data/registry.h"
#include "engine/scene/game_object.h"
#include "game/world/character/character_controller_max.h"

namespace game {

namespace {

bool Holds(const std::vector<engine::Ref<engine::Collider>>& list, const engine::Collider* collider) {
    return std::any_of(list.begin(), list.end(), [collider](const auto& entry) { return entry == collider; });
}

std::string Describe(const engine::Vector3& v, float length) {
    char text[96];
    std::snprintf(text, sizeof text, "(%g, %g, %g) %g", v.x, v.y, v.z, length);
    return text;
}

}  // namespace

// A mover switched off (its figure knocked down) keeps still, its state included.
void AIMover::Input(const engine::Vector3& direction, bool jump) {
    if (IsActiveAndEnabled()) Step(direction, jump);
}

void AIMover::OnControllerColliderHit(const engine::ControllerColliderHit& hit) {
    engine::Collider* collider = hit.collider;
    if (!collider || Holds(touchedColliders_, collider)) return;
    if (!collider->GetComponent<CharacterControllerMax>()) {
        touchedColliders_.emplace_back(collider);
        return;
    }
    // A racer is never remembered as one to ignore: each contact with it is reported again, but
    // it is listed once.
    if (!Holds(touchedControllers_, collider)) touchedControllers_.emplace_back(collider);
    engine::Log::Error("Hit " + collider->ToString() + " " + Describe(hit.moveDirection, hit.moveLength),
                       this);
}

ENGINE_REGISTER(AIMover) {}

}  // namespace game
