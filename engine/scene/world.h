#pragma once
// World: the running game. It owns the loaded scenes, the engine systems and the routines, and
// runs one frame per Tick, in this order:
//   0. callbacks posted from other threads
//   1. fixed steps (fixedDeltaTime of scaled time each, as many as fit): FixedUpdate, the
//      systems' fixed step (physics, contacts), routines waiting for the fixed update
//   2. Start of behaviours that have not started
//   3. systems' pre-update (pointer events), then Update
//   4. routines waiting for the next frame, for time or for a condition
//   5. systems' animation step (tweens, then animators)
//   6. LateUpdate, then systems' post-late-update (layout)
//   7. routines waiting for the end of the frame
//   8. deferred destruction, then a pending scene load; systems' frame end (the stored
//      preferences last)
// An exception thrown by any callback is logged at error level with the object's name, and the
// frame goes on.
#include <atomic>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "engine/scene/scene.h"
#include "engine/time/routine.h"
#include "engine/time/time.h"

namespace engine {

class Behaviour;
namespace detail {
struct WorldInternals;
}

// An engine service that hooks into the frame (physics, animation, UI events, layout, audio).
class Subsystem {
  public:
    virtual ~Subsystem() = default;
    // Lower runs first within a phase.
    virtual int Order() const { return 0; }
    virtual void FixedStep() {}
    virtual void PreUpdate() {}
    virtual void Animate() {}
    virtual void PostLateUpdate() {}
    virtual void FrameEnd() {}
    // The scene is about to be torn down (its objects are still there).
    virtual void SceneUnloading(Scene&) {}
};

class World {
  public:
    World();
    ~World();
    World(const World&) = delete;
    World& operator=(const World&) = delete;

    static World& Current();  // throws std::logic_error without a world
    static World* TryCurrent() { return current_.load(std::memory_order_acquire); }

    void Tick(float deltaTime);
    int frameCount() const { return Time::frameCount(); }

    // The system of type T, created on first use.
    template <class T>
    T& Get() {
        auto it = systemIndex_.find(typeid(T));
        if (it != systemIndex_.end()) return static_cast<T&>(*it->second);
        auto system = std::make_unique<T>();
        T& ref = *system;
        AddSystem(typeid(T), std::move(system));
        return ref;
    }
    template <class T>
    T* Find() const {
        auto it = systemIndex_.find(typeid(T));
        return it == systemIndex_.end() ? nullptr : static_cast<T*>(it->second);
    }

    // Makes every world start with a system of type T: a module the frame loop must not know
    // hooks into the frame this way (the stored preferences save at the frame's end). Call it
    // during start-up, e.g. from a static initialiser.
    template <class T>
    static bool AddStandardSystem() {
        StandardSystems().push_back([](World& world) { world.Get<T>(); });
        return true;
    }

    // Runs `callback` on the main thread at the start of the next frame. Safe from any thread
    // that knows the world outlives the call; other threads use PostToCurrent.
    void Post(std::function<void()> callback);
    // Posts to the running world, if any: false (and nothing posted) when none runs or it is being
    // torn down. Safe from any thread at any time: teardown closes the queue under the same lock.
    static bool PostToCurrent(std::function<void()> callback);

    // Quit requests (the app loop reads them).
    void RequestQuit() { quitRequested_ = true; }
    bool quitRequested() const { return quitRequested_; }

    // Runs `f`, logging an exception at error level with the context's name instead of letting it
    // escape. Returns false when it threw.
    static bool Guard(const Object* context, const char* what, const std::function<void()>& f);

    // Destroys every scene object now, with callbacks (shutdown and tests).
    void UnloadAll();

    // Calls `f` on every system in order; an exception is logged and the others still run.
    // Systems may be created while it walks.
    template <class F>
    void ForEachSystem(F&& f) {
        for (size_t i = 0; i < systems_.size(); ++i) {
            Subsystem* s = systems_[i].get();
            try {
                f(*s);
            } catch (const std::exception& e) {
                LogSystemFailure(e.what());
            }
        }
    }

    detail::WorldInternals& internals() { return *internals_; }

  private:
    friend class Behaviour;
    friend class GameObject;
    friend class SceneManager;

    void AddSystem(std::type_index type, std::unique_ptr<Subsystem> system);
    static std::vector<void (*)(World&)>& StandardSystems();
    void RunFixedSteps();

    static void LogSystemFailure(const char* message);
    // Atomic: other threads read it to post work to the main thread.
    static inline std::atomic<World*> current_{nullptr};
    // Held while a post reaches the current world and while a world opens or closes its queue.
    static inline std::mutex postGate_;
    bool acceptingPosts_ = false;
    std::unique_ptr<detail::WorldInternals> internals_;
    std::vector<std::unique_ptr<Subsystem>> systems_;  // sorted by Order
    std::unordered_map<std::type_index, Subsystem*> systemIndex_;
    bool quitRequested_ = false;
    double fixedAccumulator_ = 0;
};

// Destroys the object (a game object with its children, or one component) at the end of the
// frame; it reads as absent at once. With a delay, after that many seconds of scaled time.
void Destroy(Object& object);
void Destroy(Object* object);
void Destroy(Object& object, float delaySeconds);
// At once, with callbacks. For tools and tests. Called while a callback of the object (or of
// anything destroying it frees) runs, it is an error: the object reads as destroyed at once and
// is freed, with its OnDisable and OnDestroy, at the end of the frame's phase (logged).
void DestroyImmediate(Object& object);

// First active component of T (or of a class derived from T) across the loaded scenes, in scene
// order, then hierarchy order. A disabled behaviour counts; one being destroyed does not.
template <class T>
T* FindObjectOfType(bool includeInactive = false);
template <class T>
std::vector<T*> FindObjectsOfType(bool includeInactive = false);

namespace detail {
void ForEachLoadedObject(bool includeInactive, const std::function<bool(GameObject&)>& visit);
}

template <class T>
T* FindObjectOfType(bool includeInactive) {
    T* found = nullptr;
    detail::ForEachLoadedObject(includeInactive, [&](GameObject& o) {
        found = o.GetComponent<T>();
        return found == nullptr;
    });
    return found;
}

template <class T>
std::vector<T*> FindObjectsOfType(bool includeInactive) {
    std::vector<T*> out;
    detail::ForEachLoadedObject(includeInactive, [&](GameObject& o) {
        for (T* t : o.GetComponents<T>()) out.push_back(t);
        return true;
    });
    return out;
}

}  // namespace engine
