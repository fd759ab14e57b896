#pragma once
// Payload: one untyped value passed through the event bus and callback lists: nothing, a number,
// a string, an engine object, or any other value. Convert<T> turns it into what a listener
// declared:
//   - a value of exactly type T passes unchanged;
//   - a number converts to any other numeric type;
//   - an object converts to any class it derives from (or interface it implements);
//   - an empty payload, or a destroyed object, becomes an empty reference (T* or Ref<U>);
//   - anything else throws std::invalid_argument.
#include <any>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <typeinfo>

#include "engine/scene/ref.h"

namespace engine {

template <class T>
struct IsRef : std::false_type {};
template <class T>
struct IsRef<Ref<T>> : std::true_type {
    using element = T;
};

class Payload {
  public:
    enum class Kind : uint8_t { Empty, Integer, Real, Bool, String, ObjectRef, Other };

    Payload() = default;
    Payload(std::nullptr_t) {}
    template <class T, class D = std::decay_t<T>, class = std::enable_if_t<!std::is_same_v<D, Payload>>>
    Payload(T&& value) {
        Set(std::forward<T>(value));
    }

    Kind kind() const { return kind_; }
    bool empty() const { return kind_ == Kind::Empty; }
    bool IsNumber() const { return kind_ == Kind::Integer || kind_ == Kind::Real || kind_ == Kind::Bool; }
    // The type of the stored value (void for empty).
    const std::type_info& type() const;
    // The stored object, or nullptr when none or destroyed.
    Object* object() const { return kind_ == Kind::ObjectRef ? object_.get() : nullptr; }
    const std::any& other() const { return other_; }
    std::string ToString() const;

    template <class T>
    T Convert() const;

  private:
    template <class T>
    void Set(T&& value);
    [[noreturn]] void Fail(const std::type_info& target) const;

    Kind kind_ = Kind::Empty;
    int64_t integer_ = 0;
    double real_ = 0;
    std::string string_;
    Ref<Object> object_;
    const std::type_info* objectStatic_ = nullptr;  // the declared type it was stored as
    std::any other_;
};

template <class T>
void Payload::Set(T&& value) {
    using D = std::decay_t<T>;
    if constexpr (std::is_same_v<D, bool>) {
        kind_ = Kind::Bool;
        integer_ = value ? 1 : 0;
        real_ = static_cast<double>(integer_);
    } else if constexpr (std::is_integral_v<D> || std::is_enum_v<D>) {
        if constexpr (std::is_enum_v<D>) {
            kind_ = Kind::Other;
            other_ = value;
            integer_ = static_cast<int64_t>(value);
        } else {
            kind_ = Kind::Integer;
            integer_ = static_cast<int64_t>(value);
            real_ = static_cast<double>(value);
        }
    } else if constexpr (std::is_floating_point_v<D>) {
        kind_ = Kind::Real;
        real_ = static_cast<double>(value);
        integer_ = static_cast<int64_t>(value);
        other_ = value;  // keeps float vs double for exact-type checks
    } else if constexpr (std::is_same_v<D, std::string> || std::is_same_v<D, const char*> ||
                         std::is_same_v<D, char*> || std::is_same_v<D, std::string_view>) {
        kind_ = Kind::String;
        string_ = std::string(value);
    } else if constexpr (std::is_pointer_v<D> && std::is_polymorphic_v<std::remove_pointer_t<D>>) {
        if (value == nullptr) return;
        const Object* o = dynamic_cast<const Object*>(value);
        if (!o) {
            kind_ = Kind::Other;
            other_ = value;
            return;
        }
        kind_ = Kind::ObjectRef;
        object_ = const_cast<Object*>(o);
        objectStatic_ = &typeid(std::remove_cv_t<std::remove_pointer_t<D>>);
    } else if constexpr (IsRef<D>::value) {
        Set(value.get());
    } else if constexpr (std::is_base_of_v<Object, D>) {
        static_assert(!std::is_base_of_v<Object, D>, "pass engine objects by pointer or Ref");
    } else {
        kind_ = Kind::Other;
        other_ = std::forward<T>(value);
    }
}

template <class T>
T Payload::Convert() const {
    if constexpr (std::is_same_v<T, Payload>) {
        return *this;
    } else if constexpr (std::is_same_v<T, bool>) {
        if (IsNumber()) return integer_ != 0 || real_ != 0;
        Fail(typeid(T));
    } else if constexpr (std::is_arithmetic_v<T>) {
        if (kind_ == Kind::Integer || kind_ == Kind::Bool) return static_cast<T>(integer_);
        if (kind_ == Kind::Real) return static_cast<T>(real_);
        Fail(typeid(T));
    } else if constexpr (std::is_enum_v<T>) {
        if (kind_ == Kind::Other) {
            if (const T* p = std::any_cast<T>(&other_)) return *p;
        }
        if (kind_ == Kind::Integer) return static_cast<T>(integer_);
        Fail(typeid(T));
    } else if constexpr (std::is_same_v<T, std::string>) {
        if (kind_ == Kind::String) return string_;
        Fail(typeid(T));
    } else if constexpr (std::is_pointer_v<T> && std::is_polymorphic_v<std::remove_pointer_t<T>>) {
        using U = std::remove_cv_t<std::remove_pointer_t<T>>;
        if (kind_ == Kind::Empty) return nullptr;
        if (kind_ == Kind::ObjectRef) {
            Object* o = object_.get();
            if (!o) return nullptr;  // destroyed: an empty reference
            if (U* u = dynamic_cast<U*>(o)) return u;
            Fail(typeid(T));
        }
        if (kind_ == Kind::Other) {
            if (const T* p = std::any_cast<T>(&other_)) return *p;
        }
        Fail(typeid(T));
    } else if constexpr (IsRef<T>::value) {
        return T(Convert<typename IsRef<T>::element*>());
    } else {
        if (kind_ == Kind::Other) {
            if (const T* p = std::any_cast<T>(&other_)) return *p;
        }
        Fail(typeid(T));
    }
}

}  // namespace engine
