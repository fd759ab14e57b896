#pragma once
// Private state of the frame loop, shared by the scene module's .cpp files.
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

#include "engine/scene/callback_scope.h"
#include "engine/scene/ref.h"
#include "engine/scene/scene.h"
#include "engine/scene/world.h"
#include "engine/time/routine.h"

namespace engine {

namespace detail {

struct WorldInternals {
    // Scenes.
    std::unique_ptr<Scene> activeScene;
    std::unique_ptr<Scene> survivorScene;  // objects marked DontDestroyOnLoad
    std::string pendingLoad;
    bool hasPendingLoad = false;
    struct SceneLoadedListener {
        Ref<Object> owner;
        std::function<void(Scene&)> call;
        uint64_t id = 0;  // tells a listener removed during a raise from one added again
    };
    uint64_t nextSceneListenerId = 0;
    std::vector<SceneLoadedListener> sceneLoaded;
    // The same shape for the listeners told as a scene is about to go.
    std::vector<SceneLoadedListener> sceneUnloading;

    // Behaviours registered per phase, in the order they were enabled. Entries removed while the
    // phase runs are set to null and compacted afterwards.
    std::vector<Behaviour*> phases[detail::kPhaseCount];
    bool phaseDirty[detail::kPhaseCount] = {};
    int phaseDepth[detail::kPhaseCount] = {};
    std::vector<Ref<Behaviour>> startQueue;

    // Routines.
    std::vector<std::unique_ptr<detail::RoutineState>> routines;
    std::unordered_map<uint64_t, detail::RoutineState*> routinesById;
    uint64_t nextRoutineId = 1;
    int routineDepth = 0;
    bool routinesDirty = false;

    // Destruction: requested objects wait here for the end of the frame.
    std::vector<Object*> destroyQueue;
    struct Delayed {
        Ref<Object> object;
        double due;
    };
    std::vector<Delayed> delayedDestroys;
    std::vector<std::unique_ptr<Object>> graveyard;
    int flushDepth = 0;

    // Callbacks from other threads.
    std::mutex postMutex;
    std::vector<std::function<void()>> posted;

    // Engine callbacks running on the main thread, innermost last (see CallbackScope).
    struct RunningCallback {
        const Object* context;
        const char* what;
        // "Update of Player (Mover)", for error lines.
        std::string Describe() const;
    };
    std::vector<RunningCallback> callbacks;
    std::thread::id mainThread = std::this_thread::get_id();
    // Asked for at once from inside a callback; done when the phase ends.
    bool flushPostponed = false;
    struct DeferredScene {
        std::string name;
        bool create = false;
    };
    std::optional<DeferredScene> deferredScene;

    void Register(Behaviour& b);
    void Unregister(Behaviour& b);
    void Compact(int phase);
    void Dispatch(int phase);
    void RunStarts();

    void Resume(detail::RoutineState& s);
    void Finish(detail::RoutineState& s);
    void ResumeWaiting(detail::WaitKind kind);
    void CancelRoutinesOf(Behaviour& b);
    void CompactRoutines();

    void FlushDestroyed();
    // The innermost running callback of `root` or of what destroying it would free, or null.
    const RunningCallback* RunningCallbackIn(const Object& root) const;
    // Finishes what callbacks of the phase postponed: the destruction, then a scene load.
    void EndPhase();
};

// Lifecycle steps shared by game objects, scenes and the loaders.
void RefreshLive(Component& c);
// Awake for every active object of the list (pre-order), then OnEnable for all of them.
void WakeObjects(const std::vector<GameObject*>& preorder);
void CollectPreorder(GameObject& root, std::vector<GameObject*>& out);
void RequestDestroy(Object& object);
bool InLiveScene(const GameObject& o);
void LogException(const Object* context, const char* what, const char* message);

template <class F>
inline bool Guarded(const Object* context, const char* what, F&& f) {
    CallbackScope scope(context, what);
    try {
        f();
        return true;
    } catch (const std::exception& e) {
        LogException(context, what, e.what());
    } catch (...) {
        LogException(context, what, "unknown exception");
    }
    return false;
}

}  // namespace detail

}  // namespace engine
