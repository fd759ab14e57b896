/*
 * Turns events of the watched objects into requests on isShow_, whose transitions switch the game
 * object on and off. Awake reads activationObjects once and subscribes, so later changes to that
 * list have no effect on what is watched. Requests are all made in the activator's own name and
 * add up: with two carriables picked up, returning one still leaves it hidden. The two Get methods
 * only fill activationObjects.
 */
#include "game/world/holding/activator.h"

#include <algorithm>
#include <stdexcept>
#include <string>

#include "engine/core/log.h"
#include "engine/data/registry.h"

namespace game {

void Activator::Awake() {
    watched_.clear();
    for (const auto& entry : activationObjects) {
        HoldableObject* object = entry.get();
        // Objects installed from the start are left out and never affect the display.
        if (!object || object->IsInstalledOnStart()) continue;
        watched_.push_back({object});
        // The callbacks keep an index because watched_ may reallocate while it grows; entries must
        // not be removed or reordered later.
        const size_t index = watched_.size() - 1;
        if (object->IsMission()) {
            object->onInstallObject.AddListener(*this, [this] { isShow_.Allow(this); });
            object->onRemoveObject.AddListener(*this, [this] { isShow_.Forbid(this); });
        } else {
            ListenToHold(index);
            object->onInstallObject.AddListener(*this, [this, index] {
                isShow_.Allow(this);
                // The pick-up listener removed itself when it fired, so a return has to set it up
                // again.
                ListenToHold(index);
            });
        }
    }
    // Neither callback runs for the present state; the object stays as authored until the first
    // transition.
    isShow_.onAllow.AddListener(*this, [this] { gameObject().SetActive(true); });
    isShow_.onDisallow.AddListener(*this, [this] { gameObject().SetActive(false); });
}

void Activator::ListenToHold(size_t index) {
    Watched& w = watched_[index];
    HoldableObject* object = w.object.get();
    // One listener at most: two returns without a pick-up between must not make one pick-up
    // forbid twice.
    if (!object || w.holdListener != 0) return;
    w.holdListener = object->onHold.AddListener(*this, [this, index] {
        Watched& held = watched_[index];
        isShow_.Forbid(this);
        if (HoldableObject* o = held.object.get()) o->onHold.RemoveListener(held.holdListener);
        // Left nonzero, this would make ListenToHold return early after the next return, and later
        // pick-ups would go unnoticed.
        held.holdListener = 0;
    });
}

void Activator::GetActivationObjectsFromParent() {
    engine::Transform* parent = transform().parent();
    if (!parent)
        throw std::runtime_error("activator " + gameObject().name +
                                 " has no parent to take its activation objects from");
    std::vector<engine::Ref<HoldableObject>> found;
    for (HoldableObject* h : parent->gameObject().GetComponentsInChildren<HoldableObject>(true))
        found.emplace_back(h);
    activationObjects = std::move(found);
}

void Activator::GetClothestByType() {
    engine::Log::Info("Get clothest by type " + (findType ? findType->name : std::string("null")), this);
    const engine::Vector3 here = transform().position();
    // Squared distances order the same as real ones, so no root is needed.
    auto flatDistance = [&here](const HoldableObject* h) {
        const engine::Vector3 p = h->transform().position();
        const float dx = p.x - here.x, dz = p.z - here.z;
        return dx * dx + dz * dz;
    };
    std::vector<HoldableObject*> found;
    for (HoldableObject* h : transform().root().gameObject().GetComponentsInChildren<HoldableObject>(true))
        if (h->holdableType && h->holdableType == findType) found.push_back(h);
    std::stable_sort(found.begin(), found.end(), [&](const HoldableObject* a, const HoldableObject* b) {
        return flatDistance(a) < flatDistance(b);
    });
    engine::Log::Info(std::to_string(found.size()), this);
    // A count of 0 passes and empties the list, while a negative one leaves it alone.
    if (clothestCount < 0 || found.size() < static_cast<size_t>(clothestCount)) return;
    activationObjects.assign(found.begin(), found.begin() + clothestCount);
}

ENGINE_REGISTER(Activator) {}

}  // namespace game
