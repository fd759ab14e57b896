#pragma once
// GameObject: a named node of a scene with a tag, a layer, an active flag, a Transform and an
// ordered list of components. It owns its components and its child objects.
#include <memory>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <vector>

#include "engine/scene/component.h"
#include "engine/scene/transform.h"

namespace engine {

class Scene;

class GameObject : public Object {
  public:
    // A new, empty object at the root of the active scene (awake at once, like any live object).
    static GameObject& Create(std::string name = "GameObject");
    // A new object under `parent`, in the parent's scene.
    static GameObject& Create(std::string name, Transform& parent);

    ~GameObject() override;

    Transform& transform() const { return *transform_; }
    Scene* scene() const { return scene_; }

    const std::string& tag() const { return tag_; }
    void setTag(std::string tag);
    bool CompareTag(std::string_view tag) const { return tag_ == tag; }
    int layer() const { return layer_; }
    void setLayer(int layer);  // 0..31, throws std::out_of_range otherwise

    bool activeSelf() const { return activeSelf_; }
    bool activeInHierarchy() const { return activeInHierarchy_; }
    void SetActive(bool active);

    // Adds a component; on a live, active object it wakes at once (Awake, then OnEnable).
    template <class T, class... Args>
    T& AddComponent(Args&&... args);
    Component& AddComponent(std::unique_ptr<Component> component, uint8_t phaseMask);

    // Look-ups. Derived classes and implemented interfaces match; components being destroyed
    // don't. A disabled behaviour is still found.
    template <class T>
    T* GetComponent() const;
    template <class T>
    bool TryGetComponent(T*& out) const {
        return (out = GetComponent<T>()) != nullptr;
    }
    template <class T>
    std::vector<T*> GetComponents() const;
    // This object and its descendants, depth first; inactive objects only when asked.
    template <class T>
    T* GetComponentInChildren(bool includeInactive = false) const;
    template <class T>
    std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const;
    // This object and its ancestors, nearest first.
    template <class T>
    T* GetComponentInParent(bool includeInactive = false) const;

    const std::vector<std::unique_ptr<Component>>& components() const { return components_; }
    // Moves on whenever a component is added or removed, or a behaviour enabled or disabled
    // (for systems that keep lists of an object's behaviours).
    uint32_t componentsVersion() const { return componentsVersion_; }
    const std::vector<std::unique_ptr<GameObject>>& childObjects() const { return children_; }

    // Replaces the Transform by a derived kind (a RectTransform), keeping pose and hierarchy.
    template <class T>
    T& ReplaceTransform();

    // First active object with this name in the loaded scenes, or nullptr.
    static GameObject* Find(std::string_view name);
    static GameObject* FindWithTag(std::string_view tag);
    static std::vector<GameObject*> FindGameObjectsWithTag(std::string_view tag);

    // True for objects built from an asset (templates) that are in no scene.
    bool IsAsset() const { return scene_ == nullptr; }
    bool IsBeingDestroyed() const { return destroying_; }

    // Objects that documents referenced by path and that must stay loaded while this one lives.
    std::vector<std::shared_ptr<void>>& assetDependencies() { return assetDependencies_; }

    // Internal construction: an object in no scene (used by loaders and by Create).
    struct Passkey {
      private:
        friend class GameObject;
        friend class SceneManager;
        friend struct DocumentBuilder;
        Passkey() = default;
    };
    GameObject(Passkey, std::string name);
    static std::unique_ptr<GameObject> NewDetached(std::string name);

  private:
    friend class Transform;
    friend class Component;
    friend class Behaviour;
    friend class SceneManager;
    friend class World;
    friend struct DocumentBuilder;
    friend class Scene;
    friend struct detail::WorldInternals;
    friend void detail::RequestDestroy(Object& object);
    friend void detail::WakeObjects(const std::vector<GameObject*>& preorder);

    template <class T, class F>
    void VisitChildren(bool includeInactive, F&& f) const;
    void Wake();  // Awake and OnEnable for this active subtree
    void SetActiveInHierarchyRecursive(bool parentActive, std::vector<GameObject*>& changed);
    void SetScene(Scene* scene);
    void ReplaceTransformWith(std::unique_ptr<Transform> t);
    // Takes this object out of its parent or scene; the caller frees it.
    std::unique_ptr<Object> DetachForDestruction();
    std::unique_ptr<Object> DetachComponent(Component& component);
    // The container that owns this object: its parent's children or its scene's roots.
    std::vector<std::unique_ptr<GameObject>>* OwnerList();

    std::string tag_ = "Untagged";
    int layer_ = 0;
    bool activeSelf_ = true;
    bool activeInHierarchy_ = true;
    bool destroying_ = false;
    uint32_t componentsVersion_ = 1;
    Scene* scene_ = nullptr;
    Transform* transform_ = nullptr;
    std::vector<std::unique_ptr<Component>> components_;
    std::vector<std::unique_ptr<GameObject>> children_;
    std::vector<std::shared_ptr<void>> assetDependencies_;
};

namespace detail {
// T may be a component type or an interface that components implement.
template <class T>
T* CastComponent(Component* c) {
    return dynamic_cast<T*>(c);
}
}  // namespace detail

template <class T, class... Args>
T& GameObject::AddComponent(Args&&... args) {
    static_assert(std::is_base_of_v<Component, T>, "AddComponent needs a component type");
    static_assert(!std::is_base_of_v<Transform, T>, "use ReplaceTransform for transforms");
    auto component = std::make_unique<T>(std::forward<Args>(args)...);
    T& ref = *component;
    AddComponent(std::move(component), detail::PhaseMaskOf<T>());
    return ref;
}

template <class T>
T* GameObject::GetComponent() const {
    for (const auto& c : components_)
        if (!c->destroying_)
            if (T* t = detail::CastComponent<T>(c.get())) return t;
    return nullptr;
}

template <class T>
std::vector<T*> GameObject::GetComponents() const {
    std::vector<T*> out;
    for (const auto& c : components_)
        if (!c->destroying_)
            if (T* t = detail::CastComponent<T>(c.get())) out.push_back(t);
    return out;
}

template <class T, class F>
void GameObject::VisitChildren(bool includeInactive, F&& f) const {
    if (!includeInactive && !activeInHierarchy_ && scene_) return;
    if (destroying_) return;
    if (!f(*this)) return;
    for (const auto& child : children_) {
        child->template VisitChildren<T>(includeInactive, f);
    }
}

template <class T>
T* GameObject::GetComponentInChildren(bool includeInactive) const {
    T* found = nullptr;
    VisitChildren<T>(includeInactive, [&](const GameObject& o) {
        if (found) return false;
        found = o.GetComponent<T>();
        return found == nullptr;
    });
    return found;
}

template <class T>
std::vector<T*> GameObject::GetComponentsInChildren(bool includeInactive) const {
    std::vector<T*> out;
    VisitChildren<T>(includeInactive, [&](const GameObject& o) {
        for (T* t : o.GetComponents<T>()) out.push_back(t);
        return true;
    });
    return out;
}

template <class T>
T* GameObject::GetComponentInParent(bool includeInactive) const {
    for (const GameObject* o = this; o;
         o = o->transform_->parent() ? &o->transform_->parent()->gameObject() : nullptr) {
        if (!includeInactive && scene_ && !o->activeInHierarchy_) continue;
        if (T* t = o->GetComponent<T>()) return t;
    }
    return nullptr;
}

template <class T>
T& GameObject::ReplaceTransform() {
    static_assert(std::is_base_of_v<Transform, T>);
    auto t = std::make_unique<T>();
    T& ref = *t;
    ReplaceTransformWith(std::move(t));
    return ref;
}

// Component look-ups forward to the owner.
template <class T>
T* Component::GetComponent() const {
    return gameObject_->GetComponent<T>();
}
template <class T>
std::vector<T*> Component::GetComponents() const {
    return gameObject_->GetComponents<T>();
}
template <class T>
T* Component::GetComponentInChildren(bool includeInactive) const {
    return gameObject_->GetComponentInChildren<T>(includeInactive);
}
template <class T>
T* Component::GetComponentInParent(bool includeInactive) const {
    return gameObject_->GetComponentInParent<T>(includeInactive);
}
template <class T>
std::vector<T*> Component::GetComponentsInChildren(bool includeInactive) const {
    return gameObject_->GetComponentsInChildren<T>(includeInactive);
}

}  // namespace engine
