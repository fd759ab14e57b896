#pragma once
// Shared variables: the named, typed values a behaviour tree declares, and the task fields that
// read and write them.
//
// A `SharedVariable` is one variable of one tree (its name, its registered type, its value). A
// task's field `Shared<T>` is either bound to a variable of the tree by name ({"var": "Target"} in
// a document) or holds its own literal. Variables hold numbers, bools, strings, vectors and
// references to components (`Ref<T>`, so a destroyed one reads as empty). Each kind of value
// registers once by name, for documents:
//
//   ENGINE_SHARED_VARIABLE(Door, "SharedDoor");           // holds a Ref<Door>
//   using SharedDoor = engine::Shared<engine::Ref<Door>>;  // the task field
//
// In documents a component reference may be "owner": the first component of that type on the
// tree's object or its children, looked up when the tree loads.
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeinfo>

#include "engine/data/fields.h"
#include "engine/data/payload.h"
#include "engine/data/registry.h"
#include "engine/scene/game_object.h"

namespace engine {

class SharedVariable;

// A kind of value tree variables hold, under the name documents use for it.
struct SharedVariableType {
    std::string name;
    const std::type_info* valueType = nullptr;
    std::function<std::unique_ptr<SharedVariable>(const SharedVariableType&)> create;

    std::unique_ptr<SharedVariable> New(std::string variableName) const;
};

class SharedVariableTypes {
  public:
    static const SharedVariableType* Find(std::string_view name);
    // The first type registered for this kind of value.
    static const SharedVariableType* Find(const std::type_info& valueType);
    // Registering a name again for the same kind of value returns the first registration; for
    // another kind it throws std::logic_error.
    static const SharedVariableType& Add(SharedVariableType type);
    // The registered name of a kind of value, else its C++ name (for messages).
    static std::string NameOf(const std::type_info& valueType);
};

namespace detail {

template <class T>
struct SharedValueOf {
    using type = T;
};
// Components are held by reference.
template <class T>
requires std::is_base_of_v<Component, T> || std::is_same_v<T, GameObject>
struct SharedValueOf<T> {
    using type = Ref<T>;
};

bool IsOwnerKeyword(const Json& j);
std::string ObjectText(const Object* object);

// The text form of a value: "null" for an empty or destroyed reference.
template <class T>
std::string ValueText(const T& value) {
    if constexpr (IsRef<T>::value) {
        const auto* target = value.get();
        if constexpr (std::is_base_of_v<Object, typename IsRef<T>::element>)
            return ObjectText(target);
        else
            return ObjectText(dynamic_cast<const Object*>(target));
    } else if constexpr (std::is_same_v<T, bool>) {
        return value ? "true" : "false";
    } else if constexpr (std::is_same_v<T, std::string>) {
        return value;
    } else if constexpr (std::is_arithmetic_v<T>) {
        std::ostringstream out;
        out << value;
        return out.str();
    } else if constexpr (requires {
                             value.length();
                             value[0];
                         }) {  // glm vectors and quaternions
        std::ostringstream out;
        out << '(';
        for (int i = 0; i < static_cast<int>(value.length()); ++i) out << (i ? ", " : "") << value[i];
        out << ')';
        return out.str();
    } else if constexpr (std::is_same_v<T, Color>) {
        return value.ToHex();
    } else if constexpr (std::is_enum_v<T>) {
        return EnumToString(value);
    } else {
        return DemangledName(typeid(T).name());
    }
}

// The component of a reference's type on the owner or its children.
template <class T>
void ResolveOwnerValue(T& value, GameObject& owner) {
    if constexpr (IsRef<T>::value) {
        using E = typename IsRef<T>::element;
        if constexpr (std::is_same_v<E, GameObject>)
            value = &owner;
        else
            value = owner.GetComponentInChildren<E>(true);
    }
}

class SharedFieldBase;
// Hooks into the tree loader that is building tasks, if any.
void NoteBinding(SharedFieldBase& field, const std::string& variable, const std::string& path,
                 LoadContext& ctx);
void NoteOwnerField(SharedFieldBase& field);

}  // namespace detail

class SharedVariable {
  public:
    virtual ~SharedVariable() = default;

    const std::string& name() const { return name_; }
    const SharedVariableType& type() const { return *type_; }
    virtual const std::type_info& valueType() const = 0;

    // The value as a payload, and a write from one with the payload conversions (a value that
    // does not convert throws std::invalid_argument).
    virtual Payload Get() const = 0;
    virtual void Set(const Payload& value) = 0;
    // "null" when an empty or destroyed reference, else the value's own text.
    virtual std::string ToString() const = 0;

    virtual std::unique_ptr<SharedVariable> Clone() const = 0;

    // Its value was given as "owner" and is looked up when the tree loads, unless written first.
    bool fromOwner() const { return fromOwner_; }
    virtual void ResolveOwner(GameObject& owner) = 0;

    virtual void Read(const Json& j, const std::string& path, LoadContext& ctx) = 0;
    virtual void Write(Json& j, SaveContext& ctx) const = 0;

  protected:
    std::string name_;
    const SharedVariableType* type_ = nullptr;
    bool fromOwner_ = false;

  private:
    friend struct SharedVariableType;
};

template <class T>
class SharedValue final : public SharedVariable {
  public:
    T value{};

    const std::type_info& valueType() const override { return typeid(T); }
    Payload Get() const override { return Payload(value); }
    void Set(const Payload& payload) override {
        value = payload.Convert<T>();
        fromOwner_ = false;
    }
    std::string ToString() const override { return detail::ValueText(value); }
    std::unique_ptr<SharedVariable> Clone() const override { return std::make_unique<SharedValue>(*this); }
    void ResolveOwner(GameObject& owner) override {
        if (fromOwner_) detail::ResolveOwnerValue(value, owner);
        fromOwner_ = false;
    }
    void Read(const Json& j, const std::string& path, LoadContext& ctx) override {
        fromOwner_ = false;
        if constexpr (IsRef<T>::value) {
            if (detail::IsOwnerKeyword(j)) {
                fromOwner_ = true;
                value = nullptr;
                return;
            }
        }
        ValueIO<T>::Read(j, value, path, ctx);
    }
    void Write(Json& j, SaveContext& ctx) const override {
        if (fromOwner_)
            j = "owner";
        else
            ValueIO<T>::Write(j, value, ctx);
    }
};

namespace detail {

// What the tree loader needs of any Shared<T> field.
class SharedFieldBase {
  public:
    virtual ~SharedFieldBase() = default;
    // The variable it is bound to by name, empty for a literal.
    const std::string& variableName() const { return variable_; }
    bool fromOwner() const { return fromOwner_; }
    virtual const std::type_info& valueType() const = 0;
    // False when the variable holds another kind of value.
    virtual bool Bind(SharedVariable& variable) = 0;
    virtual void ResolveOwner(GameObject& owner) = 0;

  protected:
    SharedFieldBase() = default;
    SharedFieldBase(const SharedFieldBase&) = default;
    SharedFieldBase& operator=(const SharedFieldBase&) = default;
    std::string variable_;
    bool fromOwner_ = false;
};

}  // namespace detail

// A task field of kind T, bound to a tree variable or holding its own literal. Reads and writes
// go to the variable when bound, so a write is seen by the tree and every task bound to it.
template <class T>
class Shared : public detail::SharedFieldBase {
  public:
    Shared() = default;
    Shared(T value) : literal_(std::move(value)) {}

    const T& Value() const { return bound_ ? bound_->value : literal_; }
    void SetValue(T value) { (bound_ ? bound_->value : literal_) = std::move(value); }
    Shared& operator=(T value) {
        SetValue(std::move(value));
        return *this;
    }
    operator const T&() const { return Value(); }

    // References read like the reference itself.
    auto operator->() const requires IsRef<T>::value { return Value().operator->(); }
    explicit operator bool() const requires IsRef<T>::value { return static_cast<bool>(Value()); }

    // The tree variable it is bound to, or nullptr.
    SharedValue<T>* variable() const { return bound_; }
    bool IsBound() const { return bound_ != nullptr; }
    std::string ToString() const { return detail::ValueText(Value()); }

    const std::type_info& valueType() const override { return typeid(T); }
    bool Bind(SharedVariable& v) override {
        auto* typed = dynamic_cast<SharedValue<T>*>(&v);
        if (!typed) return false;
        bound_ = typed;
        return true;
    }
    void ResolveOwner(GameObject& owner) override {
        if (fromOwner_) detail::ResolveOwnerValue(literal_, owner);
    }

  private:
    template <class U, class E>
    friend struct ValueIO;
    T literal_{};
    SharedValue<T>* bound_ = nullptr;
};

// A task field in a document: {"var": "Name"}, a literal of T, or "owner" for a reference.
template <class T>
struct ValueIO<Shared<T>> {
    static void Read(const Json& j, Shared<T>& out, const std::string& path, LoadContext& ctx) {
        out.bound_ = nullptr;
        out.variable_.clear();
        out.fromOwner_ = false;
        if (j.is_object() && j.size() == 1 && j.contains("var")) {
            const Json& name = j["var"];
            if (!name.is_string() || name.get<std::string>().empty())
                detail::Expected(name, path + "/var", ctx, "a variable name");
            out.variable_ = name.get<std::string>();
            detail::NoteBinding(out, out.variable_, path, ctx);
            return;
        }
        if (detail::IsOwnerKeyword(j)) {
            if constexpr (IsRef<T>::value) {
                out.fromOwner_ = true;
                out.literal_ = nullptr;
                detail::NoteOwnerField(out);
                return;
            } else if constexpr (!std::is_same_v<T, std::string>) {
                ctx.Fail(path, "\"owner\" stands only for a component reference");
            }
        }
        ValueIO<T>::Read(j, out.literal_, path, ctx);
    }
    static void Write(Json& j, const Shared<T>& in, SaveContext& ctx) {
        if (!in.variable_.empty())
            j = Json{{"var", in.variable_}};
        else if (in.fromOwner_)
            j = "owner";
        else
            ValueIO<T>::Write(j, in.literal_, ctx);
    }
};

// Registers a kind of tree variable under `name`. T is the value type, or a component type
// (held as Ref<T>). Call at start-up (see ENGINE_SHARED_VARIABLE).
template <class T>
const SharedVariableType& RegisterSharedVariableType(std::string name) {
    using V = typename detail::SharedValueOf<T>::type;
    SharedVariableType type;
    type.name = std::move(name);
    type.valueType = &typeid(V);
    type.create = [](const SharedVariableType&) -> std::unique_ptr<SharedVariable> {
        return std::make_unique<SharedValue<V>>();
    };
    return SharedVariableTypes::Add(std::move(type));
}

}  // namespace engine

// Registers a kind of tree variable at namespace scope of a .cpp file.
#define ENGINE_SHARED_VARIABLE(T, NAME)                                      \
    static const bool ENGINE_CONCAT(kEngineSharedVariable_, __LINE__) = [] { \
        ::engine::RegisterSharedVariableType<T>(NAME);                       \
        return true;                                                         \
    }()
