#pragma once
// Polymorphic records, alone or in lists: each entry names its registered kind, which must derive
// from the declared type.
//   "events": [{"type": "SplineEventWait", "waitTime": 2}, {"type": "SplineEventChance"}]
#include <memory>
#include <string>
#include <vector>

#include "engine/data/fields.h"
#include "engine/data/registry.h"

namespace engine {

// One record of a registered kind; null is written and read as null.
template <class T>
struct ValueIO<std::unique_ptr<T>, std::enable_if_t<std::is_base_of_v<Object, T>>> {
    static void Read(const Json& entry, std::unique_ptr<T>& out, const std::string& at, LoadContext& ctx) {
        if (entry.is_null()) {
            out.reset();
            return;
        }
        if (!entry.is_object()) detail::Expected(entry, at, ctx, "an object");
        auto typeIt = entry.find("type");
        if (typeIt == entry.end() || !typeIt->is_string())
            ctx.Fail(at + "/type", "expected the name of a registered kind");
        const std::string kind = typeIt->get<std::string>();
        const TypeInfo* info = TypeRegistry::Find(kind);
        if (!info || !info->create) ctx.Fail(at + "/type", "unknown type \"" + kind + "\"");
        std::unique_ptr<Object> object = info->create();
        if (!dynamic_cast<T*>(object.get()))
            ctx.Fail(at + "/type", kind + " is not a " + DemangledName(typeid(T).name()));
        FieldReader reader(entry, at, ctx);
        if (info->read) info->read(*object, reader);
        reader.CheckUnknown({"type"});
        out.reset(static_cast<T*>(object.release()));
    }
    static void Write(Json& j, const std::unique_ptr<T>& in, SaveContext& ctx) {
        if (!in) {
            j = nullptr;
            return;
        }
        const TypeInfo* info = TypeRegistry::Of(*in);
        if (!info) throw std::logic_error(DemangledName(typeid(*in).name()) + " is not a registered kind");
        j = Json::object();
        j["type"] = info->name;
        FieldWriter writer(j, ctx);
        if (info->write) info->write(*in, writer);
    }
};

}  // namespace engine
