#pragma once
// A revolving barrier: each of its gaps opens while a permitted collider (a wing of its turning
// part) stands in the gap's zone.
#include <vector>

#include "engine/physics/collider.h"
#include "engine/scene/component.h"
#include "engine/scene/game_object.h"
#include "engine/scene/ref.h"

namespace game {

struct Obstacle {
    engine::Ref<engine::Collider> trigger;
    engine::Ref<engine::GameObject> obstacle;
    std::vector<engine::Ref<engine::Collider>> openers;  // the permitted colliders inside now
    engine::Ref<engine::Collider> opposite;              // kept for designers; not used

    template <class V>
    void Fields(V& v) {
        v("trigger", trigger);
        v("obstacle", obstacle);
        v("opposite", opposite);
    }
};

class SpinDoor : public engine::Behaviour {
  public:
    std::vector<engine::Ref<engine::Collider>> openers;
    std::vector<Obstacle> obstacles;

    void OnEnter(engine::Collider* other, engine::Collider* own);
    void OnExit(engine::Collider* other, engine::Collider* own);

    void Start() override;

    template <class V>
    void Fields(V& v) {
        v("openers", openers);
        v("obstacles", obstacles);
    }

  private:
    bool IsOpener(const engine::Collider* other) const;
};

}  // namespace game
