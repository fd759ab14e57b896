/*
 * Turns JSON into field values and back for the non-template kinds: references, assets, rotations,
 * colours, rects and curves. Readers check the shape of the JSON first and report a mismatch
 * through the context's Fail, which throws with the JSON path, so code after a failed check does
 * not run. References by id are the exception to reading in one pass: they queue a fixup in the
 * context, which has to be run after the ids map is complete. Writers choose the form by what the
 * save context allows, and fall back to null for a target or asset it cannot express.
 */
#include "engine/data/fields.h"

#include <algorithm>

#include "engine/core/number_text.h"
#include "engine/data/resources.h"

namespace engine {

// Relies on seen_, which the visitor call fills even for fields absent from the JSON, so this must
// run after Fields has visited the whole record. With fields "a" and "b" visited, a document key
// "c" fails at path "/c" below the record unless it is reserved.
void FieldReader::CheckUnknown(std::initializer_list<std::string_view> reserved) const {
    for (auto it = object_.begin(); it != object_.end(); ++it) {
        const std::string& key = it.key();
        if (std::find(seen_.begin(), seen_.end(), key) != seen_.end()) continue;
        if (std::find(reserved.begin(), reserved.end(), key) != reserved.end()) continue;
        context_.Fail(path_ + "/" + key, "unknown field");
    }
}

namespace detail {

const char* JsonKindName(const Json& j) {
    switch (j.type()) {
        case Json::value_t::null:
            return "null";
        case Json::value_t::boolean:
            return "a bool";
        case Json::value_t::number_integer:
        case Json::value_t::number_unsigned:
            return "an integer";
        case Json::value_t::number_float:
            return "a number";
        case Json::value_t::string:
            return "a string";
        case Json::value_t::array:
            return "an array";
        case Json::value_t::object:
            return "an object";
        default:
            return "an unsupported value";
    }
}

// Does not return, since Fail throws; callers use the value right after the check without an else
// branch.
void Expected(const Json& j, const std::string& path, LoadContext& ctx, const char* what) {
    ctx.Fail(path, std::string("expected ") + what + ", got " + JsonKindName(j));
}

float ReadFloat(const Json& j, const std::string& path, LoadContext& ctx) {
    if (!j.is_number()) Expected(j, path, ctx, "a number");
    // Read as a double so the range test sees the value before narrowing: 1e39 fits a double but
    // exceeds the largest float, about 3.4e38.
    const double value = j.get<double>();
    if (!FitsFloat(value)) ctx.Fail(path, "number out of range for a float: " + j.dump());
    return static_cast<float>(value);
}

// Calls `assign` at once for null, live objects and built templates, but later for an id or a
// template still being built. Whatever `assign` writes to must therefore stay at the same address
// until then.
void ReadReference(const Json& j, const std::string& path, LoadContext& ctx,
                   std::function<void(Object*)> assign) {
    if (j.is_null()) {
        assign(nullptr);
        return;
    }
    // Exactly one key is accepted, so mixing "ref" with "asset" or adding an extra key is an
    // error.
    if (!j.is_object() || j.size() != 1) Expected(j, path, ctx, "null, {\"ref\": id} or {\"asset\": path}");
    if (auto it = j.find("ref"); it != j.end()) {
        if (!it->is_number_integer()) Expected(*it, path + "/ref", ctx, "an integer id");
        const int64_t id = it->get<int64_t>();
        // The lookup waits because the id may belong to an object further down the document. The
        // path is copied for the error message, while ctx is captured by reference and must
        // outlive the fixups.
        ctx.fixups.push_back([&ctx, id, path, assign = std::move(assign)] {
            auto found = ctx.ids.find(id);
            if (found == ctx.ids.end())
                ctx.Fail(path, "dangling reference: no object or component has id " + std::to_string(id));
            assign(found->second);
        });
        return;
    }
    if (auto it = j.find("asset"); it != j.end()) {
        if (!it->is_string()) Expected(*it, path + "/asset", ctx, "a resource path");
        std::shared_ptr<Prefab> prefab;
        try {
            prefab = Resources::Load<Prefab>(it->get<std::string>());
        } catch (const std::exception& e) {
            // An error inside the template is wrapped with the path of this reference, so the
            // message shows both where it was named and why it failed.
            ctx.Fail(path, "the template \"" + it->get<std::string>() + "\" does not load: " + e.what());
        }
        if (!prefab) ctx.Fail(path, "no template at resource path \"" + it->get<std::string>() + "\"");
        if (!prefab->isBuilt()) {
            // The template is being loaded further out (it names itself, or one that names it):
            // its root comes when it is built. Not held as a dependency, which would be a cycle.
            prefab->WhenBuilt([assign](GameObject& root) { assign(&root); });
            return;
        }
        // Holding the shared pointer keeps the template alive for as long as the owner of the
        // dependency list does.
        if (ctx.dependencies) ctx.dependencies->push_back(prefab);
        assign(&prefab->root());
        return;
    }
    if (auto it = j.find("live"); it != j.end() && ctx.allowLive) {
        const detail::Handle handle{it->at(0).get<uint32_t>(), it->at(1).get<uint32_t>()};
        assign(detail::Slots::Resolve(handle));
        return;
    }
    Expected(j, path, ctx, "null, {\"ref\": id} or {\"asset\": path}");
}

// Tries the forms in order: id within the document, template path, live handle, null. A destroyed
// target is written as null.
void WriteReference(Json& j, const Object* target, SaveContext& ctx) {
    if (!target || !target->IsAlive()) {
        j = nullptr;
        return;
    }
    // Comes before the template test so that an object saved along with its referrer is linked
    // inside the copy, even when it is a template's root.
    if (auto it = ctx.ids.find(target); it != ctx.ids.end()) {
        j = Json{{"ref", it->second}};
        return;
    }
    const GameObject* go = dynamic_cast<const GameObject*>(target);
    if (!go)
        if (auto* c = dynamic_cast<const Component*>(target)) go = &c->gameObject();
    // A path can stand only for the template's root object, so a child or a component goes on to
    // the live form or null.
    if (go && go->IsAsset())
        if (const Prefab* prefab = Prefab::Of(*go); prefab && go == &prefab->root() && target == go) {
            j = Json{{"asset", prefab->resourcePath()}};
            return;
        }
    if (ctx.allowLive) {
        // The nested braces build an object holding a two-element array, slot index then
        // generation, which ReadReference takes apart in that order.
        j = Json{{"live", {target->handle().index, target->handle().generation}}};
        return;
    }
    j = nullptr;  // outside what is being saved
}

void WriteAsset(Json& j, const std::shared_ptr<Asset>& asset, SaveContext& ctx) {
    if (!asset) {
        j = nullptr;
    } else if (!asset->resourcePath().empty()) {
        j = asset->resourcePath();
    } else if (ctx.liveAssets) {
        ctx.liveAssets->push_back(asset);
        // The index is that of the entry just pushed: the first shared asset gets 0, the next 1.
        // An asset used by two fields is pushed twice, and both indices lead to the same object.
        j = Json{{"liveAsset", ctx.liveAssets->size() - 1}};
    } else {
        j = nullptr;  // made in code: nothing to write to a file
    }
}

std::shared_ptr<Asset> ReadAssetPath(const Json& j, const std::string& path, LoadContext& ctx,
                                     const std::type_info& type) {
    if (j.is_null()) return nullptr;
    // Without a shared list this form is not recognised and fails below as not being a path.
    if (j.is_object() && j.contains("liveAsset") && ctx.liveAssets) {
        const size_t index = j["liveAsset"].get<size_t>();
        if (index >= ctx.liveAssets->size()) ctx.Fail(path, "no such shared asset");
        return (*ctx.liveAssets)[index];
    }
    if (!j.is_string()) Expected(j, path, ctx, "a resource path");
    const std::string resource = j.get<std::string>();
    std::shared_ptr<Asset> asset;
    try {
        asset = Resources::LoadAsset(resource, type);
    } catch (const std::exception& e) {
        ctx.Fail(path, "the asset \"" + resource + "\" does not load: " + e.what());
    }
    if (!asset) ctx.Fail(path, "no asset at resource path \"" + resource + "\"");
    return asset;
}

}  // namespace detail

void ValueIO<Quaternion>::Read(const Json& j, Quaternion& out, const std::string& path, LoadContext& ctx) {
    if (j.is_array() && j.size() == 4) {
        float q[4];
        detail::ReadFloats<4>(j, q, path, ctx, "Euler degrees [x, y, z]");
        // Four numbers are taken as x, y, z, w, while the constructor takes w first. [0, 0, 0, 2]
        // becomes (2, 0, 0, 0) and normalises to the identity (1, 0, 0, 0).
        out = Normalize(Quaternion(q[3], q[0], q[1], q[2]));
        return;
    }
    Vector3 euler;
    // Fills x, y and z through a pointer to x, which needs the three members to lie next to each
    // other in that order.
    detail::ReadFloats<3>(j, &euler.x, path, ctx, "Euler degrees [x, y, z]");
    out = Euler(euler);
}

void ValueIO<Quaternion>::Write(Json& j, const Quaternion& in, SaveContext&) {
    const Vector3 e = EulerAngles(in);
    j = Json::array({e.x, e.y, e.z});
}

void ValueIO<Color>::Read(const Json& j, Color& out, const std::string& path, LoadContext& ctx) {
    if (j.is_string()) {
        try {
            out = Color::FromHex(j.get<std::string>());
        } catch (const std::exception& e) {
            ctx.Fail(path, e.what());
        }
        return;
    }
    if (j.is_array() && j.size() == 3) {
        detail::ReadFloats<3>(j, &out.r, path, ctx, "a colour");
        // Set explicitly, or the alpha the field held before would remain.
        out.a = 1;
        return;
    }
    detail::ReadFloats<4>(j, &out.r, path, ctx, "a colour [r, g, b, a] or \"#RRGGBB\"");
}

void ValueIO<Color>::Write(Json& j, const Color& in, SaveContext&) {
    j = Json::array({in.r, in.g, in.b, in.a});
}

void ValueIO<Rect>::Read(const Json& j, Rect& out, const std::string& path, LoadContext& ctx) {
    if (!j.is_object()) detail::Expected(j, path, ctx, "a rect {\"x\", \"y\", \"width\", \"height\"}");
    for (auto it = j.begin(); it != j.end(); ++it) {
        float* target = it.key() == "x"        ? &out.x
                        : it.key() == "y"      ? &out.y
                        : it.key() == "width"  ? &out.width
                        : it.key() == "height" ? &out.height
                                               : nullptr;
        // Fail throws, so the null pointer is never written through below.
        if (!target) ctx.Fail(path + "/" + it.key(), "unknown field");
        *target = detail::ReadFloat(*it, path + "/" + it.key(), ctx);
    }
}

void ValueIO<Rect>::Write(Json& j, const Rect& in, SaveContext&) {
    j = Json{{"x", in.x}, {"y", in.y}, {"width", in.width}, {"height", in.height}};
}

void ValueIO<AnimationCurve>::Read(const Json& j, AnimationCurve& out, const std::string& path,
                                   LoadContext& ctx) {
    if (!j.is_object() || !j.contains("keys"))
        detail::Expected(j, path, ctx, "{\"keys\": [[time, value, in, out], ...]}");
    const Json& keys = j["keys"];
    if (!keys.is_array()) detail::Expected(keys, path + "/keys", ctx, "an array");
    // Replaces the keys already in the curve instead of adding to them.
    out = AnimationCurve();
    for (size_t i = 0; i < keys.size(); ++i) {
        const Json& k = keys[i];
        const std::string at = path + "/keys/" + std::to_string(i);
        if (!k.is_array() || (k.size() != 2 && k.size() != 4))
            detail::Expected(k, at, ctx, "[time, value] or [time, value, in, out]");
        float number[4] = {0, 0, 0, 0};
        for (size_t n = 0; n < k.size(); ++n)
            number[n] = detail::ReadFloat(k[n], at + "/" + std::to_string(n), ctx);
        Keyframe key{number[0], number[1]};
        // With the short form the tangents keep what Keyframe gives them, not the zeros in the
        // buffer.
        if (k.size() == 4) {
            key.inTangent = number[2];
            key.outTangent = number[3];
        }
        out.AddKey(key);
    }
    for (auto it = j.begin(); it != j.end(); ++it)
        if (it.key() != "keys") ctx.Fail(path + "/" + it.key(), "unknown field");
}

// Writes four numbers per key, so tangents survive a save and load.
void ValueIO<AnimationCurve>::Write(Json& j, const AnimationCurve& in, SaveContext&) {
    Json keys = Json::array();
    for (const Keyframe& k : in.keys) keys.push_back({k.time, k.value, k.inTangent, k.outTangent});
    j = Json{{"keys", keys}};
}

}  // namespace engine
