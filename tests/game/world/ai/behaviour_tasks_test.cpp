/*
 * Drives the guards' behaviour-tree tasks in small simulated worlds, either by ticking a whole
 * JSON tree or by calling a task's OnTick directly. A root task is wrapped by Document, put on a
 * guard by GuardWith, and loaded at the first tick; Stopped then switches the tree off so that the
 * test alone calls the task. Tests and tasks exchange data through tree variables: Victim is the
 * character to chase, ReturnObject the thing to carry back. Patrol and carry-back build on the
 * same floor and graph with fixtures of their own, and the closing tests load shipped trees and
 * settings. A tick is 0.02 s, so 50 ticks make a second.
 */
#include "game/world/ai/behaviour_tasks.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "engine/behaviour/tree_document.h"
#include "engine/core/log.h"
#include "engine/path/spline_mover.h"
#include "engine/path/waypoint_path.h"
#include "engine/prefs/player_prefs.h"
#include "engine/render/renderer.h"
#include "engine/time/random.h"
#include "game/world/ai/spline_move_controller.h"
#include "game/world/character/ground_plane.h"
#include "tests/engine/nav/nav_fixture.h"
#include "tests/game/world/ai/guard_fixture.h"
#include "tests/game/world/holding/holding_fixture.h"

namespace game::testing {
namespace {

using engine::Json;
using engine::TaskResult;

// Player puts its figures on this layer so that the guards' sight finds them; it has to agree with
// the layer the guards look for.
constexpr int kCharacterLayer = 8;

// The first task of type T in a walk of the tree from `t`.
template <class T>
T* FindTask(engine::Task* t) {
    // A null start gives null, so a tree that has no root yet can be passed in directly.
    if (!t) return nullptr;
    if (auto* found = dynamic_cast<T*>(t)) return found;
    // Only a ParentTask has children, so the walk ends at any other task. Children are searched in
    // order and depth first, which makes the result the earliest match in document order. The
    // pointer belongs to the tree and lasts no longer than it does.
    if (auto* parent = dynamic_cast<engine::ParentTask*>(t))
        for (int i = 0; i < parent->childCount(); ++i)
            if (T* found = FindTask<T>(&parent->child(i))) return found;
    return nullptr;
}

// Both variables are declared whatever the root is, so one wrapper serves the sight, chase and
// carry tasks alike.
Json Document(const Json& root) {
    return Json{
        {"type", "TreeDocument"},
        {"name", "Test"},
        {"variables", Json::array({Json{{"name", "Victim"}, {"type", "SharedCharacter"}},
                                   Json{{"name", "ReturnObject"}, {"type", "SharedHoldableObject"}}})},
        {"root", root}};
}

// Binds a task's field to the tree's Victim variable instead of a fixed value, so tasks that use
// it in one tree share the same character.
const Json kVictim = Json{{"var", "Victim"}};

// Guards on a baked 40 x 40 floor, with carriable objects and a player figure to chase.
class TaskScene : public HoldingScene<GuardSceneOn<stash::testing::NavTest>> {
  public:
    void SetUp() override {
        HoldingScene::SetUp();
        // The floor has to exist before BakeGraph, since the graph is baked from the geometry
        // present at that moment.
        Floor("Floor", 0, 0, 40, 40);
        BakeGraph();
    }
    // A guard running `root` (the tree loads at the first tick).
    Guard GuardWith(const Json& root, const Vector3& at = {0, 0, 0}, float heading = 0) {
        Guard g = PlaceGuard(at, heading);
        // The tree is set before the guard's first tick. Tests can therefore still add components
        // or set variables after this returns, and the tree finds them when it loads.
        g.ai->behaviourTree->tree = engine::TreeDocument::FromJson(Document(root));
        return g;
    }
    // The tree loaded and stopped, so the test calls the task itself.
    template <class T>
    T& Stopped(Guard& g) {
        // One tick is needed before the root can be searched, because the tree loads then.
        // Disabling it afterwards keeps the tree from running the task between the test's own
        // OnTick calls, while the guard's sight goes on working with each Tick.
        Tick();
        g.ai->behaviourTree->setEnabled(false);
        T* t = FindTask<T>(g.ai->behaviourTree->root());
        EXPECT_NE(t, nullptr);
        return *t;
    }
    // A player figure on the characters' layer, which guards see.
    Figure Player(const Vector3& at) {
        Figure f = MakeFigure(at);
        f.character->gameObject().setLayer(kCharacterLayer);
        // The sphere is centred 1 above the figure's origin with a radius of 0.4, so it spans
        // heights 0.6 to 1.4 and gives sight something to meet at body height.
        auto& body = f.character->gameObject().AddComponent<engine::SphereCollider>();
        body.setRadius(0.4f);
        body.setCenter({0, 1, 0});
        return f;
    }
    HoldableObject& Crate(const Vector3& at) { return Object("Crate", Kind("Crate"), at); }
};

// The default condition, "hold", accepts only a character who carries an object that was not
// installed at the start; the chase tree relies on that default.
Json See(const char* condition = "hold") {
    return Json{{"type", "SeeCharacter"}, {"victim", kVictim}, {"ai", "owner"}, {"holdCondition", condition}};
}

TEST_F(TaskScene, SeeCharacterChoosesByTheHoldConditionAndRemembersForTwoSeconds) {
    struct Case {
        const char* condition;
        const char* held;  // "nothing", "object", "installed" (an object placed at the start)
        bool seen;
    };
    // An object installed at the start counts as neither holding nor empty-handed: "hold" and
    // "notHold" both reject its carrier, and only "anyway" accepts it.
    const std::vector<Case> cases = {
        {"hold", "nothing", false},   {"hold", "object", true},      {"hold", "installed", false},
        {"notHold", "nothing", true}, {"notHold", "object", false},  {"notHold", "installed", false},
        {"anyway", "nothing", true},  {"anyway", "installed", true},
    };
    Figure player = Player({0, 0, 3});
    player.root().setRotation(engine::Euler(0, 180, 0));
    HoldableObject& crate = Crate({5, 0, 5});
    // Each case gets a fresh guard, since SeeCharacter remembers whom it chose and an earlier
    // success could otherwise leak into the next row. The player and the crate are shared by all
    // the rows.
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.condition) + " / " + c.held);
        Guard g = GuardWith(See(c.condition));
        auto& see = Stopped<SeeCharacter>(g);
        // The object left from the previous row is released first, and the installed flag is set
        // before the new hold, so the holder's state matches the row from the moment of the hold.
        if (player.holder->IsHolding()) player.holder->PerformRelease(true);
        crate.installedOnStart = std::string(c.held) == "installed";
        if (std::string(c.held) != "nothing") player.holder->PerformHold(&crate);
        // Twelve ticks are 0.24 s, just over the 0.2 s between two looks of the cone, so at least
        // one look falls after the hold changed.
        Tick(12);
        EXPECT_EQ(see.OnTick() == TaskResult::Success, c.seen);
        EXPECT_EQ(see.victim.Value().get(), c.seen ? player.character : nullptr);
        // Destruction takes effect with the following tick, so the old guard is gone before the
        // next row places another at the same spot.
        engine::Destroy(*g.root);
        Tick();
    }

    // Out of view, a carrier stays chosen for 2 s; one that drops its object is forgotten at once.
    crate.installedOnStart = false;
    // The last row of the table leaves the crate in the player's hands, so as a rule only its
    // installed flag changes here. The check keeps the setup right if the rows are reordered.
    if (!player.holder->IsHolding()) player.holder->PerformHold(&crate);
    Guard g = GuardWith(See());
    auto& see = Stopped<SeeCharacter>(g);
    Tick(12);
    ASSERT_EQ(see.OnTick(), TaskResult::Success);
    player.root().setPosition({0, 0, -3});  // behind the guard
    // Counts the ticks after which the task still succeeded. The limit of 200, or 4 s, keeps a
    // task that never forgets from looping for ever; the upper bound below then fails.
    int frames = 0;
    while (frames < 200) {
        Tick();
        if (see.OnTick() != TaskResult::Success) break;
        ++frames;
    }
    // The bounds admit 99 to 112 frames, 1.98 to 2.24 s. The spread comes from the memory starting
    // at the last look that saw the player, while the player moves at any point between two looks.
    EXPECT_GE(frames * 0.02f, 1.97f);  // the cone looks again every 0.2 s
    EXPECT_LE(frames * 0.02f, 2.25f);
    EXPECT_EQ(see.victim.Value().get(), nullptr);

    player.root().setPosition({0, 0, 3});
    Tick(12);
    ASSERT_EQ(see.OnTick(), TaskResult::Success);
    player.root().setPosition({0, 0, -3});
    Tick();
    // One tick out of view is far inside the 2 s, so this success comes from memory. It proves
    // that the failure after the release is due to the empty hands and not to the lost sight.
    ASSERT_EQ(see.OnTick(), TaskResult::Success);
    player.holder->PerformRelease(true);
    // No tick lies between the release and this call: the hold condition is tested again on each
    // update, even for a remembered victim.
    EXPECT_EQ(see.OnTick(), TaskResult::Failure);
    EXPECT_EQ(see.victim.Value().get(), nullptr);
}

TEST_F(TaskScene, VictimInHitRangeIsASeenVictimWithinHalfTheReach) {
    Figure player = Player({0, 0, 3});
    player.holder->PerformHold(&Crate({5, 0, 5}));
    Guard g = GuardWith(Json{{"type", "VictimInHitRange"}, {"victim", kVictim}, {"ai", "owner"}});
    auto& inRange = Stopped<VictimInHitRange>(g);
    // Pins the reach of 2 times the factor of 0.5, on which the distances below depend: 0.9 lies
    // inside 1.0 and 1.2 outside. If either setting changes, this stops the test before the table
    // misleads.
    ASSERT_EQ(g.ai->hitDistance * inRange.hitRangeFactor, 1.0f);
    for (const auto& [z, expected] : std::vector<std::pair<float, TaskResult>>{
             {3, TaskResult::Failure}, {0.9f, TaskResult::Success}, {1.2f, TaskResult::Failure}}) {
        SCOPED_TRACE(z);
        player.root().setPosition({0, 0, z});
        Tick(12);
        EXPECT_EQ(inRange.OnTick(), expected);
        // The victim is stored even when the answer is Failure for distance, so being out of range
        // is kept apart from seeing nobody.
        EXPECT_EQ(inRange.victim.Value().get(), player.character);
    }
    player.holder->PerformRelease(true);
    EXPECT_EQ(inRange.OnTick(), TaskResult::Failure);
}

TEST(ChaseDestination, ThePerFrameDisplacementLeadsAlongTheVictimsForward) {
    struct Case {
        const char* name;
        Vector3 victimVelocity, victimForward, expected;
    };
    // A chaser at the origin at 3.5 u/s; the victim 5 ahead.
    const std::vector<Case> cases = {
        {"standing", {0, 0, 0}, {1, 0, 0}, {0, 0, 5}},
        // 5 u/s at 50 frames a second is 0.1 a frame: the lead is a fiftieth of a true lead.
        {"running sideways", {0.1f, 0, 0}, {1, 0, 0}, {0.142915f, 0, 5}},
        {"only the length counts; the forward gives the way", {0, 0, -0.1f}, {1, 0, 0}, {0.142915f, 0, 5}},
        {"running away", {0, 0, 0.1f}, {0, 0, 1}, {0, 0, 5.147059f}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The expected leads solve for the meeting time t with a velocity of the given length
        // along the forward. Sideways, 25 + 0.01 t² = 12.25 t² gives t = 1.42916 and a lead of 0.1
        // t = 0.1429. Running away, t = 5 / (3.5 - 0.1) = 1.470588, which puts the target at
        // 5.147059.
        const Vector3 d =
            ChaseVictim::Destination({0, 0, 0}, 3.5f, {0, 0, 5}, c.victimVelocity, c.victimForward);
        EXPECT_NEAR(d.x, c.expected.x, 1e-4f);
        EXPECT_NEAR(d.y, c.expected.y, 1e-4f);
        EXPECT_NEAR(d.z, c.expected.z, 1e-4f);
    }
}

// The carriers' chase: see a player with an object, chase it, else wait.
Json ChaseTree() {
    // The selector tries the sequence first and falls back to waiting. With "abort" set to "both",
    // a change in what SeeCharacter answers can break into the wait to start a chase, and can also
    // end a chase that is running.
    return Json{{"type", "Selector"},
                {"children", Json::array({Json{{"type", "Sequence"},
                                               {"abort", "both"},
                                               {"children", Json::array({See(), Json{{"type", "ChaseVictim"},
                                                                                     {"victim", kVictim},
                                                                                     {"agent", "owner"},
                                                                                     {"ai", "owner"}}})}},
                                          Json{{"type", "WaitForever"}}})}};
}

TEST_F(TaskScene, AChaseSwapsTheAgentsSettingsTintsTheConeAndStopsTheAgentWhenAborted) {
    Figure player = Player({0, 0, 4});
    player.root().setRotation(engine::Euler(0, 180, 0));
    HoldableObject& crate = Crate({5, 0, 5});
    player.holder->PerformHold(&crate);
    Guard g = GuardWith(ChaseTree());
    engine::NavAgent& agent = *g.ai->GetAgent();
    // These three values differ from the ones a chase uses, 0.1, 0.1 and 0, so the checks can tell
    // a real swap and a real restoration from settings that were never touched.
    agent.repathRate = 0.7f;
    agent.endReachedDistance = 0.3f;
    agent.slowdownTime = 0.4f;
    // Reads the colour from the cone's material at each call, so the same helper serves during the
    // chase and after it.
    const auto tint = [&] {
        return g.ai->fieldOfViewVisualization->GetComponent<engine::Renderer>()->material()->GetColor(
            "_Color");
    };
    ASSERT_TRUE(TickUntil([&] { return g.ai->behaviourTree->HasActiveTask<ChaseVictim>(); }, 30));
    EXPECT_EQ(agent.repathRate, 0.1f);
    EXPECT_EQ(agent.endReachedDistance, 0.1f);
    EXPECT_EQ(agent.slowdownTime, 0.0f);
    EXPECT_EQ(agent.maxSpeed, g.character->MoveSpeed());
    EXPECT_LT(GroundDistance(agent.destination(), player.root().position()), 0.01f);
    EXPECT_FALSE(g.ai->IsHitting());  // 4 away, beyond the reach of 2
    Tick();
    EXPECT_TRUE(g.ai->ShowsChasing());
    EXPECT_EQ(tint(), g.ai->colorSeePlayer);

    // A victim cleared by another task fails the chase at its next update.
    auto* chase = g.ai->behaviourTree->FindActiveTask<ChaseVictim>();
    // The cast gives the null a Character pointer type, which a bare nullptr would not supply to
    // SetVariable. The task is then called directly, before a tick lets SeeCharacter fill the
    // variable again.
    g.ai->behaviourTree->SetVariable(CharacterAI::kVictim, static_cast<Character*>(nullptr));
    EXPECT_EQ(chase->OnTick(), TaskResult::Failure);
    // The victim is put back so that the abort below can only come from the dropped object.
    g.ai->behaviourTree->SetVariable(CharacterAI::kVictim, player.character);

    // Dropping the object aborts the chase: the agent's own settings come back and it stops.
    player.holder->PerformRelease(true);
    Tick();
    EXPECT_FALSE(g.ai->behaviourTree->HasActiveTask<ChaseVictim>());
    EXPECT_EQ(agent.repathRate, 0.7f);
    EXPECT_EQ(agent.endReachedDistance, 0.3f);
    EXPECT_EQ(agent.slowdownTime, 0.4f);
    // A stopped agent is one whose destination is its own position; a destination left at the
    // player would have it walk on after the abort.
    EXPECT_LT(GroundDistance(agent.destination(), agent.position()), 0.01f);
    EXPECT_EQ(g.ai->behaviourTree->Variable<Character*>(CharacterAI::kVictim), nullptr);
    Tick();
    EXPECT_FALSE(g.ai->ShowsChasing());
    EXPECT_EQ(tint(), g.ai->colorNotSeePlayer);
}

TEST_F(TaskScene, AChasedVictimWithinReachIsStruck) {
    Figure player = Player({0, 0, 1.5f});
    player.holder->PerformHold(&Crate({5, 0, 5}));
    Guard g = GuardWith(ChaseTree());
    ASSERT_TRUE(TickUntil([&] { return g.ai->behaviourTree->HasActiveTask<ChaseVictim>(); }, 30));
    // At 1.5 the victim is inside the reach of 2, and the blow has already begun when the chase is
    // first found active, with no extra tick.
    EXPECT_TRUE(g.ai->IsHitting());
    EXPECT_EQ(g.ai->HitVictim(), player.character);
}

class PatrolTest : public TaskScene {
  public:
    // A path of three waypoints from (0, 0, 0) to (4, 0, 4) with a mover (and a controller) on
    // the guard, and the patrol as its tree.
    Guard PatrolGuard(const Vector3& at, bool controller, int startIndex = 0) {
        // The waypoints are children of the path's transform, and the order of creation is the
        // order of the route. The path is an object of its own, so a test that builds several
        // guards has to destroy it separately.
        auto& p = GameObject::Create("Path").AddComponent<engine::WaypointPath>();
        for (const Vector3& w : {Vector3{0, 0, 0}, Vector3{0, 0, 4}, Vector3{4, 0, 4}})
            GameObject::Create("W", p.transform()).transform().setPosition(w);
        path = &p;
        Guard g = GuardWith(
            Json{{"type", "PatrolSpline"}, {"ai", "owner"}, {"splineMove", "owner"}, {"agent", "owner"}}, at);
        // The mover and the controller are added after GuardWith but before the first tick, in
        // time for the patrol to find them on its owner when the tree loads.
        mover = &g.root->AddComponent<engine::SplineMover>();
        mover->path = &p;
        mover->loopMode = engine::LoopMode::PingPong;
        mover->startIndex = startIndex;
        if (controller) {
            this->controller = &g.root->AddComponent<SplineMoveController>();
            this->controller->spMove = mover;
            // The controller starts disabled so that a test can see the patrol switch it on at the
            // hand-over and off again at the end.
            this->controller->setEnabled(false);
        }
        return g;
    }
    engine::WaypointPath* path = nullptr;
    engine::SplineMover* mover = nullptr;
    SplineMoveController* controller = nullptr;
};

TEST_F(PatrolTest, AGuardFarFromItsPathWalksThereAndHandsOverWithinHalfAUnit) {
    for (int startIndex : {0, 7}) {  // a start outside the path begins at waypoint 0
        SCOPED_TRACE(startIndex);
        Guard g = PatrolGuard({8, 0, -4}, true, startIndex);
        Tick();
        auto* patrol = g.ai->behaviourTree->FindActiveTask<PatrolSpline>();
        ASSERT_NE(patrol, nullptr);
        // The guard starts about 8.9 from waypoint 0, the length of (8, -4), so it must walk on
        // the agent first. The 1000 ticks allow 20 s for that.
        ASSERT_TRUE(TickUntil([&] { return patrol->splineStarted; }, 1000));
        EXPECT_LE(GroundDistance(g.transform().position(), path->WaypointPosition(0)), 0.5f);
        EXPECT_GT(GroundDistance(g.transform().position(), path->WaypointPosition(0)),
                  0.3f);  // handed over early
        // Agent and mover would both move the guard, so only one may act at a time: the agent goes
        // off as the spline starts and comes back when the patrol ends.
        EXPECT_FALSE(g.ai->GetAgent()->IsActiveAndEnabled());
        EXPECT_TRUE(controller->enabled());
        EXPECT_TRUE(mover->IsStarted());
        Tick(50);
        EXPECT_GT(g.transform().position().z, 1.0f);  // along the spline toward waypoint 1

        // Disabling the tree ends its running task within this call, so the clean-up is checked
        // without a tick in between.
        g.ai->behaviourTree->setEnabled(false);  // the patrol ends
        EXPECT_FALSE(mover->IsStarted());
        EXPECT_TRUE(g.ai->GetAgent()->enabled());
        EXPECT_FALSE(controller->enabled());
        engine::Destroy(*g.root);
        engine::Destroy(path->gameObject());
        Tick();
    }
}

TEST_F(PatrolTest, WithoutAControllerThePatrolLogsOnceAndRunsWithoutNodeEvents) {
    engine::LogCapture log;
    Guard g = PatrolGuard({0, 0, 0}, false);
    Tick(3);
    // Three ticks give the patrol several updates, so a count of one shows that the error is not
    // repeated with each of them.
    EXPECT_EQ(log.Count(engine::LogLevel::Error), 1u);
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "no SplineMoveController"));
    Tick(50);
    EXPECT_TRUE(mover->IsStarted());
    EXPECT_GT(g.transform().position().z, 1.0f);
}

// A guard asked to carry a crate back to where it lay at the start, 6 ahead.
class CarryBackTest : public TaskScene {
  public:
    void SetUp() override {
        TaskScene::SetUp();
        crate = &Crate(start);
        // The crate is created at its starting place and only then moved, since the place of
        // creation is where CarryBack has to return it.
        crate->transform().setPosition(dropped);
        crate->onInstallObject.AddListener([this] { ++installs; });
        guard = GuardWith(Json{{"type", "CarryBack"},
                               {"holdable", {{"var", "ReturnObject"}}},
                               {"ai", "owner"},
                               {"reachDistance", 1.0},
                               {"facingAngle", 30.0}});
        guard.ai->behaviourTree->SetVariable("ReturnObject", crate);
    }
    int PickUps() const {
        int n = 0;
        // The holder is compared as well as the event name, so a pick-up by another figure is not
        // counted as the guard's.
        for (const auto& e : raised) n += e.name == Events::OnGetObject && e.holder.get() == holder() ? 1 : 0;
        return n;
    }
    Holder* holder() const { return guard.ai->GetHolder(); }
    HoldableObject* ReturnObject() const {
        return guard.ai->behaviourTree->Variable<HoldableObject*>("ReturnObject");
    }
    bool CanMove() const { return guard.character->IsCanMove().IsAllow(); }

    const Vector3 start{0, 0, 6}, dropped{3, 0, 2};
    HoldableObject* crate = nullptr;
    Guard guard;
    int installs = 0;
};

TEST_F(CarryBackTest, WalksPicksUpOnceCarriesToTheStartPutsItDownThenFails) {
    ASSERT_TRUE(TickUntil([&] { return holder()->IsHolding(); }, 1000)) << "never picked up";
    EXPECT_EQ(PickUps(), 1);
    EXPECT_EQ(holder()->HoldingObject(), crate);
    EXPECT_LT(GroundDistance(guard.transform().position(), dropped), 1.0f);
    // ReturnObject becomes null when the task lets go, while the holder can still be holding until
    // the release has finished. That is why the two are awaited one after the other.
    ASSERT_TRUE(TickUntil([&] { return ReturnObject() == nullptr; }, 1500)) << "never let go";
    EXPECT_LT(GroundDistance(guard.transform().position(), start), 1.0f);
    ASSERT_TRUE(TickUntil([&] { return !holder()->IsHolding(); }, 200));
    EXPECT_EQ(installs, 1);
    // The guard only has to come within 1 of the start, yet the crate ends exactly on it:
    // installing sets its position instead of leaving it where the guard put it down.
    EXPECT_LT(GroundDistance(crate->transform().position(), start), 1e-4f);
    EXPECT_TRUE(crate->GetPhysicsBody()->isKinematic());
    EXPECT_EQ(holder()->onRelease.listenerCount(), 1);  // the AI's own; the one-shot is gone
    Tick();
    // With ReturnObject null the task has nothing to carry and fails, which also has to leave the
    // guard free to move.
    EXPECT_FALSE(guard.ai->behaviourTree->HasActiveTask<CarryBack>());  // fails at once now
    EXPECT_TRUE(CanMove());
    EXPECT_EQ(PickUps(), 1);
}

TEST_F(CarryBackTest, ThirtyUpdatesInReachGiveOnePickUp) {
    // At 0.8 the crate is inside the reach of 1 from the first update, so a task that asked for
    // the hold on each update would show up as more than one pick-up.
    crate->transform().setPosition({0, 0, 0.8f});
    Tick(30);
    EXPECT_EQ(PickUps(), 1);
    EXPECT_EQ(holder()->HoldingObject(), crate);
}

TEST_F(CarryBackTest, ARefusedReleaseKeepsTheObjectAndAnotherReleaseLeavesItAlone) {
    crate->transform().setPosition({0, 0, 0.8f});
    // A hold is pending for a while after it begins. The listener count is taken once it has
    // settled, so that it serves as a steady baseline.
    ASSERT_TRUE(TickUntil([&] { return holder()->IsHolding() && !holder()->IsHoldPending(); }, 200));
    const int listeners = holder()->onRelease.listenerCount();
    const int other = 0;
    // The address of the local serves as the key of this veto, so the same address has to be
    // passed to Allow later to lift it.
    holder()->IsCanRelease().Forbid(&other);
    ASSERT_TRUE(TickUntil([&] { return GroundDistance(guard.transform().position(), start) < 1; }, 500));
    Tick(30);
    EXPECT_EQ(ReturnObject(), crate);
    // Thirty refused updates must not add a listener each; otherwise one later release would run
    // the install step many times.
    EXPECT_EQ(holder()->onRelease.listenerCount(), listeners);
    EXPECT_FALSE(CanMove());  // in reach: the task holds the figure still

    holder()->IsCanRelease().Allow(&other);
    ASSERT_TRUE(TickUntil([&] { return ReturnObject() == nullptr; }, 100));
    EXPECT_EQ(holder()->onRelease.listenerCount(), listeners + 1);
    // The next release is of another object: o stays where it is, and the listener is gone.
    HoldableObject& ball = Object("Ball", Kind("Ball"), {9, 0, 9});
    // The event is raised by hand with a different object while the one-shot listener waits. The
    // listener has to remove itself without installing the crate, or a later release would trigger
    // it again.
    holder()->onRelease.Invoke(&ball);
    EXPECT_EQ(installs, 0);
    EXPECT_EQ(holder()->onRelease.listenerCount(), listeners);
}

TEST_F(CarryBackTest, AnAbortGivesTheFigureBackItsMoves) {
    crate->transform().setPosition({0, 0, 0.8f});
    Tick(5);
    // The guard stands still because the task forbids its moves while the crate is in reach.
    // Ending the task has to lift that, or the guard would stay rooted after an abort.
    ASSERT_FALSE(CanMove());
    guard.ai->behaviourTree->setEnabled(false);
    EXPECT_TRUE(CanMove());
}

// The shipped carriable objects cut the graph round themselves, widened by the figures' radius,
// so a guard's path toward one ends short of it; in a corner, the two walls' margins add to
// that. The shipped reach must still take an object from wherever it can lie.
class CornerCarryBackTest : public HoldingScene<GuardSceneOn<stash::testing::NavTest>> {
  public:
    void SetUp() override {
        HoldingScene::SetUp();
        Floor("Floor", 0, 0, 40, 40);
        // The inner faces of the two walls lie at x = -5 and z = -5. They are built before the
        // bake so that their margins are cut out of the graph.
        Wall({-5.25f, 1, 0}, {0.5f, 2, 12});
        Wall({0, 1, -5.25f}, {12, 2, 0.5f});
        BakeGraph();
    }
    // The carry-back reach of the shipped patrol tree.
    static float ShippedReach() {
        auto document = engine::Resources::Load<engine::TreeDocument>("Behaviours/Patrol");
        // The cast only meets FindTask's parameter type; nothing is changed in the loaded
        // document. A tree without the task gives 0, which the test rejects before using it.
        auto* task = FindTask<CarryBack>(const_cast<engine::Task*>(&document->root()));
        return task ? task->reachDistance.Value() : 0.0f;
    }
};

TEST_F(CornerCarryBackTest, TheShippedReachTakesAShippedObjectFromACornerAtAnyTurn) {
    const float reach = ShippedReach();
    ASSERT_GT(reach, 0.0f);
    for (const char* kind : {"Ball", "Barrel", "Crate"}) {
        for (float yaw : {0.0f, 30.0f, 45.0f}) {
            SCOPED_TRACE(std::string(kind) + " turned " + std::to_string(yaw));
            const Vector3 start{2, 0, 2};
            auto prefab = engine::Resources::Load<engine::Prefab>(std::string("Holdables/") + kind);
            ASSERT_NE(prefab, nullptr);
            GameObject& o = engine::Instantiate(*prefab, start, engine::Euler(0, 0, 0));
            auto* object = o.GetComponent<HoldableObject>();
            object->Init();
            // Against both walls, as a blow can leave it.
            o.transform().SetPositionAndRotation({-4.55f, 0, -4.55f}, engine::Euler(0, yaw, 0));
            Guard guard = PlaceGuard({1, 0, -1}, -90);
            guard.ai->behaviourTree->tree = engine::TreeDocument::FromJson(
                Document(Json{{"type", "CarryBack"},
                              {"holdable", {{"var", "ReturnObject"}}},
                              {"ai", "owner"},
                              {"reachDistance", reach},
                              {"facingAngle", 30.0}}));
            guard.ai->behaviourTree->SetVariable("ReturnObject", object);
            EXPECT_TRUE(TickUntil([&] { return guard.ai->GetHolder()->HoldingObject() == object; }, 600))
                << "never picked up; the guard stops "
                << GroundDistance(guard.transform().position(), o.transform().position()) << " from it";
            // Guard and object are both removed before the next of the nine combinations, so
            // neither blocks the path nor is picked up by mistake.
            engine::Destroy(guard.root);
            engine::Destroy(&o);
            Tick();
        }
    }
}

class SmallTaskTest : public stash::testing::WorldTest {};

TEST_F(SmallTaskTest, TheSmallTasksAnswerAsTheyShould) {
    stash::testing::TempDir dir;
    // The preferences are opened in a temporary folder, so the wipe further down cannot touch real
    // ones.
    engine::PlayerPrefs::Open(dir.path() / "prefs.json");
    engine::PlayerPrefs::SetInt("Coins", 120);
    engine::PlayerPrefs::SetString("Shop", "bought");

    RandomBool coin;
    engine::Random::InitState(7);
    std::vector<bool> expected;
    for (int i = 0; i < 8; ++i) expected.push_back(engine::Random::value() < 0.5f);
    // Seeding again with the same number replays the same draws. The lists agree only if each
    // OnTick takes exactly one value and answers true below 0.5.
    engine::Random::InitState(7);
    std::vector<bool> got;
    for (int i = 0; i < 8; ++i) {
        EXPECT_EQ(coin.OnTick(), TaskResult::Success);
        got.push_back(coin.result.Value());
    }
    EXPECT_EQ(got, expected);

    SavePreferences save;
    EXPECT_EQ(save.OnTick(), TaskResult::Success);
    // Saving has to come before the wipe, so that there are stored values to write and then to
    // delete.
    EXPECT_FALSE(engine::PlayerPrefs::IsDirty());
    ASSERT_TRUE(std::filesystem::exists(dir.path() / "prefs.json"));

    DeleteAllPreferences wipe;
    EXPECT_EQ(wipe.OnTick(), TaskResult::Success);
    EXPECT_FALSE(engine::PlayerPrefs::HasKey("Coins"));
    EXPECT_FALSE(engine::PlayerPrefs::HasKey("Shop"));

    WaitForever wait;
    SucceedAtOnce succeed;
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(wait.OnTick(), TaskResult::Running);
        EXPECT_EQ(succeed.OnTick(), TaskResult::Success);
    }
}

TEST_F(SmallTaskTest, ASingleChildParentTakesOneChildAndATreeReferenceInlinesItsTrees) {
    const Json one =
        Json{{"type", "SingleChildParent"}, {"children", Json::array({Json{{"type", "WaitForever"}}})}};
    EXPECT_NO_THROW(engine::TreeDocument::FromJson(Document(one)));
    Json two = one;
    two["children"].push_back(Json{{"type", "SucceedAtOnce"}});
    // The exception is caught by hand because its text matters too: it has to name the document,
    // so that a faulty tree can be traced to its source.
    try {
        engine::TreeDocument::FromJson(Document(two), "Two.json");
        ADD_FAILURE() << "a second child was taken";
    } catch (const engine::DataError& e) {
        EXPECT_NE(std::string(e.what()).find("Two.json"), std::string::npos) << e.what();
    }
    const Json reference = Json{{"type", "TreeReference"}, {"trees", Json::array({"Behaviours/Guard"})}};
    EXPECT_NO_THROW(engine::TreeDocument::FromJson(Document(reference)));
}

}  // namespace
}  // namespace game::testing

namespace game::testing {
namespace {

// The guards' shipped trees and node settings load, declare what the game reads, and patrol.
TEST_F(SmallTaskTest, TheShippedTreesAndNodeSettingsLoad) {
    const struct {
        const char* path;
        // Tells whether the tree has to declare ReturnObject; the comparison below works both
        // ways, so the chase tree must not declare it.
        bool carries;
    } trees[] = {{"Behaviours/Patrol", true}, {"Behaviours/Chase", false}, {"Behaviours/Rifle", true}};
    for (const auto& t : trees) {
        SCOPED_TRACE(t.path);
        auto document = engine::Resources::Load<engine::TreeDocument>(t.path);
        ASSERT_NE(document, nullptr);
        EXPECT_NE(document->FindVariable(CharacterAI::kVictim), nullptr);
        EXPECT_EQ(document->FindVariable("ReturnObject") != nullptr, t.carries);
        EXPECT_NE(FindTask<PatrolSpline>(const_cast<engine::Task*>(&document->root())), nullptr);
        // A shipped tree holding this task would erase the player's stored preferences in the
        // middle of a game.
        EXPECT_EQ(FindTask<DeleteAllPreferences>(const_cast<engine::Task*>(&document->root())), nullptr);
    }
    for (const char* path : {"SplineNodes/Wait", "SplineNodes/LookAround", "SplineNodes/EverySecondPass"}) {
        SCOPED_TRACE(path);
        auto settings = engine::Resources::Load<SplineNodeSettings>(path);
        ASSERT_NE(settings, nullptr);
        EXPECT_FALSE(settings->events.empty());
    }
}

}  // namespace
}  // namespace game::testing
