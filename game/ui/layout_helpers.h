#pragma once
// Layout helpers that fit interface rows and grids to the screen: a grid of square cells sized so
// that its columns and rows fill its rect, a row whose children keep an aspect ratio and still
// fit, and a line stretched from the first to the last child of a group.
#include <cstdint>
#include <vector>

#include "engine/scene/component.h"
#include "engine/scene/ref.h"
#include "engine/ui/layout.h"

namespace game {

// Square cells: the smaller of the width a column and the height a row may take. Counts below
// 1 read as 1; room taken by padding and spacing beyond the rect gives cells of 0.
class GridScalar : public engine::GridLayoutGroup {
  public:
    int32_t ColumnCount = 12;
    int32_t RowCount = 20;

    void UpdateCellSize();
    engine::Vector2 GetCellSize() const;

    void CalculateLayoutInputHorizontal() override;
    void CalculateLayoutInputVertical() override;
    void SetLayoutHorizontal() override;
    void SetLayoutVertical() override;

    template <class V>
    void Fields(V& v) {
        GridLayoutGroup::Fields(v);
        v("ColumnCount", ColumnCount);
        v("RowCount", RowCount);
    }
};

// Sizes the children of the horizontal group on its node: each as tall as the group's inner
// height at aspectRatio, all shrunk together when the row would not fit. Spacing is taken once
// per child, inactive ones too. Vertical groups are left alone.
class LayoutGroupSizeController : public engine::Behaviour {
  public:
    engine::Ref<engine::HorizontalOrVerticalLayoutGroup> layoutGroup;
    float aspectRatio = 1;
    std::vector<int32_t> ignoreIndexes;
    bool adaptInUpdate = true;

    void Adapt();

    void OnEnable() override;
    void Update() override;

    template <class V>
    void Fields(V& v) {
        v("layoutGroup", layoutGroup);
        v("aspectRatio", aspectRatio);
        v("ignoreIndexes", ignoreIndexes);
        v("adaptInUpdate", adaptInUpdate);
    }

  private:
    bool warnedGroup_ = false;
    bool warnedRatio_ = false;
};

// Once a frame its own width becomes the distance from the group's first child to its last
// (0 with fewer than two); its height stays.
class LayoutGroupLine : public engine::Behaviour {
  public:
    engine::Ref<engine::HorizontalOrVerticalLayoutGroup> group;

    void Update() override;

    template <class V>
    void Fields(V& v) {
        v("group", group);
    }

  private:
    bool warned_ = false;
};

}  // namespace game
