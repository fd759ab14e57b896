#pragma once
// A swinging obstacle: it swings about its local z axis and shoves the racers it touches
// sideways, hardest at the bottom of the swing and not at all at its ends.
#include "engine/math/math.h"
#include "engine/physics/collision.h"
#include "engine/scene/component.h"

namespace game {

class Pendulum : public engine::Behaviour {
  public:
    float deflectionAngle = 0;  // degrees: the amplitude
    float omega = 1;            // radians per second
    float pushForce = 0;

    float angle() const { return angle_; }
    float phase() const { return t_; }
    float lastCos() const { return cos_; }

    void Start() override;
    void Update() override;
    void OnCollisionEnter(const engine::Collision& collision) override;
    void OnCollisionStay(const engine::Collision& collision) override;

    template <class V>
    void Fields(V& v) {
        v("deflectionAngle", deflectionAngle);
        v("omega", omega);
        v("pushForce", pushForce);
    }

  private:
    float angle_ = 0;
    engine::Vector3 base_{0, 0, 0};
    float t_ = 0;
    float cos_ = 0;
};

}  // namespace game
