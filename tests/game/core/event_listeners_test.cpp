/*
 * Tests the components that turn events into bound calls: handlers on the event bus, receivers of
 * animation clip events, state exits and trigger contacts. Bound methods of a probe and plain
 * lambdas write into one shared call list, so a single comparison checks what was called, with
 * which value and in which order. The base fixture creates the bus and the probe before a test
 * adds its listeners; a derived one adds an animation controller in a temporary content folder.
 * Time moves only through Tick, which lets delays and clip events be placed to the frame.
 */
#include "game/core/event_listeners.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "engine/anim/animator.h"
#include "engine/core/log.h"
#include "engine/core/paths.h"
#include "engine/data/registry.h"
#include "engine/physics/physics.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigidbody.h"
#include "engine/time/time.h"
#include "game/core/event_manager.h"
#include "tests/support/world_fixture.h"

namespace game {
namespace {

using Strings = std::vector<std::string>;

// One list for probes and lambdas alike, so the order between them is visible. SetUp empties it,
// and tests that check in stages clear it between stages.
Strings& Calls() {
    static Strings calls;
    return calls;
}

// What bound callbacks reach: each call is recorded with the game time it came at.
class ListenerProbe : public engine::Behaviour {
  public:
    void Hear() { Record("hear"); }
    void Take(int value) { Record("take:" + std::to_string(value)); }
    void TakeName(const std::string& value) { Record("name:" + value); }
    void Pair(engine::Collider* other, engine::Collider* mine) {
        Record("pair:" + Name(other) + "," + Name(mine));
    }
    void Record(const std::string& what) {
        Calls().push_back(what);
        times.push_back(engine::Time::time());
    }
    static std::string Name(const engine::Collider* c) { return c ? c->gameObject().name : "null"; }
    // Grows with each Record and is not emptied with Calls(), so the two line up by index only
    // until a test clears the list or a lambda writes to it directly.
    std::vector<float> times;
};

}  // namespace
}  // namespace game

// Makes the methods reachable by the name strings given to AddPersistentCall. The namespaces are
// closed around it so that it stands at global scope; the probe is still found as
// game::ListenerProbe because its unnamed namespace belongs to this same source.
ENGINE_REGISTER(game::ListenerProbe) {
    type.Op("Hear", &game::ListenerProbe::Hear);
    type.Op("Take", &game::ListenerProbe::Take);
    type.Op("TakeName", &game::ListenerProbe::TakeName);
    type.Op("Pair", &game::ListenerProbe::Pair);
}

namespace game {
namespace {

class ListenersTest : public stash::testing::WorldTest {
  public:
    void SetUp() override {
        WorldTest::SetUp();
        Calls().clear();
        // The bus has to exist before any handler wakes, since that is when handlers subscribe.
        engine::GameObject::Create("Bus").AddComponent<EventManager>();
        probe = &engine::GameObject::Create("Probe").AddComponent<ListenerProbe>();
    }
    void TearDown() override {
        // Puts the scale back even when a failed assertion ends a test while time is paused, so
        // the next test does not start frozen.
        engine::Time::setTimeScale(1);
        WorldTest::TearDown();
    }
    // A handler whose fields are set before it wakes: `hear` binds `action` to Hear and
    // `actionWData` to Take with the payload.
    EventHandler& Handler(const std::string& name, Strings events, bool delay = false, bool enabled = true) {
        auto& o = engine::GameObject::Create(name);
        o.SetActive(false);
        auto& h = o.AddComponent<EventHandler>();
        h.events = std::move(events);
        h.useDelay = delay;
        // Set before activation, so a handler created disabled does not get to subscribe as the
        // object wakes.
        h.setEnabled(enabled);
        h.action.AddPersistentCall(*probe, "Hear");
        // No stored argument and a true last flag: the call receives the payload of the event.
        // Figure below does the opposite and stores a fixed string.
        h.actionWData.AddPersistentCall(*probe, "Take", std::nullopt, true);
        o.SetActive(true);
        return h;
    }
    static void Raise(const std::string& name, engine::Payload payload = {}) {
        EventManager::Instance()->InvokeEvent(name, payload);
    }
    ListenerProbe* probe = nullptr;
};

// ---- EventHandler ---------------------------------------------------------------------------------

TEST_F(ListenersTest, HandlerInvokesActionThenActionWithTheConvertedPayload) {
    auto& h = Handler("Handler", {"OnLivesCountChanged"});
    // A binding whose parameter the payload does not convert to fails alone.
    h.actionWData.RemoveAllPersistentCalls();
    h.actionWData.AddPersistentCall(*probe, "TakeName", std::nullopt, true);
    h.actionWData.AddPersistentCall(*probe, "Take", std::nullopt, true);
    engine::LogCapture log;
    // 5 fits the int of Take but not the string of TakeName, so the first binding logs an error
    // and the second still runs, after the plain action.
    Raise("OnLivesCountChanged", 5);
    EXPECT_EQ(Calls(), (Strings{"hear", "take:5"}));
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "TakeName")) << "the failed conversion is logged";
    Calls().clear();
    // Differs from the subscribed name only in the case of one letter.
    Raise("OnLivesCountchanged", 5);
    EXPECT_TRUE(Calls().empty()) << "names are exact";
}

// The raises come at 0 s and 1 s with a delay of 2 s, so they are due at 2 s and 3 s. After 25
// ticks of 0.1 s only payload 1 has arrived; after 35 both have, so the second raise neither
// restarts the first wait nor replaces its payload.
TEST_F(ListenersTest, EachDelayedRaiseWaitsInScaledTimeAndKeepsItsOwnPayload) {
    auto& h = Handler("Handler", {"Tick"}, true);
    ASSERT_FLOAT_EQ(h.delayTime, 2);
    const float start = engine::Time::time();
    Raise("Tick", 1);
    Tick(10, 0.1f);
    Raise("Tick", 2);
    Tick(15, 0.1f);
    EXPECT_EQ(Calls(), (Strings{"hear", "take:1"})) << "2.5 s after the first raise";
    Tick(10, 0.1f);
    ASSERT_EQ(Calls(), (Strings{"hear", "take:1", "hear", "take:2"}));
    // A wait can end only on a frame, so each time may be off by one 0.1 s tick. Entries 0 and 1
    // are the two calls of the first raise, 2 and 3 those of the second.
    EXPECT_NEAR(probe->times[0] - start, 2.0f, 0.11f);
    EXPECT_NEAR(probe->times[1] - start, 2.0f, 0.11f);
    EXPECT_NEAR(probe->times[2] - start, 3.0f, 0.11f);
    EXPECT_NEAR(probe->times[3] - start, 3.0f, 0.11f);

    // Paused, the wait does not move on.
    Calls().clear();
    Raise("Tick", 3);
    // Paused after the raise, with the wait already running. The 50 ticks would be 5 s unscaled,
    // far more than the delay; once the scale is back, 21 ticks give the 2.1 s it needs.
    engine::Time::setTimeScale(0);
    Tick(50, 0.1f);
    EXPECT_TRUE(Calls().empty());
    engine::Time::setTimeScale(1);
    Tick(21, 0.1f);
    EXPECT_EQ(Calls(), (Strings{"hear", "take:3"}));
}

// Enabling the handler later does not make up for the missed subscription. Looking into the bus's
// own dictionary tells a handler that never subscribed from one that subscribed and stayed silent.
TEST_F(ListenersTest, HandlerDisabledAtCreationNeverReacts) {
    auto& h = Handler("Handler", {"OnWin"}, false, false);
    h.setEnabled(true);
    Raise("OnWin");
    EXPECT_TRUE(Calls().empty());
    EXPECT_EQ(EventManager::Instance()->EventsDict().count("OnWin"), 0u) << "it never subscribed";
}

TEST_F(ListenersTest, RepeatedNameEndsTheSubscriptionsThereWithAnErrorNamingObjectAndEvent) {
    engine::LogCapture log;
    Handler("Doubled", {"A", "B", "A", "C"});
    const auto lines = log.Lines();
    const auto error = std::find_if(lines.begin(), lines.end(), [](const engine::LogLine& l) {
        return l.level == engine::LogLevel::Error;
    });
    // Ends the test when no error was logged, because the next lines dereference the iterator.
    ASSERT_NE(error, lines.end());
    EXPECT_EQ(error->context, "Doubled");
    EXPECT_NE(error->message.find("\"A\""), std::string::npos) << error->message;
    // The second "A" is where subscribing stops: "A" and "B" were taken before it, "C" stands
    // after it. Each raise carries a payload, so a payload listener that had subscribed would add
    // a "take:1".
    for (const char* name : {"A", "B", "C"}) Raise(name, 1);
    EXPECT_EQ(Calls(), (Strings{"hear", "hear"}))
        << "A and B heard without payload; C and the payload listeners never subscribed";
}

TEST_F(ListenersTest, DestroyedHandlerIsNeverCalledAndLaterListenersStillAre) {
    auto& h = Handler("Handler", {"OnWin"});
    int after = 0;
    // Subscribed after the handler, so a bus that stopped at the dead handler's entry would leave
    // this count at 0.
    EventManager::Instance()->AddListener<engine::Payload>(
        "OnWin", std::function<void(engine::Payload)>([&](engine::Payload) { ++after; }));
    engine::Destroy(h.gameObject());
    // Destroy is deferred, so the tick makes sure the raise meets a handler that is gone and not
    // merely marked.
    Tick();
    Raise("OnWin");
    EXPECT_TRUE(Calls().empty());
    EXPECT_EQ(after, 1);
}

TEST_F(ListenersTest, HandlersRecreatedOnOneBusAllHearEvenAtAReusedAddress) {
    // The allocator tends to hand a destroyed handler's memory to the next one: its record on the
    // bus must not make the newcomer a duplicate.
    int heard = 0;
    for (int round = 0; round < 10; ++round) {
        engine::LogCapture log;
        auto& h = Handler("Handler", {"OnWin"});
        Raise("OnWin");
        // Each round should add exactly one: a refused newcomer would add none, and an old handler
        // still being called would add more.
        heard += static_cast<int>(std::count(Calls().begin(), Calls().end(), "hear"));
        Calls().clear();
        EXPECT_FALSE(log.Contains(engine::LogLevel::Error, "listed twice")) << "round " << round;
        // Frees the handler before the next round without waiting for a tick, which gives the next
        // one the chance to get the same address.
        engine::DestroyImmediate(h.gameObject());
    }
    EXPECT_EQ(heard, 10);
}

TEST_F(ListenersTest, InactiveDelayedHandlerDropsTheRaiseWithAWarningAndTheRaiseGoesOn) {
    auto& delayed = Handler("Delayed", {"OnFail"}, true);
    int after = 0;
    EventManager::Instance()->AddListener<engine::Payload>(
        "OnFail", std::function<void(engine::Payload)>([&](engine::Payload) { ++after; }));

    // A wait under way ends with the deactivation.
    Raise("OnFail", 1);
    // One second of the two-second delay, so the wait is half done when the object is deactivated.
    Tick(10, 0.1f);
    delayed.gameObject().SetActive(false);
    engine::LogCapture log;
    Raise("OnFail", 2);
    // Counts both raises: turning one away at the inactive handler does not keep it from later
    // listeners.
    EXPECT_EQ(after, 2);
    const auto warnings = log.Lines();
    ASSERT_EQ(log.Count(engine::LogLevel::Warning), 2u) << "one for each of its two listeners";
    EXPECT_EQ(warnings[0].context, "Delayed");
    EXPECT_EQ(log.Count(engine::LogLevel::Error), 0u);
    delayed.gameObject().SetActive(true);
    // Four seconds, twice the delay: a wait that had survived the deactivation, or a raise kept
    // for later, would have fired by now.
    Tick(40, 0.1f);
    EXPECT_TRUE(Calls().empty());

    // Without a delay an inactive handler reacts at once.
    auto& direct = Handler("Direct", {"OnWin"});
    direct.gameObject().SetActive(false);
    Raise("OnWin", 4);
    EXPECT_EQ(Calls(), (Strings{"hear", "take:4"}));
}

// ---- the other listeners --------------------------------------------------------------------------

// An animation controller written into a content folder of the test's own.
class AnimatedListenersTest : public ListenersTest {
  public:
    void SetUp() override {
        ListenersTest::SetUp();
        // Resource paths are looked up under Resources in the content folder, so "Anim/Guard"
        // finds the file written below.
        engine::Paths::SetContentDir(dir.path());
        const auto file = dir.path() / "Resources" / "Anim" / "Guard.json";
        std::filesystem::create_directories(file.parent_path());
        // "Strike" fires "Hit" 0.25 s in and is left for "Idle" at its end.
        std::ofstream(file) << R"({"type": "AnimatorController",
          "parameters": [{"name": "Strike", "type": "Trigger"}],
          "clips": [{"name": "Idle", "length": 1, "loop": true},
                    {"name": "Strike", "length": 0.6, "events": [{"time": 0.25, "function": "InvokeEvent", "stringParameter": "Hit"}]}],
          "layers": [{"defaultState": "Idle",
            "states": [{"name": "Idle", "clip": "Idle"},
                       {"name": "Strike", "clip": "Strike", "behaviours": [{"type": "StateBehaviourEvent"}],
                        "transitions": [{"to": "Idle", "hasExitTime": true, "exitTime": 1}]}],
            "anyStateTransitions": [{"to": "Strike", "conditions": [{"parameter": "Strike", "mode": "If"}]}]}]})";
    }
    // Builds a receiver and an animator on one object and wakes it when both are set up. The bound
    // call stores the figure's name, so a "Hit" on figure "A" is recorded as "name:A bound" and
    // shows who heard it. Pass `receiver` to get at the component; it is left alone when null.
    engine::Animator& Figure(const std::string& name, AnimationEventReceiver** receiver = nullptr) {
        auto& o = engine::GameObject::Create(name);
        o.SetActive(false);
        auto& r = o.AddComponent<AnimationEventReceiver>();
        r.events.resize(1);
        r.events[0].eventName = "Hit";
        r.events[0].action.AddPersistentCall(*probe, "TakeName", engine::Payload(name + " bound"));
        auto& a = o.AddComponent<engine::Animator>();
        a.setRuntimeAnimatorController(
            engine::Resources::Load<engine::RuntimeAnimatorController>("Anim/Guard"));
        o.SetActive(true);
        if (receiver) *receiver = &r;
        return a;
    }
    stash::testing::TempDir dir;
};

// A wrong case, a trailing space and an unknown name all match nothing. For a match the action set
// up in the receiver's list comes first, then the listeners added in code, in the order they were
// added.
TEST_F(AnimatedListenersTest, ReceiverMatchesExactNamesInRegistrationOrderAndHearsClipEvents) {
    AnimationEventReceiver* receiver = nullptr;
    auto& animator = Figure("Guard", &receiver);
    receiver->AddListener("Hit", [] { Calls().push_back("first"); });
    receiver->AddListener("Hit", [] { Calls().push_back("second"); });
    receiver->AddListener("Fire", [] { Calls().push_back("fire"); });
    for (const char* name : {"hit", "HIT", "Hit ", "Nobody"}) receiver->InvokeEvent(name);
    EXPECT_TRUE(Calls().empty());
    receiver->InvokeEvent("Hit");
    EXPECT_EQ(Calls(), (Strings{"name:Guard bound", "first", "second"}));

    Calls().clear();
    // Half a second in "Idle", which has no events, shows that nothing fires before the trigger is
    // set.
    Tick(5, 0.1f);
    EXPECT_TRUE(Calls().empty());
    animator.SetTrigger("Strike");
    // 0.5 s carries the "Strike" clip past its event at 0.25 s.
    Tick(5, 0.1f);
    EXPECT_EQ(Calls(), (Strings{"name:Guard bound", "first", "second"})) << "the clip's event reached it";
}

// Both figures load the same controller, so a state behaviour shared between them would report
// each exit to both listeners. Distinct instances are checked first, then each figure is sent
// through "Strike" in turn.
TEST_F(AnimatedListenersTest, StateExitReachesOnlyTheAnimatorThatLeftTheState) {
    auto& a = Figure("A");
    auto& b = Figure("B");
    auto* exitA = a.GetBehaviour<StateBehaviourEvent>();
    auto* exitB = b.GetBehaviour<StateBehaviourEvent>();
    ASSERT_NE(exitA, nullptr);
    ASSERT_NE(exitB, nullptr);
    ASSERT_NE(exitA, exitB) << "each animator has its own";
    exitA->onExitState.AddListener([] { Calls().push_back("A left"); });
    exitB->onExitState.AddListener([] { Calls().push_back("B left"); });
    Tick(2, 0.1f);
    a.SetTrigger("Strike");
    // 0.4 s into a clip of 0.6 s: the event at 0.25 s has fired but the state is not over. The
    // next 0.4 s take it past the end and bring the exit.
    Tick(4, 0.1f);
    EXPECT_EQ(Calls(), (Strings{"name:A bound"})) << "still in the state";
    Tick(4, 0.1f);
    EXPECT_EQ(Calls(), (Strings{"name:A bound", "A left"}));
    b.SetTrigger("Strike");
    Tick(10, 0.1f);
    EXPECT_EQ(Calls(), (Strings{"name:A bound", "A left", "name:B bound", "B left"}));
}

// The ball is set down on the zone and taken away again by position alone. Both objects carry a
// TriggerEvent, and each must name the other collider first and its own second, whichever of them
// is the trigger.
TEST_F(ListenersTest, TriggerEventPassesTheOtherColliderAndItsOwnFromEitherSide) {
    auto collider = [](engine::GameObject& o, bool trigger) -> engine::Collider& {
        auto& c = o.AddComponent<engine::BoxCollider>();
        c.setIsTrigger(trigger);
        return c;
    };
    auto& zone = engine::GameObject::Create("Zone");
    auto& zoneCollider = collider(zone, true);
    auto& ball = engine::GameObject::Create("Ball");
    ball.transform().setPosition({10, 0, 0});
    auto& ballCollider = collider(ball, false);
    // Kinematic, so gravity and contacts leave the ball where the test puts it.
    ball.AddComponent<engine::Rigidbody>().setIsKinematic(true);
    auto listen = [&](engine::GameObject& o, engine::Collider& mine) {
        // Deactivated while the component is added, so it wakes with its collider and both
        // callbacks set.
        o.SetActive(false);
        auto& t = o.AddComponent<TriggerEvent>();
        t.myCollider = &mine;
        t.onTriggerEnter.AddPersistentCall(*probe, "Pair", std::nullopt, true);
        t.onTriggerExit.AddListener([](engine::Collider* other, engine::Collider* own) {
            Calls().push_back("exit:" + ListenerProbe::Name(other) + "," + ListenerProbe::Name(own));
        });
        o.SetActive(true);
    };
    listen(zone, zoneCollider);  // the trigger's side
    listen(ball, ballCollider);  // the side that enters one
    // Ticks as long as the fixed step, so that one tick after a move is enough for physics to
    // notice it.
    const float step = engine::Time::fixedDeltaTime();
    Tick(2, step);
    EXPECT_TRUE(Calls().empty());

    ball.transform().setPosition({0, 0, 0});
    Tick(1, step);
    // Which side is told first is not part of the check; sorting gives the two lines a fixed order
    // to compare.
    std::sort(Calls().begin(), Calls().end());
    EXPECT_EQ(Calls(), (Strings{"pair:Ball,Zone", "pair:Zone,Ball"}));
    Calls().clear();
    ball.transform().setPosition({10, 0, 0});
    Tick(1, step);
    std::sort(Calls().begin(), Calls().end());
    EXPECT_EQ(Calls(), (Strings{"exit:Ball,Zone", "exit:Zone,Ball"}));

    // The other side deactivated: the zone hears the exit; the ball, inactive, hears nothing.
    ball.transform().setPosition({0, 0, 0});
    Tick(1, step);
    Calls().clear();
    ball.SetActive(false);
    Tick(1, step);
    EXPECT_EQ(Calls(), (Strings{"exit:Ball,Zone"}));
}

}  // namespace
}  // namespace game
