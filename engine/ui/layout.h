#pragma once
// Automatic layout. Elements report minimum, preferred and flexible sizes; controllers (layout
// groups, content size fitters) size and place rects from them. A rebuild runs, per axis, first
// every element's calculation step from the leaves up, then every controller's set step from the
// root down: horizontal first, because heights may depend on widths.
//
// Changes mark the topmost layout group above them for a rebuild, which the canvas update runs
// after LateUpdate; LayoutRebuilder::ForceRebuildLayoutImmediate runs one at once. Every step is
// virtual, so a derived group can take over any of them.
#include <climits>
#include <vector>

#include "engine/ui/rect_transform.h"
#include "engine/ui/ui_behaviour.h"

namespace engine {

class ILayoutElement {
  public:
    virtual ~ILayoutElement() = default;
    virtual void CalculateLayoutInputHorizontal() = 0;
    virtual void CalculateLayoutInputVertical() = 0;
    virtual float minWidth() const = 0;
    virtual float preferredWidth() const = 0;
    virtual float flexibleWidth() const = 0;  // -1: none given
    virtual float minHeight() const = 0;
    virtual float preferredHeight() const = 0;
    virtual float flexibleHeight() const = 0;
    virtual int layoutPriority() const = 0;
};

class ILayoutController {
  public:
    virtual ~ILayoutController() = default;
    virtual void SetLayoutHorizontal() = 0;
    virtual void SetLayoutVertical() = 0;
};

// Controls its children.
class ILayoutGroup : public ILayoutController {};
// Controls its own rect; runs before the groups of its object.
class ILayoutSelfController : public ILayoutController {};

class ILayoutIgnorer {
  public:
    virtual ~ILayoutIgnorer() = default;
    virtual bool ignoreLayout() const = 0;
};

// Padding in whole units (left, right, top, bottom).
struct RectOffset {
    int left = 0;
    int right = 0;
    int top = 0;
    int bottom = 0;
    int horizontal() const { return left + right; }
    int vertical() const { return top + bottom; }
    bool operator==(const RectOffset&) const = default;
    template <class V>
    void Fields(V& v) {
        v("left", left);
        v("right", right);
        v("top", top);
        v("bottom", bottom);
    }
};

// Sizes an element reports of itself; -1 leaves a value to the other elements of the object.
class LayoutElement : public UIBehaviour, public ILayoutElement, public ILayoutIgnorer {
  public:
    bool ignoreLayout() const override { return ignoreLayout_; }
    void setIgnoreLayout(bool value) { Set(ignoreLayout_, value); }

    void CalculateLayoutInputHorizontal() override {}
    void CalculateLayoutInputVertical() override {}
    float minWidth() const override { return minWidth_; }
    float preferredWidth() const override { return preferredWidth_; }
    float flexibleWidth() const override { return flexibleWidth_; }
    float minHeight() const override { return minHeight_; }
    float preferredHeight() const override { return preferredHeight_; }
    float flexibleHeight() const override { return flexibleHeight_; }
    int layoutPriority() const override { return layoutPriority_; }
    void setMinWidth(float v) { Set(minWidth_, v); }
    void setPreferredWidth(float v) { Set(preferredWidth_, v); }
    void setFlexibleWidth(float v) { Set(flexibleWidth_, v); }
    void setMinHeight(float v) { Set(minHeight_, v); }
    void setPreferredHeight(float v) { Set(preferredHeight_, v); }
    void setFlexibleHeight(float v) { Set(flexibleHeight_, v); }
    void setLayoutPriority(int v) { Set(layoutPriority_, v); }

    void OnEnable() override { SetDirty(); }
    void OnDisable() override { SetDirty(); }

    template <class V>
    void Fields(V& v) {
        v("ignoreLayout", ignoreLayout_);
        v("minWidth", minWidth_);
        v("minHeight", minHeight_);
        v("preferredWidth", preferredWidth_);
        v("preferredHeight", preferredHeight_);
        v("flexibleWidth", flexibleWidth_);
        v("flexibleHeight", flexibleHeight_);
        v("layoutPriority", layoutPriority_);
    }

  private:
    template <class T>
    void Set(T& field, T value) {
        if (field == value) return;
        field = value;
        SetDirty();
    }
    void SetDirty();
    bool ignoreLayout_ = false;
    float minWidth_ = -1, minHeight_ = -1, preferredWidth_ = -1, preferredHeight_ = -1;
    float flexibleWidth_ = -1, flexibleHeight_ = -1;
    int layoutPriority_ = 1;
};

// Layout of the children of the group's own rect.
class LayoutGroup : public UIBehaviour, public ILayoutElement, public ILayoutGroup {
  public:
    const RectOffset& padding() const { return padding_; }
    void setPadding(const RectOffset& value) { Set(padding_, value); }
    TextAnchor childAlignment() const { return childAlignment_; }
    void setChildAlignment(TextAnchor value) { Set(childAlignment_, value); }

    // The children it lays out: active, with a rect transform, not ignoring layout; in
    // sibling order. Filled by the horizontal calculation step.
    const std::vector<RectTransform*>& rectChildren() const { return rectChildren_; }

    void CalculateLayoutInputHorizontal() override;
    void CalculateLayoutInputVertical() override = 0;
    float minWidth() const override { return totalMin_[0]; }
    float preferredWidth() const override { return totalPreferred_[0]; }
    float flexibleWidth() const override { return totalFlexible_[0]; }
    float minHeight() const override { return totalMin_[1]; }
    float preferredHeight() const override { return totalPreferred_[1]; }
    float flexibleHeight() const override { return totalFlexible_[1]; }
    int layoutPriority() const override { return 0; }

    // Marks this group's layout for the next rebuild.
    void SetDirty();
    // Marks it when the children it would lay out are not those of its last layout (a child
    // added, removed, reordered, shown or hidden). The canvas update asks every frame, since
    // not every such change reaches the group on its own.
    void CheckChildren();

    void OnEnable() override;
    void OnDisable() override;
    void OnRectTransformDimensionsChange() override;
    void OnTransformChildrenChanged() override;

    template <class V>
    void Fields(V& v) {
        v("padding", padding_);
        v("childAlignment", childAlignment_);
    }

  protected:
    float GetTotalMinSize(int axis) const { return totalMin_[axis]; }
    float GetTotalPreferredSize(int axis) const { return totalPreferred_[axis]; }
    float GetTotalFlexibleSize(int axis) const { return totalFlexible_[axis]; }
    void SetLayoutInputForAxis(float totalMin, float totalPreferred, float totalFlexible, int axis);
    // Where content of the given size starts along the axis, after padding and alignment.
    float GetStartOffset(int axis, float requiredSpaceWithoutPadding) const;
    // The padding on both sides along the axis.
    float CombinedPadding(int axis) const;
    // 0, 0.5 or 1 along the axis (0 is left, and top for the vertical axis).
    float GetAlignmentOnAxis(int axis) const;
    // Anchors the child to the top-left corner, places it `pos` from that corner along the axis
    // and, when given, sets its size (times its scale when `scaleFactor` is given).
    void SetChildAlongAxis(RectTransform& child, int axis, float pos) const;
    void SetChildAlongAxis(RectTransform& child, int axis, float pos, float size) const;
    void SetChildAlongAxisWithScale(RectTransform& child, int axis, float pos, float scaleFactor) const;
    void SetChildAlongAxisWithScale(RectTransform& child, int axis, float pos, float size,
                                    float scaleFactor) const;

    template <class T>
    void Set(T& field, const T& value) {
        if (field == value) return;
        field = value;
        SetDirty();
    }

  private:
    std::vector<RectTransform*> CollectChildren() const;
    RectOffset padding_;
    TextAnchor childAlignment_ = TextAnchor::UpperLeft;
    std::vector<RectTransform*> rectChildren_;
    std::vector<const void*> laidOut_;  // the children of the last layout, compared only
    Vector2 totalMin_{0.0f}, totalPreferred_{0.0f}, totalFlexible_{0.0f};
};

class HorizontalOrVerticalLayoutGroup : public LayoutGroup {
  public:
    float spacing() const { return spacing_; }
    void setSpacing(float v) { Set(spacing_, v); }
    bool childForceExpandWidth() const { return childForceExpandWidth_; }
    void setChildForceExpandWidth(bool v) { Set(childForceExpandWidth_, v); }
    bool childForceExpandHeight() const { return childForceExpandHeight_; }
    void setChildForceExpandHeight(bool v) { Set(childForceExpandHeight_, v); }
    bool childControlWidth() const { return childControlWidth_; }
    void setChildControlWidth(bool v) { Set(childControlWidth_, v); }
    bool childControlHeight() const { return childControlHeight_; }
    void setChildControlHeight(bool v) { Set(childControlHeight_, v); }
    bool childScaleWidth() const { return childScaleWidth_; }
    void setChildScaleWidth(bool v) { Set(childScaleWidth_, v); }
    bool childScaleHeight() const { return childScaleHeight_; }
    void setChildScaleHeight(bool v) { Set(childScaleHeight_, v); }
    bool reverseArrangement() const { return reverseArrangement_; }
    void setReverseArrangement(bool v) { Set(reverseArrangement_, v); }

    template <class V>
    void Fields(V& v) {
        LayoutGroup::Fields(v);
        v("spacing", spacing_);
        v("childForceExpandWidth", childForceExpandWidth_);
        v("childForceExpandHeight", childForceExpandHeight_);
        v("childControlWidth", childControlWidth_);
        v("childControlHeight", childControlHeight_);
        v("childScaleWidth", childScaleWidth_);
        v("childScaleHeight", childScaleHeight_);
        v("reverseArrangement", reverseArrangement_);
    }

  protected:
    // Sizes along one axis; `isVertical` says which way the group stacks its children.
    void CalcAlongAxis(int axis, bool isVertical);
    void SetChildrenAlongAxis(int axis, bool isVertical);

  private:
    void GetChildSizes(const RectTransform& child, int axis, bool controlSize, bool forceExpand, float& min,
                       float& preferred, float& flexible) const;
    float spacing_ = 0;
    bool childForceExpandWidth_ = true;
    bool childForceExpandHeight_ = true;
    bool childControlWidth_ = false;
    bool childControlHeight_ = false;
    bool childScaleWidth_ = false;
    bool childScaleHeight_ = false;
    bool reverseArrangement_ = false;
};

class HorizontalLayoutGroup : public HorizontalOrVerticalLayoutGroup {
  public:
    void CalculateLayoutInputHorizontal() override;
    void CalculateLayoutInputVertical() override;
    void SetLayoutHorizontal() override;
    void SetLayoutVertical() override;
};

class VerticalLayoutGroup : public HorizontalOrVerticalLayoutGroup {
  public:
    void CalculateLayoutInputHorizontal() override;
    void CalculateLayoutInputVertical() override;
    void SetLayoutHorizontal() override;
    void SetLayoutVertical() override;
};

class GridLayoutGroup : public LayoutGroup {
  public:
    enum class Corner { UpperLeft = 0, UpperRight = 1, LowerLeft = 2, LowerRight = 3 };
    enum class Axis { Horizontal = 0, Vertical = 1 };
    enum class Constraint { Flexible = 0, FixedColumnCount = 1, FixedRowCount = 2 };

    Corner startCorner() const { return startCorner_; }
    void setStartCorner(Corner v) { Set(startCorner_, v); }
    Axis startAxis() const { return startAxis_; }
    void setStartAxis(Axis v) { Set(startAxis_, v); }
    Vector2 cellSize() const { return cellSize_; }
    void setCellSize(const Vector2& v) { Set(cellSize_, v); }
    Vector2 spacing() const { return spacing_; }
    void setSpacing(const Vector2& v) { Set(spacing_, v); }
    Constraint constraint() const { return constraint_; }
    void setConstraint(Constraint v) { Set(constraint_, v); }
    int constraintCount() const { return constraintCount_; }
    // At least 1; throws std::invalid_argument below.
    void setConstraintCount(int v);

    void CalculateLayoutInputHorizontal() override;
    void CalculateLayoutInputVertical() override;
    void SetLayoutHorizontal() override;
    void SetLayoutVertical() override;

    template <class V>
    void Fields(V& v) {
        LayoutGroup::Fields(v);
        v("startCorner", startCorner_);
        v("startAxis", startAxis_);
        v("cellSize", cellSize_);
        v("spacing", spacing_);
        v("constraint", constraint_);
        v("constraintCount", constraintCount_);
    }

  protected:
    // The horizontal pass sizes the cells; the vertical pass places them (both axes).
    virtual void SetCellsAlongAxis(int axis);

  private:
    Corner startCorner_ = Corner::UpperLeft;
    Axis startAxis_ = Axis::Horizontal;
    Vector2 cellSize_{100.0f, 100.0f};
    Vector2 spacing_{0.0f, 0.0f};
    Constraint constraint_ = Constraint::Flexible;
    int constraintCount_ = 2;
};

ENGINE_ENUM_NAMES(GridLayoutGroup::Corner, {GridLayoutGroup::Corner::UpperLeft, "UpperLeft"},
                  {GridLayoutGroup::Corner::UpperRight, "UpperRight"},
                  {GridLayoutGroup::Corner::LowerLeft, "LowerLeft"},
                  {GridLayoutGroup::Corner::LowerRight, "LowerRight"})
ENGINE_ENUM_NAMES(GridLayoutGroup::Axis, {GridLayoutGroup::Axis::Horizontal, "Horizontal"},
                  {GridLayoutGroup::Axis::Vertical, "Vertical"})
ENGINE_ENUM_NAMES(GridLayoutGroup::Constraint, {GridLayoutGroup::Constraint::Flexible, "Flexible"},
                  {GridLayoutGroup::Constraint::FixedColumnCount, "FixedColumnCount"},
                  {GridLayoutGroup::Constraint::FixedRowCount, "FixedRowCount"})

// Sizes its own rect to its content's minimum or preferred size.
class ContentSizeFitter : public UIBehaviour, public ILayoutSelfController {
  public:
    enum class FitMode { Unconstrained = 0, MinSize = 1, PreferredSize = 2 };

    FitMode horizontalFit() const { return horizontalFit_; }
    void setHorizontalFit(FitMode v);
    FitMode verticalFit() const { return verticalFit_; }
    void setVerticalFit(FitMode v);

    void SetLayoutHorizontal() override;
    void SetLayoutVertical() override;

    void OnEnable() override { SetDirty(); }
    void OnDisable() override { SetDirty(); }
    void OnRectTransformDimensionsChange() override { SetDirty(); }
    void SetDirty();

    template <class V>
    void Fields(V& v) {
        v("horizontalFit", horizontalFit_);
        v("verticalFit", verticalFit_);
    }

  private:
    void Fit(int axis);
    FitMode horizontalFit_ = FitMode::Unconstrained;
    FitMode verticalFit_ = FitMode::Unconstrained;
};

ENGINE_ENUM_NAMES(ContentSizeFitter::FitMode, {ContentSizeFitter::FitMode::Unconstrained, "Unconstrained"},
                  {ContentSizeFitter::FitMode::MinSize, "MinSize"},
                  {ContentSizeFitter::FitMode::PreferredSize, "PreferredSize"})

// Reading the sizes an object's layout elements report (the highest priority wins; among equal
// priorities, the largest value).
namespace LayoutUtility {
float GetMinSize(const RectTransform& rect, int axis);
float GetPreferredSize(const RectTransform& rect, int axis);
float GetFlexibleSize(const RectTransform& rect, int axis);
inline float GetMinWidth(const RectTransform& rect) {
    return GetMinSize(rect, 0);
}
inline float GetPreferredWidth(const RectTransform& rect) {
    return GetPreferredSize(rect, 0);
}
inline float GetFlexibleWidth(const RectTransform& rect) {
    return GetFlexibleSize(rect, 0);
}
inline float GetMinHeight(const RectTransform& rect) {
    return GetMinSize(rect, 1);
}
inline float GetPreferredHeight(const RectTransform& rect) {
    return GetPreferredSize(rect, 1);
}
inline float GetFlexibleHeight(const RectTransform& rect) {
    return GetFlexibleSize(rect, 1);
}
}  // namespace LayoutUtility

namespace LayoutRebuilder {
// Runs the layout of `root` and everything below it now.
void ForceRebuildLayoutImmediate(RectTransform& root);
// Queues the layout that `rect` belongs to (the topmost chain of layout groups above it) for the
// next canvas update. Ignored while a rebuild runs: a rebuild's own changes need no other.
void MarkLayoutForRebuild(RectTransform& rect);
// The same for the rect of a component's object; nothing when the object has a plain transform.
void MarkLayoutForRebuild(const Component& component);
bool IsRebuilding();
}  // namespace LayoutRebuilder

}  // namespace engine
