#pragma once
// A pool of scene objects copied from one template, so that bullets, impact effects and flying
// coins are reused instead of made and destroyed each time. An element is in use while its own
// active flag is on and free while it is off: users activate what they get and deactivate it to
// give it back. The list only grows, by one element each time every element is in use.
//
// Owners hold a closed pool type of their own (e.g. `class BulletsPool : public Pool<Bullet> {}`),
// whose template, start size and parent are designer fields.
#include <cstdint>
#include <stdexcept>
#include <string>
#include <typeinfo>
#include <vector>

#include "engine/data/document.h"
#include "engine/data/fields.h"
#include "engine/scene/component.h"
#include "engine/scene/transform.h"

namespace game {

template <class T>
class Pool {
  public:
    using Predicate = bool (*)(const T&);

    engine::Ref<T> pooledObject;
    int32_t startPoolSize = 10;
    engine::Ref<engine::Transform> objectsParent;  // empty: the scene root
    Predicate actualPredicate = &IsFree;

    // Free while its own flag is off, whatever its parents are.
    static bool IsFree(const T& element) { return !element.gameObject().activeSelf(); }

    // Every element made so far, in order of creation. One destroyed from outside stays listed
    // (and reads as empty) but is never handed out.
    const std::vector<engine::Ref<T>>& PooledObjects() const { return pooledObjects_; }
    bool IsCreated() const { return isCreated_; }
    int32_t PoolIndex() const { return poolIndex_; }

    // Named in the error of a Get without a template.
    void SetOwner(const engine::Object& owner) { owner_ = owner.ToString(); }

    // Fills the pool with startPoolSize elements (none below 0), once; nothing without a template.
    void CreatePool() {
        if (!pooledObject || isCreated_) return;
        for (int32_t i = 0; i < startPoolSize; ++i) pooledObjects_.emplace_back(&InstantiateObject());
        isCreated_ = true;
    }

    // A free element, still inactive, made if every one is in use. Throws std::logic_error,
    // changing nothing, when there is no free element and no template to make one from.
    T& Get() {
        if (!isCreated_) CreatePool();
        const int32_t n = static_cast<int32_t>(pooledObjects_.size());
        if (n > 0) {
            poolIndex_ = ((poolIndex_ % n) + n) % n;
            for (int32_t i = 0; i < n; ++i) {
                const int32_t k = (i + poolIndex_) % n;
                T* element = pooledObjects_[static_cast<size_t>(k)].get();
                if (element && actualPredicate(*element)) {
                    poolIndex_ = k + 1;
                    return *element;
                }
            }
        }
        if (!pooledObject)
            throw std::logic_error("the pool of " + engine::DemangledName(typeid(T).name()) +
                                   (owner_.empty() ? std::string() : " of " + owner_) +
                                   " has no template to make an element from");
        T& made = InstantiateObject();
        pooledObjects_.emplace_back(&made);
        poolIndex_ = 0;
        return made;
    }

    template <class V>
    void Fields(V& v) {
        v("pooledObject", pooledObject);
        v("startPoolSize", startPoolSize);
        v("objectsParent", objectsParent);
    }

  private:
    // A copy of the template under objectsParent, switched off; not listed yet.
    T& InstantiateObject() {
        T& copy = engine::Instantiate(*pooledObject, objectsParent.get());
        copy.gameObject().SetActive(false);
        return copy;
    }

    std::vector<engine::Ref<T>> pooledObjects_;
    bool isCreated_ = false;
    int32_t poolIndex_ = 0;
    std::string owner_;
};

}  // namespace game
