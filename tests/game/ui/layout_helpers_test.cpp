/*
 * Checks three layout components by giving them rectangles of known size and comparing the sizes
 * they set. The grid derives one square cell size from its rect, the size controller fits a row's
 * children into the row, and the line stretches between the first and last child of a group. Table
 * cases start from a new world, so a canvas from one case cannot affect the next. Sizes are read
 * after a forced rebuild, a direct Adapt call or a few frames, depending on the component.
 */
#include "game/ui/layout_helpers.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/log.h"
#include "engine/ui/layout.h"
#include "tests/engine/ui/ui_support.h"

namespace game {
namespace {

using engine::Vector2;

class LayoutHelpersTest : public stash::testing::UITest {
  public:
    // Each call makes its own canvas. The rect is anchored to a single point, so its sizeDelta is
    // its actual size.
    engine::RectTransform& Root(Vector2 size) {
        auto& canvas = MakeCanvas();
        return MakeRect("Root", canvas.transform(), {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, size);
    }
};

// ---- GridScalar ----------------------------------------------------------------------------------

TEST_F(LayoutHelpersTest, GridCellsAreTheSmallerShareOfWidthAndHeight) {
    struct Case {
        const char* name;
        Vector2 size;
        engine::RectOffset padding;
        Vector2 spacing;
        int columns, rows;
        float cell;
        int constraintCount;
    };
    // The third case has 1000 - 20 - 40 = 940 of width, less 2 gaps of 20, which leaves 900 for 3
    // columns, or 300 each. The height would allow 1000 / 2 = 500, so the width decides. Where
    // padding or spacing exceeds the rect, the negative share becomes 0.
    const std::vector<Case> cases = {
        {"1200 x 2000, 12 x 20", {1200, 2000}, {}, {0, 0}, 12, 20, 100, 12},
        {"1200 x 1000: the height limits", {1200, 1000}, {}, {0, 0}, 12, 20, 50, 12},
        {"padding and spacing taken first", {1000, 1000}, {20, 40, 0, 0}, {20, 0}, 3, 2, 300, 3},
        {"padding beyond the rect", {200, 200}, {150, 150, 0, 0}, {0, 0}, 2, 2, 0, 2},
        {"spacing beyond the rect", {200, 200}, {}, {0, 400}, 2, 2, 0, 2},
        {"0 columns read as 1", {300, 600}, {}, {0, 0}, 0, 3, 200, 1},
        {"negative rows read as 1", {300, 600}, {}, {0, 0}, 3, -2, 100, 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        NewWorld();
        auto& root = Root(c.size);
        auto& grid = root.gameObject().AddComponent<GridScalar>();
        grid.setPadding(c.padding);
        grid.setSpacing(c.spacing);
        grid.ColumnCount = c.columns;
        grid.RowCount = c.rows;
        for (int i = 0; i < 4; ++i) MakeRect("Cell " + std::to_string(i), root.transform());
        engine::LayoutRebuilder::ForceRebuildLayoutImmediate(root);
        EXPECT_EQ(grid.cellSize(), Vector2(c.cell, c.cell));
        EXPECT_EQ(grid.constraint(), engine::GridLayoutGroup::Constraint::FixedColumnCount);
        EXPECT_EQ(grid.constraintCount(), c.constraintCount);
        // The cast to a reference throws if the child has no rect transform, so the size check
        // cannot run on a wrong type.
        auto& first = dynamic_cast<engine::RectTransform&>(root.transform().GetChild(0));
        EXPECT_EQ(first.sizeDelta(), Vector2(c.cell, c.cell)) << "the cells are laid out at that size";
    }
}

// The grid follows its rect: a screen turned on its side gives smaller cells at the next layout.
TEST_F(LayoutHelpersTest, GridCellsFollowTheirRectAcrossFrames) {
    auto& root = Root({1200, 2000});
    // The counts keep their defaults, which act here as 12 columns and 20 rows: 1200 / 12 and 2000
    // / 20 are both 100. At a height of 1000 the rows allow only 50.
    auto& grid = root.gameObject().AddComponent<GridScalar>();
    for (int i = 0; i < 3; ++i) MakeRect("Cell", root.transform());
    Tick();
    EXPECT_EQ(grid.cellSize(), Vector2(100, 100));
    root.setSizeDelta({1200, 1000});
    Tick();
    EXPECT_EQ(grid.cellSize(), Vector2(50, 50));
}

// ---- LayoutGroupSizeController -------------------------------------------------------------------

TEST_F(LayoutHelpersTest, AdaptSizesTheRowsChildrenToItsHeightOrShrinksThemTogether) {
    struct Case {
        const char* name;
        Vector2 size;
        float aspectRatio;
        std::vector<int> ignore;
        bool vertical;
        Vector2 sized;        // the size of every sized child
        Vector2 ignoredSize;  // the first child's size when it is ignored
    };
    // The size expected of a child that was left alone; the rects made below start with it.
    const Vector2 untouched(100, 100);
    // Three children, spacing 10 (taken three times), padding 5 on every side.
    const std::vector<Case> cases = {
        {"room enough", {1000, 110}, 1, {}, false, {100, 100}, untouched},
        {"room enough, wide cells", {1000, 110}, 2, {}, false, {200, 100}, untouched},
        {"too little room", {310, 110}, 1, {}, false, {90, 90}, untouched},
        {"too little room, wide cells", {310, 110}, 2, {}, false, {90, 45}, untouched},
        {"an ignored index keeps its size", {310, 110}, 1, {0}, false, {85, 85}, untouched},
        {"padding beyond the rect", {30, 5}, 1, {}, false, {0, 0}, untouched},
        {"aspect ratio 0", {1000, 110}, 0, {}, false, untouched, untouched},
        {"a vertical group", {1000, 110}, 1, {}, true, untouched, untouched},
    };
    // Spacing and padding take 3 * 10 + 10 = 40 of the width. At 310 wide, 270 is left for 3
    // children, or 90 each, and aspect ratio 2 halves the height to 45. An ignored child also
    // takes its own 100, so the other two share 170 and get 85. With room enough the height
    // decides: 110 - 10 = 100.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        NewWorld();
        auto& root = Root(c.size);
        root.gameObject().SetActive(false);
        engine::HorizontalOrVerticalLayoutGroup* group = nullptr;
        if (c.vertical)
            group = &root.gameObject().AddComponent<engine::VerticalLayoutGroup>();
        else
            group = &root.gameObject().AddComponent<engine::HorizontalLayoutGroup>();
        group->setSpacing(10);
        group->setPadding({5, 5, 5, 5});
        group->setChildForceExpandWidth(false);
        group->setChildForceExpandHeight(false);
        auto& controller = root.gameObject().AddComponent<LayoutGroupSizeController>();
        controller.aspectRatio = c.aspectRatio;
        controller.ignoreIndexes = c.ignore;
        // Leaves the two explicit calls below as the ones that size the children.
        controller.adaptInUpdate = false;
        std::vector<engine::RectTransform*> children;
        for (int i = 0; i < 3; ++i) children.push_back(&MakeRect("Child", root.transform()));
        children[0]->gameObject().SetActive(false);  // counted all the same
        root.gameObject().SetActive(true);
        engine::LogCapture log;
        // The second call must repeat the first result, so sizing may not build on sizes already
        // changed. It also must not add a second warning for aspect ratio 0.
        controller.Adapt();
        controller.Adapt();
        for (size_t i = 0; i < children.size(); ++i) {
            const bool ignored = !c.ignore.empty() && i == 0;
            EXPECT_EQ(children[i]->sizeDelta(), ignored ? c.ignoredSize : c.sized) << "child " << i;
        }
        EXPECT_EQ(log.Messages(engine::LogLevel::Warning).size(), c.aspectRatio <= 0 ? 1u : 0u);
    }
}

// The first half has no group beside the controller, so three frames pass with the child's size
// unchanged. The second half has a group but no child left to size.
TEST_F(LayoutHelpersTest, AdaptWithoutItsGroupOrSizedChildrenSizesNothing) {
    auto& root = Root({500, 100});
    auto& controller = root.gameObject().AddComponent<LayoutGroupSizeController>();
    auto& child = MakeRect("Child", root.transform());
    engine::GameObject::Create("Plain", root.transform());  // no rectangle: never sized
    engine::LogCapture log;
    Tick(3);
    EXPECT_EQ(child.sizeDelta(), Vector2(100, 100));
    EXPECT_EQ(log.Messages(engine::LogLevel::Warning).size(), 1u) << "warned once, not once a frame";
    EXPECT_EQ(controller.layoutGroup, nullptr);

    auto& other = Root({500, 100});
    other.gameObject().AddComponent<engine::HorizontalLayoutGroup>();
    auto& lone = other.gameObject().AddComponent<LayoutGroupSizeController>();
    // The only child is ignored, so the width would be divided among zero children.
    lone.ignoreIndexes = {0};
    auto& kept = MakeRect("Kept", other.transform());
    lone.Adapt();
    EXPECT_EQ(kept.sizeDelta(), Vector2(100, 100));
}

// ---- LayoutGroupLine -----------------------------------------------------------------------------

TEST_F(LayoutHelpersTest, TheLineRunsFromTheFirstChildToTheLast) {
    // With no child or a single one there is no distance to span, so the length is 0.
    for (int count : {0, 1, 3}) {
        SCOPED_TRACE(count);
        NewWorld();
        auto& canvas = MakeCanvas();
        auto& row =
            MakeRect("Row", canvas.transform(), {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {600, 100});
        auto& group = row.gameObject().AddComponent<engine::HorizontalLayoutGroup>();
        group.setSpacing(20);
        group.setChildForceExpandWidth(false);
        group.setChildAlignment(engine::TextAnchor::MiddleCenter);
        for (int i = 0; i < count; ++i)
            MakeRect("Icon", row.transform(), {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {80, 80});
        // The line starts 500 long, so both 0 and 200 have to come from the component. Three icons
        // of 80 with gaps of 20 have centres 100 apart, which puts the first and last 200 apart.
        // The height of 6 is kept.
        auto& line =
            MakeRect("Line", canvas.transform(), {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {500, 6});
        line.gameObject().AddComponent<LayoutGroupLine>().group = &group;
        Tick(2);
        EXPECT_EQ(line.sizeDelta(), Vector2(count == 3 ? 200.0f : 0.0f, 6)) << "two gaps of 80 + 20";
    }
}

}  // namespace
}  // namespace game
