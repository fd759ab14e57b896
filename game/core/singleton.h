#pragma once
// The base of the scene components that exist once per scene. Instance is found lazily: the
// first active component of T (or of a class derived from T) in the loaded scenes, cached, and
// looked up again once the cached one is destroyed. A second component is never reported or
// destroyed; whichever the first lookup finds stays the instance until it is destroyed.
#include "engine/scene/ref.h"
#include "engine/scene/world.h"

namespace game {

template <class T>
class Singleton : public engine::Behaviour {
  public:
    // Empty when the scene holds no active T; going through an empty one throws.
    static engine::Ref<T> Instance() {
        if (!instance_) instance_ = engine::FindObjectOfType<T>();
        return instance_;
    }

  protected:
    // The cached instance as it stands, without a lookup (a destroyed one reads as empty).
    static engine::Ref<T> CachedInstance() { return instance_; }
    static void SetCachedInstance(T* instance) { instance_ = instance; }

  private:
    static inline engine::Ref<T> instance_;
};

// The same rule for designers' components whose extended fields the editor stores. Our data
// model stores every field kind on plain components, so it adds nothing else.
template <class T>
class SerializedSingleton : public Singleton<T> {};

}  // namespace game
