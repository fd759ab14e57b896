#pragma once
// Trigger zones that steer the computer runners inside them: `AIStop` holds them still, `AIJump`
// makes them jump. Runners are remembered by their collider's instance id, so a destroyed one's
// entry reads as gone rather than as some other runner's.
#include <cstdint>
#include <map>

#include "engine/physics/collider.h"
#include "engine/scene/component.h"
#include "engine/scene/ref.h"
#include "game/run/npc.h"

namespace game {

class AIZone : public engine::Behaviour {
  public:
    struct Entry {
        engine::Ref<engine::Collider> collider;
        engine::Ref<NPC> npc;
    };

    const std::map<uint64_t, Entry>& entries() const { return entries_; }

    void OnTriggerEnter(engine::Collider& other) override;
    void OnTriggerStay(engine::Collider& other) override;

  protected:
    virtual void Apply(NPC& npc) = 0;
    // After the look-up on every stay; `remembered` whether the collider was entered.
    virtual void OnStay(engine::Collider&, bool /*remembered*/, bool /*runnerLives*/) {}

  private:
    std::map<uint64_t, Entry> entries_;
};

class AIStop : public AIZone {
  public:
    template <class V>
    void Fields(V&) {}

  protected:
    void Apply(NPC& npc) override { npc.forceStop = true; }
};

class AIJump : public AIZone {
  public:
    bool log = false;

    template <class V>
    void Fields(V& v) {
        v("log", log);
    }

  protected:
    void Apply(NPC& npc) override { npc.forceJump = true; }
    void OnStay(engine::Collider& other, bool remembered, bool runnerLives) override;
};

}  // namespace game
