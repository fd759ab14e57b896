#pragma once
// ScrollRect: moves its content inside its viewport by dragging and scrolling. With inertia the
// content glides on after a drag, slowing by decelerationRate per second; an elastic scroll rect
// lets the content be pulled past its edges and springs it back, a clamped one never lets it
// leave. Runs in unscaled time, so paused games still scroll.
//
// The normalised position is 0..1 per axis: 0 shows the content's left or bottom edge, 1 its
// right or top edge.
#include "engine/ui/slider.h"

namespace engine {

class ScrollRect : public UIBehaviour,
                   public IInitializePotentialDragHandler,
                   public IBeginDragHandler,
                   public IDragHandler,
                   public IEndDragHandler,
                   public IScrollHandler {
  public:
    enum class MovementType { Unrestricted = 0, Elastic = 1, Clamped = 2 };

    Ref<RectTransform> content;
    // The visible area; its own rect when empty.
    Ref<RectTransform> viewport;
    bool horizontal = true;
    bool vertical = true;
    MovementType movementType = MovementType::Elastic;
    float elasticity = 0.1f;
    bool inertia = true;
    float decelerationRate = 0.135f;
    float scrollSensitivity = 1.0f;
    Ref<Scrollbar> horizontalScrollbar;
    Ref<Scrollbar> verticalScrollbar;
    Event<Vector2> onValueChanged;

    Vector2 velocity() const { return velocity_; }
    void setVelocity(const Vector2& v) { velocity_ = v; }
    void StopMovement() { velocity_ = Vector2(0.0f); }

    Vector2 normalizedPosition() const;
    void setNormalizedPosition(const Vector2& value);
    float horizontalNormalizedPosition() const;
    void setHorizontalNormalizedPosition(float value) { SetNormalizedPosition(value, 0); }
    float verticalNormalizedPosition() const;
    void setVerticalNormalizedPosition(float value) { SetNormalizedPosition(value, 1); }

    RectTransform& viewRect() const;

    void OnInitializePotentialDrag(PointerEventData& eventData) override;
    void OnBeginDrag(PointerEventData& eventData) override;
    void OnDrag(PointerEventData& eventData) override;
    void OnEndDrag(PointerEventData& eventData) override;
    void OnScroll(PointerEventData& eventData) override;
    void LateUpdate() override;
    void OnEnable() override;
    void OnDisable() override;

    template <class V>
    void Fields(V& v) {
        v("content", content);
        v("viewport", viewport);
        v("horizontal", horizontal);
        v("vertical", vertical);
        v("movementType", movementType);
        v("elasticity", elasticity);
        v("inertia", inertia);
        v("decelerationRate", decelerationRate);
        v("scrollSensitivity", scrollSensitivity);
        v("horizontalScrollbar", horizontalScrollbar);
        v("verticalScrollbar", verticalScrollbar);
        v("onValueChanged", onValueChanged);
    }

  private:
    struct Box {
        Vector2 min{0.0f}, max{0.0f};
        Vector2 size() const { return max - min; }
        bool operator==(const Box&) const = default;
    };
    Box ViewBounds() const;
    // The content in the viewport's space, grown to the viewport's size when smaller.
    Box ContentBounds() const;
    // How far the content must move (after moving by `delta`) to stay inside the view.
    Vector2 CalculateOffset(const Vector2& delta) const;
    void SetContentAnchoredPosition(Vector2 position);
    void SetNormalizedPosition(float value, int axis);
    float NormalizedPosition(int axis) const;
    static float NormalizedPosition(int axis, const Box& view, const Box& content);
    // Sizes and places the scrollbars for the bounds the content and view have now.
    void UpdateScrollbars(const Vector2& offset, const Box& view, const Box& content);

    Vector2 velocity_{0.0f};
    bool dragging_ = false;
    Vector2 pointerStartLocalCursor_{0.0f};
    Vector2 contentStartPosition_{0.0f};
    Vector2 prevPosition_{0.0f};
    Box prevContentBounds_, prevViewBounds_;
    EventBase::ListenerId horizontalListener_ = 0, verticalListener_ = 0;
};

ENGINE_ENUM_NAMES(ScrollRect::MovementType, {ScrollRect::MovementType::Unrestricted, "Unrestricted"},
                  {ScrollRect::MovementType::Elastic, "Elastic"},
                  {ScrollRect::MovementType::Clamped, "Clamped"})

}  // namespace engine
