/*
 * Sizes UI elements from the rectangles around them, through three independent components.
 * GridScalar recomputes square cells ahead of each layout step of its base grid.
 * LayoutGroupSizeController gives the children of a horizontal group one common size with a fixed
 * aspect ratio, and LayoutGroupLine stretches its own rectangle from the first to the last child
 * of another group. The last two write a size only when it differs, and each of their warnings is
 * logged once per component.
 */
#include "game/ui/layout_helpers.h"

#include <algorithm>

#include "engine/core/log.h"
#include "engine/data/registry.h"
#include "engine/scene/game_object.h"
#include "engine/ui/rect_transform.h"

namespace game {

namespace {

// Gives null when the node has a plain transform instead of a rectangle, so callers test the
// result.
engine::RectTransform* RectOf(const engine::Component& c) {
    return dynamic_cast<engine::RectTransform*>(&c.transform());
}

engine::RectTransform* RectOf(const engine::Transform& t) {
    // The cast lets Adapt resize children that it reaches through a const transform.
    return dynamic_cast<engine::RectTransform*>(const_cast<engine::Transform*>(&t));
}

}  // namespace

// ---- GridScalar ----------------------------------------------------------------------------------

engine::Vector2 GridScalar::GetCellSize() const {
    const engine::RectTransform* own = RectOf(*this);
    const engine::Vector2 size = own ? own->rect().size() : engine::Vector2(0, 0);
    // Counts are cut to whole numbers and held at 1 or more, which keeps the divisions below from
    // meeting 0.
    const int columns = std::max(1, static_cast<int>(ColumnCount));
    const int rows = std::max(1, static_cast<int>(RowCount));
    const engine::RectOffset& pad = padding();
    const engine::Vector2 gap = spacing();
    // A width of 340 with padding 10 on both sides, gaps of 10 and 3 columns gives (340 - 20 - 20)
    // / 3 = 100.
    const float width =
        (size.x - static_cast<float>(pad.horizontal()) - gap.x * static_cast<float>(columns - 1)) /
        static_cast<float>(columns);
    const float height =
        (size.y - static_cast<float>(pad.vertical()) - gap.y * static_cast<float>(rows - 1)) /
        static_cast<float>(rows);
    // The smaller measure fits both ways: 100 wide by 110 high gives a side of 100. Padding and
    // gaps larger than the rectangle give 0, not a negative size.
    const float side = std::max(0.0f, std::min(width, height));
    return {side, side};
}

void GridScalar::UpdateCellSize() {
    // The grid has to wrap at the same column count that GetCellSize divides by, or the cells
    // would not match the rows.
    setConstraint(Constraint::FixedColumnCount);
    setConstraintCount(std::max(1, static_cast<int>(ColumnCount)));
    setCellSize(GetCellSize());
}

void GridScalar::CalculateLayoutInputHorizontal() {
    // The cell size must be current before the base class computes from it, and the same order
    // holds in the other layout steps.
    UpdateCellSize();
    GridLayoutGroup::CalculateLayoutInputHorizontal();
}

void GridScalar::CalculateLayoutInputVertical() {
    UpdateCellSize();
    GridLayoutGroup::CalculateLayoutInputVertical();
}

// The set steps run after the parents have sized this rect: the cells follow its final size.
void GridScalar::SetLayoutHorizontal() {
    UpdateCellSize();
    GridLayoutGroup::SetLayoutHorizontal();
}

void GridScalar::SetLayoutVertical() {
    UpdateCellSize();
    GridLayoutGroup::SetLayoutVertical();
}

// ---- LayoutGroupSizeController -------------------------------------------------------------------

void LayoutGroupSizeController::OnEnable() {
    layoutGroup = GetComponent<engine::HorizontalOrVerticalLayoutGroup>();
}

void LayoutGroupSizeController::Update() {
    // With adaptInUpdate off, sizes change only when Adapt is called.
    if (adaptInUpdate) Adapt();
}

void LayoutGroupSizeController::Adapt() {
    engine::HorizontalOrVerticalLayoutGroup* group = layoutGroup.get();
    if (!group) {
        if (!warnedGroup_)
            engine::Log::Warning("LayoutGroupSizeController: no layout group on its node; nothing is sized",
                                 this);
        warnedGroup_ = true;
        return;
    }
    const engine::RectTransform* own = RectOf(*this);
    if (!own) return;
    const engine::Vector2 size = own->rect().size();
    const engine::Transform& node = transform();
    const int n = node.childCount();
    const engine::RectOffset& pad = group->padding();
    // What remains of the width after spacing and padding; the ignored children are deducted in
    // the loop below.
    float free = size.x - group->spacing() * static_cast<float>(n) - static_cast<float>(pad.left) -
                 static_cast<float>(pad.right);
    std::vector<engine::RectTransform*> sized;
    for (int i = 0; i < n; ++i) {
        engine::RectTransform* child = RectOf(node.GetChild(i));
        // Indexes are positions among the children, so reordering the children changes which ones
        // are ignored.
        const bool ignored = std::find(ignoreIndexes.begin(), ignoreIndexes.end(), i) != ignoreIndexes.end();
        if (ignored) {
            // An ignored child takes its scaled width: 100 at scale 0.5 uses up 50.
            if (child) free -= child->rect().width * child->localScale().x;
        } else if (child) {
            sized.push_back(child);
        }
    }
    // A vertical group is accepted as the layout group, but its children keep their sizes.
    if (!dynamic_cast<engine::HorizontalLayoutGroup*>(group)) return;
    // The ratio is a divisor further down, so 0 cannot be let through.
    if (aspectRatio <= 0) {
        if (!warnedRatio_)
            engine::Log::Warning("LayoutGroupSizeController: aspectRatio is not above 0; nothing is sized",
                                 this);
        warnedRatio_ = true;
        return;
    }
    // This also keeps k, the divisor of the free width, above 0.
    if (sized.empty()) return;
    const float height =
        std::max(0.0f, size.y - static_cast<float>(pad.top) - static_cast<float>(pad.bottom));
    engine::Vector2 cell(height * aspectRatio, height);
    const float k = static_cast<float>(sized.size());
    // Cells take the full height unless the row gets too wide. With 300 free, height 100 and ratio
    // 1.5, three cells of 150 need 450, so each becomes 100 wide and about 66.7 high, which keeps
    // the ratio.
    if (free < cell.x * k) {
        const float width = std::max(0.0f, free / k);
        cell = engine::Vector2(width, width / aspectRatio);
    }
    for (engine::RectTransform* child : sized)
        if (child->sizeDelta() != cell) child->setSizeDelta(cell);
}

// ---- LayoutGroupLine -----------------------------------------------------------------------------

void LayoutGroupLine::Update() {
    engine::RectTransform* own = RectOf(*this);
    const engine::HorizontalOrVerticalLayoutGroup* source = group.get();
    // The check is repeated every frame, so the line starts to follow as soon as a group is
    // assigned, even after the warning.
    if (!source || !own) {
        if (!warned_)
            engine::Log::Warning(
                "LayoutGroupLine: no group or no rectangle of its own; the line is not drawn out", this);
        warned_ = true;
        return;
    }
    const engine::Transform& row = source->transform();
    float width = 0;
    // With fewer than two children there is no distance to span and the width becomes 0.
    if (row.childCount() >= 2) {
        const engine::RectTransform* first = RectOf(row.GetChild(0));
        const engine::RectTransform* last = RectOf(row.GetChild(row.childCount() - 1));
        // The span runs between the children's anchored positions, not their outer edges: 50 and
        // 350 give 300.
        if (first && last) width = last->anchoredPosition().x - first->anchoredPosition().x;
    }
    // Only the width is driven; the line keeps its own height.
    const engine::Vector2 target(width, own->sizeDelta().y);
    if (own->sizeDelta() != target) own->setSizeDelta(target);
}

// ---- registration --------------------------------------------------------------------------------

ENGINE_REGISTER(GridScalar) {}
ENGINE_REGISTER(LayoutGroupSizeController) {
    type.Op("Adapt", &LayoutGroupSizeController::Adapt);
}
ENGINE_REGISTER(LayoutGroupLine) {}

}  // namespace game
