#pragma once
// Patrol stops and turns on a guard's spline: SplineMoveController wires designer node settings
// (SplineNodeSettings assets, each a list of SplineEvent kinds) to the SplineMover's waypoint
// events. At a waypoint with settings the events play in order (a wait, a turn, a chance or a pass
// counter that may cut the rest short). Without a path the controller plays its settings one
// after another for ever, so a standing guard still looks around.
//
// Each guard plays a private copy of its assets, made at Init, so pass counters are its own.
// The mover's start and stop, and disabling the controller, stop everything it plays.
#include <functional>
#include <memory>
#include <vector>

#include "engine/data/polymorphic.h"
#include "engine/data/resources.h"
#include "engine/math/curve.h"
#include "engine/path/spline_mover.h"
#include "engine/scene/component.h"
#include "engine/time/routine.h"

namespace game {

class CharacterAI;
class SplineMoveController;

class SplineEvent : public engine::Object {
  public:
    engine::Ref<SplineMoveController> moveController;
    engine::Ref<engine::SplineMover> sm;
    int nodeIndex = 0;

    virtual void Bind(SplineMoveController* controller, engine::SplineMover* mover, int node);
    // Plays the event; `result` (may be empty) hears whether the rest of the node's list goes on.
    virtual engine::Routine Execute(std::function<void(bool)> result) = 0;

    template <class V>
    void Fields(V&) {}
};

// Holds the guard paused and facing the same way for waitTime seconds.
class SplineEventWait : public SplineEvent {
  public:
    float waitTime = 3;
    engine::Routine Execute(std::function<void(bool)> result) override;
    template <class V>
    void Fields(V& v) {
        v("waitTime", waitTime);
    }
};

// Turns the guard on the spot by angle * curve(t) degrees over waitTime seconds, t in 0..1.
class SplineEventRotate : public SplineEventWait {
  public:
    float angle = 45;
    engine::AnimationCurve curve = engine::AnimationCurve::Linear(0, 0, 1, 1);
    engine::Routine Execute(std::function<void(bool)> result) override;
    template <class V>
    void Fields(V& v) {
        SplineEventWait::Fields(v);
        v("angle", angle);
        v("curve", curve);
    }
};

// Goes on with probability chance.
class SplineEventChance : public SplineEvent {
  public:
    float chance = 0.5f;
    engine::Routine Execute(std::function<void(bool)> result) override;
    template <class V>
    void Fields(V& v) {
        v("chance", chance);
    }
};

// Goes on at every period-th pass; a period of 0 never goes on.
class SplineEventEveryNth : public SplineEvent {
  public:
    int period = 2;
    int passCount = 0;  // run-time
    engine::Routine Execute(std::function<void(bool)> result) override;
    template <class V>
    void Fields(V& v) {
        v("period", period);
    }
};

class SplineNodeSettings : public engine::Asset {
  public:
    std::vector<std::unique_ptr<SplineEvent>> events;
    // Run-time, set by Bind.
    engine::Ref<SplineMoveController> controller;
    engine::Ref<engine::SplineMover> sm;
    int nodeIndex = 0;

    // Binds the events and listens to the mover's event at `node`; faces an end of a ping-pong path.
    void Bind(SplineMoveController* moveController, engine::SplineMover* mover, int node);
    engine::Routine RunEvents();

    template <class V>
    void Fields(V& v) {
        v("events", events);
    }
};

struct NodeSettings {
    int nodeIndex = 0;
    std::shared_ptr<SplineNodeSettings> nodeSettings;
    template <class V>
    void Fields(V& v) {
        v("nodeIndex", nodeIndex);
        v("nodeSettings", nodeSettings);
    }
};

class SplineMoveController : public engine::Behaviour {
  public:
    engine::Ref<engine::SplineMover> spMove;
    std::vector<NodeSettings> splineEvents;
    engine::Ref<CharacterAI> characterAI;
    // Run-time.
    engine::Quaternion initialRotation;
    bool initialized = false;

    void Init();
    void Awake() override { Init(); }
    void OnDisable() override { StopAllCoroutines(); }
    // Without a path: turn back to initialRotation, then play every entry in order, for ever.
    engine::Routine StandingSequence();

    template <class V>
    void Fields(V& v) {
        v("spMove", spMove);
        v("splineEvents", splineEvents);
        v("characterAI", characterAI);
    }
};

}  // namespace game
