/*
 * Runs a tree of tasks for one component, one tick per Update. Load clones the document's
 * variables, builds the tasks bound to them and numbers them. Each tick first asks earlier
 * conditionals again, where a changed answer moves the running position back, and then executes
 * from the root, going on with the tasks still active. Enter and Exit keep the active flags, and
 * serial_ orders entries and endings so that stale watches can be told apart. A request to end
 * everything during a tick only sets halted_; the calls unwind and Tick does the exit.
 */
#include "engine/behaviour/behaviour_tree.h"

#include <algorithm>

#include "engine/behaviour/tree_builder.h"
#include "engine/core/log.h"
#include "engine/data/registry.h"

namespace engine {
namespace {

// Visits a parent before its children, in child order; Load relies on this for the priority
// numbers.
template <class F>
void ForEachTask(Task& task, F&& f) {
    f(task);
    if (auto* parent = dynamic_cast<ParentTask*>(&task))
        for (int i = 0; i < parent->childCount(); ++i) ForEachTask(parent->child(i), f);
}

// Pre-order over the tasks that are running.
template <class F>
void ForEachActiveTask(Task& task, F&& f) {
    // An inactive task hides its whole subtree, which fits Exit ending the children before their
    // parent.
    if (!task.IsActive()) return;
    f(task);
    if (auto* parent = dynamic_cast<ParentTask*>(&task))
        for (int i = 0; i < parent->childCount(); ++i) ForEachActiveTask(parent->child(i), f);
}

bool IsConditional(const Task& task) {
    return dynamic_cast<const ConditionalTask*>(&task) != nullptr;
}

}  // namespace

BehaviourTree::BehaviourTree() = default;
BehaviourTree::~BehaviourTree() = default;

const std::string& BehaviourTree::treeName() const {
    static const std::string none;
    if (!treeName_.empty()) return treeName_;
    return tree ? tree->name : none;
}

// ---- variables -------------------------------------------------------------------------------

void BehaviourTree::EnsureVariables() const {
    // Made once for the document; once loaded, tasks are bound to them and they stay.
    if (variablesFor_ == tree.get() || root_) return;
    // Clearing destroys the old variables, so pointers from FindVariable do not outlive a change
    // of document before loading.
    variables_.clear();
    variablesFor_ = tree.get();
    if (!tree) return;
    // Clones keep writes made through this component out of the shared document.
    for (const SharedVariable* declared : tree->variables()) variables_.push_back(declared->Clone());
    // An override replaces a variable only when both name and type match; others are ignored
    // without a message.
    for (const auto& value : overrides_.values)
        for (auto& variable : variables_)
            if (variable->name() == value->name() && variable->valueType() == value->valueType())
                variable = value->Clone();
}

SharedVariable* BehaviourTree::FindVariable(std::string_view name) const {
    EnsureVariables();
    for (const auto& variable : variables_)
        if (variable->name() == name) return variable.get();
    return nullptr;
}

const std::vector<std::unique_ptr<SharedVariable>>& BehaviourTree::variables() const {
    EnsureVariables();
    return variables_;
}

void BehaviourTree::Assign(std::string_view name, const Payload& value) {
    SharedVariable* variable = FindVariable(name);
    if (!variable) {
        // emplace succeeds only the first time for a name, so a write repeated each frame warns
        // once.
        if (warned_.emplace(name).second)
            Log::Warning("the tree " + treeName() + " declares no variable \"" + std::string(name) +
                             "\"; the write is ignored",
                         this);
        return;
    }
    variable->Set(value);
}

// ---- loading and the frame -------------------------------------------------------------------

template <class F>
bool BehaviourTree::Call(Task& task, const char* hook, F&& f) {
    try {
        f();
        return true;
    } catch (const std::exception& e) {
        Log::Error(std::string(hook) + " of task " + task.ToString() + " on " + gameObject().name +
                       " failed: " + e.what(),
                   this);
    } catch (...) {
        Log::Error(std::string(hook) + " of task " + task.ToString() + " on " + gameObject().name + " failed",
                   this);
    }
    return false;
}

void BehaviourTree::Start() {
    Load();
}

void BehaviourTree::Load() {
    if (loadAttempted_) return;
    // Set before the work, so a failed load is not tried again; root_ then stays null and Tick
    // does nothing.
    loadAttempted_ = true;
    EnsureVariables();
    if (!tree) {
        Log::Warning("the behaviour tree has no tree document; it does nothing", this);
        return;
    }
    for (auto& variable : variables_) variable->ResolveOwner(gameObject());
    try {
        root_ = detail::TreeBuilder::Instantiate(*tree, *this,
                                                 [this](const std::string& n) { return FindVariable(n); });
    } catch (const std::exception& e) {
        Log::Error(std::string("the behaviour tree does not load: ") + e.what(), this);
        return;
    }
    // Pre-order numbers are the priorities Reevaluate sorts by: root 0, its first child 1, that
    // child's children 2 and 3, the root's second child 4. All are set before the first OnLoad
    // runs.
    int order = 0;
    ForEachTask(*root_, [&order](Task& t) { t.order_ = order++; });
    ForEachTask(*root_, [this](Task& t) { Call(t, "OnLoad", [&t] { t.OnLoad(); }); });
}

void BehaviourTree::Update() {
    Tick();
}

void BehaviourTree::OnDisable() {
    ExitAll();
}

void BehaviourTree::OnDestroy() {
    ExitAll();
}

// Only ends the current run; the next Tick enters the root afresh, even when the tree had finished
// and does not repeat.
void BehaviourTree::Restart() {
    ExitAll();
}

std::vector<Task*> BehaviourTree::ActiveTasks() const {
    std::vector<Task*> out;
    if (root_) ForEachActiveTask(*root_, [&out](Task& t) { out.push_back(&t); });
    return out;
}

void BehaviourTree::Tick() {
    if (!root_) return;
    // Advanced before anything is evaluated, so evaluatedTick_ equal to tick_ means "answered
    // during this tick".
    ++tick_;
    // A finished tree stays idle unless it repeats, and a repeat starts on the tick after the one
    // that finished.
    if (rootDone_) {
        if (!repeatWhenDone) return;
        rootDone_ = false;
    }
    ticking_ = true;
    if (root_->active_) Reevaluate();
    const TaskResult result = halted_ ? TaskResult::Running : Execute(*root_);
    ticking_ = false;
    if (halted_) {
        // ticking_ is already false here, so ExitAll really exits instead of raising halted_
        // again.
        halted_ = false;
        ExitAll();
        return;
    }
    if (result != TaskResult::Running) rootDone_ = true;
}

// ---- running tasks ---------------------------------------------------------------------------

TaskResult BehaviourTree::Execute(Task& task) {
    if (halted_) return TaskResult::Running;
    if (!task.active_) {
        const bool entered = Enter(task, -1);
        if (halted_) return TaskResult::Running;
        if (!entered) {
            // A failed OnEnter still gets its OnExit, but as not completed, so no watch is left
            // behind.
            Exit(task, false);
            return TaskResult::Failure;
        }
    }
    const TaskResult result = Evaluate(task);
    if (halted_) return TaskResult::Running;
    if (result != TaskResult::Running) Exit(task, true);
    return result;
}

TaskResult BehaviourTree::Evaluate(Task& task) {
    // Stays Failure when OnTick throws.
    TaskResult result = TaskResult::Failure;
    Call(task, "OnTick", [&] { result = task.OnTick(); });
    // The remembered answer is what Reevaluate later compares a new one with.
    if (IsConditional(task)) {
        task.lastResult_ = result;
        task.evaluatedTick_ = tick_;
    }
    return result;
}

// A position of -1 starts a fresh run at child 0; 0 or more resumes at that child, as Abort does.
bool BehaviourTree::Enter(Task& task, int position) {
    task.active_ = true;
    task.entered_ = ++serial_;
    if (auto* parent = dynamic_cast<ParentTask*>(&task)) {
        parent->injectedChild_ = -1;
        parent->current_ = std::max(position, 0);
        // A fresh run forgets what its conditionals answered; a resumed one keeps it.
        if (position < 0)
            for (auto& child : parent->children_)
                if (IsConditional(*child)) child->lastResult_.reset();
    }
    // A composite that runs again is no longer a finished one to watch.
    std::erase_if(watches_, [&task](const Watch& w) { return w.composite == &task; });
    return Call(task, "OnEnter", [&task] { task.OnEnter(); });
}

void BehaviourTree::Exit(Task& task, bool completed) {
    if (!task.active_) return;
    if (auto* parent = dynamic_cast<ParentTask*>(&task)) ExitChildrenOf(*parent);
    if (!task.active_) return;  // a child's OnExit restarted the tree
    task.active_ = false;
    Call(task, "OnExit", [&task] { task.OnExit(); });
    // Only a composite that ended by itself is watched. The new serial is higher than that of
    // every task entered so far, which lets AbortingAncestor recognise later entries.
    if (completed)
        if (auto* composite = dynamic_cast<Composite*>(&task); composite && composite->AbortsLowerPriority())
            watches_.push_back({composite, ++serial_});
}

void BehaviourTree::ExitChildrenOf(ParentTask& parent) {
    for (auto& child : parent.children_)
        if (child->active_) Exit(*child, false);
}

void BehaviourTree::ExitAll() {
    if (ticking_) {
        // Never leave tasks that are on the call stack; the tick unwinds first.
        halted_ = true;
        return;
    }
    // An OnExit hook that calls Restart comes back here while the exit is under way and must not
    // start a second one.
    if (exitingAll_) return;
    exitingAll_ = true;
    if (root_ && root_->active_) Exit(*root_, false);
    exitingAll_ = false;
    watches_.clear();
    rootDone_ = false;
}

// ---- conditional aborts ----------------------------------------------------------------------

ParentTask* BehaviourTree::AbortingAncestor(const Watch& watch, bool& dead) const {
    dead = true;
    const Task* below = watch.composite;
    for (ParentTask* a = below->parent_; a; below = a, a = a->parent_) {
        if (dynamic_cast<Parallel*>(a)) return nullptr;
        if (!a->active_) continue;
        // Re-entered since the composite ended: that run is over.
        if (a->entered_ > watch.endedAt) return nullptr;
        dead = false;
        return a->current_ > below->index_ ? a : nullptr;
    }
    return nullptr;
}

void BehaviourTree::Reevaluate() {
    std::vector<Candidate> candidates;
    ForEachActiveTask(*root_, [&candidates](Task& t) {
        auto* composite = dynamic_cast<Composite*>(&t);
        if (!composite || !composite->AbortsSelf()) return;
        // Only children before the current one have been passed; those without a stored answer
        // have nothing to compare.
        for (int i = 0; i < composite->current_ && i < composite->childCount(); ++i) {
            Task& child = composite->child(i);
            if (IsConditional(child) && child.lastResult_) candidates.push_back({&child, composite, nullptr});
        }
    });
    for (auto it = watches_.begin(); it != watches_.end();) {
        bool dead = false;
        ParentTask* ancestor = AbortingAncestor(*it, dead);
        if (dead) {
            it = watches_.erase(it);
            continue;
        }
        // The composite has ended, yet its conditionals keep their last answers until its next
        // fresh Enter.
        if (ancestor)
            for (auto& child : it->composite->children_)
                if (IsConditional(*child) && child->lastResult_)
                    candidates.push_back({child.get(), it->composite, ancestor});
        ++it;
    }
    // Higher priority first: the first change wins, and everything after it is ended by it or
    // is now of lower priority than what resumes.
    std::sort(candidates.begin(), candidates.end(), [](const Candidate& a, const Candidate& b) {
        return a.conditional->order_ < b.conditional->order_;
    });
    for (const Candidate& candidate : candidates) {
        Task& conditional = *candidate.conditional;
        if (conditional.evaluatedTick_ == tick_) continue;
        const TaskResult before = *conditional.lastResult_;
        // Calls OnTick alone, without OnEnter or OnExit around it, and stores the new answer even
        // if nothing is aborted.
        const TaskResult now = Evaluate(conditional);
        if (halted_) return;
        if (now != before) {
            Abort(candidate, now);
            return;
        }
    }
}

// Moves the running position back to the changed conditional. Without an ancestor the composite is
// still running and only its children end; with one, the ancestor's running branch ends and the
// path down to the finished composite is entered again.
void BehaviourTree::Abort(const Candidate& candidate, TaskResult result) {
    ParentTask& composite = *candidate.composite;
    const int resumeAt = candidate.conditional->index_;
    if (!candidate.ancestor) {
        ExitChildrenOf(composite);
        if (halted_) return;
        composite.current_ = resumeAt;
    } else {
        ParentTask& ancestor = *candidate.ancestor;
        std::vector<Task*> path;  // from below the ancestor down to the composite
        for (Task* t = &composite; t != &ancestor; t = t->parent_) path.push_back(t);
        std::reverse(path.begin(), path.end());
        // Exits come before any position changes, since an OnExit hook may halt the tree.
        ExitChildrenOf(ancestor);
        if (halted_) return;
        ancestor.current_ = path.front()->index_;
        ancestor.injectedChild_ = -1;
        for (size_t i = 0; i < path.size(); ++i) {
            // Each task on the path resumes at the index of the next one, the composite at the
            // conditional. For a path B, C with C as child 1 of B, B is entered at 1.
            Enter(*path[i], i + 1 < path.size() ? path[i + 1]->index_ : resumeAt);
            if (halted_) return;
        }
    }
    // The conditional has answered for this tick; the composite goes on from it.
    composite.injectedChild_ = resumeAt;
    composite.injected_ = result;
}

ENGINE_REGISTER(BehaviourTree) {
    type.Op("Restart", &BehaviourTree::Restart);
}

}  // namespace engine
