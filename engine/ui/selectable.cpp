/*
 * Turns pointer, selection and interactability changes into one visual state, and adds a clickable
 * button on top. Each event handler updates its own flag and then calls
 * EvaluateAndTransitionToSelectionState, which derives the state afresh from all the flags and
 * passes it to DoStateTransition. No state is stored, so the order in which events arrive cannot
 * leave a stale one behind.
 */
#include "engine/ui/selectable.h"

#include "engine/data/registry.h"
#include "engine/scene/game_object.h"
#include "engine/ui/canvas.h"

namespace engine {

void Selectable::setInteractable(bool value) {
    if (interactable_ == value) return;
    interactable_ = value;
    // A widget that can't be used must not stay selected. The event system is asked for only while
    // a world is current.
    if (!value && World::TryCurrent()) {
        EventSystem& events = EventSystem::current();
        if (events.currentSelectedGameObject() == &gameObject()) events.SetSelectedGameObject(nullptr);
    }
    EvaluateAndTransitionToSelectionState();
}

bool Selectable::IsInteractable() const {
    return interactable_ && CanvasGroup::AllowsInteraction(gameObject());
}

// Several flags can hold at once, so the order of the tests is the priority: a selected widget
// under the pointer shows Selected, and Pressed while held down.
Selectable::SelectionState Selectable::currentSelectionState() const {
    if (!IsInteractable()) return SelectionState::Disabled;
    if (isPointerDown_) return SelectionState::Pressed;
    if (hasSelection_) return SelectionState::Selected;
    if (isPointerInside_) return SelectionState::Highlighted;
    return SelectionState::Normal;
}

void Selectable::Select() {
    EventSystem& events = EventSystem::current();
    // A selection change already in progress is left to finish, so calling this from a select or
    // deselect handler does not start another.
    if (!events.alreadySelecting()) events.SetSelectedGameObject(&gameObject());
}

void Selectable::OnPointerEnter(PointerEventData&) {
    isPointerInside_ = true;
    EvaluateAndTransitionToSelectionState();
}

void Selectable::OnPointerExit(PointerEventData&) {
    isPointerInside_ = false;
    EvaluateAndTransitionToSelectionState();
}

void Selectable::OnPointerDown(PointerEventData& eventData) {
    if (eventData.button != PointerButton::Left) return;
    if (IsInteractable()) Select();
    // Recorded even when the widget is not interactable: Disabled hides it for now, and Pressed
    // shows if interaction is allowed again before the release.
    isPointerDown_ = true;
    EvaluateAndTransitionToSelectionState();
}

void Selectable::OnPointerUp(PointerEventData& eventData) {
    if (eventData.button != PointerButton::Left) return;
    isPointerDown_ = false;
    EvaluateAndTransitionToSelectionState();
}

void Selectable::OnSelect(BaseEventData&) {
    hasSelection_ = true;
    EvaluateAndTransitionToSelectionState();
}

void Selectable::OnDeselect(BaseEventData&) {
    hasSelection_ = false;
    EvaluateAndTransitionToSelectionState();
}

void Selectable::OnEnable() {
    // Instant, so the widget appears in its proper colour instead of fading into it.
    DoStateTransition(currentSelectionState(), true);
}

void Selectable::OnDisable() {
    InstantClearState();
}

void Selectable::OnCanvasGroupChanged() {
    EvaluateAndTransitionToSelectionState();
}

void Selectable::EvaluateAndTransitionToSelectionState() {
    // The flags are already updated by now, so an inactive widget skips only the visual change.
    if (!IsActive()) return;
    DoStateTransition(currentSelectionState(), false);
}

void Selectable::InstantClearState() {
    isPointerInside_ = isPointerDown_ = hasSelection_ = false;
    if (transition == Transition::ColorTint && targetGraphic)
        targetGraphic->CrossFadeColor(Color::white, 0.0f, true, true);
}

void Selectable::DoStateTransition(SelectionState state, bool instant) {
    if (!gameObject().activeInHierarchy() || transition != Transition::ColorTint || !targetGraphic) return;
    Color tint = colors.normalColor;
    switch (state) {
        case SelectionState::Normal:
            tint = colors.normalColor;
            break;
        case SelectionState::Highlighted:
            tint = colors.highlightedColor;
            break;
        case SelectionState::Pressed:
            tint = colors.pressedColor;
            break;
        case SelectionState::Selected:
            tint = colors.selectedColor;
            break;
        case SelectionState::Disabled:
            tint = colors.disabledColor;
            break;
    }
    targetGraphic->CrossFadeColor(tint * colors.colorMultiplier, instant ? 0.0f : colors.fadeDuration, true,
                                  true);
}

// ---- Button ------------------------------------------------------------------------------

void Button::Press() {
    // The check sits here so that clicks and direct calls follow the same rule.
    if (!IsActive() || !IsInteractable()) return;
    onClick.Invoke();
}

void Button::OnPointerClick(PointerEventData& eventData) {
    if (eventData.button != PointerButton::Left) return;
    Press();
}

// Operations of a base reach every derived widget.
ENGINE_REGISTER(Selectable) {
    type.Op("interactable", &Selectable::setInteractable);
    type.Op("Select", [](Selectable& s) { s.Select(); });
}
ENGINE_REGISTER(Button) {
    type.Op("Press", &Button::Press);
}

}  // namespace engine
