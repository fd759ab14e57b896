#include "engine/ui/slider.h"

#include <cmath>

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
    return r ? r->parentRect() : nullptr;
}

}  // namespace

// ---- Slider ------------------------------------------------------------------------------

int Slider::axis() const {
    return AxisOf(direction_);
}
bool Slider::reversed() const {
    return IsReversed(direction_);
}

float Slider::ClampValue(float v) const {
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
    Set(value_, false);
    UpdateVisuals();
}

void Slider::UpdateVisuals() {
    const float n = normalizedValue();
    const int a = axis();
    if (RectTransform* fill = fillRect.get()) {
        auto* image = fill->gameObject().GetComponent<Image>();
        if (image && image->type == Image::Type::Filled) {
            image->setFillAmount(n);
            SetAnchorsAlongAxis(*fill, a, 0.0f, 1.0f);
        } else if (reversed()) {
            SetAnchorsAlongAxis(*fill, a, 1.0f - n, 1.0f);
        } else {
            SetAnchorsAlongAxis(*fill, a, 0.0f, n);
        }
    }
    if (RectTransform* handle = handleRect.get()) {
        const float at = reversed() ? 1.0f - n : n;
        SetAnchorsAlongAxis(*handle, a, at, at);
    }
}

RectTransform* Slider::clickRect() const {
    if (RectTransform* r = ParentRectOf(handleRect)) return r;
    return ParentRectOf(fillRect);
}

bool Slider::MayDrag(const PointerEventData& e) const {
    return IsActive() && IsInteractable() && e.button == PointerButton::Left;
}

void Slider::UpdateDrag(const PointerEventData& e) {
    RectTransform* area = clickRect();
    if (!area) return;
    const Rect r = area->rect();
    const int a = axis();
    if (r.size()[a] <= 0) return;
    Vector2 local;
    if (!RectTransformUtility::ScreenPointToLocalPointInRectangle(*area, e.position, local)) return;
    local -= r.position();
    const float t = Clamp01((local - offset_)[a] / r.size()[a]);
    setNormalizedValue(reversed() ? 1.0f - t : t);
}

void Slider::OnPointerDown(PointerEventData& eventData) {
    if (!MayDrag(eventData)) return;
    Selectable::OnPointerDown(eventData);
    offset_ = Vector2(0.0f);
    // Grabbing the handle keeps it under the finger instead of centring it there.
    if (handleRect && ParentRectOf(handleRect) &&
        RectTransformUtility::RectangleContainsScreenPoint(*handleRect, eventData.position)) {
        Vector2 local;
        if (RectTransformUtility::ScreenPointToLocalPointInRectangle(*handleRect, eventData.position, local))
            offset_ = local - handleRect->rect().center();
    } else {
        UpdateDrag(eventData);
    }
}

void Slider::OnDrag(PointerEventData& eventData) {
    if (MayDrag(eventData)) UpdateDrag(eventData);
}

void Slider::OnInitializePotentialDrag(PointerEventData& eventData) {
    eventData.useDragThreshold = false;
}

// ---- Scrollbar ---------------------------------------------------------------------------

int Scrollbar::axis() const {
    return AxisOf(direction_);
}
bool Scrollbar::reversed() const {
    return IsReversed(direction_);
}

float Scrollbar::value() const {
    if (numberOfSteps_ > 1) {
        const float steps = float(numberOfSteps_ - 1);
        return std::round(value_ * steps) / steps;
    }
    return value_;
}

void Scrollbar::Set(float v, bool notify) {
    const float before = value();
    value_ = Clamp01(v);
    if (value() == before) return;
    UpdateVisuals();
    if (notify) onValueChanged.Invoke(value());
}

void Scrollbar::setSize(float v) {
    size_ = Clamp01(v);
    UpdateVisuals();
}

void Scrollbar::setNumberOfSteps(int v) {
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
    const float movement = Clamp01(value()) * (1.0f - size_);
    if (reversed())
        SetAnchorsAlongAxis(*handle, axis(), 1.0f - movement - size_, 1.0f - movement);
    else
        SetAnchorsAlongAxis(*handle, axis(), movement, movement + size_);
}

bool Scrollbar::MayDrag(const PointerEventData& e) const {
    return IsActive() && IsInteractable() && e.button == PointerButton::Left;
}

void Scrollbar::OnBeginDrag(PointerEventData& eventData) {
    if (!MayDrag(eventData) || !ParentRectOf(handleRect)) return;
    // Where the press grabbed the handle: the drag starts only once the finger has moved.
    offset_ = Vector2(0.0f);
    if (RectTransformUtility::RectangleContainsScreenPoint(*handleRect, eventData.pressPosition)) {
        Vector2 local;
        if (RectTransformUtility::ScreenPointToLocalPointInRectangle(*handleRect, eventData.pressPosition,
                                                                     local))
            offset_ = local - handleRect->rect().center();
    }
}

void Scrollbar::OnDrag(PointerEventData& eventData) {
    if (MayDrag(eventData)) UpdateDrag(eventData);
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
    const int a = axis();
    const Vector2 handleCentre = local - offset_ - area.position();
    // The handle's span along its anchors starts half that span before its centre.
    const Vector2 span = handleRect->rect().size() - handleRect->sizeDelta();
    const Vector2 corner = handleCentre - span * 0.5f;
    const float remaining = area.size()[a] * (1.0f - size_);
    if (remaining <= 0) return;
    const float t = corner[a] / remaining;
    setValue(reversed() ? 1.0f - t : t);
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
