/*
 * Runs the frame loop and owns what it works on: two scenes, the subsystems and, in
 * WorldInternals, the phase lists, routines and destroy queue. Tick goes through the phases in a
 * fixed order and calls EndPhase between them, where postponed destruction and scene loads take
 * effect. CallbackScope keeps a stack of running callbacks, which tells FlushDestroyed what must
 * not be freed yet. Callbacks can remove entries from a list that is being walked, so slots are
 * nulled or marked finished and compacted later. Other threads hand in work through Post or
 * PostToCurrent, to be run by the next Tick.
 */
#include "engine/scene/world.h"

#include <algorithm>
#include <stdexcept>

#include "engine/core/log.h"
#include "engine/scene/game_object.h"
#include "engine/scene/world_internals.h"

namespace engine {

namespace detail {

void LogException(const Object* context, const char* what, const char* message) {
    std::string text = std::string(what);
    if (context) text += " of " + context->ToString();
    text += " failed: ";
    text += message;
    Log::Error(text, context);
}

CallbackScope::CallbackScope(const Object* context, const char* what) {
    World* world = World::TryCurrent();
    if (!world) return;
    auto& in = world->internals();
    // The callback stack has no lock, so just the main thread records on it. pushed_ then keeps
    // the destructor from popping an entry that this scope did not add.
    if (std::this_thread::get_id() != in.mainThread) return;
    in.callbacks.push_back({context, what});
    pushed_ = true;
}

CallbackScope::~CallbackScope() {
    if (!pushed_) return;
    if (World* world = World::TryCurrent()) world->internals().callbacks.pop_back();
}

}  // namespace detail

World::World() : internals_(std::make_unique<detail::WorldInternals>()) {
    std::lock_guard gate(postGate_);
    if (current_.load()) throw std::logic_error("World: only one world may exist at a time");
    // Set before the scenes and systems are made, so their constructors can already reach
    // World::Current().
    current_ = this;
    acceptingPosts_ = true;
    Time::Reset();
    internals_->activeScene = std::make_unique<Scene>("Untitled");
    internals_->activeScene->loaded_ = true;
    internals_->survivorScene = std::make_unique<Scene>("DontDestroyOnLoad");
    internals_->survivorScene->loaded_ = true;
    for (auto make : StandardSystems()) make(*this);
}

// PostToCurrent is shut off first so that it can't queue work in a world being taken apart.
// current_ stays set through UnloadAll because OnDestroy callbacks may call World::Current(), and
// the systems outlive the scenes since unloading notifies them.
World::~World() {
    {
        std::lock_guard gate(postGate_);
        acceptingPosts_ = false;
    }
    UnloadAll();
    systems_.clear();
    systemIndex_.clear();
    std::lock_guard gate(postGate_);
    current_ = nullptr;
}

World& World::Current() {
    World* world = current_.load(std::memory_order_acquire);
    if (!world) throw std::logic_error("World: no world is running");
    return *world;
}

bool World::Guard(const Object* context, const char* what, const std::function<void()>& f) {
    return detail::Guarded(context, what, f);
}

void World::AddSystem(std::type_index type, std::unique_ptr<Subsystem> system) {
    Subsystem* raw = system.get();
    systemIndex_[type] = raw;
    // upper_bound places a system after those of equal Order, so ties run in the order they were
    // added: 10 into 0, 10, 20 lands at index 2.
    auto pos = std::upper_bound(systems_.begin(), systems_.end(), raw->Order(),
                                [](int order, const auto& s) { return order < s->Order(); });
    systems_.insert(pos, std::move(system));
}

std::vector<void (*)(World&)>& World::StandardSystems() {
    // A function-local static is built on first use, so makers can be registered during static
    // initialization whatever the order of source files.
    static std::vector<void (*)(World&)> makers;
    return makers;
}

void World::LogSystemFailure(const char* message) {
    detail::LogException(nullptr, "engine system", message);
}

void World::Post(std::function<void()> callback) {
    std::lock_guard lock(internals_->postMutex);
    internals_->posted.push_back(std::move(callback));
}

bool World::PostToCurrent(std::function<void()> callback) {
    // The gate is held through Post, so ~World cannot clear current_ between the check and the
    // push. False means that the callback was not queued.
    std::lock_guard gate(postGate_);
    World* world = current_.load(std::memory_order_acquire);
    if (!world || !world->acceptingPosts_) return false;
    world->Post(std::move(callback));
    return true;
}

// Spends the frame's scaled time in whole steps and carries the rest over. With a step of 0.02, a
// frame of 0.05 runs 2 steps and leaves 0.01; a second such frame has 0.06 and runs 3.
void World::RunFixedSteps() {
    detail::WorldInternals& in = *internals_;
    const double step = Time::s_.fixedDeltaTime;
    fixedAccumulator_ += Time::s_.deltaTime;
    // A tiny tolerance so that frames of exactly fixedDeltaTime give exactly one step.
    while (fixedAccumulator_ + 1e-7 >= step && step > 0) {
        fixedAccumulator_ -= step;
        Time::s_.inFixedStep = true;
        // Code inside the step reads deltaTime, so it holds the fixed step meanwhile; the frame's
        // value is put back for the later phases.
        const float frameDelta = Time::s_.deltaTime;
        Time::s_.deltaTime = Time::s_.fixedDeltaTime;
        ++Time::s_.fixedStepCount;
        in.Dispatch(detail::kFixedUpdate);
        ForEachSystem([](Subsystem& s) { s.FixedStep(); });
        in.ResumeWaiting(detail::WaitKind::FixedUpdate);
        in.EndPhase();
        Time::s_.deltaTime = frameDelta;
        Time::s_.inFixedStep = false;
    }
}

void World::Tick(float deltaTime) {
    detail::WorldInternals& in = *internals_;
    // realtime takes the full delta, the other clocks the clamped one, which limits how many fixed
    // steps follow a long stall. With a maximum of 0.1 and timeScale 0.5, a delta of 0.5 adds 0.5
    // to realtime, 0.1 to unscaledTime and 0.05 to time.
    if (deltaTime < 0) deltaTime = 0;
    const float frameDelta = std::min(deltaTime, Time::s_.maximumDeltaTime);
    Time::s_.frameCount += 1;
    Time::s_.realtime += deltaTime;
    Time::s_.unscaledDeltaTime = frameDelta;
    Time::s_.unscaledTime += frameDelta;
    Time::s_.deltaTime = frameDelta * Time::s_.timeScale;
    Time::s_.time += Time::s_.deltaTime;

    // 0. Work posted from other threads.
    std::vector<std::function<void()>> posted;
    {
        // Swapped out under the lock and run without it, so a callback can Post again; that work
        // waits for the next Tick.
        std::lock_guard lock(in.postMutex);
        posted.swap(in.posted);
    }
    for (auto& callback : posted) detail::Guarded(nullptr, "posted callback", callback);
    in.EndPhase();

    // 1. Fixed steps.
    RunFixedSteps();
    // 2. Start.
    in.RunStarts();
    in.EndPhase();
    // 3. Update.
    ForEachSystem([](Subsystem& s) { s.PreUpdate(); });
    in.Dispatch(detail::kUpdate);
    in.EndPhase();
    // 4. Routines waiting for the frame, for time or for a condition.
    in.ResumeWaiting(detail::WaitKind::NextFrame);
    in.EndPhase();
    // 5. Tweens and animators.
    ForEachSystem([](Subsystem& s) { s.Animate(); });
    in.EndPhase();
    // 6. LateUpdate.
    in.Dispatch(detail::kLateUpdate);
    ForEachSystem([](Subsystem& s) { s.PostLateUpdate(); });
    in.EndPhase();
    // 7. End of frame.
    in.ResumeWaiting(detail::WaitKind::EndOfFrame);
    in.EndPhase();
    // 8. Deferred destruction, then a pending scene load.
    for (auto& delayed : in.delayedDestroys) {
        if (delayed.object && Time::Reached(Time::s_.time, delayed.due)) {
            Object* o = delayed.object.get();
            // Cleared before the request so that the erase_if below drops the entry.
            delayed.object = nullptr;
            detail::RequestDestroy(*o);
        }
    }
    std::erase_if(in.delayedDestroys, [](const detail::WorldInternals::Delayed& d) { return !d.object; });
    in.FlushDestroyed();
    in.EndPhase();
    SceneManager::ApplyPendingLoad();
    in.EndPhase();
    in.CompactRoutines();
    ForEachSystem([](Subsystem& s) { s.FrameEnd(); });
}

void World::UnloadAll() {
    detail::WorldInternals& in = *internals_;
    // Each scene's systems and listeners are notified before destruction of its roots is
    // requested; one flush then carries out the requests for both scenes.
    for (Scene* scene : {in.activeScene.get(), in.survivorScene.get()}) {
        if (!scene) continue;
        ForEachSystem([&](Subsystem& s) { s.SceneUnloading(*scene); });
        SceneManager::NotifySceneUnloading(*scene);
        for (auto& root : scene->roots_) detail::RequestDestroy(*root);
    }
    in.FlushDestroyed();
    in.CompactRoutines();
}

// ---- phases --------------------------------------------------------------------------------

void detail::WorldInternals::Register(Behaviour& b) {
    for (int p = 0; p < detail::kPhaseCount; ++p) {
        // Phases where the behaviour is already listed are skipped, so a repeated call adds no
        // duplicate.
        if (!(b.phaseMask_ & (1u << p)) || b.phaseIndex_[p] >= 0) continue;
        b.phaseIndex_[p] = static_cast<int32_t>(phases[p].size());
        phases[p].push_back(&b);
    }
}

void detail::WorldInternals::Unregister(Behaviour& b) {
    for (int p = 0; p < detail::kPhaseCount; ++p) {
        if (b.phaseIndex_[p] < 0) continue;
        // Nulled, not erased: a Dispatch up the stack may be walking this list, and the
        // phaseIndex_ of other entries must stay right.
        phases[p][static_cast<size_t>(b.phaseIndex_[p])] = nullptr;
        b.phaseIndex_[p] = -1;
        phaseDirty[p] = true;
    }
}

void detail::WorldInternals::Compact(int p) {
    // Waits while a Dispatch of this phase is running. Survivors keep their order and get a new
    // phaseIndex_: A, null, C becomes A, C with C at 1.
    if (!phaseDirty[p] || phaseDepth[p] > 0) return;
    auto& list = phases[p];
    size_t out = 0;
    for (size_t i = 0; i < list.size(); ++i) {
        if (!list[i]) continue;
        list[i]->phaseIndex_[p] = static_cast<int32_t>(out);
        list[out++] = list[i];
    }
    list.resize(out);
    phaseDirty[p] = false;
}

void detail::WorldInternals::Dispatch(int p) {
    Compact(p);
    auto& list = phases[p];
    ++phaseDepth[p];
    // Behaviours enabled during the phase wait for the next one.
    const size_t count = list.size();
    // The slot is read afresh on each pass since a callback may append to the list or null a later
    // entry. Behaviours whose Start has not run are passed over.
    for (size_t i = 0; i < count; ++i) {
        Behaviour* b = list[i];
        if (!b || !b->started_) continue;
        switch (p) {
            case detail::kFixedUpdate:
                detail::Guarded(b, "FixedUpdate", [b] { b->FixedUpdate(); });
                break;
            case detail::kUpdate:
                detail::Guarded(b, "Update", [b] { b->Update(); });
                break;
            default:
                detail::Guarded(b, "LateUpdate", [b] { b->LateUpdate(); });
                break;
        }
    }
    --phaseDepth[p];
    Compact(p);
}

void detail::WorldInternals::RunStarts() {
    if (startQueue.empty()) return;
    // Taking the whole queue means that behaviours queued by a Start wait for the next call. Refs
    // are held because one Start may destroy a later entry.
    std::vector<Ref<Behaviour>> queue;
    queue.swap(startQueue);
    for (auto& ref : queue) {
        Behaviour* b = ref.get();
        if (!b) continue;
        b->queuedForStart_ = false;
        // A disabled behaviour leaves the queue without starting; with queuedForStart_ cleared it
        // can be queued again.
        if (b->started_ || !b->IsActiveAndEnabled()) continue;
        b->started_ = true;
        detail::Guarded(b, "Start", [b] { b->Start(); });
    }
}

// ---- routines ------------------------------------------------------------------------------

void detail::WorldInternals::Resume(detail::RoutineState& s) {
    // running keeps CancelRoutinesOf from destroying a coroutine frame that is executing, and
    // routineDepth holds off CompactRoutines.
    s.running = true;
    s.kind = detail::WaitKind::Ready;
    ++routineDepth;
    {
        detail::CallbackScope scope(s.owner, "routine");
        s.current.resume();
    }
    --routineDepth;
    s.running = false;
    // An exception that ends the coroutine is logged here and goes no further, so the remaining
    // routines still get their turn. A cancel made during the resume takes effect now that the
    // frame is suspended.
    if (s.root.done()) {
        if (auto e = s.root.promise().exception) {
            try {
                std::rethrow_exception(e);
            } catch (const std::exception& ex) {
                detail::LogException(s.owner, "routine", ex.what());
            } catch (...) {
                detail::LogException(s.owner, "routine", "unknown exception");
            }
        }
        Finish(s);
    } else if (s.cancelled) {
        Finish(s);
    }
}

void detail::WorldInternals::Finish(detail::RoutineState& s) {
    // Destroying root runs the destructors of the coroutine's locals. The entry itself stays in
    // routines until CompactRoutines, as a caller may be walking the list.
    if (s.finished) return;
    s.finished = true;
    if (s.root) s.root.destroy();
    s.root = {};
    s.current = {};
    s.predicate = {};
    if (s.owner && s.owner->routineCount_ > 0) --s.owner->routineCount_;
    s.owner = nullptr;
    routinesById.erase(s.id);
    routinesDirty = true;
}

void detail::WorldInternals::ResumeWaiting(detail::WaitKind phase) {
    using detail::WaitKind;
    const int frame = Time::frameCount();
    // Routines added during this pass lie past count and wait for a later one.
    const size_t count = routines.size();
    for (size_t i = 0; i < count; ++i) {
        detail::RoutineState* s = routines[i].get();
        if (!s || s->finished || s->running || s->cancelled) continue;
        bool ready = false;
        switch (phase) {
            case WaitKind::FixedUpdate:
                // The step count must have moved on since the wait began: queued at step 7, it is
                // ready from step 8.
                ready = s->kind == WaitKind::FixedUpdate && s->queuedFixedStep < Time::fixedStepCount();
                break;
            case WaitKind::EndOfFrame:
                ready = s->kind == WaitKind::EndOfFrame;
                break;
            default:
                // A wait queued this frame is not looked at until the next, even if its time or
                // condition is already met.
                if (s->queuedFrame >= frame) break;
                switch (s->kind) {
                    case WaitKind::NextFrame:
                        ready = true;
                        break;
                    case WaitKind::Seconds:
                        ready = Time::Reached(Time::timeAsDouble(), s->until);
                        break;
                    case WaitKind::SecondsRealtime:
                        ready = Time::Reached(Time::realtimeAsDouble(), s->until);
                        break;
                    case WaitKind::Until:
                    case WaitKind::While: {
                        bool value = false;
                        const bool ok =
                            detail::Guarded(s->owner, "routine condition", [&] { value = s->predicate(); });
                        // A condition that failed to evaluate ends the routine, so it is not asked
                        // again each frame.
                        if (!ok) {
                            Finish(*s);
                            continue;
                        }
                        ready = s->kind == WaitKind::Until ? value : !value;
                        break;
                    }
                    default:
                        break;
                }
        }
        if (ready) Resume(*s);
    }
}

void detail::WorldInternals::CancelRoutinesOf(Behaviour& b) {
    if (b.routineCount_ == 0) return;
    for (auto& s : routines) {
        if (!s || s->finished || s->owner != &b) continue;
        if (s->running)
            s->cancelled = true;  // destroyed when it next suspends
        else
            Finish(*s);
    }
}

void detail::WorldInternals::CompactRoutines() {
    if (!routinesDirty || routineDepth > 0) return;
    std::erase_if(routines, [](const auto& s) { return s->finished; });
    routinesDirty = false;
}

// ---- destruction ---------------------------------------------------------------------------

namespace {

// Lists an object's components before those of its children, so teardown callbacks run parent
// first.
void CollectComponentsForTeardown(GameObject& o, std::vector<Component*>& out) {
    for (const auto& c : o.components()) out.push_back(c.get());
    for (const auto& child : o.childObjects()) CollectComponentsForTeardown(*child, out);
}

}  // namespace

void detail::WorldInternals::FlushDestroyed() {
    // Callbacks may destroy more objects; they join this flush. Memory is freed only after every
    // callback of the flush has run, since any of them may still reach the others.
    if (flushDepth > 0) return;
    // Never free an object whose callback is still on the stack: the phase's end finishes this.
    for (Object* queued : destroyQueue) {
        if (RunningCallbackIn(*queued)) {
            flushPostponed = true;
            return;
        }
    }
    ++flushDepth;
    while (!destroyQueue.empty()) {
        Object* object = destroyQueue.front();
        destroyQueue.erase(destroyQueue.begin());
        if (auto* go = dynamic_cast<GameObject*>(object)) {
            // Collected up front because callbacks may change the hierarchy. The whole subtree is
            // refreshed before the first OnDestroy, and finalized_ is set before the call so that
            // OnDestroy can't run twice. Components that never awoke get no OnDestroy.
            std::vector<Component*> components;
            CollectComponentsForTeardown(*go, components);
            for (Component* c : components) detail::RefreshLive(*c);  // OnDisable
            for (Component* c : components) {
                if (c->awoken_ && !c->finalized_) {
                    c->finalized_ = true;
                    detail::Guarded(c, "OnDestroy", [c] { c->OnDestroy(); });
                } else {
                    c->finalized_ = true;
                }
            }
            if (auto owned = go->DetachForDestruction()) graveyard.push_back(std::move(owned));
        } else if (auto* c = dynamic_cast<Component*>(object)) {
            // Already torn down, for example with its GameObject earlier in the queue.
            if (c->finalized_) continue;
            detail::RefreshLive(*c);
            c->finalized_ = true;
            if (c->awoken_) detail::Guarded(c, "OnDestroy", [c] { c->OnDestroy(); });
            if (auto owned = c->gameObject().DetachComponent(*c)) graveyard.push_back(std::move(owned));
        }
    }
    // Cleared while flushDepth is still raised, so a flush asked for by a destructor returns at
    // once.
    graveyard.clear();
    --flushDepth;
}

bool RoutineHandle::IsRunning() const {
    World* world = World::TryCurrent();
    // Finish erases the id, so a handle can outlive its routine: the lookup simply fails. Id 0
    // never counts as running.
    if (!world || id_ == 0) return false;
    return world->internals().routinesById.count(id_) != 0;
}

// Gathers root and, for a GameObject, its subtree with components, since these are freed together,
// then searches from the innermost callback outwards. The result points into callbacks, so use it
// before that stack changes.
const detail::WorldInternals::RunningCallback* detail::WorldInternals::RunningCallbackIn(
    const Object& root) const {
    if (callbacks.empty()) return nullptr;
    // Pointers are only compared: every object on the callback stack is alive while its callback runs.
    std::vector<const Object*> freed{&root};
    if (const auto* go = dynamic_cast<const GameObject*>(&root)) {
        std::vector<GameObject*> subtree;
        detail::CollectPreorder(const_cast<GameObject&>(*go), subtree);
        for (GameObject* node : subtree) {
            freed.push_back(node);
            for (const auto& c : node->components()) freed.push_back(c.get());
        }
    }
    for (auto it = callbacks.rbegin(); it != callbacks.rend(); ++it)
        if (it->context && std::find(freed.begin(), freed.end(), it->context) != freed.end()) return &*it;
    return nullptr;
}

std::string detail::WorldInternals::RunningCallback::Describe() const {
    return context ? std::string(what) + " of " + context->ToString() : std::string(what);
}

void detail::WorldInternals::EndPhase() {
    if (flushPostponed) {
        // Cleared before the flush, which may set it again.
        flushPostponed = false;
        FlushDestroyed();
    }
    if (deferredScene) SceneManager::ApplyDeferredLoad();
}

// ---- free functions ------------------------------------------------------------------------

void Destroy(Object& object) {
    detail::RequestDestroy(object);
}

void Destroy(Object* object) {
    if (object) detail::RequestDestroy(*object);
}

void Destroy(Object& object, float delaySeconds) {
    if (delaySeconds <= 0) return Destroy(object);
    // Due on scaled time: 2 seconds asked for at time 10 fall due at 12, checked near the end of
    // Tick, and a timeScale of 0 holds that back.
    World::Current().internals().delayedDestroys.push_back(
        {Ref<Object>(&object), Time::timeAsDouble() + delaySeconds});
}

// Destroys at once unless a callback of the object or its subtree is running. FlushDestroyed works
// through the entire queue, so requests waiting from before are finished as well; called from
// inside a flush, the request just joins it.
void DestroyImmediate(Object& object) {
    auto& in = World::Current().internals();
    if (!object.IsAlive()) {  // already on its way out: finish what is queued, if nothing runs
        in.FlushDestroyed();
        return;
    }
    if (const auto* running = in.RunningCallbackIn(object)) {
        Log::Error("DestroyImmediate(" + object.ToString() + ") called from inside " + running->Describe() +
                   "; it is destroyed at the end of the phase");
        detail::RequestDestroy(object);
        in.flushPostponed = true;
        return;
    }
    detail::RequestDestroy(object);
    // Finish just this request (and whatever its callbacks destroy) now.
    in.FlushDestroyed();
}

namespace detail {

// Visits the active scene, then the survivors, parents before children, until visit returns false.
// A node that is being destroyed or filtered out hides its whole subtree. Child lists are walked
// in place, so visit must not add or remove objects.
void ForEachLoadedObject(bool includeInactive, const std::function<bool(GameObject&)>& visit) {
    World* world = World::TryCurrent();
    if (!world) return;
    auto& in = world->internals();
    bool go_on = true;
    std::function<void(GameObject&)> walk = [&](GameObject& o) {
        if (!go_on || o.IsBeingDestroyed()) return;
        if (!includeInactive && !o.activeInHierarchy()) return;
        if (!visit(o)) {
            go_on = false;
            return;
        }
        for (const auto& child : o.childObjects()) walk(*child);
    };
    for (Scene* scene : {in.activeScene.get(), in.survivorScene.get()}) {
        if (!scene) continue;
        for (const auto& root : scene->roots()) {
            if (!go_on) return;
            walk(*root);
        }
    }
}

}  // namespace detail

}  // namespace engine
