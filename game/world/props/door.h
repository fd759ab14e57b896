#pragma once
// A door leaf on a hinge that figures push open by walking into it. At either end of its range
// it locks while anything still touches it, so a passer-by does not swing it back, and frees
// itself once the last contact ends. Tied to a carriable object it snaps shut and locks when the
// object is picked up and opens again once that object is installed; tied to a slot it is off.
//
// Layers: 14 while it can move or is locked at an end, 11 while switched off.
#include <vector>

#include "engine/physics/collider.h"
#include "engine/physics/hinge_joint.h"
#include "engine/physics/rigidbody.h"
#include "engine/scene/component.h"
#include "engine/scene/ref.h"
#include "game/world/character/forbidder.h"
#include "game/world/holding/holdable_object.h"

namespace game {

class Door : public engine::Behaviour {
  public:
    static constexpr int kDoorLayer = 14;
    static constexpr int kOffLayer = HoldableObject::kHoldableLayer;

    engine::Ref<HoldableObject> holdable;
    engine::Ref<engine::HingeJoint> joint;
    engine::Ref<engine::Rigidbody> rigid;
    engine::Ref<engine::Collider> collider;

    // While it forbids, the leaf is frozen on layer 11.
    Forbidder IsCanOpen;
    // Whether the next pick-up of the tied object locks the door.
    bool canLockOnHold = true;
    SavedTRSData startPose;
    // One entry per contact start, repeats allowed; compared by identity only.
    std::vector<const engine::GameObject*> collidedObjects;

    bool IsDoorBlock() const { return isDoorBlock_; }
    // Writing true also puts the leaf back on layer 14.
    void SetDoorBlock(bool value);

    // True frees the rotation on layer 14, false freezes it on layer 11.
    void SetActive(bool active);

    void Start() override;
    void Update() override;
    void OnCollisionEnter(const engine::Collision& collision) override;
    void OnCollisionExit(const engine::Collision& collision) override;

    template <class V>
    void Fields(V& v) {
        v("holdable", holdable);
        v("joint", joint);
        v("rigid", rigid);
        v("collider", collider);
    }

  private:
    void SetLayer(int layer);
    bool AtLimit() const;
    bool isDoorBlock_ = false;
};

}  // namespace game
