#pragma once
// Selectable: the base of interactive widgets. It tracks whether the pointer is over it, pressing
// it, and whether it is selected, and shows the resulting state by tinting its target graphic
// with the colour block (cross-fading in unscaled time). DoStateTransition is the step a derived
// widget overrides to show states its own way.
#include "engine/data/event.h"
#include "engine/ui/event_system.h"
#include "engine/ui/graphic.h"

namespace engine {

struct ColorBlock {
    Color normalColor{1.0f, 1.0f, 1.0f, 1.0f};
    Color highlightedColor{0.961f, 0.961f, 0.961f, 1.0f};
    Color pressedColor{0.784f, 0.784f, 0.784f, 1.0f};
    Color selectedColor{0.961f, 0.961f, 0.961f, 1.0f};
    Color disabledColor{0.784f, 0.784f, 0.784f, 0.502f};
    float colorMultiplier = 1.0f;
    float fadeDuration = 0.1f;

    bool operator==(const ColorBlock&) const = default;
    template <class V>
    void Fields(V& v) {
        v("normalColor", normalColor);
        v("highlightedColor", highlightedColor);
        v("pressedColor", pressedColor);
        v("selectedColor", selectedColor);
        v("disabledColor", disabledColor);
        v("colorMultiplier", colorMultiplier);
        v("fadeDuration", fadeDuration);
    }
};

class Selectable : public UIBehaviour,
                   public IPointerEnterHandler,
                   public IPointerExitHandler,
                   public IPointerDownHandler,
                   public IPointerUpHandler,
                   public ISelectHandler,
                   public IDeselectHandler {
  public:
    enum class Transition { None = 0, ColorTint = 1 };
    enum class SelectionState { Normal = 0, Highlighted = 1, Pressed = 2, Selected = 3, Disabled = 4 };

    Transition transition = Transition::ColorTint;
    ColorBlock colors;
    Ref<Graphic> targetGraphic;

    bool interactable() const { return interactable_; }
    void setInteractable(bool value);
    // Its own flag and every canvas group above allow interaction.
    virtual bool IsInteractable() const;
    SelectionState currentSelectionState() const;
    bool IsPressed() const { return IsActive() && isPointerDown_; }
    bool IsHighlighted() const { return IsActive() && isPointerInside_; }

    // Makes it the event system's selected object.
    virtual void Select();

    void OnPointerEnter(PointerEventData& eventData) override;
    void OnPointerExit(PointerEventData& eventData) override;
    void OnPointerDown(PointerEventData& eventData) override;
    void OnPointerUp(PointerEventData& eventData) override;
    void OnSelect(BaseEventData& eventData) override;
    void OnDeselect(BaseEventData& eventData) override;

    void OnEnable() override;
    void OnDisable() override;
    void OnCanvasGroupChanged() override;

    template <class V>
    void Fields(V& v) {
        v("interactable", interactable_);
        v("transition", transition);
        v("colors", colors);
        v("targetGraphic", targetGraphic);
    }

  protected:
    // Shows a state: with a colour tint, fades the target graphic to the state's colour times
    // the multiplier (at once when instant). Does nothing on an inactive object.
    virtual void DoStateTransition(SelectionState state, bool instant);
    // Forgets pointer and selection state and shows the plain look at once.
    virtual void InstantClearState();
    void EvaluateAndTransitionToSelectionState();

  private:
    bool interactable_ = true;
    bool isPointerInside_ = false;
    bool isPointerDown_ = false;
    bool hasSelection_ = false;
};

ENGINE_ENUM_NAMES(Selectable::Transition, {Selectable::Transition::None, "None"},
                  {Selectable::Transition::ColorTint, "ColorTint"})
ENGINE_ENUM_NAMES(Selectable::SelectionState, {Selectable::SelectionState::Normal, "Normal"},
                  {Selectable::SelectionState::Highlighted, "Highlighted"},
                  {Selectable::SelectionState::Pressed, "Pressed"},
                  {Selectable::SelectionState::Selected, "Selected"},
                  {Selectable::SelectionState::Disabled, "Disabled"})

class Button : public Selectable, public IPointerClickHandler {
  public:
    Event<> onClick;

    // Raises onClick when active and interactable.
    void Press();
    void OnPointerClick(PointerEventData& eventData) override;

    template <class V>
    void Fields(V& v) {
        Selectable::Fields(v);
        v("onClick", onClick);
    }
};

}  // namespace engine
