#pragma once
// Reading and writing designer fields as JSON. A type's `Fields(v)` calls v(name, field) for each
// field; FieldReader fills them from a document and FieldWriter writes them out. The kinds of
// field are those ValueIO<T> knows: numbers, bools, strings, vectors, quaternions (as Euler
// degrees), colours, enums (by name or value), lists, maps, nested records, references to objects
// and components ({"ref": id} inside a document), assets (resource paths) and callback lists.
#include <functional>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/core/input_limits.h"
#include "engine/data/resources.h"
#include "engine/math/math.h"

namespace engine {

using Json = nlohmann::json;

// A load error: "<file>: <json path>: <message>" (no path for errors of the file as a whole).
class DataError : public std::runtime_error {
  public:
    DataError(const std::string& file, const std::string& path, const std::string& message)
        : std::runtime_error(file + ": " + (path.empty() ? "" : path + ": ") + message) {}
};

struct LoadContext {
    std::string file;  // as shown in errors
    std::unordered_map<int64_t, Object*> ids;
    std::vector<std::function<void()>> fixups;  // run once every object of the document exists
    bool allowLive = false;                     // in-memory copies may point outside themselves
    std::vector<std::shared_ptr<void>>* dependencies = nullptr;
    // In in-memory copies: the assets made in code (no resource path) that the copy shares.
    const std::vector<std::shared_ptr<Asset>>* liveAssets = nullptr;
    int depth = 0;  // of the recursive reader, see NestingGuard
    [[noreturn]] void Fail(const std::string& path, const std::string& message) const {
        throw DataError(file, path, message);
    }
};

// Counts one level of a recursive reader (objects in objects, tasks in tasks): deeper than
// kMaxNestingDepth fails at `path` instead of running out of stack on a document built in memory.
class NestingGuard {
  public:
    NestingGuard(LoadContext& ctx, const std::string& path) : ctx_(ctx) {
        if (ctx_.depth >= kMaxNestingDepth)
            ctx_.Fail(path, "nested deeper than " + std::to_string(kMaxNestingDepth) + " levels");
        ++ctx_.depth;
    }
    ~NestingGuard() { --ctx_.depth; }
    NestingGuard(const NestingGuard&) = delete;
    NestingGuard& operator=(const NestingGuard&) = delete;

  private:
    LoadContext& ctx_;
};

struct SaveContext {
    std::unordered_map<const Object*, int64_t> ids;
    bool allowLive = false;
    std::vector<std::shared_ptr<Asset>>* liveAssets = nullptr;  // see LoadContext
};

template <class T, class Enable = void>
struct ValueIO;  // specialised per kind of field

class FieldReader {
  public:
    FieldReader(const Json& object, std::string path, LoadContext& context)
        : object_(object), path_(std::move(path)), context_(context) {}

    template <class T>
    void operator()(const char* name, T& field) {
        seen_.emplace_back(name);
        auto it = object_.find(name);
        if (it == object_.end()) return;
        ValueIO<T>::Read(*it, field, path_ + "/" + name, context_);
    }
    // Fails on keys that no visited field used, other than the reserved ones.
    void CheckUnknown(std::initializer_list<std::string_view> reserved = {}) const;

    LoadContext& context() const { return context_; }
    const std::string& path() const { return path_; }
    const Json& json() const { return object_; }
    static constexpr bool isReading = true;

  private:
    const Json& object_;
    std::string path_;
    LoadContext& context_;
    std::vector<std::string> seen_;
};

class FieldWriter {
  public:
    FieldWriter(Json& out, SaveContext& context) : out_(out), context_(context) {}

    template <class T>
    void operator()(const char* name, const T& field) {
        Json value;
        ValueIO<T>::Write(value, field, context_);
        out_[name] = std::move(value);
    }
    SaveContext& context() const { return context_; }
    static constexpr bool isReading = false;

  private:
    Json& out_;
    SaveContext& context_;
};

namespace detail {

template <class T>
void ReadFields(Object& o, FieldReader& r) {
    static_cast<T&>(o).Fields(r);
}
template <class T>
void WriteFields(const Object& o, FieldWriter& w) {
    // Fields is one function for both directions; writing does not modify the object.
    const_cast<T&>(static_cast<const T&>(o)).Fields(w);
}

const char* JsonKindName(const Json& j);
[[noreturn]] void Expected(const Json& j, const std::string& path, LoadContext& ctx, const char* what);

// References: null, {"ref": id} (resolved once the document is built), {"asset": "path"} (an
// object of a template) or, in in-memory copies, {"live": [slot, generation]}.
void ReadReference(const Json& j, const std::string& path, LoadContext& ctx,
                   std::function<void(Object*)> assign);
void WriteReference(Json& j, const Object* target, SaveContext& ctx);
std::shared_ptr<Asset> ReadAssetPath(const Json& j, const std::string& path, LoadContext& ctx,
                                     const std::type_info& type);
// A resource path; in in-memory copies an asset made in code is shared as {"liveAsset": n}.
void WriteAsset(Json& j, const std::shared_ptr<Asset>& asset, SaveContext& ctx);

template <class T>
T* ResolveAs(Object* target) {
    if (!target) return nullptr;
    if constexpr (std::is_same_v<T, GameObject>) {
        if (auto* go = dynamic_cast<GameObject*>(target)) return go;
        if (auto* c = dynamic_cast<Component*>(target)) return &c->gameObject();
        return nullptr;
    } else {
        if (T* t = dynamic_cast<T*>(target)) return t;
        if (auto* go = dynamic_cast<GameObject*>(target)) return go->GetComponent<T>();
        return nullptr;
    }
}

}  // namespace detail

// ---- scalars ---------------------------------------------------------------------------------

template <>
struct ValueIO<bool> {
    static void Read(const Json& j, bool& out, const std::string& path, LoadContext& ctx) {
        if (!j.is_boolean()) detail::Expected(j, path, ctx, "a bool");
        out = j.get<bool>();
    }
    static void Write(Json& j, bool in, SaveContext&) { j = in; }
};

template <class T>
struct ValueIO<T, std::enable_if_t<std::is_integral_v<T> && !std::is_same_v<T, bool>>> {
    static void Read(const Json& j, T& out, const std::string& path, LoadContext& ctx) {
        if (!j.is_number_integer()) detail::Expected(j, path, ctx, "an integer");
        if (j.is_number_unsigned()) {
            const auto v = j.get<uint64_t>();
            if (v > static_cast<uint64_t>(std::numeric_limits<T>::max()))
                ctx.Fail(path, "integer out of range");
            out = static_cast<T>(v);
        } else {
            const auto v = j.get<int64_t>();
            if (v < static_cast<int64_t>(std::numeric_limits<T>::min()) ||
                (v > 0 && static_cast<uint64_t>(v) > static_cast<uint64_t>(std::numeric_limits<T>::max())))
                ctx.Fail(path, "integer out of range");
            out = static_cast<T>(v);
        }
    }
    static void Write(Json& j, T in, SaveContext&) { j = in; }
};

namespace detail {
// A number that fits a float: a larger one would silently become an infinity.
float ReadFloat(const Json& j, const std::string& path, LoadContext& ctx);
}  // namespace detail

template <class T>
struct ValueIO<T, std::enable_if_t<std::is_floating_point_v<T>>> {
    static void Read(const Json& j, T& out, const std::string& path, LoadContext& ctx) {
        if constexpr (std::is_same_v<T, float>) {
            out = detail::ReadFloat(j, path, ctx);
        } else {
            if (!j.is_number()) detail::Expected(j, path, ctx, "a number");
            out = j.get<T>();
        }
    }
    static void Write(Json& j, T in, SaveContext&) { j = in; }
};

template <>
struct ValueIO<std::string> {
    static void Read(const Json& j, std::string& out, const std::string& path, LoadContext& ctx) {
        if (!j.is_string()) detail::Expected(j, path, ctx, "a string");
        out = j.get<std::string>();
    }
    static void Write(Json& j, const std::string& in, SaveContext&) { j = in; }
};

// Enums: by name where the enum's namespace declares names with ENGINE_ENUM_NAMES, else by value.
template <class E>
struct EnumName {
    E value;
    const char* name;
};

template <class E>
concept NamedEnum = requires(E e) {
    EngineEnumNames(e);
};

template <class E>
std::string EnumToString(E value) {
    if constexpr (NamedEnum<E>) {
        for (const auto& entry : EngineEnumNames(E{}))
            if (entry.value == value) return entry.name;
    }
    return std::to_string(static_cast<long long>(value));
}

template <class E>
struct ValueIO<E, std::enable_if_t<std::is_enum_v<E>>> {
    static void Read(const Json& j, E& out, const std::string& path, LoadContext& ctx) {
        if (j.is_number_integer()) {
            out = static_cast<E>(j.get<long long>());
            return;
        }
        if constexpr (NamedEnum<E>) {
            if (j.is_string()) {
                const auto text = j.get<std::string>();
                for (const auto& entry : EngineEnumNames(E{}))
                    if (text == entry.name) {
                        out = entry.value;
                        return;
                    }
                ctx.Fail(path, "unknown value \"" + text + "\"");
            }
        }
        detail::Expected(j, path, ctx, NamedEnum<E> ? "a name or an integer" : "an integer");
    }
    static void Write(Json& j, E in, SaveContext&) {
        if constexpr (NamedEnum<E>) {
            for (const auto& entry : EngineEnumNames(E{}))
                if (entry.value == in) {
                    j = entry.name;
                    return;
                }
        }
        j = static_cast<long long>(in);
    }
};

// ---- math ------------------------------------------------------------------------------------

namespace detail {
template <size_t N>
void ReadFloats(const Json& j, float* out, const std::string& path, LoadContext& ctx, const char* what) {
    if (!j.is_array() || j.size() != N) Expected(j, path, ctx, what);
    for (size_t i = 0; i < N; ++i) out[i] = ReadFloat(j[i], path + "/" + std::to_string(i), ctx);
}
}  // namespace detail

template <>
struct ValueIO<Vector2> {
    static void Read(const Json& j, Vector2& out, const std::string& path, LoadContext& ctx) {
        detail::ReadFloats<2>(j, &out.x, path, ctx, "an array of 2 numbers");
    }
    static void Write(Json& j, const Vector2& in, SaveContext&) { j = Json::array({in.x, in.y}); }
};

template <>
struct ValueIO<Vector3> {
    static void Read(const Json& j, Vector3& out, const std::string& path, LoadContext& ctx) {
        detail::ReadFloats<3>(j, &out.x, path, ctx, "an array of 3 numbers");
    }
    static void Write(Json& j, const Vector3& in, SaveContext&) { j = Json::array({in.x, in.y, in.z}); }
};

template <>
struct ValueIO<Vector4> {
    static void Read(const Json& j, Vector4& out, const std::string& path, LoadContext& ctx) {
        detail::ReadFloats<4>(j, &out.x, path, ctx, "an array of 4 numbers");
    }
    static void Write(Json& j, const Vector4& in, SaveContext&) { j = Json::array({in.x, in.y, in.z, in.w}); }
};

// Rotations are written as Euler degrees [x, y, z].
template <>
struct ValueIO<Quaternion> {
    static void Read(const Json& j, Quaternion& out, const std::string& path, LoadContext& ctx);
    static void Write(Json& j, const Quaternion& in, SaveContext&);
};

// Colours: [r, g, b], [r, g, b, a] in 0..1, or "#RRGGBB" / "#RRGGBBAA".
template <>
struct ValueIO<Color> {
    static void Read(const Json& j, Color& out, const std::string& path, LoadContext& ctx);
    static void Write(Json& j, const Color& in, SaveContext&);
};

// Rects: {"x": 0, "y": 0, "width": 64, "height": 64}; a key left out keeps its value.
template <>
struct ValueIO<Rect> {
    static void Read(const Json& j, Rect& out, const std::string& path, LoadContext& ctx);
    static void Write(Json& j, const Rect& in, SaveContext&);
};

// Curves: {"keys": [[time, value, inTangent, outTangent], ...]}.
template <>
struct ValueIO<AnimationCurve> {
    static void Read(const Json& j, AnimationCurve& out, const std::string& path, LoadContext& ctx);
    static void Write(Json& j, const AnimationCurve& in, SaveContext&);
};

// ---- containers and records -----------------------------------------------------------------

template <class T>
struct ValueIO<std::vector<T>> {
    static void Read(const Json& j, std::vector<T>& out, const std::string& path, LoadContext& ctx) {
        if (!j.is_array()) detail::Expected(j, path, ctx, "an array");
        out.clear();
        out.resize(j.size());  // sized first: references into the elements stay valid for fixups
        for (size_t i = 0; i < j.size(); ++i)
            ValueIO<T>::Read(j[i], out[i], path + "/" + std::to_string(i), ctx);
    }
    static void Write(Json& j, const std::vector<T>& in, SaveContext& ctx) {
        j = Json::array();
        for (const auto& item : in) {
            Json value;
            ValueIO<T>::Write(value, item, ctx);
            j.push_back(std::move(value));
        }
    }
};

// std::vector<bool> packs its elements, so they are read one by one.
template <>
struct ValueIO<std::vector<bool>> {
    static void Read(const Json& j, std::vector<bool>& out, const std::string& path, LoadContext& ctx) {
        if (!j.is_array()) detail::Expected(j, path, ctx, "an array");
        out.assign(j.size(), false);
        for (size_t i = 0; i < j.size(); ++i) {
            bool value = false;
            ValueIO<bool>::Read(j[i], value, path + "/" + std::to_string(i), ctx);
            out[i] = value;
        }
    }
    static void Write(Json& j, const std::vector<bool>& in, SaveContext&) {
        j = Json::array();
        for (const bool item : in) j.push_back(item);
    }
};

template <class Map>
struct MapIO {
    using T = typename Map::mapped_type;
    static void Read(const Json& j, Map& out, const std::string& path, LoadContext& ctx) {
        if (!j.is_object()) detail::Expected(j, path, ctx, "an object");
        out.clear();
        for (auto it = j.begin(); it != j.end(); ++it)
            ValueIO<T>::Read(it.value(), out[it.key()], path + "/" + it.key(), ctx);
    }
    static void Write(Json& j, const Map& in, SaveContext& ctx) {
        j = Json::object();
        for (const auto& [key, value] : in) ValueIO<T>::Write(j[key], value, ctx);
    }
};
template <class T>
struct ValueIO<std::map<std::string, T>> : MapIO<std::map<std::string, T>> {};
template <class T>
struct ValueIO<std::unordered_map<std::string, T>> : MapIO<std::unordered_map<std::string, T>> {};

template <class T>
struct ValueIO<std::optional<T>> {
    static void Read(const Json& j, std::optional<T>& out, const std::string& path, LoadContext& ctx) {
        if (j.is_null()) {
            out.reset();
            return;
        }
        out.emplace();
        ValueIO<T>::Read(j, *out, path, ctx);
    }
    static void Write(Json& j, const std::optional<T>& in, SaveContext& ctx) {
        if (in)
            ValueIO<T>::Write(j, *in, ctx);
        else
            j = nullptr;
    }
};

// A nested record: a plain struct with its own Fields.
template <class T>
    struct ValueIO < T,
    std::enable_if_t < !std::is_base_of_v<Object, T> && requires(T & t, FieldReader& r) {
    t.Fields(r);
} >> {static void Read(const Json& j, T& out, const std::string& path,
                       LoadContext& ctx){if (!j.is_object()) detail::Expected(j, path, ctx, "an object");
FieldReader reader(j, path, ctx);
out.Fields(reader);
reader.CheckUnknown();
}  // namespace engine
static void Write(Json& j, const T& in, SaveContext& ctx) {
    j = Json::object();
    FieldWriter writer(j, ctx);
    const_cast<T&>(in).Fields(writer);
}
}
;

// ---- references ------------------------------------------------------------------------------

template <class T>
struct ValueIO<Ref<T>> {
    static void Read(const Json& j, Ref<T>& out, const std::string& path, LoadContext& ctx) {
        detail::ReadReference(j, path, ctx, [&out, path, &ctx](Object* target) {
            if (!target) {
                out = nullptr;
                return;
            }
            T* resolved = detail::ResolveAs<T>(target);
            if (!resolved)
                ctx.Fail(path, "the reference points to " + target->ToString() + ", which has no " +
                                   DemangledName(typeid(T).name()));
            out = resolved;
        });
    }
    static void Write(Json& j, const Ref<T>& in, SaveContext& ctx) {
        const T* target = in.get();
        const Object* object = nullptr;
        if (target) {
            if constexpr (std::is_base_of_v<Object, T>)
                object = target;
            else
                object = dynamic_cast<const Object*>(target);
        }
        detail::WriteReference(j, object, ctx);
    }
};

// Assets by resource path.
template <class T>
struct ValueIO<std::shared_ptr<T>, std::enable_if_t<std::is_base_of_v<Asset, T>>> {
    static void Read(const Json& j, std::shared_ptr<T>& out, const std::string& path, LoadContext& ctx) {
        auto asset = detail::ReadAssetPath(j, path, ctx, typeid(T));
        out = std::dynamic_pointer_cast<T>(asset);
        if (asset && !out) ctx.Fail(path, "the asset is not a " + DemangledName(typeid(T).name()));
    }
    static void Write(Json& j, const std::shared_ptr<T>& in, SaveContext& ctx) {
        detail::WriteAsset(j, in, ctx);
    }
};

}  // namespace engine

// Names for an enum's values, declared in the enum's own namespace:
//   ENGINE_ENUM_NAMES(ControlType, {ControlType::player, "player"}, {ControlType::AI, "AI"})
#define ENGINE_ENUM_NAMES(E, ...)                                      \
    inline std::span<const ::engine::EnumName<E>> EngineEnumNames(E) { \
        static const ::engine::EnumName<E> names[] = {__VA_ARGS__};    \
        return names;                                                  \
    }
