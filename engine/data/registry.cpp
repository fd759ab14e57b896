/*
 * Stores the registered types and operations in one process-wide registry and looks them up by
 * name or by C++ type. The registry is a function-local static, built on first use, because
 * ENGINE_REGISTER adds to it during static initialisation, whose order across source files is not
 * fixed. The maps hold pointers into the deques, so entries may be appended but not removed.
 */
#include "engine/data/registry.h"

#include <deque>
#include <stdexcept>

namespace engine {
namespace {

struct Registry {
    // Deques keep every entry in place, so pointers handed out stay valid.
    std::deque<TypeInfo> types;
    std::unordered_map<std::string, TypeInfo*> byName;
    std::unordered_map<std::type_index, TypeInfo*> byType;
    std::deque<OperationInfo> operations;
    std::unordered_map<std::string, std::vector<OperationInfo*>> operationsByName;
};

Registry& Get() {
    static Registry registry;
    return registry;
}

}  // namespace

const TypeInfo* TypeRegistry::Find(std::string_view name) {
    auto& r = Get();
    auto it = r.byName.find(std::string(name));
    return it == r.byName.end() ? nullptr : it->second;
}

const TypeInfo* TypeRegistry::Find(const std::type_info& type) {
    auto& r = Get();
    auto it = r.byType.find(type);
    return it == r.byType.end() ? nullptr : it->second;
}

TypeInfo& TypeRegistry::Add(TypeInfo info) {
    auto& r = Get();
    // Checked before anything is stored, so a duplicate name leaves the registry unchanged.
    if (r.byName.count(info.name))
        throw std::logic_error("TypeRegistry: the type name " + info.name + " is registered twice");
    TypeInfo& stored = r.types.emplace_back(std::move(info));
    // `info` has been moved from, so the keys come from the stored copy; its `type` must not be
    // null.
    r.byName[stored.name] = &stored;
    r.byType[*stored.type] = &stored;
    return stored;
}

OperationInfo& TypeRegistry::AddOperation(OperationInfo info) {
    auto& r = Get();
    OperationInfo& stored = r.operations.emplace_back(std::move(info));
    // Names may repeat here, for overloads or for different owner types; appending keeps
    // registration order.
    r.operationsByName[stored.name].push_back(&stored);
    return stored;
}

std::vector<const OperationInfo*> TypeRegistry::FindOperations(const Object& target, std::string_view name) {
    std::vector<const OperationInfo*> out;
    auto& r = Get();
    auto it = r.operationsByName.find(std::string(name));
    if (it == r.operationsByName.end()) return out;
    // accepts() is a dynamic_cast to the owner type, so an operation registered on a base class is
    // also found for a derived target.
    for (OperationInfo* op : it->second)
        if (op->accepts(const_cast<Object&>(target))) out.push_back(op);
    return out;
}

}  // namespace engine
