/*
 * Moves objects along waypoint paths and checks when they arrive, where they stand and which
 * events they raise. A typical test builds a path and a mover, adds listeners, calls Run and ticks
 * the world in frames of 0.02 s. Run raises the start event itself, but arrivals wait for the next
 * tick, even the one at the starting waypoint. Speeds are picked for easy distances: 50 gives one
 * unit a frame and 175 gives three and a half. The last two tests cover a routine started from a
 * mover's event and events bound in a document.
 */
#include "engine/path/spline_mover.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "engine/core/log.h"
#include "engine/data/document.h"
#include "engine/time/time.h"
#include "tests/support/near.h"
#include "tests/support/world_fixture.h"

namespace stash::testing {
namespace {

using engine::LoopMode;
using engine::SplineMover;
using engine::Vector3;
using engine::WaypointPath;
using Ints = std::vector<int>;
using Strings = std::vector<std::string>;

class PathTest : public WorldTest {
  public:
    // The waypoints are child objects of the path, created in the order of the points, so the
    // child order gives the waypoint index. An empty list leaves a path without waypoints.
    WaypointPath& MakePath(const std::vector<Vector3>& points, bool curved = false) {
        auto& o = Make("Path");
        auto& path = o.AddComponent<WaypointPath>();
        path.curved = curved;
        for (size_t i = 0; i < points.size(); ++i)
            engine::GameObject::Create("W" + std::to_string(i), o.transform())
                .transform()
                .setPosition(points[i]);
        return path;
    }
    // Waypoints 0..n-1 one unit apart along x.
    WaypointPath& Line(int n) {
        std::vector<Vector3> points;
        for (int i = 0; i < n; ++i) points.emplace_back(static_cast<float>(i), 0.0f, 0.0f);
        return MakePath(points);
    }
    SplineMover& MakeMover(WaypointPath* path, float speed) {
        auto& mover = Make("Guard").AddComponent<SplineMover>();
        mover.path = path;
        mover.speed = speed;
        return mover;
    }
    // Records every arrival and the frame it came in.
    void Listen(SplineMover& mover, int waypoints) {
        // Each listener copies i, because it runs long after the loop has ended. Arrivals and
        // frames grow together, so equal indices describe the same arrival; a test that listens to
        // a second mover adds to the same lists.
        for (int i = 0; i < waypoints; ++i)
            mover.WaypointEvent(i).AddListener([this, i] {
                arrivals.push_back(i);
                frames.push_back(engine::Time::frameCount());
            });
    }
    Ints arrivals;
    Ints frames;
};

TEST_F(PathTest, ArrivesWhenItsSpeedTakesItThereAndWritesOnlyItsPosition) {
    auto& path = MakePath({{0, 0, 0}, {2, 0, 0}, {2, 0, 4}});
    auto& mover = MakeMover(&path, 2);
    // A turn and a scale other than the defaults make it visible if the mover writes more than its
    // position.
    mover.transform().setRotation(engine::Euler({0, 90, 0}));
    mover.transform().setLocalScale({2, 2, 2});
    const auto turn = mover.transform().localRotation();
    int stopped = 0;
    mover.onStopped.AddListener([&] { ++stopped; });
    Listen(mover, 3);

    mover.Run();
    ExpectNear(mover.transform().position(), {0, 0, 0}, 1e-3f);
    EXPECT_TRUE(arrivals.empty()) << "never raised inside Run";
    Tick(25);
    ExpectNear(mover.transform().position(), {1, 0, 0}, 1e-3f);
    Tick(125);
    EXPECT_EQ(arrivals, (Ints{0, 1, 2}));
    // At 0.04 units a frame, 2 units take 50 frames and the next 4 take 100 more, which is why the
    // last arrival falls in frame 150, the last one ticked. Waypoint 0 comes in frame 1, the first
    // tick after Run.
    EXPECT_EQ(frames, (Ints{1, 50, 150})) << "2 units, then 4, at 2 units a second in 0.02 s frames";
    EXPECT_EQ(stopped, 1);
    EXPECT_FALSE(mover.IsStarted());
    ExpectNear(mover.transform().position(), {2, 0, 4}, 1e-3f);
    EXPECT_EQ(mover.transform().localRotation(), turn);
    EXPECT_EQ(mover.transform().localScale(), Vector3(2, 2, 2));
}

TEST_F(PathTest, EachLoopModeVisitsTheWaypointsInItsOrder) {
    struct Case {
        const char* name;
        LoopMode mode;
        bool reversed;
        int startIndex;
        Ints expected;  // the first ten arrivals, or all of them when it stops
        bool stops;
    };
    // In the reversed case with startIndex 1 the way is 3, 2, 1, 0, so index 1 along it is
    // waypoint 2; the mover goes on to 0 and turns there, giving 2, 1, 0, 1, 2, 3.
    const std::vector<Case> cases = {
        {"none stops at the last", LoopMode::None, false, 0, {0, 1, 2, 3}, true},
        {"loop goes on to the first", LoopMode::Loop, false, 0, {0, 1, 2, 3, 0, 1, 2, 3, 0, 1}, false},
        {"ping-pong turns at each end, raising a turn once",
         LoopMode::PingPong,
         false,
         0,
         {0, 1, 2, 3, 2, 1, 0, 1, 2, 3},
         false},
        {"yoyo goes there and back once", LoopMode::Yoyo, false, 0, {0, 1, 2, 3, 2, 1, 0}, true},
        {"random draws among the others (seeded)",
         LoopMode::Random,
         false,
         0,
         {0, 1, 0, 3, 0, 2, 3, 2, 1, 3},
         false},
        {"reversed runs from last to first", LoopMode::None, true, 0, {3, 2, 1, 0}, true},
        {"reversed counts startIndex along its way",
         LoopMode::PingPong,
         true,
         1,
         {2, 1, 0, 1, 2, 3, 2, 1, 0, 1},
         false},
        {"loop from a later start", LoopMode::Loop, false, 2, {2, 3, 0, 1, 2, 3, 0, 1, 2, 3}, false},
        {"yoyo from a later start comes back to the first", LoopMode::Yoyo, false, 2, {2, 3, 2, 1, 0}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        engine::SceneManager::CreateScene(c.name);
        // The expected order of the random case depends on this seed and on how many draws the
        // mover makes, so a change to either needs a new list.
        engine::Random::InitState(7);
        arrivals.clear();
        auto& mover = MakeMover(&Line(4), 50);  // a unit a frame
        mover.loopMode = c.mode;
        mover.reversed = c.reversed;
        mover.startIndex = c.startIndex;
        Listen(mover, 4);
        mover.Run();
        // The first frame raises two arrivals and later ones at most one, since the waypoints are
        // at least a unit apart. The count therefore meets ten exactly, and the lists can be
        // compared whole.
        TickUntil([&] { return arrivals.size() >= 10 || !mover.IsStarted(); }, 100);
        EXPECT_EQ(arrivals, c.expected);
        EXPECT_EQ(!mover.IsStarted(), c.stops);
        // Guards two rules at once: a turn at an end is raised once, and a random draw does not
        // pick the waypoint the mover is on.
        for (size_t i = 1; i < arrivals.size(); ++i) EXPECT_NE(arrivals[i], arrivals[i - 1]);
    }
}

TEST_F(PathTest, WaypointsPassedInOneFrameAreRaisedInOrderAndAPauseStopsOnItsWaypoint) {
    auto& mover = MakeMover(&Line(6), 175);  // 3.5 units a frame
    Listen(mover, 6);
    mover.Run();
    Tick();
    EXPECT_EQ(arrivals, (Ints{0, 1, 2, 3}));
    EXPECT_EQ(frames, (Ints{1, 1, 1, 1}));
    ExpectNear(mover.transform().position(), {3.5f, 0, 0}, 1e-3f);
    // Removes the first mover before the next ticks, or its remaining arrivals would land in the
    // lists the second one uses.
    engine::DestroyImmediate(mover.gameObject());

    auto& paused = MakeMover(&Line(6), 175);
    // Added before the recording listener, so the 2 in the arrivals also shows that a pause does
    // not keep later listeners of the same event from running. The 1.5 units left of that frame
    // are dropped, leaving the mover on waypoint 2.
    paused.WaypointEvent(2).AddListener([&] { paused.Pause(); });
    arrivals.clear();
    Listen(paused, 6);
    paused.Run();
    Tick();
    EXPECT_EQ(arrivals, (Ints{0, 1, 2}));
    EXPECT_TRUE(paused.IsPaused());
    ExpectNear(paused.transform().position(), {2, 0, 0}, 1e-3f);
    Tick(3);
    EXPECT_EQ(arrivals, (Ints{0, 1, 2})) << "paused until resumed";
    paused.Resume();
    Tick();
    // From waypoint 2 the end is 3 units away, less than the 3.5 of one frame, so a single tick
    // raises the rest and stops the mover.
    EXPECT_EQ(arrivals, (Ints{0, 1, 2, 3, 4, 5}));
    EXPECT_FALSE(paused.IsStarted());
}

TEST_F(PathTest, StartAndStopCallbacksComeInTheirOrder) {
    auto& mover = MakeMover(&Line(3), 50);
    Strings log;
    mover.onStarted.AddListener([&] { log.push_back("started"); });
    mover.onStopped.AddListener([&] { log.push_back("stopped"); });
    for (int i = 0; i < 3; ++i)
        mover.WaypointEvent(i).AddListener([&log, i] { log.push_back("w" + std::to_string(i)); });
    struct Step {
        const char* name;
        std::function<void()> act;
        Strings expected;
    };
    // The steps share one mover and must stay in this order: the second leaves it started, the
    // third needs that to log a single "stopped", and the fourth needs it stopped so that its
    // first Rewind logs nothing.
    const std::vector<Step> steps = {
        {"a run to the end of a none path",
         [&] { mover.Run(), TickUntil([&] { return !mover.IsStarted(); }); },
         {"started", "w0", "w1", "w2", "stopped"}},
        {"running a started mover again skips onStopped",
         [&] { mover.Run(), mover.Run(); },
         {"started", "started"}},
        {"stop, and stop again", [&] { mover.Stop(), mover.Stop(); }, {"stopped"}},
        {"rewind stops a started mover only",
         [&] { mover.Rewind(), mover.Run(), mover.Rewind(); },
         {"started", "stopped"}},
        {"a listener's stop ends the run on its waypoint",
         [&] {
             // This listener comes after the logging one, so "w1" is logged before the stop. It is
             // removed at the end of the step so that the mover can pass waypoint 1 again.
             auto id = mover.WaypointEvent(1).AddListener([&] { mover.Stop(); });
             mover.Run();
             Tick(5);
             mover.WaypointEvent(1).RemoveListener(id);
         },
         {"started", "w0", "w1", "stopped"}},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.name);
        log.clear();
        step.act();
        EXPECT_EQ(log, step.expected);
    }
}

TEST_F(PathTest, RunBeginsAtTheStartAndClearsAPause) {
    auto& mover = MakeMover(&Line(3), 50);
    Listen(mover, 3);
    mover.Run();
    mover.Pause();
    Tick(3);
    EXPECT_TRUE(arrivals.empty()) << "paused before the first arrival";
    mover.Run();
    EXPECT_FALSE(mover.IsPaused());
    Tick();
    EXPECT_EQ(arrivals, (Ints{0, 1}));
    Tick();
    mover.Run();
    // Run puts the mover back on the first waypoint at once, before a tick.
    ExpectNear(mover.transform().position(), {0, 0, 0}, 1e-3f);
    Tick();
    EXPECT_EQ(arrivals, (Ints{0, 1, 2, 0, 1}));
}

TEST_F(PathTest, MoveOntoPathFirstGoesStraightToTheStartInsteadOfJumping) {
    auto& path = MakePath({{0, 0, 0}, {0, 0, 2}});
    auto& walker = MakeMover(&path, 2);
    walker.moveOntoPathFirst = true;
    walker.transform().setPosition({0, 0, -2});
    Listen(walker, 2);
    walker.Run();
    ExpectNear(walker.transform().position(), {0, 0, -2}, 1e-3f);
    Tick(25);
    ExpectNear(walker.transform().position(), {0, 0, -1}, 1e-3f);
    Tick(75);
    // The 2 units to the start take 50 frames and the 2 units along the path another 50. Waypoint
    // 0 is raised on reaching it, not in the first frame.
    EXPECT_EQ(frames, (Ints{50, 100}));

    auto& jumper = MakeMover(&path, 2);
    jumper.transform().setPosition({0, 0, -2});
    jumper.Run();
    ExpectNear(jumper.transform().position(), {0, 0, 0}, 1e-3f);
}

TEST_F(PathTest, WithoutAPathARunStartsAndStopsAndMovesNothing) {
    auto& empty = MakePath({});
    // The cast gives both entries the same pointer type, without which the list's type could not
    // be deduced.
    for (WaypointPath* path : {static_cast<WaypointPath*>(nullptr), &empty}) {
        SCOPED_TRACE(path ? "a path without waypoints" : "no path");
        auto& mover = MakeMover(path, 5);
        mover.transform().setPosition({1, 2, 3});
        Strings log;
        mover.onStarted.AddListener([&] { log.push_back("started"); });
        mover.onStopped.AddListener([&] { log.push_back("stopped"); });
        mover.Run();
        Tick(5);
        // With no waypoint to reach there is no end either, so the run lasts until Stop is called.
        EXPECT_TRUE(mover.IsStarted());
        ExpectNear(mover.transform().position(), {1, 2, 3}, 1e-3f);
        mover.Stop();
        EXPECT_EQ(log, (Strings{"started", "stopped"}));
    }
}

TEST_F(PathTest, AStartIndexOutsideThePathIsLoggedAndStartsAtZero) {
    // Must exist before the run begins in order to hold the message.
    engine::LogCapture log;
    auto& mover = MakeMover(&Line(3), 50);
    mover.startIndex = 7;
    Listen(mover, 3);
    mover.Run();
    Tick();
    EXPECT_EQ(arrivals, (Ints{0, 1}));
    EXPECT_EQ(
        log.Messages(engine::LogLevel::Error),
        (Strings{
            "startIndex 7 is outside the path of 3 waypoints of Guard (SplineMover); the run begins at 0"}));
    EXPECT_EQ(log.Lines()[0].context, "Guard");
}

TEST_F(PathTest, SpeedAppliesAtOnceAndADisabledMoverHoldsStill) {
    auto& mover = MakeMover(&Line(10), 2);
    mover.Run();
    Tick(10);
    ExpectNear(mover.transform().position(), {0.4f, 0, 0}, 1e-3f);
    // The step grows from 0.04 to 0.08 in the very next frame: 0.4 + 0.08 = 0.48. The five
    // disabled frames are not made up later, so one more frame gives 0.56 and not 0.96.
    mover.speed = 4;
    Tick();
    ExpectNear(mover.transform().position(), {0.48f, 0, 0}, 1e-3f);
    mover.setEnabled(false);
    Tick(5);
    ExpectNear(mover.transform().position(), {0.48f, 0, 0}, 1e-3f);
    mover.setEnabled(true);
    Tick();
    ExpectNear(mover.transform().position(), {0.56f, 0, 0}, 1e-3f);
}

TEST_F(PathTest, ACurvedPathBendsThroughItsWaypoints) {
    const std::vector<Vector3> points{{0, 0, 0}, {2, 0, 2}, {4, 0, 0}};
    auto& straight = MakePath(points);
    auto& curved = MakePath(points, true);
    // A curved segment includes both of its ends, hence one point more than the number of samples,
    // and the ends must equal the waypoints exactly.
    const auto segment = curved.Segment(0, 1);
    ASSERT_EQ(segment.size(), static_cast<size_t>(WaypointPath::kCurveSamples + 1));
    EXPECT_EQ(segment.front(), points[0]);
    EXPECT_EQ(segment.back(), points[1]);
    const Vector3 middle = segment[segment.size() / 2];
    EXPECT_GT(std::abs(middle.x - middle.z), 0.05f) << "off the straight line x = z";
    EXPECT_EQ(straight.Segment(0, 1), (std::vector<Vector3>{points[0], points[1]}));

    // The curve is longer, so the same speed arrives later; both pass through the waypoint.
    int straightFrame = 0, curvedFrame = 0;
    for (auto [path, frame] : {std::pair{&straight, &straightFrame}, std::pair{&curved, &curvedFrame}}) {
        auto& mover = MakeMover(path, 2);
        // Copies the pointer under its own name, as a structured binding cannot be captured
        // directly before C++20. The mover is captured by reference and belongs to its object, so
        // it outlives this loop pass.
        mover.WaypointEvent(1).AddListener([frame = frame, &mover] {
            *frame = engine::Time::frameCount();
            ExpectNear(mover.transform().position(), {2, 0, 2}, 1e-3f);
        });
        mover.Run();
    }
    // The straight way to waypoint 1 is about 2.83 units, or 71 frames at 0.04 each, so 200 frames
    // leave ample room for the longer curve.
    Tick(200);
    EXPECT_GT(straightFrame, 0);
    EXPECT_GT(curvedFrame, straightFrame);
}

// A task starts the mover, whose start callback starts a routine on the still-disabled
// controller next to it: that routine runs.
class Controller : public engine::Behaviour {
  public:
    int frames = 0;
    void Awake() override {
        // Looks up the mover on its own object, so the SplineMover has to be added before this
        // component.
        GetComponent<SplineMover>()->onStarted.AddListener(*this, [this] { StartCoroutine(Count()); });
    }
    engine::Routine Count() {
        for (;;) {
            // Counts before it waits, so the first count falls inside StartCoroutine and three
            // ticks bring the total to 4.
            ++frames;
            co_await engine::NextFrame{};
        }
    }
};

TEST_F(PathTest, ARoutineStartedOnADisabledBehaviourOfAnActiveObjectRuns) {
    auto& mover = MakeMover(&Line(3), 1);
    auto& controller = mover.gameObject().AddComponent<Controller>();
    controller.setEnabled(false);
    mover.Run();
    Tick(3);
    EXPECT_FALSE(controller.enabled());
    EXPECT_EQ(controller.frames, 4) << "its first step at once, then one a frame";
}

TEST_F(PathTest, ADocumentBindsWaypointEventsToOperations) {
    // The position in waypointEvents is the waypoint's index: the empty first entry leaves
    // waypoint 0 unbound, and the second calls Pause on component 2, the mover itself.
    const auto doc = engine::Json::parse(R"({"name": "Level", "children": [
        {"name": "Guard", "components": [
            {"type": "SplineMover", "id": 2, "path": {"ref": 3}, "speed": 50, "loopMode": "loop",
             "waypointEvents": [[], [{"target": {"ref": 2}, "method": "Pause"}]]}]},
        {"name": "Path", "components": [{"type": "WaypointPath", "id": 3}],
         "children": [{"name": "A", "transform": {"position": [0, 0, 0]}},
                      {"name": "B", "transform": {"position": [1, 0, 0]}},
                      {"name": "C", "transform": {"position": [2, 0, 0]}}]}]})");
    auto prefab = std::make_shared<engine::Prefab>(engine::BuildTemplateObject(doc, "level"),
                                                   std::make_shared<engine::Json>(doc), "level");
    auto& original = engine::Instantiate(*prefab);
    auto& copy = engine::Instantiate(original, Vector3(0, 0, 5), engine::Quaternion(1, 0, 0, 0));
    for (engine::GameObject* level : {&original, &copy}) {
        auto& mover = *level->transform().Find("Guard")->GetComponent<SplineMover>();
        // The copy's mover must refer to the path in the copy, not to the one in the level it was
        // cloned from.
        EXPECT_EQ(mover.path.get(), level->transform().Find("Path")->GetComponent<WaypointPath>());
        EXPECT_EQ(mover.loopMode, LoopMode::Loop);
        mover.Run();
    }
    // One frame is enough to reach B; the other two show that the pause holds.
    Tick(3);
    for (engine::GameObject* level : {&original, &copy}) {
        auto& mover = *level->transform().Find("Guard")->GetComponent<SplineMover>();
        EXPECT_TRUE(mover.IsPaused()) << "paused by its binding at waypoint 1";
        EXPECT_EQ(mover.currentWaypoint(), 1);
        // The copy stands 5 units away in z, so a mover still following the original's path would
        // miss its own B.
        ExpectNear(mover.transform().position(), level->transform().Find("Path/B")->position(), 1e-3f);
    }
}

}  // namespace
}  // namespace stash::testing
