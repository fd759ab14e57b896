/*
 * Checks that an ExtendedButton carries its state colours over to the graphics below it, not just
 * to its target graphic. Make builds a button with a label and an icon and lets it settle. The
 * tests then step its state through ProbeButton or tap it, tick past the fade and compare tints.
 * Two things decide whether the children follow: the list of graphics collected earlier, and the
 * transitionsEnabled flag that SetTurnedOffColor and SetNormalColor switch.
 */
#include "game/ui/extended_button.h"

#include <gtest/gtest.h>

#include "engine/time/time.h"
#include "engine/ui/graphic.h"
#include "engine/ui/text.h"
#include "tests/engine/ui/ui_support.h"

namespace game {
namespace {

using engine::Color;
using State = engine::Selectable::SelectionState;

// Exposes the state step, as the selectable drives it.
class ProbeButton : public ExtendedButton {
  public:
    using ExtendedButton::DoStateTransition;
};

// The pointers below stay null until Make has run, so a test calls it first.
class ExtendedButtonTest : public stash::testing::UITest {
  public:
    // A button with its target image, a label and an icon below it.
    ProbeButton& Make() {
        auto& canvas = MakeCanvas();
        background = &MakeImage("Unlock", canvas.rectTransform(), {0, 0}, {200, 80});
        label = &MakeRect("Label", background->rectTransform()).gameObject().AddComponent<engine::Text>();
        icon = &MakeImage("Icon", background->rectTransform(), {0, 0}, {20, 20});
        engine::GameObject& object = background->gameObject();
        // Kept inactive while the button is added and set up, so that its activation finds the
        // target graphic and the colours already in place.
        object.SetActive(false);
        button = &object.AddComponent<ProbeButton>();
        button->targetGraphic = background;
        button->colors.normalColor = Color(0.9f, 0.9f, 0.9f, 1);
        button->colors.highlightedColor = Color(0.8f, 0.7f, 0.6f, 1);
        button->colors.pressedColor = Color(0.5f, 0.4f, 0.3f, 1);
        button->colors.disabledColor = Color(0.4f, 0.4f, 0.4f, 0.5f);
        button->colors.colorMultiplier = 1.2f;
        button->colors.fadeDuration = 0.1f;
        object.SetActive(true);
        // Half a second, well past the 0.1 s fade, so tests start from a settled Normal tint.
        Tick(10, 0.05f);
        return *button;
    }
    static void ExpectTint(const engine::Graphic& g, const Color& c, const char* what) {
        EXPECT_NEAR(g.tint().r, c.r, 1e-4) << what;
        EXPECT_NEAR(g.tint().g, c.g, 1e-4) << what;
        EXPECT_NEAR(g.tint().b, c.b, 1e-4) << what;
        EXPECT_NEAR(g.tint().a, c.a, 1e-4) << what;
    }

    engine::Image* background = nullptr;
    engine::Text* label = nullptr;
    engine::Image* icon = nullptr;
    ProbeButton* button = nullptr;
};

TEST_F(ExtendedButtonTest, EveryStateTintsEveryGraphicInUnscaledTime) {
    ProbeButton& b = Make();
    ASSERT_EQ(b.allGraphic.size(), 2u) << "label and icon, the target graphic left to the base";
    const engine::ColorBlock colors = b.colors;
    const struct {
        State state;
        Color color;
    } cases[] = {
        {State::Highlighted, colors.highlightedColor},
        {State::Pressed, colors.pressedColor},
        {State::Selected, Color::white},
        {State::Disabled, colors.disabledColor},
        {State::Normal, colors.normalColor},
    };
    // With scaled time stopped, a fade can advance only if it runs on unscaled time.
    engine::Time::setTimeScale(0);
    for (const auto& c : cases) {
        SCOPED_TRACE(engine::EnumToString(c.state));
        b.DoStateTransition(c.state, false);
        // 0.05 s of a 0.1 s fade. The two frames that follow bring it to 0.15 s, past the end, so
        // the final tint is compared.
        Tick(1, 0.05f);
        EXPECT_TRUE(label->IsFading()) << "half way, the game paused";
        Tick(2, 0.05f);
        const Color expected = c.color * colors.colorMultiplier;
        ExpectTint(*label, expected, "label");
        ExpectTint(*icon, expected, "icon");
        // Make sets no selected colour, and white is what the children get in that state, so the
        // target, tinted by the base class, is left out.
        if (c.state != State::Selected) ExpectTint(*background, expected, "target, by the base");
    }
    // Time scale is global, so it is put back before anything else runs.
    engine::Time::setTimeScale(1);

    // Instant, at once.
    b.DoStateTransition(State::Pressed, true);
    ExpectTint(*icon, colors.pressedColor * colors.colorMultiplier, "instant");

    // Nothing with transition None.
    b.transition = engine::Selectable::Transition::None;
    b.DoStateTransition(State::Disabled, true);
    // Disabled would have given a red of 0.4 * 1.2 = 0.48; staying at 0.5 * 1.2 = 0.6 shows that
    // the step was skipped.
    ExpectTint(*icon, colors.pressedColor * colors.colorMultiplier, "no transition");
    b.transition = engine::Selectable::Transition::ColorTint;

    // Nothing on an inactive object: its graphics keep their last tint (the fade stops there).
    background->gameObject().SetActive(false);
    b.DoStateTransition(State::Highlighted, true);
    EXPECT_FALSE(icon->IsFading());
    // The kept red is 0.6, while Highlighted would have made it 0.8 * 1.2 = 0.96.
    EXPECT_NE(icon->tint().r, (colors.highlightedColor * colors.colorMultiplier).r);
}

TEST_F(ExtendedButtonTest, TurnedOffStaysDisabledUntilTheNextStateChangeAfterNormal) {
    ProbeButton& b = Make();
    const engine::ColorBlock colors = b.colors;
    const Color disabled = colors.disabledColor * colors.colorMultiplier;
    // Applies the disabled colour and then blocks further colour changes through
    // transitionsEnabled; the button itself remains interactable.
    b.SetTurnedOffColor();
    Tick(5, 0.05f);
    ExpectTint(*label, disabled, "turned off");
    EXPECT_FALSE(b.transitionsEnabled);

    // A press still clicks but changes no colour.
    int clicks = 0;
    b.onClick.AddListener([&] { ++clicks; });
    // The tap runs the button through its real pointer states, each of which would recolour the
    // children if the block did not hold.
    Tap({100, 40});
    Tick(5, 0.05f);
    EXPECT_EQ(clicks, 1);
    ExpectTint(*label, disabled, "pressed while off");
    ExpectTint(*icon, disabled, "pressed while off");

    // SetNormalColor's own transition finds the button still off: the colours stay.
    b.SetNormalColor();
    Tick(5, 0.05f);
    // The flag is already back on while the tint is still the disabled one, so a caller that needs
    // the normal look at once cannot rely on this call alone.
    EXPECT_TRUE(b.transitionsEnabled);
    ExpectTint(*label, disabled, "after SetNormalColor");
    b.DoStateTransition(State::Highlighted, false);
    Tick(5, 0.05f);
    ExpectTint(*label, colors.highlightedColor * colors.colorMultiplier, "next state change");
}

TEST_F(ExtendedButtonTest, GraphicsAddedLaterWaitForOverrideGraphic) {
    ProbeButton& b = Make();
    auto& late = MakeImage("Late", background->rectTransform(), {0, 0}, {10, 10});
    // The list was filled when Make activated the button, so a child added afterwards is passed
    // over and keeps its white tint.
    b.DoStateTransition(State::Pressed, true);
    ExpectTint(late, Color::white, "not collected yet");
    b.OverrideGraphic();
    // The state is applied again because the first Pressed step went by before the new graphic was
    // in the list.
    b.DoStateTransition(State::Pressed, true);
    ExpectTint(late, b.colors.pressedColor * b.colors.colorMultiplier, "collected");
}

}  // namespace
}  // namespace game
