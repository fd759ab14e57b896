/*
 * Turns touches, pointer drags and keys into values on named input axes. TouchAxisControl creates
 * the axes on enabling, and the other controls write through its SetAxes, SetHorizontal and
 * SetVertical. SwipeLook polls the touch list itself and follows one finger from its start inside
 * a zone, while SwipeInput, SwipeLook2 and Joystick2 react to pointer events. Movement controls
 * write the last delta and have to be zeroed again; Joystick2 writes an offset that holds until
 * release. Blockers can suppress the input of SwipeLook, SwipeLook2 and Joystick2.
 */
#include "game/core/touch_controls.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "engine/core/log.h"
#include "engine/data/registry.h"
#include "engine/platform/screen.h"
#include "engine/scene/game_object.h"
#include "engine/ui/canvas.h"

namespace game {

namespace {

// Also turns down NaN and infinity, which a plain comparison with 0 would not do for infinity.
bool PositiveFinite(float v) {
    return std::isfinite(v) && v > 0;
}

std::string VectorText(const engine::Vector2& v) {
    char text[64];
    std::snprintf(text, sizeof text, "(%.1f, %.1f)", v.x, v.y);
    return text;
}

}  // namespace

// ---- TouchAxisControl ----------------------------------------------------------------------------

void TouchAxisControl::ToogleInvertX(bool) {
    // Flips the setting whatever the argument is: two calls with true bring back the first state.
    invertX = !invertX;
}

void TouchAxisControl::ToogleInvertY(bool) {
    invertY = !invertY;
}

void TouchAxisControl::OnEnable() {
    // The use flags are worked out here only, so a change of axesToUse takes effect at the next
    // enabling.
    useHorizontal = axesToUse == AxesToUse::Both || axesToUse == AxesToUse::OnlyHorizontal;
    useVertical = axesToUse == AxesToUse::Both || axesToUse == AxesToUse::OnlyVertical;
    horizontalAxis.reset();
    verticalAxis.reset();
    // An axis not in use stays empty, and the setters then drop what is written to it.
    if (useHorizontal) horizontalAxis.emplace(horizontalAxisName);
    if (useVertical) verticalAxis.emplace(verticalAxisName);
}

void TouchAxisControl::SetAxes(const engine::Vector2& d) {
    // The signs differ by axis: with both inversions off and sens 2, a movement of (3, 4) writes
    // -6 across and 8 up. Joystick2 applies its own signs and does not come through here.
    if (useHorizontal) SetHorizontal(invertX ? d.x * sens : -d.x * sens);
    if (useVertical) SetVertical(invertY ? -d.y * sens : d.y * sens);
}

void TouchAxisControl::SetHorizontal(float value) {
    if (horizontalAxis) horizontalAxis->SetValue(value);
}

void TouchAxisControl::SetVertical(float value) {
    if (verticalAxis) verticalAxis->SetValue(value);
}

// ---- DragSurface ---------------------------------------------------------------------------------

void DragSurface::OnEnable() {
    // The base goes first, so that the axes exist before the routine writes to them.
    TouchAxisControl::OnEnable();
    // A deactivation ends the routine and disabling does not, so a fresh one starts each time.
    StopCoroutine(endOfFrame_);
    endOfFrame_ = StartCoroutine(AfterEachFrame());
}

void DragSurface::OnDisable() {
    StopCoroutine(endOfFrame_);
    endOfFrame_ = {};
}

engine::Routine DragSurface::AfterEachFrame() {
    for (;;) {
        // Waiting for the end of the frame lets the frame's readers see the movement before it is
        // cleared. Without the clearing, a finger held still would go on turning by its last
        // delta.
        co_await engine::WaitForEndOfFrame{};
        SetAxes({0, 0});
    }
}

// ---- SwipeInput ----------------------------------------------------------------------------------

void SwipeInput::OnPointerUp(engine::PointerEventData&) {
    onPointerUp.Invoke();
    SetAxes({0, 0});
}

void SwipeInput::OnDrag(engine::PointerEventData& eventData) {
    SetAxes(eventData.delta);
}

// ---- SwipeLook -----------------------------------------------------------------------------------

void SwipeLook::Start() {
    // Objects that are empty or carry no IBlocker are passed over, so a position in blockers need
    // not match one in blockersObjects.
    for (const auto& object : blockersObjects)
        if (object)
            if (auto* blocker = object->GetComponent<IBlocker>()) blockers.emplace_back(blocker);
    if (!zone) {
        broken_ = true;
        engine::Log::Error("SwipeLook has no zone; it writes nothing", this);
    }
}

bool SwipeLook::InZone(const engine::Vector2& p) const {
    const engine::RectTransform* z = zone.get();
    if (!z) return false;
    const engine::Vector3 q = z->position();
    const engine::Rect r = z->rect();
    const engine::Vector3 s = z->lossyScale();
    const engine::Vector2 c = z->pivot();
    // Position, pivot and scale give the edges; rotation is not considered. With x 500, width 200,
    // scale 2 and pivot 0.25 the zone runs from 400 to 800. Points exactly on an edge are outside.
    return q.x - r.width * s.x * c.x < p.x && p.x < q.x + r.width * s.x * (1 - c.x) &&
           q.y - r.height * s.y * c.y < p.y && p.y < q.y + r.height * s.y * (1 - c.y);
}

void SwipeLook::Show(const std::string& text) const {
    if (engine::Text* label = lblInfo.get()) label->setText(text);
}

void SwipeLook::Update() {
    if (broken_) return;
    const std::vector<engine::Touch>& touches = engine::Input::touches();
    // First of three states: waiting for a finger. Only a touch that begins inside the zone is
    // taken, so one sliding in from outside is ignored. If several begin in one frame, the last in
    // the list is followed.
    if (!touches.empty() && waitingForTouch) {
        if (lblInfo) Show("Waiting touches " + std::to_string(touches.size()) + " | " + debugInfo);
        for (const engine::Touch& t : touches) {
            if (t.phase != engine::TouchPhase::Began || !InZone(t.position)) continue;
            trackedTouch = t;
            dragging = false;
            lastTouchPosition = t.position;
            waitingForTouch = false;
            if (lblInfo)
                Show("Found touch " + VectorText(t.position) + " " + std::to_string(t.fingerId) + " " +
                     VectorText(trackedTouch.position) + " " + std::to_string(trackedTouch.fingerId) + " | " +
                     debugInfo);
        }
        return;
    }
    // Second state: a finger is being followed. It is matched by fingerId, since its place in the
    // list can change between frames.
    if (!touches.empty()) {
        const engine::Touch* found = nullptr;
        for (const engine::Touch& t : touches)
            if (t.fingerId == trackedTouch.fingerId && t.phase != engine::TouchPhase::Ended) {
                found = &t;
                break;
            }
        // The finger was lifted or has gone, even if others are still down.
        if (!found) {
            Reset();
            return;
        }
        // Only feeds the debug text; it needs the previous position, so lastTouchPosition is
        // updated further down.
        if (engine::Distance(found->position, lastTouchPosition) > 20)
            debugInfo = VectorText(found->position - lastTouchPosition) + " | " +
                        std::to_string(trackedTouch.fingerId);
        trackedTouch = *found;
        const engine::Vector2 movement = found->deltaPosition;
        // The first movement only switches dragging on and is not written. Deltas of (0, 0), (3,
        // 0) and (5, 0) write just the last. Once dragging, a still finger writes 0.
        if (dragging)
            Drag(movement);
        else if (movement != engine::Vector2(0, 0))
            dragging = true;
        lastTouchPosition = found->position;
        // Overwrites this frame's movement with 0. Coming back into the zone does not resume the
        // drag; a new touch has to begin there.
        if (!InZone(found->position)) Reset();
        return;
    }
    if (lblInfo) Show(std::string("0 touches ") + (waitingForTouch ? "True" : "False") + " | " + debugInfo);
    // Third state: no touches at all, so a finger still being followed is let go.
    if (!waitingForTouch) Reset();
}

void SwipeLook::Drag(const engine::Vector2& movement) {
    if (Blocked()) return;
    if (lblInfo) Show(VectorText(movement));
    SetAxes(movement);
}

// Goes back to waiting and leaves the axes at 0, so no movement outlives its finger.
void SwipeLook::Reset() {
    dragging = false;
    SetAxes({0, 0});
    waitingForTouch = true;
}

bool SwipeLook::Blocked() const {
    if (!useBlockers) return false;
    // The first active blocker decides, and its index is logged; destroyed ones are skipped.
    for (size_t i = 0; i < blockers.size(); ++i) {
        const IBlocker* blocker = blockers[i].get();
        if (blocker && blocker->blocked()) {
            engine::Log::Error("Blocked by " + std::to_string(i), this);
            return true;
        }
    }
    return false;
}

// ---- SwipeLook2 ----------------------------------------------------------------------------------

void SwipeLook2::OnPointerUp(engine::PointerEventData&) {
    SetAxes({0, 0});
}

void SwipeLook2::OnDrag(engine::PointerEventData& eventData) {
    // A blocked drag writes nothing at all, not even 0.
    if (useBlockers && AnyBlocked(blockers)) return;
    SetAxes(eventData.delta / 10.0f * sens);
}

// ---- Joystick2 -----------------------------------------------------------------------------------

void Joystick2::Start() {
    // Asked once, so Update reads only axes known to the input system.
    hasKeyHorizontal = engine::Input::HasAxis(horizontalAxisName);
    hasKeyVertical = engine::Input::HasAxis(verticalAxisName);
    if (!border || !joystick) {
        broken_ = true;
        engine::Log::Error("Joystick2 has no ring or no knob; it writes nothing", this);
        return;
    }

    switch (sizeType) {
        case SizeType::current: {
            const engine::Rect knob = joystick->rect();
            size = std::min(knob.width, knob.height);
            break;
        }
        case SizeType::autoSize:
            // A tenth of the geometric mean of the screen sides: 1600 by 900 gives 1200 / 10 =
            // 120. Converting to float first keeps the product from overflowing an int.
            size = std::sqrt(float(engine::Screen::width()) * float(engine::Screen::height())) / 10;
            break;
        case SizeType::set:
            break;
    }
    radius = size;

    // Anchoring both parts to the parent's lower left corner makes anchored positions count from
    // there, as PlaceAt expects. The ring is twice as wide as the knob: size 120 gives 240 and
    // 120.
    border->setAnchorMin({0, 0});
    border->setAnchorMax({0, 0});
    border->setSizeDelta({2 * size, 2 * size});
    // Saved and put back because changing anchors and size can move the knob.
    const engine::Vector3 knobLocal = joystick->localPosition();
    joystick->setAnchorMin({0, 0});
    joystick->setAnchorMax({0, 0});
    joystick->setSizeDelta({size, size});
    joystick->setLocalPosition(knobLocal);

    // Read only after the re-anchoring, or GoHome would return the parts to a position measured
    // from the old anchors.
    knobHome = joystick->anchoredPosition();
    borderHome = knobHome;
    border->setAnchoredPosition(knobHome);

    // The world corner, which under a scaled canvas is not position minus size in canvas units.
    cornerOffset = rectTransform().GetWorldCorners()[0];
    if (hide) ShowParts(false);

    canvasScale = 1;
    if (auto* scaler = GetComponentInParent<engine::CanvasScaler>())
        if (auto* canvas = scaler->GetComponent<engine::Canvas>()) canvasScale = canvas->scaleFactor;
    if (!PositiveFinite(canvasScale)) {
        engine::Log::Error("Joystick2 finds a canvas scale that is not positive; it counts as 1", this);
        canvasScale = 1;
    }
    // From canvas units to screen pixels, the unit of pointer positions: 100 at scale 1.5 becomes
    // 150. This has to follow the check of canvasScale.
    radius *= canvasScale;
    noRadius_ = !PositiveFinite(radius);
    if (noRadius_) engine::Log::Error("Joystick2 has a radius that is not positive; its drags write 0", this);
}

void Joystick2::ShowParts(bool shown) {
    if (border) border->gameObject().SetActive(shown);
    if (joystick) joystick->gameObject().SetActive(shown);
}

void Joystick2::PlaceAt(engine::RectTransform& r, const engine::Vector2& p) const {
    // Pixels become canvas units first; the corner offset is a world distance and so is taken off
    // the world position afterwards.
    r.setAnchoredPosition(p / canvasScale);
    r.setPosition(r.position() - cornerOffset);
}

void Joystick2::GoHome() {
    if (hide) ShowParts(false);
    if (border) border->setAnchoredPosition(borderHome);
    if (joystick) joystick->setAnchoredPosition(knobHome);
}

void Joystick2::OnPointerDown(engine::PointerEventData& eventData) {
    if (broken_) return;
    // Drags are measured from this point, so the stick is centred wherever the press lands. The
    // press itself writes no axis value.
    pressPosition = eventData.position;
    ShowParts(true);
    PlaceAt(*border, pressPosition);
    PlaceAt(*joystick, pressPosition);
    isPressed = true;
}

void Joystick2::OnDrag(engine::PointerEventData& eventData) {
    if (broken_) return;
    if (noRadius_) {
        // Nothing to divide by: the stick reads as centred.
        if (useHorizontal) SetHorizontal(0);
        if (useVertical) SetVertical(0);
        return;
    }
    const engine::Vector2 p = eventData.position;
    // Each axis is limited separately, while the knob is limited by distance. With radius 100, a
    // drag of (150, 150) writes full deflection on both axes, though the knob is drawn near (71,
    // 71).
    const float dx = useHorizontal ? std::clamp(p.x - pressPosition.x, -radius, radius) : 0.0f;
    const float dy = useVertical ? std::clamp(p.y - pressPosition.y, -radius, radius) : 0.0f;
    PlaceAt(*joystick, pressPosition + engine::ClampMagnitude(p - pressPosition, radius));
    // Blocking zeroes the values but not the picture: the knob has already followed the pointer.
    const bool blocked = AnyBlocked(blockers);
    if (useHorizontal) {
        const float x = blocked ? 0.0f : dx / radius;
        SetHorizontal(invertX ? -x * sens : x * sens);
    }
    if (useVertical) {
        const float y = blocked ? 0.0f : dy / radius;
        SetVertical(invertY ? -y * sens : y * sens);
    }
}

void Joystick2::Update() {
    if (broken_) return;
    const bool blocked = AnyBlocked(blockers);
    // A key that is down overrides the stick. With no key down, 0 is written only while the stick
    // is not pressed; otherwise a stick held still would lose its value, since OnDrag writes only
    // when a drag event arrives.
    auto keyStep = [&](bool hasKey, const std::string& name, bool use, bool invert,
                       void (Joystick2::*set)(float)) {
        const float a = hasKey && use ? engine::Input::GetAxis(name) : 0.0f;
        if (a != 0) {
            const float value = (blocked ? 0.0f : a) * sens;
            (this->*set)(invert ? -value : value);
        } else if (!isPressed && use) {
            (this->*set)(0);
        }
    };
    keyStep(hasKeyHorizontal, horizontalAxisName, useHorizontal, invertX, &Joystick2::SetHorizontal);
    keyStep(hasKeyVertical, verticalAxisName, useVertical, invertY, &Joystick2::SetVertical);
}

void Joystick2::OnPointerUp(engine::PointerEventData&) {
    if (broken_) return;
    GoHome();
    if (useHorizontal) SetHorizontal(0);
    if (useVertical) SetVertical(0);
    isPressed = false;
}

void Joystick2::OnDisable() {
    // The release never comes to a disabled stick; without this the keys could not zero it later.
    isPressed = false;
    // Before Start has run the home positions are still unread, and going home would misplace the
    // parts.
    if (started()) GoHome();
}

// ---- registration --------------------------------------------------------------------------------

namespace {

// Registers the two shared operations on each concrete type, so both names work on every control
// registered below.
template <class T>
void ShareOps(engine::TypeBuilder<T>& type) {
    type.Op("ToogleInvertX", [](T& c, bool on) { c.ToogleInvertX(on); });
    type.Op("ToogleInvertY", [](T& c, bool on) { c.ToogleInvertY(on); });
}

}  // namespace

ENGINE_REGISTER(SwipeInput) {
    ShareOps(type);
}
ENGINE_REGISTER(SwipeLook) {
    ShareOps(type);
}
ENGINE_REGISTER(SwipeLook2) {
    ShareOps(type);
}
ENGINE_REGISTER(Joystick2) {
    ShareOps(type);
}

}  // namespace game
