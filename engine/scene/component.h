#pragma once
// Component: a part of one game object. Behaviour: a component that can be enabled and disabled
// and that the frame loop calls.
//
// What each hook may assume:
//   Awake      - runs once, when the object is first active in the hierarchy; for a loaded
//                document or template, every object of it has been built and every Awake of it
//                runs before any OnEnable. Runs even when the behaviour is disabled.
//   OnEnable   - the behaviour became enabled on an active object (after Awake).
//   Start      - once, before the first Update; every Awake of the scene has run.
//   FixedUpdate, Update, LateUpdate - only while enabled on an active object, after Start.
//   OnDisable  - on disabling, deactivation, and before OnDestroy.
//   OnDestroy  - once, when destroyed (also with the scene); refs to the object already read
//                empty, but its own members and game object are still in memory.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/scene/object.h"
#include "engine/scene/ref.h"
#include "engine/time/routine.h"

namespace engine {

class Component;
class GameObject;
class Transform;
class Collider;
struct Collision;
struct ControllerColliderHit;
class World;
struct DocumentBuilder;

namespace detail {
struct WorldInternals;
void RefreshLive(Component& c);
void RequestDestroy(Object& object);
void WakeObjects(const std::vector<GameObject*>& preorder);
void SetPhaseMask(Component& component, uint8_t mask);
enum Phase : uint8_t { kFixedUpdate = 0, kUpdate = 1, kLateUpdate = 2, kPhaseCount = 3 };
// Beside the phases in a behaviour's mask: the contact hooks it overrides.
constexpr uint8_t kTriggerHooks = 1u << 3;       // OnTriggerEnter or OnTriggerExit
constexpr uint8_t kTriggerStayHook = 1u << 4;    // OnTriggerStay
constexpr uint8_t kCollisionHooks = 1u << 5;     // OnCollisionEnter or OnCollisionExit
constexpr uint8_t kCollisionStayHook = 1u << 6;  // OnCollisionStay
constexpr uint8_t kContactHooks = kTriggerHooks | kTriggerStayHook | kCollisionHooks | kCollisionStayHook;
}  // namespace detail

class Component : public Object {
  public:
    ~Component() override;

    GameObject& gameObject() const { return *gameObject_; }
    Transform& transform() const;
    const std::string& tag() const;
    bool CompareTag(std::string_view tag) const;

    // Look-ups on the owner (see GameObject for the rules).
    template <class T>
    T* GetComponent() const;
    template <class T>
    std::vector<T*> GetComponents() const;
    template <class T>
    T* GetComponentInChildren(bool includeInactive = false) const;
    template <class T>
    T* GetComponentInParent(bool includeInactive = false) const;
    template <class T>
    std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const;

    // Enabled flag of the component itself; plain components are always enabled.
    virtual bool IsEnabledSelf() const { return true; }
    // Enabled, on an object active in the hierarchy of a live scene, not being destroyed.
    bool IsActiveAndEnabled() const { return live_; }
    bool IsBeingDestroyed() const { return destroying_; }

    std::string ToString() const override;

    // Lifecycle hooks (see the guarantees above).
    virtual void Awake() {}
    virtual void OnEnable() {}
    virtual void OnDisable() {}
    virtual void OnDestroy() {}

  protected:
    Component() = default;

  private:
    friend class GameObject;
    friend class Behaviour;
    friend class World;
    friend class SceneManager;
    friend struct DocumentBuilder;
    friend struct detail::WorldInternals;
    friend void detail::RefreshLive(Component& c);
    friend void detail::RequestDestroy(Object& object);
    friend void detail::WakeObjects(const std::vector<GameObject*>& preorder);
    GameObject* gameObject_ = nullptr;
    bool awoken_ = false;
    bool live_ = false;        // OnEnable delivered and not yet undone
    bool destroying_ = false;  // Destroy requested
    bool finalized_ = false;   // OnDestroy delivered (or never due)
};

class Behaviour : public Component {
  public:
    ~Behaviour() override;

    bool enabled() const { return enabled_; }
    void setEnabled(bool value);
    bool IsEnabledSelf() const override { return enabled_; }

    virtual void Start() {}
    virtual void Update() {}
    virtual void LateUpdate() {}
    virtual void FixedUpdate() {}

    virtual void OnTriggerEnter(Collider&) {}
    virtual void OnTriggerStay(Collider&) {}
    virtual void OnTriggerExit(Collider&) {}
    virtual void OnCollisionEnter(const Collision&) {}
    virtual void OnCollisionStay(const Collision&) {}
    virtual void OnCollisionExit(const Collision&) {}
    virtual void OnControllerColliderHit(const ControllerColliderHit&) {}
    virtual void OnApplicationPause(bool) {}
    virtual void OnApplicationFocus(bool) {}
    // Once per run, as the app stops, before the preferences are written the last time.
    virtual void OnApplicationQuit() {}

    // Runs the routine's first step at once. On an inactive object nothing starts and the
    // handle is empty. A disabled behaviour on an active object still runs its routines.
    RoutineHandle StartCoroutine(Routine routine);
    void StopCoroutine(RoutineHandle handle);
    void StopAllCoroutines();

    bool started() const { return started_; }
    // The contact hooks its type overrides (detail::kTriggerHooks...): physics calls no other.
    uint8_t contactHooks() const { return phaseMask_ & detail::kContactHooks; }

  private:
    friend class GameObject;
    friend class World;
    friend struct detail::WorldInternals;
    friend void detail::RefreshLive(Component& c);
    friend void detail::RequestDestroy(Object& object);
    friend void detail::SetPhaseMask(Component& component, uint8_t mask);
    friend struct DocumentBuilder;
    bool enabled_ = true;
    bool started_ = false;
    bool queuedForStart_ = false;
    uint8_t phaseMask_ = 0;  // which of FixedUpdate/Update/LateUpdate and the contact hooks it overrides
    int32_t phaseIndex_[detail::kPhaseCount] = {-1, -1, -1};
    uint32_t routineCount_ = 0;  // routines it owns that have not ended
};

namespace detail {

// Which frame phases a behaviour type overrides, decided at compile time so that the frame loop
// never calls an empty Update.
template <class T>
constexpr uint8_t PhaseMaskOf() {
    if constexpr (std::is_base_of_v<Behaviour, T>) {
        uint8_t mask = 0;
        if constexpr (!std::is_same_v<decltype(&T::FixedUpdate), void (Behaviour::*)()>)
            mask |= 1u << kFixedUpdate;
        if constexpr (!std::is_same_v<decltype(&T::Update), void (Behaviour::*)()>) mask |= 1u << kUpdate;
        if constexpr (!std::is_same_v<decltype(&T::LateUpdate), void (Behaviour::*)()>)
            mask |= 1u << kLateUpdate;
        using OnTrigger = void (Behaviour::*)(Collider&);
        using OnCollision = void (Behaviour::*)(const Collision&);
        if constexpr (!std::is_same_v<decltype(&T::OnTriggerEnter), OnTrigger> ||
                      !std::is_same_v<decltype(&T::OnTriggerExit), OnTrigger>)
            mask |= kTriggerHooks;
        if constexpr (!std::is_same_v<decltype(&T::OnTriggerStay), OnTrigger>) mask |= kTriggerStayHook;
        if constexpr (!std::is_same_v<decltype(&T::OnCollisionEnter), OnCollision> ||
                      !std::is_same_v<decltype(&T::OnCollisionExit), OnCollision>)
            mask |= kCollisionHooks;
        if constexpr (!std::is_same_v<decltype(&T::OnCollisionStay), OnCollision>) mask |= kCollisionStayHook;
        return mask;
    } else {
        return 0;
    }
}

}  // namespace detail

}  // namespace engine
