#pragma once
// The player's one-thumb control: every release of the main pointer (a stick drag or an
// interface tap included) and every frame the space key is held toggles between picking up and
// putting down. The holder's forbidders keep at most one request pending. A win ends it.
#include "engine/scene/component.h"
#include "engine/scene/ref.h"
#include "game/world/holding/holder.h"

namespace game {

class HoldController : public engine::Behaviour {
  public:
    // The Holder on the same object, found at creation.
    Holder* GetHolder() const { return holder_.get(); }

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void Update() override;

  private:
    void OnWin();

    engine::Ref<Holder> holder_;
};

}  // namespace game
