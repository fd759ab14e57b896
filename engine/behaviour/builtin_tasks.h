#pragma once
// The tasks every tree can use: composites, decorators and two plain actions.
#include "engine/behaviour/shared_variable.h"
#include "engine/behaviour/task.h"

namespace engine {

// Which conditionals a composite evaluates again while something else runs:
//   self          - its own earlier conditional children, while a later child of it runs;
//   lowerPriority - its conditional children, after it ended, while a branch to its right under
//                   a common parent runs (a parallel runs its branches at equal priority, so
//                   aborts never cross one);
//   both          - either.
// Only direct conditional children count (one under a decorator is not watched), and only those
// the composite's latest run reached. When one's result changes, the running branch ends and the
// tree goes on from that conditional in the same tick.
enum class AbortType { None, Self, LowerPriority, Both };
ENGINE_ENUM_NAMES(AbortType, {AbortType::None, "none"}, {AbortType::Self, "self"},
                  {AbortType::LowerPriority, "lowerPriority"}, {AbortType::Both, "both"})

// A parent that runs its children one at a time and can abort.
class Composite : public ParentTask {
  public:
    AbortType abort = AbortType::None;

    bool AbortsSelf() const { return abort == AbortType::Self || abort == AbortType::Both; }
    bool AbortsLowerPriority() const { return abort == AbortType::LowerPriority || abort == AbortType::Both; }

    template <class V>
    void Fields(V& v) {
        v("abort", abort);
    }
};

// Fails at the first child that fails; succeeds when all have.
class Sequence : public Composite {
  public:
    TaskResult OnTick() override { return RunChildrenInOrder(TaskResult::Failure); }
};

// Succeeds at the first child that succeeds; fails when all have failed.
class Selector : public Composite {
  public:
    TaskResult OnTick() override { return RunChildrenInOrder(TaskResult::Success); }
};

// Ticks every child each tick; fails when one fails, ending the others; succeeds when all have.
class Parallel : public ParentTask {
  public:
    void OnEnter() override;
    TaskResult OnTick() override;

  private:
    std::vector<std::optional<TaskResult>> results_;
};

// A parent of one child.
class Decorator : public ParentTask {
  public:
    int MaxChildren() const override { return 1; }
};

// Success for failure and failure for success.
class Inverter : public Decorator {
  public:
    TaskResult OnTick() override;
};

// Succeeds whatever its child answers, once the child ends.
class ForceSuccess : public Decorator {
  public:
    TaskResult OnTick() override;
};

// Runs its child `count` times, or for ever, then succeeds; with `endOnFailure` it fails as
// soon as a run fails. A run that ends returns Running for that tick, so the child runs at most
// once a tick and instant children cannot loop within a frame.
class Repeater : public Decorator {
  public:
    int count = 1;
    bool forever = false;
    bool endOnFailure = false;

    template <class V>
    void Fields(V& v) {
        v("count", count);
        v("forever", forever);
        v("endOnFailure", endOnFailure);
    }
    void OnEnter() override { runs_ = 0; }
    TaskResult OnTick() override;

  private:
    int runs_ = 0;
};

// Running until `seconds` of scaled time have passed since it was entered.
class Wait : public ActionTask {
  public:
    Shared<float> seconds{1.0f};

    template <class V>
    void Fields(V& v) {
        v("seconds", seconds);
    }
    void OnEnter() override;
    TaskResult OnTick() override;

  private:
    double enteredAt_ = 0;
};

// Always running.
class Forever : public ActionTask {
  public:
    TaskResult OnTick() override { return TaskResult::Running; }
};

}  // namespace engine
