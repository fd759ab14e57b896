/*
 * Plays lists of events on a guard whenever a waypoint event of its mover fires. Init copies each
 * settings asset and binds it to the waypoint event of its index; that event then starts RunEvents
 * as a coroutine on the controller, which awaits the events one by one. Waits and turns hold the
 * guard by pausing the mover and resuming it afterwards. Without waypoints, StandingSequence
 * invokes the same waypoint events itself and uses the mover's pause to tell when an entry is
 * still playing.
 */
#include "game/world/ai/spline_move_controller.h"

#include <algorithm>
#include <string>

#include "engine/core/log.h"
#include "engine/data/asset_copy.h"
#include "engine/data/registry.h"
#include "engine/math/math.h"
#include "engine/time/random.h"
#include "engine/time/time.h"
#include "game/world/ai/character_ai.h"

namespace game {

using engine::Quaternion;
using engine::Routine;
using engine::Vector3;

void SplineEvent::Bind(SplineMoveController* controller, engine::SplineMover* mover, int node) {
    moveController = controller;
    sm = mover;
    nodeIndex = node;
}

Routine SplineEventWait::Execute(std::function<void(bool)>) {
    SplineMoveController* controller = moveController.get();
    engine::SplineMover* mover = sm.get();
    if (!controller || !mover) co_return;
    mover->Pause();
    const Quaternion facing = controller->transform().rotation();
    float elapsed = 0;
    while (elapsed < waitTime) {
        elapsed += engine::Time::deltaTime();
        // Repeated every frame, so that a Resume from elsewhere cannot set the guard moving before
        // the wait is over.
        mover->Pause();
        controller->transform().setRotation(facing);
        co_await engine::NextFrame{};
    }
    mover->Resume();
}

Routine SplineEventRotate::Execute(std::function<void(bool)>) {
    SplineMoveController* controller = moveController.get();
    engine::SplineMover* mover = sm.get();
    if (!controller || !mover) co_return;
    mover->Pause();
    const Vector3 start = controller->transform().forward();
    // Each step turns the starting direction afresh, so no error builds up over the frames. With
    // angle 45 and a linear curve, t = 0.5 gives 22.5 degrees from the start.
    auto turn = [&](float t) {
        const Vector3 f = engine::AngleAxis(curve.Evaluate(t) * angle, engine::Vec3::up) * start;
        controller->transform().setRotation(engine::LookRotation(f, engine::Vec3::up));
    };
    float elapsed = 0;
    while (elapsed < waitTime) {
        mover->Pause();
        elapsed += engine::Time::deltaTime();
        turn(std::min(elapsed / waitTime, 1.0f));
        co_await engine::NextFrame{};
    }
    // With a waitTime of 0 the loop never runs, and this makes the whole turn at once.
    turn(1);
    mover->Resume();
}

Routine SplineEventChance::Execute(std::function<void(bool)> result) {
    if (result) result(engine::Random::value() < chance);
    co_return;
}

Routine SplineEventEveryNth::Execute(std::function<void(bool)> result) {
    if (!result) co_return;
    ++passCount;
    // With period 2, passes 1 and 3 end the list while 2 and 4 let it go on. The zero test comes
    // first because a remainder by zero is undefined.
    result(period != 0 && passCount % period == 0);
    co_return;
}

void SplineNodeSettings::Bind(SplineMoveController* moveController, engine::SplineMover* mover, int node) {
    controller = moveController;
    sm = mover;
    nodeIndex = node;

    // At an end of a ping-pong path the guard looks along the path's last leg, away from its
    // neighbour; a lone waypoint has no neighbour and leaves the facing alone.
    const engine::WaypointPath* path = mover->path.get();
    const int count = path ? path->WaypointCount() : 0;
    if (count >= 2 && mover->loopMode == engine::LoopMode::PingPong && (node == 0 || node == count - 1)) {
        const Vector3 p = path->WaypointPosition(node);
        const Vector3 o = path->WaypointPosition(node == 0 ? 1 : count - 2);
        const Vector3 flat{p.x - o.x, 0, p.z - o.z};
        // Waypoints at the same spot or straight above each other leave no flat direction to look
        // along, so the facing stays. The limit is on the squared length: about 0.00001 units.
        if (engine::SqrMagnitude(flat) > 1e-10f)
            moveController->transform().setRotation(engine::LookRotation(flat, engine::Vec3::up));
    }

    for (auto& event : events)
        if (event) event->Bind(moveController, mover, node);

    engine::Log::Info(
        "Try to add listener sm.events count = " + std::to_string(mover->waypointEvents.size()) +
            " nodeIndex= " + std::to_string(node),
        moveController);
    // The routine runs on the controller, not on this asset, so the controller's StopAllCoroutines
    // ends it too.
    mover->WaypointEvent(node).AddListener(*moveController, [this] {
        SplineMoveController* c = controller.get();
        if (c && c->enabled()) c->StartCoroutine(RunEvents());
    });
}

Routine SplineNodeSettings::RunEvents() {
    for (size_t i = 0; i < events.size(); ++i) {
        if (!events[i]) continue;
        bool goOn = true;
        // Events that never call back, such as a wait or a turn, leave goOn true. The reference
        // stays valid because this routine's frame outlives the awaited event.
        co_await events[i]->Execute([&goOn](bool result) { goOn = result; });
        if (!goOn) co_return;
    }
}

void SplineMoveController::Init() {
    // A second pass would add the listeners again and bind copies of the copies.
    if (initialized) return;
    engine::SplineMover* mover = spMove.get();
    if (!mover) {
        engine::Log::Error("no spline mover to control", this);
        return;
    }
    initialRotation = transform().rotation();

    mover->onStarted.AddListener(*this, [this] { StopAllCoroutines(); });
    mover->onStopped.AddListener(*this, [this] { StopAllCoroutines(); });

    const engine::WaypointPath* path = mover->path.get();
    const int waypoints = path ? path->WaypointCount() : 0;
    if (waypoints == 0) {
        if (splineEvents.empty()) return;
        // StandingSequence fires events by list position, so the designer's indices are replaced:
        // three entries become 0, 1 and 2.
        for (size_t i = 0; i < splineEvents.size(); ++i) splineEvents[i].nodeIndex = static_cast<int>(i);
        // Added after the listener that stops all routines; run the other way round, that one
        // would stop the sequence just started.
        mover->onStarted.AddListener(*this, [this] { StartCoroutine(StandingSequence()); });
    }

    const size_t wanted = path ? static_cast<size_t>(waypoints) : splineEvents.size() + 1;
    while (mover->waypointEvents.size() < wanted) mover->waypointEvents.emplace_back();

    // Growing the list on a bad index would bind to a waypoint that never fires.
    const int eventCount = static_cast<int>(mover->waypointEvents.size());
    for (auto& entry : splineEvents) {
        if (entry.nodeIndex < 0 || entry.nodeIndex >= eventCount) {
            engine::Log::Error("nodeIndex " + std::to_string(entry.nodeIndex) + " of " + gameObject().name +
                                   " is outside its " + std::to_string(eventCount) +
                                   " waypoint events; skipped",
                               this);
            continue;
        }
        if (!entry.nodeSettings) continue;
        // The copy has to come before Bind, which stores this guard's controller and mover in the
        // settings and captures their address in the listener.
        entry.nodeSettings = engine::CopyAsset(*entry.nodeSettings);
        entry.nodeSettings->Bind(this, mover, entry.nodeIndex);
    }
    initialized = true;
}

Routine SplineMoveController::StandingSequence() {
    engine::Transform& body = transform();
    // Each frame covers a share of the angle left, for example a tenth at speed 5 and 0.02
    // seconds, so the turn only creeps toward its goal. The tolerance ends it, and the exact
    // rotation is set after the loop.
    while (engine::Angle(body.rotation(), initialRotation) > 0.2f) {
        const Character* character = characterAI ? characterAI->GetCharacter() : nullptr;
        const float speed = character ? character->RotationSpeed() : 0;
        // No turning speed would wait for ever; it snaps back instead.
        if (speed <= 0) break;
        body.setRotation(engine::Lerp(body.rotation(), initialRotation,
                                      engine::Clamp01(speed * engine::Time::deltaTime())));
        co_await engine::NextFrame{};
    }
    body.setRotation(initialRotation);
    // A pause left over from a wait that was stopped halfway could otherwise hold the loop below
    // for ever.
    if (spMove) spMove->Resume();
    for (;;) {
        for (size_t i = 0; i < splineEvents.size(); ++i) {
            // Looked up again for each entry, since the mover may be destroyed while the sequence
            // waits.
            engine::SplineMover* mover = spMove.get();
            if (!mover) co_return;
            mover->WaypointEvent(static_cast<int>(i)).Invoke();
            while (spMove && spMove->IsPaused()) co_await engine::NextFrame{};
        }
        // Gives up at least one frame per round; entries that never pause the mover would
        // otherwise spin here without end.
        co_await engine::NextFrame{};
    }
}

}  // namespace game

using game::SplineEventChance;
using game::SplineEventEveryNth;
using game::SplineEventRotate;
using game::SplineEventWait;
using game::SplineMoveController;
using game::SplineNodeSettings;
ENGINE_REGISTER(SplineMoveController) {}
ENGINE_REGISTER(SplineNodeSettings) {}
ENGINE_REGISTER(SplineEventWait) {}
ENGINE_REGISTER(SplineEventRotate) {}
ENGINE_REGISTER(SplineEventChance) {}
ENGINE_REGISTER(SplineEventEveryNth) {}
