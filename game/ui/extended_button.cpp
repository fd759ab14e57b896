/*
 * Repeats the button's state tint on the graphics held in allGraphic, after the base class has
 * handled its own target graphic. Awake fills that list, and the flag transitionsEnabled decides
 * whether DoStateTransition does anything at all.
 */
#include "game/ui/extended_button.h"

#include "engine/data/registry.h"

namespace game {

ENGINE_REGISTER(ExtendedButton) {
    type.Op("OverrideGraphic", &ExtendedButton::OverrideGraphic);
    type.Op("SetTurnedOffColor", &ExtendedButton::SetTurnedOffColor);
    type.Op("SetNormalColor", &ExtendedButton::SetNormalColor);
}

void ExtendedButton::Awake() {
    engine::Button::Awake();
    OverrideGraphic();
}

void ExtendedButton::OverrideGraphic() {
    // Starting from an empty list keeps a second run from entering a graphic twice.
    allGraphic.clear();
    engine::Graphic* target = targetGraphic.get();
    for (engine::MaskableGraphic* graphic : GetComponentsInChildren<engine::MaskableGraphic>())
        if (graphic != target) allGraphic.emplace_back(graphic);
}

void ExtendedButton::DoStateTransition(SelectionState state, bool instant) {
    if (!transitionsEnabled) return;
    engine::Button::DoStateTransition(state, instant);
    // A state without a case below keeps white, so its tint is the colour multiplier alone.
    engine::Color color = engine::Color::white;
    switch (state) {
        case SelectionState::Normal:
            color = colors.normalColor;
            break;
        case SelectionState::Highlighted:
            color = colors.highlightedColor;
            break;
        case SelectionState::Pressed:
            color = colors.pressedColor;
            break;
        case SelectionState::Disabled:
            color = colors.disabledColor;
            break;
        default:
            break;
    }
    // An inactive object, or a transition mode other than ColorTint, leaves the listed graphics as
    // they are.
    if (gameObject().activeInHierarchy() && transition == Transition::ColorTint)
        DoGraphicTransition(color * colors.colorMultiplier, instant);
}

void ExtendedButton::DoGraphicTransition(const engine::Color& color, bool instant) {
    // Empty refs are skipped, and an instant change becomes a fade of length 0.
    for (const auto& graphic : allGraphic)
        if (graphic) graphic->CrossFadeColor(color, instant ? 0.0f : colors.fadeDuration, true, true);
}

void ExtendedButton::SetTurnedOffColor() {
    // The transition must come before the flag is cleared, since DoStateTransition returns at once
    // when the flag is false.
    DoStateTransition(SelectionState::Disabled, false);
    transitionsEnabled = false;
}

void ExtendedButton::SetNormalColor() {
    DoStateTransition(SelectionState::Normal, false);
    transitionsEnabled = true;
}

}  // namespace game
