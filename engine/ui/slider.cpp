/*
 * Implements a slider, which picks a value between two limits, and a scrollbar, whose handle has a
 * size as well as a position. Both show their state by writing anchors on child rects, so the
 * visuals follow when the parent is resized. Dragging goes the other way: the pointer is converted
 * into the parent's local space, corrected by the grab offset, turned into a fraction and handed
 * to the setter, which leads back to the visuals.
 */
#include "engine/ui/slider.h"

#include <cmath>
#include <optional>

#include "engine/data/registry.h"
#include "engine/scene/game_object.h"

namespace engine {

namespace {

int AxisOf(SliderDirection d) {
    return d == SliderDirection::LeftToRight || d == SliderDirection::RightToLeft ? 0 : 1;
}

bool IsReversed(SliderDirection d) {
    return d == SliderDirection::RightToLeft || d == SliderDirection::TopToBottom;
}

// Spans the whole parent across the axis, and [from, to] of it along the axis.
void SetAnchorsAlongAxis(RectTransform& rect, int axis, float from, float to) {
    Vector2 min(0.0f), max(1.0f);
    min[axis] = from;
    max[axis] = to;
    rect.setAnchorMin(min);
    rect.setAnchorMax(max);
}

RectTransform* ParentRectOf(const Ref<RectTransform>& r) {
    // A non-null result also proves that the reference is set, which callers rely on before they
    // dereference handleRect.
    return r ? r->parentRect() : nullptr;
}

bool MayDrag(const Selectable& s, const PointerEventData& e) {
    // Tested on every drag event, so a widget that is disabled in mid-drag stops following the
    // pointer.
    return s.IsActive() && s.IsInteractable() && e.button == PointerButton::Left;
}

// Where a screen point grabs the handle, from the handle's centre; nothing when it misses it.
std::optional<Vector2> GrabOffset(const RectTransform& handle, const Vector2& screenPoint) {
    Vector2 local;
    if (!RectTransformUtility::RectangleContainsScreenPoint(handle, screenPoint) ||
        !RectTransformUtility::ScreenPointToLocalPointInRectangle(handle, screenPoint, local))
        return std::nullopt;
    return local - handle.rect().center();
}

}  // namespace

// ---- Slider ------------------------------------------------------------------------------

float Slider::ClampValue(float v) const {
    // The limits may be given in either order, but std::clamp requires low <= high, so they are
    // sorted first.
    float clamped = std::clamp(v, std::min(minValue_, maxValue_), std::max(minValue_, maxValue_));
    if (wholeNumbers_) clamped = std::round(clamped);
    return clamped;
}

void Slider::Set(float v, bool notify) {
    const float clamped = ClampValue(v);
    if (value_ == clamped) return;
    value_ = clamped;
    UpdateVisuals();
    if (notify) onValueChanged.Invoke(value_);
}

float Slider::normalizedValue() const {
    if (Approximately(minValue_, maxValue_)) return 0.0f;
    return InverseLerp(minValue_, maxValue_, value_);
}

void Slider::setNormalizedValue(float v) {
    setValue(Lerp(minValue_, maxValue_, v));
}

void Slider::setMinValue(float v) {
    minValue_ = v;
    Set(value_, true);
    // Set returns early when the value is unchanged, yet its place between the limits has moved: 5
    // sits at 0.5 in 0..10 but at 0 in 5..10.
    UpdateVisuals();
}

void Slider::setMaxValue(float v) {
    maxValue_ = v;
    Set(value_, true);
    UpdateVisuals();
}

void Slider::setWholeNumbers(bool v) {
    wholeNumbers_ = v;
    Set(value_, true);
    UpdateVisuals();
}

void Slider::setDirection(Direction v) {
    direction_ = v;
    UpdateVisuals();
}

void Slider::OnEnable() {
    Selectable::OnEnable();
    // Brings a value that was stored out of range back into it, without notifying listeners while
    // the widget is being enabled.
    Set(value_, false);
    UpdateVisuals();
}

void Slider::UpdateVisuals() {
    const float n = normalizedValue();
    const int a = AxisOf(direction_);
    if (RectTransform* fill = fillRect.get()) {
        auto* image = fill->gameObject().GetComponent<Image>();
        if (image && image->type == Image::Type::Filled) {
            image->setFillAmount(n);
            // A filled image shows the value through its fill amount, so its rect must keep the
            // full length or the value would shorten it twice.
            SetAnchorsAlongAxis(*fill, a, 0.0f, 1.0f);
        } else if (IsReversed(direction_)) {
            SetAnchorsAlongAxis(*fill, a, 1.0f - n, 1.0f);
        } else {
            SetAnchorsAlongAxis(*fill, a, 0.0f, n);
        }
    }
    if (RectTransform* handle = handleRect.get()) {
        const float at = IsReversed(direction_) ? 1.0f - n : n;
        // Both anchors meet at one point, so the handle keeps a fixed length along the axis. At
        // 0.3 a reversed slider puts it at 0.7.
        SetAnchorsAlongAxis(*handle, a, at, at);
    }
}

RectTransform* Slider::clickRect() const {
    if (RectTransform* r = ParentRectOf(handleRect)) return r;
    return ParentRectOf(fillRect);
}

void Slider::UpdateDrag(const PointerEventData& e) {
    RectTransform* area = clickRect();
    if (!area) return;
    const Rect r = area->rect();
    const int a = AxisOf(direction_);
    if (r.size()[a] <= 0) return;
    Vector2 local;
    if (!RectTransformUtility::ScreenPointToLocalPointInRectangle(*area, e.position, local)) return;
    // Now measured from the area's corner: 50 along a width of 200 gives 0.25, or 0.75 when
    // reversed.
    local -= r.position();
    const float t = Clamp01((local - offset_)[a] / r.size()[a]);
    setNormalizedValue(IsReversed(direction_) ? 1.0f - t : t);
}

void Slider::OnPointerDown(PointerEventData& eventData) {
    if (!MayDrag(*this, eventData)) return;
    Selectable::OnPointerDown(eventData);
    offset_ = Vector2(0.0f);
    // Grabbing the handle keeps it under the finger instead of centring it there.
    if (ParentRectOf(handleRect))
        if (const auto grab = GrabOffset(*handleRect, eventData.position)) {
            // Returning here leaves the value alone, so pressing the handle causes no jump. A
            // press elsewhere goes on to UpdateDrag and moves the handle there.
            offset_ = *grab;
            return;
        }
    UpdateDrag(eventData);
}

void Slider::OnDrag(PointerEventData& eventData) {
    if (MayDrag(*this, eventData)) UpdateDrag(eventData);
}

void Slider::OnInitializePotentialDrag(PointerEventData& eventData) {
    eventData.useDragThreshold = false;
}

// ---- Scrollbar ---------------------------------------------------------------------------

float Scrollbar::value() const {
    // Five steps make four intervals, so 0.6 becomes round(2.4) / 4 = 0.5. value_ itself keeps the
    // unrounded number.
    if (numberOfSteps_ > 1) {
        const float steps = float(numberOfSteps_ - 1);
        return std::round(value_ * steps) / steps;
    }
    return value_;
}

void Scrollbar::Set(float v, bool notify) {
    const float before = value();
    value_ = Clamp01(v);
    // Compares stepped values, so movement within one step redraws and reports nothing.
    if (value() == before) return;
    UpdateVisuals();
    if (notify) onValueChanged.Invoke(value());
}

void Scrollbar::setSize(float v) {
    size_ = Clamp01(v);
    UpdateVisuals();
}

void Scrollbar::setNumberOfSteps(int v) {
    // 0 and 1 both leave the value continuous.
    numberOfSteps_ = std::max(0, v);
    Set(value_, true);
    UpdateVisuals();
}

void Scrollbar::setDirection(Direction v) {
    direction_ = v;
    UpdateVisuals();
}

void Scrollbar::OnEnable() {
    Selectable::OnEnable();
    value_ = Clamp01(value_);
    size_ = Clamp01(size_);
    UpdateVisuals();
}

void Scrollbar::UpdateVisuals() {
    RectTransform* handle = handleRect.get();
    if (!handle) return;
    // The handle can travel only over what its size leaves free. With size 0.25 and value 0.2,
    // movement is 0.15, so it spans 0.15..0.4, or 0.6..0.85 when reversed.
    const float movement = Clamp01(value()) * (1.0f - size_);
    if (IsReversed(direction_))
        SetAnchorsAlongAxis(*handle, AxisOf(direction_), 1.0f - movement - size_, 1.0f - movement);
    else
        SetAnchorsAlongAxis(*handle, AxisOf(direction_), movement, movement + size_);
}

// A press that missed the handle leaves a zero offset, so the drag centres the handle on the
// pointer.
void Scrollbar::OnBeginDrag(PointerEventData& eventData) {
    if (!MayDrag(*this, eventData) || !ParentRectOf(handleRect)) return;
    // Where the press grabbed the handle: the drag starts only once the finger has moved.
    offset_ = GrabOffset(*handleRect, eventData.pressPosition).value_or(Vector2(0.0f));
}

void Scrollbar::OnDrag(PointerEventData& eventData) {
    if (MayDrag(*this, eventData)) UpdateDrag(eventData);
}

void Scrollbar::OnInitializePotentialDrag(PointerEventData& eventData) {
    eventData.useDragThreshold = false;
}

void Scrollbar::UpdateDrag(const PointerEventData& e) {
    RectTransform* container = ParentRectOf(handleRect);
    if (!container) return;
    Vector2 local;
    if (!RectTransformUtility::ScreenPointToLocalPointInRectangle(*container, e.position, local)) return;
    const Rect area = container->rect();
    const int a = AxisOf(direction_);
    const Vector2 handleCentre = local - offset_ - area.position();
    // The handle's span along its anchors starts half that span before its centre.
    const Vector2 span = handleRect->rect().size() - handleRect->sizeDelta();
    const Vector2 corner = handleCentre - span * 0.5f;
    // For a 200 long container and size 0.25 the span is 50 and 150 remains. A handle centre at
    // 100 puts the corner at 75, so t is 0.5. At size 1 nothing remains, and the division below
    // must be skipped.
    const float remaining = area.size()[a] * (1.0f - size_);
    if (remaining <= 0) return;
    const float t = corner[a] / remaining;
    setValue(IsReversed(direction_) ? 1.0f - t : t);
}

ENGINE_REGISTER(Slider) {
    type.Op("value", &Slider::setValue);
    type.Op("normalizedValue", &Slider::setNormalizedValue);
    type.Op("SetValueWithoutNotify", &Slider::SetValueWithoutNotify);
}
ENGINE_REGISTER(Scrollbar) {
    type.Op("value", &Scrollbar::setValue);
    type.Op("size", &Scrollbar::setSize);
    type.Op("SetValueWithoutNotify", &Scrollbar::SetValueWithoutNotify);
}

}  // namespace engine
