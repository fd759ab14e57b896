/*
 * Checks that obstacles cut the loaded graph while the world runs, and that the cut follows the
 * obstacle when it is disabled, deactivated, moved, turned or destroyed. The scene is baked first
 * and the obstacles are added afterwards, so the baked data stays the same and a changed answer
 * comes from the carving. Most queries follow a change without a tick between them, which requires
 * the graph to take in pending changes when it is asked.
 */
#include <gtest/gtest.h>

#include "nav_fixture.h"

namespace stash::testing {
namespace {

using engine::NavGraph;
using engine::NavHit;
using engine::NavObstacle;
using engine::NavObstacleShape;
using engine::NavPath;
using engine::NavPathStatus;
using engine::Vector3;

class ObstacleTest : public NavTest {
  protected:
    // Two rooms joined by a corridor 3 wide along x from -2 to 2.
    NavGraph& Rooms() {
        // The rooms end at x = -2 and x = 2, exactly where the corridor begins and ends, so the
        // corridor is the one link between them.
        Floor("West", -7, 0, 10, 10);
        Floor("East", 7, 0, 10, 10);
        Floor("Corridor", 0, 0, 4, 3);
        return BakeGraph();
    }
    NavObstacle& Block(const Vector3& at, const Vector3& size) {
        auto& o = Make("Block");
        o.transform().setPosition(at);
        auto& obstacle = o.AddComponent<NavObstacle>();
        obstacle.size = size;
        return obstacle;
    }
    NavPathStatus Through(NavGraph& graph) {
        NavPath path;
        graph.CalculatePath({-7, 0, 0}, {7, 0, 0}, path);
        return path.status;
    }
};

TEST_F(ObstacleTest, AnObstacleSwitchedOnBlocksACorridorAndOffFreesIt) {
    auto& graph = Rooms();
    ASSERT_EQ(Through(graph), NavPathStatus::PathComplete);
    // The block is 4 deep against a corridor of 3, so it leaves no gap at either side.
    auto& block = Block({0, 0.5f, 0}, {1, 2, 4});
    EXPECT_EQ(Through(graph), NavPathStatus::PathPartial) << "a query right after the change sees it";
    EXPECT_TRUE(block.IsCarving());
    block.setEnabled(false);
    EXPECT_FALSE(block.IsCarving());
    EXPECT_EQ(Through(graph), NavPathStatus::PathComplete);
    block.setEnabled(true);
    EXPECT_EQ(Through(graph), NavPathStatus::PathPartial);
    block.gameObject().SetActive(false);
    EXPECT_EQ(Through(graph), NavPathStatus::PathComplete);
}

TEST_F(ObstacleTest, AnObstacleFollowsItsNode) {
    auto& graph = Rooms();
    auto& block = Block({0, 0.5f, 0}, {1, 2, 4});
    EXPECT_EQ(Through(graph), NavPathStatus::PathPartial);
    // Here the block covers z from 1 to 5, clear of the straight line at z = 0 that Through asks
    // for.
    block.transform().setPosition({-7, 0.5f, 3});  // into a corner of the west room
    EXPECT_EQ(Through(graph), NavPathStatus::PathComplete);
    NavHit hit;
    EXPECT_FALSE(graph.SamplePosition({-7, 0, 3}, hit, 0.2f)) << "cut where it is now";
    engine::Destroy(block.gameObject());
    // Unlike the earlier changes, the destruction is given a frame before the graph is queried.
    Tick();
    EXPECT_TRUE(graph.SamplePosition({-7, 0, 3}, hit, 0.2f));
}

TEST_F(ObstacleTest, BoxesTurnWithTheNodeAndCylindersCutCircles) {
    Floor("Floor", 0, 0, 20, 20);
    auto& graph = BakeGraph();
    auto& bar = Block({0, 0.5f, 0}, {8, 2, 0.6f});
    bar.transform().setRotation(engine::Euler(0, 45, 0));
    // At 45 degrees this point has x and z of about 1.77 in size. Negating z gives a point 2.5
    // from the bar's axis, far outside its half width of 0.3, so a box cut without the turn or
    // turned the wrong way fails.
    const Vector3 along = bar.transform().right() * 2.5f;  // a point on the bar's long axis
    NavHit hit;
    EXPECT_FALSE(graph.SamplePosition(along, hit, 0.2f));
    EXPECT_TRUE(graph.SamplePosition({along.x, 0, -along.z}, hit, 0.2f)) << "the mirror point is free";

    auto& post = Make("Post");
    post.transform().setPosition({6, 1, 6});
    auto& cylinder = post.AddComponent<NavObstacle>();
    cylinder.shape = NavObstacleShape::Cylinder;
    cylinder.radius = 1;
    EXPECT_FALSE(graph.SamplePosition({6, 0, 6}, hit, 0.2f));
    // This point is 0.9 from the axis, inside the radius of 1; the next is 2.5 away.
    EXPECT_FALSE(graph.SamplePosition({6.9f, 0, 6}, hit, 0.2f));
    EXPECT_TRUE(graph.SamplePosition({6, 0, 8.5f}, hit, 0.2f));
}

TEST_F(ObstacleTest, AgentsReplanAroundANewObstacle) {
    Floor("Floor", 0, 0, 20, 20);
    auto& graph = BakeGraph();
    (void)graph;
    auto& agent = Agent("Walker", {-6, 0, 0});
    agent.SetDestination({6, 0, 0});
    Tick(10);
    Block({0, 0.5f, 0}, {1, 2, 6});
    float closest = 1e9f;
    ASSERT_TRUE(TickUntil(
        [&] {
            const Vector3 p = agent.transform().position();
            // Samples the distance from the centre line only while the agent is level with the
            // block, which spans x from -0.5 to 0.5 and z from -3 to 3.
            if (std::abs(p.x) < 0.5f) closest = std::min(closest, std::abs(p.z));
            return agent.reachedEndOfPath();
        },
        600));
    EXPECT_GT(closest, 3.0f) << "it went round the block";
}

}  // namespace
}  // namespace stash::testing
