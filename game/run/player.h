#pragma once
// Drives the player's racer from the input manager's stick axes and the jump button (or the space
// key). A `moveVector` that is not zero steers in place of the stick.
#include "engine/math/math.h"
#include "engine/scene/component.h"
#include "engine/scene/ref.h"
#include "game/world/character/character_controller_max.h"

namespace game {

class Player : public engine::Behaviour {
  public:
    engine::Ref<CharacterControllerMax> controller;
    engine::Vector3 moveVector{0, 0, 0};

    // The stick as read in the last frame.
    const engine::Vector2& input() const { return input_; }

    // Without a controller it logs one error and does nothing.
    void Update() override;

    template <class V>
    void Fields(V& v) {
        v("controller", controller);
        v("moveVector", moveVector);
    }

  private:
    engine::Vector2 input_{0, 0};
    bool reported_ = false;
};

}  // namespace game
