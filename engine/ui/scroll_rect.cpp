/*
 * Moves a content rect inside a view rect. Drags and wheel scrolls place the content at once,
 * while LateUpdate handles what takes time: the spring back to an edge, the glide after a drag and
 * the velocity measured during one. Edges are judged from two boxes in the view's local space,
 * which CalculateOffset compares. LateUpdate then checks boxes and position against the last ones
 * it saw, and on a difference updates the scrollbars and raises onValueChanged.
 */
#include "engine/ui/scroll_rect.h"

#include <cmath>

#include "engine/data/registry.h"
#include "engine/scene/game_object.h"
#include "engine/time/time.h"

namespace engine {

namespace {

// How far content pulled `overStretching` past an edge actually moves: less and less the further
// it goes, never more than the view's size.
float RubberDelta(float overStretching, float viewSize) {
    // A pull of 100 in a view of 200 gives 100 * 0.55 / 200 = 0.275, then 1 - 1 / 1.275 = 0.216,
    // so the content moves about 43. viewSize must not be zero, which OnDrag checks first.
    return (1.0f - 1.0f / ((std::fabs(overStretching) * 0.55f / viewSize) + 1.0f)) * viewSize *
           Sign(overStretching);
}

}  // namespace

RectTransform& ScrollRect::viewRect() const {
    return viewport ? *viewport : rectTransform();
}

ScrollRect::Box ScrollRect::ViewBounds() const {
    const Rect r = viewRect().rect();
    return {Vector2(r.xMin(), r.yMin()), Vector2(r.xMax(), r.yMax())};
}

ScrollRect::Box ScrollRect::ContentBounds() const {
    if (!content) return {};
    const RectTransform& view = viewRect();
    Box box{Vector2(Infinity), Vector2(-Infinity)};
    for (const Vector3& corner : content->GetWorldCorners()) {
        const Vector2 p(view.InverseTransformPoint(corner));
        box.min = Min(box.min, p);
        box.max = Max(box.max, p);
    }
    // Content smaller than the view behaves as if it filled it, around its pivot.
    const Vector2 excess = ViewBounds().size() - box.size();
    const Vector2 pivot = content->pivot();
    // With a view of 100, content of 60 and a pivot of 1, the missing 40 all goes below min, so
    // the content counts as touching the max edge. The box now covers at least the view's size, so
    // CalculateOffset needs to close a gap on one side only.
    for (int a = 0; a < 2; ++a) {
        if (excess[a] <= 0) continue;
        box.min[a] -= excess[a] * pivot[a];
        box.max[a] += excess[a] * (1.0f - pivot[a]);
    }
    return box;
}

// With a view of 0..100 and content at -20..180, a delta of 50 moves the content to 30..230, so
// the result is -30. An axis that is switched off stays 0.
Vector2 ScrollRect::CalculateOffset(const Vector2& delta) const {
    Vector2 offset(0.0f);
    if (movementType == MovementType::Unrestricted || !content) return offset;
    const Box view = ViewBounds();
    Box c = ContentBounds();
    if (horizontal) {
        c.min.x += delta.x;
        c.max.x += delta.x;
        if (c.min.x > view.min.x)
            offset.x = view.min.x - c.min.x;
        else if (c.max.x < view.max.x)
            offset.x = view.max.x - c.max.x;
    }
    if (vertical) {
        c.min.y += delta.y;
        c.max.y += delta.y;
        if (c.max.y < view.max.y)
            offset.y = view.max.y - c.max.y;
        else if (c.min.y > view.min.y)
            offset.y = view.min.y - c.min.y;
    }
    return offset;
}

void ScrollRect::SetContentAnchoredPosition(Vector2 position) {
    if (!content) return;
    const Vector2 current = content->anchoredPosition();
    if (!horizontal) position.x = current.x;
    if (!vertical) position.y = current.y;
    if (position != current) content->setAnchoredPosition(position);
}

float ScrollRect::NormalizedPosition(int axis) const {
    if (!content) return 0.0f;
    return NormalizedPosition(axis, ViewBounds(), ContentBounds());
}

float ScrollRect::NormalizedPosition(int axis, const Box& view, const Box& c) {
    const float hidden = c.size()[axis] - view.size()[axis];
    if (hidden <= 0.001f) return view.min[axis] > c.min[axis] + 0.001f ? 1.0f : 0.0f;
    // A view of 0..100 over content at -50..250 hides 200, giving 50 / 200 = 0.25. Content pulled
    // past an edge gives a value outside 0..1.
    return (view.min[axis] - c.min[axis]) / hidden;
}

float ScrollRect::horizontalNormalizedPosition() const {
    return NormalizedPosition(0);
}
float ScrollRect::verticalNormalizedPosition() const {
    return NormalizedPosition(1);
}
Vector2 ScrollRect::normalizedPosition() const {
    return Vector2(NormalizedPosition(0), NormalizedPosition(1));
}

void ScrollRect::setNormalizedPosition(const Vector2& value) {
    SetNormalizedPosition(value.x, 0);
    SetNormalizedPosition(value.y, 1);
}

// Runs NormalizedPosition backwards: for a view of 0..100 and content at -50..250, 0.5 wants the
// content's min at -100, so the anchored position shifts by -50. The value is not clamped, and
// onValueChanged waits for LateUpdate to notice the move.
void ScrollRect::SetNormalizedPosition(float value, int axis) {
    if (!content) return;
    const Box view = ViewBounds();
    const Box c = ContentBounds();
    const float hidden = c.size()[axis] - view.size()[axis];
    const float wantedMin = view.min[axis] - value * hidden;
    Vector2 anchored = content->anchoredPosition();
    const float target = anchored[axis] + wantedMin - c.min[axis];
    // Tiny shifts are ignored. A real jump also stops the glide on this axis, which would carry
    // the content away from the requested place.
    if (std::fabs(anchored[axis] - target) > 0.01f) {
        anchored[axis] = target;
        content->setAnchoredPosition(anchored);
        velocity_[axis] = 0;
    }
}

void ScrollRect::UpdateScrollbars(const Vector2& offset, const Box& view, const Box& c) {
    auto update = [&](Scrollbar* bar, int axis) {
        if (!bar) return;
        // The handle takes the share of the content in view: 100 of 400 gives 0.25, and pulling
        // the content 20 past an edge shrinks it to 80 / 400 = 0.2.
        const float size = c.size()[axis] > 0
                               ? Clamp01((view.size()[axis] - std::fabs(offset[axis])) / c.size()[axis])
                               : 1.0f;
        bar->setSize(size);
        // Notifying here would call the listener added in OnEnable, which would move the content
        // in reply.
        bar->SetValueWithoutNotify(NormalizedPosition(axis, view, c));
    };
    update(horizontalScrollbar.get(), 0);
    update(verticalScrollbar.get(), 1);
}

void ScrollRect::OnEnable() {
    if (Scrollbar* bar = horizontalScrollbar.get())
        horizontalListener_ =
            bar->onValueChanged.AddListener(*this, [this](float v) { SetNormalizedPosition(v, 0); });
    if (Scrollbar* bar = verticalScrollbar.get())
        verticalListener_ =
            bar->onValueChanged.AddListener(*this, [this](float v) { SetNormalizedPosition(v, 1); });
}

void ScrollRect::OnDisable() {
    if (Scrollbar* bar = horizontalScrollbar.get()) bar->onValueChanged.RemoveListener(horizontalListener_);
    if (Scrollbar* bar = verticalScrollbar.get()) bar->onValueChanged.RemoveListener(verticalListener_);
    horizontalListener_ = verticalListener_ = 0;
    dragging_ = false;
    velocity_ = Vector2(0.0f);
}

void ScrollRect::OnInitializePotentialDrag(PointerEventData& eventData) {
    if (eventData.button == PointerButton::Left) velocity_ = Vector2(0.0f);
}

void ScrollRect::OnBeginDrag(PointerEventData& eventData) {
    if (eventData.button != PointerButton::Left || !IsActive() || !content) return;
    // OnDrag measures from these two starting points rather than from its previous event, so
    // clamping or rubber-banding along the way adds up to no drift.
    pointerStartLocalCursor_ = Vector2(0.0f);
    RectTransformUtility::ScreenPointToLocalPointInRectangle(viewRect(), eventData.position,
                                                             pointerStartLocalCursor_);
    contentStartPosition_ = content->anchoredPosition();
    dragging_ = true;
}

void ScrollRect::OnDrag(PointerEventData& eventData) {
    if (!dragging_ || eventData.button != PointerButton::Left || !IsActive() || !content) return;
    Vector2 local;
    if (!RectTransformUtility::ScreenPointToLocalPointInRectangle(viewRect(), eventData.position, local))
        return;
    Vector2 position = contentStartPosition_ + (local - pointerStartLocalCursor_);
    const Vector2 offset = CalculateOffset(position - content->anchoredPosition());
    // This puts the content exactly on the edge, and the elastic case then gives part of the pull
    // back. Pulled 100 past the edge of a 200 view, the offset is -100 and the content ends about
    // 43 beyond the edge.
    position += offset;
    if (movementType == MovementType::Elastic) {
        const Vector2 viewSize = ViewBounds().size();
        for (int a = 0; a < 2; ++a)
            if (offset[a] != 0 && viewSize[a] > 0) position[a] -= RubberDelta(offset[a], viewSize[a]);
    }
    SetContentAnchoredPosition(position);
}

void ScrollRect::OnEndDrag(PointerEventData& eventData) {
    if (eventData.button == PointerButton::Left) dragging_ = false;
}

void ScrollRect::OnScroll(PointerEventData& eventData) {
    if (!IsActive() || !content) return;
    Vector2 delta = eventData.scrollDelta;
    // Scrolling up shows what is above: the content moves down.
    delta.y *= -1.0f;
    // With a single axis on, the stronger wheel component drives it: (3, -1) becomes (0, 3) for a
    // vertical list.
    if (vertical && !horizontal) {
        if (std::fabs(delta.x) > std::fabs(delta.y)) delta.y = delta.x;
        delta.x = 0;
    }
    if (horizontal && !vertical) {
        if (std::fabs(delta.y) > std::fabs(delta.x)) delta.x = delta.y;
        delta.y = 0;
    }
    Vector2 position = content->anchoredPosition() + delta * scrollSensitivity;
    if (movementType == MovementType::Clamped)
        position += CalculateOffset(position - content->anchoredPosition());
    SetContentAnchoredPosition(position);
}

void ScrollRect::LateUpdate() {
    if (!content) return;
    const float dt = Time::unscaledDeltaTime();
    const Vector2 offset = CalculateOffset(Vector2(0.0f));
    if (!dragging_ && dt > 0 && (offset != Vector2(0.0f) || velocity_ != Vector2(0.0f))) {
        Vector2 position = content->anchoredPosition();
        for (int a = 0; a < 2; ++a) {
            if (movementType == MovementType::Elastic && offset[a] != 0) {
                // SmoothDamp takes over the current velocity and updates it, so a glide that
                // crosses the edge runs smoothly into the spring.
                float speed = velocity_[a];
                position[a] =
                    SmoothDamp(position[a], position[a] + offset[a], speed, elasticity, Infinity, dt);
                if (std::fabs(speed) < 1) speed = 0;
                velocity_[a] = speed;
            } else if (inertia) {
                // Raising the rate to the power dt makes the slowing independent of the frame
                // rate: at 0.135, a velocity of 1000 falls to 135 after one second.
                velocity_[a] *= std::pow(decelerationRate, dt);
                if (std::fabs(velocity_[a]) < 1) velocity_[a] = 0;
                position[a] += velocity_[a] * dt;
            } else {
                velocity_[a] = 0;
            }
        }
        if (movementType == MovementType::Clamped)
            position += CalculateOffset(position - content->anchoredPosition());
        SetContentAnchoredPosition(position);
    }
    if (dragging_ && inertia && dt > 0) {
        // prevPosition_ is renewed only at the end of this method, so here it still holds the
        // previous position. Blending by dt * 10, about 0.17 at 60 frames per second, evens out
        // jerky pointer steps.
        const Vector2 newVelocity = (content->anchoredPosition() - prevPosition_) / dt;
        velocity_ = Lerp(velocity_, newVelocity, dt * 10.0f);
    }
    const Box view = ViewBounds();
    const Box c = ContentBounds();
    // Comparing state catches moves from any source, including scrollbars and direct writes, and
    // reports them together once per frame.
    if (view != prevViewBounds_ || c != prevContentBounds_ || content->anchoredPosition() != prevPosition_) {
        UpdateScrollbars(offset, view, c);
        onValueChanged.Invoke(Vector2(NormalizedPosition(0, view, c), NormalizedPosition(1, view, c)));
        prevViewBounds_ = view;
        prevContentBounds_ = c;
        prevPosition_ = content->anchoredPosition();
    }
}

ENGINE_REGISTER(ScrollRect) {
    type.Op("StopMovement", &ScrollRect::StopMovement);
    type.Op("horizontalNormalizedPosition", &ScrollRect::setHorizontalNormalizedPosition);
    type.Op("verticalNormalizedPosition", &ScrollRect::setVerticalNormalizedPosition);
}

}  // namespace engine
