/*
 * Steers agents over small graphs baked from floors and boxes, stepping the world tick by tick and
 * reading back velocity, position and path state. Most tests take one course: the fixture bakes a
 * walled floor, an agent is created and given a destination, and ticks run for a set count or
 * until a condition holds within a limit. Geometry has to stand before the bake, and the motion a
 * destination causes shows only after ticks have run. One tick is 0.02 seconds, which the speed
 * and timing bounds rely on.
 */
#include <gtest/gtest.h>

#include "engine/behaviour/shared_variable.h"
#include "nav_fixture.h"

namespace stash::testing {
namespace {

using engine::NavAgent;
using engine::Vector3;

class AgentTest : public NavTest {
  protected:
    void SetUp() override {
        NavTest::SetUp();
        Floor("Floor", 0, 0, 30, 30);
        // The wall covers x from -6 to 6 and z from -0.5 to 0.5. A walk along x = 0 must go round
        // one of its ends, while walks at z = -6 or -8 pass clear of it.
        Box("Wall", {0, 1, 0}, {12, 2, 1});
        BakeGraph();
    }
};

TEST_F(AgentTest, WalksAroundAWallAndReachesTheEndOfItsPath) {
    auto& agent = Agent("Walker", {0, 0, -5});
    agent.maxSpeed = 4;
    EXPECT_TRUE(agent.IsOnNavMesh());
    ASSERT_TRUE(agent.SetDestination({0, 0, 5}));
    EXPECT_TRUE(agent.pathPending());
    Tick();
    EXPECT_FALSE(agent.pathPending());
    // The straight line to the goal is 10 units, so a larger value shows that the distance is
    // measured along the path round the wall.
    EXPECT_GT(agent.remainingDistance(), 10.5f);
    float fastest = 0;
    Vector3 heading(0);
    ASSERT_TRUE(TickUntil(
        [&] {
            fastest = std::max(fastest, engine::Magnitude(agent.velocity()));
            // Slow steps are left out, so the heading keeps the last direction of real motion
            // after the agent has braked.
            if (engine::Magnitude(agent.velocity()) > 1) heading = engine::Normalized(agent.velocity());
            return agent.reachedEndOfPath();
        },
        500));
    EXPECT_LE(agent.remainingDistance(), agent.endReachedDistance);
    EXPECT_LT(Flat(agent.transform().position(), {0, 0, 5}), agent.endReachedDistance + 0.05f);
    EXPECT_LE(fastest, 4.0f + 1e-3f);
    // The lower bound matters as much as the upper one: a crawling agent would pass the limit of 4
    // but fail here.
    EXPECT_GT(fastest, 3.5f);
    Tick(30);
    EXPECT_LT(engine::Magnitude(agent.velocity()), 0.05f) << "it stops there";
    EXPECT_GT(engine::Dot(agent.transform().forward(), heading), 0.9f) << "turned toward its motion";
}

TEST_F(AgentTest, TwoAgentsCrossingAvoidEachOtherAndBothArrive) {
    auto& a = Agent("A", {-8, 0, -6});
    auto& b = Agent("B", {8, 0, -6});
    a.SetDestination({8, 0, -6});
    b.SetDestination({-8, 0, -6});
    // A huge start value lets the first tick replace it with a real distance; the agents begin 16
    // units apart on the same line.
    float closest = 1e9f;
    ASSERT_TRUE(TickUntil(
        [&] {
            closest = std::min(closest, Flat(a.transform().position(), b.transform().position()));
            return a.reachedEndOfPath() && b.reachedEndOfPath();
        },
        1000));
    // Agents walking through each other would bring this close to 0. The factor 0.8 tolerates an
    // overlap of a fifth of the summed radii.
    EXPECT_GT(closest, (a.radius + b.radius) * 0.8f) << "they passed each other";
    EXPECT_LT(Flat(a.transform().position(), {8, 0, -6}), 0.3f);
    EXPECT_LT(Flat(b.transform().position(), {-8, 0, -6}), 0.3f);
}

TEST_F(AgentTest, EnabledAgainItStartsWhereItsNodeStandsAtRest) {
    auto& agent = Agent("Guard", {-8, 0, -8});
    agent.SetDestination({8, 0, -8});
    Tick(40);
    // The agent must be moving before it is disabled, or finding it at rest later would prove
    // nothing.
    ASSERT_GT(engine::Magnitude(agent.velocity()), 1.0f);
    agent.setEnabled(false);
    // Something else (a spline mover) carries the figure meanwhile.
    agent.transform().setPosition({-8, 0, 8});
    Tick(5);
    EXPECT_NEAR(agent.transform().position().z, 8, 1e-4f) << "a disabled agent leaves its node alone";
    agent.setEnabled(true);
    // No tick has run since enabling, so setEnabled itself has to clear the speed and take up the
    // node's new position.
    EXPECT_EQ(agent.velocity(), Vector3(0));
    EXPECT_LT(Flat(agent.position(), {-8, 0, 8}), 1e-3f);
    Tick();
    EXPECT_LT(Flat(agent.transform().position(), {-8, 0, 8}), 0.2f) << "from there, not from where it was";
    // From rest, one tick adds at most acceleration times 0.02 to the speed; anything kept from
    // the earlier run would come on top.
    EXPECT_LT(engine::Magnitude(agent.velocity()), agent.acceleration * 0.02f + 1e-3f)
        << "accelerating from rest";
}

TEST_F(AgentTest, MovingTheNodeFromCodeIsAWarp) {
    auto& agent = Agent("Runner", {-8, 0, -8});
    agent.SetDestination({-8, 0, 8});
    Tick(20);
    agent.transform().setPosition({8, 0, -8});
    Tick();
    // The agent takes over the node's new place instead of writing its own back. The tolerance
    // covers the step made in the same tick.
    EXPECT_LT(Flat(agent.position(), {8, 0, -8}), 0.2f);
    EXPECT_FALSE(agent.Warp({100, 0, 0})) << "off the graph";
    EXPECT_TRUE(agent.Warp({5, 0, 5}));
    // Checked without a tick in between: a successful Warp moves the node at once.
    EXPECT_LT(Flat(agent.transform().position(), {5, 0, 5}), 1e-3f);
    ASSERT_TRUE(TickUntil([&] { return agent.reachedEndOfPath(); }, 500))
        << "still heading for its destination";
    EXPECT_LT(Flat(agent.transform().position(), {-8, 0, 8}), 0.3f);
}

// A figure whose code turns it every frame (a guard facing where it runs) keeps its speed.
TEST_F(AgentTest, TurningTheNodeFromCodeIsNoWarp) {
    auto& agent = Agent("Runner", {-8, 0, -8});
    agent.maxSpeed = 4;
    agent.SetDestination({-8, 0, 8});
    for (int i = 0; i < 60; ++i) {
        // The node turns one degree further each tick. If that counted as a warp and reset the
        // speed, the agent could not build up to 3.9.
        agent.transform().setRotation(engine::Euler(0, static_cast<float>(i), 0));
        Tick();
    }
    EXPECT_GT(engine::Magnitude(agent.velocity()), 3.9f);
    // 60 ticks are 1.2 seconds, at most 4.8 units at speed 4, which would end at z = -3.2; the
    // bound leaves room for speeding up.
    EXPECT_GT(agent.transform().position().z, -5.0f);
}

TEST_F(AgentTest, SlowdownTimeSlowsItNearTheEnd) {
    struct Case {
        float slowdownTime;
        float speedAtOne;  // the most speed allowed with one unit left
    };
    // With a slowdownTime of 0.5 and one unit left, the allowed speed is 1 / 0.5 = 2. A time of 0
    // sets no such limit, so maxSpeed holds.
    for (const Case c : {Case{0, 4.0f}, Case{0.5f, 2.0f}}) {
        SCOPED_TRACE(c.slowdownTime);
        // The walk runs along z = 0, where the fixture's wall stands, so each case builds its own
        // scene with a bare floor.
        engine::SceneManager::CreateScene("slow");
        Floor("Floor", 0, 0, 30, 30);
        BakeGraph();
        auto& agent = Agent("Walker", {-10, 0, 0});
        agent.maxSpeed = 4;
        // Strong acceleration and no slowdownDistance leave slowdownTime as the limit being
        // measured.
        agent.acceleration = 100;
        agent.slowdownDistance = 0;
        agent.slowdownTime = c.slowdownTime;
        agent.SetDestination({5, 0, 0});
        ASSERT_TRUE(TickUntil([&] { return agent.remainingDistance() < 1.0f; }, 500));
        const float speed = engine::Magnitude(agent.velocity());
        EXPECT_NEAR(speed, c.speedAtOne, 0.35f);
        ASSERT_TRUE(TickUntil([&] { return agent.reachedEndOfPath(); }, 500));
    }
}

TEST_F(AgentTest, DestinationsAreAppliedAtTheRepathRate) {
    auto& agent = Agent("Chaser", {-8, 0, -8});
    agent.repathRate = 1.0f;
    agent.acceleration = 100;
    agent.SetDestination({8, 0, -8});
    Tick(5);
    ASSERT_GT(agent.velocity().x, 1.0f);
    agent.SetDestination({-8, 0, -14});  // behind and to the side
    // These ticks end 0.6 seconds after the first request, inside the repathRate of 1; the next 35
    // end at 1.3 seconds, past it.
    Tick(25);
    EXPECT_GT(agent.velocity().x, 1.0f) << "half a second later it still follows the first request";
    Tick(35);
    EXPECT_LT(agent.velocity().x, 0.0f) << "after a second it has turned round";
}

TEST_F(AgentTest, StoppedKeepsTheDestinationAndResetPathForgetsIt) {
    auto& agent = Agent("Walker", {-8, 0, -8});
    agent.SetDestination({8, 0, -8});
    Tick(30);
    agent.isStopped = true;
    Tick(30);
    EXPECT_LT(engine::Magnitude(agent.velocity()), 0.05f);
    EXPECT_TRUE(agent.HasDestination());
    const float x = agent.transform().position().x;
    agent.isStopped = false;
    Tick(30);
    EXPECT_GT(agent.transform().position().x, x + 1);
    agent.ResetPath();
    EXPECT_FALSE(agent.HasDestination());
    Tick(60);
    EXPECT_LT(engine::Magnitude(agent.velocity()), 0.05f);
    // The agent stands still, but with its destination forgotten it has no path whose end it could
    // have reached.
    EXPECT_FALSE(agent.reachedEndOfPath());
}

TEST_F(AgentTest, AStaleAgentNeverDrivesTheOneInItsSlot) {
    auto& first = Agent("First", {-8, 0, -8});
    first.setEnabled(false);
    auto& second = Agent("Second", {-8, 0, -10});  // takes the crowd slot the first left
    second.SetDestination({8, 0, -10});
    Tick(10);
    // These calls go to the disabled agent while its former slot serves the second one. Acting on
    // the slot alone would stop the second agent or drop its destination.
    first.ResetPath();
    first.isStopped = true;
    EXPECT_FALSE(first.Warp({0, 0, 0})) << "disabled";
    Tick(10);
    EXPECT_GT(engine::Magnitude(second.velocity()), 1.0f);
    EXPECT_TRUE(second.HasDestination());
}

TEST_F(AgentTest, AgentsMoveOverToAReplacedGraph) {
    auto& agent = Agent("Walker", {-8, 0, -8});
    agent.SetDestination({8, 0, -8});
    Tick(10);
    // The graph is swapped in mid-walk and the destination is not set again, so the agent has to
    // carry it over by itself.
    engine::NavGraph::active()->LoadGraphs(Bake());
    Tick();
    EXPECT_TRUE(agent.IsOnNavMesh());
    ASSERT_TRUE(TickUntil([&] { return agent.reachedEndOfPath(); }, 500));
    EXPECT_LT(Flat(agent.transform().position(), {8, 0, -8}), 0.3f);
}

TEST_F(AgentTest, WithoutUpdatePositionTheNodeStays) {
    auto& agent = Agent("Ghost", {-8, 0, -8});
    agent.updatePosition = false;
    agent.SetDestination({8, 0, -8});
    Tick(30);
    EXPECT_NEAR(agent.transform().position().x, -8, 1e-5f);
    // The agent's own position runs on while the transform stays, so callers can read it and place
    // the node themselves.
    EXPECT_GT(agent.position().x, -7);
}

}  // namespace
}  // namespace stash::testing

namespace stash::testing {
namespace {

// Behaviour trees hold an agent in a "SharedAIPath" variable; the reference empties with it.
TEST_F(AgentTest, AgentsAreATreeVariableType) {
    const auto* type = engine::SharedVariableTypes::Find("SharedAIPath");
    ASSERT_NE(type, nullptr);
    auto variable = type->New("agent");
    auto& agent = engine::GameObject::Create("Walker").AddComponent<engine::NavAgent>();
    variable->Set(engine::Payload(&agent));
    EXPECT_EQ(variable->Get().Convert<engine::NavAgent*>(), &agent);
    engine::Destroy(agent);
    // No tick follows Destroy, so the variable must already read as empty here and not hold on to
    // the old pointer.
    EXPECT_EQ(variable->ToString(), "null");
}

}  // namespace
}  // namespace stash::testing
