/*
 * Gives the guards' behaviour tree tasks their per-tick logic: carrying an object back, chasing,
 * patrolling, shooting and the checks that choose between them. Tasks hand data on through shared
 * variables: SeeCharacter fills or empties its victim, and ChaseVictim reads its own and empties
 * it on exit. The three moving tasks set up the agent or the figure in OnEnter or OnTick and undo
 * that in OnExit, so a task cut short leaves the figure usable. The agent's maxSpeed is the
 * exception: each of them sets it on entry and none puts it back.
 */
#include "game/world/ai/behaviour_tasks.h"

#include <memory>

#include "engine/core/log.h"
#include "engine/data/registry.h"
#include "engine/prefs/player_prefs.h"
#include "engine/time/random.h"
#include "engine/time/time.h"
#include "game/world/ai/character_ai.h"
#include "game/world/ai/field_of_view_visualization.h"
#include "game/world/ai/shooter.h"
#include "game/world/ai/spline_move_controller.h"
#include "game/world/character/character.h"
#include "game/world/character/ground_plane.h"
#include "game/world/character/intercept_math.h"
#include "game/world/holding/holdable_object.h"
#include "game/world/holding/holder.h"

namespace game {

using engine::TaskResult;

bool HolderPasses(const Holder* holder, HoldCondition condition) {
    const HoldableObject* held = holder ? holder->HoldingObject() : nullptr;
    switch (condition) {
        case HoldCondition::hold:
            // An object installed at the start fails this case, and `notHold` too, as the hands
            // are not empty; only `anyway` accepts its carrier.
            return held && !held->IsInstalledOnStart();
        case HoldCondition::notHold:
            return !held;
        case HoldCondition::anyway:
            return true;
    }
    // Reached only by a number outside the enum, which then matches nobody.
    return false;
}

namespace {

// The angle between the figure's forward axis and the way to `target`, both flat, is at most
// `maxAngle`. Standing on the target faces it.
bool Faces(const engine::Transform& figure, const engine::Vector3& target, float maxAngle) {
    const engine::Vector3 to = Flatten(target - figure.position());
    // A zero vector has no direction to measure an angle to, so this case is settled first.
    if (to == engine::Vec3::zero) return true;
    return engine::Angle(Flatten(figure.forward()), to) <= maxAngle;
}

void StopAgent(engine::NavAgent* agent) {
    // Making the agent's own position its destination leaves it nowhere to go, while it stays
    // enabled.
    if (agent) agent->SetDestination(agent->position());
}

}  // namespace

// --- CarryBack

Character* CarryBack::Figure() const {
    const CharacterAI* a = ai.Value().get();
    return a ? a->GetCharacter() : nullptr;
}

void CarryBack::OnEnter() {
    CharacterAI* a = ai.Value().get();
    holder_ = a ? a->GetHolder() : nullptr;
    agent_ = a ? a->GetAgent() : nullptr;
    if (a && agent_) agent_->maxSpeed = a->HoldSpeed();
}

void CarryBack::ReturnAtRelease(Holder& holder, HoldableObject& object) {
    // The listener must know its own id to remove itself, but the id exists only after AddListener
    // returns. The shared box is captured first and filled afterwards.
    auto id = std::make_shared<engine::Event<HoldableObject*>::ListenerId>();
    const engine::Ref<Holder> from(&holder);
    const engine::Ref<HoldableObject> carried(&object);
    *id = holder.onRelease.AddListener([id, from, carried](HoldableObject* released) {
        // Removed at the first release, whatever object it concerns, so the listener never acts on
        // a later one.
        if (Holder* h = from.get()) h->onRelease.RemoveListener(*id);
        HoldableObject* o = carried.get();
        if (!o || released != o) return;
        o->ReturnToStartPos();
        o->onInstallObject.Invoke();
    });
}

// One tick handles both legs of the trip, chosen by whether the holder's hands are full. It
// returns only Running or Failure; the usual end is the Failure that follows once `holdable` has
// been emptied.
TaskResult CarryBack::OnTick() {
    HoldableObject* o = holdable.Value().get();
    if (!o) return TaskResult::Failure;
    CharacterAI* a = ai.Value().get();
    Holder* holder = holder_.get();
    Character* figure = Figure();
    if (!a || !holder || !figure) return TaskResult::Failure;
    engine::NavAgent* agent = agent_.get();
    engine::Transform& body = a->transform();
    const float reach = reachDistance.Value();
    const float facing = facingAngle.Value();

    engine::Vector3 target;
    float d = 0;
    if (holder->IsHolding()) {
        // Hands full: the goal is the place where the object lay at the start, not where it is
        // now.
        target = o->StartTRSData().position;
        if (agent) agent->SetDestination(target);
        d = GroundDistance(body.position(), target);
        if (d < reach) {
            StopAgent(agent);
            if (Faces(body, target, facing)) {
                // A release already under way (or refused) is not this one: keep the object and
                // ask again next time.
                const bool wasPending = holder->IsReleasePending();
                holder->Release(true);
                // Only a release that went from not pending to pending through this very call is
                // followed up. Otherwise a listener would be tied to a release that somebody else
                // began.
                if (!wasPending && holder->IsReleasePending()) {
                    ReturnAtRelease(*holder, *o);
                    // Emptying the variable makes the next tick fail at its first check, which
                    // ends the task. The listener added above keeps its own reference and puts the
                    // object in place later.
                    holdable.SetValue(nullptr);
                }
            }
        }
    } else {
        target = o->transform().position();
        if (agent) agent->SetDestination(target);
        d = GroundDistance(target, body.position());
        if (d < reach) {
            StopAgent(agent);
            // Picking up needs both reach and facing. With the defaults, an object 0.8 away and 50
            // degrees aside stops the agent but is not taken; the turn below closes the angle over
            // the next ticks, and Hold is called once it is 30 or less.
            if (Faces(body, target, facing)) holder->Hold(o);
        }
    }

    Forbidder& canMove = figure->IsCanMove();
    if (d < reach) {
        StopAgent(agent);
        // Within reach the figure may not walk, so it turns on the spot. The ban is filed under
        // this task, and Allow must be given the same key to lift it.
        if (canMove.IsAllow()) canMove.Forbid(this);
        // Scaling by the frame time keeps the turning rate independent of the frame rate.
        TurnToward(body, Flatten(target - body.position()), engine::Time::deltaTime() * a->rotationSpeed);
    } else if (!canMove.IsAllow()) {
        canMove.Allow(this);
    }
    return TaskResult::Running;
}

void CarryBack::OnExit() {
    // The task can end while the ban is in force, for instance when the object disappears within
    // reach; without this the figure would stay unable to move.
    if (Character* figure = Figure()) figure->IsCanMove().Allow(this);
}

// --- ChaseVictim

engine::Vector3 ChaseVictim::Destination(const engine::Vector3& chaserPosition, float chaserSpeed,
                                         const engine::Vector3& victimPosition,
                                         const engine::Vector3& victimVelocity,
                                         const engine::Vector3& victimForward) {
    // The per-frame displacement is taken as a speed, as the guards have always chased: the lead
    // is small, so they run at about where the victim is.
    const engine::Vector3 estimate = victimForward * engine::Magnitude(victimVelocity);
    // For example, a victim running 5 units a second at 50 frames a second moves 0.1 per frame, so
    // it is led as if it ran 0.1 units a second. The direction comes from where it faces, not from
    // how it moves.
    return FirstOrderIntercept(chaserPosition, chaserSpeed, victimPosition, estimate);
}

void ChaseVictim::OnEnter() {
    engine::NavAgent* a = agent.Value().get();
    if (!a) return;
    // The agent's settings must be saved before the chase values overwrite them, as OnExit
    // restores from these fields.
    savedRepathRate = a->repathRate;
    savedEndReachedDistance = a->endReachedDistance;
    savedSlowdownTime = a->slowdownTime;
    a->repathRate = chaseRepathRate;
    a->endReachedDistance = chaseEndReachedDistance;
    a->slowdownTime = chaseSlowdownTime;
    const CharacterAI* guard = ai.Value().get();
    // Chasing uses the character's own move speed, replacing whatever speed an earlier task left
    // on the agent.
    if (const Character* c = guard ? guard->GetCharacter() : nullptr) a->maxSpeed = c->MoveSpeed();
}

TaskResult ChaseVictim::OnTick() {
    Character* v = victim.Value().get();
    if (!v) return TaskResult::Failure;
    CharacterAI* guard = ai.Value().get();
    engine::NavAgent* a = agent.Value().get();
    if (!guard || !a) return TaskResult::Failure;
    const engine::Vector3 victimPosition = v->transform().position();
    a->SetDestination(Destination(guard->transform().position(), a->maxSpeed, victimPosition, v->Velocity(),
                                  v->transform().forward()));
    // Hit is called on every tick within range, as this task keeps no pause between blows, and the
    // chase goes on afterwards.
    if (GroundDistance(victimPosition, transform().position()) < guard->hitDistance) guard->Hit();
    return TaskResult::Running;
}

void ChaseVictim::OnExit() {
    if (engine::NavAgent* a = agent.Value().get()) {
        a->repathRate = savedRepathRate;
        a->endReachedDistance = savedEndReachedDistance;
        a->slowdownTime = savedSlowdownTime;
        // Without this the agent would walk on to the last intercept point after the chase is
        // over.
        StopAgent(a);
    }
    // A later chase then needs a victim set anew; until that happens its OnTick fails.
    victim.SetValue(nullptr);
}

// --- PatrolSpline

void PatrolSpline::OnLoad() {
    engine::SplineMover* sm = splineMove.Value().get();
    if (!sm) {
        engine::Log::Error("PatrolSpline has no spline mover", &gameObject());
        return;
    }
    if (const CharacterAI* a = ai.Value().get()) sm->speed = a->patrolSpeed;
    sm->Rewind();
    // The path is read once at load and may be empty, which OnEnter treats as a guard that stands
    // still.
    path = sm->path;
    splineController = sm->GetComponent<SplineMoveController>();
    if (!splineController)
        engine::Log::Error(
            "no SplineMoveController on " + sm->gameObject().name + "; patrolling without node events",
            &gameObject());
}

void PatrolSpline::EnableController(bool enabled) {
    if (SplineMoveController* c = splineController.get()) c->setEnabled(enabled);
}

void PatrolSpline::StartSpline() {
    engine::SplineMover* sm = splineMove.Value().get();
    EnableController(true);
    if (sm) {
        // Ends what an earlier run left going, so that two sequences do not drive the mover
        // together.
        sm->StopAllCoroutines();
        sm->Run();
    }
    splineStarted = true;
}

void PatrolSpline::OnEnter() {
    engine::NavAgent* a = agent.Value().get();
    const CharacterAI* guard = ai.Value().get();
    const float speed = guard ? guard->patrolSpeed : 0;
    if (a) {
        // OnTick disables the agent once the spline takes over, and the walk to the start needs it
        // on.
        a->setEnabled(true);
        if (guard) a->maxSpeed = speed;
    }
    // Every entry begins again with the walk to the start point, even if the last patrol was
    // broken off midway.
    splineStarted = false;
    engine::SplineMover* sm = splineMove.Value().get();
    if (!sm) return;
    if (guard) sm->speed = speed;
    sm->moveOntoPathFirst = true;
    sm->reversed = false;
    if (!path) {
        // On first, so that the standing sequence the start begins plays its events.
        EnableController(true);
        sm->Run();
    }
}

TaskResult PatrolSpline::OnTick() {
    const engine::WaypointPath* p = path.get();
    engine::SplineMover* sm = splineMove.Value().get();
    // Nothing to do without a path, which OnEnter has dealt with, or once the spline is running.
    // The task never finishes by itself; it runs until the tree leaves it.
    if (!p || !sm || splineStarted || p->WaypointCount() == 0) return TaskResult::Running;
    const engine::Vector3 start = p->WaypointPosition(sm->StartWaypoint());
    if (GroundDistance(start, transform().position()) > arriveDistance) {
        if (engine::NavAgent* a = agent.Value().get()) a->SetDestination(start);
        return TaskResult::Running;
    }
    // The agent is switched off before the spline starts, since both would move the same figure.
    if (engine::NavAgent* a = agent.Value().get()) a->setEnabled(false);
    StartSpline();
    return TaskResult::Running;
}

void PatrolSpline::OnExit() {
    // The mover is stopped before the agent is enabled again, so the two never steer together.
    if (engine::SplineMover* sm = splineMove.Value().get()) sm->Stop();
    if (engine::NavAgent* a = agent.Value().get()) a->setEnabled(true);
    EnableController(false);
}

// --- Conditionals

TaskResult SeeCharacter::OnTick() {
    const CharacterAI* guard = ai.Value().get();
    if (guard) {
        for (const auto& seen : guard->SeeCharactersList()) {
            Character* c = seen.get();  // destroyed ones read as empty
            if (!c || c->GetControlType() != controlType || !HolderPasses(c->GetHolder(), holdCondition))
                continue;
            // The first match in the guard's list wins, and the search is repeated each tick, so
            // the victim can change while several characters are in view.
            victim.SetValue(c);
            memoryLeft = memoryTime.Value();
            break;
        }
    }
    const Character* v = victim.Value().get();
    // The carrying condition is checked again for a remembered victim, so one that no longer meets
    // it is dropped at once. With a memory of 2 seconds and ticks of 0.5, the sighting leaves 1.5,
    // four more ticks succeed at 1.5, 1, 0.5 and 0, and the fifth fails.
    if (memoryLeft >= 0 && v && HolderPasses(v->GetHolder(), holdCondition)) {
        memoryLeft -= engine::Time::deltaTime();
        return TaskResult::Success;
    }
    victim.SetValue(nullptr);
    // Below zero, the memory cannot accept a victim that another task puts into the shared
    // variable; a new sighting is needed.
    memoryLeft = -1;
    return TaskResult::Failure;
}

TaskResult VictimInHitRange::OnTick() {
    // The base check runs first because it refreshes the victim and its memory. A remembered
    // victim counts too, measured at its present position.
    if (SeeCharacter::OnTick() == TaskResult::Failure) return TaskResult::Failure;
    const Character* v = victim.Value().get();
    const CharacterAI* guard = ai.Value().get();
    if (!v || !guard) return TaskResult::Failure;
    // With a hitDistance of 2 and the default factor of 0.5, the victim must be nearer than 1.
    // Being too far fails the check but leaves the victim set.
    return GroundDistance(v->transform().position(), transform().position()) <
                   guard->hitDistance * hitRangeFactor
               ? TaskResult::Success
               : TaskResult::Failure;
}

TaskResult ObjectFreeOrHeldByMe::OnTick() {
    const HoldableObject* o = holdable.Value().get();
    if (!o) return TaskResult::Failure;
    if (!o->IsHolding()) return TaskResult::Success;
    const CharacterAI* guard = ai.Value().get();
    const Holder* mine = guard ? guard->GetHolder() : nullptr;
    // An object in another holder's hands fails, and so does any held object when the guard has no
    // holder.
    return mine && mine->HoldingObject() == o ? TaskResult::Success : TaskResult::Failure;
}

TaskResult CharacterIsHolding::OnTick() {
    const Character* c = character.Value().get();
    const Holder* h = c ? c->GetHolder() : nullptr;
    return h && h->IsHolding() ? TaskResult::Success : TaskResult::Failure;
}

// --- Actions

void ShootVictim::OnEnter() {
    // The shot is asked for once, on entry; OnTick only waits for the shooter to be ready again.
    if (Shooter* s = shooter.Value().get()) s->Shoot(character.Value().get());
}

TaskResult ShootVictim::OnTick() {
    const Shooter* s = shooter.Value().get();
    if (!s) return TaskResult::Failure;
    return s->IsCanShoot() ? TaskResult::Success : TaskResult::Running;
}

TaskResult RandomBool::OnTick() {
    // The toss is told through `result` alone. The task succeeds either way, so a tree must read
    // the variable to branch on it.
    result.SetValue(engine::Random::value() < 0.5f);
    return TaskResult::Success;
}

TaskResult SavePreferences::OnTick() {
    engine::PlayerPrefs::Save();
    return TaskResult::Success;
}

TaskResult DeleteAllPreferences::OnTick() {
    engine::PlayerPrefs::DeleteAll();
    return TaskResult::Success;
}

// The bodies are empty because these tasks offer no named operations, as WinPanel does; their data
// is listed in Fields. Tasks written wholly in the header are registered here too.
ENGINE_REGISTER(CarryBack) {}
ENGINE_REGISTER(ChaseVictim) {}
ENGINE_REGISTER(PatrolSpline) {}
ENGINE_REGISTER(SeeCharacter) {}
ENGINE_REGISTER(VictimInHitRange) {}
ENGINE_REGISTER(ObjectFreeOrHeldByMe) {}
ENGINE_REGISTER(CharacterIsHolding) {}
ENGINE_REGISTER(ShootVictim) {}
ENGINE_REGISTER(SucceedAtOnce) {}
ENGINE_REGISTER(RandomBool) {}
ENGINE_REGISTER(SavePreferences) {}
ENGINE_REGISTER(DeleteAllPreferences) {}
ENGINE_REGISTER(WaitForever) {}
ENGINE_REGISTER(CharacterActionStub) {}
ENGINE_REGISTER(SingleChildParent) {}
ENGINE_REGISTER(TreeReference) {}

// The quoted name is separate from the C++ type, so renaming a class does not change it.
ENGINE_SHARED_VARIABLE(Character, "SharedCharacter");
ENGINE_SHARED_VARIABLE(CharacterAI, "SharedCharacterAI");
ENGINE_SHARED_VARIABLE(FieldOfViewVisualization, "SharedFieldOfViewVisualization");
ENGINE_SHARED_VARIABLE(HoldableObject, "SharedHoldableObject");
ENGINE_SHARED_VARIABLE(Shooter, "SharedShooter");

}  // namespace game
