#pragma once
// Tasks that record their life cycle as "label:hook", a component for references, and helpers to
// build trees from JSON in the tests.
#include <string>
#include <vector>

#include "engine/behaviour/behaviour_tree.h"
#include "tests/support/world_fixture.h"

namespace stash::testing {

using engine::Json;
using engine::TaskResult;
using Strings = std::vector<std::string>;

// Results as documents write them.
inline constexpr const char* S = "success";
inline constexpr const char* F = "failure";
inline constexpr const char* R = "running";

Strings& Calls();
// OnLoad calls, kept apart from the tick-by-tick record.
Strings& Loads();

// An action that answers its script, one result per tick (the last one repeats), or throws.
class Scripted : public engine::ActionTask {
  public:
    std::string label;
    std::vector<TaskResult> results{TaskResult::Success};
    bool throws = false;
    int disablesTreeAtTick = -1;  // disables its own tree from inside that tick (0 = the first)
    int ticks = 0;

    template <class V>
    void Fields(V& v) {
        v("label", label);
        v("results", results);
        v("throws", throws);
        v("disablesTreeAtTick", disablesTreeAtTick);
    }
    void OnLoad() override;
    void OnEnter() override;
    TaskResult OnTick() override;
    void OnExit() override;
};

// A chase and a kind of it, for the active-task test.
class Chase : public Scripted {};
class SpecialChase : public Chase {};

// A conditional that succeeds while its shared bool is true.
class IsTrue : public engine::ConditionalTask {
  public:
    std::string label;
    engine::Shared<bool> value;

    template <class V>
    void Fields(V& v) {
        v("label", label);
        v("value", value);
    }
    TaskResult OnTick() override;
};

// A plain parent task (children as a sequence) that records like Scripted.
class Group : public engine::ParentTask {
  public:
    std::string label;

    template <class V>
    void Fields(V& v) {
        v("label", label);
    }
    void OnEnter() override;
    TaskResult OnTick() override;
    void OnExit() override;
};

// Records its child's result as "label=result".
class Capture : public engine::ParentTask {
  public:
    std::string label = "root";
    int MaxChildren() const override { return 1; }
    template <class V>
    void Fields(V& v) {
        v("label", label);
    }
    TaskResult OnTick() override;
};

// Something for variables to refer to.
class Target : public engine::Behaviour {
  public:
    int hits = 0;
};

// A task with a field of every kind of shared value, for the round trip.
class Everything : public engine::ActionTask {
  public:
    engine::Shared<float> reach{0.5f};
    engine::Shared<int> count;
    engine::Shared<bool> flag;
    engine::Shared<std::string> text;
    engine::Shared<engine::Vector3> spot;
    engine::Shared<engine::Ref<Target>> target;
    engine::Shared<engine::Ref<engine::Transform>> self;
    float plain = 1;

    template <class V>
    void Fields(V& v) {
        v("reach", reach);
        v("count", count);
        v("flag", flag);
        v("text", text);
        v("spot", spot);
        v("target", target);
        v("self", self);
        v("plain", plain);
    }
};

// JSON builders for tree documents.
Json Node(const std::string& type, Json fields = Json::object(), Json children = nullptr);
Json Act(const std::string& label, std::vector<std::string> results = {"success"});
Json If(const std::string& label, const std::string& variable);
Json Doc(Json root, Json variables = Json::array(), const std::string& name = "Test");

class TreeTest : public WorldTest {
  public:
    void SetUp() override {
        WorldTest::SetUp();
        Calls().clear();
    }
    // A tree component on a new object, running `doc`.
    engine::BehaviourTree& MakeTree(const Json& doc, const std::string& object = "Guard");
    // The calls recorded while `f` runs.
    template <class F>
    Strings During(F&& f) {
        Calls().clear();
        f();
        return Calls();
    }
};

}  // namespace stash::testing
