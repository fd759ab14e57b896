/*
 * Sizes and places rects in a tree from what their components ask for. A rebuild makes four
 * passes: widths are gathered from the leaves up and applied from the root down, then heights
 * likewise. Groups collect their children in the first pass and reuse that list in the other
 * three, so the passes must run in this order. Changes go through MarkLayoutForRebuild, which
 * climbs to the topmost affected rect and queues it with the CanvasUpdateSystem. A shared depth
 * counter makes requests raised during a rebuild be ignored.
 */
#include "engine/ui/layout.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "engine/data/registry.h"
#include "engine/scene/game_object.h"
#include "engine/scene/world.h"
#include "engine/ui/canvas.h"

namespace engine {

namespace {

// A count rather than a flag, so that the end of a nested rebuild does not make the outer one look
// finished.
int rebuildDepth = 0;

// Tied to scope, so the depth also drops when a layout step throws; a count left above zero would
// block all later layout requests.
struct RebuildScope {
    RebuildScope() { ++rebuildDepth; }
    ~RebuildScope() { --rebuildDepth; }
    RebuildScope(const RebuildScope&) = delete;
    RebuildScope& operator=(const RebuildScope&) = delete;
};

bool HasLiveGroup(const RectTransform& rect) {
    return !LiveComponents<ILayoutGroup>(rect.gameObject()).empty();
}

bool IgnoresLayout(const RectTransform& rect) {
    for (ILayoutIgnorer* i : LiveComponents<ILayoutIgnorer>(rect.gameObject()))
        if (i->ignoreLayout()) return true;
    return false;
}

// Leaves first, so a group sees its children's sizes.
template <class F>
void Calculate(RectTransform& rect, F&& step) {
    if (!rect.gameObject().activeInHierarchy()) return;
    // Only RectTransform children are followed: a plain Transform in between cuts off the rects
    // beneath it, here and in Control.
    for (Transform* child : rect.children())
        if (auto* r = dynamic_cast<RectTransform*>(child)) Calculate(*r, step);
    for (ILayoutElement* e : LiveComponents<ILayoutElement>(rect.gameObject()))
        World::Guard(dynamic_cast<Object*>(e), "layout calculation", [&] { step(*e); });
}

// Root first, so children are placed inside their parent's final rect; an object's own size
// (fitters) before its children's.
template <class F>
void Control(RectTransform& rect, F&& step) {
    if (!rect.gameObject().activeInHierarchy()) return;
    auto controllers = LiveComponents<ILayoutController>(rect.gameObject());
    // Self controllers change the rect that other controllers on the same object read, so they go
    // first. The stable form keeps component order within each half.
    std::stable_partition(controllers.begin(), controllers.end(), [](ILayoutController* c) {
        return dynamic_cast<ILayoutSelfController*>(c) != nullptr;
    });
    for (ILayoutController* c : controllers)
        World::Guard(dynamic_cast<Object*>(c), "layout step", [&] { step(*c); });
    for (Transform* child : rect.children())
        if (auto* r = dynamic_cast<RectTransform*>(child)) Control(*r, step);
}

// Picks the value of the highest-priority element that has one; among equal priorities the largest
// wins. Given 50 at priority 0 and 30 at priority 1 the result is 30, but if the second element
// returns -1 the result is 50.
float LayoutProperty(const RectTransform& rect, float (ILayoutElement::*get)() const, float fallback) {
    float result = fallback;
    int priority = INT_MIN;
    if (IgnoresLayout(rect)) return fallback;
    for (ILayoutElement* e : LiveComponents<ILayoutElement>(rect.gameObject())) {
        const int p = e->layoutPriority();
        if (p < priority) continue;
        const float value = (e->*get)();
        // A negative value means no answer. It is skipped before priority is raised, so lower
        // priorities can still supply the size.
        if (value < 0) continue;
        if (p > priority) {
            priority = p;
            result = value;
        } else if (value > result) {
            result = value;
        }
    }
    return result;
}

}  // namespace

// ---- utilities ---------------------------------------------------------------------------

namespace LayoutUtility {

float GetMinSize(const RectTransform& rect, int axis) {
    return axis == 0 ? LayoutProperty(rect, &ILayoutElement::minWidth, 0)
                     : LayoutProperty(rect, &ILayoutElement::minHeight, 0);
}

float GetPreferredSize(const RectTransform& rect, int axis) {
    // Preferred size never falls below the minimum, even when the two come from different
    // elements.
    return axis == 0
               ? std::max(GetMinSize(rect, 0), LayoutProperty(rect, &ILayoutElement::preferredWidth, 0))
               : std::max(GetMinSize(rect, 1), LayoutProperty(rect, &ILayoutElement::preferredHeight, 0));
}

float GetFlexibleSize(const RectTransform& rect, int axis) {
    return axis == 0 ? LayoutProperty(rect, &ILayoutElement::flexibleWidth, 0)
                     : LayoutProperty(rect, &ILayoutElement::flexibleHeight, 0);
}

}  // namespace LayoutUtility

namespace LayoutRebuilder {

bool IsRebuilding() {
    return rebuildDepth > 0;
}

// Heights are calculated only after widths have been applied, because a height may depend on the
// final width: a grid with no fixed row or column count derives its rows from how many columns
// fit.
void ForceRebuildLayoutImmediate(RectTransform& root) {
    RebuildScope scope;
    Calculate(root, [](ILayoutElement& e) { e.CalculateLayoutInputHorizontal(); });
    Control(root, [](ILayoutController& c) { c.SetLayoutHorizontal(); });
    Calculate(root, [](ILayoutElement& e) { e.CalculateLayoutInputVertical(); });
    Control(root, [](ILayoutController& c) { c.SetLayoutVertical(); });
}

void MarkLayoutForRebuild(const Component& component) {
    if (auto* r = dynamic_cast<RectTransform*>(&component.transform())) MarkLayoutForRebuild(*r);
}

void MarkLayoutForRebuild(RectTransform& rect) {
    World* world = World::TryCurrent();
    // Applying a layout resizes rects, and groups answer a resize with SetDirty. Dropping requests
    // during a rebuild keeps a layout from queuing itself again and again.
    if (!world || IsRebuilding() || rect.gameObject().IsAsset()) return;
    RectTransform* root = &rect;
    // Climbs while each parent has a live group and stops at the first that has none. For a button
    // in a row in a column, the column is queued, since the button's size can affect both.
    for (RectTransform* p = rect.parentRect(); p && HasLiveGroup(*p); p = p->parentRect()) root = p;
    // With no group above and no controller on the rect itself, there is nothing a rebuild could
    // change.
    if (root == &rect && LiveComponents<ILayoutController>(rect.gameObject()).empty()) return;
    world->Get<CanvasUpdateSystem>().QueueLayout(*root);
}

}  // namespace LayoutRebuilder

// ---- LayoutElement -----------------------------------------------------------------------

void LayoutElement::SetDirty() {
    LayoutRebuilder::MarkLayoutForRebuild(*this);
}

// ---- LayoutGroup -------------------------------------------------------------------------

void LayoutGroup::SetDirty() {
    LayoutRebuilder::MarkLayoutForRebuild(*this);
}

void LayoutGroup::OnEnable() {
    World::Current().Get<CanvasUpdateSystem>().RegisterGroup(*this);
    SetDirty();
}

void LayoutGroup::OnDisable() {
    // Disabling may happen when there is no current world, so this asks with TryCurrent, whereas
    // OnEnable requires a world.
    if (World* world = World::TryCurrent()) world->Get<CanvasUpdateSystem>().UnregisterGroup(*this);
    // The group's own rect is now laid out by whatever is above it.
    if (auto* r = dynamic_cast<RectTransform*>(&transform()); r && r->parentRect())
        LayoutRebuilder::MarkLayoutForRebuild(*r->parentRect());
}

void LayoutGroup::OnRectTransformDimensionsChange() {
    SetDirty();
}
void LayoutGroup::OnTransformChildrenChanged() {
    SetDirty();
}

// Takes direct children only, in child order; inactive ones and those that ignore layout get no
// space and are not moved.
std::vector<RectTransform*> LayoutGroup::CollectChildren() const {
    std::vector<RectTransform*> out;
    for (Transform* child : transform().children()) {
        auto* r = dynamic_cast<RectTransform*>(child);
        if (!r || !r->gameObject().activeInHierarchy() || IgnoresLayout(*r)) continue;
        out.push_back(r);
    }
    return out;
}

void LayoutGroup::CalculateLayoutInputHorizontal() {
    // Derived groups must call this before using rectChildren(), or they would measure the
    // children of the previous rebuild. The copy in laidOut_ is what CheckChildren later compares
    // against.
    rectChildren_ = CollectChildren();
    laidOut_.assign(rectChildren_.begin(), rectChildren_.end());
}

void LayoutGroup::CheckChildren() {
    const auto now = CollectChildren();
    // Order counts as well as membership, so this notices a reordered child, and also one that was
    // switched on or off or began to ignore layout.
    if (!std::equal(now.begin(), now.end(), laidOut_.begin(), laidOut_.end())) SetDirty();
}

void LayoutGroup::SetLayoutInputForAxis(float totalMin, float totalPreferred, float totalFlexible, int axis) {
    totalMin_[axis] = totalMin;
    totalPreferred_[axis] = totalPreferred;
    totalFlexible_[axis] = totalFlexible;
}

// The alignment value counts through a 3 by 3 table row by row, and the result is 0, 0.5 or 1.
// Value 5 gives 5 % 3 = 2, so 1 across, and 5 / 3 = 1, so 0.5 down.
float LayoutGroup::GetAlignmentOnAxis(int axis) const {
    const int a = static_cast<int>(childAlignment_);
    return axis == 0 ? static_cast<float>(a % 3) * 0.5f : static_cast<float>(a / 3) * 0.5f;
}

float LayoutGroup::CombinedPadding(int axis) const {
    return float(axis == 0 ? padding_.horizontal() : padding_.vertical());
}

// Shares the spare space out by alignment. In a width of 200 with padding 10 on both sides and
// content of 100, the surplus is 80, so centred content starts at 10 + 40 = 50. If the content is
// too large the surplus is negative, and centred or end-aligned content starts before the padding.
float LayoutGroup::GetStartOffset(int axis, float requiredSpaceWithoutPadding) const {
    const float required = requiredSpaceWithoutPadding + CombinedPadding(axis);
    const float available = rectTransform().rect().size()[axis];
    const float surplus = available - required;
    return float(axis == 0 ? padding_.left : padding_.top) + surplus * GetAlignmentOnAxis(axis);
}

void LayoutGroup::SetChildAlongAxis(RectTransform& child, int axis, float pos) const {
    SetChildAlongAxisWithScale(child, axis, pos, 1.0f);
}

void LayoutGroup::SetChildAlongAxis(RectTransform& child, int axis, float pos, float size) const {
    SetChildAlongAxisWithScale(child, axis, pos, size, 1.0f);
}

void LayoutGroup::SetChildAlongAxisWithScale(RectTransform& child, int axis, float pos,
                                             float scaleFactor) const {
    SetChildAlongAxisWithScale(child, axis, pos, child.sizeDelta()[axis], scaleFactor);
}

void LayoutGroup::SetChildAlongAxisWithScale(RectTransform& child, int axis, float pos, float size,
                                             float scaleFactor) const {
    // Positions count from the top-left corner: x grows right, y grows down.
    child.setAnchorMin(Vector2(0.0f, 1.0f));
    // With both anchors on one point, sizeDelta is the child's actual size and no longer depends
    // on the parent's.
    child.setAnchorMax(Vector2(0.0f, 1.0f));
    Vector2 sizeDelta = child.sizeDelta();
    sizeDelta[axis] = size;
    child.setSizeDelta(sizeDelta);
    Vector2 anchored = child.anchoredPosition();
    const float pivot = child.pivot()[axis];
    // Moves from the child's edge to its pivot. For position 10, size 100 and pivot 0.5 this gives
    // 60 on x and -60 on y. Scale enters only here, since the stored size stays unscaled.
    anchored[axis] =
        axis == 0 ? pos + size * pivot * scaleFactor : -pos - size * (1.0f - pivot) * scaleFactor;
    child.setAnchoredPosition(anchored);
}

// ---- horizontal and vertical groups ------------------------------------------------------

void HorizontalOrVerticalLayoutGroup::GetChildSizes(const RectTransform& child, int axis, bool controlSize,
                                                    bool forceExpand, float& min, float& preferred,
                                                    float& flexible) const {
    if (!controlSize) {
        // A child whose size the group does not control reports its current size as both minimum
        // and preferred, so its slot is not squeezed when space is short.
        min = preferred = child.sizeDelta()[axis];
        flexible = 0;
    } else {
        min = LayoutUtility::GetMinSize(child, axis);
        preferred = LayoutUtility::GetPreferredSize(child, axis);
        flexible = LayoutUtility::GetFlexibleSize(child, axis);
    }
    // Forced expansion gives each child at least one share of spare space. An uncontrolled child
    // gets a larger slot this way but keeps its own size.
    if (forceExpand) flexible = std::max(flexible, 1.0f);
}

// Adds the children up along the stacking direction and takes the largest across it. Preferred
// sizes 50 and 70 with spacing 10 and total padding 20 give 150 along and 90 across.
void HorizontalOrVerticalLayoutGroup::CalcAlongAxis(int axis, bool isVertical) {
    const float combinedPadding = CombinedPadding(axis);
    const bool controlSize = axis == 0 ? childControlWidth_ : childControlHeight_;
    const bool useScale = axis == 0 ? childScaleWidth_ : childScaleHeight_;
    const bool forceExpand = axis == 0 ? childForceExpandWidth_ : childForceExpandHeight_;
    float totalMin = combinedPadding, totalPreferred = combinedPadding, totalFlexible = 0;
    // True when the axis runs across the stacking direction: widths in a vertical group, heights
    // in a horizontal one.
    const bool alongOtherAxis = isVertical ^ (axis == 1);
    const auto& children = rectChildren();
    for (RectTransform* child : children) {
        float min, preferred, flexible;
        GetChildSizes(*child, axis, controlSize, forceExpand, min, preferred, flexible);
        const float scale = useScale ? child->localScale()[axis] : 1.0f;
        if (alongOtherAxis) {
            totalMin = std::max(min * scale + combinedPadding, totalMin);
            totalPreferred = std::max(preferred * scale + combinedPadding, totalPreferred);
            totalFlexible = std::max(flexible * scale, totalFlexible);
        } else {
            totalMin += min * scale + spacing_;
            totalPreferred += preferred * scale + spacing_;
            totalFlexible += flexible * scale;
        }
    }
    // The loop adds a spacing after every child, so the last one is taken off. An empty group
    // added none and asks for its padding alone.
    if (!alongOtherAxis && !children.empty()) {
        totalMin -= spacing_;
        totalPreferred -= spacing_;
    }
    totalPreferred = std::max(totalMin, totalPreferred);
    SetLayoutInputForAxis(totalMin, totalPreferred, totalFlexible, axis);
}

// Must use the same child sizes and scales as CalcAlongAxis, because the totals stored there
// decide how space is divided here.
void HorizontalOrVerticalLayoutGroup::SetChildrenAlongAxis(int axis, bool isVertical) {
    const float size = rectTransform().rect().size()[axis];
    const bool controlSize = axis == 0 ? childControlWidth_ : childControlHeight_;
    const bool useScale = axis == 0 ? childScaleWidth_ : childScaleHeight_;
    const bool forceExpand = axis == 0 ? childForceExpandWidth_ : childForceExpandHeight_;
    const float alignment = GetAlignmentOnAxis(axis);
    const bool alongOtherAxis = isVertical ^ (axis == 1);
    std::vector<RectTransform*> children = rectChildren();
    // Reverses a local copy, so the group's collected list stays in child order for the other
    // passes.
    if (reverseArrangement_) std::reverse(children.begin(), children.end());

    if (alongOtherAxis) {
        const float innerSize = size - CombinedPadding(axis);
        for (RectTransform* child : children) {
            float min, preferred, flexible;
            GetChildSizes(*child, axis, controlSize, forceExpand, min, preferred, flexible);
            const float scale = useScale ? child->localScale()[axis] : 1.0f;
            // The child fills the inner size but never drops below its minimum, and it exceeds its
            // preferred size only if flexible. With inner size 180, minimum 40 and preferred 100
            // it gets 100, or 180 when flexible. The inner max keeps the upper bound from falling
            // below the lower, which std::clamp requires.
            const float required = std::clamp(innerSize, min, std::max(min, flexible > 0 ? size : preferred));
            const float start = GetStartOffset(axis, required * scale);
            if (controlSize) {
                SetChildAlongAxisWithScale(*child, axis, start, required, scale);
            } else {
                // The child keeps its size and is aligned inside its slot: a 60-wide child in a
                // slot of 100 moves by 20 when centred.
                const float offsetInCell = (required - child->sizeDelta()[axis]) * alignment;
                SetChildAlongAxisWithScale(*child, axis, start + offsetInCell, scale);
            }
        }
        return;
    }

    float pos = float(axis == 0 ? padding().left : padding().top);
    float itemFlexibleMultiplier = 0;
    // Space beyond the preferred total either shifts the whole run by alignment, when nothing is
    // flexible, or is split by flexible shares. A surplus of 100 over shares 1 and 3 gives a
    // multiplier of 25, so the children gain 25 and 75.
    const float surplus = size - GetTotalPreferredSize(axis);
    if (surplus > 0) {
        if (GetTotalFlexibleSize(axis) == 0)
            pos = GetStartOffset(axis, GetTotalPreferredSize(axis) - CombinedPadding(axis));
        else if (GetTotalFlexibleSize(axis) > 0)
            itemFlexibleMultiplier = surplus / GetTotalFlexibleSize(axis);
    }
    float minMaxLerp = 0;
    // Between the minimum and preferred totals all children grow by the same fraction: totals 100
    // and 200 in a size of 150 give 0.5. Below the minimum the clamp gives 0, so children keep
    // their minimum and overflow. Equal totals are skipped to avoid dividing by zero.
    if (GetTotalMinSize(axis) != GetTotalPreferredSize(axis))
        minMaxLerp =
            Clamp01((size - GetTotalMinSize(axis)) / (GetTotalPreferredSize(axis) - GetTotalMinSize(axis)));
    for (RectTransform* child : children) {
        float min, preferred, flexible;
        GetChildSizes(*child, axis, controlSize, forceExpand, min, preferred, flexible);
        const float scale = useScale ? child->localScale()[axis] : 1.0f;
        float childSize = Lerp(min, preferred, minMaxLerp);
        childSize += flexible * itemFlexibleMultiplier;
        if (controlSize) {
            SetChildAlongAxisWithScale(*child, axis, pos, childSize, scale);
        } else {
            const float offsetInCell = (childSize - child->sizeDelta()[axis]) * alignment;
            SetChildAlongAxisWithScale(*child, axis, pos + offsetInCell, scale);
        }
        // Advances by the scaled size, as the totals were summed, so the last child ends where the
        // stored total says.
        pos += childSize * scale + spacing_;
    }
}

void HorizontalLayoutGroup::CalculateLayoutInputHorizontal() {
    // Refreshes the child list first; CalcAlongAxis reads it here and again for heights.
    LayoutGroup::CalculateLayoutInputHorizontal();
    CalcAlongAxis(0, false);
}
void HorizontalLayoutGroup::CalculateLayoutInputVertical() {
    CalcAlongAxis(1, false);
}
void HorizontalLayoutGroup::SetLayoutHorizontal() {
    SetChildrenAlongAxis(0, false);
}
void HorizontalLayoutGroup::SetLayoutVertical() {
    SetChildrenAlongAxis(1, false);
}

void VerticalLayoutGroup::CalculateLayoutInputHorizontal() {
    LayoutGroup::CalculateLayoutInputHorizontal();
    CalcAlongAxis(0, true);
}
void VerticalLayoutGroup::CalculateLayoutInputVertical() {
    CalcAlongAxis(1, true);
}
void VerticalLayoutGroup::SetLayoutHorizontal() {
    SetChildrenAlongAxis(0, true);
}
void VerticalLayoutGroup::SetLayoutVertical() {
    SetChildrenAlongAxis(1, true);
}

// ---- grid --------------------------------------------------------------------------------

void GridLayoutGroup::setConstraintCount(int value) {
    // Throws before anything is stored, so a refused value leaves the old count in place.
    if (value < 1) throw std::invalid_argument("GridLayoutGroup: constraintCount must be at least 1");
    Set(constraintCount_, value);
}

namespace {

// Written without a + b - 1, which overflows for the INT_MAX cells that fit zero-sized cells.
int CeilDiv(int a, int b) {
    // Rounds up: 7 items in rows of 3 need 2 + 1 = 3 rows, while 6 need 2.
    return b <= 0 ? a : a / b + (a % b != 0 ? 1 : 0);
}

// How many cells of `cell` with `gap` between them fit in `length` less `pad`; at least 1.
int CellsThatFit(float length, int pad, float cell, float gap) {
    // Cells that take no room would divide by zero, so any number is said to fit; callers cap this
    // by the child count.
    if (cell + gap <= 0) return INT_MAX;
    // A run of n cells has n - 1 gaps, hence one gap added to the length: 320 with cells of 100
    // and gaps of 10 gives 330 / 110 = 3. The small constant keeps float rounding from losing a
    // cell that fits exactly.
    return std::max(1, static_cast<int>(std::floor((length - float(pad) + gap + 0.001f) / (cell + gap))));
}

}  // namespace

void GridLayoutGroup::CalculateLayoutInputHorizontal() {
    LayoutGroup::CalculateLayoutInputHorizontal();
    const int count = static_cast<int>(rectChildren().size());
    const int fixedCount = std::max(1, constraintCount_);
    int minColumns, preferredColumns;
    if (constraint_ == Constraint::FixedColumnCount) {
        minColumns = preferredColumns = fixedCount;
    } else if (constraint_ == Constraint::FixedRowCount) {
        minColumns = preferredColumns = CeilDiv(count, fixedCount);
    } else {
        // Without a fixed count the grid can shrink to one column and prefers a roughly square
        // shape: 10 children give a root of about 3.16, so 4 columns.
        minColumns = 1;
        preferredColumns = static_cast<int>(std::ceil(std::sqrt(static_cast<float>(count))));
    }
    const float pad = float(padding().horizontal());
    // One spacing is taken off because gaps lie only between columns. The flexible value -1 is
    // negative, which LayoutProperty reads as no answer.
    SetLayoutInputForAxis(pad + (cellSize_.x + spacing_.x) * float(minColumns) - spacing_.x,
                          pad + (cellSize_.x + spacing_.x) * float(preferredColumns) - spacing_.x, -1, 0);
}

void GridLayoutGroup::CalculateLayoutInputVertical() {
    const int count = static_cast<int>(rectChildren().size());
    const int fixedCount = std::max(1, constraintCount_);
    int minRows;
    if (constraint_ == Constraint::FixedColumnCount) {
        minRows = CeilDiv(count, fixedCount);
    } else if (constraint_ == Constraint::FixedRowCount) {
        minRows = fixedCount;
    } else {
        // This width is already final, as the horizontal passes ran before. Measured earlier, it
        // would give a row count for the old width.
        const float width = rectTransform().rect().width;
        minRows = CeilDiv(count, CellsThatFit(width, padding().horizontal(), cellSize_.x, spacing_.x));
    }
    const float space =
        float(padding().vertical()) + (cellSize_.y + spacing_.y) * float(minRows) - spacing_.y;
    SetLayoutInputForAxis(space, space, -1, 1);
}

void GridLayoutGroup::SetLayoutHorizontal() {
    SetCellsAlongAxis(0);
}
void GridLayoutGroup::SetLayoutVertical() {
    SetCellsAlongAxis(1);
}

// The horizontal pass only sizes the cells. Both coordinates are set in the vertical pass, because
// the arrangement can depend on the final width and height together.
void GridLayoutGroup::SetCellsAlongAxis(int axis) {
    const auto& children = rectChildren();
    if (axis == 0) {
        for (RectTransform* child : children) {
            child->setAnchorMin(Vector2(0.0f, 1.0f));
            child->setAnchorMax(Vector2(0.0f, 1.0f));
            child->setSizeDelta(cellSize_);
        }
        return;
    }
    const int count = static_cast<int>(children.size());
    const Vector2 size = rectTransform().rect().size();
    const int fixedCount = std::max(1, constraintCount_);
    int cellsX = 1, cellsY = 1;
    if (constraint_ == Constraint::FixedColumnCount) {
        cellsX = fixedCount;
        // The free direction grows only when the children overflow the fixed one: 7 children in 3
        // columns make 3 rows, while 2 children stay in one.
        if (count > cellsX) cellsY = CeilDiv(count, cellsX);
    } else if (constraint_ == Constraint::FixedRowCount) {
        cellsY = fixedCount;
        if (count > cellsY) cellsX = CeilDiv(count, cellsY);
    } else {
        cellsX = CellsThatFit(size.x, padding().horizontal(), cellSize_.x, spacing_.x);
        cellsY = CellsThatFit(size.y, padding().vertical(), cellSize_.y, spacing_.y);
    }
    // Odd corner values mirror the columns and values from 2 up mirror the rows.
    const int cornerX = static_cast<int>(startCorner_) % 2;
    const int cornerY = static_cast<int>(startCorner_) / 2;
    // perMainAxis is where the run wraps; actualX and actualY are the cells really occupied, which
    // alignment needs. Three children where five columns fit occupy 3 by 1, so they are centred as
    // a block of three.
    int perMainAxis, actualX, actualY;
    if (startAxis_ == Axis::Horizontal) {
        perMainAxis = cellsX;
        actualX = std::clamp(cellsX, 1, std::max(1, count));
        actualY = std::clamp(cellsY, 1, std::max(1, CeilDiv(count, perMainAxis)));
    } else {
        perMainAxis = cellsY;
        actualY = std::clamp(cellsY, 1, std::max(1, count));
        actualX = std::clamp(cellsX, 1, std::max(1, CeilDiv(count, perMainAxis)));
    }
    const Vector2 required(float(actualX) * cellSize_.x + float(actualX - 1) * spacing_.x,
                           float(actualY) * cellSize_.y + float(actualY - 1) * spacing_.y);
    const Vector2 start(GetStartOffset(0, required.x), GetStartOffset(1, required.y));
    for (int i = 0; i < count; ++i) {
        int x, y;
        if (startAxis_ == Axis::Horizontal) {
            x = i % perMainAxis;
            y = i / perMainAxis;
        } else {
            x = i / perMainAxis;
            y = i % perMainAxis;
        }
        // Mirrors within the occupied cells, not within all that fit. With 3 per row, child 3
        // falls at x 0, y 1, and mirroring the columns moves it to x 2.
        if (cornerX == 1) x = actualX - 1 - x;
        if (cornerY == 1) y = actualY - 1 - y;
        RectTransform& child = *children[static_cast<size_t>(i)];
        SetChildAlongAxis(child, 0, start.x + (cellSize_.x + spacing_.x) * float(x), cellSize_.x);
        SetChildAlongAxis(child, 1, start.y + (cellSize_.y + spacing_.y) * float(y), cellSize_.y);
    }
}

// ---- content size fitter -----------------------------------------------------------------

void ContentSizeFitter::setHorizontalFit(FitMode v) {
    // Setting the same mode again queues no rebuild.
    if (horizontalFit_ == v) return;
    horizontalFit_ = v;
    SetDirty();
}

void ContentSizeFitter::setVerticalFit(FitMode v) {
    if (verticalFit_ == v) return;
    verticalFit_ = v;
    SetDirty();
}

void ContentSizeFitter::SetDirty() {
    LayoutRebuilder::MarkLayoutForRebuild(*this);
}

// Sizes the object from its own layout elements, such as a group on the same rect, so it relies on
// the calculation pass for this axis having run. Unconstrained leaves the size alone.
void ContentSizeFitter::Fit(int axis) {
    const FitMode mode = axis == 0 ? horizontalFit_ : verticalFit_;
    if (mode == FitMode::Unconstrained) return;
    RectTransform& rect = rectTransform();
    const float size = mode == FitMode::MinSize ? LayoutUtility::GetMinSize(rect, axis)
                                                : LayoutUtility::GetPreferredSize(rect, axis);
    rect.SetSizeWithCurrentAnchors(static_cast<RectTransform::Axis>(axis), size);
}

void ContentSizeFitter::SetLayoutHorizontal() {
    Fit(0);
}
void ContentSizeFitter::SetLayoutVertical() {
    Fit(1);
}

ENGINE_REGISTER(LayoutElement) {
    // Binds the op to the setter rather than to the field.
    type.Op("ignoreLayout", &LayoutElement::setIgnoreLayout);
}
ENGINE_REGISTER(HorizontalLayoutGroup) {}
ENGINE_REGISTER(VerticalLayoutGroup) {}
ENGINE_REGISTER(GridLayoutGroup) {}
ENGINE_REGISTER(ContentSizeFitter) {}

}  // namespace engine
