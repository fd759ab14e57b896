/*
 * Moves a carriable object between resting, held and installed, and runs the slot that shows or
 * hides itself around one installed object. Init must come first, because it collects the body,
 * colliders, renderers and navigation cuts that later calls act on. Hold and Release switch body
 * and colliders together, then fire their event. A filled slot listens to its object's onHold, so
 * a pick-up empties the slot without the holder having to know of it.
 */
#include "game/world/holding/holdable_object.h"

#include <stdexcept>

#include "engine/data/registry.h"
#include "game/core/event_manager.h"
#include "game/core/events.h"

namespace game {

void HoldableObject::Init() {
    engine::Transform& t = transform();
    // A scene root standing on the ground.
    t.SetParent(nullptr, true);
    const engine::Vector3 p = t.position();
    t.setPosition({p.x, 0, p.z});
    // A kinematic body that never turns.
    physicsBody_ = GetComponent<engine::Rigidbody>();
    if (!physicsBody_) throw std::runtime_error(gameObject().name + ": a holdable object needs a Rigidbody");
    physicsBody_->setConstraints(physicsBody_->constraints() | engine::RigidbodyConstraints::FreezeRotation);
    physicsBody_->setIsKinematic(true);
    // Colliders, all tagged like the object.
    colliders_.clear();
    gameObject().setTag(kTag);
    for (engine::Collider* c : GetComponentsInChildren<engine::Collider>(true)) {
        colliders_.emplace_back(c);
        c->gameObject().setTag(gameObject().tag());
    }
    // Renderers and navigation cuts.
    renderers_.clear();
    for (engine::Renderer* r : GetComponentsInChildren<engine::Renderer>(true)) renderers_.emplace_back(r);
    navigationCuts_.clear();
    for (engine::NavObstacle* n : GetComponentsInChildren<engine::NavObstacle>(true))
        navigationCuts_.emplace_back(n);
    // A slot filled from the start is no slot; an empty slot shows and says so.
    if (isMission) {
        // Clearing isMission here also decides the layer below: an object installed from the start
        // gets kHoldableLayer, not kMissionSlotLayer.
        if (installedOnStart) isMission = false;
        // Runs in both cases, so onRemoveObject fires during Init even for an object that has just
        // stopped being a slot.
        SetInstalledObject(nullptr);
    }
    // Layers.
    for (auto& c : colliders_)
        if (c) c->gameObject().setLayer(isMission ? kMissionSlotLayer : kHoldableLayer);
    // The pose to return to.
    startTRSData_ = SavedTRSData::From(t);
}

void HoldableObject::Hold() {
    if (isHolding_) return;
    if (engine::Rigidbody* body = physicsBody_.get()) body->setIsKinematic(true);
    // Set before onHold fires, so its listeners already see IsHolding as true.
    isHolding_ = true;
    SetCollidersTrigger(true);
    onHold.Invoke();
}

void HoldableObject::Release() {
    if (!isHolding_) return;
    engine::Rigidbody* body = physicsBody_.get();
    if (body) body->setIsKinematic(false);
    transform().SetParent(nullptr, true);
    if (body) {
        // The drop starts from rest: whatever motion the hand gave the body is cleared once it is
        // dynamic and detached.
        body->setVelocity({0, 0, 0});
        body->setAngularVelocity({0, 0, 0});
    }
    isHolding_ = false;
    SetCollidersTrigger(false);
    onRelease.Invoke();
}

void HoldableObject::SetCollidersTrigger(bool trigger) {
    // Reaches only what Init collected; a collider or cut added to the object later keeps its own
    // state.
    for (auto& c : colliders_)
        if (c) c->setIsTrigger(trigger);
    for (auto& cut : navigationCuts_)
        if (cut) cut->setEnabled(!trigger);
}

void HoldableObject::SetOutlineActive(bool active, const engine::Color& tint) {
    for (auto& ref : outlineRegisters) {
        engine::Outline* outline = ref.get();
        if (!outline) continue;
        outline->setEnabled(active);
        outline->outlineColor = tint;
        outline->Refresh();
    }
}

void HoldableObject::SaveTRSData() {
    savedTRSData = SavedTRSData::From(transform());
    useSavedTRSData = true;
}

void HoldableObject::ReturnToStartPos() {
    SetTRSData(startTRSData_);
    if (engine::Rigidbody* body = physicsBody_.get()) body->setIsKinematic(true);
    SetCollidersTrigger(false);
    WasInstalled();
}

void HoldableObject::SetInstalledObject(HoldableObject* object) {
    // The old listener has to go first, or picking up the previous object later would empty a slot
    // that by then holds another one.
    if (HoldableObject* previous = installedObject_.get())
        previous->onHold.RemoveListener(installedHoldListener_);
    installedHoldListener_ = 0;
    installedObject_ = object;
    if (object) {
        object->SetPosTo(*this);
        // An object coming from a hand was made dynamic by Release a moment ago; without this it
        // could fall out of the slot.
        if (engine::Rigidbody* body = object->GetPhysicsBody()) body->setIsKinematic(true);
        // Picking the object up again empties the slot.
        installedHoldListener_ = object->onHold.AddListener(*this, [this] { SetNullInstalledObject(); });
        object->WasInstalled();
        // Hides the slot itself, not the installed object. Since installedObject_ is already set,
        // listeners of the events around this line can read it.
        gameObject().SetActive(false);
        onInstallObject.Invoke();
    } else {
        gameObject().SetActive(true);
        onRemoveObject.Invoke();
    }
}

void HoldableObject::WasInstalled() {
    onWasInstalled.Invoke();
    if (auto bus = EventManager::Instance()) bus->InvokeEvent(Events::OnWasInstalled, this);
}

void HoldableObject::SetPosTo(const HoldableObject& other) {
    transform().SetPositionAndRotation(other.transform().position(), other.transform().rotation());
}

ENGINE_REGISTER(HoldableObject) {
    type.Op("SetNullInstalledObject", &HoldableObject::SetNullInstalledObject);
    type.Op("WasInstalled", &HoldableObject::WasInstalled);
    type.Op("ReturnToStartPos", &HoldableObject::ReturnToStartPos);
    type.Op("SetVisibility", &HoldableObject::SetVisibility);
    type.Op("SaveTRSData", &HoldableObject::SaveTRSData);
    type.Op("SetSavedTRSData", &HoldableObject::SetSavedTRSData);
}

}  // namespace game
