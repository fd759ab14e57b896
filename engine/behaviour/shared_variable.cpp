/*
 * Keeps one program-wide table of the kinds of value a tree variable can hold, found by document
 * name or by C++ type. Add fills it, the two Find overloads read it, and New makes a variable from
 * an entry. The registrations at the end run during static initialization, as do those in other
 * .cpp files.
 */
#include "engine/behaviour/shared_variable.h"

#include <deque>
#include <stdexcept>
#include <typeindex>
#include <unordered_map>

#include "engine/scene/transform.h"

namespace engine {
namespace {

// Both maps, and the type_ of each variable made by New, point into the deque, so entries must not
// move or be removed; appending to a deque leaves references to its elements valid.
struct TypeTable {
    std::deque<SharedVariableType> types;  // entries stay in place
    std::unordered_map<std::string, const SharedVariableType*> byName;
    std::unordered_map<std::type_index, const SharedVariableType*> byValue;  // the first per kind
};

TypeTable& Table() {
    // Built on first use, so a registration in another .cpp file works whatever the order of
    // static initialization.
    static TypeTable table;
    return table;
}

}  // namespace

std::unique_ptr<SharedVariable> SharedVariableType::New(std::string variableName) const {
    auto variable = create(*this);
    variable->name_ = std::move(variableName);
    // The variable keeps this pointer, so New belongs on the stored entry, not on a short-lived
    // copy.
    variable->type_ = this;
    return variable;
}

const SharedVariableType* SharedVariableTypes::Find(std::string_view name) {
    auto& t = Table();
    auto it = t.byName.find(std::string(name));
    return it == t.byName.end() ? nullptr : it->second;
}

const SharedVariableType* SharedVariableTypes::Find(const std::type_info& valueType) {
    auto& t = Table();
    auto it = t.byValue.find(valueType);
    return it == t.byValue.end() ? nullptr : it->second;
}

const SharedVariableType& SharedVariableTypes::Add(SharedVariableType type) {
    auto& t = Table();
    if (auto it = t.byName.find(type.name); it != t.byName.end()) {
        // Two modules may register one name for one kind of value; only a clash is a fault.
        if (*it->second->valueType == *type.valueType) return *it->second;
        throw std::logic_error("the shared variable type " + type.name +
                               " is registered for two kinds of value");
    }
    const SharedVariableType& stored = t.types.emplace_back(std::move(type));
    t.byName[stored.name] = &stored;
    // Unlike the assignment above, emplace leaves an existing entry alone: a second name for the
    // same kind is found by name, while lookup by type still gives the first.
    t.byValue.emplace(*stored.valueType, &stored);
    return stored;
}

std::string SharedVariableTypes::NameOf(const std::type_info& valueType) {
    if (const SharedVariableType* type = Find(valueType)) return type->name;
    return DemangledName(valueType.name());
}

namespace detail {

bool IsOwnerKeyword(const Json& j) {
    // The type test must come first, because get_ref throws on a value that is not a string.
    return j.is_string() && j.get_ref<const std::string&>() == "owner";
}

std::string ObjectText(const Object* object) {
    if (!object || !object->IsAlive()) return "null";
    return object->ToString();
}

}  // namespace detail

ENGINE_SHARED_VARIABLE(float, "float");
ENGINE_SHARED_VARIABLE(int, "int");
ENGINE_SHARED_VARIABLE(bool, "bool");
ENGINE_SHARED_VARIABLE(std::string, "string");
ENGINE_SHARED_VARIABLE(Vector2, "Vector2");
ENGINE_SHARED_VARIABLE(Vector3, "Vector3");
ENGINE_SHARED_VARIABLE(Vector4, "Vector4");
ENGINE_SHARED_VARIABLE(Quaternion, "Quaternion");
ENGINE_SHARED_VARIABLE(Color, "Color");
// Held as Ref<GameObject>, so a lookup by type needs typeid of the Ref.
ENGINE_SHARED_VARIABLE(GameObject, "GameObject");
ENGINE_SHARED_VARIABLE(Transform, "Transform");

}  // namespace engine
