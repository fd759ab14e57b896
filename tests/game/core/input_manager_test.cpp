/*
 * Checks a store of named axes and buttons, and the on-screen stick that writes its axes. Axis
 * writes can be read at once, while button reports show from the next frame, with down and up
 * lasting one frame each. The manager tests set the name lists on an inactive object and then
 * activate it; writes to unregistered names are dropped. The stick tests build a stick on a scaled
 * canvas, simulate press, move and release, and read the result back through the manager, so they
 * cover the whole path from pointer to axis value.
 */
#include "game/core/input_manager.h"

#include <gtest/gtest.h>

#include <functional>

#include "engine/data/registry.h"
#include "engine/ui/canvas.h"
#include "game/core/floating_joystick.h"
#include "tests/engine/ui/ui_support.h"
#include "tests/support/world_fixture.h"

namespace game {
namespace {

using engine::Vector2;
using Strings = std::vector<std::string>;

// Reports a script of button states for "Fire", one list per frame, and records what it reads
// of the button in the same frames.
class ButtonScript : public engine::Behaviour {
  public:
    // Entry 0 belongs to the first Update; an empty entry, or a frame past the end, reports
    // nothing.
    std::vector<std::vector<bool>> reports;
    // One string per Update, with H for held, D for down, U for up and a dash for each that is
    // false.
    std::vector<std::string> seen;
    void Update() override {
        // The reads come before this frame's reports, so each string shows only what earlier
        // frames reported.
        auto& input = InputManager::Instance();
        std::string s;
        s += input.GetButton("Fire") ? 'H' : '-';
        s += input.GetButtonDown("Fire") ? 'D' : '-';
        s += input.GetButtonUp("Fire") ? 'U' : '-';
        seen.push_back(s);
        // This frame's string is already in the list, so the first Update gets index 0.
        const size_t frame = seen.size() - 1;
        if (frame < reports.size())
            for (bool pressed : reports[frame]) input.SetButton("Fire", pressed);
    }
};

class InputManagerTest : public stash::testing::WorldTest {
  public:
    // A manager whose designer lists are set before it wakes.
    InputManager& Manager(Strings axes, Strings buttons, const std::string& name = "InputManager") {
        auto& o = engine::GameObject::Create(name);
        // The component must not wake on being added, or it would do so with empty lists;
        // activating the object at the end wakes it with the names in place.
        o.SetActive(false);
        auto& m = o.AddComponent<InputManager>();
        m.axes = std::move(axes);
        m.buttons = std::move(buttons);
        o.SetActive(true);
        return m;
    }
};

TEST_F(InputManagerTest, ButtonReportsShowOneFrameLateAndEdgesLastOneFrame) {
    struct Case {
        const char* name;
        std::vector<std::vector<bool>> reports;  // per frame, from frame 1
        Strings seen;                            // held, down, up as read in frames 1..n
    };
    // A report made in frame n is read in frame n+1. In the release case the press of frame 1
    // reads "HD-" in frame 2, the silent frame 2 leaves "H--" in frame 3, and the release of frame
    // 3 reads "--U" in frame 4 and "---" in frame 5.
    const Case cases[] = {
        {"a press is held from the next frame and down in it only",
         {{true}, {true}, {true}},
         {"---", "HD-", "H--", "H--", "H--"}},
        {"a press and a release in one frame count as a press",
         {{true, false}, {false, true}},
         {"---", "HD-", "H--", "H--"}},
        {"no report keeps the button held", {{true}}, {"---", "HD-", "H--", "H--", "H--"}},
        {"a release is up for one frame", {{true}, {}, {false}}, {"---", "HD-", "H--", "--U", "---", "---"}},
        {"a release and a press again", {{true}, {false}, {true}}, {"---", "HD-", "--U", "HD-", "H--"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new scene for each case drops the previous manager and script, so no held button
        // carries over.
        engine::SceneManager::CreateScene("buttons");
        Manager({}, {"Fire"});
        auto& script = engine::GameObject::Create("Script").AddComponent<ButtonScript>();
        script.reports = c.reports;
        // One frame per expected string, so both lists have the same length when compared.
        Tick(int(c.seen.size()));
        EXPECT_EQ(script.seen, c.seen);
    }
}

// Only a reported release ends a hold. Once the writer is gone nobody reports, so the button stays
// held through five more frames, while its down edge has long passed.
TEST_F(InputManagerTest, AButtonStaysHeldWhenItsWriterIsDestroyed) {
    auto& input = Manager({}, {"Fire"});
    auto& writer = engine::GameObject::Create("Writer").AddComponent<ButtonScript>();
    writer.reports = {{true}, {true}};
    Tick(2);
    engine::Destroy(writer.gameObject());
    Tick(5);
    EXPECT_TRUE(input.GetButton("Fire"));
    EXPECT_FALSE(input.GetButtonDown("Fire"));
}

TEST_F(InputManagerTest, AxisWritesReadsAndSwitches) {
    auto& input = Manager({"Horizontal", "Vertical"}, {"Fire"});
    input.SetAxis("Horizontal", 0.5f);
    input.SetAxis("Nobody", 1);
    EXPECT_FLOAT_EQ(input.GetAxis("Horizontal"), 0.5f) << "at once";
    EXPECT_FLOAT_EQ(input.GetAxis(0), 0.5f);
    // An id is the position of the name in the axes list, matched by case, with -1 for no match.
    EXPECT_EQ(input.GetAxisId("Vertical"), 1);
    EXPECT_EQ(input.GetAxisId("vertical"), -1);
    // With two axes the valid ids are 0 and 1; the ids just outside that range read as 0 and do
    // not fail.
    for (int id : {-1, 2}) EXPECT_FLOAT_EQ(input.GetAxis(id), 0) << id;
    EXPECT_FLOAT_EQ(input.GetAxis("Nobody"), 0);
    EXPECT_EQ(input.axes.size(), 2u) << "writes never register";
    Tick(3);
    EXPECT_FLOAT_EQ(input.GetAxis("Horizontal"), 0.5f) << "axes are not reset per frame";

    input.SetAxisState("Horizontal", false);
    // Disabling twice must list the name once, so that a single enable is enough to make the axis
    // writable again.
    input.SetAxisState("Horizontal", false);
    EXPECT_EQ(input.disabledAxes, (Strings{"Horizontal"}));
    input.SetAxis("Horizontal", 1);
    EXPECT_FLOAT_EQ(input.GetAxis("Horizontal"), 0.5f) << "a disabled axis keeps its last value";
    input.SetAxisState("Horizontal", true);
    input.SetAxis("Horizontal", 1);
    EXPECT_FLOAT_EQ(input.GetAxis("Horizontal"), 1);

    input.SetButton("Fire", true);
    // The press needs this frame to become a held state before writes are switched off; otherwise
    // the last check would have nothing to keep.
    Tick();
    input.disabled = true;
    input.SetAxis("Vertical", -1);
    input.SetButton("Fire", false);
    Tick(2);
    EXPECT_FLOAT_EQ(input.GetAxis("Vertical"), 0);
    EXPECT_TRUE(input.GetButton("Fire")) << "reads go on while writes are ignored";
}

TEST_F(InputManagerTest, KeyCodesReadTheButtonNamedAfterTheKey) {
    auto& input = Manager({}, {});
    // Dropped because the name is not registered yet, which is why the press is reported again
    // after AddButton.
    input.SetButton("KeySpace", true);
    Tick();
    EXPECT_FALSE(input.GetButtonDown(engine::KeyCode::Space)) << "unregistered";
    input.AddButton("KeySpace");
    // Adding a registered name again changes nothing, so the list keeps one entry.
    input.AddButton("KeySpace");
    EXPECT_EQ(input.buttons, (Strings{"KeySpace"}));
    input.SetButton("KeySpace", true);
    Tick();
    EXPECT_TRUE(input.GetButtonDown(engine::KeyCode::Space));
    EXPECT_TRUE(input.GetButton(engine::KeyCode::Space));
    // No button is registered for this key, so it reads as not held.
    EXPECT_FALSE(input.GetButton(engine::KeyCode::Return));
    input.SetButton("KeySpace", false);
    Tick();
    EXPECT_TRUE(input.GetButtonUp(engine::KeyCode::Space));
}

TEST_F(InputManagerTest, InstanceIsTheFirstManagerAndASecondLosesOnlyItsComponent) {
    // The scene has no manager at this point, so the lookup itself creates an object with one, and
    // its lists start empty.
    auto& made = InputManager::Instance();
    EXPECT_EQ(made.gameObject().name, "InputManager") << "made when there is none";
    EXPECT_TRUE(made.axes.empty());
    EXPECT_TRUE(made.buttons.empty());

    engine::SceneManager::CreateScene("two");
    auto& first = Manager({"A"}, {}, "First");
    auto& second = Manager({"B"}, {}, "Second");
    // Both managers are awake by now; after this frame the extra component must be gone and its
    // object must remain.
    Tick();
    EXPECT_EQ(&InputManager::Instance(), &first);
    // Found by name because the reference to the second component must not be used once that
    // component has been removed.
    auto* secondObject = engine::GameObject::Find("Second");
    ASSERT_NE(secondObject, nullptr) << "the object stays";
    EXPECT_EQ(secondObject->GetComponent<InputManager>(), nullptr);
    (void)second;
}

TEST_F(InputManagerTest, ListsArePaddedToTheirNames) {
    auto& o = engine::GameObject::Create("Padded");
    o.SetActive(false);
    auto& input = o.AddComponent<InputManager>();
    input.axes = {"A", "B", "C"};
    // Shorter than the axes list on purpose: the given 0.25 must keep its place and zeros fill the
    // other two.
    input.values = {0.25f};
    input.buttons = {"Fire", "Jump"};
    o.SetActive(true);
    EXPECT_FLOAT_EQ(input.GetAxis("C"), 0) << "a read before the start pads first";
    Tick();
    EXPECT_EQ(input.values, (std::vector<float>{0.25f, 0, 0}));
    EXPECT_EQ(input.buttonsStates, (std::vector<bool>{false, false}));
    EXPECT_EQ(input.buttonsDown.size(), 2u);
    EXPECT_EQ(input.buttonsUp.size(), 2u);
    // Registering after the start must extend the values too, or the write to the fourth axis
    // would have no slot.
    input.AddAxis("D");
    input.SetAxis("D", 1);
    EXPECT_FLOAT_EQ(input.GetAxis("D"), 1);
    EXPECT_EQ(input.values.size(), 4u);
}

// ---- FloatingJoystick -----------------------------------------------------------------------------

// On a canvas scaled by 2: the stick's area covers screen (0..600, 0..600) and its 200-unit
// background, 400 pixels across, is centred at (300, 300).
class FloatingJoystickTest : public stash::testing::UITest {
  public:
    // Builds the stick inactive and wakes it only after its parts, axis options and the caller's
    // setup are in place, then runs one frame. Tests may use the pointer as soon as it returns.
    FloatingJoystick& MakeStick(engine::AxisOptions axes = engine::AxisOptions::Both,
                                const std::function<void(FloatingJoystick&)>& setup = {}) {
        auto& canvas = MakeCanvas();
        canvas.gameObject().AddComponent<engine::CanvasScaler>().scaleFactor = 2;
        auto& area = MakeRect("Stick", canvas.rectTransform(), {0, 0}, {0, 0}, {0, 0}, {0, 0}, {300, 300});
        area.gameObject().AddComponent<engine::Image>();
        area.gameObject().SetActive(false);
        auto& stick = area.gameObject().AddComponent<FloatingJoystick>();
        background =
            &MakeRect("Background", area, {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {200, 200});
        handle = &MakeRect("Handle", *background, {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {50, 50});
        stick.background = background;
        stick.handle = handle;
        stick.axisOptions = axes;
        if (setup) setup(stick);
        area.gameObject().SetActive(true);
        Tick();
        return stick;
    }
    // An axis the stick did not register reads as 0, so single-axis cases can be compared as full
    // vectors.
    static Vector2 Axes() {
        auto& input = InputManager::Instance();
        return {input.GetAxis("Horizontal"), input.GetAxis("Vertical")};
    }
    static Vector2 CentreOf(const engine::RectTransform& r) {
        // Corners 0 and 2 lie diagonally opposite, so their mean is the centre.
        const auto c = r.GetWorldCorners();
        return Vector2((c[0] + c[2]) * 0.5f);
    }
    // Set by MakeStick and owned by the world; replacing the world leaves both pointers stale
    // until the next stick is built.
    engine::RectTransform* background = nullptr;
    engine::RectTransform* handle = nullptr;
};

TEST_F(FloatingJoystickTest, AxisOptionsDecideWhichAxesAreRegisteredAndWritten) {
    struct Case {
        engine::AxisOptions axes;
        Strings registered;
        Vector2 written;
    };
    const Case cases[] = {
        {engine::AxisOptions::Both, {"Horizontal", "Vertical"}, {0.5f, 0.25f}},
        {engine::AxisOptions::Horizontal, {"Horizontal"}, {0.5f, 0}},
        {engine::AxisOptions::Vertical, {"Vertical"}, {0, 0.25f}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(engine::EnumToString(c.axes));
        // The old world is destroyed before the new one is built; assignment alone would construct
        // the new one while the old still exists.
        world.reset();
        world = std::make_unique<engine::World>();
        MakeStick(c.axes);
        EXPECT_EQ(InputManager::Instance().axes, c.registered);
        Press({300, 300});
        // The background's radius is 200 pixels, so 100 right and 50 up give 0.5 and 0.25.
        Move({300 + 100, 300 + 50});
        stash::testing::ExpectNear(Axes(), c.written);
        Release();
        stash::testing::ExpectNear(Axes(), {0, 0});
    }
}

TEST_F(FloatingJoystickTest, AxesCarryTheDeadZoneTheRimAndSnapping) {
    struct Case {
        const char* name;
        float deadZone;
        engine::AxisOptions axes;
        bool snap;
        Vector2 offset;  // from the press, in pixels
        Vector2 written;
    };
    // Offsets are divided by the 200-pixel radius. {40, 30} has length 0.25, under the 0.3 dead
    // zone, so it gives zero; {60, 80} has length 0.5 and passes unscaled as 0.3 and 0.4. {-300,
    // 400} becomes (-1.5, 2) with length 2.5 and is shortened to (-0.6, 0.8). For snapping, {100,
    // 173.2} lies about 60 degrees above the horizontal and sets both axes, while {20, 180} is
    // about 6 degrees off vertical and sets only the upper one.
    const Case cases[] = {
        {"inside the dead zone", 0.3f, engine::AxisOptions::Both, false, {40, 30}, {0, 0}},
        {"past the dead zone", 0.3f, engine::AxisOptions::Both, false, {60, 80}, {0.3f, 0.4f}},
        {"beyond the rim", 0, engine::AxisOptions::Both, false, {600, 0}, {1, 0}},
        {"beyond the rim on a diagonal", 0, engine::AxisOptions::Both, false, {-300, 400}, {-0.6f, 0.8f}},
        {"snapped between up and right", 0, engine::AxisOptions::Both, true, {100, 173.2f}, {1, 1}},
        {"snapped near straight up", 0, engine::AxisOptions::Both, true, {20, 180}, {0, 1}},
        {"snapped on one axis", 0, engine::AxisOptions::Horizontal, true, {-60, 150}, {-1, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        world.reset();
        world = std::make_unique<engine::World>();
        MakeStick(c.axes, [&](FloatingJoystick& s) {
            s.deadZone = c.deadZone;
            s.snapX = s.snapY = c.snap;
        });
        Press({300, 300});
        Move(Vector2(300, 300) + c.offset);
        stash::testing::ExpectNear(Axes(), c.written);
        Release();
    }
}

TEST_F(FloatingJoystickTest, BackgroundComesToThePressAndGoesHomeOnReleaseAndOnDisable) {
    auto& stick = MakeStick();
    // Taken before the first press, since the press moves the background; both ways home are
    // compared with it.
    const Vector2 home = background->anchoredPosition();
    Press({100, 80});
    stash::testing::ExpectNear(CentreOf(*background), {100, 80});
    EXPECT_TRUE(stash::testing::Near(Axes(), {0, 0})) << "the press is the centre";
    // Measured from the press point and not from the home position: 200 pixels to the right is
    // exactly the rim, so the axis reads 1.
    Move({100 + 200, 80});
    stash::testing::ExpectNear(Axes(), {1, 0});
    Release();
    stash::testing::ExpectNear(background->anchoredPosition(), home);
    stash::testing::ExpectNear(Axes(), {0, 0});

    // Disabled mid-drag: home again, and the axes keep what was last written.
    Press({450, 500});
    // 100 pixels down out of a radius of 200 gives -0.5.
    Move({450, 500 - 100});
    stash::testing::ExpectNear(Axes(), {0, -0.5f});
    stick.setEnabled(false);
    stash::testing::ExpectNear(background->anchoredPosition(), home);
    // A stick still listening would write 1 to the horizontal axis here and zeros on the release;
    // the unchanged value shows that it does neither.
    Move({450 + 200, 500});
    Release();
    stash::testing::ExpectNear(Axes(), {0, -0.5f});
}

}  // namespace
}  // namespace game
