/*
 * Checks how a controller plays lists of events (waits, turns, counters, chances) when its mover
 * reaches a node. The fixture builds a straight path and a guard that wakes with its fields set,
 * because the controller copies its settings and binds its listeners on waking. The tests then
 * invoke the mover's waypoint events by hand instead of waiting for it to travel. What plays shows
 * in the mover's paused state and in the guard's heading. The last test reads the same kinds of
 * event from JSON.
 */
#include "game/world/ai/spline_move_controller.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/log.h"
#include "engine/path/waypoint_path.h"
#include "engine/time/random.h"
#include "tests/support/world_fixture.h"

namespace game::testing {
namespace {

using engine::SplineMover;
using engine::Vector3;
using Ints = std::vector<int>;

// This and the next three helpers return the base type, so that Settings can take any mix of
// events.
std::unique_ptr<SplineEvent> Wait(float seconds) {
    auto e = std::make_unique<SplineEventWait>();
    e->waitTime = seconds;
    return e;
}
std::unique_ptr<SplineEvent> EveryNth(int period) {
    auto e = std::make_unique<SplineEventEveryNth>();
    e->period = period;
    return e;
}
std::unique_ptr<SplineEvent> Chance(float chance) {
    auto e = std::make_unique<SplineEventChance>();
    e->chance = chance;
    return e;
}
std::unique_ptr<SplineEvent> Rotate(float angle, float seconds) {
    auto e = std::make_unique<SplineEventRotate>();
    e->angle = angle;
    e->waitTime = seconds;
    return e;
}
template <class... E>
std::shared_ptr<SplineNodeSettings> Settings(E... events) {
    // The fold pushes the events in argument order, which is the order they play in. They are
    // moved one by one because unique_ptr cannot be copied out of an initializer list.
    auto s = std::make_shared<SplineNodeSettings>();
    (s->events.push_back(std::move(events)), ...);
    return s;
}

// Heading about world up, in degrees from +z.
float Heading(const engine::Transform& t) {
    // The angle may come back as 270 where a test means -90, so headings are compared through
    // DeltaAngle.
    return t.eulerAngles().y;
}

class SplineControllerTest : public stash::testing::WorldTest {
  public:
    // The waypoints stand 4 units apart along +x, so a leg forward has heading 90 and a leg back
    // -90.
    engine::WaypointPath& Line(int n) {
        auto& o = Make("Path");
        auto& path = o.AddComponent<engine::WaypointPath>();
        for (int i = 0; i < n; ++i)
            engine::GameObject::Create("W" + std::to_string(i), o.transform())
                .transform()
                .setPosition({static_cast<float>(i) * 4, 0, 0});
        return path;
    }
    // A guard whose controller initialises when it wakes, with its fields already set.
    SplineMoveController& Guard(engine::WaypointPath* path, std::vector<NodeSettings> entries,
                                engine::LoopMode mode = engine::LoopMode::Loop, const char* name = "Guard") {
        auto& o = Make(name);
        // While the object is inactive the components can be added without waking. SetActive(true)
        // at the end wakes them with path, mode and entries in place.
        o.SetActive(false);
        auto& mover = o.AddComponent<SplineMover>();
        mover.path = path;
        mover.loopMode = mode;
        mover.speed = 0.001f;  // stays on its node while the events play
        auto& controller = o.AddComponent<SplineMoveController>();
        controller.spMove = &mover;
        controller.splineEvents = std::move(entries);
        o.SetActive(true);
        return controller;
    }
    static SplineMover& Mover(SplineMoveController& c) { return *c.spMove; }
};

TEST_F(SplineControllerTest, NodeListsCutShortByCountersAndChances) {
    // [every 2nd, wait 3 s]: visits 1 to 6 wait on the even ones only, for 3 s.
    auto& guard = Guard(&Line(3), {{1, Settings(EveryNth(2), Wait(3))}});
    Tick();
    for (int visit = 1; visit <= 6; ++visit) {
        // The counter lives on from one visit to the next: visit 1 stops the list at the first
        // event, visit 2 lets it through to the wait.
        Mover(guard).waypointEvents[1].Invoke();
        const bool waits = visit % 2 == 0;
        EXPECT_EQ(Mover(guard).IsPaused(), waits) << "visit " << visit;
        // 148 frames are 2.96 s, just short of the wait, and three more make 3.02 s.
        Tick(148);
        EXPECT_EQ(Mover(guard).IsPaused(), waits) << "visit " << visit << ", just before 3 s";
        Tick(3);
        EXPECT_FALSE(Mover(guard).IsPaused()) << "visit " << visit << ", after 3 s";
    }

    // [wait 1 s, chance 0.5, turn 90 over 1 s]: always waits, turns as the seeded draw says.
    int turns = 0;
    for (uint32_t seed = 1; seed <= 6; ++seed) {
        // The first draw shows what the chance will get, and seeding again puts the generator back
        // so that the controller draws the same number. Nothing between this and the chance may
        // draw, or the two would part.
        engine::Random::InitState(seed);
        const bool expected = engine::Random::value() < 0.5f;
        engine::Random::InitState(seed);
        auto& g = Guard(&Line(3), {{2, Settings(Wait(1), Chance(0.5f), Rotate(90, 1))}},
                        engine::LoopMode::Loop, "Chancer");
        const float before = Heading(g.transform());
        Mover(g).waypointEvents[2].Invoke();
        EXPECT_TRUE(Mover(g).IsPaused()) << "seed " << seed;
        // 2.4 s cover the wait and the turn of 1 s each. When the chance fails, the list ends
        // after the wait and the heading stays as it was.
        Tick(120);
        EXPECT_FALSE(Mover(g).IsPaused());
        EXPECT_NEAR(engine::DeltaAngle(before, Heading(g.transform())), expected ? 90.0f : 0.0f, 0.01f)
            << "seed " << seed;
        turns += expected;
        // Switched off so that this guard plays nothing while the next seed is tried.
        g.gameObject().SetActive(false);
    }
    // Both outcomes have to occur among the six seeds, or the loop would have tested one branch
    // alone.
    EXPECT_GT(turns, 0);
    EXPECT_LT(turns, 6);
}

TEST_F(SplineControllerTest, ALinearTurnIsHalfWayAtHalfTimeAndExactAtTheEnd) {
    auto& guard = Guard(&Line(3), {{1, Settings(Rotate(90, 3))}});
    // Turned after waking, so the turn has to start from the heading at the time of the event:
    // from 30 to 120 degrees.
    guard.transform().setRotation(engine::Euler(0, 30, 0));
    Tick();
    Mover(guard).waypointEvents[1].Invoke();
    // 90 degrees in 3 s are 0.6 a frame. With the step at the start, 74 frames make 75 steps, or
    // 1.5 s and 45 degrees. The tolerance of 0.5 is below one step, so a frame too many or too few
    // fails.
    Tick(74);  // 1.5 s of turning, counting the step run at the start
    EXPECT_NEAR(engine::DeltaAngle(30.0f, Heading(guard.transform())), 45.0f, 0.5f);
    EXPECT_TRUE(Mover(guard).IsPaused());
    Tick(80);
    EXPECT_NEAR(engine::DeltaAngle(30.0f, Heading(guard.transform())), 90.0f, 1e-3f);
    EXPECT_FALSE(Mover(guard).IsPaused());
}

TEST_F(SplineControllerTest, APathlessGuardPlaysItsEntriesInTurnAndSnapsBackAtEachStart) {
    // All three entries name node 0 and share one settings object. Without a path the node index
    // does not choose the event; the place in the list does.
    auto shared = Settings(Wait(0.1f));
    auto& guard = Guard(nullptr, {{0, shared}, {0, shared}, {0, shared}});
    Ints played;
    for (int i = 0; i < 3; ++i)
        Mover(guard).WaypointEvent(i).AddListener([&played, i] { played.push_back(i); });
    EXPECT_EQ(Mover(guard).waypointEvents.size(), 4u) << "one event per entry, and one more";

    const auto initial = guard.transform().rotation();
    for (int run = 0; run < 2; ++run) {
        // Turned away before each run, so that the return to the initial rotation can be seen both
        // times.
        guard.transform().setRotation(engine::Euler(0, 120, 0));
        played.clear();
        Mover(guard).Run();
        // No turning speed known: it faces its initial way at once.
        EXPECT_LT(engine::Angle(guard.transform().rotation(), initial), 1e-3f) << "run " << run;
        // Six waits of 0.1 s take 0.6 s. The 0.8 s given leave room for a frame lost between
        // entries.
        Tick(40);
        ASSERT_GE(played.size(), 6u) << "run " << run;
        EXPECT_EQ(Ints(played.begin(), played.begin() + 6), (Ints{0, 1, 2, 0, 1, 2})) << "run " << run;
    }
}

TEST_F(SplineControllerTest, EachGuardCountsItsOwnPassesOnACopy) {
    auto shared = Settings(EveryNth(2), Wait(3));
    auto& a = Guard(&Line(3), {{1, shared}}, engine::LoopMode::Loop, "A");
    auto& b = Guard(&Line(3), {{1, shared}}, engine::LoopMode::Loop, "B");
    EXPECT_NE(a.splineEvents[0].nodeSettings, shared);
    EXPECT_NE(a.splineEvents[0].nodeSettings, b.splineEvents[0].nodeSettings);
    Tick();
    // Two passes for A and one for B. With a common counter B's pass would be the third, and A's
    // result alone could not tell the difference.
    Mover(a).waypointEvents[1].Invoke();
    Mover(a).waypointEvents[1].Invoke();
    Mover(b).waypointEvents[1].Invoke();
    EXPECT_TRUE(Mover(a).IsPaused());
    EXPECT_FALSE(Mover(b).IsPaused());
    // The asset shared by the guards must keep its count of 0, or one guard's passes would carry
    // over to each guard made from it later.
    EXPECT_EQ(static_cast<SplineEventEveryNth&>(*shared->events[0]).passCount, 0);
}

TEST_F(SplineControllerTest, PingPongEndsFaceAlongTheirLastLeg) {
    struct Case {
        int waypoints;
        engine::LoopMode mode;
        int node;
        float heading;  // expected, from a start of 10
    };
    // On a ping-pong path the guard reaches node 0 travelling along -x, heading -90, and node 2
    // along +x, heading 90. The middle node, a looping path and a single waypoint give no such
    // last leg, so the starting heading of 10 stays.
    const Case cases[] = {
        {3, engine::LoopMode::PingPong, 0, -90}, {3, engine::LoopMode::PingPong, 2, 90},
        {3, engine::LoopMode::PingPong, 1, 10},  {3, engine::LoopMode::Loop, 0, 10},
        {1, engine::LoopMode::PingPong, 0, 10},
    };
    for (const auto& c : cases) {
        auto& path = Line(c.waypoints);
        auto& o = Make("Guard");
        // Built by hand and not with Guard, because the rotation must be set before the controller
        // wakes. The heading is checked right after that, without a tick.
        o.SetActive(false);
        o.transform().setRotation(engine::Euler(0, 10, 0));
        auto& mover = o.AddComponent<SplineMover>();
        mover.path = &path;
        mover.loopMode = c.mode;
        auto& controller = o.AddComponent<SplineMoveController>();
        controller.spMove = &mover;
        controller.splineEvents = {{c.node, Settings(Wait(1))}};
        o.SetActive(true);
        EXPECT_NEAR(engine::DeltaAngle(c.heading, Heading(o.transform())), 0.0f, 1e-3f)
            << c.waypoints << " waypoints, node " << c.node;
    }
}

TEST_F(SplineControllerTest, ANodeIndexBeyondTheEventsIsLoggedAndSkipped) {
    engine::LogCapture log;
    // Three waypoints give events 0 to 2, so index 5 has nothing to bind to. It stands first in
    // the list to show that the entry after it is still handled.
    auto& guard = Guard(&Line(3), {{5, Settings(Wait(1))}, {1, Settings(Wait(1))}});
    EXPECT_TRUE(guard.initialized);
    EXPECT_EQ(Mover(guard).waypointEvents.size(), 3u) << "a bad index grows nothing";
    const auto errors = log.Messages(engine::LogLevel::Error);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("nodeIndex 5 of Guard"), std::string::npos) << errors[0];
    EXPECT_EQ(log.Messages(engine::LogLevel::Info),
              (std::vector<std::string>{"Try to add listener sm.events count = 3 nodeIndex= 1"}));
    Tick();
    Mover(guard).waypointEvents[1].Invoke();
    EXPECT_TRUE(Mover(guard).IsPaused()) << "the good entry binds";
}

TEST_F(SplineControllerTest, StartStopAndDisablingStopWhatPlays) {
    auto& guard = Guard(&Line(3), {{1, Settings(Wait(3))}});
    Tick();
    Mover(guard).waypointEvents[1].Invoke();
    ASSERT_TRUE(Mover(guard).IsPaused());
    Mover(guard).Run();  // the start callback stops the wait, which would pause it again
    Tick(5);
    EXPECT_FALSE(Mover(guard).IsPaused());

    Mover(guard).waypointEvents[1].Invoke();
    // Disabling stops the wait, and with it the step that would have resumed the mover. After 200
    // frames, 4 s against a wait of 3, it is still paused, so the test resumes it by hand before
    // the next check.
    guard.setEnabled(false);
    Tick(200);
    EXPECT_TRUE(Mover(guard).IsPaused()) << "a stopped wait leaves the mover paused";
    Mover(guard).Resume();
    Mover(guard).waypointEvents[1].Invoke();
    EXPECT_FALSE(Mover(guard).IsPaused()) << "a disabled controller plays nothing";
}

TEST_F(SplineControllerTest, AssetsNameTheirEventKinds) {
    const auto j = engine::Json::parse(R"({"events": [
        {"type": "SplineEventEveryNth", "period": 3}, {"type": "SplineEventWait", "waitTime": 2},
        {"type": "SplineEventChance", "chance": 0.25},
        {"type": "SplineEventRotate", "angle": 90, "waitTime": 1, "curve": {"keys": [[0, 0, 0, 0], [1, 1, 0, 0]]}}]})");
    SplineNodeSettings s;
    engine::LoadContext ctx;
    ctx.file = "SplineNodes/Test.json";
    engine::FieldReader reader(j, "", ctx);
    s.Fields(reader);
    ASSERT_EQ(s.events.size(), 4u);
    // A cast to a reference throws when the type is wrong, so these lines check the kind of each
    // event as well as its field.
    EXPECT_EQ(dynamic_cast<SplineEventEveryNth&>(*s.events[0]).period, 3);
    EXPECT_FLOAT_EQ(dynamic_cast<SplineEventWait&>(*s.events[1]).waitTime, 2);
    EXPECT_FLOAT_EQ(dynamic_cast<SplineEventChance&>(*s.events[2]).chance, 0.25f);
    EXPECT_FLOAT_EQ(dynamic_cast<SplineEventRotate&>(*s.events[3]).angle, 90);

    // A real class name, but not one of an event kind: the reader must refuse it and not build it.
    const auto bad = engine::Json::parse(R"({"events": [{"type": "SplineMoveController"}]})");
    engine::FieldReader badReader(bad, "", ctx);
    EXPECT_THROW(s.Fields(badReader), engine::DataError);
}

}  // namespace
}  // namespace game::testing
