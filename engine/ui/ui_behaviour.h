#pragma once
// UIBehaviour: the base of every interface component. It makes sure its object has a
// RectTransform and receives the layout notifications the rect transforms send.
#include <vector>

#include "engine/data/fields.h"
#include "engine/scene/component.h"
#include "engine/scene/game_object.h"

namespace engine {

class RectTransform;

// Where content sits inside a rectangle (text alignment, a layout group's child alignment).
enum class TextAnchor {
    UpperLeft,
    UpperCenter,
    UpperRight,
    MiddleLeft,
    MiddleCenter,
    MiddleRight,
    LowerLeft,
    LowerCenter,
    LowerRight,
};
ENGINE_ENUM_NAMES(TextAnchor, {TextAnchor::UpperLeft, "UpperLeft"}, {TextAnchor::UpperCenter, "UpperCenter"},
                  {TextAnchor::UpperRight, "UpperRight"}, {TextAnchor::MiddleLeft, "MiddleLeft"},
                  {TextAnchor::MiddleCenter, "MiddleCenter"}, {TextAnchor::MiddleRight, "MiddleRight"},
                  {TextAnchor::LowerLeft, "LowerLeft"}, {TextAnchor::LowerCenter, "LowerCenter"},
                  {TextAnchor::LowerRight, "LowerRight"})

class UIBehaviour : public Behaviour {
  public:
    // The object's rect transform; an object that has a plain transform gets one (pose kept).
    RectTransform& rectTransform() const;
    bool IsActive() const { return IsActiveAndEnabled(); }

    // Sent by the object's RectTransform while this component is active and enabled.
    virtual void OnRectTransformDimensionsChange() {}
    virtual void OnTransformParentChanged() {}
    virtual void OnTransformChildrenChanged() {}
    // A canvas group above changed its interactable or raycast settings.
    virtual void OnCanvasGroupChanged() {}

    void Awake() override;
};

// The object's RectTransform, replacing a plain Transform when needed.
RectTransform& EnsureRectTransform(GameObject& object);

// The object's active and enabled components of a type or an interface.
template <class T>
std::vector<T*> LiveComponents(const GameObject& object) {
    std::vector<T*> out;
    for (const auto& c : object.components())
        if (c->IsActiveAndEnabled())
            if (T* t = dynamic_cast<T*>(c.get())) out.push_back(t);
    return out;
}

template <class T>
T* LiveComponent(const GameObject& object) {
    for (const auto& c : object.components())
        if (c->IsActiveAndEnabled())
            if (T* t = dynamic_cast<T*>(c.get())) return t;
    return nullptr;
}

}  // namespace engine
