/*
 * Checks when coroutines resume, what stops them and what happens when they throw. A Host
 * component starts the routines and notes each step with the frame it ran in; Tick then drives the
 * frames. A routine runs up to its first suspension inside StartCoroutine, so its first notes
 * carry the starting frame. Frames last 0.02 s of scaled time, from which the expected frame
 * numbers follow.
 */
#include "engine/time/routine.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/core/log.h"
#include "tests/support/world_fixture.h"

namespace stash::testing {
namespace {

using engine::GameObject;
using engine::Routine;

// A behaviour that runs routines handed to it by the test and records what they saw.
class Host : public engine::Behaviour {
  public:
    std::vector<std::string> log;
    int start = 0;
    // Counts from the frame stored in start, so wait conditions can use the same relative numbers
    // as the table.
    int Frame() const { return engine::Time::frameCount() - start; }
    void Note(std::string s) {
        log.push_back(std::move(s) + "@" + std::to_string(engine::Time::frameCount()));
    }
};

class RoutineTest : public WorldTest {
  protected:
    Host& NewHost() { return GameObject::Create("Host").AddComponent<Host>(); }
};

// The body is taken by value so that it lives in this coroutine's frame. A lambda coroutine
// reaches its captures through the lambda object, so that object must exist until the inner
// routine has finished.
Routine Steps(Host& h, std::function<Routine(Host&)> body) {
    co_await body(h);
}

TEST_F(RoutineTest, EachAwaitableResumesWhenItShould) {
    struct Case {
        const char* name;
        std::function<Routine(Host&)> body;
        int framesToRun;
        std::vector<std::string> expected;  // what@frame
    };
    const std::vector<Case> cases = {
        {"first step at once, next frame after Update",
         [](Host& h) -> Routine {
             h.Note("a");
             co_await engine::NextFrame{};
             h.Note("b");
         },
         3,
         {"a@0", "b@1"}},
        {"seconds of scaled time (0.02 s frames: 0.1 s is 5 frames)",
         [](Host& h) -> Routine {
             co_await engine::WaitForSeconds{0.1f};
             h.Note("t");
         },
         8,
         {"t@5"}},
        {"zero seconds still waits one frame",
         [](Host& h) -> Routine {
             co_await engine::WaitForSeconds{0};
             h.Note("z");
         },
         3,
         {"z@1"}},
        {"end of frame is the same frame",
         [](Host& h) -> Routine {
             // This moves the routine into frame 1; the end-of-frame wait then adds no further
             // frame, so the note says 1 and not 2.
             co_await engine::NextFrame{};
             co_await engine::WaitForEndOfFrame{};
             h.Note("e");
         },
         3,
         {"e@1"}},
        {"fixed update in the next frame's fixed step",
         [](Host& h) -> Routine {
             co_await engine::WaitForFixedUpdate{};
             h.Note("f");
         },
         2,
         {"f@1"}},
        {"wait until a condition, checked from the next frame on",
         [](Host& h) -> Routine {
             // The first wait ends when the count reaches 3; the second starts there and ends at
             // the first frame where the count is no longer below 5.
             co_await engine::WaitUntil([&h] { return h.Frame() >= 3; });
             h.Note("u");
             co_await engine::WaitWhile([&h] { return h.Frame() < 5; });
             h.Note("w");
         },
         6,
         {"u@3", "w@5"}},
        {"nested routines run inside and resume the outer one",
         [](Host& h) -> Routine {
             h.Note("outer");
             // Starting the nested routine costs no frame, and neither does returning from it: the
             // outer one goes on in frame 1, where the inner one ended.
             co_await Steps(h, [](Host& inner) -> Routine {
                 inner.Note("inner");
                 co_await engine::NextFrame{};
                 inner.Note("inner done");
             });
             h.Note("outer done");
         },
         3,
         {"outer@0", "inner@0", "inner done@1", "outer done@1"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new scene removes the previous case's host, so its routine cannot run on into this
        // case.
        engine::SceneManager::CreateScene("t");
        Host& h = NewHost();
        // Frame numbers in the table count from the frame the routine started in.
        const int start = engine::Time::frameCount();
        // Must be set before the frames run: with start left at 0, Frame() would give the absolute
        // count and the wait conditions could hold too early.
        h.start = start;
        h.StartCoroutine(c.body(h));
        Tick(c.framesToRun);
        std::vector<std::string> relative;
        for (const auto& entry : h.log) {
            // The prefix up to and including the @ is kept and only the number is shifted: with
            // start 12, "b@13" becomes "b@1".
            const auto at = entry.rfind('@');
            relative.push_back(entry.substr(0, at + 1) +
                               std::to_string(std::stoi(entry.substr(at + 1)) - start));
        }
        EXPECT_EQ(relative, c.expected);
    }
}

TEST_F(RoutineTest, ScaledWaitsStallAtTimeScaleZeroButRealtimeAndFramesGoOn) {
    Host& h = NewHost();
    // The lambda object is gone after this statement, while the routine lives on. The host is
    // therefore passed as a parameter, which the coroutine frame keeps, and not captured.
    h.StartCoroutine([](Host& host) -> Routine {
        co_await engine::WaitForSeconds{0.05f};
        host.Note("scaled");
    }(h));
    h.StartCoroutine([](Host& host) -> Routine {
        co_await engine::WaitForSecondsRealtime{0.05f};
        host.Note("real");
    }(h));
    engine::Time::setTimeScale(0);
    Tick(10);
    ASSERT_EQ(h.log.size(), 1u);
    EXPECT_TRUE(h.log[0].starts_with("real"));
    engine::Time::setTimeScale(1);
    // No scaled time has passed so far, so the whole 0.05 s is still due: two frames give 0.04 s,
    // the third 0.06 s.
    Tick(3);
    EXPECT_EQ(h.log.size(), 2u);
}

TEST_F(RoutineTest, StopsOnDeactivationAndDestructionButNotOnDisable) {
    int resumed = 0;
    // Kept as a named local because the suspended routines reach the resumed counter through this
    // lambda's capture.
    auto counter = [&resumed](Host&) -> Routine {
        for (;;) {
            co_await engine::NextFrame{};
            ++resumed;
        }
    };
    Host& a = NewHost();
    a.StartCoroutine(counter(a));
    a.setEnabled(false);
    Tick(2);
    EXPECT_EQ(resumed, 2) << "disabling the behaviour alone does not stop its routines";

    a.gameObject().SetActive(false);
    Tick(2);
    // Reactivating does not bring the stopped routine back, so the count stays at 2 through both
    // pairs of frames.
    a.gameObject().SetActive(true);
    Tick(2);
    EXPECT_EQ(resumed, 2) << "deactivation stops them for good";

    Host& b = NewHost();
    const auto handle = b.StartCoroutine(counter(b));
    EXPECT_TRUE(handle.IsRunning());
    engine::Destroy(b.gameObject());
    // The handle reports the end right after Destroy, before any frame has run.
    EXPECT_FALSE(handle.IsRunning());
    Tick(2);
    EXPECT_EQ(resumed, 2);

    // An inactive object starts nothing.
    Host& c = NewHost();
    c.gameObject().SetActive(false);
    // The returned handle converts to false when nothing was started.
    EXPECT_FALSE(c.StartCoroutine(counter(c)));
}

TEST_F(RoutineTest, StoppingFromInsideItselfOrItsCallbacksIsSafe) {
    Host& h = NewHost();
    engine::RoutineHandle self;
    int after = 0;
    self = h.StartCoroutine([](Host& host, engine::RoutineHandle& me, int& afterStop) -> Routine {
        // This wait is needed: the routine's first part runs before StartCoroutine returns, when
        // self has not been assigned yet. One frame later the reference holds the valid handle.
        co_await engine::NextFrame{};
        host.StopCoroutine(me);  // takes effect when it next suspends
        ++afterStop;
        co_await engine::NextFrame{};
        ++afterStop;
    }(h, self, after));
    Tick(3);
    // The increment right after StopCoroutine still runs; the one behind the next wait does not.
    EXPECT_EQ(after, 1);
    EXPECT_FALSE(self.IsRunning());

    // A routine that deactivates its own object.
    int steps = 0;
    h.StartCoroutine([](Host& host, int& n) -> Routine {
        ++n;
        // Runs during the StartCoroutine call itself, so the object goes inactive before the
        // caller has its handle.
        host.gameObject().SetActive(false);
        co_await engine::NextFrame{};
        ++n;
    }(h, steps));
    Tick(2);
    EXPECT_EQ(steps, 1);
}

TEST_F(RoutineTest, AThrowingRoutineIsLoggedWithItsOwnerAndEnds) {
    // Created before the routine runs so that it is listening when the error is logged.
    engine::LogCapture log;
    Host& h = NewHost();
    const auto handle = h.StartCoroutine([](Host&) -> Routine {
        co_await engine::NextFrame{};
        throw std::runtime_error("bad step");
    }(h));
    // The exception must not leave Tick, or the test would fail here.
    Tick(2);
    EXPECT_FALSE(handle.IsRunning());
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "routine of Host (Host) failed: bad step"));
}

TEST_F(RoutineTest, StopAllCoroutinesEndsNestedOnes) {
    Host& h = NewHost();
    int inner = 0;
    h.StartCoroutine([](Host& host, int& n) -> Routine {
        co_await Steps(host, [&n](Host&) -> Routine {
            for (;;) {
                co_await engine::NextFrame{};
                ++n;
            }
        });
    }(h, inner));
    Tick(2);
    h.StopAllCoroutines();
    Tick(2);
    // Two frames counted before the stop and none after it, so stopping the outer routine also
    // ended the loop nested inside.
    EXPECT_EQ(inner, 2);
}

}  // namespace
}  // namespace stash::testing
