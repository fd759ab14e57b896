// The interface as the window draws it over the scene: buttons, sort orders, groups, masks,
// fills, sprites, text and the debug overlay.
#include <gtest/gtest.h>

#include <functional>

#include "engine/ui/selectable.h"
#include "engine/ui/text.h"
#include "engine/window/gl/text_cache.h"
#include "tests/engine/window/drawing_support.h"

namespace stash::testing {
namespace {

using engine::Image;
using engine::RectTransform;

class InterfaceDrawingTest : public DrawingTest {
  protected:
    // Pixels of a rect, from its world corners (screen points on an overlay canvas).
    static engine::Rect PixelRect(const RectTransform& rect) {
        // Corner 0 is the lower left and corner 2 the upper right, so these two opposite corners
        // give the whole rect as long as it is not rotated.
        const auto c = rect.GetWorldCorners();
        return engine::Rect::MinMaxRect(c[0].x, c[0].y, c[2].x, c[2].y);
    }
    // White text filling its parent's rect.
    static engine::Text& MakeLabel(engine::Transform& parent, const std::string& words, int size,
                                   engine::TextAnchor alignment) {
        auto& object = engine::GameObject::Create("Label", parent);
        auto& rect = engine::EnsureRectTransform(object);
        // Anchors at 0 and 1 with no size delta make the label exactly as large as its parent, so
        // the alignment alone decides where the words land.
        rect.setAnchorMin({0, 0});
        rect.setAnchorMax({1, 1});
        rect.setSizeDelta({0, 0});
        auto& text = object.AddComponent<engine::Text>();
        text.setText(words);
        text.setFontSize(size);
        text.alignment = alignment;
        text.color = Color::white;
        return text;
    }
};

TEST_F(InterfaceDrawingTest, AButtonsColourFillsItsRectOverAPlainScene) {
    MakeCamera();
    MakePrimitive(engine::PrimitiveType::Cube, {0, 0, 2}, Flat(Color(0.3f, 0.5f, 0.3f, 1)), {20, 20, 1});
    auto& canvas = MakeCanvas();
    auto& scaler = canvas.gameObject().AddComponent<engine::CanvasScaler>();
    scaler.uiScaleMode = engine::CanvasScaler::ScaleMode::ScaleWithScreenSize;
    // Both axes shrink by the same factor of 0.5, so the scale is one half whichever axis the
    // scaler matches: 240 x 100 units become 120 x 50 pixels.
    scaler.referenceResolution = Vector2(float(kWidth) * 2, float(kHeight) * 2);  // the screen is half of it
    const Color face(0.95f, 0.35f, 0.15f, 1);
    auto& button = engine::GameObject::Create("Play Button", canvas.transform());
    auto& rect = engine::EnsureRectTransform(button);
    // With both anchors on one point the rect does not stretch with its parent, and the size delta
    // below is its full size.
    rect.setAnchorMin({0.5f, 0.25f});
    rect.setAnchorMax({0.5f, 0.25f});
    rect.setSizeDelta({240, 100});
    button.AddComponent<Image>().color = face;
    button.AddComponent<engine::Button>();
    MakeLabel(button.transform(), "PLAY", 48, engine::TextAnchor::MiddleCenter);
    Draw();

    const engine::Rect r = PixelRect(rect);
    ASSERT_NEAR(r.width, 120, 1);  // 240 canvas units on a half-size screen
    ASSERT_NEAR(r.height, 50, 1);
    const auto isFace = [&](const Color& c) { return Near(c, face); };
    // The sampled area starts 3 pixels inside each edge, so that blended edge pixels and the
    // rounding to int do not count.
    const int x0 = int(r.xMin()) + 3, y0 = int(r.yMin()) + 3, x1 = int(r.xMax()) - 3, y1 = int(r.yMax()) - 3;
    // Not the whole area, because the letters of the label cover part of the face.
    EXPECT_GT(Share(x0, y0, x1, y1, isFace), 0.6);
    // x0 - 6 lies 3 pixels outside the left edge and y1 + 5 lies 2 pixels above the top, so a
    // button drawn slightly too large is caught.
    EXPECT_EQ(Share(x0 - 6, y0, x0 - 5, y1, isFace), 0.0);  // left of it
    EXPECT_EQ(Share(x0, y1 + 5, x1, y1 + 6, isFace), 0.0);  // above it
    // Without an installed font the label cannot be checked, but the checks of the face still
    // count. The face has a blue of only 0.15, so pixels with all three channels above 0.9 are
    // letters.
    if (!engine::gl::TextCache::FontFile("", engine::FontStyle::Normal).empty()) {
        EXPECT_GT(
            Share(x0, y0, x1, y1, [](const Color& c) { return c.r > 0.9f && c.g > 0.9f && c.b > 0.9f; }),
            0.03);
    }
}

TEST_F(InterfaceDrawingTest, CanvasesStackBySortOrderAndElementsBySiblingOrder) {
    MakeCamera();
    // The canvas with the higher sort order is made first, so drawing in order of creation would
    // fail the test.
    auto& top = MakeCanvas("Top", 1);
    auto& bottom = MakeCanvas("Bottom", 0);
    MakeImage("Red", top.transform(), {0, 0}, {100, 300}, Color::red);
    MakeImage("Green", bottom.transform(), {0, 0}, {200, 300}, Color::green);
    MakeImage("Blue", bottom.transform(), {50, 0}, {200, 300}, Color::blue);  // a later sibling: over Green
    Draw();
    // All three images cover x = 75, where Red wins by its canvas's sort order. At x = 150 only
    // Green and Blue overlap, and the later sibling wins.
    EXPECT_TRUE(Near(At(75, 150), Color::red));
    EXPECT_TRUE(Near(At(150, 150), Color::blue));
}

TEST_F(InterfaceDrawingTest, GroupsMasksFillsAndHiddenElementsShapeWhatIsDrawn) {
    // build fills an empty canvas; expected lists screen points, counted from the lower left, with
    // the colour each must show.
    struct Case {
        const char* name;
        std::function<void(engine::Canvas&)> build;
        std::vector<std::pair<Vector2, Color>> expected;
    };
    const Color bg = kBackground;
    const std::vector<Case> cases = {
        {"a canvas group halves its subtree",
         [&](engine::Canvas& c) {
             // The group's own image has alpha 0, so only the child shows. Half of white plus half
             // of a background near 0.1 gives the expected 0.55. The point at x = 150 lies in the
             // group but outside the child, and keeps the background.
             auto& group = MakeImage("Group", c.transform(), {0, 0}, {200, 300}, Color(1, 1, 1, 0));
             group.gameObject().AddComponent<engine::CanvasGroup>().setAlpha(0.5f);
             MakeImage("White", group.transform(), {0, 0}, {100, 100}, Color::white);
         },
         {{{50, 50}, Color(0.55f, 0.55f, 0.56f, 1)}, {{150, 50}, bg}}},
        {"a rect mask clips its children",
         [&](engine::Canvas& c) {
             // The viewport's image is fully transparent and must clip all the same: a rect mask
             // goes by the rect, not by the graphic. The content reaches 100 pixels too far to the
             // right and upwards, and one outside point checks each direction.
             auto& mask = MakeImage("Viewport", c.transform(), {0, 0}, {100, 100}, Color(0, 0, 0, 0));
             mask.gameObject().AddComponent<engine::RectMask2D>();
             MakeImage("Content", mask.transform(), {0, 0}, {200, 200}, Color::green);
         },
         {{{50, 50}, Color::green}, {{150, 50}, bg}, {{50, 150}, bg}}},
        {"a mask that hides its own graphic still clips",
         [&](engine::Canvas& c) {
             // The red graphic would show at (25, 25), where no content covers it, if it were
             // drawn. The content starts at 50 and the mask ends at 100, so blue is left only
             // between those two.
             auto& mask = MakeImage("Viewport", c.transform(), {0, 0}, {100, 100}, Color::red);
             mask.gameObject().AddComponent<engine::Mask>().showMaskGraphic = false;
             MakeImage("Content", mask.transform(), {50, 50}, {200, 200}, Color::blue);
         },
         {{{25, 25}, bg}, {{75, 75}, Color::blue}, {{150, 150}, bg}}},
        {"a filled image shows its fill amount",
         [&](engine::Canvas& c) {
             // A quarter of 200 pixels is 50, filled from the left: x = 25 is inside the fill and
             // x = 75 is past it.
             auto& bar = MakeImage("Bar", c.transform(), {0, 0}, {200, 100}, Color::yellow);
             bar.type = Image::Type::Filled;
             bar.fillMethod = Image::FillMethod::Horizontal;
             bar.setFillAmount(0.25f);
         },
         {{{25, 50}, Color::yellow}, {{75, 50}, bg}}},
        {"inactive objects and disabled images are not drawn",
         [&](engine::Canvas& c) {
             // Two separate ways to hide an element: switching off the whole object, and switching
             // off only its image component.
             MakeImage("Off", c.transform(), {0, 0}, {100, 100}, Color::red).gameObject().SetActive(false);
             MakeImage("Disabled", c.transform(), {100, 0}, {200, 100}, Color::red).setEnabled(false);
         },
         {{{50, 50}, bg}, {{150, 50}, bg}}},
    };
    MakeCamera();
    for (const Case& c : cases) {
        auto& canvas = MakeCanvas(c.name);
        c.build(canvas);
        Draw();
        for (const auto& [at, colour] : c.expected)
            EXPECT_TRUE(Near(At(at), colour))
                << c.name << " at (" << at.x << ", " << at.y << "): " << Describe(At(at));
        // Removed at once, so that this case's images are not still on screen when the next case
        // draws.
        engine::DestroyImmediate(canvas.gameObject());
    }
}

TEST_F(InterfaceDrawingTest, SpritesShowTheirRectOfTheTexture) {
    auto sheet = std::make_shared<engine::Texture>(2, 1);
    sheet->SetPixel(0, 0, Color::red);
    sheet->SetPixel(1, 0, Color::green);
    // The single texel is stretched to 100 pixels; smooth filtering could mix the red neighbour
    // into it.
    sheet->filterMode = engine::FilterMode::Point;
    sheet->Apply();
    MakeCamera();
    auto& canvas = MakeCanvas();
    // A white tint leaves the colours of the texture as they are.
    auto& icon = MakeImage("Icon", canvas.transform(), {0, 0}, {100, 100}, Color::white);
    // The rect is x, y, width and height in texels, so this picks the right-hand, green one. A
    // sprite that ignored its rect would show red in the left half.
    icon.sprite = engine::Sprite::Create(sheet, engine::Rect(1, 0, 1, 1));
    Draw();
    EXPECT_TRUE(Near(At(50, 50), Color::green)) << Describe(At(50, 50));
}

TEST_F(InterfaceDrawingTest, TextSitsWhereItsAlignmentPutsIt) {
    if (engine::gl::TextCache::FontFile("", engine::FontStyle::Normal).empty())
        GTEST_SKIP() << "no font installed";
    MakeCamera();
    auto& canvas = MakeCanvas();
    struct Case {
        engine::TextAnchor alignment;
        float low, high;  // where the ink's middle may be, as a share of the width and of the height
        bool horizontal;
    };
    // Each alignment is tested along one axis only. Rows count upwards, so upper text has a high
    // share of the height and lower text a low one.
    const std::vector<Case> cases = {
        {engine::TextAnchor::MiddleLeft, 0.0f, 0.35f, true},
        {engine::TextAnchor::MiddleRight, 0.65f, 1.0f, true},
        {engine::TextAnchor::UpperCenter, 0.65f, 1.0f, false},
        {engine::TextAnchor::LowerCenter, 0.0f, 0.35f, false},
    };
    for (const Case& c : cases) {
        auto& object = MakeLabel(canvas.transform(), "Hi", 30, c.alignment).gameObject();
        Draw();
        // Averages the positions of the bright pixels as shares of the screen. Ink spread evenly
        // over the first fifth of the width, for example, has its middle at about 0.1, within the
        // range for left alignment.
        double sum = 0, count = 0;
        for (int y = 0; y < height(); ++y)
            for (int x = 0; x < width(); ++x)
                if (At(x, y).r > 0.5f) {
                    sum += c.horizontal ? double(x) / width() : double(y) / height();
                    ++count;
                }
        // Stops before the division when there is hardly any ink: with a count of 0 the mean would
        // not be a number, and a few stray pixels would say nothing about the text.
        ASSERT_GT(count, 20) << int(c.alignment);
        EXPECT_GE(sum / count, c.low) << int(c.alignment);
        EXPECT_LE(sum / count, c.high) << int(c.alignment);
        // The canvas is reused, so a label left behind would add its ink to the next average.
        engine::DestroyImmediate(object);
    }
}

TEST_F(InterfaceDrawingTest, TheOverlayDrawsOverEverythingAtTheTopLeft) {
    // A white background makes the dark overlay stand out; the first draw shows that the corner is
    // white without it.
    MakeCamera().backgroundColor = Color::white;
    Draw();
    EXPECT_TRUE(Near(At(3, height() - 3), Color::white));
    renderer->SetOverlay({"frame 16.7 ms", "draw calls 3"});
    Draw();
    EXPECT_LT(At(3, height() - 3).r, 0.5f);
    // The opposite corner stays white, so the overlay covers its own area and does not darken the
    // whole screen.
    EXPECT_TRUE(Near(At(width() - 3, 3), Color::white));
}

}  // namespace
}  // namespace stash::testing
