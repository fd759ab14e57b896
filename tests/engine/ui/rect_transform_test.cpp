/*
 * Checks how anchors, pivots, offsets and size deltas turn into positions on the screen, and back
 * from there. On the canvases used here world coordinates are screen pixels, while local rects and
 * anchored positions are in canvas units, so the two differ by the canvas scale. Tests change one
 * property at a time and compare both sides, which makes later checks in a test depend on the
 * steps before them. Most expected rects assume the fixture's screen of 1000 x 2000.
 */
#include "engine/ui/rect_transform.h"

#include <gtest/gtest.h>

#include "engine/data/document.h"
#include "ui_support.h"

namespace stash::testing {
namespace {

using engine::CanvasScaler;
using engine::GameObject;
using engine::Rect;
using engine::RectTransform;
using engine::Screen;
using engine::Vector3;

// xMin, yMin, xMax, yMax of a rect's world corners: screen pixels on a screen-space canvas.
Rect WorldRect(const RectTransform& r) {
    // Corners 0 and 2 are the lower left and upper right. That describes the rect only while it is
    // not rotated.
    const auto c = r.GetWorldCorners();
    return Rect::MinMaxRect(c[0].x, c[0].y, c[2].x, c[2].y);
}

void ExpectRect(const Rect& actual, const Rect& expected) {
    EXPECT_NEAR(actual.xMin(), expected.xMin(), 1e-3);
    EXPECT_NEAR(actual.yMin(), expected.yMin(), 1e-3);
    EXPECT_NEAR(actual.xMax(), expected.xMax(), 1e-3);
    EXPECT_NEAR(actual.yMax(), expected.yMax(), 1e-3);
}

class RectTransformTest : public UITest {};

TEST_F(RectTransformTest, AnchorsAndPivotsUnderScreensAndScalers) {
    // The scene is built once and kept for all the cases, so each one also checks that existing
    // rects follow a new screen size and scale.
    auto& canvas = MakeCanvas();
    auto& scaler = canvas.gameObject().AddComponent<CanvasScaler>();
    auto& root = canvas.rectTransform();
    auto& centre = MakeRect("centre", root, {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {10, 20}, {100, 50});
    auto& stretch = MakeRect("stretch", root, {0, 0}, {1, 1});
    // Offsets are measured from the matching anchor corner, so a positive minimum and a negative
    // maximum both shrink the rect: on 1000 x 2000 it runs from (10, 20) to (970, 1960).
    stretch.setOffsetMin({10, 20});
    stretch.setOffsetMax({-30, -40});
    auto& corner = MakeRect("corner", root, {1, 1}, {1, 1}, {1, 1}, {-5, -5}, {100, 100});
    // Anchored along the whole bottom edge: the width follows the screen with a delta of 0, while
    // the height, whose anchors coincide, is the delta of 80 itself.
    auto& bar = MakeRect("bar", root, {0, 0}, {1, 0}, {0.5f, 0}, {0, 0}, {0, 80});

    struct Case {
        const char* name;
        int width, height;
        CanvasScaler::ScaleMode mode;
        float constantScale;
        float match;
        float scale;  // expected canvas scale factor
        Rect centre, stretch, corner, bar;
    };
    using Mode = CanvasScaler::ScaleMode;
    // The scaling modes use the reference resolution 500 x 1000.
    const std::vector<Case> cases = {
        {"portrait, constant 1", 1000, 2000, Mode::ConstantPixelSize, 1, 0, 1,
         Rect::MinMaxRect(460, 995, 560, 1045), Rect::MinMaxRect(10, 20, 970, 1960),
         Rect::MinMaxRect(895, 1895, 995, 1995), Rect::MinMaxRect(0, 0, 1000, 80)},
        {"portrait, constant 2", 1000, 2000, Mode::ConstantPixelSize, 2, 0, 2,
         Rect::MinMaxRect(420, 990, 620, 1090), Rect::MinMaxRect(20, 40, 940, 1920),
         Rect::MinMaxRect(790, 1790, 990, 1990), Rect::MinMaxRect(0, 0, 1000, 160)},
        {"portrait, by width", 1000, 2000, Mode::ScaleWithScreenSize, 1, 0, 2,
         Rect::MinMaxRect(420, 990, 620, 1090), Rect::MinMaxRect(20, 40, 940, 1920),
         Rect::MinMaxRect(790, 1790, 990, 1990), Rect::MinMaxRect(0, 0, 1000, 160)},
        {"landscape, by height", 2000, 1000, Mode::ScaleWithScreenSize, 1, 1, 1,
         Rect::MinMaxRect(960, 495, 1060, 545), Rect::MinMaxRect(10, 20, 1970, 960),
         Rect::MinMaxRect(1895, 895, 1995, 995), Rect::MinMaxRect(0, 0, 2000, 80)},
        {"landscape, half way", 2000, 1000, Mode::ScaleWithScreenSize, 1, 0.5f, 2,
         Rect::MinMaxRect(920, 490, 1120, 590), Rect::MinMaxRect(20, 40, 1940, 920),
         Rect::MinMaxRect(1790, 790, 1990, 990), Rect::MinMaxRect(0, 0, 2000, 160)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Screen::SetResolution(c.width, c.height);
        scaler.uiScaleMode = c.mode;
        scaler.scaleFactor = c.constantScale;
        scaler.referenceResolution = {500, 1000};
        scaler.matchWidthOrHeight = c.match;
        // The scaler takes the new settings and resolution over to the canvas during a frame, so
        // nothing below can be read before this.
        Tick();
        EXPECT_FLOAT_EQ(canvas.scaleFactor, c.scale);
        ExpectRect(WorldRect(root), Rect(0, 0, float(c.width), float(c.height)));
        ExpectRect(WorldRect(centre), c.centre);
        ExpectRect(WorldRect(stretch), c.stretch);
        ExpectRect(WorldRect(corner), c.corner);
        ExpectRect(WorldRect(bar), c.bar);
        // The local rect is in canvas units.
        ExpectNear(stretch.rect().size(), c.stretch.size() / c.scale);
        ExpectNear(centre.anchoredPosition(), {10, 20});
    }
}

TEST_F(RectTransformTest, WorldAndAnchoredPositionsStayConsistent) {
    auto& canvas = MakeCanvas();
    auto& panel = MakeRect("panel", canvas.rectTransform(), {0, 0}, {0, 0}, {0, 0}, {100, 200}, {400, 300});
    auto& child = MakeRect("child", panel, {1, 1}, {1, 1}, {0.5f, 0.5f}, {-50, -50}, {40, 40});
    // The panel's upper-right corner is at (500, 500); the child sits 50 in from it.
    ExpectNear(Vector2(child.position()), {450, 450});

    child.setPosition({300, 250, 0});
    // Measured from the panel's upper-right corner at (500, 500), where both anchors are.
    ExpectNear(child.anchoredPosition(), {-200, -250});
    child.setAnchoredPosition({-10, -20});
    ExpectNear(Vector2(child.position()), {490, 480});
    // Local positions start at the panel's pivot, while anchored ones start at the anchor, 400
    // across and 300 up from it. The z value is the same for both.
    child.setLocalPosition({0, 0, 5});
    EXPECT_TRUE(Near(child.anchoredPosition(), {-400, -300})) << "the panel's pivot is its lower-left corner";
    EXPECT_FLOAT_EQ(child.anchoredPosition3D().z, 5);

    // Resizing the parent carries anchored children with it; their anchored position stays.
    child.setAnchoredPosition({-50, -50});
    panel.setSizeDelta({600, 300});
    // The upper-right corner has moved to (700, 500) and the child stays 50 in from it.
    ExpectNear(Vector2(child.position()), {650, 450});
    ExpectNear(child.anchoredPosition(), {-50, -50});

    // Moving the pivot keeps the pivot point and moves the rect around it.
    child.setPivot({0, 0});
    ExpectNear(Vector2(child.position()), {650, 450});
    // This constructor takes a corner and a size, unlike MinMaxRect: the rect now extends right
    // and up from the pivot, to (690, 490).
    ExpectRect(WorldRect(child), Rect(650, 450, 40, 40));

    // A parent that moves or scales moves the child's world position, not its anchored one.
    panel.setLocalScale({2, 2, 1});
    // The child is (550, 250) from the panel's pivot, and that distance doubles while the pivot
    // itself stays at (100, 200).
    ExpectNear(Vector2(child.position()), {100 + 550 * 2, 200 + 250 * 2});
    ExpectNear(child.anchoredPosition(), {-50, -50});

    // Reparenting keeps the world position and derives the anchored one from the new parent.
    child.SetParent(&canvas.rectTransform(), true);
    ExpectNear(Vector2(child.position()), {1200, 700});
    EXPECT_TRUE(Near(child.anchoredPosition(), {200, -1300}))
        << "measured from the canvas's upper-right corner";
}

TEST_F(RectTransformTest, OffsetsInsetsAndSizes) {
    auto& canvas = MakeCanvas();
    auto& panel = MakeRect("panel", canvas.rectTransform(), {0, 0}, {0, 0}, {0, 0}, {0, 0}, {400, 200});
    // Anchors at a quarter and three quarters of a 400 wide panel span x 100..300, and vertically
    // the full 200. With a size delta of 0 the rect is exactly that span.
    auto& r = MakeRect("r", panel, {0.25f, 0}, {0.75f, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0});
    ExpectRect(WorldRect(r), Rect::MinMaxRect(100, 0, 300, 200));
    r.setOffsetMin({10, 5});
    r.setOffsetMax({-20, 0});
    ExpectRect(WorldRect(r), Rect::MinMaxRect(110, 5, 280, 200));
    ExpectNear(r.offsetMin(), {10, 5});
    ExpectNear(r.offsetMax(), {-20, 0});
    r.SetSizeWithCurrentAnchors(RectTransform::Axis::Horizontal, 100);
    EXPECT_FLOAT_EQ(r.rect().width, 100);
    EXPECT_FLOAT_EQ(r.sizeDelta().x, -100) << "100 less than the anchors' span of 200";
    // Insets count from the parent's edge, not from the anchors: the top is at 200 - 30 = 170 and
    // the bottom 50 below.
    r.SetInsetAndSizeFromParentEdge(RectTransform::Edge::Top, 30, 50);
    // The x edges are compared with themselves, so this checks only that the vertical placement is
    // right.
    ExpectRect(WorldRect(r), Rect::MinMaxRect(WorldRect(r).xMin(), 120, WorldRect(r).xMax(), 170));
    r.SetInsetAndSizeFromParentEdge(RectTransform::Edge::Left, 15, 60);
    ExpectRect(WorldRect(r), Rect::MinMaxRect(15, 120, 75, 170));
}

TEST_F(RectTransformTest, ReplacingATransformKeepsThePose) {
    auto& canvas = MakeCanvas();
    auto& object = GameObject::Create("plain", canvas.transform());
    object.transform().setPosition({300, 400, 0});
    // The reference comes from the return value, since the object's former transform has been
    // replaced.
    auto& rect = object.ReplaceTransform<RectTransform>();
    ExpectNear(Vector2(rect.position()), {300, 400});
    // The new rect is anchored to the middle of the canvas, (500, 1000), and its anchored position
    // is worked out from the kept world position.
    ExpectNear(rect.anchoredPosition(), {300 - 500, 400 - 1000});
    rect.setAnchoredPosition({0, 0});
    ExpectNear(Vector2(rect.position()), {500, 1000});
}

TEST_F(RectTransformTest, DocumentsPlaceRectsByTheirAnchors) {
    auto& canvas = MakeCanvas();
    const auto document = engine::Json::parse(R"({
      "name": "Panel",
      "transform": {"type": "RectTransform", "anchorMin": [1, 0], "anchorMax": [1, 0], "pivot": [1, 0],
                    "anchoredPosition": [-10, 10], "sizeDelta": [200, 100]},
      "children": [
        {"name": "Fill", "transform": {"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [1, 1],
                                       "sizeDelta": [-20, -20]}},
        {"name": "Placed", "transform": {"type": "RectTransform", "position": [7, 8, 0], "sizeDelta": [10, 10]}}
      ]})");
    // The document first becomes a template, and the objects checked below are instances of it
    // under the canvas.
    auto templ = engine::BuildTemplateObject(document, "panel.json");
    GameObject& panel = engine::Instantiate(*templ, &canvas.transform());
    auto& rect = dynamic_cast<RectTransform&>(panel.transform());
    // Anchor and pivot are both the lower-right corner, so the pivot is at (1000 - 10, 10) and the
    // rect extends 200 to the left and 100 up.
    ExpectRect(WorldRect(rect), Rect::MinMaxRect(790, 10, 990, 110));
    auto& fill = dynamic_cast<RectTransform&>(*panel.transform().Find("Fill"));
    // A size delta of -20 on stretched anchors leaves a margin of 10 on each side.
    ExpectRect(WorldRect(fill), Rect::MinMaxRect(800, 20, 980, 100));
    auto& placed = dynamic_cast<RectTransform&>(*panel.transform().Find("Placed"));
    EXPECT_TRUE(Near(Vector2(placed.localPosition()), {7, 8}))
        << "placed by position alone, the position holds";

    // Saved and copied, the rects come out the same.
    GameObject& copy = engine::Instantiate(panel, &canvas.transform());
    ExpectRect(WorldRect(dynamic_cast<RectTransform&>(copy.transform())), WorldRect(rect));
    ExpectNear(dynamic_cast<RectTransform&>(*copy.transform().Find("Placed")).anchoredPosition(),
               placed.anchoredPosition());
}

TEST_F(RectTransformTest, ScreenPointsToLocalAndAnchoredPoints) {
    Screen::SetResolution(1000, 2000);
    auto& canvas = MakeCanvas();
    canvas.gameObject().AddComponent<CanvasScaler>().scaleFactor = 2;
    // Applies the scale of 2 before any screen point is converted.
    Tick();
    // Canvas units are 2 pixels; the panel's centre is at screen (500, 1000).
    auto& panel = MakeRect("panel", canvas.rectTransform(), {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0},
                           {200, 100});
    Vector2 local;
    // Asserted rather than expected, because the point read next has no meaning when the
    // conversion fails. The offset of (100, 50) pixels is (50, 25) units from the pivot.
    ASSERT_TRUE(engine::RectTransformUtility::ScreenPointToLocalPointInRectangle(panel, {600, 1050}, local));
    ExpectNear(local, {50, 25});
    // The panel covers x 300..700 and y 900..1100 in pixels, so these points lie just inside and
    // just outside its edges.
    EXPECT_TRUE(engine::RectTransformUtility::RectangleContainsScreenPoint(panel, {699, 1099}));
    EXPECT_FALSE(engine::RectTransformUtility::RectangleContainsScreenPoint(panel, {701, 1000}));

    // Turned a quarter about the screen's depth axis, local x runs up the screen.
    panel.setLocalEulerAngles({0, 0, 90});
    // 100 pixels straight up from the centre are now 50 units along local x.
    ASSERT_TRUE(engine::RectTransformUtility::ScreenPointToLocalPointInRectangle(panel, {500, 1100}, local));
    ExpectNear(local, {50, 0});
    // Edge-on to the screen there is no point to find.
    panel.setLocalEulerAngles({0, 90, 0});
    EXPECT_FALSE(engine::RectTransformUtility::ScreenPointToLocalPointInRectangle(panel, {500, 1100}, local));
    // The knob below is a child of the panel, so the panel is turned back first to keep the
    // numbers simple.
    panel.setLocalEulerAngles({0, 0, 0});

    auto& knob = MakeRect("knob", panel, {0, 0}, {0, 0}, {0.5f, 0.5f}, {0, 0}, {20, 20});
    Vector2 anchored;
    // The result is relative to the knob's anchor, the panel's lower-left corner at (300, 900):
    // (150, 60) pixels are (75, 30) units. Setting it and reading the world position back closes
    // the circle.
    ASSERT_TRUE(engine::RectTransformUtility::ScreenPointToAnchoredPosition(knob, {450, 960}, anchored));
    knob.setAnchoredPosition(anchored);
    ExpectNear(Vector2(knob.position()), {450, 960});
}

}  // namespace
}  // namespace stash::testing
