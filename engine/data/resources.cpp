/*
 * Turns resource paths into shared asset objects and keeps one object per path. A load normalises
 * the path, looks in the cache, then among the loads still running, and only then goes to disk:
 * media loaders first, then a JSON file read as a template or a typed record. A record or template
 * is published on the stack of running loads before its contents are built, so that content naming
 * its own path gets the same object. The cache, that stack, the loaders and the map of template
 * roots live in one static store without a lock, so calls must not overlap between threads.
 */
#include "engine/data/resources.h"

#include <algorithm>
#include <fstream>
#include <stdexcept>
#include <unordered_map>

#include "engine/core/paths.h"
#include "engine/data/document.h"
#include "engine/data/registry.h"

namespace engine {
namespace {

// The extension is appended straight to the path and compared with path::extension(), so it must
// carry its dot.
struct LoaderEntry {
    const std::type_info* type;
    std::string extension;
    Resources::Loader loader;
};

struct Loading {
    std::string path;
    std::shared_ptr<Asset> asset;  // null until the asset object exists
};

struct Store {
    std::unordered_map<std::string, std::shared_ptr<Asset>> cache;
    std::vector<Loading> loading;  // outermost first
    std::vector<LoaderEntry> loaders;
    // Owns neither side: SetRoot adds an entry, and ~Prefab or Clear removes it before the root
    // goes, or Of could answer for a new object at the same address.
    std::unordered_map<const GameObject*, const Prefab*> prefabRoots;
};

Store& S() {
    // Built on the first call, so loaders may be registered during static initialisation of other
    // source files.
    static Store store;
    return store;
}

std::filesystem::path JsonFile(const std::string& path) {
    return Resources::Root() / (path + ".json");
}

}  // namespace

Prefab::Prefab(std::unique_ptr<GameObject> root, std::shared_ptr<const nlohmann::json> document,
               std::string file)
    : document_(std::move(document)), file_(std::move(file)) {
    if (root) SetRoot(std::move(root));
}

Prefab::~Prefab() {
    if (root_) S().prefabRoots.erase(root_.get());
}

// Needs a non-null root. The root is stored and registered before the callbacks run, so they can
// already use root() and Of. The list is moved out first: each callback runs once, and a WhenBuilt
// call made inside one runs at once instead of growing the list being walked.
void Prefab::SetRoot(std::unique_ptr<GameObject> root) {
    root_ = std::move(root);
    name = root_->name;
    S().prefabRoots[root_.get()] = this;
    auto pending = std::move(whenBuilt_);
    for (auto& f : pending) f(*root_);
}

void Prefab::WhenBuilt(std::function<void(GameObject&)> f) {
    if (root_)
        f(*root_);
    else
        whenBuilt_.push_back(std::move(f));
}

const Prefab* Prefab::Of(const GameObject& root) {
    auto& roots = S().prefabRoots;
    auto it = roots.find(&root);
    return it == roots.end() ? nullptr : it->second;
}

std::filesystem::path Resources::Root() {
    return Paths::ContentDir() / "Resources";
}

// Backslashes are turned first because only Windows reads them as separators. "Shop\Items/../A/"
// becomes "Shop/Items/../A/", then "Shop/A/", and loses its last slash to give "Shop/A". The
// resource root, written "" or ".", gives an empty string.
std::string Resources::Normalise(const std::string& path) {
    std::string slashed = path;
    std::replace(slashed.begin(), slashed.end(), '\\', '/');
    std::string normal = std::filesystem::path(slashed).lexically_normal().generic_string();
    while (!normal.empty() && normal.back() == '/') normal.pop_back();
    while (normal.rfind("./", 0) == 0) normal.erase(0, 2);
    if (normal == ".") normal.clear();
    return normal;
}

// Checks the cache and file names without reading a file, so true does not promise that the asset
// will load.
bool Resources::Exists(const std::string& written) {
    const std::string path = Normalise(written);
    if (S().cache.count(path)) return true;
    if (std::filesystem::exists(JsonFile(path))) return true;
    for (const auto& entry : S().loaders)
        if (std::filesystem::exists(Root() / (path + entry.extension))) return true;
    return false;
}

// While A loads B, passing "A" as `then` gives "A → B → A".
std::string Resources::LoadingChain(const std::string& then) {
    std::string chain;
    for (const auto& l : S().loading) chain += (chain.empty() ? "" : " → ") + l.path;
    if (!then.empty()) chain += (chain.empty() ? "" : " → ") + then;
    return chain;
}

namespace {

// Assets that load others while they load (templates instantiating templates, fields naming
// assets) recurse on the stack; content nests a few.
constexpr size_t kMaxLoadingDepth = 64;

// Keeps the loading stack right however the load ends.
class LoadingScope {
  public:
    // The depth is checked before the push, because a constructor that throws gets no destructor
    // call to pop the entry. 64 loads may be open at once; the 65th throws.
    explicit LoadingScope(const std::string& path) {
        auto& loading = S().loading;
        if (loading.size() >= kMaxLoadingDepth)
            throw std::runtime_error("assets nest more than " + std::to_string(kMaxLoadingDepth) +
                                     " deep: " + Resources::LoadingChain(path));
        loading.push_back({path, nullptr});
    }
    ~LoadingScope() { S().loading.pop_back(); }
    LoadingScope(const LoadingScope&) = delete;
    LoadingScope& operator=(const LoadingScope&) = delete;
    // Writes to the innermost entry, so call it only while no nested load is open.
    void Publish(std::shared_ptr<Asset> asset) { S().loading.back().asset = std::move(asset); }
};

std::shared_ptr<Asset> LoadRecord(const Json& document, const std::string& shown, LoadingScope& scope) {
    if (!document.is_object()) throw DataError(shown, "", "expected an object");
    auto typeIt = document.find("type");
    if (typeIt == document.end() || !typeIt->is_string())
        throw DataError(shown, "/type", "expected the name of an asset type");
    const TypeInfo* info = TypeRegistry::Find(typeIt->get<std::string>());
    if (!info || !info->create)
        throw DataError(shown, "/type", "unknown type \"" + typeIt->get<std::string>() + "\"");
    auto object = info->create();
    auto* created = dynamic_cast<Asset*>(object.get());
    if (!created) throw DataError(shown, "/type", info->name + " is not an asset type");
    // Released only after the cast has succeeded; until then `object` still owns the instance and
    // frees it on the throw above.
    object.release();
    std::shared_ptr<Asset> asset(created);
    // Must come before the fields are read, or a field naming this path would find a null entry
    // and throw.
    scope.Publish(asset);
    LoadContext ctx;
    ctx.file = shown;
    FieldReader reader(document, "", ctx);
    if (info->read) info->read(*asset, reader);
    // "type" was taken from the document directly, not through the reader, so it is named here.
    reader.CheckUnknown({"type"});
    for (auto& fixup : ctx.fixups) fixup();
    return asset;
}

}  // namespace

std::shared_ptr<Asset> Resources::LoadAsset(const std::string& written, const std::type_info& type) {
    const std::string path = Normalise(written);
    auto& store = S();
    // A hit is returned whatever `type` asks for; Load then casts it and gives null on a mismatch.
    if (auto it = store.cache.find(path); it != store.cache.end()) return it->second;
    for (auto& l : store.loading) {
        if (l.path != path) continue;
        // Named by a field while it loads: the same object. One that is not made yet (a media
        // file, a record being parsed) cannot be named from inside itself.
        if (!l.asset)
            throw std::runtime_error("the asset names itself while it loads: " + LoadingChain(path));
        if (auto* prefab = dynamic_cast<Prefab*>(l.asset.get())) prefab->namedWhileLoading_ = true;
        return l.asset;
    }

    // Pushed only after the search above, which would otherwise find this very load. A return or
    // an exception pops it.
    LoadingScope scope(path);
    std::shared_ptr<Asset> asset;
    // Media first: a loader registered for the type and a file with its extension.
    for (const auto& entry : store.loaders) {
        // A request for plain Asset accepts every loader; otherwise the types must be equal, and a
        // base class does not match.
        if (*entry.type != type && type != typeid(Asset)) continue;
        const auto file = Root() / (path + entry.extension);
        if (!std::filesystem::exists(file)) continue;
        asset = entry.loader(file, path);
        break;
    }
    if (!asset) {
        const auto file = JsonFile(path);
        // A miss is not remembered, so a file added later is found by the next call.
        if (!std::filesystem::exists(file)) return nullptr;
        const std::string shown = Paths::Display(file);
        auto document = std::make_shared<const Json>(ReadJsonFile(file));
        // A request for Prefab makes a template. For plain Asset the document decides: with a
        // "type" key it is a record, without one a template. Other types are read as records.
        const bool isTemplate =
            type == typeid(Prefab) || (type == typeid(Asset) && !document->contains("type"));
        if (isTemplate) {
            auto prefab = std::make_shared<Prefab>(nullptr, document, shown);
            scope.Publish(prefab);
            prefab->SetRoot(BuildTemplateObject(*document, shown));
            asset = prefab;
        } else {
            asset = LoadRecord(*document, shown, scope);
        }
    }
    // Reached only after a successful load: a throw leaves nothing in the cache, and the next call
    // tries again.
    asset->resourcePath_ = path;
    if (asset->name.empty()) {
        // "Levels/Level1" gives the name "Level1"; a name set while loading is kept.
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
        // Relative to Root() and not to `dir`, so the result is a path LoadAsset understands:
        // UI/icon.png below Root() gives "UI/icon".
        auto relative = it->path().lexically_relative(Root());
        relative.replace_extension();
        paths.push_back(relative.generic_string());
    }
    // Sorting also puts equal paths side by side, as unique needs: A.json and A.png both give "A".
    std::sort(paths.begin(), paths.end());
    paths.erase(std::unique(paths.begin(), paths.end()), paths.end());
    std::vector<std::shared_ptr<Asset>> assets;
    for (const auto& path : paths) {
        // Templates and records share folders; only the wanted type is kept.
        const bool json = std::filesystem::exists(JsonFile(path));
        // JSON is requested as plain Asset so that the document picks template or record;
        // requesting Prefab would build a record as a template. LoadAll filters the result by
        // type.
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
            // A count of 1 means the cache is the only owner. If A holds B and B is visited first,
            // A goes in this pass and B in the next.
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
    // Moved out first, so the shared cache is already empty while assets are destroyed. The clear
    // follows because a moved-from map has unspecified contents.
    auto cache = std::move(S().cache);
    S().cache.clear();
    // A template named from inside itself may hold itself through its objects: let its objects go
    // so that the cycle ends with the cache.
    for (auto& [path, asset] : cache)
        if (auto* prefab = dynamic_cast<Prefab*>(asset.get()); prefab && prefab->namedWhileLoading_) {
            // Erased here because ~Prefab will find root_ null and skip it.
            if (prefab->root_) S().prefabRoots.erase(prefab->root_.get());
            auto root = std::move(prefab->root_);
            root.reset();
        }
}

void Resources::RegisterLoader(const std::type_info& type, std::string extension, Loader loader) {
    S().loaders.push_back({&type, std::move(extension), std::move(loader)});
}

}  // namespace engine
