/*
 * Swaps the active scene, tells listeners about it, and holds back requests that come too early. A
 * load by name only records the name; ApplyPendingLoad later passes it through LoadOrKeep to
 * LoadSceneImmediate, which builds the new roots and hands them to ReplaceActiveScene. Immediate
 * loads and creations asked for inside a callback are stored in a second slot, which
 * ApplyDeferredLoad empties. Scenes, requests and listener lists live in the current World's
 * internals, while the document loader and scene list source are statics shared by the whole
 * program.
 */
#include "engine/scene/scene.h"

#include <algorithm>
#include <stdexcept>

#include "engine/core/log.h"
#include "engine/scene/world_internals.h"

namespace engine {

Scene::~Scene() = default;

// Skips roots whose destruction was requested but that are not yet freed, so the result can be
// shorter than rootCount().
std::vector<GameObject*> Scene::GetRootGameObjects() const {
    std::vector<GameObject*> out;
    for (const auto& root : roots_)
        if (!root->IsBeingDestroyed()) out.push_back(root.get());
    return out;
}

namespace {

detail::WorldInternals& In() {
    return World::Current().internals();
}

SceneDocumentLoader& DocumentLoader() {
    static SceneDocumentLoader loader;
    return loader;
}

}  // namespace

// Destroys the active scene's objects (with their callbacks) and installs `roots` as the new one.
void SceneManager::ReplaceActiveScene(const std::string& name,
                                      std::vector<std::unique_ptr<GameObject>> roots) {
    World& world = World::Current();
    auto& in = world.internals();
    Scene& old = *in.activeScene;
    // Systems, then listeners, hear of the unloading while the old objects still exist;
    // destruction is requested only afterwards.
    world.ForEachSystem([&](Subsystem& s) { s.SceneUnloading(old); });
    NotifySceneUnloading(old);
    for (auto& root : old.roots_) detail::RequestDestroy(*root);
    in.FlushDestroyed();
    old.loaded_ = false;

    auto scene = std::make_unique<Scene>(name);
    scene->path_ = name;
    scene->loaded_ = true;
    Scene& fresh = *scene;
    // Frees the old Scene, so `old` dangles from here on. `fresh` stays valid because only the
    // owning pointer moves.
    in.activeScene = std::move(scene);
    // Every root is placed in the new scene before anything wakes, so waking code finds the
    // complete root list. Each root is used before it is moved from, as it is null afterwards.
    std::vector<GameObject*> all;
    for (auto& root : roots) {
        root->SetScene(&fresh);
        detail::CollectPreorder(*root, all);
        fresh.roots_.push_back(std::move(root));
    }
    detail::WakeObjects(all);
    NotifySceneLoaded(fresh);
}

namespace {

using SceneListeners = std::vector<detail::WorldInternals::SceneLoadedListener>;

// Calls every listener whose owner still lives, dropping the others.
void TellSceneListeners(SceneListeners& list, Scene& scene, const char* what) {
    std::erase_if(list, [](const auto& l) { return !l.owner; });
    // A copy: listeners may add or remove listeners. One removed by an earlier listener of
    // this raise is not called; one added during it hears the next raise.
    const auto listeners = list;
    for (const auto& l : listeners) {
        if (!l.owner) continue;
        // Matched by id, since std::function objects can't be compared. If listener 1 removes
        // listener 2 and its owner adds it again as 3, the copy still holds 2, which is no longer
        // listed, so it is skipped until the next raise.
        const bool listed =
            std::any_of(list.begin(), list.end(), [&](const auto& e) { return e.id == l.id; });
        if (!listed) continue;
        World::Guard(l.owner.get(), what, [&] { l.call(scene); });
    }
}

void AddSceneListener(SceneListeners& list, const Object& owner, std::function<void(Scene&)> listener) {
    // The cast is needed because Ref<Object> takes a non-const pointer. Duplicates are not
    // filtered: a listener added twice is called twice.
    list.push_back(
        {Ref<Object>(const_cast<Object*>(&owner)), std::move(listener), ++In().nextSceneListenerId});
}

void RemoveSceneListeners(SceneListeners& list, const Object& owner) {
    // An owner already marked destroyed is matched by the first test, as its Ref reads empty.
    std::erase_if(list, [&](const auto& l) { return !l.owner || l.owner.get() == &owner; });
}

}  // namespace

void SceneManager::NotifySceneLoaded(Scene& scene) {
    TellSceneListeners(In().sceneLoaded, scene, "sceneLoaded");
}

void SceneManager::AddSceneLoadedListener(const Object& owner, std::function<void(Scene&)> listener) {
    AddSceneListener(In().sceneLoaded, owner, std::move(listener));
}

void SceneManager::RemoveSceneLoadedListeners(const Object& owner) {
    RemoveSceneListeners(In().sceneLoaded, owner);
}

int SceneManager::sceneLoadedListenerCount() {
    auto& in = In();
    std::erase_if(in.sceneLoaded, [](const auto& l) { return !l.owner; });
    return static_cast<int>(in.sceneLoaded.size());
}

void SceneManager::NotifySceneUnloading(Scene& scene) {
    TellSceneListeners(In().sceneUnloading, scene, "sceneUnloading");
}

void SceneManager::AddSceneUnloadingListener(const Object& owner, std::function<void(Scene&)> listener) {
    AddSceneListener(In().sceneUnloading, owner, std::move(listener));
}

void SceneManager::RemoveSceneUnloadingListeners(const Object& owner) {
    RemoveSceneListeners(In().sceneUnloading, owner);
}

Scene& SceneManager::GetActiveScene() {
    return *In().activeScene;
}

std::vector<Scene*> SceneManager::GetLoadedScenes() {
    auto& in = In();
    return {in.activeScene.get(), in.survivorScene.get()};
}

void SceneManager::LoadScene(const std::string& name) {
    auto& in = In();
    // There is one slot, so the last request wins: loading A and then B in the same frame loads
    // only B.
    in.pendingLoad = name;
    in.hasPendingLoad = true;
}

bool SceneManager::IsLoadPending() {
    return In().hasPendingLoad;
}

// Returns true when the request was stored, and the caller must then return without touching the
// scene. A later request overwrites an earlier one.
bool SceneManager::DeferredFromCallback(const char* call, const std::string& name, bool create) {
    auto& in = In();
    if (in.callbacks.empty()) return false;
    Log::Error(std::string(call) + "('" + name + "') called from inside " + in.callbacks.back().Describe() +
               "; it runs at the end of the phase");
    in.deferredScene = detail::WorldInternals::DeferredScene{name, create};
    return true;
}

void SceneManager::ApplyDeferredLoad() {
    auto& in = In();
    if (!in.deferredScene) return;
    // Taken out and reset before it runs, so a request deferred during this load is kept.
    // Callbacks must have ended by now, or the request would just be stored again.
    const auto deferred = std::move(*in.deferredScene);
    in.deferredScene.reset();
    if (deferred.create)
        CreateScene(deferred.name);
    else
        LoadOrKeep(deferred.name);
}

void SceneManager::LoadSceneImmediate(const std::string& name) {
    // Checked before deferring, so a missing loader throws at the caller even inside a callback.
    // On the LoadOrKeep path the exception is logged instead.
    if (!DocumentLoader()) throw std::logic_error("SceneManager: no scene document loader is installed");
    if (DeferredFromCallback("LoadSceneImmediate", name, false)) return;
    // Build first: a document that fails to load leaves the running scene untouched.
    auto roots = DocumentLoader()(name);
    ReplaceActiveScene(name, std::move(roots));
}

Scene& SceneManager::CreateScene(const std::string& name) {
    if (DeferredFromCallback("CreateScene", name, true)) return GetActiveScene();
    ReplaceActiveScene(name, {});
    return GetActiveScene();
}

void SceneManager::ApplyPendingLoad() {
    auto& in = In();
    if (!in.hasPendingLoad) return;
    // Copied and cleared first, so a LoadScene call made while this load runs stays pending for
    // the next time.
    const std::string name = in.pendingLoad;
    in.hasPendingLoad = false;
    in.pendingLoad.clear();
    LoadOrKeep(name);
}

void SceneManager::LoadOrKeep(const std::string& name) {
    try {
        LoadSceneImmediate(name);
    } catch (const std::exception& e) {
        Log::Error("Loading scene '" + name + "' failed; the current scene stays: " + e.what());
    }
}

void SceneManager::DontDestroyOnLoad(GameObject& object) {
    auto& in = In();
    GameObject* root = &object.transform().root().gameObject();
    if (root != &object)
        Log::Warning("DontDestroyOnLoad only works on root objects; keeping the root " + root->name);
    if (root->scene() == in.survivorScene.get() || !root->scene()) return;
    auto& list = root->scene()->roots_;
    for (auto it = list.begin(); it != list.end(); ++it) {
        if (it->get() != root) continue;
        // Ownership must leave the list before the erase, which would otherwise destroy the
        // object. The erase also invalidates `it`, hence the return below.
        auto owned = std::move(*it);
        list.erase(it);
        root->SetScene(in.survivorScene.get());
        in.survivorScene->roots_.push_back(std::move(owned));
        return;
    }
}

void SceneManager::SetDocumentLoader(SceneDocumentLoader loader) {
    DocumentLoader() = std::move(loader);
}

namespace {
SceneListSource& SceneList() {
    static SceneListSource source;
    return source;
}
}  // namespace

void SceneManager::SetSceneListSource(SceneListSource source) {
    SceneList() = std::move(source);
}

std::vector<std::string> SceneManager::BuildScenes() {
    return SceneList() ? SceneList()() : std::vector<std::string>{};
}

void SceneManager::LoadScene(int buildIndex) {
    const std::vector<std::string> scenes = BuildScenes();
    // With three scenes listed, 0 to 2 pass, while -1 and 3 are logged.
    if (buildIndex < 0 || buildIndex >= int(scenes.size())) {
        Log::Error("SceneManager: no scene has build index " + std::to_string(buildIndex) +
                   " (the project lists " + std::to_string(scenes.size()) + "); nothing is loaded");
        return;
    }
    LoadScene(scenes[size_t(buildIndex)]);
}

}  // namespace engine
