#pragma once
// Lets a figure fall on its capsule at the world's gravity, at constant speed: no acceleration,
// no steering.
#include "engine/physics/character_controller.h"
#include "engine/scene/component.h"

namespace game {

class CharacterFalling : public engine::Behaviour {
  public:
    // The capsule on the same object, taken at creation.
    engine::CharacterController* Controller() const { return controller_.get(); }

    void Awake() override;
    void Update() override;

  private:
    engine::Ref<engine::CharacterController> controller_;
};

}  // namespace game
