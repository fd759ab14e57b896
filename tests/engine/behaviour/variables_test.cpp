/*
 * Exercises behaviour trees through small JSON documents: reading and writing variables, binding
 * task fields to them, inlining external trees, saving, load errors, and overrides in templates.
 * The TreeTest cases build a document in memory with Node, If, Act and Doc, hand it to MakeTree,
 * write variables, and read back values, tasks or recorded calls, often after a Tick. The
 * DocumentTest cases add trees loaded from files. The first Tick is the dividing line: a tree
 * resolves its "owner" values there, and a variable written earlier keeps the written value.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "engine/core/log.h"
#include "engine/data/document.h"
#include "test_tasks.h"

namespace stash::testing {
namespace {

using engine::BehaviourTree;
using engine::Ref;
using engine::TreeDocument;
using engine::Vector3;
using ::testing::HasSubstr;

// Adds file-based trees to TreeTest. Both LoadError overloads turn a DataError into its text, so a
// test can compare the whole message; an exception of another type is not caught and fails the
// test.
class DocumentTest : public TreeTest {
  public:
    void SetUp() override {
        TreeTest::SetUp();
        // Resource paths resolve below this directory: "Trees/Self" is the file
        // Resources/Trees/Self.json. Error messages print the directory as "content" whatever its
        // real name, which is why the expected texts below start with content/Resources although
        // the folder here is called data.
        engine::Paths::SetContentDir(std::string(STASH_TEST_DATA_DIR) + "/data");
    }
    // The message of the error loading `doc`, empty when it loads.
    static std::string LoadError(const Json& doc) {
        try {
            TreeDocument::FromJson(doc, "(test)");
        } catch (const engine::DataError& e) {
            return e.what();
        }
        return {};
    }
    // Callers wrap the path in std::string to pick this overload exactly. A bare literal would
    // need a conversion for either one, since Json can be built from text too.
    static std::string LoadError(const std::string& resource) {
        try {
            engine::Resources::Load<TreeDocument>(resource);
        } catch (const engine::DataError& e) {
            return e.what();
        }
        return {};
    }
};

// Declares one variable for each kind of value the tests read. "flag" and "target" carry no
// default, so "target" starts out null. The brace lists of name and value pairs become JSON
// objects because each element is a pair starting with a string, while {1, 2, 3} becomes an array.
Json Variables() {
    return Json::array({{{"name", "reach"}, {"type", "float"}, {"default", 0.5}},
                        {{"name", "count"}, {"type", "int"}, {"default", 2}},
                        {{"name", "label"}, {"type", "string"}, {"default", "idle"}},
                        {{"name", "spot"}, {"type", "Vector3"}, {"default", {1, 2, 3}}},
                        {{"name", "flag"}, {"type", "bool"}},
                        {{"name", "target"}, {"type", "SharedTarget"}}});
}

// No Tick happens here: defaults can be read, and values written, as soon as the tree component
// has its document.
TEST_F(TreeTest, VariablesReadAndWriteFromOutsideWithThePayloadConversions) {
    auto& tree = MakeTree(Doc(Node("Forever"), Variables()));
    auto& target = Make("Dummy").AddComponent<Target>();

    EXPECT_FLOAT_EQ(tree.Variable<float>("reach"), 0.5f);
    EXPECT_DOUBLE_EQ(tree.Variable<double>("count"), 2.0) << "numbers convert to any numeric type";
    EXPECT_EQ(tree.Variable<std::string>("label"), "idle");
    EXPECT_EQ(tree.Variable<Vector3>("spot"), Vector3(1, 2, 3));
    EXPECT_EQ(tree.Variable<Target*>("target"), nullptr);

    // The int 2 goes into a float variable and reads back as 2.0f; the conversion runs on writes
    // as well as on reads.
    tree.SetVariable("reach", 2);
    tree.SetVariable("target", &target);
    tree.SetVariable("spot", Vector3(0, 0, 7));
    EXPECT_FLOAT_EQ(tree.Variable<float>("reach"), 2.0f);
    EXPECT_EQ(tree.Variable<Ref<Target>>("target"), &target);
    EXPECT_EQ(tree.Variable<engine::Behaviour*>("target"), &target) << "a base class of the value";
    EXPECT_EQ(tree.Variable<Vector3>("spot"), Vector3(0, 0, 7));

    // Numbers convert among themselves but not to or from text, and a reference reads only as a
    // type its object really has. "target" holds a Target by now, so asking for a BehaviourTree
    // throws instead of giving null.
    EXPECT_THROW(tree.Variable<std::string>("reach"), std::invalid_argument);
    EXPECT_THROW(tree.Variable<BehaviourTree*>("target"), std::invalid_argument);
    EXPECT_THROW(tree.SetVariable("label", 3), std::invalid_argument);
    EXPECT_THROW(tree.SetVariable("target", &tree), std::invalid_argument) << "a tree is no Target";
    EXPECT_THROW(tree.SetVariable("spot", 1.0f), std::invalid_argument);
    EXPECT_EQ(tree.Variable<std::string>("label"), "idle") << "a refused write changes nothing";
}

TEST_F(TreeTest, AnUndeclaredNameReadsEmptyAndItsWritesWarnOncePerName) {
    // Must be in place before the writes below, whose warnings it collects.
    engine::LogCapture log;
    auto& tree = MakeTree(Doc(Node("Forever"), Variables()));
    EXPECT_EQ(tree.Variable<float>("nope"), 0.0f);
    EXPECT_EQ(tree.Variable<Target*>("nope"), nullptr);
    // The untyped read tells a missing variable from one that merely holds zero or null, which the
    // typed reads above cannot do.
    EXPECT_TRUE(tree.Variable("nope").empty());
    tree.SetVariable("nope", 1);
    tree.SetVariable("nope", 2);
    tree.SetVariable("other", 3);
    // Three writes give two warnings, because the second write to "nope" is silent. The list is
    // compared whole, so it also proves that the three reads above logged nothing.
    EXPECT_EQ(log.Messages(engine::LogLevel::Warning),
              (Strings{"the tree Test declares no variable \"nope\"; the write is ignored",
                       "the tree Test declares no variable \"other\"; the write is ignored"}));
    auto& second = MakeTree(Doc(Node("Forever"), Variables()));
    second.SetVariable("nope", 1);
    // Two warnings from the first tree and one from the second make 3: the record of names already
    // warned about belongs to the tree, not to its document, even when both trees are called Test.
    EXPECT_EQ(log.Count(engine::LogLevel::Warning), 3u) << "once per tree and name";
}

TEST_F(TreeTest, ADestroyedReferenceReadsEmptyAndPrintsNull) {
    // The field is bound with {"var": "target"}, so the task and the tree look at the same
    // variable and must agree before and after the object is destroyed.
    auto& tree = MakeTree(Doc(Node("Everything", {{"target", {{"var", "target"}}}}), Variables()));
    auto& target = Make("Dummy").AddComponent<Target>();
    tree.SetVariable("target", &target);
    Tick();
    // A cast to a reference throws std::bad_cast when the root is another type, so the lines after
    // it can rely on the task.
    auto& task = dynamic_cast<Everything&>(*tree.root());
    EXPECT_EQ(tree.FindVariable("target")->ToString(), "Dummy (Target)");
    EXPECT_EQ(task.target.ToString(), "Dummy (Target)");
    EXPECT_EQ(task.target.Value(), &target) << "the task's field reads the variable";

    // Destroys the whole object, not just the component the variable refers to. No Tick follows,
    // so the reference has to read as empty right after the call.
    engine::Destroy(target.gameObject());
    EXPECT_EQ(tree.Variable<Target*>("target"), nullptr);
    EXPECT_FALSE(tree.Variable<Ref<Target>>("target"));
    EXPECT_FALSE(task.target);
    EXPECT_EQ(tree.FindVariable("target")->ToString(), "null");
    EXPECT_EQ(task.target.ToString(), "null");
    EXPECT_EQ(tree.FindVariable("reach")->ToString(), "0.5");
    EXPECT_EQ(tree.FindVariable("spot")->ToString(), "(1, 2, 3)");
}

TEST_F(TreeTest, WritesAreKeptBeforeTheFirstTickAndNeverRestartAnything) {
    const Json vars =
        Json::array({{{"name", "go"}, {"type", "bool"}}, {{"name", "reach"}, {"type", "float"}}});
    // "run" has the script {R}, whose last result repeats, so it stays running for the whole test
    // and the Sequence never gets past it.
    auto& tree =
        MakeTree(Doc(Node("Capture", {}, {Node("Sequence", {}, {If("go", "go"), Act("run", {R})})}), vars));
    tree.SetVariable("go", true);
    // "go" has no default, so the conditional can succeed here only if the write made before the
    // first tick was kept. Capture adds no entry while its child is still running.
    EXPECT_EQ(During([&] { Tick(); }), (Strings{"go:tick", "run:enter", "run:tick"}));
    for (int i = 0; i < 3; ++i) {
        // Writes true, false, true over the three rounds. The false in round 1 would fail the
        // conditional if it were evaluated again; the single "run:tick" shows that the Sequence
        // stays on its running child and neither looks back nor enters it anew.
        tree.SetVariable("go", i % 2 == 0);
        tree.SetVariable("reach", static_cast<float>(i));
        EXPECT_EQ(During([&] { Tick(); }), (Strings{"run:tick"}));
    }
}

TEST_F(TreeTest, ActiveTasksListRootFirstAndMatchDerivedClasses) {
    // The script lasts three ticks: the first Tick answers running, and Tick(2) answers running
    // and then success. The Sequence moves on within that third tick, so Forever is already active
    // when the test looks again.
    auto& tree = MakeTree(Doc(Node(
        "Sequence", {}, {Node("SpecialChase", {{"label", "c"}, {"results", {R, R, S}}}), Node("Forever")})));
    // Before the first tick no task has started, so the list of active tasks holds no Chase even
    // though the document contains one.
    EXPECT_FALSE(tree.HasActiveTask<Chase>());
    Tick();
    const auto active = tree.ActiveTasks();
    ASSERT_EQ(active.size(), 2u);
    EXPECT_EQ(active[0], tree.root());
    EXPECT_EQ(active[1]->TypeName(), "SpecialChase");
    EXPECT_TRUE(tree.HasActiveTask<Chase>()) << "a derived class matches";
    EXPECT_EQ(tree.FindActiveTask<Scripted>(), active[1]);
    EXPECT_FALSE(tree.HasActiveTask<engine::Forever>());
    Tick(2);
    EXPECT_FALSE(tree.HasActiveTask<Chase>()) << "ended";
    EXPECT_TRUE(tree.HasActiveTask<engine::Forever>());
}

TEST_F(TreeTest, OwnerValuesResolveAtTheFirstStartAndWritesBeforeItWin) {
    // Three cases side by side: "first" takes the owner default, "kept" has the same default but
    // is written before the start, and "body" asks for the owner's object instead of a component.
    const Json vars = Json::array({{{"name", "first"}, {"type", "SharedTarget"}, {"default", "owner"}},
                                   {{"name", "kept"}, {"type", "SharedTarget"}, {"default", "owner"}},
                                   {{"name", "body"}, {"type", "GameObject"}, {"default", "owner"}}});
    auto& tree = MakeTree(Doc(Node("Everything", {{"target", "owner"}}), vars));
    // Sits on an object outside the tree's own, so the search for "owner" cannot find it. If the
    // start overwrote "kept", that variable would read the eye instead.
    auto& elsewhere = Make("Elsewhere").AddComponent<Target>();
    tree.SetVariable("kept", &elsewhere);
    // Added after the tree, in the same frame: found, since the tree resolves at its Start.
    auto& eye = engine::GameObject::Create("Eye", tree.transform()).AddComponent<Target>();
    // Still null although the eye exists: "owner" is looked up at the start, not when the document
    // is attached or a child is added.
    EXPECT_EQ(tree.Variable<Target*>("first"), nullptr);
    Tick();
    EXPECT_EQ(tree.Variable<Target*>("first"), &eye);
    EXPECT_EQ(tree.Variable<Target*>("kept"), &elsewhere);
    EXPECT_EQ(tree.Variable<engine::GameObject*>("body"), &tree.gameObject());
    // The field says "owner" itself, without a variable, and resolves to the same component.
    EXPECT_EQ(dynamic_cast<Everything&>(*tree.root()).target.Value(), &eye);
}

TEST_F(DocumentTest, TwoOwnersOfOneDocumentKeepSeparateState) {
    // Loading returns a shared pointer to one cached document. The trees therefore have to keep
    // their tasks, variable values and name to themselves, or a write through one would show in
    // the other.
    auto doc = engine::Resources::Load<TreeDocument>("Trees/Host");
    ASSERT_TRUE(doc);
    EXPECT_EQ(engine::Resources::Load<TreeDocument>("Trees/Host"), doc) << "one document";
    auto& a = Make("A").AddComponent<BehaviourTree>();
    auto& b = Make("B").AddComponent<BehaviourTree>();
    a.tree = b.tree = doc;
    auto& target = Make("Dummy").AddComponent<Target>();
    // Each tree gets a different write, so a leak in either direction is visible: "Victim" must
    // stay null in b, and "alert" must stay true in a.
    a.SetVariable("Victim", &target);
    b.SetVariable("alert", false);
    Tick();
    EXPECT_NE(a.root(), b.root());
    EXPECT_EQ(a.treeName(), "Host") << "the document's name";
    // The name set on the component takes the place of the document's name for this tree alone.
    b.setTreeName("Chase");
    EXPECT_EQ(b.treeName(), "Chase");
    EXPECT_EQ(a.treeName(), "Host");
    EXPECT_EQ(a.Variable<Target*>("Victim"), &target);
    EXPECT_EQ(b.Variable<Target*>("Victim"), nullptr);
    EXPECT_TRUE(a.Variable<bool>("alert"));
    EXPECT_FALSE(b.Variable<bool>("alert"));
    EXPECT_TRUE(doc->FindVariable("alert")->Get().Convert<bool>()) << "the document's default is untouched";
}

TEST_F(DocumentTest, ExternalTreesAreInlinedAndShareTheHostsVariables) {
    auto& tree = Make("Guard").AddComponent<BehaviourTree>();
    tree.tree = engine::Resources::Load<TreeDocument>("Trees/Host");
    // The whole tree succeeds within one tick. With repeating off it stays finished while its
    // tasks are examined below.
    tree.repeatWhenDone = false;
    auto& target = Make("Dummy").AddComponent<Target>();
    tree.SetVariable("Victim", &target);
    EXPECT_EQ(During([&] { Tick(); }), (Strings{"alert:tick", "root=success"}))
        << "the host's default (true) wins for the shared \"alert\"";

    // Capture > Sequence (the two roots in the reference's place) > IsTrue, Everything.
    auto& capture = dynamic_cast<engine::ParentTask&>(*tree.root());
    // The host refers to two external trees at one place. Their roots need a common parent there,
    // so a Sequence takes the reference's place, with the roots in the order in which the trees
    // are listed.
    auto& sequence = dynamic_cast<engine::Sequence&>(capture.child(0));
    ASSERT_EQ(sequence.childCount(), 2);
    EXPECT_EQ(sequence.child(0).TypeName(), "IsTrue");
    auto& look = dynamic_cast<Everything&>(sequence.child(1));
    // Compares pointers, not values: the external task must be bound to the host's own variable,
    // so that the write to "Victim" made above reaches it.
    EXPECT_EQ(look.target.variable(), tree.FindVariable("Victim"))
        << "one variable for host and external tree";
    EXPECT_EQ(look.target.Value(), &target);
    EXPECT_FLOAT_EQ(tree.Variable<float>("speed"), 3.0f) << "the external tree's variable joined the host";
    std::vector<std::string> names;
    for (const auto& v : tree.variables()) names.push_back(v->name());
    // The host's variables come first in their own order, then those an external tree brings
    // along. "alert" is declared on both sides and appears once.
    EXPECT_EQ(names, (Strings{"Victim", "alert", "speed"}));
}

TEST_F(DocumentTest, ADocumentRoundTripsThroughItsTasks) {
    auto doc = engine::Resources::Load<TreeDocument>("Trees/RoundTrip");
    ASSERT_TRUE(doc);
    // Written from the loaded tasks, not copied from the file's text, so each check below passes
    // only if the field went through its task and back.
    const Json written = doc->ToJson();
    const Json& everything = written["root"]["children"][0];
    EXPECT_EQ(written["root"]["name"], "Main");
    EXPECT_EQ(written["root"]["abort"], "lowerPriority");
    // A bound field is saved as its binding and not as the variable's current value; likewise
    // "owner" stays the word "owner" and is not saved as an object.
    EXPECT_EQ(everything["reach"], (Json{{"var", "reach"}}));
    EXPECT_EQ(everything["self"], "owner");
    EXPECT_EQ(everything["spot"], Json::array({1.0, 2.0, 3.0}));
    EXPECT_EQ(everything["plain"], 2.5);
    EXPECT_EQ(everything["text"], "hello");
    EXPECT_EQ(written["root"]["children"][1]["children"][0]["seconds"], 0.25);
    // The saved document keeps the path of the external tree; the inlining seen in a running tree
    // does not leak into it.
    EXPECT_EQ(written["root"]["children"][2]["trees"], Json::array({"Trees/Look"}));
    EXPECT_EQ(written["variables"][2], (Json{{"name", "self"}, {"type", "Transform"}, {"default", "owner"}}));
    // The second save is compared with the first and not with the file, so the file's own spelling
    // need not match what ToJson writes.
    EXPECT_EQ(TreeDocument::FromJson(written)->ToJson(), written);
}

// Paths are built as in a JSON pointer, counted from 0. In the first case the Sequence has the
// children "a" and "Nope", so the fault is at /root/children/1/type. Messages are compared whole,
// so changing the wording in the loader means changing it here.
TEST_F(DocumentTest, LoadErrorsNameTheFileAndThePath) {
    // Lets the binding case get past the lookup: the variable "n" exists, but it is a float where
    // the conditional's field needs a bool.
    const Json floatVar = Json::array({{{"name", "n"}, {"type", "float"}}});
    struct Case {
        const char* name;
        Json doc;
        std::string expected;
    };
    const std::vector<Case> cases = {
        {"unknown task type", Doc(Node("Sequence", {}, {Act("a"), Node("Nope")})),
         "(test): /root/children/1/type: unknown task type \"Nope\""},
        {"a registered type that is no task", Doc(Node("Target")),
         "(test): /root/type: Target is not a task type"},
        {"unknown field", Doc(Node("Wait", {{"secs", 1}})), "(test): /root/secs: unknown field"},
        {"unknown variable", Doc(If("c", "nope")), "(test): /root/value: unknown variable \"nope\""},
        {"binding of the wrong type", Doc(If("c", "n"), floatVar),
         "(test): /root/value: the variable \"n\" holds a float, not a bool"},
        {"too many children", Doc(Node("Inverter", {}, {Act("a"), Act("b")})),
         "(test): /root/children: Inverter takes at most 1 child, not 2"},
        {"children on a task that takes none", Doc(Node("Wait", {}, {Act("a")})),
         "(test): /root/children: Wait is not a parent task; it takes no children"},
        {"unknown variable type", Doc(Node("Forever"), Json::array({{{"name", "x"}, {"type", "Nope"}}})),
         "(test): /variables/0/type: unknown variable type \"Nope\""},
        {"a variable declared twice",
         Doc(Node("Forever"),
             Json::array({{{"name", "x"}, {"type", "int"}}, {{"name", "x"}, {"type", "int"}}})),
         "(test): /variables/1/name: the variable \"x\" is declared twice"},
        {"a default of the wrong kind",
         Doc(Node("Forever"), Json::array({{{"name", "x"}, {"type", "float"}, {"default", "a"}}})),
         "(test): /variables/0/default: expected a number, got a string"},
        {"\"owner\" for a number", Doc(Node("Wait", {{"seconds", "owner"}})),
         "(test): /root/seconds: \"owner\" stands only for a component reference"},
        {"unknown abort type", Doc(Node("Selector", {{"abort", "sometimes"}})),
         "(test): /root/abort: unknown value \"sometimes\""},
        {"no root", Json{{"type", "TreeDocument"}, {"name", "x"}},
         "(test): /root: a tree document needs a root task"},
        {"a reference to nothing", Doc(Node("BehaviourReference")),
         "(test): /root/trees: a behaviour reference needs at least one tree"},
        {"a reference to a missing tree",
         Doc(Node("BehaviourReference", {{"trees", Json::array({"Trees/Nothing"})}})),
         "(test): /root/trees/0: no behaviour tree at resource path \"Trees/Nothing\""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(LoadError(c.doc), c.expected);
    }
    // A cycle is reported as the chain of files, beginning and ending with the same one; a tree
    // that refers to itself gives the shortest chain, Self to Self.
    EXPECT_EQ(LoadError(std::string("Trees/Self")),
              "content/Resources/Trees/Self.json: /root/trees/0: a reference cycle: "
              "content/Resources/Trees/Self.json -> content/Resources/Trees/Self.json");
    // CycleA loads CycleB, which refers back to CycleA. The error found in CycleB is wrapped in
    // the one for CycleA, so the message holds both places and the test looks for each part
    // separately.
    const std::string cycle = LoadError(std::string("Trees/CycleA"));
    EXPECT_THAT(
        cycle,
        HasSubstr(
            "content/Resources/Trees/CycleA.json: /root/trees/0: the tree \"Trees/CycleB\" does not load"));
    EXPECT_THAT(cycle,
                HasSubstr("content/Resources/Trees/CycleB.json: /root/children/0/trees/0: a reference cycle: "
                          "content/Resources/Trees/CycleA.json -> content/Resources/Trees/CycleB.json -> "
                          "content/Resources/Trees/CycleA.json"));
    // Variables of the same name are merged when trees are inlined, which works only if their
    // types agree. The message names the other file as well, so both declarations can be found.
    EXPECT_EQ(LoadError(std::string("Trees/Clash")),
              "content/Resources/Trees/Clash.json: /root/trees/0: the variable \"alert\" is a float here and "
              "a bool in "
              "content/Resources/Trees/Patrol.json");
}

TEST_F(DocumentTest, DeepNestingIsRefusedNamingTheFileAndThePath) {
    // A tree nested 100,000 deep in a file once overflowed the stack.
    TempDir dir;
    // Replaces the directory chosen in SetUp; the next test's SetUp sets it again.
    engine::Paths::SetContentDir(dir.path());
    std::filesystem::create_directories(dir.path() / "Resources/Trees");
    // The text is put together as a string, so no deeply nested Json object has to exist. Each of
    // the 100,000 openings leaves an object and an array open, closed by one "]}"; the last "}"
    // closes the document.
    std::string text = R"({"type": "TreeDocument", "root": )";
    for (int i = 0; i < 100000; ++i) text += R"({"type": "Inverter", "children": [)";
    text += R"({"type": "Wait"})";
    for (int i = 0; i < 100000; ++i) text += "]}";
    // The stream is a temporary that ends with the statement, so the file is flushed and closed
    // before it is loaded.
    std::ofstream(dir.path() / "Resources/Trees/Deep.json") << text << "}";
    const std::string fromFile = LoadError(std::string("Trees/Deep"));
    EXPECT_THAT(fromFile, HasSubstr("Resources/Trees/Deep.json: /root/children/0/children/0/"));
    EXPECT_THAT(fromFile, HasSubstr("nested deeper than 256 levels"));

    // A document built in memory is bounded by the tree builder itself.
    Json deep = Node("Wait");
    // Each round copies the tree so far into a new one-child parent. 300 levels stay cheap and are
    // still above the limit of 256.
    for (int i = 0; i < 300; ++i) deep = Node("Inverter", Json::object(), Json::array({deep}));
    const std::string inMemory = LoadError(Doc(deep));
    EXPECT_THAT(inMemory, HasSubstr("(test): /root/children/0/children/0/"));
    EXPECT_THAT(inMemory, HasSubstr("nested deeper than 256 levels"));
}

TEST_F(DocumentTest, ATemplateOverridesVariablesWithReferencesIntoItself) {
    // The override points to id 6, the Target on "Other", while an "owner" lookup finds the one on
    // "Eye" first. The two results differ, so the checks can tell an applied override from a
    // default.
    const Json object = Json::parse(R"({"name": "Guard",
        "components": [{"type": "BehaviourTree", "tree": "Trees/Owned", "treeName": "Chase",
                        "variables": {"target": {"ref": 6}}}],
        "children": [{"name": "Eye", "components": [{"type": "Target", "id": 5}]},
                     {"name": "Other", "components": [{"type": "Target", "id": 6}]}]})");
    auto prefab = std::make_shared<engine::Prefab>(engine::BuildTemplateObject(object, "guard"),
                                                   std::make_shared<Json>(object), "guard");
    auto& guard = engine::Instantiate(*prefab);
    // Copied before the first tick, when the trees have not started yet. The override has to
    // travel with the copy and be pointed at the copy's own "Other".
    auto& copy = engine::Instantiate(guard);  // a live copy keeps its own overrides
    Tick();
    // Looks up the children from each object in turn, so a copy whose variables still referred to
    // the first guard's children would fail here.
    for (engine::GameObject* o : {&guard, &copy}) {
        auto& tree = *o->GetComponent<BehaviourTree>();
        EXPECT_EQ(tree.treeName(), "Chase");
        auto* eye = o->transform().Find("Eye")->GetComponent<Target>();
        auto* other = o->transform().Find("Other")->GetComponent<Target>();
        EXPECT_EQ(tree.Variable<Target*>("target"), other);
        EXPECT_EQ(tree.Variable<Target*>("first"), eye)
            << "\"owner\": the first on the owner or its children";
        EXPECT_EQ(tree.Variable<engine::Transform*>("self"), &o->transform());
        auto& task = dynamic_cast<Everything&>(*tree.root());
        EXPECT_EQ(task.target.Value(), other);
        EXPECT_EQ(task.self.Value(), &o->transform());
    }

    Json bad = object;
    // The name is checked while the template is built, before anything is instantiated. The
    // message uses the document's name Owned, not the component's treeName "Chase".
    bad["components"][0]["variables"] = {{"nope", 1}};
    try {
        engine::BuildTemplateObject(bad, "guard");
        ADD_FAILURE() << "loaded";
    } catch (const engine::DataError& e) {
        EXPECT_STREQ(e.what(),
                     "guard: /components/0/variables/nope: the tree Owned declares no variable \"nope\"");
    }
}

}  // namespace
}  // namespace stash::testing
