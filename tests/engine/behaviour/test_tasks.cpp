/*
 * Supplies the tasks, JSON builders and tree maker that the tree tests share. Tasks append lines
 * such as a:enter to one shared log, and loads go to a second one, so that tests can compare the
 * order of calls. Node, Act, If and Doc build the JSON from which MakeTree gives a new object its
 * tree.
 */
#include "test_tasks.h"

#include <stdexcept>

#include "engine/data/registry.h"

namespace stash::testing {

Strings& Calls() {
    static Strings calls;
    return calls;
}

Strings& Loads() {
    static Strings loads;
    return loads;
}

namespace {
void Record(const std::string& label, const char* hook) {
    Calls().push_back(label + ":" + hook);
}
}  // namespace

void Scripted::OnLoad() {
    Loads().push_back(label);
}
void Scripted::OnEnter() {
    Record(label, "enter");
}
void Scripted::OnExit() {
    Record(label, "exit");
}
TaskResult Scripted::OnTick() {
    Record(label, "tick");
    if (throws) throw std::runtime_error("scripted failure");
    // Compared before the counter moves on, so 1 means the second tick.
    if (ticks == disablesTreeAtTick) tree().setEnabled(false);
    // Results are used one a tick and the last one repeats: with two of them, ticks 0, 1 and 2
    // give entries 0, 1 and 1. There must be at least one.
    const size_t at = std::min(static_cast<size_t>(ticks++), results.size() - 1);
    return results[at];
}

TaskResult IsTrue::OnTick() {
    Record(label, "tick");
    return value.Value() ? TaskResult::Success : TaskResult::Failure;
}

void Group::OnEnter() {
    Record(label, "enter");
}
void Group::OnExit() {
    Record(label, "exit");
}
TaskResult Group::OnTick() {
    return ParentTask::OnTick();
}

TaskResult Capture::OnTick() {
    const TaskResult r = childCount() ? RunChild(0) : TaskResult::Success;
    // Running is not logged, so waiting ticks add no line of their own.
    if (r != TaskResult::Running) Calls().push_back(label + "=" + engine::EnumToString(r));
    return r;
}

ENGINE_REGISTER(Scripted) {}
ENGINE_REGISTER(Chase) {}
ENGINE_REGISTER(SpecialChase) {}
ENGINE_REGISTER(IsTrue) {}
ENGINE_REGISTER(Group) {}
ENGINE_REGISTER(Capture) {}
ENGINE_REGISTER(Target) {}
ENGINE_REGISTER(Everything) {}
ENGINE_SHARED_VARIABLE(Target, "SharedTarget");

Json Node(const std::string& type, Json fields, Json children) {
    Json j = fields.is_null() ? Json::object() : std::move(fields);
    j["type"] = type;
    // A leaf gets no children key at all.
    if (!children.is_null()) j["children"] = std::move(children);
    return j;
}

Json Act(const std::string& label, std::vector<std::string> results) {
    return Node("Scripted", {{"label", label}, {"results", results}});
}

Json If(const std::string& label, const std::string& variable) {
    return Node("IsTrue", {{"label", label}, {"value", {{"var", variable}}}});
}

Json Doc(Json root, Json variables, const std::string& name) {
    return {{"type", "TreeDocument"},
            {"name", name},
            {"variables", std::move(variables)},
            {"root", std::move(root)}};
}

engine::BehaviourTree& TreeTest::MakeTree(const Json& doc, const std::string& object) {
    auto& tree = Make(object).AddComponent<engine::BehaviourTree>();
    tree.tree = engine::TreeDocument::FromJson(doc, "(test)");
    return tree;
}

}  // namespace stash::testing
