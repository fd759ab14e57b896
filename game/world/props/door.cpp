/*
 * Runs a hinged door as a lock driven by contacts and by a tied holdable. Contact starts and ends
 * maintain collidedObjects; Update locks through IsCanOpen when the leaf is at a limit with
 * contacts left, and the end of the last contact unlocks it. Start has to run first, as it
 * connects IsCanOpen to SetActive, which does the actual freezing.
 */
#include "game/world/props/door.h"

#include <algorithm>
#include <string>

#include "engine/core/log.h"
#include "engine/data/registry.h"
#include "engine/physics/collision.h"
#include "engine/scene/game_object.h"

namespace game {

void Door::SetLayer(int layer) {
    gameObject().setLayer(layer);
    if (collider && &collider->gameObject() != &gameObject()) collider->gameObject().setLayer(layer);
}

void Door::SetDoorBlock(bool value) {
    isDoorBlock_ = value;
    if (value) SetLayer(kDoorLayer);
}

void Door::SetActive(bool active) {
    if (rigid)
        rigid->setConstraints(active ? engine::RigidbodyConstraints::None
                                     : engine::RigidbodyConstraints::FreezeRotation);
    SetLayer(active ? kDoorLayer : kOffLayer);
}

void Door::Start() {
    std::string missing;
    if (!joint) missing += " hinge joint,";
    if (!rigid) missing += " physics body,";
    if (!collider) missing += " collider,";
    if (!missing.empty()) {
        // Drops the last comma: without joint and collider the text reads "hinge joint, collider".
        missing.pop_back();
        // Off for good: every touched frame would read the missing parts.
        engine::Log::Error("door without its" + missing + "; switched off", &gameObject());
        setEnabled(false);
        return;
    }

    SetLayer(kDoorLayer);
    startPose = SavedTRSData::From(transform());

    IsCanOpen.onAllow.AddListener(*this, [this] { SetActive(true); });
    IsCanOpen.onDisallow.AddListener(*this, [this] { SetActive(false); });

    if (!holdable) return;
    holdable->onHold.AddListener(*this, [this] {
        startPose.ApplyTo(transform());
        // The flag drops at the first pick-up and rises on installation, so further pick-ups in
        // between reset the pose without forbidding again.
        if (canLockOnHold) {
            IsCanOpen.Forbid(this);
            canLockOnHold = false;
        }
    });
    holdable->onWasInstalled.AddListener(*this, [this] {
        canLockOnHold = true;
        IsCanOpen.Allow(this);
    });

    if (holdable->IsMission()) {
        SetActive(false);
        setEnabled(false);
        collider->setEnabled(false);
        rigid->setIsKinematic(true);
    }
}

bool Door::AtLimit() const {
    // Without limits the leaf has no ends to lock at.
    if (!joint->useLimits()) return false;
    const float angle = joint->angle();
    // With limits of -90 and 90, an angle of 90 counts as an end and 89 does not.
    return angle >= joint->limits().max || angle <= joint->limits().min;
}

void Door::Update() {
    if (holdable && holdable->IsHolding()) return;
    if (isDoorBlock_ || collidedObjects.empty()) return;
    if (!AtLimit()) return;
    // Forbid comes first, since its listener may put the leaf on the off layer; SetDoorBlock(true)
    // then returns it to the door layer.
    IsCanOpen.Forbid(this);
    SetDoorBlock(true);
}

void Door::OnCollisionEnter(const engine::Collision& collision) {
    if (!collision.collider) return;
    collidedObjects.push_back(&collision.collider->gameObject());
}

void Door::OnCollisionExit(const engine::Collision& collision) {
    if (!collision.collider) return;
    const auto it =
        std::find(collidedObjects.begin(), collidedObjects.end(), &collision.collider->gameObject());
    if (it == collidedObjects.end()) return;
    // Erases one entry per ended contact: an object listed twice keeps the door locked until both
    // of its contacts have ended.
    collidedObjects.erase(it);
    if (collidedObjects.empty() && isDoorBlock_) {
        IsCanOpen.Allow(this);
        isDoorBlock_ = false;
    }
}

ENGINE_REGISTER(Door) {}

}  // namespace game
