// The runner on a baked graph: paths, corners, zones, the jump hold and markers it cannot reach.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/core/log.h"
#include "engine/physics/rigidbody.h"
#include "game/core/path_probe.h"
#include "game/run/ai_zones.h"
#include "game/run/npc.h"
#include "tests/engine/nav/nav_fixture.h"

namespace game {
namespace {

using engine::Vector3;

class NPCPathTest : public stash::testing::NavTest {
  public:
    // A 20 x 30 floor from z = -5, and the probe.
    void Ground() {
        Floor("Floor", 0, 10, 20, 30);
        auto& p = Make("PathProbe");
        auto& agent = p.AddComponent<engine::NavAgent>();
        p.AddComponent<PathProbe>().agent = &agent;
    }
    // Posed by the test: its body is kinematic.
    NPC& Runner(const Vector3& at) {
        auto& o = Make("Runner");
        o.transform().setPosition(at);
        auto& body = o.AddComponent<engine::Rigidbody>();
        body.setIsKinematic(true);
        auto& racer = o.AddComponent<CharacterControllerMax>();
        racer.setCanMove(true);
        return o.AddComponent<NPC>();
    }
    ChooseWay& Way(const Vector3& at) {
        auto& o = Make("Way");
        o.transform().setPosition(at);
        return o.AddComponent<ChooseWay>();
    }
    static engine::Vector2 Towards(const Vector3& from, const Vector3& to) {
        const engine::Vector2 d{to.x - from.x, to.z - from.z};
        return d / engine::Magnitude(d);
    }
};

// A wall across the course but for a gap on the right: the runner steers for the gap's corner,
// skips a corner it has overshot, and chooses a new marker at its path's end.
TEST_F(NPCPathTest, ItFollowsTheCornersAroundAWall) {
    Ground();
    Box("Wall", {-2, 1, 5}, {16, 2, 1});  // x -10..6, the gap x 6..10
    BakeGraph();
    auto& way = Way({0, 0, 10});
    NPC& npc = Runner({0, 0, 0});
    Tick(3);  // its first path (to itself) used up, a marker chosen, its path taken
    ASSERT_EQ(npc.target(), &way.transform());
    ASSERT_EQ(npc.currentPath().status, engine::NavPathStatus::PathComplete);
    Tick();  // its first corner is where it stands: reached at once
    const auto corners = npc.currentPath().corners;
    ASSERT_GE(corners.size(), 3u);
    const Vector3 corner = corners[npc.cornerIndex()];
    EXPECT_GT(corner.x, 5) << "a corner at the gap";
    const engine::Vector2 heading = Towards(npc.transform().position(), corner);
    EXPECT_NEAR(npc.move().x, heading.x, 1e-3f);
    EXPECT_NEAR(npc.move().y, heading.y, 1e-3f);

    // Past the first gap corner: the dot test moves on to the next one at once.
    const int before = npc.cornerIndex();
    npc.transform().setPosition(corner + Vector3(0.3f, 0, 1.2f));
    Tick();
    EXPECT_GT(npc.cornerIndex(), before);

    // At the end the path is used up and it heads straight for its marker; no marker is ahead
    // by half a unit, so the target stays.
    npc.transform().setPosition({0, 0, 10});
    Tick(30);
    EXPECT_EQ(npc.target(), &way.transform());
    EXPECT_GE(npc.cornerIndex(), static_cast<int>(npc.currentPath().corners.size()));
}

// The jump hold, pinned frame by frame: more than 5 frames of jump requests stop the steering
// for 7 frames, which run out although the requests go on; then the count starts again.
TEST_F(NPCPathTest, TheJumpHoldOverTwentyFrames) {
    Ground();
    BakeGraph();
    Way({0, 0, 20});
    NPC& npc = Runner({0, 0, 0});
    Tick(3);
    std::string holds, frames;
    for (int f = 0; f < 20; ++f) {
        npc.forceJump = f < 16;
        Tick();
        holds += npc.hold() ? 'H' : '.';
        frames += std::to_string(npc.jumpFrames()) + " ";
        EXPECT_EQ(npc.move() == engine::Vector2(0, 0), npc.hold()) << "frame " << f;
    }
    EXPECT_EQ(holds, "......HHHHHHH.......");
    EXPECT_EQ(frames, "1 2 3 4 5 6 6 5 4 3 2 1 0 -1 0 1 0 0 0 0 ");
}

TEST_F(NPCPathTest, AStopZoneHoldsAFollowingRunnerOnly) {
    Ground();
    BakeGraph();
    Way({0, 0, 20});
    NPC& npc = Runner({0, 0, 0});
    auto& zone = Make("Stop");
    zone.transform().setPosition({0, 0, 0});
    auto& trigger = zone.AddComponent<engine::BoxCollider>();
    trigger.setSize({4, 4, 4});
    trigger.setIsTrigger(true);
    zone.AddComponent<AIStop>();
    npc.gameObject().AddComponent<engine::CapsuleCollider>();
    Tick(5);
    ASSERT_FALSE(npc.followingFirstPath());
    EXPECT_EQ(npc.move(), engine::Vector2(0, 0)) << "held while following its path";
    EXPECT_EQ(zone.GetComponent<AIStop>()->entries().size(), 1u);

    // Heading straight (off the graph, no path) a stop request changes nothing.
    NPC& straight = Runner({6, 3, 0});
    Tick(3);
    straight.forceStop = true;
    Tick();
    EXPECT_NE(straight.move(), engine::Vector2(0, 0));
}

// A marker on an island the graph does not reach and a reachable one in one band: it goes back
// along its first path, then chooses again, and reaches the other.
TEST_F(NPCPathTest, AnUnreachableMarkerSendsItBackToItsStartThenOn) {
    bool wentBack = false, islandFirst = false;
    for (uint32_t seed = 1; seed < 40 && !islandFirst; ++seed) {
        world.reset();
        engine::Random::InitState(seed);
        world = std::make_unique<engine::World>();
        Ground();
        Floor("Island", 0, 40, 4, 4);
        BakeGraph();
        Way({0, 0, 40});
        Way({0, 0, 39});
        NPC& npc = Runner({0, 0, 0});
        Tick(3);
        islandFirst = npc.target() && npc.target()->position().z > 39.5f;
        if (!islandFirst) continue;
        for (int f = 0; f < 300 && npc.target()->position().z > 39.5f; ++f) {
            npc.transform().setPosition(npc.transform().position() +
                                        Vector3(npc.move().x, 0, npc.move().y) * 0.1f);
            Tick();
            wentBack = wentBack || npc.followingFirstPath();
        }
        EXPECT_TRUE(wentBack);
        EXPECT_NEAR(npc.target()->position().z, 39, 1e-4f) << "the reachable marker, chosen anew";
    }
    EXPECT_TRUE(islandFirst) << "no seed picked the island first";
}

TEST_F(NPCPathTest, WithNoMarkerReachableItChoosesOncePerRepathAtMost) {
    Ground();
    Floor("Island", 0, 40, 4, 4);
    BakeGraph();
    Way({0, 0, 40});
    NPC& npc = Runner({0, 0, 0});
    Tick(150);
    EXPECT_LE(npc.choices(), npc.routineRepaths());
    EXPECT_GE(npc.choices(), 2);
    EXPECT_LT(engine::Distance(npc.transform().position(), Vector3(0, 0, 0)), 0.01f);
}

// A jump zone asks for a jump on entry and every stay, and says so with `log`; a collider without
// a runner, or whose runner is gone, asks nothing.
TEST_F(NPCPathTest, AJumpZoneRequestsJumpsWhileARunnerStays) {
    auto& zone = Make("Jump").AddComponent<AIJump>();
    zone.log = true;
    NPC& npc = Runner({0, 0, 0});
    auto& collider = npc.gameObject().AddComponent<engine::CapsuleCollider>();
    auto& crate = Make("Crate").AddComponent<engine::BoxCollider>();
    engine::LogCapture log;
    zone.OnTriggerEnter(crate);
    zone.OnTriggerStay(crate);
    EXPECT_TRUE(zone.entries().empty());
    zone.OnTriggerEnter(collider);
    EXPECT_TRUE(npc.forceJump);
    npc.forceJump = false;
    zone.OnTriggerStay(collider);
    EXPECT_TRUE(npc.forceJump);
    const auto lines = log.Messages(engine::LogLevel::Info);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], "Stay " + crate.ToString() + " False False");
    EXPECT_EQ(lines[1], "Stay " + collider.ToString() + " True True");
    engine::DestroyImmediate(npc);
    zone.OnTriggerStay(collider);
    EXPECT_EQ(log.Messages(engine::LogLevel::Info).back(), "Stay " + collider.ToString() + " True False");
}

TEST_F(NPCPathTest, WithoutABodyItTakesItsControllersOrLogsOneError) {
    auto& o = Make("Bare");
    o.AddComponent<CharacterControllerMax>();
    auto& npc = o.AddComponent<NPC>();
    engine::LogCapture log;
    Tick(5);
    EXPECT_EQ(log.Count(engine::LogLevel::Error), 1u);
    EXPECT_FALSE(npc.rb);

    NPC& bodied = Runner({0, 0, 0});
    Tick();
    EXPECT_EQ(bodied.rb.get(), bodied.GetComponent<engine::Rigidbody>());
}

}  // namespace
}  // namespace game
