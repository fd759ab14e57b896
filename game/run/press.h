#pragma once
// A crushing obstacle: a racer that stays inside both of its zones for a quarter of a second in
// all is taken off the course and placed back by the run's controller.
#include <cstdint>
#include <vector>

#include "engine/physics/collider.h"
#include "engine/scene/component.h"
#include "engine/scene/ref.h"
#include "game/world/character/character_controller_max.h"

namespace game {

class Press : public engine::Behaviour {
  public:
    static constexpr float kCrushTime = 0.25f;

    struct Info {
        engine::Ref<CharacterControllerMax> character;
        float timer = 0;
        bool col1 = false;
        bool col2 = false;
    };
    // A tracked racer, by its collider's instance id (the collider ref tells whether it lives).
    struct Record {
        uint64_t id = 0;
        engine::Ref<engine::Collider> collider;
        Info info;
    };

    engine::Ref<engine::Collider> col1;
    engine::Ref<engine::Collider> col2;

    const std::vector<Record>& records() const { return records_; }

    // Bound to the enter and exit events of both zones.
    void OnEnter(engine::Collider* other, engine::Collider* own);
    void OnExit(engine::Collider* other, engine::Collider* own);

    void Update() override;

    template <class V>
    void Fields(V& v) {
        v("col1", col1);
        v("col2", col2);
    }

  private:
    Record* Find(const engine::Collider& other);
    std::vector<Record> records_;
};

}  // namespace game
