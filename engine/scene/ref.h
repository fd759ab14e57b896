#pragma once
// Ref<T>: a non-owning reference to an engine object that reads as empty once the object is
// destroyed (or was never set). Compares by identity. Going through an empty Ref throws
// std::runtime_error naming the type, so a fault in game code is reported and the frame goes on.
#include <cstddef>
#include <functional>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <typeinfo>

#include "engine/scene/object.h"

namespace engine {

[[noreturn]] void ThrowEmptyRef(const std::type_info& type);

template <class T>
class Ref {
  public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* pointer) { Reset(pointer); }
    Ref(T& object) { Reset(&object); }
    template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*> && !std::is_same_v<U, T>>>
    Ref(const Ref<U>& other) {
        Reset(other.get());
    }

    Ref& operator=(std::nullptr_t) {
        Reset(nullptr);
        return *this;
    }
    Ref& operator=(T* pointer) {
        Reset(pointer);
        return *this;
    }

    // The object, or nullptr once destroyed.
    T* get() const { return detail::Slots::Resolve(handle_) ? pointer_ : nullptr; }
    explicit operator bool() const { return get() != nullptr; }

    T& operator*() const { return Checked(); }
    T* operator->() const { return &Checked(); }

    // Two refs are equal when they reach the same live object, or are both empty.
    friend bool operator==(const Ref& a, const Ref& b) { return a.get() == b.get(); }
    friend bool operator==(const Ref& a, std::nullptr_t) { return a.get() == nullptr; }
    friend bool operator==(const Ref& a, const T* b) { return a.get() == b; }

    template <class U>
    Ref<U> As() const {
        return Ref<U>(dynamic_cast<U*>(get()));
    }

  private:
    T& Checked() const {
        T* p = get();
        if (!p) ThrowEmptyRef(typeid(T));
        return *p;
    }
    void Reset(T* pointer) {
        pointer_ = pointer;
        if (!pointer) {
            handle_ = {};
            return;
        }
        const Object* object;
        if constexpr (std::is_base_of_v<Object, T>)
            object = static_cast<const Object*>(pointer);
        else
            object = dynamic_cast<const Object*>(pointer);  // interfaces implemented by components
        if (object) {
            handle_ = object->handle();
        } else {
            pointer_ = nullptr;
            handle_ = {};
        }
    }

    T* pointer_ = nullptr;
    detail::Handle handle_;
};

}  // namespace engine

template <class T>
struct std::hash<engine::Ref<T>> {
    size_t operator()(const engine::Ref<T>& ref) const noexcept {
        return std::hash<const void*>()(ref.get());
    }
};
