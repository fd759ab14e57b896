#pragma once
// Slider: a value in a range, shown by a fill rect and a handle rect, set by pressing or dragging
// along its axis. Scrollbar: a position 0..1 of a handle whose size is a share of its container,
// set by dragging the handle. Both raise onValueChanged with each new value.
#include "engine/ui/selectable.h"

namespace engine {

enum class SliderDirection { LeftToRight = 0, RightToLeft = 1, BottomToTop = 2, TopToBottom = 3 };
ENGINE_ENUM_NAMES(SliderDirection, {SliderDirection::LeftToRight, "LeftToRight"},
                  {SliderDirection::RightToLeft, "RightToLeft"},
                  {SliderDirection::BottomToTop, "BottomToTop"},
                  {SliderDirection::TopToBottom, "TopToBottom"})

class Slider : public Selectable, public IDragHandler, public IInitializePotentialDragHandler {
  public:
    using Direction = SliderDirection;

    Ref<RectTransform> fillRect;
    Ref<RectTransform> handleRect;
    Event<float> onValueChanged;

    // Clamped to the range, rounded with wholeNumbers.
    float value() const { return value_; }
    void setValue(float v) { Set(v, true); }
    void SetValueWithoutNotify(float v) { Set(v, false); }
    float normalizedValue() const;
    void setNormalizedValue(float v);
    float minValue() const { return minValue_; }
    void setMinValue(float v);
    float maxValue() const { return maxValue_; }
    void setMaxValue(float v);
    bool wholeNumbers() const { return wholeNumbers_; }
    void setWholeNumbers(bool v);
    Direction direction() const { return direction_; }
    void setDirection(Direction v);

    // Places the fill and the handle for the current value.
    void UpdateVisuals();

    void OnPointerDown(PointerEventData& eventData) override;
    void OnDrag(PointerEventData& eventData) override;
    void OnInitializePotentialDrag(PointerEventData& eventData) override;
    void OnEnable() override;
    void OnRectTransformDimensionsChange() override { UpdateVisuals(); }

    template <class V>
    void Fields(V& v) {
        Selectable::Fields(v);
        v("fillRect", fillRect);
        v("handleRect", handleRect);
        v("direction", direction_);
        v("minValue", minValue_);
        v("maxValue", maxValue_);
        v("wholeNumbers", wholeNumbers_);
        v("value", value_);
        v("onValueChanged", onValueChanged);
    }

  private:
    void Set(float v, bool notify);
    float ClampValue(float v) const;
    void UpdateDrag(const PointerEventData& e);
    RectTransform* clickRect() const;

    Direction direction_ = Direction::LeftToRight;
    float minValue_ = 0, maxValue_ = 1;
    bool wholeNumbers_ = false;
    float value_ = 0;
    Vector2 offset_{0.0f};  // where in the handle the press grabbed it
};

class Scrollbar : public Selectable,
                  public IBeginDragHandler,
                  public IDragHandler,
                  public IInitializePotentialDragHandler {
  public:
    using Direction = SliderDirection;

    Ref<RectTransform> handleRect;
    Event<float> onValueChanged;

    // 0..1; with numberOfSteps above 1, rounded to the nearest step.
    float value() const;
    void setValue(float v) { Set(v, true); }
    void SetValueWithoutNotify(float v) { Set(v, false); }
    // The handle's share of the container, 0..1.
    float size() const { return size_; }
    void setSize(float v);
    int numberOfSteps() const { return numberOfSteps_; }
    void setNumberOfSteps(int v);
    Direction direction() const { return direction_; }
    void setDirection(Direction v);

    void UpdateVisuals();

    void OnBeginDrag(PointerEventData& eventData) override;
    void OnDrag(PointerEventData& eventData) override;
    void OnInitializePotentialDrag(PointerEventData& eventData) override;
    void OnEnable() override;
    void OnRectTransformDimensionsChange() override { UpdateVisuals(); }

    template <class V>
    void Fields(V& v) {
        Selectable::Fields(v);
        v("handleRect", handleRect);
        v("direction", direction_);
        v("value", value_);
        v("size", size_);
        v("numberOfSteps", numberOfSteps_);
        v("onValueChanged", onValueChanged);
    }

  private:
    void Set(float v, bool notify);
    void UpdateDrag(const PointerEventData& e);

    Direction direction_ = Direction::LeftToRight;
    float value_ = 0;
    float size_ = 0.2f;
    int numberOfSteps_ = 0;
    Vector2 offset_{0.0f};
};

}  // namespace engine
