#pragma once
// A turning obstacle: it turns steadily about its axis and shoves the racers it touches along
// the direction of its turn.
#include "engine/math/math.h"
#include "engine/physics/collision.h"
#include "engine/scene/component.h"

namespace game {

class Mill : public engine::Behaviour {
  public:
    engine::Vector3 axis{0, 0, 1};  // local
    float speed = 0;                // degrees per second; the sign turns it the other way
    float pushForce = 0;
    bool randomize = false;

    // World space, signed as the turn; fixed at start.
    const engine::Vector3& rotateAxis() const { return rotateAxis_; }

    // The last contact, kept for designers' debugging (nothing is drawn in the game).
    struct Debug {
        engine::Vector3 r{0, 0, 0}, tangent{0, 0, 0}, point{0, 0, 0}, normal{0, 0, 0}, push{0, 0, 0};
    };
    const Debug& debug() const { return debug_; }

    void Start() override;
    void Update() override;
    void OnCollisionStay(const engine::Collision& collision) override;

    template <class V>
    void Fields(V& v) {
        v("axis", axis);
        v("speed", speed);
        v("pushForce", pushForce);
        v("randomize", randomize);
    }

  private:
    engine::Vector3 rotateAxis_{0, 0, 0};
    Debug debug_;
};

}  // namespace game
