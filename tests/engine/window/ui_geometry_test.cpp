/*
 * Checks the triangles built for filled, sliced and rotated UI images, and the area an image gets
 * when it keeps its aspect. The functions under test append vertices, three to a triangle, to a
 * list. Area and Covers then judge the shape they make, so the tests do not depend on how it was
 * split into triangles. Where the texture matters, the UVs are compared with the positions.
 */
#include "engine/window/gl/ui_geometry.h"

#include <gtest/gtest.h>

#include <cmath>

namespace stash::testing {
namespace {

using engine::Color;
using engine::Image;
using engine::Rect;
using engine::Vector2;
using engine::gl::ScreenRect;
using engine::gl::UiVertex;

// A 100 x 100 pixel rect at (0, 0).
const ScreenRect kSquare{{0, 0}, {100, 0}, {0, 100}};
const Rect kAllUv(0, 0, 1, 1);

// Adds the triangles' sizes without their sign, so winding does not matter. Overlapping triangles
// count twice, so an overlap shows as a sum that is too large.
double Area(const std::vector<UiVertex>& v) {
    double area = 0;
    for (size_t i = 0; i + 2 < v.size(); i += 3) {
        const Vector2 a = v[i].position, b = v[i + 1].position, c = v[i + 2].position;
        area += std::abs(double((b.x - a.x) * (c.y - a.y) - (c.x - a.x) * (b.y - a.y))) / 2;
    }
    return area;
}

// A point is inside a triangle when it is not on opposite sides of two edges. This works for both
// windings, and a point exactly on an edge counts as covered.
bool Covers(const std::vector<UiVertex>& v, Vector2 p) {
    for (size_t i = 0; i + 2 < v.size(); i += 3) {
        const Vector2 a = v[i].position, b = v[i + 1].position, c = v[i + 2].position;
        const auto side = [&](Vector2 s, Vector2 e) {
            return (e.x - s.x) * (p.y - s.y) - (e.y - s.y) * (p.x - s.x);
        };
        const float d1 = side(a, b), d2 = side(b, c), d3 = side(c, a);
        const bool negative = d1 < 0 || d2 < 0 || d3<0, positive = d1> 0 || d2 > 0 || d3 > 0;
        if (!(negative && positive)) return true;
    }
    return false;
}

TEST(UiGeometry, FilledImagesCoverTheirShareFromTheirOrigin) {
    using M = Image::FillMethod;
    struct Case {
        const char* name;
        M method;
        int origin;
        bool clockwise;
        float amount;
        double area;  // share of the rect
        Vector2 inside, outside;
    };
    // For the full turn the origins used are 0 for the bottom, 1 for the right and 2 for the top.
    // An eighth clockwise from the right sweeps down from (100, 50) to the corner (100, 0), so
    // (90, 40) is covered and (90, 60) is not.
    const std::vector<Case> cases = {
        {"horizontal from the left", M::Horizontal, 0, true, 0.3f, 0.3, {20, 50}, {40, 50}},
        {"horizontal from the right", M::Horizontal, 1, true, 0.3f, 0.3, {80, 50}, {60, 50}},
        {"vertical from the bottom", M::Vertical, 0, true, 0.25f, 0.25, {50, 10}, {50, 40}},
        {"vertical from the top", M::Vertical, 1, true, 0.25f, 0.25, {50, 90}, {50, 60}},
        {"a quarter turn clockwise from the top", M::Radial360, 2, true, 0.25f, 0.25, {75, 75}, {25, 75}},
        {"a quarter turn anticlockwise from the top",
         M::Radial360,
         2,
         false,
         0.25f,
         0.25,
         {25, 75},
         {75, 75}},
        {"three quarters clockwise from the bottom", M::Radial360, 0, true, 0.75f, 0.75, {25, 75}, {75, 25}},
        {"an eighth clockwise from the right", M::Radial360, 1, true, 0.125f, 0.125, {90, 40}, {90, 60}},
        {"half of a half turn on the bottom edge", M::Radial180, 0, true, 0.5f, 0.5, {25, 50}, {75, 50}},
        {"half of a quarter turn in the lower-left corner",
         M::Radial90,
         0,
         false,
         0.5f,
         0.5,
         {80, 10},
         {10, 80}},
        {"full", M::Radial360, 0, true, 1.0f, 1.0, {1, 1}, {-1, -1}},
        {"empty", M::Radial360, 0, true, 0.0f, 0.0, {-1, -1}, {50, 50}},
    };
    for (const Case& c : cases) {
        std::vector<UiVertex> v;
        engine::gl::AppendFilled(v, kSquare, kAllUv, c.method, c.origin, c.amount, c.clockwise, Color::white);
        // The square has 100 x 100 = 10000 pixels, so the quotient is a share like the one in the
        // table.
        EXPECT_NEAR(Area(v) / 10000.0, c.area, 1e-3) << c.name;
        // An empty fill has no inside point to check; its outside point, the centre, still is.
        if (c.area > 0) {
            EXPECT_TRUE(Covers(v, c.inside)) << c.name;
        }
        EXPECT_FALSE(Covers(v, c.outside)) << c.name;
    }
}

TEST(UiGeometry, FillsSampleTheMatchingPartOfTheTexture) {
    std::vector<UiVertex> v;
    engine::gl::AppendFilled(v, kSquare, Rect(0.5f, 0, 0.5f, 1), Image::FillMethod::Horizontal, 0, 0.5f, true,
                             Color::white);
    for (const UiVertex& vertex : v) {
        // The image uses u from 0.5 to 1, and a half fill must cut the UVs along with the shape:
        // at x = 50 u is 0.5 + 0.5 x 0.5 = 0.75, not 1.
        EXPECT_NEAR(vertex.uv.x, 0.5f + vertex.position.x / 100.0f * 0.5f, 1e-5);
        EXPECT_LE(vertex.position.x, 50.0f);
    }
}

TEST(UiGeometry, SlicedBordersKeepTheirSizeAndShrinkWhenTheyDoNotFit) {
    const Vector2 size(200, 40);
    const ScreenRect wide{{10, 10}, {size.x, 0}, {0, size.y}};
    std::vector<UiVertex> v;
    engine::gl::AppendSliced(v, wide, kAllUv, {12, 8, 12, 8}, {0.25f, 0.25f, 0.25f, 0.25f}, false,
                             Color::white);
    // Nine cells less the undrawn middle, with two triangles of three vertices each.
    EXPECT_EQ(v.size(), 8u * 6u);  // no middle cell
    EXPECT_FALSE(Covers(v, {110, 30}));
    EXPECT_TRUE(Covers(v, {15, 30}));  // left border, 12 pixels wide
    // The rect starts at x = 10, so the left border ends at 22 and x = 25 is already in the hollow
    // middle.
    EXPECT_FALSE(Covers(v, {25, 30}));
    // Sampling: the border's texels are the outer quarter, whatever the rect's size.
    for (const UiVertex& vertex : v)
        if (std::abs(vertex.position.x - 22) < 1e-4f) {
            EXPECT_NEAR(vertex.uv.x, 0.25f, 1e-5);
        }

    v.clear();
    const ScreenRect narrow{{0, 0}, {15, 0}, {0, 40}};
    // Borders of 10 + 10 do not fit into 15, so both shrink by 15 / 20 to 7.5 and meet in the
    // middle.
    engine::gl::AppendSliced(v, narrow, kAllUv, {10, 0, 10, 0}, {0.25f, 0, 0.25f, 0}, true, Color::white);
    float middle = 0;
    // Looks for a vertex strictly between the two outer edges; if there were none, middle would
    // stay 0 and fail the check.
    for (const UiVertex& vertex : v)
        if (vertex.position.x > 0.1f && vertex.position.x < 14.9f) middle = vertex.position.x;
    EXPECT_NEAR(middle, 7.5f, 1e-4);
    // The full area exactly, so the shrunken borders neither overlap nor leave a gap.
    EXPECT_NEAR(Area(v), 15.0 * 40.0, 1e-3);
}

TEST(UiGeometry, RotatedRectsCarryTheirGeometryAlong) {
    // A rect turned a quarter anticlockwise: its "right" edge points up the screen.
    const ScreenRect turned = ScreenRect::FromCorners({{{100, 0, 0}, {0, 0, 0}, {0, 50, 0}, {100, 50, 0}}});
    EXPECT_EQ(turned.right, Vector2(0, 50));
    EXPECT_EQ(turned.up, Vector2(-100, 0));
    std::vector<UiVertex> v;
    engine::gl::AppendFilled(v, turned, kAllUv, Image::FillMethod::Horizontal, 0, 0.5f, true, Color::white);
    // Filling half along "right" now means going up the screen: y from 0 to 25 is covered, so y =
    // 10 is in and y = 40 is out.
    EXPECT_TRUE(Covers(v, {50, 10}));
    EXPECT_FALSE(Covers(v, {50, 40}));
    EXPECT_EQ(turned.Bounds(), Rect(0, 0, 100, 50));
}

TEST(UiGeometry, PreservedAspectFitsInsideAndFollowsThePivot) {
    // A square in 200 x 100 is 100 wide, half the width. The pivot shares out the spare half: 0.5
    // x 0.5 = 0.25 on the left for a centred pivot, 0 for a pivot at the left edge.
    EXPECT_EQ(engine::gl::PreserveAspectArea({200, 100}, 1.0f, {0.5f, 0.5f}), Rect(0.25f, 0, 0.5f, 1));
    EXPECT_EQ(engine::gl::PreserveAspectArea({200, 100}, 1.0f, {0.0f, 0.5f}), Rect(0, 0, 0.5f, 1));
    // Twice as wide as high in a square takes half the height, and a pivot at the top puts all the
    // spare space below.
    EXPECT_EQ(engine::gl::PreserveAspectArea({100, 100}, 2.0f, {0.5f, 1.0f}), Rect(0, 0.5f, 1, 0.5f));
}

}  // namespace
}  // namespace stash::testing
