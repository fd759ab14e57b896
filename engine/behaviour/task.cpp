/*
 * Gives tasks access to their tree component and lets parents run children. Execution goes through
 * BehaviourTree, which enters and exits tasks, while the parent keeps its place in current_.
 */
#include "engine/behaviour/task.h"

#include <stdexcept>

#include "engine/behaviour/behaviour_tree.h"

namespace engine {

Task::~Task() = default;

BehaviourTree& Task::tree() const {
    if (!tree_) throw std::logic_error(ToString() + " belongs to no tree component");
    return *tree_;
}

GameObject& Task::gameObject() const {
    return tree().gameObject();
}

Transform& Task::transform() const {
    return tree().transform();
}

std::string Task::ToString() const {
    return name.empty() ? TypeName() : name + " (" + TypeName() + ")";
}

TaskResult ParentTask::RunChild(int i) {
    BehaviourTree& t = tree();
    if (t.halted()) return TaskResult::Running;
    // An abort has already evaluated this child: its result is handed over once, then cleared so
    // that a later call executes the child.
    if (injectedChild_ == i) {
        injectedChild_ = -1;
        return injected_;
    }
    return t.Execute(child(i));
}

void ParentTask::ExitChildren() {
    tree().ExitChildrenOf(*this);
}

TaskResult ParentTask::RunChildrenInOrder(TaskResult stopOn) {
    while (current_ < childCount()) {
        const TaskResult result = RunChild(current_);
        // current_ stays put here, so the next tick resumes at a running child.
        if (result == TaskResult::Running || result == stopOn) return result;
        ++current_;
    }
    // Also reached without children: a Selector then fails, a Sequence succeeds.
    return stopOn == TaskResult::Success ? TaskResult::Failure : TaskResult::Success;
}

}  // namespace engine
