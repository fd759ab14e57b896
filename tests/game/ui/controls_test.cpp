/*
 * Exercises the on-screen and keyboard controls that feed the InputManager: buttons, key-driven
 * axes, arrow buttons and a slider. Each test creates its controls, ticks once so that they start
 * and register, then calls their pointer handlers or sets keys and reads the result back by name
 * from the input manager. Timing is much of what is checked: button reports arrive a frame after
 * the event, and axis steps scale with the frame's length. Tables of cases share one world, so the
 * axis and slider loops destroy their control before the next case writes to the same axis.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/core/log.h"
#include "engine/input/input.h"
#include "engine/ui/event_system.h"
#include "engine/ui/graphic.h"
#include "game/core/input_manager.h"
#include "game/ui/axis_controllers.h"
#include "game/ui/ui_button.h"
#include "tests/support/world_fixture.h"

namespace game {
namespace {

using engine::KeyCode;

class ControlsTest : public stash::testing::WorldTest {
  public:
    void SetUp() override {
        WorldTest::SetUp();
        input = &Make("InputManager").AddComponent<InputManager>();
    }
    void TearDown() override {
        // Lets go of the keys these tests press, since a failed assertion can end a test with one
        // still down and the feed is reached through a static call.
        for (auto k : {KeyCode::RightArrow, KeyCode::LeftArrow, KeyCode::D, KeyCode::A})
            engine::Input::Feed().SetKey(k, false);
        WorldTest::TearDown();
    }
    InputManager* input = nullptr;
};

// ---- UIButton ------------------------------------------------------------------------------------

TEST_F(ControlsTest, AButtonIsHeldFromTheFrameAfterItsPressAndReleasedWhenItGoes) {
    // The names in held should follow the button through press and release; those in notRegistered
    // should read as not held, because a button with a btnName does not report under its key's
    // names.
    struct Case {
        const char* name;
        std::string btnName;
        std::vector<std::string> held, notRegistered;
        const char* end;  // "up": lifted; "disable"; "destroy"; "same frame": pressed and lifted at once
    };
    // Without a btnName the button reports under two names taken from its key, "Space" and
    // "KeySpace"; with one, under that name.
    const Case cases[] = {
        {"nameless, lifted", "", {"Space", "KeySpace"}, {}, "up"},
        {"named, lifted", "Jump", {"Jump"}, {"Space", "KeySpace"}, "up"},
        {"nameless, hidden while held", "", {"Space", "KeySpace"}, {}, "disable"},
        {"named, destroyed while held", "Jump", {"Jump"}, {"KeySpace"}, "destroy"},
        {"named, pressed and lifted in one frame", "Jump", {"Jump"}, {}, "same frame"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto& o = Make(c.name);
        auto& b = o.AddComponent<UIButton>();
        b.key = KeyCode::Space;
        b.btnName = c.btnName;
        // The button adds its EventTrigger when it starts, so the lookup below would find nothing
        // without this frame.
        Tick();
        for (const auto& n : c.notRegistered) EXPECT_FALSE(input->GetButton(n)) << n;
        auto* trigger = o.GetComponent<engine::EventTrigger>();
        ASSERT_NE(trigger, nullptr) << "the button adds its pointer dispatcher at start";
        engine::PointerEventData e;
        trigger->OnPointerDown(e);
        // Both events arrive before any tick, yet the press must not be lost. The checks for a
        // held button do not apply here, hence the continue after one more frame.
        if (std::string(c.end) == "same frame") {
            trigger->OnPointerUp(e);
            Tick();
            for (const auto& n : c.held)
                EXPECT_TRUE(input->GetButtonDown(n)) << "a press and a release count as a press";
            Tick();
            continue;
        }
        // The component's own flag changes inside the handler, while the input manager still shows
        // the old state until the next tick.
        EXPECT_TRUE(b.pressed);
        for (const auto& n : c.held) EXPECT_FALSE(input->GetButton(n)) << "one frame late";
        Tick();
        for (const auto& n : c.held) {
            EXPECT_TRUE(input->GetButton(n)) << n;
            EXPECT_TRUE(input->GetButtonDown(n)) << n;
        }
        // A nameless button can also be looked up by the key code itself.
        if (c.btnName.empty()) {
            EXPECT_TRUE(input->GetButtonDown(KeyCode::Space));
        }
        Tick();
        for (const auto& n : c.held) EXPECT_FALSE(input->GetButtonDown(n)) << "down for one frame";
        if (std::string(c.end) == "up")
            trigger->OnPointerUp(e);
        else if (std::string(c.end) == "disable")
            b.setEnabled(false);
        else
            engine::Destroy(o);
        Tick();
        // A destroyed button goes at the frame's end, so its release is reported in the next one.
        if (std::string(c.end) == "destroy") Tick();
        // However the hold ended, the input manager must see a release; a button hidden or
        // destroyed under the finger would otherwise stay held for good.
        for (const auto& n : c.held) {
            EXPECT_FALSE(input->GetButton(n)) << n;
            EXPECT_TRUE(input->GetButtonUp(n)) << n;
        }
        Tick();
        for (const auto& n : c.held) EXPECT_FALSE(input->GetButtonUp(n)) << "up for one frame";
    }
}

// ---- AxisController ------------------------------------------------------------------------------

TEST_F(ControlsTest, KeysStepTheAxisAndGravityBringsItBack) {
    auto& a = Make("Keys").AddComponent<AxisController>();
    a.axisName = "Horizontal";
    a.range = {-1, 1};
    // In axis units per second of holding a key, so crossing the whole range from -1 to 1 takes
    // one second.
    a.sens = 2;
    a.grav = 1;
    // Keys come in pairs, the raising key first and the lowering key second.
    a.keys = {KeyCode::RightArrow, KeyCode::LeftArrow};
    Tick();  // start
    auto& feed = engine::Input::Feed();
    feed.SetKey(KeyCode::RightArrow, true);
    // Twelve frames that add up to 0.25 s, so the sum of the small steps is checked: 12 * 2 * 0.25
    // / 12 = 0.5.
    Tick(12, 0.25f / 12);
    EXPECT_NEAR(input->GetAxis("Horizontal"), 0.5f, 1e-4f) << "0.25 s at 2 a second";
    feed.SetKey(KeyCode::RightArrow, false);
    Tick();
    EXPECT_NEAR(input->GetAxis("Horizontal"), 0.25f, 1e-4f) << "grav 1 halves it each frame";
    Tick();
    EXPECT_NEAR(input->GetAxis("Horizontal"), 0.125f, 1e-4f);
    feed.SetKey(KeyCode::LeftArrow, true);
    // Going from 0.125 to -1 takes 1.125 / 2 = 0.5625 s; the remaining frames push against the
    // lower limit.
    Tick(100);
    EXPECT_FLOAT_EQ(input->GetAxis("Horizontal"), -1) << "clamped";
}

TEST_F(ControlsTest, EachKeyPairStepsInTheSameFrameAndAnOddFirstKeyIsNeverRead) {
    struct Case {
        const char* name;
        std::vector<KeyCode> keys;
        std::vector<KeyCode> held;
        float expected;  // after one frame of 0.1 s, from 0.4
    };
    // With Right and D both held, each pair adds 2 * 0.1 = 0.2, so 0.4 becomes 0.8. With three
    // keys the leading D is skipped and the idle pair (Right, Left) halves 0.4 to 0.2; had D
    // counted, the value would have risen.
    const Case cases[] = {
        // The last pair steps first: (D, A) idle halves 0.4, then Right adds 0.2.
        {"two pairs, the first held",
         {KeyCode::RightArrow, KeyCode::LeftArrow, KeyCode::D, KeyCode::A},
         {KeyCode::RightArrow},
         0.4f / 2 + 0.2f},
        {"two pairs, both held",
         {KeyCode::RightArrow, KeyCode::LeftArrow, KeyCode::D, KeyCode::A},
         {KeyCode::RightArrow, KeyCode::D},
         0.8f},
        {"odd count: the first key is unread",
         {KeyCode::D, KeyCode::RightArrow, KeyCode::LeftArrow},
         {KeyCode::D},
         0.2f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto& a = Make(c.name).AddComponent<AxisController>();
        a.axisName = "Horizontal";
        a.range = {-1, 1};
        a.sens = 2;
        a.grav = 1;
        a.keys = c.keys;
        Tick();
        // Set after the starting frame, so that idle gravity has not yet shrunk it and the
        // measured frame begins at exactly 0.4.
        a.val = 0.4f;
        for (auto k : c.held) engine::Input::Feed().SetKey(k, true);
        Tick(1, 0.1f);
        EXPECT_NEAR(input->GetAxis("Horizontal"), c.expected, 1e-4f);
        for (auto k : c.held) engine::Input::Feed().SetKey(k, false);
        // A control left alive would go on writing to "Horizontal" during the next case. The tick
        // after it lets the destruction take effect.
        engine::Destroy(a.gameObject());
        Tick();
    }
}

TEST_F(ControlsTest, ANamelessControlGoesAndAReversedRangeWritesNothing) {
    engine::LogCapture log;
    // Held through a Ref because the object is destroyed during the test; the Ref then tests
    // false, where a plain reference would dangle.
    engine::Ref<AxisController> nameless = &Make("Nameless").AddComponent<AxisController>();
    auto& reversed = Make("Reversed").AddComponent<AxisController>();
    reversed.axisName = "Horizontal";
    // The range is given as low, then high, so this one is reversed.
    reversed.range = {1, -1};
    reversed.sens = 2;
    reversed.keys = {KeyCode::RightArrow, KeyCode::LeftArrow};
    auto& reversedButton = Make("Reversed Button").AddComponent<AxisControllerUIButton>();
    reversedButton.axisName = "Vertical";
    reversedButton.range = {1, -1};
    Tick();
    EXPECT_FALSE(nameless) << "a nameless control removes itself";
    engine::Input::Feed().SetKey(KeyCode::RightArrow, true);
    Tick(3);
    // An id of -1 means that the name is unknown to the manager, which is stronger than an axis
    // resting at 0: the held key did not even create it.
    EXPECT_EQ(input->GetAxisId("Horizontal"), -1) << "never registered";
    EXPECT_EQ(input->GetAxisId("Vertical"), -1);
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "A reversed axis range"));
}

// ---- AxisControllerUIButton ----------------------------------------------------------------------

class ArrowButtonsTest : public ControlsTest {
  public:
    // Three arrow buttons work together: the driver owns the "Horizontal" axis, and its two
    // helpers supply the press and the speed. A helper's sens carries its direction, 2 for right
    // and -2 for left. The helpers have axis names of their own, and everything is wired before
    // the tick that starts them.
    void SetUp() override {
        ControlsTest::SetUp();
        driver = &Make("Arrows").AddComponent<AxisControllerUIButton>();
        driver->axisName = "Horizontal";
        right = &Make("Right").AddComponent<AxisControllerUIButton>();
        right->axisName = "Right Arrow";
        right->sens = 2;
        left = &Make("Left").AddComponent<AxisControllerUIButton>();
        left->axisName = "Left Arrow";
        left->sens = -2;
        driver->positive = right;
        driver->negative = left;
        Tick();
    }
    // Calls the handlers directly with an empty event, so no canvas or raycast is involved.
    void Press(AxisControllerUIButton* b, bool down) {
        engine::PointerEventData e;
        if (down)
            b->OnPointerDown(e);
        else
            b->OnPointerUp(e);
    }
    float Axis() { return input->GetAxis("Horizontal"); }
    AxisControllerUIButton *driver = nullptr, *right = nullptr, *left = nullptr;
};

TEST_F(ArrowButtonsTest, AHeldHelperStepsTheDriverByItsOwnSensAndThePositiveOneWins) {
    Press(left, true);
    // The left helper's sens sets the step: -2 * 0.1 = -0.2.
    Tick(1, 0.1f);
    EXPECT_NEAR(Axis(), -0.2f, 1e-5f);
    EXPECT_FLOAT_EQ(input->GetAxis("Left Arrow"), 0) << "a negative helper's own step does nothing";
    Press(right, true);
    // The right helper adds 0.2 to -0.2, giving 0. Had the left one won, the axis would read -0.4;
    // had they cancelled out, -0.2.
    Tick(1, 0.1f);
    EXPECT_NEAR(Axis(), 0, 1e-5f) << "both held: the positive one drives";
    // One second at 2 per second would reach 2, so the upper limit must hold it at 1.
    Tick(10, 0.1f);
    EXPECT_FLOAT_EQ(Axis(), 1) << "clamped to the range";
    Press(right, false);
    Press(left, false);
    Tick();
    EXPECT_FLOAT_EQ(Axis(), 0.5f) << "grav 1 halves it each frame";
}

TEST_F(ArrowButtonsTest, ADriverWithANegativeSensDoesNothing) {
    // The helper is held for 0.5 s, which would bring a working driver to 1, so a zero here means
    // that the driver's own sens blocked the step.
    driver->sens = -1;
    Press(right, true);
    Tick(5, 0.1f);
    EXPECT_FLOAT_EQ(Axis(), 0);
    EXPECT_FLOAT_EQ(driver->val, 0);
}

// ---- AxisControllerScrollbar ---------------------------------------------------------------------

TEST_F(ControlsTest, TheSliderMapsThroughItsDeadZoneAndTintsItsBackground) {
    const engine::Color zero(0.5f, 0.5f, 0.5f, 0.8f);
    struct Case {
        float deadZone, position, axis;
        engine::Color tint;
    };
    // Position 0.5 is the centre, and the distance from it is doubled before the dead zone is
    // taken off and the rest rescaled. At 0.3 that is -0.4, and (0.4 - 0.2) / (1 - 0.2) = 0.25,
    // negative to the left. At 0.55 the 0.1 lies inside the zone. Right tints towards red, left
    // towards blue, and weight 0.5 moves the grey 0.5 to 0.25 in red and green and 0.75 in blue;
    // alpha stays. Dead zones of 1 or more leave no travel, so they must give 0.
    const Case cases[] = {
        {0.2f, 0.55f, 0, zero},
        {0.2f, 1, 1, engine::Color(1, 0, 0, 0.8f)},
        {0.2f, 0.3f, -0.25f, engine::Color(0.25f, 0.25f, 0.75f, 0.8f)},  // blue with weight 0.5
        {0.2f, 0, -1, engine::Color(0, 0, 1, 0.8f)},
        {1, 0.9f, 0, zero},
        {1.5f, 0, 0, zero},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << "dead zone " << c.deadZone << " at " << c.position);
        // A new capture for each case, so warnings from an earlier slider are not counted.
        engine::LogCapture log;
        auto& o = Make("Slider");
        auto& child = engine::GameObject::Create("Background", o.transform());
        auto& image = child.AddComponent<engine::Image>();
        auto& s = o.AddComponent<AxisControllerScrollbar>();
        s.axis = "Horizontal";
        s.zeroColor = zero;
        s.deadZone = c.deadZone;
        Tick();
        ASSERT_EQ(s.bg.get(), &image) << "the first image below";
        s.HandleInput(c.position);
        // The repeated call shows that the result does not build up and that an oversized dead
        // zone warns once per slider.
        s.HandleInput(c.position);
        const float a = input->GetAxis("Horizontal");
        // With a dead zone of 1 the rescaling would divide by zero, which this would catch.
        EXPECT_TRUE(std::isfinite(a));
        EXPECT_NEAR(a, c.axis, 1e-5f);
        EXPECT_NEAR(image.color.r, c.tint.r, 1e-5f);
        EXPECT_NEAR(image.color.g, c.tint.g, 1e-5f);
        EXPECT_NEAR(image.color.b, c.tint.b, 1e-5f);
        EXPECT_NEAR(image.color.a, c.tint.a, 1e-5f);
        EXPECT_EQ(log.Count(engine::LogLevel::Warning), c.deadZone >= 1 ? 1 : 0)
            << "one warning, not one a call";
        engine::Destroy(o);
        Tick();
    }
}

}  // namespace
}  // namespace game
