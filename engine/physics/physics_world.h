#pragma once
// PhysicsWorld: the world's physics system (one per World, over all loaded scenes). Its fixed
// step runs the simulation, writes the dynamic bodies' poses to their nodes, then reports the
// contacts that began, lasted and ended during the step, from a buffer, to the enabled behaviours
// on active objects:
//   - collision events for pairs where at least one side is a dynamic body;
//   - trigger events for pairs where one side is a trigger and at least one side has a body
//     (dynamic or kinematic) or is a character capsule;
//   - each event goes to the behaviours on the collider's object and, when the collider moves
//     with a body on another object, on the body's object.
// A pair that stops touching for any reason reports its exit: separation, deactivation,
// destruction (before the collider is freed), a collider disabled or switched between trigger and
// solid, a body switched to or from kinematic, or a layer change that ends the pair. Exits caused
// by such changes are reported at once; the others in the step's order: exits, then enters, then
// stays.
#include <memory>

#include "engine/scene/world.h"

namespace engine {

namespace detail {
class PhysicsScene;
}

class PhysicsWorld : public Subsystem {
  public:
    PhysicsWorld();
    ~PhysicsWorld() override;

    // The current world's physics, created on first use.
    static PhysicsWorld& Current();
    // nullptr when there is no world or it has no physics yet.
    static PhysicsWorld* TryCurrent();

    int Order() const override { return -100; }
    void FixedStep() override;

    // Steps the simulation by `dt` now, with contact events (tests and tools).
    void Simulate(float dt);

    detail::PhysicsScene& scene() { return *scene_; }

    // Time spent in the steps so far: all of it, and the simulation's share (the rest is the
    // engine's own work: syncing poses, collecting and delivering contacts).
    struct StepTimes {
        double totalSeconds = 0;
        double simulationSeconds = 0;
        long long steps = 0;
    };
    const StepTimes& stepTimes() const;
    void ResetStepTimes();

  private:
    std::unique_ptr<detail::PhysicsScene> scene_;
};

}  // namespace engine
