#pragma once
// A rail shuttle: slides back and forth between its two ends, level, and turns around when it
// meets another shuttle.
#include "engine/physics/collider.h"
#include "engine/scene/component.h"
#include "engine/scene/ref.h"
#include "engine/scene/transform.h"

namespace game {

class RailBit : public engine::Behaviour {
  public:
    float speed = 0;  // units per second, set by the level; its sign does not matter
    engine::Ref<engine::Transform> point1;
    engine::Ref<engine::Transform> point2;
    bool randomize = true;  // speed within ±10 % at start

    engine::Transform* target() const { return target_.get(); }
    void ChangeDir();

    void Start() override;
    void Update() override;
    void OnTriggerEnter(engine::Collider& other) override;

    template <class V>
    void Fields(V& v) {
        v("speed", speed);
        v("point1", point1);
        v("point2", point2);
        v("randomize", randomize);
    }

  private:
    engine::Ref<engine::Transform> target_;
};

}  // namespace game
