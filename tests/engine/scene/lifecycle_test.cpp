/*
 * Pins down when the engine calls a behaviour's methods: creation, enabling, frames, destruction,
 * scene changes and failures. Recorder components append entries such as "A:Awake" to one shared
 * list, which tests compare with an expected sequence, mostly through During, which clears the
 * list and runs an action. Work done before During is therefore setup and does not count. Other
 * tests use small local behaviours that count or act from inside Update, and scene listeners that
 * write to lists of their own.
 */
#include <gtest/gtest.h>

#include <functional>

#include "engine/core/log.h"
#include "engine/data/document.h"
#include "engine/data/registry.h"
#include "engine/scene/scene.h"
#include "recorder.h"
#include "tests/support/world_fixture.h"

namespace stash::testing {
namespace {

using engine::GameObject;
using Strings = std::vector<std::string>;

class LifecycleTest : public WorldTest {
  protected:
    void SetUp() override {
        WorldTest::SetUp();
        Calls().clear();
    }
    // Calls recorded while running `f`, without Update/LateUpdate/FixedUpdate noise unless asked.
    Strings During(const std::function<void()>& f, bool frames = true) {
        // Clearing first limits the result to calls made by f. By default every call is kept;
        // passing false for frames drops entries that end in Update, LateUpdate or FixedUpdate.
        Calls().clear();
        f();
        Strings out;
        for (auto& c : Calls()) {
            const bool frame =
                c.ends_with(":Update") || c.ends_with(":LateUpdate") || c.ends_with(":FixedUpdate");
            if (frames || !frame) out.push_back(c);
        }
        return out;
    }
};

TEST_F(LifecycleTest, CallOrderTable) {
    struct Case {
        const char* name;
        // Arrange runs outside During, so its calls are not part of expected; only what act causes
        // is compared.
        std::function<void(LifecycleTest&)> arrange;
        std::function<void(LifecycleTest&)> act;
        Strings expected;
    };
    const std::vector<Case> cases = {
        {"new object: Awake and OnEnable at once, Start before the first Update",
         [](LifecycleTest&) {},
         [](LifecycleTest& t) {
             GameObject::Create("A").AddComponent<Recorder>();
             t.Tick();
         },
         {"A:Awake", "A:OnEnable", "A:Start", "A:Update", "A:LateUpdate"}},
        {"disabled at creation: Awake only, no Start while disabled",
         [](LifecycleTest&) {},
         [](LifecycleTest& t) {
             auto& o = GameObject::Create("B");
             // The recorder is added to an inactive object, which holds back even Awake.
             // Activating the object brings Awake alone, since the component is disabled; OnEnable
             // and Start come once it is enabled as well.
             o.SetActive(false);
             auto& r = o.AddComponent<Recorder>();
             r.setEnabled(false);
             t.Tick();
             o.SetActive(true);
             t.Tick();
             r.setEnabled(true);
             t.Tick();
         },
         {"B:Awake", "B:OnEnable", "B:Start", "B:Update", "B:LateUpdate"}},
        {"deactivate and reactivate: no second Awake or Start",
         [](LifecycleTest& t) {
             GameObject::Create("C").AddComponent<Recorder>();
             t.Tick();
         },
         [](LifecycleTest& t) {
             // Looked up before it is deactivated and kept as a pointer, because Find does not
             // return inactive objects. C has already had its Start, so FixedUpdate shows up in
             // its expected calls, unlike in the first-frame cases.
             auto* o = GameObject::Find("C");
             o->SetActive(false);
             t.Tick();
             o->SetActive(true);
             t.Tick();
         },
         {"C:OnDisable", "C:OnEnable", "C:FixedUpdate", "C:Update", "C:LateUpdate"}},
        {"destroyed during Update: no LateUpdate, OnDisable then OnDestroy at the end of the frame",
         [](LifecycleTest&) {
             GameObject::Create("D").AddComponent<Recorder>();
             struct Killer : engine::Behaviour {
                 void Update() override {
                     // D was created first and gets its Update before this runs. Destroy waits
                     // until the end of the frame, yet D is already left out of LateUpdate; in the
                     // second frame Find returns null and nothing more happens.
                     if (auto* d = GameObject::Find("D")) engine::Destroy(*d);
                 }
             };
             GameObject::Create("K").AddComponent<Killer>();
         },
         [](LifecycleTest& t) { t.Tick(2); },
         {"D:Start", "D:Update", "D:OnDisable", "D:OnDestroy"}},
        {"child under an inactive parent wakes when first shown",
         [](LifecycleTest&) {
             auto& parent = GameObject::Create("P");
             // The parent is switched off before the child exists, so the recorder is added in an
             // inactive hierarchy and does not wake.
             parent.SetActive(false);
             GameObject::Create("E", parent.transform()).AddComponent<Recorder>();
         },
         [](LifecycleTest& t) {
             t.Tick();
             EXPECT_EQ(GameObject::Find("P"), nullptr) << "inactive objects are not found by name";
             // The list of roots includes inactive objects, which makes it the way to reach P when
             // Find cannot.
             for (auto* root : engine::SceneManager::GetActiveScene().GetRootGameObjects())
                 if (root->name == "P") root->SetActive(true);
             t.Tick();
         },
         {"E:Awake", "E:OnEnable", "E:Start", "E:Update", "E:LateUpdate"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // An empty scene for each case keeps objects of the same test from being found by a later
        // case's Find.
        engine::SceneManager::CreateScene("test");
        Calls().clear();
        c.arrange(*this);
        const Strings got = During([&] { c.act(*this); });
        // The tick inside arrange may leave the killer's victim's earlier calls; compare the act's.
        EXPECT_EQ(got, c.expected);
    }
}

TEST_F(LifecycleTest, ObjectCreatedMidFrameStartsNextFrame) {
    struct Spawner : engine::Behaviour {
        void Update() override {
            // Spawning once keeps the second frame's record down to the calls of a single new
            // object.
            if (!spawned) {
                spawned = true;
                GameObject::Create("Late").AddComponent<Recorder>();
            }
        }
        bool spawned = false;
    };
    GameObject::Create("S").AddComponent<Spawner>();
    const Strings first = During([&] { Tick(); });
    EXPECT_EQ(first, (Strings{"Late:Awake", "Late:OnEnable"}))
        << "created during Update: LateUpdate waits for Start too";
    // No FixedUpdate is expected here: within a frame the fixed steps come before Start, so Late
    // misses them in its first full frame.
    const Strings second = During([&] { Tick(); });
    EXPECT_EQ(second, (Strings{"Late:Start", "Late:Update", "Late:LateUpdate"}));
}

TEST_F(LifecycleTest, LoadedDocumentAwakensEveryObjectBeforeAnyOnEnable) {
    engine::SceneManager::CreateScene("doc");
    const auto doc = engine::Json::parse(R"({"name": "Root", "components": [{"type": "Recorder"}],
        "children": [{"name": "Child", "components": [{"type": "Recorder"}]},
                     {"name": "Off", "active": false, "components": [{"type": "Recorder"}]}]})");
    // The template is built before During is entered, so whatever calls building it may cause
    // cannot appear in the result.
    auto tree = engine::BuildTemplateObject(doc, "test");
    auto prefab =
        std::make_shared<engine::Prefab>(std::move(tree), std::make_shared<engine::Json>(doc), "test");
    const Strings got = During([&] { engine::Instantiate(*prefab); });
    // Both Awakes come before the first OnEnable, so an OnEnable can count on its whole tree being
    // awake. Only the root's name gets "(Clone)", and the inactive child records nothing at all.
    EXPECT_EQ(got, (Strings{"Root(Clone):Awake", "Child:Awake", "Root(Clone):OnEnable", "Child:OnEnable"}));
}

TEST_F(LifecycleTest, ReloadDestroysSceneButKeepsSurvivors) {
    engine::SceneManager::CreateScene("a");
    auto& keep = GameObject::Create("Keep");
    keep.AddComponent<Recorder>();
    engine::SceneManager::DontDestroyOnLoad(keep);
    GameObject::Create("Gone").AddComponent<Recorder>();
    // Refs are taken while both objects exist; after the scene change they tell a kept component
    // from a destroyed one, which a plain pointer could not.
    engine::Ref<Recorder> survivor = keep.GetComponent<Recorder>();
    engine::Ref<Recorder> victim = GameObject::Find("Gone")->GetComponent<Recorder>();
    Tick();
    // Frame calls are filtered out so that the result holds only what the scene change caused.
    // Nothing from Keep is expected: it is neither disabled nor enabled again on the way.
    const Strings got = During([&] { engine::SceneManager::CreateScene("b"); }, false);
    EXPECT_EQ(got, (Strings{"Gone:OnDisable", "Gone:OnDestroy"}));
    EXPECT_TRUE(survivor);
    EXPECT_FALSE(victim);
    EXPECT_EQ(engine::FindObjectOfType<Recorder>(), survivor.get());
}

// A scene-loaded listener hears every later load while its owner lives.
TEST_F(LifecycleTest, SceneLoadedListenersEndWithTheirOwner) {
    auto& keep = GameObject::Create("Keep");
    engine::SceneManager::DontDestroyOnLoad(keep);
    auto& gone = GameObject::Create("Gone");
    Strings heard;
    // The first argument is the owner: the listener lasts as long as that object does and is
    // dropped with it, without being removed by hand.
    engine::SceneManager::AddSceneLoadedListener(
        keep, [&](engine::Scene& s) { heard.push_back("keep " + s.name()); });
    engine::SceneManager::AddSceneLoadedListener(
        gone, [&](engine::Scene& s) { heard.push_back("gone " + s.name()); });
    EXPECT_EQ(engine::SceneManager::sceneLoadedListenerCount(), 2);
    engine::SceneManager::CreateScene("a");  // "Gone" ends with its scene, before the news
    engine::SceneManager::CreateScene("b");
    EXPECT_EQ(heard, (Strings{"keep a", "keep b"}));
    EXPECT_EQ(engine::SceneManager::sceneLoadedListenerCount(), 1);
    // Removal goes by owner, so no handle to the listener itself has to be kept.
    engine::SceneManager::RemoveSceneLoadedListeners(keep);
    EXPECT_EQ(engine::SceneManager::sceneLoadedListenerCount(), 0);
}

// Listeners may leave during a raise: their own entry, or a later one, which is then not called.
TEST_F(LifecycleTest, SceneLoadedListenersMayUnsubscribeDuringTheRaise) {
    auto& first = GameObject::Create("First");
    auto& second = GameObject::Create("Second");
    engine::SceneManager::DontDestroyOnLoad(first);
    engine::SceneManager::DontDestroyOnLoad(second);
    Strings heard;
    engine::SceneManager::AddSceneLoadedListener(first, [&](engine::Scene& s) {
        heard.push_back("first " + s.name());
        // The listener removes its own entry while it is running and goes on using its captures
        // afterwards, so the entry has to remain intact until the call returns.
        engine::SceneManager::RemoveSceneLoadedListeners(first);
        engine::SceneManager::RemoveSceneLoadedListeners(second);
        // A listener added during a raise is not called in that same raise: "again a" is missing
        // from the result, and the new entry is first heard for scene b.
        engine::SceneManager::AddSceneLoadedListener(
            second, [&](engine::Scene& t) { heard.push_back("again " + t.name()); });
    });
    engine::SceneManager::AddSceneLoadedListener(
        second, [&](engine::Scene& s) { heard.push_back("second " + s.name()); });
    engine::SceneManager::CreateScene("a");
    engine::SceneManager::CreateScene("b");
    EXPECT_EQ(heard, (Strings{"first a", "again b"}));
    EXPECT_EQ(engine::SceneManager::sceneLoadedListenerCount(), 1);
}

TEST_F(LifecycleTest, SceneUnloadingListenersRunBeforeTheSceneIsDestroyed) {
    engine::SceneManager::CreateScene("a");
    auto& watcher = GameObject::Create("Watcher").AddComponent<Recorder>();
    GameObject::Create("Gone").AddComponent<Recorder>();
    auto& quitter = GameObject::Create("Quitter").AddComponent<Recorder>();
    Strings seen;
    engine::SceneManager::AddSceneUnloadingListener(watcher, [&](engine::Scene& scene) {
        // Looks for Gone from inside the listener, which shows that the scene's objects can still
        // be found when the news arrives.
        seen.push_back(scene.name() + (GameObject::Find("Gone") ? " with Gone" : " empty"));
        // Written into the recorders' own list, so its place relative to their OnDisable calls can
        // be compared.
        Calls().push_back("unloading");
    });
    // This one would throw if it were called; it is removed before the scene changes.
    engine::SceneManager::AddSceneUnloadingListener(quitter,
                                                    [&](engine::Scene&) { throw std::runtime_error("x"); });
    engine::SceneManager::RemoveSceneUnloadingListeners(quitter);
    Tick();
    const Strings got = During([&] { engine::SceneManager::CreateScene("b"); }, false);
    ASSERT_FALSE(got.empty());
    EXPECT_EQ(got.front(), "unloading") << "before any OnDisable";
    EXPECT_EQ(seen, (Strings{"a with Gone"}));
    // Its owner went with scene a: the listener is dropped.
    engine::SceneManager::CreateScene("c");
    EXPECT_EQ(seen.size(), 1u);

    // The world's own unloading tells too.
    auto& last = GameObject::Create("Last").AddComponent<Recorder>();
    // The world is ended inside the test body, because the listener writes to this local, which
    // would no longer exist by the time of TearDown.
    int told = 0;
    engine::SceneManager::AddSceneUnloadingListener(last, [&](engine::Scene&) { ++told; });
    world.reset();
    EXPECT_EQ(told, 1);
}

TEST_F(LifecycleTest, ComponentsAddedDuringAPhaseDoNotDisturbIt) {
    // Each behaviour adds another while Update runs; every existing one is called exactly once.
    struct Breeder : engine::Behaviour {
        void Update() override {
            ++updates;
            // The component list grows while the engine is going through it. An added Breeder gets
            // its first Update in the next frame, so the number doubles with each tick.
            gameObject().AddComponent<Breeder>();
        }
        int updates = 0;
    };
    auto& o = GameObject::Create("Farm");
    o.AddComponent<Breeder>();
    for (int frame = 0; frame < 4; ++frame) Tick();
    int total = 0;
    for (auto* b : o.GetComponents<Breeder>()) {
        // Four frames allow four updates at most; more would mean that growth during the phase
        // made the engine visit a behaviour twice.
        EXPECT_LE(b->updates, 4);
        total += b->updates;
    }
    // 1, 2, 4, 8 behaviours updated in frames 1..4 (each added one waits for its Start).
    EXPECT_EQ(o.GetComponents<Breeder>().size(), 16u);
    EXPECT_EQ(total, 1 + 2 + 4 + 8);
}

TEST_F(LifecycleTest, FrameLoopCallsOnlyOverriddenPhases) {
    auto& o = GameObject::Create("U");
    auto& u = o.AddComponent<UpdateOnly>();
    // The first frame runs Start and then Update, so three ticks make three updates, with none
    // lost to starting up.
    Tick(3);
    EXPECT_EQ(u.updates, 3);
}

TEST_F(LifecycleTest, ThrowingCallbackIsLoggedAndTheFrameGoesOn) {
    struct Thrower : engine::Behaviour {
        void Update() override { throw std::runtime_error("boom"); }
    };
    engine::LogCapture log;
    GameObject::Create("Bad").AddComponent<Thrower>();
    auto& good = GameObject::Create("Good").AddComponent<UpdateOnly>();
    Tick(2);
    EXPECT_EQ(good.updates, 2);
    // Two errors for two frames: a behaviour that throws is neither disabled nor skipped in the
    // next frame. Good was created after it and still gets both its updates.
    EXPECT_EQ(log.Count(engine::LogLevel::Error), 2u);
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "Update of Bad (Thrower) failed: boom"));
}

TEST_F(LifecycleTest, FixedStepsFollowScaledTime) {
    auto& r = GameObject::Create("F").AddComponent<Recorder>();
    r.quiet = true;
    int fixed = 0;
    struct Counter : engine::Behaviour {
        // Points at the test's counter and is set right after AddComponent, before a tick can run
        // FixedUpdate.
        int* n;
        void FixedUpdate() override { ++*n; }
    };
    GameObject::Create("N").AddComponent<Counter>().n = &fixed;
    Tick(1, 0.02f);  // Start frame: fixed steps run before Start, so none counts yet
    fixed = 0;
    Tick(5, 0.02f);
    EXPECT_EQ(fixed, 5);
    Tick(1, 0.05f);
    EXPECT_EQ(fixed, 7);  // 0.05 s: two steps, 0.01 s carried over
    engine::Time::setTimeScale(0);
    // Ten frames at scale 0 add no time. The 0.01 s left over from the step before stays in place
    // and counts again below.
    Tick(10, 0.02f);
    EXPECT_EQ(fixed, 7);
    engine::Time::setTimeScale(1);
    // 0.3333 + 0.01 = 0.3433 s holds 17 whole steps of 0.02 s. Without the carried time it would
    // be 16, so this also checks that the pause did not lose it.
    Tick(1, 5.0f);  // a stalled frame counts as the maximum step (1/3 s): 17 steps with the carry
    EXPECT_EQ(fixed, 7 + 17);
}

}  // namespace
}  // namespace stash::testing

// Makes Recorder known by name, so that the document test can create it from "type": "Recorder".
// It stands outside the namespaces and so spells out the full name.
ENGINE_REGISTER(stash::testing::Recorder) {}
