/*
 * Runs small behaviour trees built from JSON and compares the calls their tasks log with the calls
 * expected. The leaves are mostly tasks that follow a script of results, so a test decides in
 * which tick a leaf runs on, succeeds or fails; During returns what was logged while its action
 * ran. Several tests hold a table of cases and give each case its own tree, destroyed before the
 * next one ticks. The order of the logged lines matters as much as their content, since it shows
 * who ran and who exited first.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "engine/core/log.h"
#include "test_tasks.h"

namespace stash::testing {
namespace {

using engine::BehaviourTree;

std::vector<std::string> TypesOf(const std::vector<engine::Task*>& tasks) {
    std::vector<std::string> out;
    for (const engine::Task* t : tasks) out.push_back(t->TypeName());
    return out;
}

// Follows each composite and decorator from its first enter to its result. Capture wraps the tree
// under test and logs how it ended, so a case whose log has no root line, such as the endless
// repeater, shows that the tree is still running.
TEST_F(TreeTest, CompositesAndDecoratorsAgainstTheirChildrensResults) {
    struct Case {
        const char* name;
        Json root;
        int ticks;
        Strings expected;
    };
    // In the failing parallel, tick 1 leaves a, b and c running. In tick 2 a is ticked, then b
    // fails: c is not ticked again, b exits first, and a and c are then ended in child order. In
    // the endOnFailure case the child succeeds in its first run and fails in its second, because a
    // scripted task keeps its place in its results from one run to the next; the third tick adds
    // nothing.
    const std::vector<Case> cases = {
        {"sequence: every child succeeds",
         Node("Sequence", {}, {Act("a"), Act("b")}),
         1,
         {"a:enter", "a:tick", "a:exit", "b:enter", "b:tick", "b:exit", "root=success"}},
        {"sequence: stops at the first failure",
         Node("Sequence", {}, {Act("a"), Act("b", {F}), Act("c")}),
         1,
         {"a:enter", "a:tick", "a:exit", "b:enter", "b:tick", "b:exit", "root=failure"}},
        {"sequence: waits on a running child and goes on in the tick it ends",
         Node("Sequence", {}, {Act("a", {R, S}), Act("b")}),
         2,
         {"a:enter", "a:tick", "a:tick", "a:exit", "b:enter", "b:tick", "b:exit", "root=success"}},
        {"selector: stops at the first success",
         Node("Selector", {}, {Act("a", {F}), Act("b"), Act("c")}),
         1,
         {"a:enter", "a:tick", "a:exit", "b:enter", "b:tick", "b:exit", "root=success"}},
        {"selector: fails when every child has",
         Node("Selector", {}, {Act("a", {F}), Act("b", {F})}),
         1,
         {"a:enter", "a:tick", "a:exit", "b:enter", "b:tick", "b:exit", "root=failure"}},
        {"parallel: ticks every child each tick, succeeds when all have",
         Node("Parallel", {}, {Act("a"), Act("b", {R, R, S})}),
         3,
         {"a:enter", "a:tick", "a:exit", "b:enter", "b:tick", "b:tick", "b:tick", "b:exit", "root=success"}},
        {"parallel: fails when one fails, ending the others",
         Node("Parallel", {}, {Act("a", {R}), Act("b", {R, F}), Act("c", {R})}),
         2,
         {"a:enter", "a:tick", "b:enter", "b:tick", "c:enter", "c:tick", "a:tick", "b:tick", "b:exit",
          "a:exit", "c:exit", "root=failure"}},
        {"inverter: success becomes failure",
         Node("Inverter", {}, {Act("a")}),
         1,
         {"a:enter", "a:tick", "a:exit", "root=failure"}},
        {"inverter: keeps running, then failure becomes success",
         Node("Inverter", {}, {Act("a", {R, F})}),
         2,
         {"a:enter", "a:tick", "a:tick", "a:exit", "root=success"}},
        {"force success: hides a failure",
         Node("ForceSuccess", {}, {Act("a", {F})}),
         1,
         {"a:enter", "a:tick", "a:exit", "root=success"}},
        {"repeater: its count of runs, one a tick",
         Node("Repeater", {{"count", 3}}, {Act("a", {F})}),
         3,
         {"a:enter", "a:tick", "a:exit", "a:enter", "a:tick", "a:exit", "a:enter", "a:tick", "a:exit",
          "root=success"}},
        {"repeater: for ever never ends",
         Node("Repeater", {{"forever", true}}, {Act("a")}),
         3,
         {"a:enter", "a:tick", "a:exit", "a:enter", "a:tick", "a:exit", "a:enter", "a:tick", "a:exit"}},
        {"repeater: endOnFailure fails with its child",
         Node("Repeater", {{"count", 5}, {"endOnFailure", true}}, {Act("a", {S, F})}),
         3,
         {"a:enter", "a:tick", "a:exit", "a:enter", "a:tick", "a:exit", "root=failure"}},
        {"plain parent: runs its children as a sequence",
         Node("Group", {{"label", "g"}}, {Act("a"), Act("b", {F}), Act("c")}),
         1,
         {"g:enter", "a:enter", "a:tick", "a:exit", "b:enter", "b:tick", "b:exit", "g:exit", "root=failure"}},
        {"empty sequence: nothing failed", Node("Sequence"), 1, {"root=success"}},
        {"empty selector: nothing succeeded", Node("Selector"), 1, {"root=failure"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto& tree = MakeTree(Doc(Node("Capture", {}, {c.root})));
        // Set before the first tick; otherwise a finished root would start again in the remaining
        // ticks and lengthen the log.
        tree.repeatWhenDone = false;
        EXPECT_EQ(During([&] { Tick(c.ticks); }), c.expected);
        // A tree left alive would be ticked along with the next case's tree and write into its
        // log, as the endless repeater would.
        engine::DestroyImmediate(tree.gameObject());
    }
}

// Whatever ends a task, its OnExit must run once, and a child's before its parent's. Each case
// starts the tasks in one unrecorded tick, so the expected calls begin with what ends them.
TEST_F(TreeTest, EveryStartedTaskExitsDeepestFirstWhateverEndsIt) {
    const Json nested =
        Node("Group", {{"label", "outer"}}, {Node("Group", {{"label", "inner"}}, {Act("leaf", {R})})});
    // seen starts true so that the self-abort case gets past its condition to the leaf; found
    // starts false so that the lower-priority case falls through to it.
    const Json flags = Json::array({{{"name", "seen"}, {"type", "bool"}, {"default", true}},
                                    {{"name", "found"}, {"type", "bool"}, {"default", false}}});
    struct Case {
        const char* name;
        Json root;
        std::function<void(TreeTest&, BehaviourTree&)> act;
        Strings expected;
    };
    // In the tree that its own task disables, the leaf's tick counter is 0 in the unrecorded tick
    // and 1 in the recorded one, where it disables the tree. The leaf still returns its result,
    // yet the task after it is not entered: the exits wait for the running tick to return, and the
    // sequence goes no further.
    const std::vector<Case> cases = {
        {"completion",
         Node("Group", {{"label", "outer"}}, {Node("Group", {{"label", "inner"}}, {Act("leaf", {R, S})})}),
         [](TreeTest& t, BehaviourTree&) { t.Tick(); },
         {"leaf:tick", "leaf:exit", "inner:exit", "outer:exit"}},
        {"restart, then the root again at the next tick",
         nested,
         [](TreeTest& t, BehaviourTree& tree) {
             tree.Restart();
             t.Tick();
         },
         {"leaf:exit", "inner:exit", "outer:exit", "outer:enter", "inner:enter", "leaf:enter", "leaf:tick"}},
        {"tree disabled",
         nested,
         [](TreeTest&, BehaviourTree& tree) { tree.setEnabled(false); },
         {"leaf:exit", "inner:exit", "outer:exit"}},
        {"tree disabled by its own running task: after the tick unwinds",
         Node("Sequence", {},
              {Node("Group", {{"label", "outer"}},
                    {Node("Group", {{"label", "inner"}},
                          {Node("Scripted",
                                {{"label", "leaf"}, {"results", {R, S}}, {"disablesTreeAtTick", 1}})})}),
               Act("next")}),
         [](TreeTest& t, BehaviourTree&) { t.Tick(); },
         {"leaf:tick", "leaf:exit", "inner:exit", "outer:exit"}},
        {"object deactivated",
         nested,
         [](TreeTest&, BehaviourTree& tree) { tree.gameObject().SetActive(false); },
         {"leaf:exit", "inner:exit", "outer:exit"}},
        {"object destroyed: at the end of the frame, without another tick",
         nested,
         [](TreeTest& t, BehaviourTree& tree) {
             // Unlike DestroyImmediate, this takes effect at the end of the frame, so a tick is
             // needed for the exits to appear.
             engine::Destroy(tree.gameObject());
             t.Tick();
         },
         {"leaf:exit", "inner:exit", "outer:exit"}},
        {"self abort",
         Node("Group", {{"label", "outer"}},
              {Node("Sequence", {{"abort", "self"}},
                    {If("see", "seen"), Node("Group", {{"label", "inner"}}, {Act("leaf", {R})})})}),
         [](TreeTest& t, BehaviourTree& tree) {
             // Changing the variable ends nothing by itself; the abort comes when the next tick
             // evaluates the condition again and finds its result changed. The sequence then
             // fails, and the outer group ends with it.
             tree.SetVariable("seen", false);
             t.Tick();
         },
         {"see:tick", "leaf:exit", "inner:exit", "outer:exit"}},
        {"lower-priority abort",
         Node("Group", {{"label", "outer"}},
              {Node("Selector", {},
                    {Node("Sequence", {{"abort", "lowerPriority"}}, {If("find", "found"), Act("hit")}),
                     Node("Group", {{"label", "inner"}}, {Act("leaf", {R})})})}),
         [](TreeTest& t, BehaviourTree& tree) {
             tree.SetVariable("found", true);
             t.Tick();
         },
         {"find:tick", "leaf:exit", "inner:exit", "hit:enter", "hit:tick", "hit:exit", "outer:exit"}},
        {"a parallel ending its running branches",
         Node("Group", {{"label", "outer"}},
              {Node("Parallel", {},
                    {Node("Group", {{"label", "inner"}}, {Act("leaf", {R})}), Act("fail", {R, F})})}),
         [](TreeTest& t, BehaviourTree&) { t.Tick(); },
         {"leaf:tick", "fail:tick", "fail:exit", "leaf:exit", "inner:exit", "outer:exit"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto& tree = MakeTree(Doc(c.root, flags));
        // One case destroys the tree, after which the plain reference is no longer usable. The Ref
        // turns false then, and the clean-up below is skipped.
        engine::Ref<BehaviourTree> alive = tree;
        tree.repeatWhenDone = false;
        Tick();
        EXPECT_EQ(During([&] { c.act(*this, tree); }), c.expected);
        if (alive) engine::DestroyImmediate(alive->gameObject());
    }
}

// Checks when a changed condition may end a running branch: self covers the sequence's own running
// child, lowerPriority the branches after it, both does either, and none neither. The tick that
// notices the change also starts what runs next, so no tick is lost in between.
TEST_F(TreeTest, ConditionalAbortsEndTheRunningBranchInTheTickTheirResultChanges) {
    const Json seen = Json::array({{{"name", "seen"}, {"type", "bool"}}});
    auto sequence = [](const char* abort, Json children) {
        return Node("Sequence", {{"abort", abort}}, std::move(children));
    };
    struct Case {
        const char* name;
        Json root;
        bool seenBefore;
        Strings steady;  // each tick before the change
        bool seenAfter;
        Strings changed;  // the tick after the change
        Strings active;   // afterwards
    };
    // In the first case seen is false, so the sequence fails and Forever runs; each steady tick
    // evaluates the condition alone. Once seen is true, that same evaluation counts as the
    // sequence's first child: see is logged once, and chase starts in the same tick. Forever and
    // the composites log nothing, which is why the active tasks are compared as well.
    const std::vector<Case> cases = {
        {"lower priority ends a running Forever",
         Node("Selector", {},
              {sequence("lowerPriority", {If("see", "seen"), Act("chase", {R})}), Node("Forever")}),
         false,
         {"see:tick"},
         true,
         {"see:tick", "chase:enter", "chase:tick"},
         {"Selector", "Sequence", "Scripted"}},
        {"lower priority under a higher common parent",
         Node("Selector", {},
              {Node("Selector", {},
                    {sequence("lowerPriority", {If("see", "seen"), Act("chase", {R})}), Act("miss", {F})}),
               Node("Forever")}),
         false,
         {"see:tick"},
         true,
         {"see:tick", "chase:enter", "chase:tick"},
         {"Selector", "Selector", "Sequence", "Scripted"}},
        {"self ends its own running child; the sequence fails and the selector goes on",
         Node("Selector", {}, {sequence("self", {If("see", "seen"), Act("chase", {R})}), Act("search", {R})}),
         true,
         {"see:tick", "chase:tick"},
         false,
         {"see:tick", "chase:exit", "search:enter", "search:tick"},
         {"Selector", "Scripted"}},
        {"both: aborts itself too",
         Node("Selector", {}, {sequence("both", {If("see", "seen"), Act("chase", {R})}), Node("Forever")}),
         true,
         {"see:tick", "chase:tick"},
         false,
         {"see:tick", "chase:exit"},
         {"Selector", "Forever"}},
        {"an unchanged result aborts nothing",
         Node("Selector", {},
              {sequence("lowerPriority", {If("see", "seen"), Act("chase", {R})}), Node("Forever")}),
         false,
         {"see:tick"},
         false,
         {"see:tick"},
         {"Selector", "Forever"}},
        {"none: the condition is not looked at again",
         Node("Selector", {}, {sequence("none", {If("see", "seen"), Act("chase", {R})}), Node("Forever")}),
         false,
         {},
         true,
         {},
         {"Selector", "Forever"}},
        {"self is not lower priority",
         Node("Selector", {}, {sequence("self", {If("see", "seen"), Act("chase", {R})}), Node("Forever")}),
         false,
         {},
         true,
         {},
         {"Selector", "Forever"}},
        {"lower priority is not self",
         Node("Selector", {},
              {sequence("lowerPriority", {If("see", "seen"), Act("chase", {R})}), Act("search", {R})}),
         true,
         {"chase:tick"},
         false,
         {"chase:tick"},
         {"Selector", "Sequence", "Scripted"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto& tree = MakeTree(Doc(c.root, seen));
        tree.SetVariable("seen", c.seenBefore);
        Tick();
        for (int i = 0; i < 3; ++i) EXPECT_EQ(During([&] { Tick(); }), c.steady) << "steady tick " << i;
        tree.SetVariable("seen", c.seenAfter);
        EXPECT_EQ(During([&] { Tick(); }), c.changed);
        EXPECT_EQ(TypesOf(tree.ActiveTasks()), c.active);
        engine::DestroyImmediate(tree.gameObject());
    }
}

TEST_F(TreeTest, EachConditionalIsEvaluatedOnceATick) {
    // Two watched conditionals (one lower priority, one self) and one that resumes after an
    // abort: none is ticked twice in a frame.
    const Json vars = Json::array(
        {{{"name", "a"}, {"type", "bool"}}, {{"name", "b"}, {"type", "bool"}, {"default", true}}});
    auto& tree =
        MakeTree(Doc(Node("Selector", {},
                          {Node("Sequence", {{"abort", "lowerPriority"}}, {If("a", "a"), Act("first", {R})}),
                           Node("Sequence", {{"abort", "both"}}, {If("b", "b"), Act("second", {R})})}),
                     vars));
    Tick();
    auto count = [](const Strings& calls, const std::string& what) {
        return std::count(calls.begin(), calls.end(), what);
    };
    // a is evaluated for the lower-priority watch and b for the self half of both; a count of two
    // would mean that a watch and a normal run had each ticked it.
    for (int i = 0; i < 4; ++i) {
        const Strings calls = During([&] { Tick(); });
        EXPECT_EQ(count(calls, "a:tick"), 1);
        EXPECT_EQ(count(calls, "b:tick"), 1);
    }
    // a both triggers the abort and is the first child of the sequence that resumes, yet it is
    // evaluated once: the sequence goes on from the result already in hand.
    tree.SetVariable("a", true);
    const Strings calls = During([&] { Tick(); });
    EXPECT_EQ(calls, (Strings{"a:tick", "second:exit", "first:enter", "first:tick"}))
        << "b is of lower priority than what resumed, so it is not evaluated";
}

// A watch belongs to the run that evaluated its condition. Both parts end such a run and check
// that a later change of the variable it watched does nothing.
TEST_F(TreeTest, AbortsWatchOnlyWhatTheCurrentRunEvaluated) {
    const Json vars = Json::array({{{"name", "alarm"}, {"type", "bool"}},
                                   {{"name", "gate"}, {"type", "bool"}, {"default", true}},
                                   {{"name", "a"}, {"type", "bool"}, {"default", true}},
                                   {{"name", "b"}, {"type", "bool"}}});
    {
        SCOPED_TRACE("a watch ends when its parent runs again");
        // repeatWhenDone is left on, since the third tick below needs the ended root to start a
        // new run.
        auto& tree = MakeTree(
            Doc(Node("Selector", {},
                     {Node("Sequence", {{"abort", "lowerPriority"}}, {If("alarm", "alarm"), Act("alarmed")}),
                      Node("Selector", {},
                           {Node("Sequence", {},
                                 {If("gate", "gate"), Node("Sequence", {{"abort", "lowerPriority"}},
                                                           {If("b", "b"), Act("chase", {R})})}),
                            Node("Forever")})}),
                vars));
        Tick();  // the gate is open, b is false: the inner sequence fails and is watched
        tree.SetVariable("gate", false);
        tree.SetVariable("alarm", true);
        Tick();  // the alarm aborts everything below it; the root ends
        tree.SetVariable("alarm", false);
        Tick();  // a new run: the gate is shut, so the inner sequence is never reached
        tree.SetVariable("b", true);
        // Only alarm, evaluated in this run, is still watched. A watch on b left from the first
        // run would log b here and start chase behind the shut gate.
        EXPECT_EQ(During([&] { Tick(); }), (Strings{"alarm:tick"}))
            << "the old watch must not skip the shut gate";
        engine::DestroyImmediate(tree.gameObject());
    }
    {
        SCOPED_TRACE("a conditional not reached in this run is not watched");
        auto& tree = MakeTree(Doc(Node("Selector", {},
                                       {Node("Sequence", {{"abort", "lowerPriority"}},
                                             {If("a", "a"), If("b", "b"), Act("chase", {R})}),
                                        Node("Forever")}),
                                  vars));
        Tick();  // a true, b false
        tree.Restart();
        tree.SetVariable("a", false);
        Tick();  // fails at a; b is not evaluated
        tree.SetVariable("b", true);
        // a is evaluated again and is still false; b was not reached in this run, so its change
        // starts nothing.
        EXPECT_EQ(During([&] { Tick(); }), (Strings{"a:tick"}));
    }
}

// Tasks that end at once must not run twice in a frame, or an endless repeater over them would
// never return from its tick. Both trees therefore log the same six lines in every frame.
TEST_F(TreeTest, InstantTasksTickOnceAFrame) {
    struct Case {
        const char* name;
        Json root;
    };
    const std::vector<Case> cases = {
        {"a root that ends starts again at the next tick", Node("Sequence", {}, {Act("a"), Act("b")})},
        {"a repeater runs its child at most once a tick",
         Node("Repeater", {{"forever", true}}, {Node("Sequence", {}, {Act("a"), Act("b")})})},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto& tree = MakeTree(Doc(c.root));
        for (int frame = 0; frame < 3; ++frame)
            EXPECT_EQ(During([&] { Tick(); }),
                      (Strings{"a:enter", "a:tick", "a:exit", "b:enter", "b:tick", "b:exit"}));
        engine::DestroyImmediate(tree.gameObject());
    }
    auto& once = MakeTree(Doc(Act("a")));
    once.repeatWhenDone = false;
    Tick();
    EXPECT_EQ(During([&] { Tick(3); }), Strings{}) << "without repeatWhenDone the root ends for good";
}

// An exception counts as a failure of that tick: the task still exits, the selector moves on to
// ok, and the tree ends in success. The log text names the hook, the task type and the object, and
// is compared in full.
TEST_F(TreeTest, AThrowingTaskFailsForThatTickAndIsLogged) {
    engine::LogCapture log;
    auto& tree = MakeTree(Doc(
        Node("Capture", {},
             {Node("Selector", {}, {Node("Scripted", {{"label", "bad"}, {"throws", true}}), Act("ok")})})));
    tree.repeatWhenDone = false;
    EXPECT_EQ(During([&] { Tick(); }), (Strings{"bad:enter", "bad:tick", "bad:exit", "ok:enter", "ok:tick",
                                                "ok:exit", "root=success"}));
    ASSERT_EQ(log.Count(engine::LogLevel::Error), 1u);
    const std::string line = log.Messages(engine::LogLevel::Error)[0];
    EXPECT_EQ(line, "OnTick of task Scripted on Guard failed: scripted failure");
    EXPECT_EQ(log.Lines()[0].context, "Guard");
}

// Loading happens once, at the tree's first start; being disabled and enabled, or hidden and
// shown, only restarts the run at the root.
TEST_F(TreeTest, LoadsOnceAtStartAndRestartsAtTheRootWhenEnabledAgain) {
    auto& tree = MakeTree(Doc(Node("Sequence", {}, {Act("a", {S}), Act("b", {R})})));
    // The log of loads lives as long as the process, so entries from earlier tests are dropped
    // first.
    Loads().clear();
    EXPECT_FALSE(tree.IsLoaded()) << "not before its first Start";
    Tick(2);
    EXPECT_EQ(Loads(), (Strings{"a", "b"}));
    // The exit of the running b happens outside During, so the next recorded log begins with the
    // new run at a.
    tree.setEnabled(false);
    tree.setEnabled(true);
    EXPECT_EQ(During([&] { Tick(); }), (Strings{"a:enter", "a:tick", "a:exit", "b:enter", "b:tick"}));
    tree.gameObject().SetActive(false);
    tree.gameObject().SetActive(true);
    EXPECT_EQ(During([&] { Tick(); }), (Strings{"a:enter", "a:tick", "a:exit", "b:enter", "b:tick"}));
    EXPECT_EQ(Loads(), (Strings{"a", "b"})) << "no second OnLoad";
}

TEST_F(TreeTest, WaitLastsItsSecondsOfScaledTime) {
    auto& tree = MakeTree(Doc(Node("Capture", {}, {Node("Wait", {{"seconds", 0.1}})})));
    tree.repeatWhenDone = false;
    // The default step is taken to be 0.02 s, so five steps after the entering frame make 0.1 s.
    // Wait logs nothing itself; Capture's line marks its end. Calls is read directly here, so the
    // log must be empty when the test begins.
    Tick(5);
    EXPECT_EQ(Calls(), Strings{}) << "entered in frame 1: 0.1 s later is frame 6";
    Tick();
    EXPECT_EQ(Calls(), (Strings{"root=success"}));
}

}  // namespace
}  // namespace stash::testing
