#pragma once
// A computer racer: runs its racer controller from one way marker to the next, choosing each next
// marker at random among the nearest ones ahead. It runs straight at its marker; paths around
// obstacles come with the path runners.
#include <vector>

#include "engine/math/math.h"
#include "engine/physics/rigidbody.h"
#include "engine/scene/component.h"
#include "engine/scene/ref.h"
#include "engine/scene/transform.h"
#include "game/run/run_level.h"
#include "game/world/character/character_controller_max.h"

namespace game {

class NPC : public engine::Behaviour {
  public:
    static constexpr float kAheadAtLeast = 0.5f;
    static constexpr float kRowDepth = 2;
    static constexpr size_t kChoices = 3;

    engine::Ref<CharacterControllerMax> controller;
    engine::Ref<engine::Rigidbody> rb;
    bool forceJump = false;
    bool forceStop = false;
    bool log = false;
    bool showPath = false;

    engine::Transform* target() const { return target_.get(); }
    const engine::Vector2& move() const { return move_; }
    bool hold() const { return hold_; }
    void setHold(bool value) { hold_ = value; }

    void Start() override;
    void Update() override;

    template <class V>
    void Fields(V& v) {
        v("controller", controller);
        v("rb", rb);
        v("forceJump", forceJump);
        v("forceStop", forceStop);
        v("log", log);
        v("showPath", showPath);
    }

  private:
    void ChooseNextWay();

    engine::Ref<engine::Transform> target_;
    engine::Vector2 move_{0, 0};
    bool hold_ = false;
    std::vector<engine::Ref<ChooseWay>> ways_;
};

}  // namespace game
