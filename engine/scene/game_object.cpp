/*
 * Builds the tree of game objects and keeps the lifecycle of their components in step with it. A
 * parent owns its children and a scene its roots, both through unique_ptr lists; transforms hold
 * the parent links. Activation and creation lead to WakeObjects or RefreshLive, which compare the
 * wanted state with the flags on the component and deliver only the hooks that are due.
 * Destruction has two stages: RequestDestroy marks and queues, and the Detach methods take the
 * object or component out of its owner's list.
 */
#include "engine/scene/game_object.h"

#include <algorithm>
#include <stdexcept>

#include "engine/core/log.h"
#include "engine/scene/scene.h"
#include "engine/scene/world_internals.h"

namespace engine {

namespace detail {

bool InLiveScene(const GameObject& o) {
    return o.scene() && o.scene()->IsLoaded();
}

// A parent comes before its children: with A holding B and C, and B holding D, the order is A, B,
// D, C.
void CollectPreorder(GameObject& root, std::vector<GameObject*>& out) {
    out.push_back(&root);
    for (const auto& child : root.childObjects()) CollectPreorder(*child, out);
}

void RefreshLive(Component& c) {
    GameObject& o = *c.gameObject_;
    const bool should =
        c.awoken_ && !c.destroying_ && o.activeInHierarchy() && InLiveScene(o) && c.IsEnabledSelf();
    if (should == c.live_) return;
    // Set before the hook runs, so a nested call from inside OnEnable or OnDisable sees the new
    // state and does not deliver it twice.
    c.live_ = should;
    auto* b = dynamic_cast<Behaviour*>(&c);
    World* world = World::TryCurrent();
    if (should) {
        if (b && world) {
            auto& in = world->internals();
            in.Register(*b);
            // queuedForStart_ keeps a behaviour that is switched off and on before its Start from
            // being queued twice.
            if (!b->started_ && !b->queuedForStart_) {
                b->queuedForStart_ = true;
                in.startQueue.emplace_back(b);
            }
        }
        Guarded(&c, "OnEnable", [&c] { c.OnEnable(); });
    } else {
        if (b && world) world->internals().Unregister(*b);
        Guarded(&c, "OnDisable", [&c] { c.OnDisable(); });
    }
}

// Two passes let the waiting Awakes run before this function delivers any OnEnable. The test is
// repeated in the second pass because an Awake may have deactivated or destroyed an object.
void WakeObjects(const std::vector<GameObject*>& preorder) {
    auto wakeable = [](const GameObject* o) {
        return o->activeInHierarchy() && !o->IsBeingDestroyed() && InLiveScene(*o);
    };
    for (GameObject* o : preorder) {
        if (!wakeable(o)) continue;
        // Awake may add components; walk by index.
        for (size_t i = 0; i < o->components_.size(); ++i) {
            Component* c = o->components_[i].get();
            if (c->awoken_ || c->destroying_) continue;
            // Set before the call, so an Awake that leads back here does not run again.
            c->awoken_ = true;
            Guarded(c, "Awake", [c] { c->Awake(); });
        }
    }
    for (GameObject* o : preorder) {
        if (!wakeable(o)) continue;
        for (size_t i = 0; i < o->components_.size(); ++i) RefreshLive(*o->components_[i]);
    }
}

void RequestDestroy(Object& object) {
    World& world = World::Current();
    auto& in = world.internals();
    // Refs read empty and frame calls and routines are stopped at once, while the memory stays for
    // the queue to deal with.
    auto retire = [&in](Component& c) {
        c.destroying_ = true;
        c.MarkDestroyed();
        if (auto* b = dynamic_cast<Behaviour*>(&c)) {
            in.Unregister(*b);
            in.CancelRoutinesOf(*b);
        }
    };
    if (auto* go = dynamic_cast<GameObject*>(&object)) {
        if (go->destroying_) return;
        if (go->IsAsset()) {
            Log::Error("Destroy: " + go->ToString() + " is an asset or is in no scene; it is not destroyed");
            return;
        }
        std::vector<GameObject*> subtree;
        CollectPreorder(*go, subtree);
        for (GameObject* node : subtree) {
            if (node->destroying_) continue;
            node->destroying_ = true;
            node->MarkDestroyed();
            for (auto& c : node->components_) retire(*c);
        }
        // Only the top object is queued, because it owns the rest of the subtree.
        in.destroyQueue.push_back(go);
    } else if (auto* c = dynamic_cast<Component*>(&object)) {
        if (c->destroying_) return;
        if (dynamic_cast<Transform*>(c)) {
            Log::Error("Destroy: a Transform cannot be destroyed; destroy its game object", c);
            return;
        }
        if (c->gameObject().IsAsset()) {
            Log::Error("Destroy: " + c->ToString() + " belongs to an asset; it is not destroyed", c);
            return;
        }
        retire(*c);
        in.destroyQueue.push_back(c);
    } else if (object.DestroyableOutsideScenes()) {
        object.MarkDestroyed();  // its owners free it; every ref to it reads empty from now on
    } else {
        Log::Error("Destroy: " + object.ToString() + " is not a scene object; it is not destroyed");
    }
}

}  // namespace detail

GameObject::GameObject(Passkey, std::string name) : Object(std::move(name)) {
    auto t = std::make_unique<Transform>();
    t->gameObject_ = this;
    t->name = this->name;
    // The transform is kept as components_[0], which ReplaceTransformWith relies on; the raw
    // pointer is taken before the move empties t.
    transform_ = t.get();
    components_.push_back(std::move(t));
}

GameObject::~GameObject() = default;

std::unique_ptr<GameObject> GameObject::NewDetached(std::string name) {
    return std::make_unique<GameObject>(Passkey{}, std::move(name));
}

GameObject& GameObject::Create(std::string name) {
    Scene& scene = SceneManager::GetActiveScene();
    auto owned = NewDetached(std::move(name));
    GameObject& o = *owned;
    o.SetScene(&scene);
    scene.roots_.push_back(std::move(owned));
    // Waking needs the scene to be set, since InLiveScene is false for an object without one. The
    // reference o stays valid because moving the unique_ptr does not move the object.
    detail::WakeObjects({&o});
    return o;
}

GameObject& GameObject::Create(std::string name, Transform& parent) {
    auto owned = NewDetached(std::move(name));
    GameObject& o = *owned;
    GameObject& p = parent.gameObject();
    o.transform_->parent_ = &parent;
    // Under an inactive parent the object starts inactive, and its Awake waits until SetActive
    // reaches it.
    o.activeInHierarchy_ = p.activeInHierarchy_;
    o.SetScene(p.scene_);
    p.children_.push_back(std::move(owned));
    detail::WakeObjects({&o});
    return o;
}

void GameObject::setTag(std::string tag) {
    tag_ = std::move(tag);
}

void GameObject::setLayer(int layer) {
    if (layer < 0 || layer > 31)
        throw std::out_of_range("GameObject::setLayer: layer " + std::to_string(layer) + " is outside 0..31");
    layer_ = layer;
}

void GameObject::SetActiveInHierarchyRecursive(bool parentActive, std::vector<GameObject*>& changed) {
    const bool now = parentActive && activeSelf_;
    // If this object's state stays the same, nothing below it can change either, so the branch is
    // skipped. An object with activeSelf_ false under a parent being switched off is such a case.
    if (now == activeInHierarchy_) return;
    activeInHierarchy_ = now;
    changed.push_back(this);
    for (const auto& child : children_) child->SetActiveInHierarchyRecursive(now, changed);
}

void GameObject::SetActive(bool active) {
    if (activeSelf_ == active) return;
    activeSelf_ = active;
    const Transform* parent = transform_->parent();
    const bool parentActive = parent ? parent->gameObject().activeInHierarchy_ : true;
    std::vector<GameObject*> changed;
    SetActiveInHierarchyRecursive(parentActive, changed);
    // A detached or dying object only has its flags changed; no hook runs.
    if (changed.empty() || !detail::InLiveScene(*this) || destroying_) return;
    if (activeInHierarchy_) {
        detail::WakeObjects(changed);
        return;
    }
    auto& in = World::Current().internals();
    for (GameObject* o : changed) {
        for (size_t i = 0; i < o->components_.size(); ++i) {
            Component& c = *o->components_[i];
            // Deactivation ends routines, whereas setEnabled(false) leaves them running.
            if (auto* b = dynamic_cast<Behaviour*>(&c)) in.CancelRoutinesOf(*b);
            detail::RefreshLive(c);
        }
    }
}

Component& GameObject::AddComponent(std::unique_ptr<Component> component, uint8_t phaseMask) {
    Component& c = *component;
    c.gameObject_ = this;
    c.name = name;
    // Set before waking, because RefreshLive may register the behaviour with the frame loop.
    detail::SetPhaseMask(c, phaseMask);
    components_.push_back(std::move(component));
    ++componentsVersion_;
    // On an inactive object awoken_ stays false, and WakeObjects delivers Awake when the object
    // first becomes active.
    if (detail::InLiveScene(*this) && activeInHierarchy_ && !destroying_) {
        c.awoken_ = true;
        detail::Guarded(&c, "Awake", [&c] { c.Awake(); });
        detail::RefreshLive(c);
    }
    return c;
}

void GameObject::SetScene(Scene* scene) {
    scene_ = scene;
    for (const auto& child : children_) child->SetScene(scene);
}

void GameObject::ReplaceTransformWith(std::unique_ptr<Transform> t) {
    Transform& old = *transform_;
    t->gameObject_ = this;
    t->name = name;
    t->localPosition_ = old.localPosition_;
    t->localRotation_ = old.localRotation_;
    t->localScale_ = old.localScale_;
    t->parent_ = old.parent_;
    // Children and transform_ are pointed at the new transform first, since the assignment to
    // components_[0] frees the old one.
    for (const auto& child : children_) child->transform_->parent_ = t.get();
    transform_ = t.get();
    components_[0] = std::move(t);
    // On a live object the new transform wakes like any component added now.
    if (detail::InLiveScene(*this) && activeInHierarchy_ && !destroying_) {
        Transform& fresh = *transform_;
        fresh.awoken_ = true;
        detail::Guarded(&fresh, "Awake", [&fresh] { fresh.Awake(); });
        detail::RefreshLive(fresh);
    }
}

// The parent wins over the scene: a child also has scene_ set but is not among the roots. A
// detached object without a parent yields null.
std::vector<std::unique_ptr<GameObject>>* GameObject::OwnerList() {
    if (Transform* parent = transform_->parent()) return &parent->gameObject().children_;
    if (scene_) return &scene_->roots_;
    return nullptr;
}

std::unique_ptr<Object> GameObject::DetachForDestruction() {
    auto* list = OwnerList();
    if (!list) return nullptr;
    auto it = std::find_if(list->begin(), list->end(), [this](const auto& p) { return p.get() == this; });
    if (it == list->end()) return nullptr;
    // release comes before erase, or erasing the entry would delete the object the caller is to
    // receive.
    std::unique_ptr<Object> owned(it->release());
    list->erase(it);
    return owned;
}

std::unique_ptr<Object> GameObject::DetachComponent(Component& component) {
    auto it = std::find_if(components_.begin(), components_.end(),
                           [&](const auto& p) { return p.get() == &component; });
    if (it == components_.end()) return nullptr;
    std::unique_ptr<Object> owned(it->release());
    components_.erase(it);
    ++componentsVersion_;
    return owned;
}

GameObject* GameObject::Find(std::string_view name) {
    GameObject* found = nullptr;
    detail::ForEachLoadedObject(false, [&](GameObject& o) {
        // Returning false ends the walk, so the first match is kept.
        if (o.name == name) found = &o;
        return found == nullptr;
    });
    return found;
}

GameObject* GameObject::FindWithTag(std::string_view tag) {
    GameObject* found = nullptr;
    detail::ForEachLoadedObject(false, [&](GameObject& o) {
        if (o.tag_ == tag) found = &o;
        return found == nullptr;
    });
    return found;
}

std::vector<GameObject*> GameObject::FindGameObjectsWithTag(std::string_view tag) {
    std::vector<GameObject*> out;
    detail::ForEachLoadedObject(false, [&](GameObject& o) {
        if (o.tag_ == tag) out.push_back(&o);
        return true;
    });
    return out;
}

}  // namespace engine
