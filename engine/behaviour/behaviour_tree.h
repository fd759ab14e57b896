#pragma once
// Module behaviour: behaviour trees, tasks, shared variables; builds on scene, time, data, core, nav, path.
// BehaviourTree: the component that runs a tree document on its object.
//
//   {"type": "BehaviourTree", "tree": "AI/Sentry", "treeName": "Alert",
//    "variables": {"Target": {"ref": 7}}, "repeatWhenDone": true}
//
// What it guarantees:
//   - It loads at its first Start (after every Awake of its object): it builds its own tasks from
//     the document, resolves "owner" values, then runs every task's OnLoad once.
//   - It ticks once a frame, in its Update: from the root down until a task answers Running or
//     the root ends. A root that ends starts again at the next tick when `repeatWhenDone`.
//   - Disabling, deactivating or destroying it leaves every started task (OnExit, deepest
//     first); enabled again it restarts at its root, without a second OnLoad.
//   - Variables can be read and written from outside at any time, also before the first tick;
//     a write never restarts or ends a task.
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "engine/behaviour/builtin_tasks.h"
#include "engine/behaviour/shared_variable.h"
#include "engine/behaviour/task.h"
#include "engine/behaviour/tree_document.h"
#include "engine/data/payload.h"
#include "engine/scene/component.h"

namespace engine {

class BehaviourTree : public Behaviour {
  public:
    BehaviourTree();
    ~BehaviourTree() override;

    std::shared_ptr<TreeDocument> tree;
    bool repeatWhenDone = true;

    template <class V>
    void Fields(V& v) {
        v("tree", tree);
        v("treeName", treeName_);
        v("repeatWhenDone", repeatWhenDone);
        overrides_.document = tree.get();
        v("variables", overrides_);
    }

    // The document's name unless overridden.
    const std::string& treeName() const;
    void setTreeName(std::string name) { treeName_ = std::move(name); }

    // A variable's value with the payload conversions: Variable<float>("reach"),
    // Variable<Door*>("Target"), Variable<Ref<Door>>("Target"). A value that does not
    // convert throws std::invalid_argument; an undeclared name reads as empty (T{}).
    template <class T = Payload>
    T Variable(std::string_view name) const {
        const SharedVariable* v = FindVariable(name);
        if (!v) return T{};
        return v->Get().template Convert<T>();
    }
    // Writes a variable with the payload conversions (std::invalid_argument when the value does
    // not convert). A write to an undeclared name logs one warning per tree and name.
    template <class V>
    void SetVariable(std::string_view name, V&& value) {
        Assign(name, Payload(std::forward<V>(value)));
    }
    SharedVariable* FindVariable(std::string_view name) const;
    const std::vector<std::unique_ptr<SharedVariable>>& variables() const;

    // The tasks started and not yet ended, root first (pre-order).
    std::vector<Task*> ActiveTasks() const;
    // The first active task of type T or of a class derived from it.
    template <class T>
    T* FindActiveTask() const {
        for (Task* t : ActiveTasks())
            if (auto* found = dynamic_cast<T*>(t)) return found;
        return nullptr;
    }
    template <class T>
    bool HasActiveTask() const {
        return FindActiveTask<T>() != nullptr;
    }

    // The root of its own tasks, nullptr before it loads (or when it failed to load).
    Task* root() const { return root_.get(); }
    bool IsLoaded() const { return root_ != nullptr; }
    // Leaves every started task now; the next tick starts at the root.
    void Restart();
    // Ticks run so far.
    int64_t tickCount() const { return tick_; }

    void Start() override;
    void Update() override;
    void OnDisable() override;
    void OnDestroy() override;

  private:
    friend class ParentTask;

    // A composite that aborts lower priorities, ended while its parent runs on.
    struct Watch {
        Composite* composite;
        uint64_t endedAt;
    };
    struct Candidate {
        Task* conditional;
        ParentTask* composite;
        ParentTask* ancestor;  // lower priority: the parent whose running branch ends; self: none
    };

    void Load();
    void EnsureVariables() const;
    void Assign(std::string_view name, const Payload& value);
    void Tick();

    TaskResult Execute(Task& task);
    TaskResult Evaluate(Task& task);
    bool Enter(Task& task, int position);
    void Exit(Task& task, bool completed);
    void ExitAll();
    void ExitChildrenOf(ParentTask& parent);
    bool halted() const { return halted_; }
    template <class F>
    bool Call(Task& task, const char* hook, F&& f);

    void Reevaluate();
    ParentTask* AbortingAncestor(const Watch& watch, bool& dead) const;
    void Abort(const Candidate& candidate, TaskResult result);

    std::string treeName_;
    detail::VariableOverrides overrides_;
    mutable std::vector<std::unique_ptr<SharedVariable>> variables_;
    mutable const TreeDocument* variablesFor_ = nullptr;
    std::set<std::string, std::less<>> warned_;
    std::unique_ptr<Task> root_;
    bool loadAttempted_ = false;
    bool rootDone_ = false;
    bool ticking_ = false;
    bool halted_ = false;  // left while ticking: the tick unwinds, then every task exits
    bool exitingAll_ = false;
    int64_t tick_ = 0;
    uint64_t serial_ = 0;
    std::vector<Watch> watches_;
};

}  // namespace engine
