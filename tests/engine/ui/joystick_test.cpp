/*
 * Drives an on-screen joystick with press, move and release gestures and checks its input, its
 * direction and where its handle sits. MakeStick builds the parts on a canvas scaled by 2, so
 * gestures are in pixels while handle positions are in canvas units, half as many. Input is the
 * finger's offset from the background's centre divided by the radius; direction is that input
 * after optional snapping. A derived stick checks that the start and pointer steps can be
 * extended.
 */
#include "engine/ui/joystick.h"

#include <gtest/gtest.h>

#include <cmath>

#include "ui_support.h"

namespace stash::testing {
namespace {

using engine::AxisOptions;
using engine::Joystick;
using engine::RectTransform;

// A stick that moves its background to where the finger lands and back on release.
class FloatingStick : public Joystick {
  public:
    // Remembers the resting place that OnPointerUp returns to, so background must be assigned
    // before the component starts.
    void Start() override {
        Joystick::Start();
        home = background->anchoredPosition();
    }
    void OnPointerDown(engine::PointerEventData& e) override {
        // Moves the background before the base handles the press, so that an offset measured from
        // its centre starts at zero rather than at the distance from the resting place.
        background->setAnchoredPosition(ScreenPointToAnchoredPosition(e.position));
        Joystick::OnPointerDown(e);
    }
    void OnPointerUp(engine::PointerEventData& e) override {
        background->setAnchoredPosition(home);
        Joystick::OnPointerUp(e);
    }
    Vector2 home{0, 0};
};

Vector2 CentreOf(const RectTransform& r) {
    // Corners 0 and 2 are diagonal opposites, so their mean is the centre whatever the pivot is.
    const auto c = r.GetWorldCorners();
    return Vector2((c[0] + c[2]) * 0.5f);
}

// On a canvas scaled by 2: the stick covers screen (0..600, 0..600), its 200-unit background is
// 400 pixels across, centred at (300, 300), so its radius is 200 pixels.
class JoystickTest : public UITest {
  public:
    template <class T = Joystick>
    T& MakeStick() {
        auto& canvas = MakeCanvas();
        canvas.gameObject().AddComponent<engine::CanvasScaler>().scaleFactor = 2;
        auto& area = MakeRect("Stick", canvas.rectTransform(), {0, 0}, {0, 0}, {0, 0}, {0, 0}, {300, 300});
        // Gives the area a graphic that pointers can hit; a bare rect would receive no press.
        area.gameObject().AddComponent<engine::Image>();
        auto& stick = area.gameObject().AddComponent<T>();
        background =
            &MakeRect("Background", area, {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {200, 200});
        handle = &MakeRect("Handle", *background, {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {50, 50});
        // Both pointers are set before the Tick below, the frame in which the stick starts and the
        // canvas takes on its scale.
        stick.background = background;
        stick.handle = handle;
        Tick();
        return stick;
    }
    RectTransform* background = nullptr;
    RectTransform* handle = nullptr;
    const Vector2 centre{300, 300};
};

TEST_F(JoystickTest, AxisOptions) {
    struct Case {
        AxisOptions axes;
        Vector2 direction, handle;
    };
    // The offset (100, 150) over the radius of 200 pixels gives (0.5, 0.75), which is shorter than
    // 1 and so not cut. The handle moves by that share of the radius of 100 units; an axis that is
    // switched off reads 0 and keeps the handle on its line.
    const std::vector<Case> cases = {
        {AxisOptions::Both, {0.5f, 0.75f}, {50, 75}},
        {AxisOptions::Horizontal, {0.5f, 0}, {50, 0}},
        {AxisOptions::Vertical, {0, 0.75f}, {0, 75}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(engine::EnumToString(c.axes));
        NewWorld();
        auto& stick = MakeStick();
        stick.axisOptions = c.axes;
        Press(centre);
        Move(centre + Vector2(100, 150));
        ExpectNear(stick.Direction(), c.direction);
        ExpectNear(handle->anchoredPosition(), c.handle);
        Release();
        ExpectNear(stick.Direction(), {0, 0});
        ExpectNear(handle->anchoredPosition(), {0, 0});
    }
}

TEST_F(JoystickTest, DeadZoneRimAndSnapping) {
    // A point exactly on the rim, with the angle counted clockwise from straight up, so the
    // resulting input has length 1.
    auto degrees = [](float fromUp) {
        const float r = fromUp * engine::Deg2Rad;
        return Vector2(200 * std::sin(r), 200 * std::cos(r));
    };
    struct Case {
        const char* name;
        float deadZone, handleRange;
        AxisOptions axes;
        bool snap;
        Vector2 offset;  // from the centre, in pixels
        Vector2 input, direction, handle;
    };
    // Offsets become input as in (40, 30) / 200 = (0.2, 0.15), whose length of 0.25 is under a
    // dead zone of 0.3. Past the zone the input is not rescaled. (300, 400) has length 2.5 and is
    // cut to (0.6, 0.8); a handle range of 0.5 then gives 0.6 * 100 * 0.5 = 30. Snapping changes
    // only the direction, so input and handle keep their finer values.
    const std::vector<Case> cases = {
        {"inside the dead zone", 0.3f, 1, AxisOptions::Both, false, {40, 30}, {0, 0}, {0, 0}, {0, 0}},
        {"past the dead zone, unchanged",
         0.3f,
         1,
         AxisOptions::Both,
         false,
         {60, 80},
         {0.3f, 0.4f},
         {0.3f, 0.4f},
         {30, 40}},
        {"beyond the rim, cut back", 0, 1, AxisOptions::Both, false, {300, 0}, {1, 0}, {1, 0}, {100, 0}},
        {"beyond the rim on a diagonal, a shorter handle",
         0,
         0.5f,
         AxisOptions::Both,
         false,
         {300, 400},
         {0.6f, 0.8f},
         {0.6f, 0.8f},
         {30, 40}},
        {"30 degrees from up snaps to both",
         0,
         1,
         AxisOptions::Both,
         true,
         degrees(30),
         {0.5f, 0.8660f},
         {1, 1},
         {50, 86.60f}},
        {"10 degrees from up snaps up",
         0,
         1,
         AxisOptions::Both,
         true,
         degrees(10),
         {0.1736f, 0.9848f},
         {0, 1},
         {17.36f, 98.48f}},
        {"80 degrees from up snaps right",
         0,
         1,
         AxisOptions::Both,
         true,
         degrees(80),
         {0.9848f, 0.1736f},
         {1, 0},
         {98.48f, 17.36f}},
        {"160 degrees from up, left of down, snaps down",
         0,
         1,
         AxisOptions::Both,
         true,
         degrees(-160),
         {-0.3420f, -0.9397f},
         {0, -1},
         {-34.20f, -93.97f}},
        {"one axis snaps to its sign",
         0,
         1,
         AxisOptions::Horizontal,
         true,
         {-80, 50},
         {-0.4f, 0},
         {-1, 0},
         {-40, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        NewWorld();
        auto& stick = MakeStick();
        stick.deadZone = c.deadZone;
        stick.handleRange = c.handleRange;
        stick.axisOptions = c.axes;
        stick.snapX = stick.snapY = c.snap;
        Press(centre);
        Move(centre + c.offset);
        ExpectNear(stick.input(), c.input, 1e-3f);
        ExpectNear(stick.Direction(), c.direction, 1e-3f);
        EXPECT_FLOAT_EQ(stick.Horizontal(), stick.Direction().x);
        // A wider tolerance, because handle positions are 100 times the input and are written with
        // two decimals.
        ExpectNear(handle->anchoredPosition(), c.handle, 1e-2f);
        Release();
    }
}

TEST_F(JoystickTest, DisabledMidDragKeepsItsLastInput) {
    auto& stick = MakeStick();
    Press(centre);
    Move(centre + Vector2(100, 0));
    stick.setEnabled(false);
    // Would read -0.75 if the stick still listened.
    Move(centre + Vector2(-150, 0));
    ExpectNear(stick.input(), {0.5f, 0});
    Release();
    EXPECT_TRUE(Near(stick.input(), {0.5f, 0})) << "the release goes to a disabled stick no more";
}

TEST_F(JoystickTest, ADerivedStickMovesItsBackgroundToThePress) {
    auto& stick = MakeStick<FloatingStick>();
    ExpectNear(CentreOf(*background), centre);
    // The background's anchor is the area's centre, (150, 150) in units, and the press is at (50,
    // 40) units, so its anchored position has to become (-100, -110).
    Press({100, 80});
    EXPECT_TRUE(Near(CentreOf(*background), {100, 80})) << "centred under the finger on the scaled canvas";
    ExpectNear(stick.input(), {0, 0});
    // An offset of (120, 160) from the new centre has length 200 and lands exactly on the rim.
    Move({100 + 120, 80 + 160});
    ExpectNear(stick.input(), {0.6f, 0.8f});
    ExpectNear(handle->anchoredPosition(), {60, 80});
    Release();
    ExpectNear(CentreOf(*background), centre);
    ExpectNear(stick.input(), {0, 0});
}

}  // namespace
}  // namespace stash::testing
