#pragma once
// Module data: type registry, fields, documents, callback lists, Resources, XML documents; builds on
// scene, math, core.
// The type registry: every component and data-asset type registers once, by name, with the one
// field-visitor function that serves loading, saving and cloning, and with the operations that
// designer-bound callback lists may call by name.
//
//   ENGINE_REGISTER(Door) {
//       type.Op("Open", &Door::Open);
//       type.Op("Hit", [](Door& d, bool fall) { d.Hit(fall); });   // overloads by argument type
//   }
//
// A type's fields are those its `template <class V> void Fields(V& v)` visits, e.g.
//   template <class V> void Fields(V& v) { Base::Fields(v); v("speed", speed); v("target", target); }
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <tuple>
#include <typeindex>
#include <typeinfo>
#include <unordered_map>
#include <vector>

#include "engine/data/fields.h"
#include "engine/data/payload.h"
#include "engine/scene/component.h"

namespace engine {

// An operation bound to one target (and its fixed argument, converted): made once, when a
// binding is loaded or changed, so that each call goes straight to the member instead of finding
// its target's type and converting its argument again.
using BoundOperation = std::function<void(std::span<const Payload>)>;
// An operation callable by name from data.
struct OperationInfo {
    std::string name;
    std::string ownerType;
    std::vector<const std::type_info*> parameters;  // empty for a parameterless operation
    std::function<bool(Object&)> accepts;
    std::function<void(Object&, std::span<const Payload>)> invoke;
    // `fixed`: the argument every call passes, or nullptr to pass each call's own.
    std::function<BoundOperation(Object&, const Payload* fixed)> bind;
};

struct TypeInfo {
    std::string name;
    const std::type_info* type = nullptr;
    bool isComponent = false;
    bool isAsset = false;
    uint8_t phaseMask = 0;
    std::function<std::unique_ptr<Object>()> create;  // empty for types that data cannot create
    std::function<void(Object&, FieldReader&)> read;
    std::function<void(const Object&, FieldWriter&)> write;
};

class TypeRegistry {
  public:
    static const TypeInfo* Find(std::string_view name);
    static const TypeInfo* Find(const std::type_info& type);
    // The registered type of an object: its own, else the nearest registered base is unknown to
    // C++, so only exact matches count.
    static const TypeInfo* Of(const Object& object) { return Find(typeid(object)); }

    // Operations named `name` that accept `target`, in registration order.
    static std::vector<const OperationInfo*> FindOperations(const Object& target, std::string_view name);

    static TypeInfo& Add(TypeInfo info);
    static OperationInfo& AddOperation(OperationInfo info);
};

template <class T>
concept HasFields = requires(T& t, FieldReader& r) {
    t.Fields(r);
};

namespace detail {
// Parameter types of an operation: a lambda's after its first (the target), or a member function's.
template <class M>
struct LambdaTraits;
template <class C, class R, class Self, class... A>
struct LambdaTraits<R (C::*)(Self, A...) const> {
    using args = std::tuple<std::decay_t<A>...>;
};
template <class C, class R, class Self, class... A>
struct LambdaTraits<R (C::*)(Self, A...)> {
    using args = std::tuple<std::decay_t<A>...>;
};
template <class F>
struct CallableTraits : LambdaTraits<decltype(&F::operator())> {};
template <class C, class R, class... A>
struct CallableTraits<R (C::*)(A...)> {
    using args = std::tuple<std::decay_t<A>...>;
};
template <class C, class R, class... A>
struct CallableTraits<R (C::*)(A...) const> {
    using args = std::tuple<std::decay_t<A>...>;
};
template <class C, class R, class... A>
struct CallableTraits<R (C::*)(A...) noexcept> {
    using args = std::tuple<std::decay_t<A>...>;
};
template <class C, class R, class... A>
struct CallableTraits<R (C::*)(A...) const noexcept> {
    using args = std::tuple<std::decay_t<A>...>;
};
}  // namespace detail

template <class T>
class TypeBuilder {
  public:
    explicit TypeBuilder(std::string name) : name_(std::move(name)) {}

    // A member function or a callable taking (T&, args...).
    template <class F>
    TypeBuilder& Op(std::string name, F f) {
        using Args = typename detail::CallableTraits<F>::args;
        AddOp(std::move(name), std::move(f), static_cast<Args*>(nullptr));
        return *this;
    }

  private:
    template <class F, class... A>
    void AddOp(std::string name, F f, std::tuple<A...>*) {
        OperationInfo info;
        info.name = std::move(name);
        info.ownerType = name_;
        info.parameters = {&typeid(A)...};
        info.accepts = [](Object& o) { return dynamic_cast<T*>(&o) != nullptr; };
        info.invoke = [f](Object& o, std::span<const Payload> args) {
            if (args.size() < sizeof...(A))
                throw std::invalid_argument("too few arguments for the operation");
            T& target = dynamic_cast<T&>(o);
            InvokeWith<A...>(f, target, args, std::index_sequence_for<A...>{});
        };
        info.bind = [f](Object& o, const Payload* fixed) -> BoundOperation {
            T* target = &dynamic_cast<T&>(o);
            if constexpr (sizeof...(A) == 1) {
                // A plain value is converted once; an object stays a reference, read at each call.
                using Arg = std::tuple_element_t<0, std::tuple<A...>>;
                if (fixed && fixed->kind() != Payload::Kind::ObjectRef &&
                    fixed->kind() != Payload::Kind::Empty) {
                    try {
                        return [f, target, value = fixed->template Convert<Arg>()](std::span<const Payload>) {
                            std::invoke(f, *target, value);
                        };
                    } catch (const std::exception&) {
                        // Fails again, and is reported, at each call.
                    }
                }
            }
            if constexpr (sizeof...(A) == 0)
                return [f, target](std::span<const Payload>) { std::invoke(f, *target); };
            return [f, target](std::span<const Payload> args) {
                if (args.size() < sizeof...(A))
                    throw std::invalid_argument("too few arguments for the operation");
                InvokeWith<A...>(f, *target, args, std::index_sequence_for<A...>{});
            };
        };
        TypeRegistry::AddOperation(std::move(info));
    }
    template <class... A, class F, size_t... I>
    static void InvokeWith(F& f, T& target, [[maybe_unused]] std::span<const Payload> args,
                           std::index_sequence<I...>) {
        std::invoke(f, target, args[I].template Convert<A>()...);
    }
    std::string name_;
};

namespace detail {

template <class T>
TypeBuilder<T> RegisterType(const char* name) {
    TypeInfo info;
    info.name = name;
    info.type = &typeid(T);
    info.isComponent = std::is_base_of_v<Component, T>;
    info.phaseMask = PhaseMaskOf<T>();
    if constexpr (std::is_default_constructible_v<T> && !std::is_abstract_v<T> &&
                  std::is_base_of_v<Object, T>)
        info.create = [] { return std::unique_ptr<Object>(new T()); };
    if constexpr (HasFields<T>) {
        info.read = &ReadFields<T>;
        info.write = &WriteFields<T>;
    }
    TypeRegistry::Add(std::move(info));
    return TypeBuilder<T>(name);
}

// Strips a namespace from a stringised type name.
constexpr const char* BareName(const char* s) {
    const char* last = s;
    for (const char* p = s; *p; ++p)
        if (p[0] == ':' && p[1] == ':') last = p + 2;
    return last;
}

}  // namespace detail

}  // namespace engine

#define ENGINE_CONCAT_INNER(a, b) a##b
#define ENGINE_CONCAT(a, b) ENGINE_CONCAT_INNER(a, b)

// Registers T under its bare name; the braces that follow may add operations through `type`.
#define ENGINE_REGISTER(T)                                                                    \
    static void ENGINE_CONCAT(EngineRegisterOps_, __LINE__)(::engine::TypeBuilder<T> & type); \
    static const bool ENGINE_CONCAT(kEngineRegistered_, __LINE__) = [] {                      \
        auto builder = ::engine::detail::RegisterType<T>(::engine::detail::BareName(#T));     \
        ENGINE_CONCAT(EngineRegisterOps_, __LINE__)(builder);                                 \
        return true;                                                                          \
    }();                                                                                      \
    static void ENGINE_CONCAT(EngineRegisterOps_, __LINE__)([[maybe_unused]] ::engine::TypeBuilder<T> & type)
