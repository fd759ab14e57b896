#pragma once
// A false-doors level: rows of doors of which only some are real (loose pieces a racer bursts
// through); the others are solid. Which is which is drawn as the level is made, and a racer
// touching a door reveals it to everybody: a door known to be false blocks the paths after it.
#include <vector>

#include "engine/physics/collider.h"
#include "engine/physics/rigidbody.h"
#include "engine/scene/component.h"
#include "engine/scene/ref.h"
#include "game/run/run_level.h"

namespace game {

class FalseDoor : public engine::Behaviour, public IRespawnPoint {
  public:
    std::vector<engine::Ref<engine::Rigidbody>> rbs;
    bool isFalse = false;

    bool knownToBeTrue() const { return knownToBeTrue_; }
    void setKnownToBeTrue(bool value) { knownToBeTrue_ = value; }
    bool knownToBeFalse() const { return knownToBeFalse_; }
    void setKnownToBeFalse(bool value) { knownToBeFalse_ = value; }

    engine::Transform& GetPoint() override { return transform(); }
    // Bound to the enter event of the door's trigger.
    void OnEnter(engine::Collider* other, engine::Collider* own);

    void Start() override;

    template <class V>
    void Fields(V& v) {
        v("rbs", rbs);
        v("isFalse", isFalse);
        v("knownToBeTrue", knownToBeTrue_);
        v("knownToBeFalse", knownToBeFalse_);
    }

  private:
    bool knownToBeTrue_ = false;
    bool knownToBeFalse_ = false;
};

// One row of doors and how many of them are real.
struct DoorsSettings {
    std::vector<engine::Ref<FalseDoor>> doors;
    int numTrue = 0;

    template <class V>
    void Fields(V& v) {
        v("doors", doors);
        v("numTrue", numTrue);
    }
};

class FalseDoorsLevel : public MaxLevel {
  public:
    std::vector<DoorsSettings> settings;

    // Draws the real doors of each row (before any door starts).
    void Awake() override;

    template <class V>
    void Fields(V& v) {
        MaxLevel::Fields(v);
        v("settings", settings);
    }
};

}  // namespace game
