/*
 * Listens to a Holder's releases and, in the mission variant, puts the released object into a
 * matching slot. GetTarget works from the object the holder still reports as held, so it serves
 * both before a release and inside OnRelease, which runs before the holder forgets its object.
 */
#include "game/world/holding/holdable_releaser.h"

#include "engine/data/registry.h"

namespace game {

void HoldableReleaser::Awake() {
    TriggerSensorHandler();
    holder_ = GetComponentInChildren<Holder>();
    if (Holder* holder = holder_.get())
        holder->onRelease.AddListener(*this, [this](HoldableObject* o) { OnRelease(o); });
}

void HoldableReleaser::OnRelease(HoldableObject*) {}

HoldableObject* HoldableReleaserMission::GetTarget() {
    const Holder* holder = GetHolder();
    const HoldableObject* held = holder ? holder->HoldingObject() : nullptr;
    // An object without a kind stops here; otherwise its null kind would equal that of a slot that
    // has none either.
    if (!held || !held->holdableType) return nullptr;
    const SensorTargetList<HoldableObject>* list = TriggerSensorHandler();
    if (!list) return nullptr;
    // A filled slot is hidden and holds its object already; installing there again would orphan it.
    const HoldableObjectType* kind = held->holdableType.get();
    return targetGetter.PickTarget(*list, [kind](const HoldableObject& slot) {
        return slot.IsMission() && slot.holdableType.get() == kind && !slot.IsInstalled() &&
               slot.gameObject().activeInHierarchy();
    });
}

void HoldableReleaserMission::OnRelease(HoldableObject* object) {
    if (!object) return;
    const Holder* holder = GetHolder();
    if (holder && holder->character && holder->character->IsKnockDown()) return;
    HoldableObject* slot = GetTarget();
    // With no matching slot in reach the object simply stays dropped where it was let go.
    if (!slot) return;
    slot->gameObject().SetActive(false);
    slot->SetInstalledObject(object);
}

ENGINE_REGISTER(HoldableReleaser) {}
ENGINE_REGISTER(HoldableReleaserMission) {}

}  // namespace game
