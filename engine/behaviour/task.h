#pragma once
// Tasks: the nodes of a behaviour tree. A task is a plain object owned by its tree component
// (each component builds its own instances from the document), registered with the data
// registry with its fields like a component:
//
//   class OpenDoor : public engine::ActionTask {
//   public:
//       SharedDoor door;
//       float delay = 0.5f;
//       template <class V> void Fields(V& v) { v("door", door); v("delay", delay); }
//       void OnEnter() override;
//       engine::TaskResult OnTick() override;
//       void OnExit() override;
//   };
//   ENGINE_REGISTER(OpenDoor) {}
//
// Life cycle, and what each hook may assume:
//   OnLoad  - once, when the tree loads at its component's first Start: every Awake of its
//             object has run and the tree's variables are resolved.
//   OnEnter - each time the task is entered, before the first OnTick of that run.
//   OnTick  - once each tick while it runs; Running keeps it running, Success or Failure ends
//             it. A task that throws has failed for that tick (the error is logged).
//   OnExit  - each time a started task is left, for any reason: completion, an abort, a restart,
//             or the tree component disabled, deactivated or destroyed. Children exit first.
#include <cstdint>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/data/fields.h"
#include "engine/scene/game_object.h"

namespace engine {

class BehaviourTree;
class ParentTask;
namespace detail {
class TreeBuilder;
}

enum class TaskResult { Success, Failure, Running };
ENGINE_ENUM_NAMES(TaskResult, {TaskResult::Success, "success"}, {TaskResult::Failure, "failure"},
                  {TaskResult::Running, "running"})

class Task : public Object {
  public:
    ~Task() override;

    virtual void OnLoad() {}
    virtual void OnEnter() {}
    virtual TaskResult OnTick() { return TaskResult::Success; }
    virtual void OnExit() {}

    // The tree component that runs it, and that component's object.
    BehaviourTree& tree() const;
    GameObject& gameObject() const;
    Transform& transform() const;
    template <class T>
    T* GetComponent() const {
        return gameObject().GetComponent<T>();
    }

    ParentTask* parent() const { return parent_; }
    // Its position among its parent's children.
    int index() const { return index_; }
    // Entered and not yet left.
    bool IsActive() const { return active_; }

    // "Type", or "name (Type)" when the document names it.
    std::string ToString() const override;

  protected:
    Task() = default;

  private:
    friend class BehaviourTree;
    friend class ParentTask;
    friend class detail::TreeBuilder;
    BehaviourTree* tree_ = nullptr;
    ParentTask* parent_ = nullptr;
    int index_ = 0;
    int order_ = 0;  // position in a pre-order walk of the tree
    bool active_ = false;
    uint64_t entered_ = 0;                  // the tree's serial when last entered
    std::optional<TaskResult> lastResult_;  // conditionals: the result aborts compare against
    int64_t evaluatedTick_ = -1;
};

// Does something; Success unless OnTick says otherwise.
class ActionTask : public Task {};

// Tests something. The conditionals among a composite's children are what conditional aborts
// evaluate again, through OnTick alone.
class ConditionalTask : public Task {};

// A task with children. By default it runs them as a sequence: it fails at the first child that
// fails and succeeds when all have (a parent without children succeeds).
class ParentTask : public Task {
  public:
    // The most children it takes; a document with more fails to load.
    virtual int MaxChildren() const { return std::numeric_limits<int>::max(); }

    int childCount() const { return static_cast<int>(children_.size()); }
    Task& child(int i) const { return *children_.at(static_cast<size_t>(i)); }

    TaskResult OnTick() override { return RunChildrenInOrder(TaskResult::Failure); }

  protected:
    // Runs child i for this tick, entering it first if it is not running; it exits when it ends.
    TaskResult RunChild(int i);
    bool IsChildActive(int i) const { return child(i).IsActive(); }
    // Leaves every running child (deepest first).
    void ExitChildren();

    // The child the task is at. A fresh entry starts at 0; a lower-priority abort re-enters a
    // parent at the branch it resumes.
    int currentChild() const { return current_; }
    void setCurrentChild(int i) { current_ = i; }

    // Runs the children one after the other from the current one, within this tick, until one
    // is running or answers `stopOn` (which is then the result); past the last child the result
    // is the other of success and failure.
    TaskResult RunChildrenInOrder(TaskResult stopOn);

  private:
    friend class BehaviourTree;
    friend class detail::TreeBuilder;
    std::vector<std::unique_ptr<Task>> children_;
    int current_ = 0;
    int injectedChild_ = -1;  // a child whose result an abort has already evaluated this tick
    TaskResult injected_ = TaskResult::Success;
};

// Runs external trees: when a tree loads, the roots of the trees at `trees` (resource paths)
// take this task's place (several run as a sequence), and their variables join the host's by
// name.
class BehaviourReference : public Task {
  public:
    std::vector<std::string> trees;

    template <class V>
    void Fields(V& v) {
        v("trees", trees);
    }
};

}  // namespace engine
