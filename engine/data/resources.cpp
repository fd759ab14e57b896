#include "engine/data/resources.h"

#include <algorithm>
#include <fstream>
#include <unordered_map>

#include "engine/core/paths.h"
#include "engine/data/document.h"
#include "engine/data/registry.h"

namespace engine {
namespace {

struct LoaderEntry {
    const std::type_info* type;
    std::string extension;
    Resources::Loader loader;
};

struct Store {
    std::unordered_map<std::string, std::shared_ptr<Asset>> cache;
    std::vector<LoaderEntry> loaders;
    std::unordered_map<const GameObject*, const Prefab*> prefabRoots;
};

Store& S() {
    static Store store;
    return store;
}

std::filesystem::path JsonFile(const std::string& path) {
    return Resources::Root() / (path + ".json");
}

}  // namespace

Prefab::Prefab(std::unique_ptr<GameObject> root, std::shared_ptr<const nlohmann::json> document,
               std::string file)
    : root_(std::move(root)), document_(std::move(document)), file_(std::move(file)) {
    name = root_->name;
    S().prefabRoots[root_.get()] = this;
}

Prefab::~Prefab() {
    S().prefabRoots.erase(root_.get());
}

const Prefab* Prefab::Of(const GameObject& root) {
    auto& roots = S().prefabRoots;
    auto it = roots.find(&root);
    return it == roots.end() ? nullptr : it->second;
}

std::filesystem::path Resources::Root() {
    return Paths::ContentDir() / "Resources";
}

std::string Resources::Normalise(const std::string& path) {
    std::string slashed = path;
    std::replace(slashed.begin(), slashed.end(), '\\', '/');
    std::string normal = std::filesystem::path(slashed).lexically_normal().generic_string();
    while (!normal.empty() && normal.back() == '/') normal.pop_back();
    while (normal.rfind("./", 0) == 0) normal.erase(0, 2);
    if (normal == ".") normal.clear();
    return normal;
}

bool Resources::Exists(const std::string& written) {
    const std::string path = Normalise(written);
    if (S().cache.count(path)) return true;
    if (std::filesystem::exists(JsonFile(path))) return true;
    for (const auto& entry : S().loaders)
        if (std::filesystem::exists(Root() / (path + entry.extension))) return true;
    return false;
}

std::shared_ptr<Asset> Resources::LoadAsset(const std::string& written, const std::type_info& type) {
    const std::string path = Normalise(written);
    auto& store = S();
    if (auto it = store.cache.find(path); it != store.cache.end()) return it->second;

    std::shared_ptr<Asset> asset;
    // Media first: a loader registered for the type and a file with its extension.
    for (const auto& entry : store.loaders) {
        if (*entry.type != type && type != typeid(Asset)) continue;
        const auto file = Root() / (path + entry.extension);
        if (!std::filesystem::exists(file)) continue;
        asset = entry.loader(file, path);
        break;
    }
    if (!asset) {
        const auto file = JsonFile(path);
        if (!std::filesystem::exists(file)) return nullptr;
        const std::string shown = Paths::Display(file);
        auto document = std::make_shared<const Json>(ReadJsonFile(file));
        const bool isTemplate =
            type == typeid(Prefab) || (type == typeid(Asset) && !document->contains("type"));
        if (isTemplate) {
            auto root = BuildTemplateObject(*document, shown);
            asset = std::make_shared<Prefab>(std::move(root), document, shown);
        } else {
            if (!document->is_object()) throw DataError(shown, "", "expected an object");
            auto typeIt = document->find("type");
            if (typeIt == document->end() || !typeIt->is_string())
                throw DataError(shown, "/type", "expected the name of an asset type");
            const TypeInfo* info = TypeRegistry::Find(typeIt->get<std::string>());
            if (!info || !info->create)
                throw DataError(shown, "/type", "unknown type \"" + typeIt->get<std::string>() + "\"");
            auto object = info->create();
            auto* created = dynamic_cast<Asset*>(object.get());
            if (!created) throw DataError(shown, "/type", info->name + " is not an asset type");
            object.release();
            asset.reset(created);
            LoadContext ctx;
            ctx.file = shown;
            if (info->read) {
                FieldReader reader(*document, "", ctx);
                info->read(*asset, reader);
                reader.CheckUnknown({"type"});
            } else {
                FieldReader reader(*document, "", ctx);
                reader.CheckUnknown({"type"});
            }
            for (auto& fixup : ctx.fixups) fixup();
        }
    }
    asset->resourcePath_ = path;
    if (asset->name.empty()) {
        const auto slash = path.rfind('/');
        asset->name = slash == std::string::npos ? path : path.substr(slash + 1);
    }
    store.cache[path] = asset;
    return asset;
}

std::vector<std::shared_ptr<Asset>> Resources::LoadAllAssets(const std::string& folder,
                                                             const std::type_info& type) {
    const std::string base = Normalise(folder);
    const auto dir = base.empty() ? Root() : Root() / base;
    std::vector<std::string> paths;
    std::error_code error;
    if (!std::filesystem::is_directory(dir, error)) return {};
    for (auto it = std::filesystem::recursive_directory_iterator(dir, error);
         !error && it != std::filesystem::recursive_directory_iterator(); it.increment(error)) {
        if (!it->is_regular_file()) continue;
        const std::string extension = it->path().extension().string();
        bool known = extension == ".json";
        for (const auto& entry : S().loaders)
            known = known || (entry.extension == extension && (*entry.type == type || type == typeid(Asset)));
        if (!known) continue;
        auto relative = it->path().lexically_relative(Root());
        relative.replace_extension();
        paths.push_back(relative.generic_string());
    }
    std::sort(paths.begin(), paths.end());
    paths.erase(std::unique(paths.begin(), paths.end()), paths.end());
    std::vector<std::shared_ptr<Asset>> assets;
    for (const auto& path : paths) {
        // Templates and records share folders; only the wanted type is kept.
        const bool json = std::filesystem::exists(JsonFile(path));
        auto asset = LoadAsset(path, json ? typeid(Asset) : type);
        if (asset) assets.push_back(std::move(asset));
    }
    return assets;
}

void Resources::UnloadUnusedAssets() {
    // Dropping one asset can release others it held; repeat until nothing changes.
    auto& cache = S().cache;
    for (bool changed = true; changed;) {
        changed = false;
        for (auto it = cache.begin(); it != cache.end();) {
            if (it->second.use_count() == 1) {
                it = cache.erase(it);
                changed = true;
            } else {
                ++it;
            }
        }
    }
}

void Resources::Clear() {
    S().cache.clear();
}

void Resources::RegisterLoader(const std::type_info& type, std::string extension, Loader loader) {
    S().loaders.push_back({&type, std::move(extension), std::move(loader)});
}

}  // namespace engine
