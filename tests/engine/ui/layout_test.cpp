/*
 * Checks where grid, horizontal and vertical layout groups put their children, and when they do
 * so. Each test makes a panel in the middle of a canvas, adds children at one common spot, runs a
 * frame with Tick and compares placements measured from the panel's upper-left corner. Changes
 * only mark a layout; the pass after the frame's updates applies them, unless a rebuild is forced.
 * Expected numbers follow from padding, cell or child sizes and spacing, so a changed default
 * shows up here.
 */
#include "engine/ui/layout.h"

#include <gtest/gtest.h>

#include <functional>

#include "engine/ui/text.h"
#include "ui_support.h"

namespace stash::testing {
namespace {

using engine::GridLayoutGroup;
using engine::RectOffset;
using engine::RectTransform;
using engine::TextAnchor;

// A child's upper-left corner measured from its parent's upper-left corner, x right and y down,
// and its size.
struct Placement {
    float x, y, width, height;
};

Placement PlacementOf(const RectTransform& child) {
    // The child must have a rect as its parent, as the pointer is dereferenced unchecked.
    const RectTransform& parent = *child.parentRect();
    const auto corners = child.GetWorldCorners();
    // Corner 1 is the upper left and corner 3 the lower right. Taking both into the parent's space
    // removes the canvas position and scale from the result.
    const engine::Vector3 upperLeft = parent.InverseTransformPoint(corners[1]);
    const engine::Vector3 lowerRight = parent.InverseTransformPoint(corners[3]);
    const engine::Rect p = parent.rect();
    // Local coordinates start at the parent's pivot with y up, so the edges are subtracted and y
    // is flipped. In a 400 x 400 panel with a central pivot, a corner at (-190, 180) gives x =
    // -190 + 200 = 10 and y = 200 - 180 = 20.
    return {upperLeft.x - p.xMin(), p.yMax() - upperLeft.y, lowerRight.x - upperLeft.x,
            upperLeft.y - lowerRight.y};
}

void ExpectPlacements(const RectTransform& parent, const std::vector<Placement>& expected) {
    // childCount includes inactive children, so the list needs an entry for each of them too. A
    // mismatch leaves only this helper, and the calling test goes on.
    ASSERT_EQ(parent.childCount(), static_cast<int>(expected.size()));
    for (size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE("child " + std::to_string(i));
        const Placement got = PlacementOf(dynamic_cast<RectTransform&>(parent.GetChild(static_cast<int>(i))));
        EXPECT_NEAR(got.x, expected[i].x, 1e-3);
        EXPECT_NEAR(got.y, expected[i].y, 1e-3);
        EXPECT_NEAR(got.width, expected[i].width, 1e-3);
        EXPECT_NEAR(got.height, expected[i].height, 1e-3);
    }
}

class LayoutTest : public UITest {
  public:
    RectTransform& Panel(Vector2 size) {
        return MakeRect("panel", MakeCanvas().rectTransform(), {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f},
                        {0, 0}, size);
    }
    void AddChildren(RectTransform& parent, int count, Vector2 size = {10, 10}) {
        // All children start on top of each other in the middle, so any spread between them comes
        // from the layout.
        for (int i = 0; i < count; ++i)
            MakeRect("c" + std::to_string(i), parent, {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, size);
    }
};

TEST_F(LayoutTest, GridPlacesSevenChildrenInThreeColumns) {
    struct Case {
        const char* name;
        std::function<void(GridLayoutGroup&)> configure;
        std::vector<std::pair<float, float>> corners;  // upper-left corner of each cell
    };
    // Padding of 10 on the left and 20 at the top gives the first cell; the steps are 100 + 5
    // across and 50 + 10 down.
    const float x0 = 10, x1 = 115, x2 = 220, y0 = 20, y1 = 80, y2 = 140;
    // Seven children in three columns need three rows, the last holding one. The start corner
    // changes where filling begins but not the block: from the lower left, the first row is at y2
    // and the single child ends up at y0.
    const std::vector<Case> cases = {
        {"rows from the upper left",
         [](GridLayoutGroup&) {},
         {{x0, y0}, {x1, y0}, {x2, y0}, {x0, y1}, {x1, y1}, {x2, y1}, {x0, y2}}},
        {"rows from the upper right",
         [](GridLayoutGroup& g) { g.setStartCorner(GridLayoutGroup::Corner::UpperRight); },
         {{x2, y0}, {x1, y0}, {x0, y0}, {x2, y1}, {x1, y1}, {x0, y1}, {x2, y2}}},
        {"rows from the lower left",
         [](GridLayoutGroup& g) { g.setStartCorner(GridLayoutGroup::Corner::LowerLeft); },
         {{x0, y2}, {x1, y2}, {x2, y2}, {x0, y1}, {x1, y1}, {x2, y1}, {x0, y0}}},
        {"columns first",
         [](GridLayoutGroup& g) { g.setStartAxis(GridLayoutGroup::Axis::Vertical); },
         {{x0, y0}, {x0, y1}, {x0, y2}, {x1, y0}, {x1, y1}, {x1, y2}, {x2, y0}}},
        // The 310 x 170 block centred in the 380 x 375 inside the padding.
        {"centred",
         [](GridLayoutGroup& g) { g.setChildAlignment(TextAnchor::MiddleCenter); },
         {{45, 122.5f},
          {150, 122.5f},
          {255, 122.5f},
          {45, 182.5f},
          {150, 182.5f},
          {255, 182.5f},
          {45, 242.5f}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        NewWorld();
        auto& panel = Panel({400, 400});
        auto& grid = panel.gameObject().AddComponent<GridLayoutGroup>();
        grid.setPadding(RectOffset{10, 10, 20, 5});
        grid.setSpacing({5, 10});
        grid.setCellSize({100, 50});
        grid.setConstraint(GridLayoutGroup::Constraint::FixedColumnCount);
        grid.setConstraintCount(3);
        // Runs after the shared settings, so that a case can override them.
        c.configure(grid);
        AddChildren(panel, 7);
        Tick();
        std::vector<Placement> expected;
        for (auto [x, y] : c.corners) expected.push_back({x, y, 100, 50});
        ExpectPlacements(panel, expected);
        // Three steps of 105 less the trailing gap, plus 20 of side padding: 330. The height is 25
        // + 180 - 10 = 195 in the same way.
        EXPECT_FLOAT_EQ(grid.preferredWidth(), 20 + 3 * 105 - 5);
        EXPECT_FLOAT_EQ(grid.preferredHeight(), 25 + 3 * 60 - 10);
    }
    // A count of zero is refused at once, before it could be used as a divisor.
    EXPECT_THROW(GridLayoutGroup().setConstraintCount(0), std::invalid_argument);
}

TEST_F(LayoutTest, GridOfZeroSizedCellsKeepsThemInOneRow) {
    // As many such cells fit a row as there are children; counting rows must not overflow.
    auto& panel = Panel({400, 400});
    auto& grid = panel.gameObject().AddComponent<GridLayoutGroup>();
    // With no cell width and no spacing the step across is 0, and 400 divided by that is infinite,
    // which no integer column count can hold.
    grid.setCellSize({0, 0});
    AddChildren(panel, 3);
    Tick();
    ExpectPlacements(panel, {{0, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}});
    EXPECT_FLOAT_EQ(grid.preferredHeight(), 0);
}

// Square cells sized so that the columns fill the width: an override of one layout step.
class FillingGrid : public GridLayoutGroup {
  public:
    void SetLayoutHorizontal() override {
        ++steps;
        const int n = constraintCount();
        // The width left for cells once side padding and the n - 1 gaps are taken off. A panel of
        // 300 with three columns and neither of these gives cells of 100.
        const float inner =
            rectTransform().rect().width - float(padding().horizontal()) - spacing().x * float(n - 1);
        const float side = inner / float(n);
        // The size has to be set before the base step below places the children with it. Dividing
        // by n needs a constraint count of at least 1.
        setCellSize({side, side});
        GridLayoutGroup::SetLayoutHorizontal();
    }
    int steps = 0;
};

TEST_F(LayoutTest, AnOverriddenStepRunsInTheLayoutPass) {
    auto& panel = Panel({300, 600});
    auto& grid = panel.gameObject().AddComponent<FillingGrid>();
    grid.setConstraint(GridLayoutGroup::Constraint::FixedColumnCount);
    grid.setConstraintCount(3);
    AddChildren(panel, 4);
    Tick();
    EXPECT_GE(grid.steps, 1);
    // The fourth child wraps to a second row, one cell height down.
    ExpectPlacements(panel, {{0, 0, 100, 100}, {100, 0, 100, 100}, {200, 0, 100, 100}, {0, 100, 100, 100}});

    // Resizing the grid's rect marks it; the next frame's pass lays it out again.
    panel.setSizeDelta({600, 600});
    EXPECT_NEAR(PlacementOf(dynamic_cast<RectTransform&>(panel.GetChild(1))).x, 100, 1e-3)
        << "not before the pass";
    Tick();
    ExpectPlacements(panel, {{0, 0, 200, 200}, {200, 0, 200, 200}, {400, 0, 200, 200}, {0, 200, 200, 200}});

    // SetLayoutHorizontal sets the cell size during the pass. That must not leave the grid marked,
    // or the three idle frames below would raise the count.
    const int before = grid.steps;
    Tick(3);
    EXPECT_EQ(grid.steps, before) << "nothing changed, nothing rebuilt";
}

TEST_F(LayoutTest, RebuildsAfterTheUpdatesOrWhenForced) {
    auto& panel = Panel({300, 300});
    auto& grid = panel.gameObject().AddComponent<GridLayoutGroup>();
    AddChildren(panel, 2);
    Tick();
    // Added during the frame, a child is placed by the pass at its end.
    struct Adder : engine::Behaviour {
        void Update() override {
            // Update runs every frame, and without this guard each later Tick would add another
            // child.
            if (added) return;
            added = true;
            auto& o = engine::GameObject::Create("late", *parent);
            auto& r = engine::EnsureRectTransform(o);
            positionDuringUpdate = r.anchoredPosition();
        }
        RectTransform* parent = nullptr;
        bool added = false;
        // A value the layout never produces here, so the check below fails if Update did not run.
        Vector2 positionDuringUpdate{-1, -1};
    };
    auto& adder = engine::GameObject::Create("adder").AddComponent<Adder>();
    // Set before the Tick that first runs Update, which dereferences it.
    adder.parent = &panel;
    Tick();
    ExpectNear(adder.positionDuringUpdate, {0, 0});
    // The default cells are 100 x 100, so three fill the panel's width and the late child gets the
    // cell at x = 200.
    ExpectPlacements(panel, {{0, 0, 100, 100}, {100, 0, 100, 100}, {200, 0, 100, 100}});

    // A child that goes inactive gives up its cell at the next pass.
    panel.GetChild(0).gameObject().SetActive(false);
    Tick();
    EXPECT_EQ(grid.rectChildren().size(), 2u);
    // The inactive child keeps its index, so the late child is still number 2, but it moves up
    // from x = 200 to 100.
    EXPECT_NEAR(PlacementOf(dynamic_cast<RectTransform&>(panel.GetChild(2))).x, 100, 1e-3);
    // Forcing lays out at once.
    grid.setCellSize({50, 50});
    engine::LayoutRebuilder::ForceRebuildLayoutImmediate(panel);
    EXPECT_NEAR(PlacementOf(dynamic_cast<RectTransform&>(panel.GetChild(2))).x, 50, 1e-3);
}

TEST_F(LayoutTest, HorizontalGroupChildSizesAndAlignment) {
    struct Case {
        const char* name;
        std::function<void(engine::HorizontalLayoutGroup&)> configure;
        std::vector<Placement> expected;
    };
    auto controlled = [](engine::HorizontalLayoutGroup& g) {
        g.setChildControlWidth(true);
        g.setChildControlHeight(true);
        g.setChildForceExpandWidth(false);
        g.setChildForceExpandHeight(false);
        g.setSpacing(10);
        g.setPadding(RectOffset{5, 0, 0, 0});
    };
    // By default the children's own 50 x 20 counts and the preferred 60 x 30 is ignored: 450 - 150
    // leaves 300, so each cell is 150 wide. Once sizes are controlled, the starts are 5, then 5 +
    // 60 + 10 = 75, then 145. Centring puts the 200 wide row into the 445 beside the padding: 5 +
    // 245 / 2 = 127.5. Reversing gives the first child the last slot.
    const std::vector<Case> cases = {
        // Each child takes a third of the 300 spare units as cell; its own size stays.
        {"force expand, sizes kept",
         [](engine::HorizontalLayoutGroup&) {},
         {{0, 0, 50, 20}, {150, 0, 50, 20}, {300, 0, 50, 20}}},
        {"sizes controlled from the preferred sizes",
         controlled,
         {{5, 0, 60, 30}, {75, 0, 60, 30}, {145, 0, 60, 30}}},
        {"centred",
         [&](engine::HorizontalLayoutGroup& g) {
             controlled(g);
             g.setChildAlignment(TextAnchor::MiddleCenter);
         },
         {{127.5f, 35, 60, 30}, {197.5f, 35, 60, 30}, {267.5f, 35, 60, 30}}},
        {"reversed",
         [&](engine::HorizontalLayoutGroup& g) {
             controlled(g);
             g.setReverseArrangement(true);
         },
         {{145, 0, 60, 30}, {75, 0, 60, 30}, {5, 0, 60, 30}}},
        {"flexible children share the space",
         [&](engine::HorizontalLayoutGroup& g) {
             controlled(g);
             for (auto* e : g.gameObject().GetComponentsInChildren<engine::LayoutElement>())
                 e->setFlexibleWidth(1);
         },
         // 450 - 5 - 20 spacing = 425 for three children of 60 preferred: 141.67 each.
         {{5, 0, 425.0f / 3, 30},
          {15 + 425.0f / 3, 0, 425.0f / 3, 30},
          {25 + 850.0f / 3, 0, 425.0f / 3, 30}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        NewWorld();
        auto& panel = Panel({450, 100});
        auto& group = panel.gameObject().AddComponent<engine::HorizontalLayoutGroup>();
        AddChildren(panel, 3, {50, 20});
        for (int i = 0; i < 3; ++i) {
            auto& e = panel.GetChild(i).gameObject().AddComponent<engine::LayoutElement>();
            e.setPreferredWidth(60);
            e.setPreferredHeight(30);
        }
        // Comes after the layout elements are added, because the flexible case looks them up below
        // the group.
        c.configure(group);
        Tick();
        ExpectPlacements(panel, c.expected);
    }
}

TEST_F(LayoutTest, ContentSizeFitterFollowsItsTexts) {
    auto& panel = Panel({200, 10});
    auto& group = panel.gameObject().AddComponent<engine::VerticalLayoutGroup>();
    group.setChildControlHeight(true);
    group.setChildForceExpandHeight(false);
    group.setSpacing(4);
    group.setPadding(RectOffset{0, 0, 6, 6});
    // The fitter takes the preferred height that the group on the same object reports, so the
    // panel's starting height of 10 does not matter.
    panel.gameObject().AddComponent<engine::ContentSizeFitter>().setVerticalFit(
        engine::ContentSizeFitter::FitMode::PreferredSize);
    std::vector<engine::Text*> texts;
    for (const char* line : {"one", "two\nlines"}) {
        auto& t = MakeRect(line, panel).gameObject().AddComponent<engine::Text>();
        t.setFontSize(20);
        t.setText(line);
        texts.push_back(&t);
    }
    Tick();
    // A line is as high as the font size, so the texts are 20 and 40 high; with padding and
    // spacing that makes 76. The second text therefore starts at 6 + 20 + 4 = 30. Widths are not
    // controlled and stay at 100.
    EXPECT_FLOAT_EQ(panel.rect().height, 6 + 20 + 4 + 40 + 6);
    ExpectPlacements(panel, {{0, 6, 100, 20}, {0, 30, 100, 40}});

    // Changing the text alone has to mark the layout of the panel above it; the test does nothing
    // else before the next frame.
    texts[0]->setText("now\nthree\nlines");
    Tick();
    EXPECT_FLOAT_EQ(panel.rect().height, 6 + 60 + 4 + 40 + 6);
    EXPECT_FLOAT_EQ(engine::LayoutUtility::GetPreferredWidth(texts[0]->rectTransform()), 5 * 10)
        << "the widest line, half the font size per character";
}

}  // namespace
}  // namespace stash::testing
