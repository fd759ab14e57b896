// The frame loop's deferred work: destruction and scene changes asked for inside callbacks,
// delayed destruction, and work posted from other threads.
#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/log.h"
#include "engine/scene/scene.h"
#include "engine/scene/world.h"
#include "engine/time/routine.h"
#include "engine/time/time.h"
#include "tests/support/world_fixture.h"

namespace stash::testing {
namespace {

using engine::GameObject;
using engine::LogLevel;
using engine::SceneManager;
using Strings = std::vector<std::string>;

// One log for all actors, in the order things happen. It is a static local, so actors destroyed
// while the fixture shuts down can still write to it.
Strings& Events() {
    static Strings events;
    return events;
}

// The places an Actor can act from. Routine stands for a resumed coroutine, which the engine
// enters by another way than the virtual callbacks.
enum class Hook { Start, Update, LateUpdate, FixedUpdate, Routine };

const char* HookName(Hook hook) {
    switch (hook) {
        case Hook::Start:
            return "Start";
        case Hook::Update:
            return "Update";
        case Hook::LateUpdate:
            return "LateUpdate";
        case Hook::FixedUpdate:
            return "FixedUpdate";
        case Hook::Routine:
            return "routine";
    }
    return "";
}

// Runs `act` from the chosen hook (once), then writes to its own members: freed memory there is
// what the sanitizer build catches. A witness (act left empty) records that the hook ran.
class Actor : public engine::Behaviour {
  public:
    // Has to be set before the first tick, since Start already reads it; MakeActor does so right
    // after AddComponent.
    Hook hook = Hook::Update;
    std::function<void(Actor&)> act;
    // Zero until the actor has fired, which limits it to one run; it ends at 2, as Fire raises it
    // before and after the action.
    int calls = 0;

    void Start() override {
        if (hook == Hook::Routine) StartCoroutine(Run());
        Fire(Hook::Start);
    }
    void Update() override { Fire(Hook::Update); }
    void LateUpdate() override { Fire(Hook::LateUpdate); }
    void FixedUpdate() override { Fire(Hook::FixedUpdate); }
    void OnDestroy() override { Events().push_back(gameObject().name + ":OnDestroy"); }

  private:
    engine::Routine Run() {
        // Waiting for a frame makes the action run from a resumed coroutine and not from inside
        // Start, which started it.
        co_await engine::NextFrame{};
        Fire(Hook::Routine);
    }
    void Fire(Hook h) {
        if (h != hook || calls > 0) return;
        ++calls;
        // The name is copied before the action, so that the event written afterwards names the
        // actor as it was, whatever the action did to its object.
        const std::string who = gameObject().name;
        if (act) act(*this);
        // The suffix tells an actor whose action came back, "A:Update returned", from a witness
        // that merely ran, "B:Update".
        Events().push_back(who + ":" + HookName(h) + (act ? " returned" : ""));
        calls += 1;  // touches this object after the call
    }
};

class FrameTest : public ContentFolderTest {
  protected:
    void SetUp() override {
        ContentFolderTest::SetUp();
        Events().clear();
    }
    Actor& MakeActor(const std::string& name, Hook hook, std::function<void(Actor&)> act = {}) {
        auto& a = GameObject::Create(name).AddComponent<Actor>();
        a.hook = hook;
        a.act = std::move(act);
        return a;
    }
    // Writes a scene file with a single object. The names are pasted into the JSON as they are, so
    // they must not contain quotes or backslashes. The temporary stream closes at the end of its
    // statement, so the file is complete before a scene load can read it.
    void WriteScene(const std::string& name, const std::string& objectName) {
        const auto file = dir.path() / "scenes" / (name + ".json");
        std::filesystem::create_directories(file.parent_path());
        std::ofstream(file) << R"({"objects": [{"name": ")" + objectName + R"("}]})";
    }
};

TEST_F(FrameTest, AnImmediateDestroyFromInsideTheObjectsOwnCallbackWaitsForThePhaseEnd) {
    const Hook hooks[] = {Hook::Start, Hook::Update, Hook::LateUpdate, Hook::FixedUpdate, Hook::Routine};
    for (const Hook hook : hooks) {
        for (const bool wholeObject : {false, true}) {
            SCOPED_TRACE(std::string(HookName(hook)) + (wholeObject ? ", its game object" : ", itself"));
            // Leaving the previous round's scene destroys its surviving actors, which log
            // OnDestroy. The events are therefore cleared after the scene is created, not before.
            SceneManager::CreateScene("fresh");
            Events().clear();
            engine::LogCapture log;
            engine::Ref<Actor> victim = MakeActor("A", hook, [wholeObject](Actor& self) {
                if (wholeObject)
                    engine::DestroyImmediate(self.gameObject());
                else
                    engine::DestroyImmediate(self);
                // Logged from inside the callback: the object already reads as destroyed, although
                // its OnDestroy has yet to run and its memory is still in use.
                Events().push_back(self.IsAlive() ? "still alive" : "reads destroyed");
            });
            MakeActor("B", hook);
            // One frame is not enough for every hook. Fixed steps come before Start within a
            // frame, so FixedUpdate first fires in the second one, and the routine resumes a frame
            // after Start.
            Tick(3);
            const std::string hookName = HookName(hook);
            EXPECT_EQ(Events(), (Strings{"reads destroyed", "A:" + hookName + " returned", "B:" + hookName,
                                         "A:OnDestroy"}))
                << "destroyed after the callback returned, once the phase's other callbacks ran";
            EXPECT_FALSE(victim);
            EXPECT_TRUE(log.Contains(LogLevel::Error, "DestroyImmediate(A ("))
                << "the error names the call and the object";
            EXPECT_TRUE(log.Contains(LogLevel::Error, "called from inside " + hookName + " of A (Actor)"));
        }
    }
}

TEST_F(FrameTest, AnImmediateDestroyOfAnotherObjectStaysImmediate) {
    // Other waits for LateUpdate, so being destroyed during A's Update in the same frame means it
    // never gets to record its hook.
    auto& other = MakeActor("Other", Hook::LateUpdate);
    engine::Ref<Actor> target = &other;
    engine::LogCapture log;
    MakeActor("A", Hook::Update, [&](Actor&) {
        engine::DestroyImmediate(other.gameObject());
        // The Ref is read on the line after the call, so "target gone" proves that the destruction
        // did not wait for the phase to end.
        Events().push_back(target ? "target there" : "target gone");
    });
    Tick(2);
    EXPECT_EQ(Events(), (Strings{"Other:OnDestroy", "target gone", "A:Update returned"}));
    // Only destroying the object whose callback is running is reported as an error; another object
    // may be destroyed at once from a callback.
    EXPECT_EQ(log.Count(LogLevel::Error), 0u);
}

TEST_F(FrameTest, AnImmediateSceneChangeFromInsideACallbackWaitsForThePhaseEnd) {
    WriteScene("next", "Loaded");
    struct Case {
        const char* call;
        std::function<void()> change;
        const char* sceneAfter;
    };
    const std::vector<Case> cases = {
        {"LoadSceneImmediate('next')", [] { SceneManager::LoadSceneImmediate("next"); }, "next"},
        {"CreateScene('empty')", [] { SceneManager::CreateScene("empty"); }, "empty"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.call);
        // Creating the scene destroys what the previous case left, so the clearing of events and
        // the log capture come after it.
        SceneManager::CreateScene("first");
        Events().clear();
        engine::LogCapture log;
        MakeActor("A", Hook::Update, [&](Actor&) {
            c.change();
            Events().push_back("still in " + SceneManager::GetActiveScene().name());
        });
        MakeActor("B", Hook::Update);
        Tick(2);
        // B still gets its Update in the old scene, and both actors are destroyed only after that.
        // The second tick already runs in the new scene.
        EXPECT_EQ(Events(),
                  (Strings{"still in first", "A:Update returned", "B:Update", "A:OnDestroy", "B:OnDestroy"}));
        EXPECT_EQ(SceneManager::GetActiveScene().name(), c.sceneAfter);
        EXPECT_TRUE(
            log.Contains(LogLevel::Error, std::string(c.call) + " called from inside Update of A (Actor)"));
    }
    EXPECT_EQ(GameObject::Find("Loaded"), nullptr) << "the empty scene replaced the loaded one";
}

TEST_F(FrameTest, ASceneLoadRequestedInsideAFrameHappensAtItsEnd) {
    WriteScene("next", "Loaded");
    SceneManager::CreateScene("first");
    // LoadScene waits for the end of the whole frame, so the Late actor still gets its LateUpdate;
    // the immediate calls in the test above wait only for the end of the phase.
    MakeActor("A", Hook::Update, [](Actor&) { SceneManager::LoadScene("next"); });
    MakeActor("Late", Hook::LateUpdate);
    Tick(1);
    EXPECT_EQ(Events(), (Strings{"A:Update returned", "Late:LateUpdate", "A:OnDestroy", "Late:OnDestroy"}))
        << "the frame ends in the old scene";
    EXPECT_EQ(SceneManager::GetActiveScene().name(), "next");
    EXPECT_NE(GameObject::Find("Loaded"), nullptr);
    EXPECT_FALSE(SceneManager::IsLoadPending());

    // A scene that cannot load leaves the running one in place, with a clear error.
    engine::LogCapture log;
    // C is created in the scene just loaded. Its failed request must leave that scene active, with
    // C in it.
    MakeActor("C", Hook::Update, [](Actor&) { SceneManager::LoadScene("missing"); });
    Tick(2);
    EXPECT_EQ(SceneManager::GetActiveScene().name(), "next");
    EXPECT_NE(GameObject::Find("C"), nullptr);
    EXPECT_TRUE(log.Contains(LogLevel::Error, "Loading scene 'missing' failed; the current scene stays"));
}

TEST_F(FrameTest, ADelayedDestroyAndATimedWaitOfTheSameLengthEndInTheSameFrame) {
    struct Waiter : engine::Behaviour {
        int resumedIn = 0;
        // The routine writes to its own object after the wait, so the waiter has to stay alive
        // until then; nothing in the loop below replaces the scene.
        engine::Routine Wait(float seconds) {
            co_await engine::WaitForSeconds{seconds};
            resumedIn = engine::Time::frameCount();
        }
    };
    for (const float delay : {0.1f, 0.3f, 1.0f}) {
        SCOPED_TRACE(delay);
        SceneManager::CreateScene("timing");
        Events().clear();
        // The frame count runs on through all rounds, so both results are measured from this
        // value.
        const int start = engine::Time::frameCount();
        auto& waiter = GameObject::Create("W").AddComponent<Waiter>();
        waiter.StartCoroutine(waiter.Wait(delay));
        auto& doomed = MakeActor("D", Hook::Update);
        engine::Ref<Actor> ref = &doomed;
        engine::Destroy(doomed.gameObject(), delay);
        int goneIn = 0;
        // The longest delay needs 50 frames of 0.02 s; the bound of 60 ends the loop even if the
        // object is never destroyed, and goneIn then stays 0 and fails the check.
        for (int frame = 1; frame <= 60 && !goneIn; ++frame) {
            Tick(1, 0.02f);
            if (!ref) goneIn = engine::Time::frameCount();
        }
        // Adding 0.5 before the cut rounds to the nearest frame, so a quotient slightly under 15
        // for 0.3 s still gives 15. The other delays give 5 and 50.
        const int frames = static_cast<int>(delay / 0.02f + 0.5f);
        EXPECT_EQ(waiter.resumedIn - start, frames);
        EXPECT_EQ(goneIn - start, frames);
        EXPECT_EQ(Events().back(), "D:OnDestroy");
    }
}

TEST_F(FrameTest, ADelayedDestroyFollowsScaledTimeAndMayBeOvertaken) {
    auto& a = MakeActor("A", Hook::LateUpdate);
    engine::Ref<Actor> ref = &a;
    engine::Destroy(a.gameObject(), 0.1f);
    Tick(4);
    EXPECT_TRUE(ref) << "0.08 s of 0.1 s";
    engine::Time::setTimeScale(0);
    Tick(20);
    EXPECT_TRUE(ref) << "paused time does not count";
    // The delay goes on from 0.08 s, so a single frame of 0.02 s completes it.
    engine::Time::setTimeScale(1);
    Tick(1);
    EXPECT_FALSE(ref);

    // Destroyed by hand before its time: destroyed once, and the pending delay does nothing.
    Events().clear();
    auto& b = MakeActor("B", Hook::LateUpdate);
    engine::Destroy(b.gameObject(), 0.1f);
    // The plain Destroy takes effect before B reaches LateUpdate, so its hook is not logged. Ten
    // ticks make 0.2 s, well past the pending delay, which then finds nothing to destroy.
    engine::Destroy(b.gameObject());
    Tick(10);
    EXPECT_EQ(Events(), (Strings{"B:OnDestroy"}));
}

TEST_F(FrameTest, WorkPostedFromAnotherThreadRunsOnTheMainThreadAtTheNextFrame) {
    constexpr int kPosts = 2000;
    const auto mainThread = std::this_thread::get_id();
    // A plain vector without a lock is enough because only posted callbacks write to it, and those
    // are expected to run on the main thread.
    std::vector<int> order;
    std::atomic<bool> offMainThread{false};
    // Atomic because the main thread polls it while the poster is still working.
    std::atomic<bool> posting{true};
    std::thread poster([&] {
        for (int i = 0; i < kPosts; ++i) {
            // i is captured by value, so each callback keeps its own number. The rest is captured
            // by reference to locals of the test, which stay valid because the last callbacks run
            // in the Tick after join.
            world->Post([&, i] {
                if (std::this_thread::get_id() != mainThread) offMainThread = true;
                order.push_back(i);
            });
            // Giving up the processor halfway makes it likelier that frames run between posts.
            if (i == kPosts / 2) std::this_thread::yield();
        }
        posting = false;
    });
    // The frame loop runs while the other thread posts.
    while (posting) Tick();
    poster.join();
    // Posts made after the loop's last tick are still waiting; this tick runs them, and join
    // guarantees that no more will come.
    Tick();
    ASSERT_EQ(order.size(), static_cast<size_t>(kPosts));
    for (int i = 0; i < kPosts; ++i) ASSERT_EQ(order[i], i) << "in the order they were posted";
    EXPECT_FALSE(offMainThread);

    // Posted work waits for the next frame, and a failing callback does not stop the others.
    engine::LogCapture log;
    int ran = 0;
    // Joining at once means both posts are queued before ran is checked, so a zero shows that
    // posting alone runs nothing.
    std::thread([&] {
        world->Post([] { throw std::runtime_error("bad news"); });
        world->Post([&] { ++ran; });
    }).join();
    EXPECT_EQ(ran, 0);
    Tick();
    EXPECT_EQ(ran, 1);
    EXPECT_TRUE(log.Contains(LogLevel::Error, "posted callback failed: bad news"));
}

}  // namespace
}  // namespace stash::testing
