#pragma once
// Module scene: objects, components, scenes and the frame loop (World); builds on time, math and core.
// Scenes and the scene manager. A scene is a loaded document: an ordered list of root objects.
// Loading a scene by name replaces the active one at the end of the frame, never inside a call
// stack of the old scene; objects marked DontDestroyOnLoad live on in a scene of their own.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/scene/game_object.h"

namespace engine {

struct DocumentBuilder;
namespace detail {
struct WorldInternals;
}

class Scene {
  public:
    explicit Scene(std::string name) : name_(std::move(name)) {}
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;
    ~Scene();

    const std::string& name() const { return name_; }
    const std::string& path() const { return path_; }
    bool IsLoaded() const { return loaded_; }
    int rootCount() const { return static_cast<int>(roots_.size()); }
    std::vector<GameObject*> GetRootGameObjects() const;
    const std::vector<std::unique_ptr<GameObject>>& roots() const { return roots_; }

  private:
    friend class SceneManager;
    friend class GameObject;
    friend class Transform;
    friend class World;
    friend struct DocumentBuilder;
    std::string name_;
    std::string path_;
    bool loaded_ = false;
    std::vector<std::unique_ptr<GameObject>> roots_;
};

// Builds the root objects of a scene document; the objects are not yet awake. Installed by the
// data module, so that scenes load from JSON without this module knowing the format.
using SceneDocumentLoader = std::function<std::vector<std::unique_ptr<GameObject>>(const std::string& name)>;
// The project's scene names by build index; installed by the data module (the project settings'
// "scenes" list).
using SceneListSource = std::function<std::vector<std::string>()>;

class SceneManager {
  public:
    static Scene& GetActiveScene();
    // Every loaded scene: the active one first, then the one of surviving objects.
    static std::vector<Scene*> GetLoadedScenes();

    // Replaces the active scene by the document `name` at the end of this frame. Loading the
    // active scene's own name reloads it.
    static void LoadScene(const std::string& name);
    // Loads the project's scene at `buildIndex` the same way; an index outside the project's list
    // is logged as an error and loads nothing.
    static void LoadScene(int buildIndex);
    // The project's scene names, by build index.
    static std::vector<std::string> BuildScenes();
    static int sceneCountInBuildSettings() { return int(BuildScenes().size()); }
    // Loads at once; for start-up, tools and tests. Called from inside an engine callback, it is
    // an error: the load waits for the end of the frame's phase (logged).
    static void LoadSceneImmediate(const std::string& name);
    // An empty active scene, at once (tests). From inside a callback it waits like a load, and
    // the scene returned is the one still active.
    static Scene& CreateScene(const std::string& name);
    static bool IsLoadPending();

    static void DontDestroyOnLoad(GameObject& object);

    // Calls `listener` after every later scene load, once the new scene's objects are awake, for
    // as long as `owner` lives; a listener whose owner is gone is dropped.
    static void AddSceneLoadedListener(const Object& owner, std::function<void(Scene&)> listener);
    static void RemoveSceneLoadedListeners(const Object& owner);
    static int sceneLoadedListenerCount();

    // Calls `listener` as a scene is about to go (replaced by a load, or the world unloading),
    // before any of its objects is destroyed, for as long as `owner` lives.
    static void AddSceneUnloadingListener(const Object& owner, std::function<void(Scene&)> listener);
    static void RemoveSceneUnloadingListeners(const Object& owner);
    static void SetDocumentLoader(SceneDocumentLoader loader);
    static void SetSceneListSource(SceneListSource source);

    // Called by the frame loop after deferred destruction.
    static void ApplyPendingLoad();

  private:
    friend struct detail::WorldInternals;
    // A load or creation that a callback asked for at once, done at the end of its phase.
    static void ApplyDeferredLoad();
    // Loads now; a document that fails to load is logged and the current scene stays.
    static void LoadOrKeep(const std::string& name);
    static bool DeferredFromCallback(const char* call, const std::string& name, bool create);
    static void ReplaceActiveScene(const std::string& name, std::vector<std::unique_ptr<GameObject>> roots);
    static void NotifySceneLoaded(Scene& scene);
    friend class World;
    static void NotifySceneUnloading(Scene& scene);
};

}  // namespace engine
