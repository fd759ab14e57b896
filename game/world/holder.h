#pragma once
// The component on a figure that carries at most one object at a time.
#include "engine/scene/component.h"
#include "game/world/character.h"
#include "game/world/forbidder.h"
#include "game/world/holdable_object.h"

namespace game {

class Holder;

// The payload of "OnGetObject" and "OnLoseObject".
struct HolderObjectPair {
    engine::Ref<Holder> holder;
    engine::Ref<HoldableObject> object;
};

class Holder : public engine::Behaviour {
public:
    engine::Ref<Character> character;  // the owner

    template <class V>
    void Fields(V& v) {
        v("character", character);
    }

    bool IsHolding() const { return static_cast<bool>(holdingObject_); }
    HoldableObject* HoldingObject() const { return holdingObject_.get(); }
    Forbidder& IsCanSwing() { return isCanSwing_; }
    Forbidder& IsCanHold() { return isCanHold_; }
    Forbidder& IsCanRelease() { return isCanRelease_; }

    // The drop at the end of a release, also called without animation when the character is
    // hit. `silent` keeps "OnLoseObject" from being raised.
    void PerformRelease(bool silent);

protected:
    engine::Ref<HoldableObject> holdingObject_;

private:
    Forbidder isCanSwing_;
    Forbidder isCanHold_;
    Forbidder isCanRelease_;
};

}  // namespace game
