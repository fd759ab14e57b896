/*
 * Drives the interface widgets (slider, scroll rect, scrollbar, filled image, buttons, toggles,
 * input field and drop-down) with simulated touches, mouse moves and typed text, then checks their
 * values, layout and events. A test builds a canvas and widgets in the fixture's world, hooks
 * listeners that append to local vectors, and feeds input in frame steps. Layout is in screen
 * pixels on a 1000 x 2000 screen, so expected values follow from the rectangles by plain
 * arithmetic. Listeners hold references to those vectors, which must stay in place for as long as
 * the widget can raise events.
 */
#include <gtest/gtest.h>

#include "engine/data/document.h"
#include "engine/time/time.h"
#include "engine/ui/input_field.h"
#include "engine/ui/scroll_rect.h"
#include "engine/ui/selectable.h"
#include "engine/ui/slider.h"
#include "engine/ui/text.h"
#include "engine/ui/toggle.h"
#include "ui_support.h"

namespace stash::testing {
namespace {

using engine::Color;
using engine::GameObject;
using engine::Image;
using engine::RectTransform;
using engine::Selectable;
using Strings = std::vector<std::string>;

// Adds nothing to the fixture but a suite name. The base's helpers are public, which lets the free
// rig builders below call them through a UITest reference.
class WidgetsTest : public UITest {};

// A 400 x 40 slider at (100..500, 100..140) with a fill and a 20-wide handle.
struct SliderRig {
    // The three pointers refer to objects of the current world, so they are stale after
    // NewWorld().
    engine::Slider* slider;
    RectTransform* fill;
    RectTransform* handle;
    // Left empty by MakeSlider. The test attaches the listener itself, once the rig has its final
    // address.
    std::vector<float> values;
};

// The handle and fill sit in areas that stretch over the whole background, so the slider can place
// them by anchors alone. The handle is 20 wide with no size of its own in height, and the fill is
// sized entirely by its anchors.
SliderRig MakeSlider(UITest& t) {
    auto& canvas = t.MakeCanvas();
    auto& background = t.MakeImage("Slider", canvas.rectTransform(), {100, 100}, {500, 140});
    auto& area =
        t.MakeRect("HandleArea", background.rectTransform(), {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0});
    auto& handle = t.MakeRect("Handle", area, {0, 0}, {0, 1}, {0.5f, 0.5f}, {0, 0}, {20, 0});
    handle.gameObject().AddComponent<Image>();
    auto& fillArea =
        t.MakeRect("FillArea", background.rectTransform(), {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0});
    auto& fill = t.MakeRect("Fill", fillArea, {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0});
    auto& slider = background.gameObject().AddComponent<engine::Slider>();
    slider.fillRect = fill;
    slider.handleRect = handle;
    // With a range of 0 to 10 over 400 pixels, one unit is 40 pixels.
    slider.setMaxValue(10);
    return {&slider, &fill, &handle, {}};
}

TEST_F(WidgetsTest, SliderFollowsPressAndDrag) {
    struct Case {
        const char* name;
        engine::SliderDirection direction;
        bool wholeNumbers;
        float pressX;
        float expected;
    };
    // The track starts at x = 100. A press at 200 is a quarter along: 0.25 x 10 = 2.5, or 7.5 when
    // counted from the right. A press at 210 gives 2.75, which whole numbers round to 3.
    const std::vector<Case> cases = {
        {"left to right", engine::SliderDirection::LeftToRight, false, 200, 2.5f},
        {"right to left", engine::SliderDirection::RightToLeft, false, 200, 7.5f},
        {"whole numbers", engine::SliderDirection::LeftToRight, true, 210, 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Destroys the previous case's slider first, whose listener refers to a rig that has gone
        // out of scope.
        NewWorld();
        SliderRig rig = MakeSlider(*this);
        rig.slider->setDirection(c.direction);
        rig.slider->setWholeNumbers(c.wholeNumbers);
        rig.slider->onValueChanged.AddListener([&](float v) { rig.values.push_back(v); });
        Press({c.pressX, 120});
        EXPECT_FLOAT_EQ(rig.slider->value(), c.expected);
        Release();
    }

    NewWorld();
    SliderRig rig = MakeSlider(*this);
    rig.slider->onValueChanged.AddListener([&](float v) { rig.values.push_back(v); });
    Press({200, 120});
    Move({400, 120});
    Move({700, 120});  // beyond the end
    Release();
    // x = 200 gives 2.5, 400 gives 7.5, and 700 is held at the maximum of 10. The release adds no
    // further change.
    EXPECT_EQ(rig.values, (std::vector<float>{2.5f, 7.5f, 10}));
    ExpectNear(rig.fill->anchorMax(), {1, 1});
    ExpectNear(rig.handle->anchorMin(), {1, 0});
    // Grabbed off its centre, the handle keeps the grab point under the finger.
    Press({495, 120});
    EXPECT_FLOAT_EQ(rig.slider->value(), 10) << "pressing the handle does not move it";
    // At value 10 the handle's centre is at x = 500, so the grab at 495 is 5 pixels left of it.
    // Moving to 295 puts the centre at 300, half way along the track: 5.
    Move({295, 120});
    EXPECT_FLOAT_EQ(rig.slider->value(), 5);
    Release();
    // A disabled slider ignores the pointer.
    rig.slider->setInteractable(false);
    // This press would give 1.25 on an enabled slider.
    Tap({150, 120});
    EXPECT_FLOAT_EQ(rig.slider->value(), 5);
}

TEST_F(WidgetsTest, ScrollRectNormalisedPositionAndDragging) {
    auto& canvas = MakeCanvas();
    auto& view = MakeImage("Scroll", canvas.rectTransform(), {100, 100}, {300, 300});
    view.gameObject().AddComponent<engine::RectMask2D>();
    // Anchored and pivoted at its top edge, the content has an anchored y equal to the height
    // scrolled off above the view. The view is 200 high and the content 1000, so y runs from 0 to
    // 800.
    auto& content = MakeRect("Content", view.rectTransform(), {0, 1}, {1, 1}, {0.5f, 1}, {0, 0}, {0, 1000});
    auto& scroll = view.gameObject().AddComponent<engine::ScrollRect>();
    scroll.content = content;
    scroll.horizontal = false;
    scroll.movementType = engine::ScrollRect::MovementType::Clamped;
    scroll.inertia = false;
    std::vector<Vector2> changes;
    scroll.onValueChanged.AddListener([&](Vector2 v) { changes.push_back(v); });

    EXPECT_FLOAT_EQ(scroll.verticalNormalizedPosition(), 1) << "the content's top shows";
    scroll.setVerticalNormalizedPosition(0);
    // A normalised position n puts y at (1 - n) x 800: 0 gives 800 and 0.25 gives 600.
    EXPECT_FLOAT_EQ(content.anchoredPosition().y, 800);
    EXPECT_FLOAT_EQ(scroll.verticalNormalizedPosition(), 0);
    scroll.setVerticalNormalizedPosition(0.25f);
    EXPECT_FLOAT_EQ(content.anchoredPosition().y, 600);
    Tick();
    ASSERT_FALSE(changes.empty());
    // The recorded change is read after a frame has run. Its x is 0 because the content is exactly
    // as wide as the view.
    ExpectNear(changes.back(), {0, 0.25f});

    // The drag starts where the finger passes the threshold and moves the content with it.
    Press({200, 200});
    // The first move serves to pass the threshold. The second is measured from 215, not from the
    // press at 200: 80 pixels take y from 600 to 680, and 1 - 680 / 800 = 0.15.
    Move({200, 215});
    Move({200, 295});
    EXPECT_FLOAT_EQ(content.anchoredPosition().y, 680);
    ExpectNear(changes.back(), {0, 0.15f});
    // Clamped: dragging far down stops at the top.
    Move({200, -2000});
    // Unclamped, y would be 600 - 2215 = -1615.
    EXPECT_FLOAT_EQ(scroll.verticalNormalizedPosition(), 1);
    Release();

    // Elastic: pulled past the top, the content springs back once released.
    scroll.movementType = engine::ScrollRect::MovementType::Elastic;
    // The content begins at y = 0, the top edge. The drag counts from 150, so a finger at 50 has
    // pulled 100 pixels; the elastic resistance must keep y above -100. Inertia is still off, so
    // the return is the spring's work and not momentum.
    Press({200, 200});
    Move({200, 150});
    Move({200, 50});
    EXPECT_LT(content.anchoredPosition().y, 0) << "pulled past the edge";
    EXPECT_GT(content.anchoredPosition().y, -100) << "but less than the finger moved";
    Release();
    EXPECT_TRUE(TickUntil([&] { return std::abs(content.anchoredPosition().y) < 0.5f; }, 120));

    // With inertia the content glides on after a flick and comes to rest.
    scroll.inertia = true;
    // Starting at y = 400 leaves equal room on both sides for the glide.
    scroll.setVerticalNormalizedPosition(0.5f);
    Press({200, 150});
    Move({200, 165});
    Move({200, 215});
    Release();
    // Release() has already run a frame, so movement seen after this point comes from inertia and
    // not from the drag.
    const float afterRelease = content.anchoredPosition().y;
    Tick();
    EXPECT_GT(content.anchoredPosition().y, afterRelease);
    EXPECT_TRUE(TickUntil([&] { return scroll.velocity() == Vector2(0); }, 600));
}

TEST_F(WidgetsTest, ScrollbarHandleDragSetsItsValue) {
    auto& canvas = MakeCanvas();
    auto& bar = MakeImage("Bar", canvas.rectTransform(), {0, 0}, {200, 20});
    auto& area = MakeRect("Area", bar.rectTransform(), {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0});
    auto& handle = MakeRect("Handle", area, {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0});
    handle.gameObject().AddComponent<Image>();
    auto& scrollbar = bar.gameObject().AddComponent<engine::Scrollbar>();
    scrollbar.handleRect = handle;
    // A size of 0.25 makes the handle 50 of the bar's 200 pixels, which leaves 150 to travel.
    scrollbar.setSize(0.25f);
    std::vector<float> values;
    scrollbar.onValueChanged.AddListener([&](float v) { values.push_back(v); });
    ExpectNear(handle.anchorMin(), {0, 0});
    ExpectNear(handle.anchorMax(), {0.25f, 1});

    // The 50-pixel handle grabbed 5 pixels left of its centre and moved 75 pixels: its left
    // edge is half way along the 150 pixels it can travel.
    Press({20, 10});
    Move({95, 10});
    EXPECT_FLOAT_EQ(scrollbar.value(), 0.5f);
    // The left anchor is the value times the free share of the bar: 0.5 x (1 - 0.25) = 0.375.
    ExpectNear(handle.anchorMin(), {0.375f, 0});
    Move({500, 10});
    Release();
    // Pressing the handle records nothing, and the move far past the end is held at 1.
    EXPECT_EQ(values, (std::vector<float>{0.5f, 1}));

    scrollbar.setNumberOfSteps(3);
    // Three steps lie 0.5 apart, and 0.3 is nearer to 0.5 than to 0.
    scrollbar.setValue(0.3f);
    EXPECT_FLOAT_EQ(scrollbar.value(), 0.5f) << "three steps: 0, 0.5 and 1";
}

TEST_F(WidgetsTest, FilledImageClampsItsAmount) {
    auto& canvas = MakeCanvas();
    auto& image = MakeImage("Fill", canvas.rectTransform(), {0, 0}, {10, 10});
    for (auto [set, expected] : std::vector<std::pair<float, float>>{{-0.5f, 0}, {0.25f, 0.25f}, {1.5f, 1}}) {
        image.setFillAmount(set);
        EXPECT_FLOAT_EQ(image.fillAmount(), expected);
    }
    // The amount is clamped on loading from a document too, not just through the setter: 3 becomes
    // 1.
    const auto document = engine::Json::parse(R"({"name": "Ring", "transform": {"type": "RectTransform"},
        "components": [{"type": "Image", "imageType": "Filled", "fillMethod": "Radial360", "fillAmount": 3}]})");
    auto ring = engine::BuildTemplateObject(document, "ring.json");
    EXPECT_EQ(ring->GetComponent<Image>()->type, Image::Type::Filled);
    EXPECT_FLOAT_EQ(ring->GetComponent<Image>()->fillAmount(), 1);
}

// Records every state it is asked to show; "!" marks an instant change.
class StateButton : public engine::Button {
  public:
    std::vector<std::string> states;

  protected:
    // Appends each request without comparing it to the last, so a repeated state shows up twice.
    // The base call keeps the button's normal visual change.
    void DoStateTransition(SelectionState state, bool instant) override {
        states.push_back(engine::EnumToString(state) + (instant ? "!" : ""));
        Button::DoStateTransition(state, instant);
    }
};

TEST_F(WidgetsTest, SelectableStatesAndTheirStep) {
    auto& canvas = MakeCanvas();
    auto& image = MakeImage("B", canvas.rectTransform(), {0, 0}, {100, 100});
    auto& button = image.gameObject().AddComponent<StateButton>();
    button.targetGraphic = &image;
    int clicks = 0;
    button.onClick.AddListener([&] { ++clicks; });
    Tap({50, 50});
    Tap({500, 500});  // on nothing: the selection goes
    button.setInteractable(false);
    // The instant "Normal!" comes before any touch. The tap on empty space brings back "Normal",
    // and switching interactable off adds "Disabled" without the instant mark.
    EXPECT_EQ(button.states, (Strings{"Normal!", "Highlighted", "Selected", "Pressed", "Selected", "Selected",
                                      "Normal", "Disabled"}));
    EXPECT_EQ(clicks, 1);
    Tap({50, 50});
    EXPECT_EQ(clicks, 1) << "a disabled button does not click";
}

TEST_F(WidgetsTest, ColourTintFadesInUnscaledTimeWithAlpha) {
    // With scaled time stopped, the fade can progress only on unscaled time.
    engine::Time::setTimeScale(0);
    auto& canvas = MakeCanvas();
    auto& image = MakeImage("B", canvas.rectTransform(), {0, 0}, {100, 100});
    auto& button = image.gameObject().AddComponent<engine::Button>();
    button.targetGraphic = &image;
    button.colors.highlightedColor = Color(0.5f, 0.5f, 0.5f, 1);
    button.colors.colorMultiplier = 1.5f;
    button.colors.fadeDuration = 0.1f;
    auto& feed = engine::Input::Feed();
    // A mouse hovers without pressing, so the highlight is reached without the selected and
    // pressed states a finger would bring.
    feed.MoveMouse({50, 50});
    Tick(1, 0.05f);
    EXPECT_TRUE(image.IsFading());
    // The target is 0.5 x 1.5 = 0.75. After 0.05 of the 0.1 fade the tint is midway from 1: 0.875.
    EXPECT_NEAR(image.tint().r, (1 + 0.75f) / 2, 1e-4) << "half way to 0.5 x 1.5 while the game is paused";
    Tick(1, 0.05f);
    EXPECT_NEAR(image.tint().r, 0.75f, 1e-4);
    EXPECT_FALSE(image.IsFading());

    // The disabled colour's alpha fades too, and a canvas group can disable the button.
    button.colors.colorMultiplier = 1;
    auto& group = canvas.gameObject().AddComponent<engine::CanvasGroup>();
    group.setInteractable(false);
    EXPECT_FALSE(button.IsInteractable());
    // Three frames of 0.05 outlast the 0.1 fade, so the tint has settled.
    Tick(3, 0.05f);
    EXPECT_NEAR(image.tint().a, button.colors.disabledColor.a, 1e-4);
    group.setAlpha(0.5f);
    // The group's alpha is multiplied in when the drawn colour is worked out, on top of the faded
    // tint.
    EXPECT_NEAR(image.drawnColor().a, button.colors.disabledColor.a * 0.5f, 1e-4);
    // The scale is set by a static call, not on the world, so it is put back for later tests. A
    // failed EXPECT does not leave the test, so this line is still reached.
    engine::Time::setTimeScale(1);
}

TEST_F(WidgetsTest, ButtonClickCallsABoundOperation) {
    auto& canvas = MakeCanvas();
    auto& image = MakeImage("B", canvas.rectTransform(), {0, 0}, {100, 100});
    auto& label = MakeRect("Label", image.rectTransform()).gameObject().AddComponent<engine::Text>();
    // The label covers the whole button; with raycasts off, the image takes the tap.
    label.raycastTarget = false;
    auto& button = image.gameObject().AddComponent<engine::Button>();
    button.onClick.AddPersistentCall(label, "text", engine::Payload(std::string("Clicked")));
    Tap({50, 50});
    EXPECT_EQ(label.text(), "Clicked");
}

TEST_F(WidgetsTest, TogglesOfAGroupAreExclusive) {
    auto& canvas = MakeCanvas();
    auto& group = canvas.gameObject().AddComponent<engine::ToggleGroup>();
    Strings changes;
    std::vector<engine::Toggle*> toggles;
    for (int i = 0; i < 3; ++i) {
        auto& image = MakeImage("t" + std::to_string(i), canvas.rectTransform(), {i * 100.0f, 0},
                                {i * 100.0f + 90, 90});
        auto& toggle = image.gameObject().AddComponent<engine::Toggle>();
        toggle.SetIsOnWithoutNotify(false);
        toggle.setGroup(&group);
        // The index is captured by value because the loop variable is gone by the time a toggle
        // changes.
        toggle.onValueChanged.AddListener(
            [&changes, i](bool on) { changes.push_back("t" + std::to_string(i) + ":" + (on ? "1" : "0")); });
        toggles.push_back(&toggle);
    }
    // All toggles are off and the group does not yet allow that, so this turns on the first one.
    group.EnsureValidState();
    Tap({150, 50});
    Tap({150, 50});  // the one that is on stays on
    group.allowSwitchOff = true;
    Tap({150, 50});
    // "t0:1" is from EnsureValidState. The first tap switches t0 off before t1 is reported on, the
    // second changes nothing, and the third, with switching off allowed, gives "t1:0".
    EXPECT_EQ(changes, (Strings{"t0:1", "t0:0", "t1:1", "t1:0"}));
    EXPECT_FALSE(group.AnyTogglesOn());
}

TEST_F(WidgetsTest, InputFieldTakesTypedText) {
    auto& canvas = MakeCanvas();
    auto& box = MakeImage("Field", canvas.rectTransform(), {0, 0}, {300, 50});
    auto& label = MakeRect("Text", box.rectTransform()).gameObject().AddComponent<engine::Text>();
    auto& hint = MakeRect("Hint", box.rectTransform()).gameObject().AddComponent<engine::Text>();
    label.raycastTarget = hint.raycastTarget = false;
    auto& field = box.gameObject().AddComponent<engine::InputField>();
    field.textComponent = &label;
    field.placeholder = &hint;
    field.setCharacterLimit(4);
    Strings changed, ended;
    field.onValueChanged.AddListener([&](std::string s) { changed.push_back(s); });
    field.onEndEdit.AddListener([&](std::string s) { ended.push_back(s); });
    auto& feed = engine::Input::Feed();

    feed.TypeText("ignored");
    Tick();
    EXPECT_EQ(field.text(), "") << "not focused";
    Tap({100, 25});
    EXPECT_TRUE(field.IsFocused());
    feed.TypeText("h\xC3\xA9llo");  // five characters, six bytes
    Tick();
    // The limit of 4 counts characters, not bytes: the text kept is five bytes long. The text
    // typed before focus was dropped, not held back.
    EXPECT_EQ(field.text(), "h\xC3\xA9ll");
    EXPECT_FALSE(hint.enabled());
    // Backspace takes the count from 4 to 3, which makes room for the "!" that follows.
    feed.TypeText("\b");
    Tick();
    feed.TypeText("!\n");
    Tick();
    EXPECT_FALSE(field.IsFocused());
    // A whole string typed in one frame raises one change. The newline ends the edit and is not
    // added to the text.
    EXPECT_EQ(changed, (Strings{"h\xC3\xA9ll", "h\xC3\xA9l", "h\xC3\xA9l!"}));
    EXPECT_EQ(ended, (Strings{"h\xC3\xA9l!"}));
    EXPECT_EQ(label.text(), "h\xC3\xA9l!");

    field.setText("");
    EXPECT_TRUE(hint.enabled());
    field.contentType = engine::InputField::ContentType::IntegerNumber;
    Tap({100, 25});
    // The letter is filtered out and the rest is kept.
    feed.TypeText("-1a2");
    Tick();
    EXPECT_EQ(field.text(), "-12");
    field.setEnabled(false);
    EXPECT_EQ(ended.back(), "-12") << "disabling a focused field ends the edit";
    EXPECT_FALSE(field.IsFocused());
}

// A drop-down over [min, max] of the canvas, showing its value in a caption; `values` is where a
// test records its changes.
struct DropdownRig {
    engine::Image* box;
    engine::Text* caption;
    engine::Dropdown* dropdown;
    std::vector<int> values;
};

// Returns the rig with no listener attached, so the caller can bind one to its own copy of the
// values.
DropdownRig MakeDropdown(UITest& t, engine::Canvas& canvas, Vector2 min, Vector2 max) {
    auto& box = t.MakeImage("Dropdown", canvas.rectTransform(), min, max);
    auto& caption = t.MakeRect("Caption", box.rectTransform()).gameObject().AddComponent<engine::Text>();
    auto& dropdown = box.gameObject().AddComponent<engine::Dropdown>();
    dropdown.captionText = &caption;
    return {&box, &caption, &dropdown, {}};
}

TEST_F(WidgetsTest, DropdownKeepsItsValueAmongTheOptions) {
    auto& canvas = MakeCanvas();
    DropdownRig rig = MakeDropdown(*this, canvas, {0, 0}, {300, 50});
    engine::Text& caption = *rig.caption;
    engine::Dropdown& dropdown = *rig.dropdown;
    std::vector<int>& values = rig.values;
    dropdown.onValueChanged.AddListener([&](int v) { values.push_back(v); });
    dropdown.AddOptions(std::vector<std::string>{"low", "mid", "high"});
    EXPECT_EQ(caption.text(), "low");
    dropdown.setValue(5);
    EXPECT_EQ(dropdown.value(), 2);
    EXPECT_EQ(caption.text(), "high");
    dropdown.SetValueWithoutNotify(1);
    dropdown.ClearOptions();
    EXPECT_EQ(dropdown.value(), 0);
    EXPECT_EQ(caption.text(), "");
    // Only setValue(5) is recorded, as the clamped 2. Adding options, the silent set and clearing
    // them raise nothing, though the caption is kept up to date.
    EXPECT_EQ(values, std::vector<int>{2});
}

// The list opens by a tap, above later siblings that overlap it; a tap on an item chooses it and
// raises the change once; a tap beside the list, or on the chosen item, only closes it.
TEST_F(WidgetsTest, DropdownListChoosesByTaps) {
    auto& canvas = MakeCanvas();
    DropdownRig rig = MakeDropdown(*this, canvas, {100, 1000}, {400, 1050});
    engine::Image& box = *rig.box;
    engine::Text& caption = *rig.caption;
    engine::Dropdown& dropdown = *rig.dropdown;
    // A later sibling where the list's second item opens: drawn above the drop-down itself.
    auto& below = MakeImage("Below", canvas.rectTransform(), {100, 900}, {400, 950});
    int belowClicks = 0;
    below.gameObject().AddComponent<engine::Button>().onClick.AddListener([&] { ++belowClicks; });
    std::vector<int>& values = rig.values;
    dropdown.onValueChanged.AddListener([&](int v) { values.push_back(v); });
    dropdown.AddOptions(std::vector<std::string>{"low", "mid", "high"});

    Tap({250, 1025});
    ASSERT_TRUE(dropdown.IsExpanded());
    ASSERT_NE(dropdown.list(), nullptr);
    ASSERT_EQ(dropdown.list()->childCount(), 3);
    // The list hangs below the box, whose lower edge is at y = 1000. With rows 50 high, the second
    // spans 900 to 950.
    Tap({250, 925});  // the second item, over "Below"
    EXPECT_EQ(dropdown.value(), 1);
    EXPECT_EQ(caption.text(), "mid");
    EXPECT_EQ(values, std::vector<int>{1});
    EXPECT_EQ(belowClicks, 0);
    EXPECT_FALSE(dropdown.IsExpanded());
    EXPECT_EQ(dropdown.list(), nullptr);

    Tap({250, 1025});
    ASSERT_TRUE(dropdown.IsExpanded());
    Tap({800, 300});  // beside the list
    EXPECT_FALSE(dropdown.IsExpanded());
    Tap({250, 1025});
    Tap({250, 925});  // the chosen item again
    EXPECT_FALSE(dropdown.IsExpanded());
    EXPECT_EQ(values, std::vector<int>{1});
    Tap({250, 925});  // closed: the tap reaches what lies there
    EXPECT_EQ(belowClicks, 1);

    Tap({250, 1025});
    ASSERT_TRUE(dropdown.IsExpanded());
    box.gameObject().SetActive(false);
    EXPECT_FALSE(dropdown.IsExpanded()) << "a hidden drop-down closes its list";
    // The tap also runs two frames before the leftover items are counted.
    Tap({800, 300});
    EXPECT_EQ(engine::FindObjectsOfType<engine::DropdownItem>().size(), 0u) << "blocker and items are gone";

    box.gameObject().SetActive(true);
    Tap({250, 1025});
    ASSERT_TRUE(dropdown.IsExpanded());
    engine::Destroy(box.gameObject());
    Tick();
    EXPECT_EQ(engine::FindObjectsOfType<engine::DropdownItem>().size(), 0u)
        << "a destroyed drop-down takes its list";
    // Nothing is checked here; the tap runs pointer handling once more after the drop-down is
    // destroyed.
    Tap({800, 300});
}

}  // namespace
}  // namespace stash::testing
