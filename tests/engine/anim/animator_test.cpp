/*
 * Runs the animator on controllers written as JSON into the test's own content folder, from
 * loading them to the hooks and events that scripts receive. A test writes the document, builds a
 * figure on it, ticks the world in fixed steps and compares the state info, the recorders'
 * counters or the call list. That list is one shared vector, filled by the event sink and the
 * state recorders alike, so its order shows how events and state changes interleave. Loading a
 * path twice gives one asset, so a test that rewrites a path clears the loaded resources first.
 */
#include <gtest/gtest.h>

#include "anim_support.h"
#include "engine/core/log.h"
#include "engine/data/registry.h"

namespace stash::testing {
namespace {

using engine::Animator;
using engine::GameObject;
using Strings = std::vector<std::string>;

// A figure: falls on the trigger "Fall" for the length of "FallFlat", then stands again.
const char* kGuard = R"({"type": "AnimatorController",
  "parameters": [{"name": "Fall", "type": "Trigger"}, {"name": "Move", "type": "Bool"},
                 {"name": "MoveSpeed", "type": "Float", "defaultFloat": 1}, {"name": "Level", "type": "Int"}],
  "clips": [{"name": "Idle", "length": 1, "loop": true},
            {"name": "FallFlat", "length": 1.2}],
  "layers": [{"name": "Base Layer", "defaultState": "Idle",
    "states": [{"name": "Idle", "clip": "Idle", "behaviours": [{"type": "StateRecorder"}]},
               {"name": "FallFlat", "clip": "FallFlat", "behaviours": [{"type": "StateRecorder", "tag": "f-"}],
                "transitions": [{"to": "Idle", "hasExitTime": true, "exitTime": 1}]}],
    "anyStateTransitions": [{"to": "FallFlat", "conditions": [{"parameter": "Fall", "mode": "If"}]}]}]})";

class AnimatorTest : public ContentTest {
  protected:
    // Puts the event sink on the same object as the animator, because the clips' events name its
    // operations. The controller is loaded by path, so its resource has to be written before this
    // is called.
    Animator& Figure(const std::string& controller, const std::string& name = "Figure") {
        auto& o = GameObject::Create(name);
        o.AddComponent<EventSink>();
        auto& a = o.AddComponent<Animator>();
        a.setRuntimeAnimatorController(
            engine::Resources::Load<engine::RuntimeAnimatorController>(controller));
        return a;
    }
    // Looks at layer 0 only, which is enough because the controllers here have a single layer.
    static std::string State(const Animator& a) { return a.GetCurrentAnimatorStateInfo(0).name; }
};

TEST_F(AnimatorTest, TriggeredStatePlaysForItsClipLengthThenReturnsAndTheTriggerIsConsumedOnce) {
    WriteResource("Anim/Guard", kGuard);
    Animator& a = Figure("Anim/Guard");
    Tick(1, 0.1f);
    ASSERT_EQ(State(a), "Idle");

    a.SetTrigger("Fall");
    a.SetTrigger("Fall");  // a second set before it is used is the same trigger
    Tick(1, 0.1f);
    EXPECT_EQ(State(a), "FallFlat");
    EXPECT_FALSE(a.GetBool("Fall")) << "the transition it fired consumed it";
    EXPECT_NEAR(a.GetCurrentAnimatorStateInfo(0).length, 1.2f, 1e-6f);

    // The tick that took the transition already moved FallFlat on by 0.1 s, so ten more make 1.1
    // s. The one after that reaches 1.2 s, where exitTime 1 lets the state go back to Idle.
    Tick(10, 0.1f);
    EXPECT_EQ(State(a), "FallFlat") << "1.1 s of a 1.2 s clip";
    EXPECT_NEAR(a.GetCurrentAnimatorStateInfo(0).normalizedTime, 1.1f / 1.2f, 1e-4f);
    Tick(1, 0.1f);
    EXPECT_EQ(State(a), "Idle");
    // Two more seconds would show a second fall if the doubled SetTrigger had left anything
    // behind.
    Tick(20, 0.1f);
    EXPECT_EQ(State(a), "Idle");
    // The recorders come in the order of the states in the document: index 0 belongs to Idle,
    // index 1 to FallFlat.
    auto falls = a.GetBehaviours<StateRecorder>();
    ASSERT_EQ(falls.size(), 2u);
    EXPECT_EQ(falls[1]->enters, 1);
    EXPECT_EQ(falls[1]->exits, 1);
}

TEST_F(AnimatorTest, EveryEventFiresOnceInTimeOrderAtAnyFrameRate) {
    WriteResource("Anim/Strike", R"({"type": "AnimatorController",
      "clips": [{"name": "Strike", "length": 1, "events": [
                   {"time": 0.75, "function": "Record", "stringParameter": "c"},
                   {"time": 0.0, "function": "Record", "stringParameter": "start"},
                   {"time": 0.25, "function": "Record", "stringParameter": "a"},
                   {"time": 0.5, "function": "Ping"},
                   {"time": 1.0, "function": "Record", "stringParameter": "end"}]},
                {"name": "Idle", "length": 0.5, "loop": true, "events": [{"time": 0.25, "function": "Record", "stringParameter": "idle"}]}],
      "layers": [{"states": [{"name": "Strike", "clip": "Strike", "transitions": [{"to": "Idle", "hasExitTime": true}]},
                             {"name": "Idle", "clip": "Idle"}]}]})");
    for (float fps : {60.0f, 30.0f, 5.0f, 4.0f}) {
        SCOPED_TRACE(fps);
        // Idle loops without end, so a figure still running from the previous rate would add its
        // own calls to this rate's exact list. Each rate therefore gets a new scene and an emptied
        // list.
        engine::SceneManager::CreateScene("fps");
        AnimCalls().clear();
        Animator& a = Figure("Anim/Strike");
        const float start = engine::Time::time();
        // The loop below overshoots 2.3 s by less than one step. At 4 fps it stops at about 2.5 s,
        // after the third idle event at 2.25 s and before a fourth at 2.75 s, so the expected list
        // holds at each rate.
        const float dt = 1.0f / fps;
        while (engine::Time::time() - start < 2.3f) Tick(1, dt);
        EXPECT_EQ(AnimCalls(), (Strings{"start", "a", "ping", "c", "end", "idle", "idle", "idle"}));
        // Each fired in the frame that passed its moment.
        const auto& times = a.GetComponent<EventSink>()->times;
        // Ping adds to the call list but stores no time, so eight calls leave seven times, and 0.5
        // s is absent from the moments below.
        ASSERT_EQ(times.size(), 7u);
        const std::vector<float> recorded = {0.0f, 0.25f, 0.75f, 1.0f, 1.25f, 1.75f, 2.25f};
        for (size_t i = 0; i < times.size(); ++i) {
            // An event is seen at the end of the step that passed it, so it may be late by up to
            // one whole dt but never early. At 5 fps the event at 0.25 s is seen at 0.4 s, 0.15 s
            // late. The 1e-4 absorbs float rounding.
            const float late = times[i] - start - recorded[i];
            EXPECT_GE(late, -1e-4f) << i;
            EXPECT_LT(late, dt + 1e-4f) << i;
        }
    }
}

TEST_F(AnimatorTest, AnEventOnAFrameBoundaryFiresOnce) {
    // At 10 fps the steps end at 0.1, 0.2, 0.3...: rounding puts 0.3 s just past a step's end.
    WriteResource("Anim/Boundary", R"({"type": "AnimatorController",
      "clips": [{"name": "Swing", "length": 1, "events": [
                   {"time": 0.3, "function": "Record", "stringParameter": "a"},
                   {"time": 0.7, "function": "Record", "stringParameter": "b"}]}],
      "layers": [{"states": [{"name": "Swing", "clip": "Swing"}]}]})");
    AnimCalls().clear();
    Figure("Anim/Boundary");
    // Twelve steps run to 1.2 s, past the end of a 1 s clip that does not loop, so a call repeated
    // at a step's edge or after the end would show up as an extra entry.
    Tick(12, 0.1f);
    EXPECT_EQ(AnimCalls(), (Strings{"a", "b"}));
}

TEST_F(AnimatorTest, AStateLeftInsideALongFrameFiresWhatItPassedAndTheNextStateGoesOnInOrder) {
    // At 5 fps one frame runs from 0.8 s to 1.0 s and leaves A at 0.9 s.
    struct Case {
        const char* name;
        float duration;
        Strings expected;
    };
    // A starts to leave at 0.9 s, so B's events fall at 0.92 s and 1.4 s in both cases. Without a
    // blend A's exit comes before B's entry and a95 is lost. With a blend of 0.1 s A lasts until
    // 1.0 s, so a95 at 0.95 s lands after b02 and before A's exit.
    const std::vector<Case> cases = {
        {"cut: A's moments after the exit are never reached",
         0.0f,
         {"enter:A", "a85", "exit:A", "enter:B", "b02", "b50"}},
        {"blended: A plays on for 0.1 s beside B, both in time order",
         0.1f,
         {"enter:A", "a85", "enter:B", "b02", "a95", "exit:A", "b50"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Both cases write to the same path, so without this the second would be given the
        // controller already loaded for the first.
        engine::Resources::Clear();
        WriteResource("Anim/Cut", std::string(R"({"type": "AnimatorController",
          "clips": [{"name": "A", "length": 1, "events": [{"time": 0.85, "function": "Record", "stringParameter": "a85"},
                                                           {"time": 0.95, "function": "Record", "stringParameter": "a95"}]},
                    {"name": "B", "length": 1, "events": [{"time": 0.02, "function": "Record", "stringParameter": "b02"},
                                                           {"time": 0.5, "function": "Record", "stringParameter": "b50"}]}],
          "layers": [{"states": [
             {"name": "A", "clip": "A", "behaviours": [{"type": "StateRecorder"}],
              "transitions": [{"to": "B", "hasExitTime": true, "exitTime": 0.9, "duration": )") +
                                      std::to_string(c.duration) + R"(}]},
             {"name": "B", "clip": "B", "behaviours": [{"type": "StateRecorder"}]}]}]})");
        engine::SceneManager::CreateScene("cut");
        AnimCalls().clear();
        Figure("Anim/Cut");
        // Eight frames of 0.2 s reach 1.6 s, beyond B's last event at 1.4 s and short of B's own
        // end at 1.9 s.
        Tick(8, 0.2f);
        EXPECT_EQ(AnimCalls(), c.expected);
    }
}

// The asset is shared but the state behaviours are made per animator, because they hold data of
// their own such as the counters. The call list is common to both figures and cannot tell them
// apart, so the check reads those counters instead.
TEST_F(AnimatorTest, FiguresSharingAControllerHaveTheirOwnStateBehaviours) {
    WriteResource("Anim/Guard", kGuard);
    Animator& first = Figure("Anim/Guard", "First");
    Animator& second = Figure("Anim/Guard", "Second");
    ASSERT_EQ(first.runtimeAnimatorController(), second.runtimeAnimatorController()) << "one asset";
    auto* mine = first.GetBehaviour<StateRecorder>();
    auto* theirs = second.GetBehaviour<StateRecorder>();
    ASSERT_NE(mine, nullptr);
    ASSERT_NE(theirs, nullptr);
    EXPECT_NE(mine, theirs);

    Tick(1, 0.1f);
    first.SetTrigger("Fall");
    Tick(1, 0.1f);
    EXPECT_EQ(first.GetBehaviours<StateRecorder>()[1]->enters, 1);
    EXPECT_EQ(second.GetBehaviours<StateRecorder>()[1]->enters, 0);
    EXPECT_EQ(State(second), "Idle");
}

TEST_F(AnimatorTest, AnOverrideSetReplacesClipsAndKeepsParametersAndTheStatePlaying) {
    WriteResource("Anim/Guard", kGuard);
    WriteResource("Anim/Rifle", R"({"type": "AnimatorOverrideController", "controller": "Anim/Guard",
      "overrides": [{"original": "FallFlat", "clip": {"name": "RifleFall", "length": 2.5,
                     "events": [{"time": 2.0, "function": "Record", "stringParameter": "rifle"}]}}]})");
    Animator& a = Figure("Anim/Guard");
    a.SetFloat("MoveSpeed", 3.0f);
    a.SetBool("Move", true);
    a.SetInteger("Level", 7);
    Tick(3, 0.1f);
    const float idleTime = a.GetCurrentAnimatorStateInfo(0).normalizedTime;

    // Swapping the set in must not restart anything: after three ticks Idle stands at 0.3 of its 1
    // s clip, and it has to stand there still, with the parameters set above rather than their
    // defaults.
    a.setRuntimeAnimatorController(engine::Resources::Load<engine::RuntimeAnimatorController>("Anim/Rifle"));
    EXPECT_FLOAT_EQ(a.GetFloat("MoveSpeed"), 3.0f);
    EXPECT_TRUE(a.GetBool("Move"));
    EXPECT_EQ(a.GetInteger("Level"), 7);
    EXPECT_EQ(State(a), "Idle");
    EXPECT_FLOAT_EQ(a.GetCurrentAnimatorStateInfo(0).normalizedTime, idleTime);

    Strings names;
    std::vector<float> lengths;
    for (const auto* clip : a.animationClips()) {
        names.push_back(clip->name);
        lengths.push_back(clip->length);
    }
    // The replacement takes the place of the clip it overrides, so the order of the base
    // controller's clips is kept.
    EXPECT_EQ(names, (Strings{"Idle", "RifleFall"}));
    EXPECT_EQ(lengths, (std::vector<float>{1.0f, 2.5f}));

    a.SetTrigger("Fall");
    Tick(1, 0.1f);
    EXPECT_FLOAT_EQ(a.GetCurrentAnimatorStateInfo(0).length, 2.5f);
    // One tick and 24 more make 2.5 s, so the exit time is measured against the replacement's
    // length. With the original 1.2 s the state would have left before the rifle event at 2.0 s.
    Tick(24, 0.1f);
    EXPECT_EQ(State(a), "Idle");
    // Idle is entered once before the fall, which shows that changing the controller ran no exit
    // or enter hook.
    EXPECT_EQ(AnimCalls(), (Strings{"enter:Idle", "exit:Idle", "f-enter:FallFlat", "rifle", "f-exit:FallFlat",
                                    "enter:Idle"}));
}

TEST_F(AnimatorTest, ABadControllerNamesItsFileAndThePlace) {
    struct Case {
        const char* name;
        const char* document;
        const char* place;
    };
    // Each document has one fault, and its place is the path of keys and indexes leading to it. An
    // unknown field is reported at the object that holds it, and a transition with neither
    // conditions nor an exit time at the transition itself.
    const std::vector<Case> cases = {
        {"unknown parameter",
         R"({"type": "AnimatorController", "clips": [], "layers": [{"states": [{"name": "S"}],
             "anyStateTransitions": [{"to": "S", "conditions": [{"parameter": "Nope"}]}]}]})",
         "/layers/0/anyStateTransitions/0/conditions/0/parameter"},
        {"missing clip",
         R"({"type": "AnimatorController", "layers": [{"states": [{"name": "S", "clip": "X"}]}]})",
         "/layers/0/states/0/clip"},
        {"transition that can never be taken",
         R"({"type": "AnimatorController", "layers": [{"states": [{"name": "S", "transitions": [{"to": "S"}]}]}]})",
         "/layers/0/states/0/transitions/0"},
        {"unknown state behaviour",
         R"({"type": "AnimatorController", "layers": [{"states": [{"name": "S", "behaviours": [{"type": "Nobody"}]}]}]})",
         "/layers/0/states/0/behaviours/0/type"},
        {"flag test on a float",
         R"({"type": "AnimatorController", "parameters": [{"name": "F", "type": "Float"}],
             "layers": [{"states": [{"name": "S", "transitions": [{"to": "S", "conditions": [{"parameter": "F", "mode": "If"}]}]}]}]})",
         "/layers/0/states/0/transitions/0/conditions/0/mode"},
        {"unknown field",
         R"({"type": "AnimatorController", "layers": [{"states": [{"name": "S", "lenght": 2}]}]})",
         "/layers/0/states/0"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        engine::Resources::Clear();
        WriteResource("Anim/Bad", c.document);
        // Loading has to throw. If it returns, the line after it records a failure and the loop
        // still goes on to the remaining documents.
        try {
            engine::Resources::Load<engine::AnimatorController>("Anim/Bad");
            ADD_FAILURE() << "loaded";
        } catch (const engine::DataError& e) {
            const std::string what = e.what();
            EXPECT_NE(what.find("Bad.json"), std::string::npos) << what;
            EXPECT_NE(what.find(c.place), std::string::npos) << what;
        }
    }
}

// The trigger makes the figure fall on its first tick, so two ticks leave FallFlat at 0.2 s. Half
// a second inactive would bring it to 0.7 s if time still ran. Without keeping, MoveSpeed goes
// back to the controller's default of 1, not to zero, and the state to Idle, both before another
// tick.
TEST_F(AnimatorTest, DisablingResetsParametersAndStatesUnlessAskedToKeepThem) {
    WriteResource("Anim/Guard", kGuard);
    for (bool keep : {false, true}) {
        SCOPED_TRACE(keep);
        Animator& a = Figure("Anim/Guard");
        a.keepAnimatorStateOnDisable = keep;
        a.SetFloat("MoveSpeed", 4.0f);
        a.SetTrigger("Fall");
        Tick(2, 0.1f);
        a.gameObject().SetActive(false);
        Tick(5, 0.1f);
        a.gameObject().SetActive(true);
        EXPECT_FLOAT_EQ(a.GetFloat("MoveSpeed"), keep ? 4.0f : 1.0f);
        EXPECT_EQ(State(a), keep ? "FallFlat" : "Idle");
        if (keep) {
            EXPECT_NEAR(a.GetCurrentAnimatorStateInfo(0).normalizedTime, 0.2f / 1.2f, 1e-4f)
                << "no time passed while inactive";
        }
    }
}

TEST_F(AnimatorTest, UnknownParametersWarnOnceAndChangeNothing) {
    WriteResource("Anim/Guard", kGuard);
    Animator& a = Figure("Anim/Guard");
    engine::LogCapture log;
    for (int i = 0; i < 3; ++i) a.SetFloat("Speeed", 2.0f);
    a.SetBool("MoveSpeed", true);  // a float, not a bool
    // Three writes to the same unknown name give one warning, and the write of the wrong type
    // gives the other.
    EXPECT_EQ(log.Count(engine::LogLevel::Warning), 2u);
    EXPECT_FALSE(a.HasParameter("Speeed"));
    EXPECT_FLOAT_EQ(a.GetFloat("MoveSpeed"), 1.0f);
}

TEST_F(AnimatorTest, PlayJumpsAndAHookRunsAfterEachUpdate) {
    WriteResource("Anim/Guard", kGuard);
    // Reads the state from inside the hook, so the recorded name proves that the hook runs after
    // the animator has updated.
    struct Lean : engine::Behaviour, engine::AnimatorMoveReceiver {
        void OnAnimatorMove() override {
            AnimCalls().push_back("lean:" + GetComponent<Animator>()->GetCurrentAnimatorStateInfo(0).name);
        }
    };
    Animator& a = Figure("Anim/Guard");
    a.gameObject().AddComponent<Lean>();
    a.onAnimatorMove.AddListener([] { AnimCalls().push_back("listener"); });
    Tick(1, 0.1f);
    // The state is named with its layer in front and the start is given as a fraction of the clip.
    // The jump can be read before the next tick. Starting at 0.6 s of 1.2 s, the following tick
    // only reaches 0.7 s, so the exit transition stays out of the picture.
    a.Play("Base Layer.FallFlat", -1, 0.5f);
    EXPECT_NEAR(a.GetCurrentAnimatorStateInfo(0).normalizedTime, 0.5f, 1e-6f);
    Tick(1, 0.1f);
    // In each tick the receiver on the object comes before the listeners, and Play by itself runs
    // neither of them.
    EXPECT_EQ(AnimCalls(), (Strings{"enter:Idle", "lean:Idle", "listener", "exit:Idle", "f-enter:FallFlat",
                                    "lean:FallFlat", "listener"}));
}

TEST_F(AnimatorTest, BonesComeFromTheMapOrByName) {
    WriteResource("Anim/Guard", kGuard);
    Animator& a = Figure("Anim/Guard");
    auto& hips = GameObject::Create("Hips", a.transform());
    auto& spine = GameObject::Create("Spine1", hips.transform());
    auto& head = GameObject::Create("Head", spine.transform());
    // The map holds a path below the animator's object, which is needed here as the node is called
    // Spine1, not Spine. Head has no entry and is found by its name further down, and RightHand
    // has neither an entry nor a node, so it gives null.
    a.humanBones["Spine"] = "Hips/Spine1";
    EXPECT_EQ(a.GetBoneTransform(engine::HumanBodyBones::Spine), &spine.transform());
    EXPECT_EQ(a.GetBoneTransform(engine::HumanBodyBones::Head), &head.transform());
    EXPECT_EQ(a.GetBoneTransform(engine::HumanBodyBones::RightHand), nullptr);
}

}  // namespace
}  // namespace stash::testing
