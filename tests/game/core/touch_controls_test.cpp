/*
 * Tests the on-screen controls that turn finger drags and key presses into the Horizontal and
 * Vertical axes of the shared InputManager. The fixtures build a canvas, add the control to an
 * inactive object, configure it and activate it; a test then feeds pointer, touch or key input and
 * compares the axes once a frame has run. SwipeInput and SwipeLook2 clear their axes by the end of
 * the frame, so their drag values are read by a probe in LateUpdate, while SwipeLook and Joystick2
 * leave values standing that can be read afterwards. The fixtures hold raw pointers into the
 * current world, so a control has to be built before input is fed or those pointers are used.
 */
#include "game/core/touch_controls.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "engine/core/log.h"
#include "engine/data/registry.h"
#include "engine/platform/screen.h"
#include "engine/ui/canvas.h"
#include "tests/engine/ui/ui_support.h"
#include "tests/support/world_fixture.h"

namespace game {
namespace {

using engine::Vector2;
using Strings = std::vector<std::string>;

// Fetches the manager on each call, so no reference to it is carried over when NewCase changes the
// world.
Vector2 Axes() {
    auto& input = InputManager::Instance();
    return {input.GetAxis("Horizontal"), input.GetAxis("Vertical")};
}

// Reads the axes after every update of a frame, before the frame's end.
class AxisProbe : public engine::Behaviour {
  public:
    // Holds the values of the latest LateUpdate, so it still shows a drag after the axes
    // themselves have gone back to zero.
    Vector2 seen{0, 0};
    void LateUpdate() override { seen = Axes(); }
};

// Both a component and an IBlocker: the blocker lists take it directly, and SwipeLook can also
// find it through its game object.
class TestBlocker : public engine::Behaviour, public IBlocker {
  public:
    bool on = false;
    bool blocked() const override { return on; }
};

// Averages two opposite corners, which gives the middle whatever the pivot. Corners (200, 200) and
// (600, 600) give (400, 400).
Vector2 CentreOf(const engine::RectTransform& r) {
    const auto c = r.GetWorldCorners();
    return Vector2((c[0] + c[2]) * 0.5f);
}

class TouchControlsTest : public stash::testing::UITest {
  public:
    // A canvas scaled by `scale` and an element on it covering screen (200..600, 200..600).
    engine::RectTransform& MakeArea(float scale = 1) {
        // Offset and size are divided by the scale so that the canvas multiplies them back: at
        // scale 2 the rect starts at 100 and is 200 wide, which is again 200 to 600 on the screen.
        auto& canvas = MakeCanvas();
        canvas.gameObject().AddComponent<engine::CanvasScaler>().scaleFactor = scale;
        auto& area = MakeRect("Area", canvas.rectTransform(), {0, 0}, {0, 0}, {0, 0}, Vector2(200 / scale),
                              Vector2(400 / scale));
        area.gameObject().AddComponent<engine::Image>();
        probe = &Make("Probe").AddComponent<AxisProbe>();
        return area;
    }
    // Adds a control of type T to the area and returns it after its first frame. The setup
    // callback runs while the object is inactive, so fields such as axesToUse are in place before
    // the control registers its axes.
    template <class T>
    T& MakeControl(const std::function<void(T&)>& setup = {}, float scale = 1) {
        auto& area = MakeArea(scale);
        // Has to come before AddComponent; on an active object the control would be enabled with
        // its default fields, before setup could change them.
        area.gameObject().SetActive(false);
        auto& control = area.gameObject().AddComponent<T>();
        if (setup) setup(control);
        area.gameObject().SetActive(true);
        // Runs one frame so that the control's start-up work is done before a test feeds input.
        Tick();
        return control;
    }
    // Starts a table case in a new world, so axes and controls of the former case don't leak into
    // it. The probe pointer is cleared because it belongs to the former world; MakeArea sets it
    // again.
    void NewCase() {
        NewWorld();
        probe = nullptr;
    }
    AxisProbe* probe = nullptr;
};

// ---- drag surfaces -------------------------------------------------------------------------------

TEST_F(TouchControlsTest, DragSurfacesWriteTheFramesDragAndZeroAfterIt) {
    // Tells the loop which control to build, since a template argument can't be stored in a table
    // row.
    enum class Kind { SwipeInput, SwipeLook2 };
    struct Case {
        const char* name;
        Kind kind;
        TouchAxisControl::AxesToUse axes;
        bool invert;
        Strings registered;
        Vector2 inFrame;
    };
    using A = TouchAxisControl::AxesToUse;
    // The expected values come from a drag of (10, -4) with sens 2. SwipeInput negates x and keeps
    // the sign of y, giving (-20, -8), and inverting flips both to (20, 8). SwipeLook2 yields a
    // fifth of that here, (-4, -1.6). An axis left out by axesToUse is not registered and reads 0.
    const Case cases[] = {
        {"swipe", Kind::SwipeInput, A::Both, false, {"Horizontal", "Vertical"}, {-20, -8}},
        {"swipe inverted", Kind::SwipeInput, A::Both, true, {"Horizontal", "Vertical"}, {20, 8}},
        {"swipe, vertical only", Kind::SwipeInput, A::OnlyVertical, false, {"Vertical"}, {0, -8}},
        {"swipe look 2", Kind::SwipeLook2, A::Both, false, {"Horizontal", "Vertical"}, {-4, -1.6f}},
        {"swipe look 2, horizontal only",
         Kind::SwipeLook2,
         A::OnlyHorizontal,
         false,
         {"Horizontal"},
         {-4, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        NewCase();
        auto setup = [&](TouchAxisControl& t) {
            t.sens = 2;
            t.axesToUse = c.axes;
            t.invertX = t.invertY = c.invert;
        };
        if (c.kind == Kind::SwipeInput)
            MakeControl<SwipeInput>(setup);
        else
            MakeControl<SwipeLook2>(setup);
        EXPECT_EQ(InputManager::Instance().axes, c.registered);
        Press({300, 300});
        Move({310, 296});
        // The probe saw the drag during the frame; by the time Axes() is called on the next line,
        // the end of that frame has set the axes back to zero.
        stash::testing::ExpectNear(probe->seen, c.inFrame);
        stash::testing::ExpectNear(Axes(), {0, 0});
        // A second drag before the release, so that the release is checked on a surface that has
        // just been moving.
        Move({320, 292});
        Release();
        stash::testing::ExpectNear(Axes(), {0, 0});
        EXPECT_EQ(InputManager::Instance().axes, c.registered) << "the release writes no other axis";
    }
}

TEST_F(TouchControlsTest, ThePointerUpRaisesItsEventAndTheTogglesFlipWhateverTheirArgument) {
    int ups = 0;
    auto& swipe = MakeControl<SwipeInput>();
    swipe.onPointerUp.AddListener([&] { ++ups; });
    Press({300, 300});
    Release();
    EXPECT_EQ(ups, 1);

    // The lookup goes by string, so renaming either method without its registration fails here.
    // Exactly one match is expected for each name.
    for (const char* op : {"ToogleInvertX", "ToogleInvertY"})
        EXPECT_EQ(engine::TypeRegistry::FindOperations(swipe, op).size(), 1u) << op << " is bindable";
    // Both flags start out false. Passing true to one and false to the other turns both on, and
    // passing true to X again turns it off, so the argument plays no part.
    swipe.ToogleInvertX(true);
    swipe.ToogleInvertY(false);
    EXPECT_TRUE(swipe.invertX);
    EXPECT_TRUE(swipe.invertY);
    swipe.ToogleInvertX(true);
    EXPECT_FALSE(swipe.invertX);
}

TEST_F(TouchControlsTest, EachEnableRegistersFreshAxesAndDisablingWritesNothing) {
    auto& swipe = MakeControl<SwipeInput>();
    swipe.setEnabled(false);
    // Destroying the manager while the control is disabled throws its axis list away. The list
    // read below can therefore only come from the registration done on the second enable.
    engine::DestroyImmediate(InputManager::Instance().gameObject());
    swipe.setEnabled(true);
    EXPECT_EQ(InputManager::Instance().axes, (Strings{"Horizontal", "Vertical"}));

    // Disabled, its end-of-frame reset stops: what another writer put there stays.
    swipe.setEnabled(false);
    // Stands in for another writer. The value would be overwritten with 0 if the disabled control
    // still ran its end-of-frame reset.
    InputManager::Instance().SetAxis("Horizontal", 0.5f);
    Tick();
    EXPECT_FLOAT_EQ(InputManager::Instance().GetAxis("Horizontal"), 0.5f);
    // Enabled again, the control resumes its reset, and one frame is enough to replace the 0.5
    // with 0.
    swipe.setEnabled(true);
    Tick();
    EXPECT_FLOAT_EQ(InputManager::Instance().GetAxis("Horizontal"), 0);
}

// ---- SwipeLook -----------------------------------------------------------------------------------

struct Step {
    std::function<void()> feed;
    Vector2 axes;
    bool waiting;
};

class SwipeLookTest : public TouchControlsTest {
  public:
    // The zone is the area: screen (200..600, 200..600) at any canvas scale.
    SwipeLook& MakeLook(float scale = 1, const std::function<void(SwipeLook&)>& setup = {}) {
        return MakeControl<SwipeLook>(
            [&](SwipeLook& look) {
                // The zone is set during setup, while the object is still inactive; a SwipeLook
                // without one logs an error and writes nothing.
                look.zone = &look.rectTransform();
                if (setup) setup(look);
            },
            scale);
    }
    // Returns the action instead of running it, because the steps are listed first and played
    // later. The captures are by value, as the parameters are gone by the time the action runs.
    static std::function<void()> Land(Vector2 at, int finger = 0) {
        return [=] { engine::Input::Feed().BeginTouch(finger, at); };
    }
    static std::function<void()> To(Vector2 at, int finger = 0) {
        return [=] { engine::Input::Feed().MoveTouch(finger, at); };
    }
    static std::function<void()> Lift(int finger = 0) {
        return [=] { engine::Input::Feed().EndTouch(finger); };
    }
    static std::function<void()> Cancel(int finger = 0) {
        return [=] { engine::Input::Feed().CancelTouch(finger); };
    }
    // Feeds nothing, so a finger that is down stays where it is for a frame.
    static std::function<void()> Hold() {
        return [] {};
    }
    // Feeds a step, runs one frame and then compares. The control keeps its state between calls,
    // so a test can split one touch over several calls; the frame number in the trace starts at 1
    // again each time.
    void Play(SwipeLook& look, const std::vector<Step>& steps) {
        for (size_t i = 0; i < steps.size(); ++i) {
            SCOPED_TRACE("frame " + std::to_string(i + 1));
            steps[i].feed();
            Tick();
            stash::testing::ExpectNear(Axes(), steps[i].axes);
            EXPECT_EQ(look.waitingForTouch, steps[i].waiting);
        }
    }
};

TEST_F(SwipeLookTest, FollowsOneFingerThatLandedInsideFrameByFrame) {
    struct Case {
        const char* name;
        std::vector<Step> steps;
    };
    // At the default sensitivity a step's axes are its movement with x negated: going from (310,
    // 300) to (320, 305) gives (-10, 5). A finger is chosen by where it lands, so one that starts
    // outside, or lands while another is followed, has to be lifted and land again before it can
    // count.
    const Case cases[] = {
        {"taken, armed, dragged, lifted",
         {{Land({300, 300}), {0, 0}, false},
          {To({310, 300}), {0, 0}, false},  // the first moving frame only arms
          {To({320, 305}), {-10, 5}, false},
          {Hold(), {0, 0}, false},  // a still frame drags by nothing
          {To({330, 300}), {-10, -5}, false},
          {Lift(), {0, 0}, true}}},
        {"a finger landing outside is never taken, even moving in",
         {{Land({100, 100}), {0, 0}, true},
          {To({300, 300}), {0, 0}, true},
          {To({310, 300}), {0, 0}, true},
          {To({330, 300}), {0, 0}, true}}},
        {"a second finger is ignored, and not taken later",
         {{Land({300, 300}), {0, 0}, false},
          {Land({400, 400}, 1), {0, 0}, false},
          {To({310, 300}), {0, 0}, false},
          {To({320, 300}), {-10, 0}, false},
          {Lift(), {0, 0}, true},
          {To({410, 400}, 1), {0, 0}, true},
          {To({420, 400}, 1), {0, 0}, true}}},
        {"leaving the zone resets",
         {{Land({300, 300}), {0, 0}, false},
          {To({310, 300}), {0, 0}, false},
          {To({350, 300}), {-40, 0}, false},
          {To({650, 300}), {0, 0}, true},
          {To({500, 300}), {0, 0}, true}}},
        {"a cancelled touch still counts; it vanishes the frame after",
         {{Land({300, 300}), {0, 0}, false},
          {To({310, 300}), {0, 0}, false},
          {To({320, 300}), {-10, 0}, false},
          {Cancel(), {0, 0}, false},
          {Hold(), {0, 0}, true}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        NewCase();
        Play(MakeLook(), c.steps);
    }
}

TEST_F(SwipeLookTest, TheZoneIsStrictOnEverySideUnderAScaledCanvas) {
    // At scale 2 the rect measures 200 units but covers 400 pixels. A test against unscaled units
    // would get points such as (599.5, 300) wrong. Points exactly on an edge count as outside.
    auto& look = MakeLook(2);
    struct Point {
        Vector2 p;
        bool inside;
    };
    const Point points[] = {{{200, 300}, false}, {{200.5f, 300}, true}, {{599.5f, 300}, true},
                            {{600, 300}, false}, {{300, 200}, false},   {{300, 200.5f}, true},
                            {{300, 600}, false}, {{300, 599.5f}, true}};
    for (const Point& p : points)
        EXPECT_EQ(look.InZone(p.p), p.inside) << "(" << p.p.x << ", " << p.p.y << ")";
}

TEST_F(SwipeLookTest, ABlockedDragKeepsTheValuesAndLogsTheBlockerAndDestroyedBlockersAreSkipped) {
    engine::LogCapture log;
    TestBlocker* blocker = nullptr;
    auto& look = MakeLook(1, [&](SwipeLook& l) {
        l.useBlockers = true;
        // This blocker is switched on and then destroyed, leaving its entry in the list. If the
        // entry were still asked, the drags below would be blocked.
        auto& gone = Make("Gone").AddComponent<TestBlocker>();
        gone.on = true;
        l.blockers.emplace_back(&gone);
        engine::DestroyImmediate(gone.gameObject());
        // Found on its object at start, after the entry placed directly.
        blocker = &Make("Button").AddComponent<TestBlocker>();
        l.blockersObjects.emplace_back(&blocker->gameObject());
        // An object without a blocker component adds no entry, which is why the list holds two:
        // the destroyed one at index 0 and the button's at index 1.
        l.blockersObjects.emplace_back(&Make("No Blocker"));
    });
    ASSERT_EQ(look.blockers.size(), 2u);
    Play(look, {{Land({300, 300}), {0, 0}, false},
                {To({310, 300}), {0, 0}, false},
                {To({320, 310}), {-10, 10}, false}});
    EXPECT_TRUE(log.Messages(engine::LogLevel::Error).empty()) << "the destroyed blocker is skipped";
    blocker->on = true;
    // Unblocked, the first move would write (-20, -10). Instead the (-10, 10) of the last free
    // frame stays, and each blocked drag logs one line with the blocker's index, 1.
    Play(look, {{To({340, 300}), {-10, 10}, false}, {To({360, 300}), {-10, 10}, false}});
    EXPECT_EQ(log.Messages(engine::LogLevel::Error), (Strings{"Blocked by 1", "Blocked by 1"}));
    // A reset is no drag: it zeroes even while blocked.
    Play(look, {{Lift(), {0, 0}, true}});
}

TEST_F(SwipeLookTest, ItsReadOutSaysWhatItIsDoing) {
    auto& look = MakeLook();
    auto& label = MakeRect("Info", look.rectTransform()).gameObject().AddComponent<engine::Text>();
    look.lblInfo = &label;
    // The label is assigned after MakeLook has run its first frame, so another frame is needed
    // before it shows any text.
    Tick();
    EXPECT_EQ(label.text(), "0 touches True | ");
    Play(look, {{Land({300, 300}), {0, 0}, false}});
    EXPECT_EQ(label.text(), "Found touch (300.0, 300.0) 0 (300.0, 300.0) 0 | ");
    // The first moving frame only arms, so the axes stay at 0 although the finger jumped 30
    // pixels; the jump goes to debugInfo all the same.
    Play(look, {{To({330, 300}), {0, 0}, false}});
    EXPECT_EQ(look.debugInfo, "(30.0, 0.0) | 0") << "a jump over 20 pixels is noted";
    // The label shows the raw movement, (5, 1), while the axis carries x negated.
    Play(look, {{To({335, 301}), {-5, 1}, false}});
    EXPECT_EQ(label.text(), "(5.0, 1.0)");
    // The finger that lands outside is counted as a touch but not taken. The note about the jump
    // survives the reset and is appended to the waiting text.
    Play(look, {{Lift(), {0, 0}, true}, {Land({100, 100}), {0, 0}, true}});
    EXPECT_EQ(label.text(), "Waiting touches 1 | (30.0, 0.0) | 0");
}

TEST_F(SwipeLookTest, WithoutAZoneItLogsOnceAndWritesNothing) {
    engine::LogCapture log;
    MakeControl<SwipeLook>();
    // A marker value: any write by the control, even a reset to zero, would replace it.
    InputManager::Instance().SetAxis("Horizontal", 0.25f);
    Press({300, 300});
    Move({310, 300});
    Move({320, 300});
    Release();
    EXPECT_FLOAT_EQ(Axes().x, 0.25f);
    EXPECT_EQ(log.Messages(engine::LogLevel::Error).size(), 1u);
}

// ---- Joystick2 -----------------------------------------------------------------------------------

// The stick's area is a 400-unit square with a centred pivot whose lower-left corner is at
// screen (200, 200); the ring and knob are centred children.
class Joystick2Test : public TouchControlsTest {
  public:
    Joystick2& MakeStick(float scale = 1, const std::function<void(Joystick2&)>& setup = {},
                         Vector2 knobSize = {100, 100}) {
        auto& canvas = MakeCanvas();
        auto& scaler = canvas.gameObject().AddComponent<engine::CanvasScaler>();
        scaler.scaleFactor = scale;
        // Applies the scale by hand, so that it is in force before the stick is activated and
        // works out its radius in pixels.
        scaler.Handle();
        auto& area = MakeRect("Stick", canvas.rectTransform(), {0, 0}, {0, 0}, {0.5f, 0.5f},
                              Vector2(400 / scale), Vector2(400 / scale));
        area.gameObject().AddComponent<engine::Image>();
        ring = &MakeRect("Ring", area, {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {200, 200});
        knob = &MakeRect("Knob", area, {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, knobSize);
        // The stick is added while the area is inactive, so border, joystick and whatever setup
        // changes are in place when it is enabled.
        area.gameObject().SetActive(false);
        auto& stick = area.gameObject().AddComponent<Joystick2>();
        stick.border = ring;
        stick.joystick = knob;
        if (setup) setup(stick);
        area.gameObject().SetActive(true);
        probe = &Make("Probe").AddComponent<AxisProbe>();
        Tick();
        return stick;
    }
    engine::RectTransform* ring = nullptr;
    engine::RectTransform* knob = nullptr;
};

TEST_F(Joystick2Test, ADragBeyondTheRadiusWritesFullDeflectionWithTheKnobOnTheCircle) {
    auto& stick = MakeStick();
    // The radius follows the knob's size of 100 and not the ring's; the ring is then sized to
    // twice the radius.
    EXPECT_FLOAT_EQ(stick.radius, 100);
    EXPECT_EQ(ring->sizeDelta(), Vector2(200, 200));
    Press({300, 300});
    stash::testing::ExpectNear(CentreOf(*ring), {300, 300});
    stash::testing::ExpectNear(CentreOf(*knob), {300, 300});
    EXPECT_TRUE(stick.isPressed);
    // The offset (150, 50) over the radius 100 is (1.5, 0.5), and each axis is clamped on its own
    // to give (1, 0.5). The knob is limited differently: it keeps the direction and stops 100
    // pixels out, at about (394.9, 331.6).
    Move({450, 350});
    stash::testing::ExpectNear(Axes(), {1, 0.5f});
    const Vector2 along = engine::Normalized(Vector2(150, 50)) * 100.0f;
    stash::testing::ExpectNear(CentreOf(*knob), Vector2(300, 300) + along);
    stash::testing::ExpectNear(CentreOf(*ring), {300, 300});
    // Inside the circle nothing is clamped: (-20, 40) over 100 gives (-0.2, 0.4).
    Move({300 - 20, 300 + 40});
    stash::testing::ExpectNear(Axes(), {-0.2f, 0.4f});
    Release();
    stash::testing::ExpectNear(Axes(), {0, 0});
    EXPECT_FALSE(stick.isPressed);
    stash::testing::ExpectNear(ring->anchoredPosition(), stick.borderHome);
    stash::testing::ExpectNear(knob->anchoredPosition(), stick.knobHome);
}

TEST_F(Joystick2Test, UnderACanvasScaledBy2TheRadiusDoublesAndTheStickCentresUnderTheFinger) {
    auto& stick = MakeStick(2);
    EXPECT_FLOAT_EQ(stick.canvasScale, 2);
    EXPECT_FLOAT_EQ(stick.radius, 200);
    // Well away from the area's middle at (400, 400), so the ring and knob must really move to the
    // finger.
    Press({250, 500});
    stash::testing::ExpectNear(CentreOf(*ring), {250, 500});
    stash::testing::ExpectNear(CentreOf(*knob), {250, 500});
    // The offset (100, -300) over the doubled radius of 200 is (0.5, -1.5), clamped to (0.5, -1).
    // The knob stops 200 pixels out, at about (313.2, 310.3).
    Move({350, 500 - 300});
    stash::testing::ExpectNear(Axes(), {0.5f, -1});
    stash::testing::ExpectNear(CentreOf(*knob),
                               Vector2(250, 500) + engine::Normalized(Vector2(100, -300)) * 200.0f);
}

TEST_F(Joystick2Test, TheSizeTypesSetTheRadius) {
    struct Case {
        const char* name;
        Joystick2::SizeType type;
        Vector2 knobSize;
        float size;
    };
    // The mean in the automatic case is the geometric one: the square root of 1080 * 1920 is 1440,
    // and a tenth of it is 144. An arithmetic mean would give 150.
    const Case cases[] = {
        {"current: the knob's smaller side", Joystick2::SizeType::current, {100, 60}, 60},
        {"auto: a tenth of the screen's mean side", Joystick2::SizeType::autoSize, {100, 100}, 144},
        {"set", Joystick2::SizeType::set, {100, 100}, 80},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        NewCase();
        // Set before the stick is built, because the automatic size is taken from the screen while
        // the stick starts up.
        engine::Screen::SetResolution(1080, 1920);
        auto& stick = MakeStick(
            1,
            [&](Joystick2& s) {
                s.sizeType = c.type;
                // Given in each case, but kept only by the set type; the other two replace it with
                // the size they work out.
                s.size = 80;
            },
            c.knobSize);
        EXPECT_FLOAT_EQ(stick.size, c.size);
        EXPECT_FLOAT_EQ(stick.radius, c.size);
        EXPECT_EQ(ring->sizeDelta(), Vector2(2 * c.size, 2 * c.size));
        EXPECT_EQ(knob->sizeDelta(), Vector2(c.size, c.size));
    }
}

TEST_F(Joystick2Test, HeldKeysWriteTheirValueTimesTheSensitivityAndZeroOnRelease) {
    MakeStick(1, [](Joystick2& s) { s.sens = 0.5f; });
    engine::Input::Feed().SetKey(engine::KeyCode::RightArrow, true);
    Tick();
    stash::testing::ExpectNear(probe->seen, {0.5f, 0});
    // A second frame with the key still down shows that the value is held, neither added up nor
    // dropped.
    Tick();
    stash::testing::ExpectNear(Axes(), {0.5f, 0});
    // Swapping the keys within one frame must clear the horizontal axis and write the vertical one
    // together: S counts as -1, times 0.5.
    engine::Input::Feed().SetKey(engine::KeyCode::RightArrow, false);
    engine::Input::Feed().SetKey(engine::KeyCode::S, true);
    Tick();
    stash::testing::ExpectNear(Axes(), {0, -0.5f});
    engine::Input::Feed().SetKey(engine::KeyCode::S, false);
    Tick();
    stash::testing::ExpectNear(Axes(), {0, 0});
}

TEST_F(Joystick2Test, WithOnlyVerticalNoHorizontalAxisIsRegisteredOrWritten) {
    MakeStick(1, [](Joystick2& s) { s.axesToUse = Joystick2::AxesToUse::OnlyVertical; });
    EXPECT_EQ(InputManager::Instance().axes, Strings{"Vertical"});
    Press({300, 300});
    // The offset (100, 50) would give (1, 0.5) with both axes in use; here the horizontal part is
    // dropped.
    Move({400, 350});
    stash::testing::ExpectNear(Axes(), {0, 0.5f});
    Release();
    engine::Input::Feed().SetKey(engine::KeyCode::RightArrow, true);
    Tick();
    EXPECT_EQ(InputManager::Instance().axes, Strings{"Vertical"});
}

TEST_F(Joystick2Test, ABlockedBlockerZeroesDragsAndKeys) {
    TestBlocker* blocker = nullptr;
    MakeStick(1, [&](Joystick2& s) {
        auto& gone = Make("Gone").AddComponent<TestBlocker>();
        gone.on = true;
        s.blockers.emplace_back(&gone);
        engine::DestroyImmediate(gone.gameObject());
        blocker = &Make("Button").AddComponent<TestBlocker>();
        s.blockers.emplace_back(blocker);
    });
    Press({300, 300});
    Move({400, 350});
    stash::testing::ExpectNear(Axes(), {1, 0.5f});  // the destroyed blocker is skipped
    blocker->on = true;
    // Would give (0.5, -0.5) unblocked. A blocked stick writes zeros, whereas a blocked SwipeLook
    // keeps its last values.
    Move({350, 250});
    stash::testing::ExpectNear(Axes(), {0, 0});
    Release();
    engine::Input::Feed().SetKey(engine::KeyCode::LeftArrow, true);
    Tick(2);
    stash::testing::ExpectNear(Axes(), {0, 0});
    // The arrow has been down all along, so the value returns on the next frame without a new key
    // press.
    blocker->on = false;
    Tick();
    stash::testing::ExpectNear(Axes(), {-1, 0});
}

TEST_F(Joystick2Test, AZeroRadiusWritesFiniteZerosWithOneErrorLine) {
    engine::LogCapture log;
    // A knob of size 0 makes the radius 0, and dividing a drag by it would give infinities or NaN.
    // The error is logged while the stick is set up, and the drag below adds no second one.
    auto& stick = MakeStick(1, {}, {0, 0});
    EXPECT_EQ(log.Messages(engine::LogLevel::Error).size(), 1u);
    Press({300, 300});
    // Put in after the press, so the zeros read below prove that the drag wrote them and did not
    // merely skip the axes.
    InputManager::Instance().SetAxis("Horizontal", 0.7f);
    Move({400, 350});
    EXPECT_EQ(Axes(), Vector2(0, 0));
    stash::testing::ExpectNear(CentreOf(*knob), {300, 300});
    Release();
    EXPECT_TRUE(std::isfinite(stick.radius));
    EXPECT_EQ(log.Messages(engine::LogLevel::Error).size(), 1u);
}

TEST_F(Joystick2Test, WithoutARingOrKnobItLogsOnceAndWritesNothing) {
    engine::LogCapture log;
    MakeStick(1, [](Joystick2& s) { s.border = nullptr; });
    // Has to survive the press, the drag and the release, since a stick lacking one of its parts
    // writes neither values nor resets.
    InputManager::Instance().SetAxis("Horizontal", 0.25f);
    Press({300, 300});
    Move({400, 300});
    Release();
    EXPECT_FLOAT_EQ(Axes().x, 0.25f);
    EXPECT_EQ(log.Messages(engine::LogLevel::Error).size(), 1u);
}

TEST_F(Joystick2Test, HiddenPartsShowOnlyWhilePressedAndADisabledStickForgetsItsPress) {
    auto& stick = MakeStick(1, [](Joystick2& s) { s.hide = true; });
    EXPECT_FALSE(ring->gameObject().activeSelf());
    EXPECT_FALSE(knob->gameObject().activeSelf());
    Press({300, 300});
    EXPECT_TRUE(ring->gameObject().activeSelf());
    EXPECT_TRUE(knob->gameObject().activeSelf());
    Move({400, 300});
    stash::testing::ExpectNear(Axes(), {1, 0});

    // Disabled while pressed: the release never comes, and disabling writes nothing.
    stick.setEnabled(false);
    EXPECT_FALSE(stick.isPressed);
    EXPECT_FALSE(ring->gameObject().activeSelf());
    stash::testing::ExpectNear(knob->anchoredPosition(), stick.knobHome);
    // The stick has already forgotten the press, so this late release leaves the 1 of the last
    // drag on the axis.
    Release();
    stash::testing::ExpectNear(Axes(), {1, 0});
    // Once enabled, an unpressed stick with no key held writes zeros on its next frame, which
    // clears the leftover value.
    stick.setEnabled(true);
    Tick();
    stash::testing::ExpectNear(Axes(), {0, 0});
}

}  // namespace
}  // namespace game
