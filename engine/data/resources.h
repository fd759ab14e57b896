#pragma once
// Assets: designer data records, object templates and media, loaded by resource path from
// content/Resources/ and cached, so that loading one path twice gives the same object (data
// records are compared by identity).
#include <filesystem>
#include <functional>
#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <string>
#include <typeinfo>
#include <vector>

#include "engine/scene/game_object.h"

namespace engine {

class Asset : public Object {
  public:
    // The path it was loaded from ("Levels/Level1 Variant"), empty for assets made in code.
    const std::string& resourcePath() const { return resourcePath_; }
    // Assets made in code can be destroyed; those loaded from content belong to the cache.
    bool DestroyableOutsideScenes() const override { return resourcePath_.empty(); }

  private:
    friend class Resources;
    std::string resourcePath_;
};

// An object template: a document describing one object tree. Its root is built once, in no
// scene and never awake, so its components can be read; Instantiate copies it into a scene.
class Prefab : public Asset {
  public:
    // A null root makes a template still being loaded: Resources gives it to fields that name it
    // while its own objects are built, and sets the root once they are.
    Prefab(std::unique_ptr<GameObject> root, std::shared_ptr<const nlohmann::json> document,
           std::string file);
    ~Prefab() override;
    GameObject& root() const { return *root_; }
    bool isBuilt() const { return root_ != nullptr; }
    const nlohmann::json& document() const { return *document_; }
    const std::string& file() const { return file_; }
    // The template a detached object was built from, if it is a template's root.
    static const Prefab* Of(const GameObject& root);

    // Runs `f` with the root: now if it is built, else when it is.
    void WhenBuilt(std::function<void(GameObject&)> f);

  private:
    friend class Resources;
    void SetRoot(std::unique_ptr<GameObject> root);

    std::unique_ptr<GameObject> root_;
    std::shared_ptr<const nlohmann::json> document_;
    std::string file_;
    std::vector<std::function<void(GameObject&)>> whenBuilt_;
    bool namedWhileLoading_ = false;  // may hold itself through its own objects
};

class Resources {
  public:
    // The asset at `path` (without extension), or nullptr when there is none. A file that exists
    // but does not load throws an error naming the file and the place in it. While an asset
    // loads, fields that name it get it (one path, one object), not a second load.
    template <class T>
    static std::shared_ptr<T> Load(const std::string& path) {
        return std::dynamic_pointer_cast<T>(LoadAsset(path, typeid(T)));
    }
    static std::shared_ptr<Asset> LoadAsset(const std::string& path, const std::type_info& type);
    // Every asset of type T under `folder`, subfolders included, in path order; the same objects
    // Load gives. A file there that does not load throws as Load does.
    template <class T>
    static std::vector<std::shared_ptr<T>> LoadAll(const std::string& folder) {
        std::vector<std::shared_ptr<T>> found;
        for (auto& asset : LoadAllAssets(folder, typeid(T)))
            if (auto typed = std::dynamic_pointer_cast<T>(asset)) found.push_back(std::move(typed));
        return found;
    }
    static std::vector<std::shared_ptr<Asset>> LoadAllAssets(const std::string& folder,
                                                             const std::type_info& type);
    // The cache key of a resource path: "Shop//Items/./A" and "Shop/Items/A" are one asset.
    static std::string Normalise(const std::string& path);
    static bool Exists(const std::string& path);
    // Drops cached assets that nothing else holds.
    static void UnloadUnusedAssets();
    // Forgets every cached asset (tests, content reloads).
    static void Clear();
    static std::filesystem::path Root();
    // The resource paths being loaded, outermost first, as "A → B → C" (for cycle errors).
    static std::string LoadingChain(const std::string& then = "");

    // A loader for assets of `type` stored in files with `extension` (".png", ".wav").
    using Loader =
        std::function<std::shared_ptr<Asset>(const std::filesystem::path& file, const std::string& path)>;
    static void RegisterLoader(const std::type_info& type, std::string extension, Loader loader);
};

}  // namespace engine
