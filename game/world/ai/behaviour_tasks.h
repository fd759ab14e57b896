#pragma once
// The game's own tasks for the guards' behaviour trees.
#include <cstdint>

#include "engine/behaviour/engine_variables.h"
#include "engine/behaviour/task.h"
#include "game/world/ai/shared_variables.h"
// Complete here: the shared field's payload conversion needs to know the shooter is polymorphic,
// which clang checks where the task's fields are read.
#include "game/world/ai/shooter.h"
#include "game/world/character/character.h"

namespace game {

class Holder;
class SplineMoveController;

// Which characters a guard cares about, by what they carry.
enum class HoldCondition : int32_t { hold = 0, notHold = 1, anyway = 2 };
ENGINE_ENUM_NAMES(HoldCondition, {HoldCondition::hold, "hold"}, {HoldCondition::notHold, "notHold"},
                  {HoldCondition::anyway, "anyway"})

// hold: carries an object that was not placed at the start; notHold: carries nothing; anyway.
// A missing holder carries nothing.
bool HolderPasses(const Holder* holder, HoldCondition condition);

// Limits the tree editor offers for a task field; nothing reads them at run time.
struct IntRangeAttribute {
    int min = 0;
    int max = 0;
};
struct FloatRangeAttribute {
    float min = 0;
    float max = 0;
};

// A task on a character, named in its "character" field.
template <class Base>
class CharacterTask : public Base {
  public:
    SharedCharacter character;

    template <class V>
    void Fields(V& v) {
        v("character", character);
    }
};

// A guard's task on an object: the object in "holdable", the guard in "ai".
template <class Base>
class GuardObjectTask : public Base {
  public:
    SharedHoldableObject holdable;
    SharedCharacterAI ai;

    template <class V>
    void Fields(V& v) {
        v("holdable", holdable);
        v("ai", ai);
    }
};

// Carries the object in "ReturnObject" back to where it lay when the level started: walks to it,
// picks it up, walks to its start pose and puts it down there. Fails once nothing is left to carry.
class CarryBack : public GuardObjectTask<engine::ActionTask> {
  public:
    engine::Shared<float> reachDistance{1.0f};
    engine::Shared<float> facingAngle{30.0f};  // degrees

    void OnEnter() override;
    engine::TaskResult OnTick() override;
    void OnExit() override;

    template <class V>
    void Fields(V& v) {
        GuardObjectTask::Fields(v);
        v("reachDistance", reachDistance);
        v("facingAngle", facingAngle);
    }

  private:
    // Turns the object back at the holder's next release, if that release is of this object.
    void ReturnAtRelease(Holder& holder, HoldableObject& object);
    Character* Figure() const;

    engine::Ref<Holder> holder_;
    engine::Ref<engine::NavAgent> agent_;
};

// Follows a victim toward where it can be met, and strikes within reach.
class ChaseVictim : public engine::ActionTask {
  public:
    SharedCharacter victim;
    engine::SharedAIPath agent;
    SharedCharacterAI ai;
    float chaseRepathRate = 0.1f;
    float chaseEndReachedDistance = 0.1f;
    float chaseSlowdownTime = 0;
    // The agent's own settings while the chase runs.
    float savedRepathRate = 0;
    float savedEndReachedDistance = 0;
    float savedSlowdownTime = 0;

    // Where the chaser heads for a victim at `victimPosition` moving `victimVelocity` (units per
    // frame, as the character measures it) along `victimForward`.
    static engine::Vector3 Destination(const engine::Vector3& chaserPosition, float chaserSpeed,
                                       const engine::Vector3& victimPosition,
                                       const engine::Vector3& victimVelocity,
                                       const engine::Vector3& victimForward);

    void OnEnter() override;
    engine::TaskResult OnTick() override;
    void OnExit() override;

    template <class V>
    void Fields(V& v) {
        v("victim", victim);
        v("agent", agent);
        v("ai", ai);
        v("chaseRepathRate", chaseRepathRate);
        v("chaseEndReachedDistance", chaseEndReachedDistance);
        v("chaseSlowdownTime", chaseSlowdownTime);
    }
};

// Walks to the spline's start with the agent, then hands the figure to the spline mover (and its
// node events) within `arriveDistance`.
class PatrolSpline : public engine::ActionTask {
  public:
    SharedCharacterAI ai;
    engine::SharedSplineMove splineMove;
    engine::SharedAIPath agent;
    float arriveDistance = 0.5f;
    // Run-time.
    engine::Ref<engine::WaypointPath> path;
    engine::Ref<SplineMoveController> splineController;
    bool splineStarted = false;

    void OnLoad() override;
    void OnEnter() override;
    engine::TaskResult OnTick() override;
    void OnExit() override;

    template <class V>
    void Fields(V& v) {
        v("ai", ai);
        v("splineMove", splineMove);
        v("agent", agent);
        v("arriveDistance", arriveDistance);
    }

  private:
    void StartSpline();
    void EnableController(bool enabled);
};

// Success while it has a victim: a character in view of the given control type whose carrying
// meets the hold condition, remembered for `memoryTime` seconds once out of view.
class SeeCharacter : public engine::ConditionalTask {
  public:
    SharedCharacter victim;
    SharedCharacterAI ai;
    Character::ControlType controlType = Character::ControlType::player;
    HoldCondition holdCondition = HoldCondition::hold;
    engine::Shared<float> memoryTime{2.0f};
    float memoryLeft = 0;

    engine::TaskResult OnTick() override;

    template <class V>
    void Fields(V& v) {
        v("victim", victim);
        v("ai", ai);
        v("controlType", controlType);
        v("holdCondition", holdCondition);
        v("memoryTime", memoryTime);
    }
};

// A seen victim that stands within the given share of the blow's reach.
class VictimInHitRange : public SeeCharacter {
  public:
    float hitRangeFactor = 0.5f;

    engine::TaskResult OnTick() override;

    template <class V>
    void Fields(V& v) {
        SeeCharacter::Fields(v);
        v("hitRangeFactor", hitRangeFactor);
    }
};

// The object lies free or is in the guard's own hands.
class ObjectFreeOrHeldByMe : public GuardObjectTask<engine::ConditionalTask> {
  public:
    engine::TaskResult OnTick() override;
};

class CharacterIsHolding : public CharacterTask<engine::ConditionalTask> {
  public:
    engine::TaskResult OnTick() override;
};

// Shoots at the character; finishes once the shooter has aimed, fired and reloaded.
class ShootVictim : public CharacterTask<engine::ActionTask> {
  public:
    SharedShooter shooter;

    void OnEnter() override;
    // Failure without a shooter; else success once it can shoot again, running until then.
    engine::TaskResult OnTick() override;

    template <class V>
    void Fields(V& v) {
        CharacterTask::Fields(v);
        v("shooter", shooter);
    }
};

class SucceedAtOnce : public engine::ActionTask {
  public:
    engine::Ref<CharacterAI> ai;

    engine::TaskResult OnTick() override { return engine::TaskResult::Success; }

    template <class V>
    void Fields(V& v) {
        v("ai", ai);
    }
};

// A coin toss into `result`.
class RandomBool : public engine::ActionTask {
  public:
    engine::Shared<bool> result;

    engine::TaskResult OnTick() override;

    template <class V>
    void Fields(V& v) {
        v("result", result);
    }
};

// Writes the stored preferences to storage.
class SavePreferences : public engine::ActionTask {
  public:
    engine::TaskResult OnTick() override;
};

// Erases every stored preference: progress, coins and purchases. A tool for test trees only; the
// level checker refuses shipped trees that use it.
class DeleteAllPreferences : public engine::ActionTask {
  public:
    engine::TaskResult OnTick() override;
};

class WaitForever : public engine::ActionTask {
  public:
    engine::TaskResult OnTick() override { return engine::TaskResult::Running; }
};

// A placeholder for a character's action; an action's defaults.
class CharacterActionStub : public CharacterTask<engine::ActionTask> {
  public:
    SharedCharacterAI ai;

    template <class V>
    void Fields(V& v) {
        CharacterTask::Fields(v);
        v("ai", ai);
    }
};

// A parent of exactly one child.
class SingleChildParent : public engine::ParentTask {
  public:
    int MaxChildren() const override { return 1; }
};

// Runs external trees in its place.
class TreeReference : public engine::BehaviourReference {};

}  // namespace game
