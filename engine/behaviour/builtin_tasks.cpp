/*
 * Works out a parent's result from those of its children, and registers the built-in tasks with
 * the data registry. Parents reach their children through RunChild. What a task must remember
 * between ticks is reset in OnEnter, so OnEnter has to come before the first OnTick of each run.
 */
#include "engine/behaviour/builtin_tasks.h"

#include "engine/data/registry.h"
#include "engine/time/time.h"

namespace engine {

void Parallel::OnEnter() {
    results_.assign(static_cast<size_t>(childCount()), std::nullopt);
}

TaskResult Parallel::OnTick() {
    if (results_.size() != static_cast<size_t>(childCount())) OnEnter();
    bool running = false;
    for (int i = 0; i < childCount(); ++i) {
        auto& result = results_[static_cast<size_t>(i)];
        // A child that has ended keeps its result for the rest of the run; running it again would
        // enter it afresh.
        if (result) continue;
        const TaskResult r = RunChild(i);
        if (r == TaskResult::Running) {
            running = true;
            continue;
        }
        result = r;
        if (r == TaskResult::Failure) {
            // Leaves the siblings still running; children after i are not run in this tick.
            ExitChildren();
            return TaskResult::Failure;
        }
    }
    return running ? TaskResult::Running : TaskResult::Success;
}

TaskResult Inverter::OnTick() {
    if (childCount() == 0) return TaskResult::Success;
    switch (RunChild(0)) {
        case TaskResult::Success:
            return TaskResult::Failure;
        case TaskResult::Failure:
            return TaskResult::Success;
        case TaskResult::Running:
            break;
    }
    return TaskResult::Running;
}

TaskResult ForceSuccess::OnTick() {
    if (childCount() == 0) return TaskResult::Success;
    return RunChild(0) == TaskResult::Running ? TaskResult::Running : TaskResult::Success;
}

TaskResult Repeater::OnTick() {
    // A count of 0 or less succeeds without running the child.
    if (childCount() == 0 || (!forever && runs_ >= count)) return TaskResult::Success;
    const TaskResult r = RunChild(0);
    if (r == TaskResult::Running) return r;
    ++runs_;
    if (r == TaskResult::Failure && endOnFailure) return TaskResult::Failure;
    if (!forever && runs_ >= count) return TaskResult::Success;
    // With count 3 and a child that ends at once, two ticks answer Running (runs_ 1, then 2) and
    // the third succeeds.
    return TaskResult::Running;
}

void Wait::OnEnter() {
    enteredAt_ = Time::timeAsDouble();
}

TaskResult Wait::OnTick() {
    // The duration is read again each tick, so a write to its bound variable changes a wait
    // already under way.
    return Time::Reached(Time::timeAsDouble() - enteredAt_, seconds.Value()) ? TaskResult::Success
                                                                             : TaskResult::Running;
}

ENGINE_REGISTER(Sequence) {}
ENGINE_REGISTER(Selector) {}
ENGINE_REGISTER(Parallel) {}
ENGINE_REGISTER(Inverter) {}
ENGINE_REGISTER(ForceSuccess) {}
ENGINE_REGISTER(Repeater) {}
ENGINE_REGISTER(Wait) {}
ENGINE_REGISTER(Forever) {}
ENGINE_REGISTER(BehaviourReference) {}

}  // namespace engine
