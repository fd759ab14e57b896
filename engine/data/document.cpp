/*
 * Builds trees of game objects from JSON documents, saves trees back to JSON, and makes instances
 * from a template's document or an in-memory save. A build runs in fixed steps: BuildObject makes
 * the tree and registers ids, ComputeActive works out the active flags, and RunFixups settles what
 * had to wait for the whole tree. The result is detached; for instances, Attach then links it into
 * a scene and wakes it. A save numbers the objects first and writes them second.
 */
#include "engine/data/document.h"

#include <set>

#include "engine/core/json_text.h"
#include "engine/core/paths.h"
#include "engine/core/quote.h"
#include "engine/data/project_settings.h"
#include "engine/data/registry.h"
#include "engine/scene/scene.h"
#include "engine/scene/scene_reloader.h"
#include "engine/scene/world_internals.h"

namespace engine {

// Read and parse failures both leave as a DataError under the shown file name. A syntax error has
// an empty path there, as its line and column are in the message.
Json ReadJsonFile(const std::filesystem::path& file) {
    const std::string shown = Paths::Display(file);
    ProjectSettings::Get();  // its limits bound what is read
    std::string text;
    try {
        text = ReadWholeFile(file);
    } catch (const std::exception& e) {
        throw DataError(shown, "", e.what());
    }
    try {
        return ParseJsonText(text);
    } catch (const JsonTextError& e) {
        throw DataError(shown, e.path(), e.message());
    }
}

// The steps shared by scenes, templates and instances. They set members such as activeSelf_ and
// parent_ directly while the tree is detached. The checks report through Fail or Expected, and the
// lines after them rely on those calls not returning.
struct DocumentBuilder {
    // The id is optional. Objects, transforms and components share one set of numbers within a
    // context, so an object and its own component cannot both be 7.
    static void Register(LoadContext& ctx, const Json& j, const std::string& path, Object& object) {
        auto it = j.find("id");
        if (it == j.end()) return;
        if (!it->is_number_integer()) detail::Expected(*it, path + "/id", ctx, "an integer id");
        const int64_t id = it->get<int64_t>();
        if (!ctx.ids.emplace(id, &object).second)
            ctx.Fail(path + "/id", "the id " + std::to_string(id) + " is used twice");
    }

    // Missing keys leave the object as it is. BuildInstance depends on this: it runs the header
    // over a finished template object, whose name, tag, layer and active flag stay unless the
    // instance sets them.
    static void ReadHeader(const Json& j, const std::string& path, LoadContext& ctx, GameObject& o) {
        if (auto it = j.find("name"); it != j.end()) {
            if (!it->is_string()) detail::Expected(*it, path + "/name", ctx, "a string");
            o.name = it->get<std::string>();
            o.transform_->name = o.name;
        }
        if (auto it = j.find("tag"); it != j.end()) {
            if (!it->is_string()) detail::Expected(*it, path + "/tag", ctx, "a string");
            const std::string tag = it->get<std::string>();
            if (!ProjectSettings::Get().HasTag(tag))
                ctx.Fail(path + "/tag", "the tag \"" + tag + "\" is not declared in the project settings");
            o.tag_ = tag;
        }
        if (auto it = j.find("layer"); it != j.end()) {
            // Numbers and names meet in one range check below: 31 is accepted, 32 is refused, and
            // so is a name for which LayerIndex gives a value outside 0 to 31.
            int layer = -1;
            if (it->is_number_integer())
                layer = it->get<int>();
            else if (it->is_string())
                layer = ProjectSettings::Get().LayerIndex(it->get<std::string>());
            else
                detail::Expected(*it, path + "/layer", ctx, "a layer number or name");
            if (layer < 0 || layer > 31)
                ctx.Fail(path + "/layer", "unknown layer " + QuoteFragment(it->dump()));
            o.layer_ = layer;
        }
        if (auto it = j.find("active"); it != j.end()) {
            if (!it->is_boolean()) detail::Expected(*it, path + "/active", ctx, "a bool");
            o.activeSelf_ = it->get<bool>();
        }
    }

    // A missing "type" means a plain Transform. Another type has to be put in place first, because
    // the fields are read into transform_ and the id is registered for it; done earlier, both
    // would go to the object being replaced.
    static void ReadTransform(const Json& j, const std::string& path, LoadContext& ctx, GameObject& o) {
        if (!j.is_object()) detail::Expected(j, path, ctx, "an object");
        const TypeInfo* info = TypeRegistry::Find(typeid(Transform));
        if (auto it = j.find("type"); it != j.end()) {
            if (!it->is_string()) detail::Expected(*it, path + "/type", ctx, "a type name");
            info = TypeRegistry::Find(it->get<std::string>());
            if (!info || !info->create)
                ctx.Fail(path + "/type", "unknown type \"" + it->get<std::string>() + "\"");
            if (info->type != &typeid(Transform)) {
                auto created = info->create();
                auto* t = dynamic_cast<Transform*>(created.get());
                if (!t) ctx.Fail(path + "/type", info->name + " is not a transform");
                // `created` keeps ownership until the cast has succeeded, so a failed check still
                // frees the object.
                created.release();
                o.ReplaceTransformWith(std::unique_ptr<Transform>(t));
            }
        }
        FieldReader reader(j, path, ctx);
        if (info && info->read) info->read(*o.transform_, reader);
        // These two keys are handled here and not by the type's read function, so they are named
        // as known.
        reader.CheckUnknown({"type", "id"});
        Register(ctx, j, path, *o.transform_);
    }

    // Looks the type up by name, creates the component and fills it in. BuildObject links the
    // owner only after this returns, so a type's read function must not count on gameObject_.
    static std::unique_ptr<Component> ReadComponent(const Json& j, const std::string& path,
                                                    LoadContext& ctx) {
        if (!j.is_object()) detail::Expected(j, path, ctx, "a component object");
        auto typeIt = j.find("type");
        if (typeIt == j.end() || !typeIt->is_string())
            ctx.Fail(path + "/type", "expected a component type name");
        const std::string typeName = typeIt->get<std::string>();
        const TypeInfo* info = TypeRegistry::Find(typeName);
        if (!info) ctx.Fail(path + "/type", "unknown type \"" + typeName + "\"");
        if (!info->isComponent || !info->create)
            ctx.Fail(path + "/type", typeName + " is not a component that data can create");
        if (*info->type == typeid(Transform) || !TypeRegistry::Find(typeid(Transform)))
            ctx.Fail(path + "/type", "a transform goes in \"transform\", not among the components");
        auto created = info->create();
        auto* component = dynamic_cast<Component*>(created.get());
        // The check above catches Transform itself; this one also catches types derived from it.
        if (!component || dynamic_cast<Transform*>(component))
            ctx.Fail(path + "/type", "a transform goes in \"transform\", not among the components");
        created.release();
        std::unique_ptr<Component> owned(component);
        detail::SetPhaseMask(*owned, info->phaseMask);
        if (auto it = j.find("enabled"); it != j.end()) {
            if (!it->is_boolean()) detail::Expected(*it, path + "/enabled", ctx, "a bool");
            auto* behaviour = dynamic_cast<Behaviour*>(owned.get());
            if (!behaviour) ctx.Fail(path + "/enabled", typeName + " cannot be disabled");
            behaviour->enabled_ = it->get<bool>();
        }
        FieldReader reader(j, path, ctx);
        if (info->read) info->read(*owned, reader);
        reader.CheckUnknown({"type", "id", "enabled"});
        Register(ctx, j, path, *owned);
        return owned;
    }

    static std::unique_ptr<GameObject> BuildObject(const Json& j, const std::string& path, LoadContext& ctx) {
        const NestingGuard nesting(ctx, path);
        if (!j.is_object()) detail::Expected(j, path, ctx, "an object");
        if (j.contains("template")) return BuildInstance(j, path, ctx);
        static const std::set<std::string> keys{"id",     "name",      "tag",        "layer",
                                                "active", "transform", "components", "children"};
        for (auto it = j.begin(); it != j.end(); ++it)
            if (!keys.count(it.key())) ctx.Fail(path + "/" + it.key(), "unknown field");

        auto o = GameObject::NewDetached("GameObject");
        auto* previousDependencies = ctx.dependencies;
        // While the header, transform and components are read, whatever is added through
        // ctx.dependencies lands in this object's own list. The former target is put back before
        // the children are built.
        ctx.dependencies = &o->assetDependencies_;
        ReadHeader(j, path, ctx, *o);
        Register(ctx, j, path, *o);
        // The transform comes before the children: it may be replaced here, and a child's parent_
        // must point at the one that stays.
        if (auto it = j.find("transform"); it != j.end()) ReadTransform(*it, path + "/transform", ctx, *o);
        if (auto it = j.find("components"); it != j.end()) {
            if (!it->is_array()) detail::Expected(*it, path + "/components", ctx, "an array");
            for (size_t i = 0; i < it->size(); ++i) {
                auto component = ReadComponent((*it)[i], path + "/components/" + std::to_string(i), ctx);
                component->gameObject_ = o.get();
                component->name = o->name;
                o->components_.push_back(std::move(component));
            }
        }
        ctx.dependencies = previousDependencies;
        if (auto it = j.find("children"); it != j.end()) {
            if (!it->is_array()) detail::Expected(*it, path + "/children", ctx, "an array");
            for (size_t i = 0; i < it->size(); ++i) {
                auto child = BuildObject((*it)[i], path + "/children/" + std::to_string(i), ctx);
                child->transform_->parent_ = o->transform_;
                o->children_.push_back(std::move(child));
            }
        }
        return o;
    }

    // An object that instantiates another template, with its header and pose overridden.
    static std::unique_ptr<GameObject> BuildInstance(const Json& j, const std::string& path,
                                                     LoadContext& ctx) {
        static const std::set<std::string> keys{"template", "id",     "name",     "tag",
                                                "layer",    "active", "transform"};
        for (auto it = j.begin(); it != j.end(); ++it)
            if (!keys.count(it.key()))
                ctx.Fail(path + "/" + it.key(),
                         "unknown field (a template instance may set only its header and transform)");
        const Json& t = j["template"];
        if (!t.is_string()) detail::Expected(t, path + "/template", ctx, "a resource path");
        std::shared_ptr<Prefab> prefab;
        try {
            prefab = Resources::Load<Prefab>(t.get<std::string>());
        } catch (const std::exception& e) {
            ctx.Fail(path + "/template", std::string("the template does not load: ") + e.what());
        }
        if (!prefab)
            ctx.Fail(path + "/template", "no template at resource path \"" + t.get<std::string>() + "\"");
        // A template being loaded further out would instantiate itself for ever.
        if (!prefab->isBuilt())
            ctx.Fail(path + "/template", "the templates instantiate each other: " +
                                             Resources::LoadingChain(t.get<std::string>()));
        // The template is built in a context of its own, so its ids cannot clash with this
        // document's, and its fixups have already run. In this document only the instance's root
        // can get an id, through Register below.
        auto o = BuildTemplateObject(prefab->document(), prefab->file(), ctx.allowLive);
        ReadHeader(j, path, ctx, *o);
        Register(ctx, j, path, *o);
        if (auto it = j.find("transform"); it != j.end()) {
            // Only the pose is overridden; the template keeps its transform's kind and other fields.
            const Json& tj = *it;
            if (!tj.is_object()) detail::Expected(tj, path + "/transform", ctx, "an object");
            // Each key is read straight into the finished template object, so with only "position"
            // given, rotation and scale stay the template's.
            for (auto f = tj.begin(); f != tj.end(); ++f) {
                const std::string at = path + "/transform/" + f.key();
                if (f.key() == "position")
                    ValueIO<Vector3>::Read(f.value(), o->transform_->localPosition_, at, ctx);
                else if (f.key() == "rotation")
                    ValueIO<Quaternion>::Read(f.value(), o->transform_->localRotation_, at, ctx);
                else if (f.key() == "scale")
                    ValueIO<Vector3>::Read(f.value(), o->transform_->localScale_, at, ctx);
                else
                    ctx.Fail(at, "unknown field (an instance overrides position, rotation and scale)");
            }
        }
        return o;
    }

    static void ComputeActive(GameObject& o, bool parentActive) {
        // With an active root, a child set inactive and a grandchild set active, the flags come
        // out true, false, false. A template instance passes through here again from the outer
        // root, which replaces the flags computed while the template stood alone.
        o.activeInHierarchy_ = parentActive && o.activeSelf_;
        for (auto& child : o.children_) ComputeActive(*child, o.activeInHierarchy_);
    }

    static void RunFixups(LoadContext& ctx) {
        // Fixups may add more (a nested reference); walk by index.
        for (size_t i = 0; i < ctx.fixups.size(); ++i) ctx.fixups[i]();
        ctx.fixups.clear();
    }

    // ---- saving ----------------------------------------------------------------------------

    static void AssignIds(const GameObject& o, SaveContext& ctx, int64_t& next) {
        // Numbers go to the object, then its components, then its children. A root with a
        // transform and one more component takes 1, 2 and 3, so its first child is 4. Objects
        // being destroyed are numbered too but not written, which leaves gaps.
        ctx.ids[&o] = next++;
        for (const auto& c : o.components_) ctx.ids[c.get()] = next++;
        for (const auto& child : o.children_) AssignIds(*child, ctx, next);
    }

    static void WriteFieldsOf(const Object& object, Json& out, SaveContext& ctx) {
        const TypeInfo* info = TypeRegistry::Of(object);
        if (!info)
            throw std::logic_error("cannot save " + object.ToString() + ": its type is not registered");
        out["type"] = info->name;
        if (info->write) {
            FieldWriter writer(out, ctx);
            info->write(object, writer);
        }
    }

    static Json SaveObject(const GameObject& o, SaveContext& ctx) {
        Json j = Json::object();
        // at() throws for an object without a number, so AssignIds must have covered the whole
        // tree first.
        j["id"] = ctx.ids.at(&o);
        j["name"] = o.name;
        // Tag, layer and active are written only when they differ from what a newly built object
        // has. If those defaults change, these tests must change with them, or a saved object
        // reads back differently.
        if (o.tag_ != "Untagged") j["tag"] = o.tag_;
        if (o.layer_ != 0) j["layer"] = o.layer_;
        if (!o.activeSelf_) j["active"] = false;
        Json transform = Json::object();
        WriteFieldsOf(*o.transform_, transform, ctx);
        // A missing type reads back as Transform, so only other kinds keep theirs.
        if (transform["type"] == "Transform") transform.erase("type");
        transform["id"] = ctx.ids.at(o.transform_);
        j["transform"] = std::move(transform);
        Json components = Json::array();
        for (const auto& c : o.components_) {
            // components_ holds the transform too; it was written above, and ReadComponent would
            // refuse it here.
            if (c.get() == o.transform_ || c->IsBeingDestroyed()) continue;
            Json cj = Json::object();
            WriteFieldsOf(*c, cj, ctx);
            cj["id"] = ctx.ids.at(c.get());
            if (auto* b = dynamic_cast<const Behaviour*>(c.get()); b && !b->enabled()) cj["enabled"] = false;
            components.push_back(std::move(cj));
        }
        if (!components.empty()) j["components"] = std::move(components);
        Json children = Json::array();
        for (const auto& child : o.children_)
            if (!child->IsBeingDestroyed()) children.push_back(SaveObject(*child, ctx));
        if (!children.empty()) j["children"] = std::move(children);
        return j;
    }

    // Lists live components depth first, passing over the same dying objects and components as
    // SaveObject, so that a tree and its copy can be matched index by index.
    static void CollectMatching(const GameObject& o, std::vector<const Component*>& out) {
        for (const auto& c : o.components_)
            if (!c->IsBeingDestroyed()) out.push_back(c.get());
        for (const auto& child : o.children_)
            if (!child->IsBeingDestroyed()) CollectMatching(*child, out);
    }

    // Links the finished tree to the parent or the active scene, then sets flags, scene and pose,
    // and wakes the objects last, so code that runs on waking finds all of these settled. The
    // reference `o` stays valid because only the owning pointer moves.
    static GameObject& Attach(std::unique_ptr<GameObject> owned, Transform* parent,
                              const std::optional<Vector3>& position,
                              const std::optional<Quaternion>& rotation) {
        GameObject& o = *owned;
        Scene* scene;
        if (parent) {
            GameObject& p = parent->gameObject();
            scene = p.scene_;
            o.transform_->parent_ = parent;
            p.children_.push_back(std::move(owned));
            ComputeActive(o, p.activeInHierarchy_);
        } else {
            scene = &SceneManager::GetActiveScene();
            scene->roots_.push_back(std::move(owned));
            ComputeActive(o, true);
        }
        o.SetScene(scene);
        if (position) o.transform_->setPosition(*position);
        if (rotation) o.transform_->setRotation(*rotation);
        std::vector<GameObject*> all;
        detail::CollectPreorder(o, all);
        detail::WakeObjects(all);
        return o;
    }
};

std::vector<std::unique_ptr<GameObject>> BuildSceneObjects(const Json& document, const std::string& file) {
    // One context serves all roots: ids are unique across the scene, and fixups wait until the
    // last root is built, when the ids of later roots are known as well.
    LoadContext ctx;
    ctx.file = file;
    if (!document.is_object()) detail::Expected(document, "", ctx, "a scene object {\"objects\": [...]}");
    for (auto it = document.begin(); it != document.end(); ++it)
        if (it.key() != "objects") ctx.Fail("/" + it.key(), "unknown field");
    std::vector<std::unique_ptr<GameObject>> roots;
    auto objects = document.find("objects");
    // A document without "objects" is an empty scene, not an error.
    if (objects == document.end()) return roots;
    if (!objects->is_array()) detail::Expected(*objects, "/objects", ctx, "an array");
    for (size_t i = 0; i < objects->size(); ++i) {
        roots.push_back(DocumentBuilder::BuildObject((*objects)[i], "/objects/" + std::to_string(i), ctx));
        DocumentBuilder::ComputeActive(*roots.back(), true);
    }
    DocumentBuilder::RunFixups(ctx);
    return roots;
}

namespace {

// `liveAssets` carries the assets made in code from an in-memory save to its build.
std::unique_ptr<GameObject> BuildTree(const Json& document, const std::string& file, bool allowLive,
                                      const std::vector<std::shared_ptr<Asset>>* liveAssets) {
    LoadContext ctx;
    ctx.file = file;
    ctx.allowLive = allowLive;
    ctx.liveAssets = liveAssets;
    auto root = DocumentBuilder::BuildObject(document, "", ctx);
    DocumentBuilder::ComputeActive(*root, true);
    DocumentBuilder::RunFixups(ctx);
    return root;
}

Json SaveTree(const GameObject& root, bool allowLive, std::vector<std::shared_ptr<Asset>>* liveAssets) {
    SaveContext ctx;
    ctx.allowLive = allowLive;
    ctx.liveAssets = liveAssets;
    // Numbering starts at 1 for each save; ids from a document the tree was loaded from are not
    // kept.
    int64_t next = 1;
    DocumentBuilder::AssignIds(root, ctx, next);
    return DocumentBuilder::SaveObject(root, ctx);
}

}  // namespace

std::unique_ptr<GameObject> BuildTemplateObject(const Json& document, const std::string& file,
                                                bool allowLive) {
    return BuildTree(document, file, allowLive, nullptr);
}

Json SaveObjectTree(const GameObject& root, bool allowLive) {
    return SaveTree(root, allowLive, nullptr);
}

// All roots are numbered before the first is written, so the id of an object in a later root is
// already known while an earlier one is saved.
Json SaveSceneDocument(const Scene& scene) {
    SaveContext ctx;
    int64_t next = 1;
    for (const auto& root : scene.roots()) DocumentBuilder::AssignIds(*root, ctx, next);
    Json objects = Json::array();
    for (const auto& root : scene.roots())
        if (!root->IsBeingDestroyed()) objects.push_back(DocumentBuilder::SaveObject(*root, ctx));
    return Json{{"objects", objects}};
}

// The name is a path below scenes/ without its extension: mission gives scenes/mission.json. A
// missing file is reported here with the scene's name, before any reading starts.
std::vector<std::unique_ptr<GameObject>> LoadSceneDocument(const std::string& name) {
    const auto file = Paths::ContentDir() / "scenes" / (name + ".json");
    if (!std::filesystem::exists(file))
        throw std::runtime_error("no scene named \"" + name + "\" (" + Paths::Display(file) + ")");
    return BuildSceneObjects(ReadJsonFile(file), Paths::Display(file));
}

namespace detail {

// A template is rebuilt from its own document; any other object is saved to memory and built again
// from that. Either way the copy is a separate, detached tree until Attach makes it part of a
// scene.
GameObject& InstantiateTree(const GameObject& original, Transform* parent,
                            const std::optional<Vector3>& position,
                            const std::optional<Quaternion>& rotation) {
    std::unique_ptr<GameObject> copy;
    if (const Prefab* prefab = Prefab::Of(original)) {
        copy = BuildTemplateObject(prefab->document(), prefab->file());
    } else {
        // Assets made in code (material and mesh copies) are shared with the copy, not dropped.
        std::vector<std::shared_ptr<Asset>> liveAssets;
        const Json document = SaveTree(original, true, &liveAssets);
        copy = BuildTree(document, "copy of " + original.ToString(), true, &liveAssets);
    }
    // A copy of Door is named Door(Clone), and its transform carries the same name.
    copy->name = original.name + "(Clone)";
    copy->transform().name = copy->name;
    return DocumentBuilder::Attach(std::move(copy), parent, position, rotation);
}

// Finds a component's partner by position: the fifth live component of the original answers to the
// fifth of the copy. A component that is not in the original, or whose position is past the end of
// the copy, ends in the exception.
Component& MatchingComponent(const GameObject& original, const Component& component, GameObject& copy) {
    std::vector<const Component*> from, to;
    DocumentBuilder::CollectMatching(original, from);
    DocumentBuilder::CollectMatching(copy, to);
    for (size_t i = 0; i < from.size() && i < to.size(); ++i)
        if (from[i] == &component) return const_cast<Component&>(*to[i]);
    throw std::logic_error("Instantiate: the copy has no component matching " + component.ToString());
}

}  // namespace detail

GameObject& Instantiate(const GameObject& original, Transform* parent) {
    // With no pose given, the copy keeps the local position, rotation and scale it was built with.
    return detail::InstantiateTree(original, parent, std::nullopt, std::nullopt);
}

GameObject& Instantiate(const GameObject& original, const Vector3& position, const Quaternion& rotation,
                        Transform* parent) {
    return detail::InstantiateTree(original, parent, position, rotation);
}

GameObject& Instantiate(const Prefab& prefab, Transform* parent) {
    return Instantiate(prefab.root(), parent);
}

GameObject& Instantiate(const Prefab& prefab, const Vector3& position, const Quaternion& rotation,
                        Transform* parent) {
    return Instantiate(prefab.root(), position, rotation, parent);
}

// The engine's own types that documents declare.
ENGINE_REGISTER(Transform) {}
ENGINE_REGISTER(GameObject) {
    type.Op("SetActive", &GameObject::SetActive);
}
ENGINE_REGISTER(SceneReloader) {
    type.Op("ReloadActiveScene", &SceneReloader::ReloadActiveScene);
}

namespace {
// Runs while static objects are initialised, so scenes can be loaded by name without a setup call.
// The project settings are read when the scene list is asked for, not here.
const bool kSceneLoaderInstalled = [] {
    SceneManager::SetDocumentLoader(&LoadSceneDocument);
    SceneManager::SetSceneListSource([] { return ProjectSettings::Get().scenes; });
    return true;
}();
}  // namespace

}  // namespace engine
