/*
 * Queues key, mouse, touch and text events and answers per-frame questions about them. Feeding
 * calls only store an event with the frame it is due, the next one at the earliest, and plans
 * delay events of one key, one finger or the mouse so that a press and its release never share a
 * frame. The first state query in a frame runs Sync, which applies what is due and rebuilds the
 * touch list, so answers hold steady for the rest of that frame. The static Input functions
 * forward to the InputSystem of the current world.
 */
#include "engine/input/input.h"

#include <algorithm>
#include <stdexcept>
#include <utility>

#include "engine/time/time.h"

namespace engine {

// If two names share a value, the first in the list wins. A value without a name gives "None".
std::string_view KeyCodeName(KeyCode key) {
    for (const auto& entry : EngineEnumNames(KeyCode{}))
        if (entry.value == key) return entry.name;
    return "None";
}

// The match is exact, case included; an unknown name gives nullopt, not KeyCode::None.
std::optional<KeyCode> KeyCodeFromName(std::string_view name) {
    for (const auto& entry : EngineEnumNames(KeyCode{}))
        if (name == entry.name) return entry.value;
    return std::nullopt;
}

namespace {

// Looked up anew on each call, so the facade follows World::Current().
InputSystem& System() {
    return World::Current().Get<InputSystem>();
}

// Relies on Mouse0 to Mouse6 having consecutive values; the distance from Mouse0 is then the
// button number.
bool IsMouseKey(KeyCode key) {
    return static_cast<int>(key) >= static_cast<int>(KeyCode::Mouse0) &&
           static_cast<int>(key) <= static_cast<int>(KeyCode::Mouse6);
}

struct AxisKeys {
    std::string_view name;
    KeyCode positive[2];
    KeyCode negative[2];
};

constexpr AxisKeys kAxes[] = {
    {"Horizontal", {KeyCode::RightArrow, KeyCode::D}, {KeyCode::LeftArrow, KeyCode::A}},
    {"Vertical", {KeyCode::UpArrow, KeyCode::W}, {KeyCode::DownArrow, KeyCode::S}},
};

const AxisKeys* FindAxis(std::string_view name) {
    for (const auto& axis : kAxes)
        if (axis.name == name) return &axis;
    return nullptr;
}

}  // namespace

// ---- the state -------------------------------------------------------------------------------

const InputSystem::Button& InputSystem::ButtonOf(KeyCode key) {
    // Mouse keys read the mouse button state, so GetKey(Mouse1) and GetMouseButton(1) agree.
    if (IsMouseKey(key)) return MouseButton(static_cast<int>(key) - static_cast<int>(KeyCode::Mouse0));
    const int index = static_cast<int>(key);
    // None, or a value no key has, is never held.
    static const Button never{};
    if (index <= 0 || index >= kKeyCodeLimit) return never;
    return keys_[static_cast<size_t>(index)];
}

InputSystem::Button& InputSystem::MouseButton(int button) {
    if (button < 0 || button >= static_cast<int>(mouseButtons_.size()))
        throw std::out_of_range("Input: mouse button " + std::to_string(button) + " does not exist (0..6)");
    return mouseButtons_[static_cast<size_t>(button)];
}

// A plan stays after its finger lifts, so the same id put down again begins at least one frame
// after its last touch ended.
InputSystem::Plan& InputSystem::FingerPlan(int fingerId) {
    for (auto& [id, plan] : fingerPlans_)
        if (id == fingerId) return plan;
    return fingerPlans_.emplace_back(fingerId, Plan{}).second;
}

// Picks the frame an event is due. An edge (press, release, touch begin or end) comes at least one
// frame after the plan's last edge and not before its last event; other events may share a frame
// with what precedes them. With nothing waiting, a press and release fed in frame 10 are due in 11
// and 12, and pressing again gives 13. Without this a quick tap would begin and end in one frame.
void InputSystem::Schedule(Event e, Plan* plan, bool edge) {
    e.frame = Time::frameCount() + 1;
    if (plan) {
        if (edge)
            e.frame = std::max({e.frame, plan->lastEdge + 1, plan->last});
        else
            e.frame = std::max(e.frame, plan->last);
        plan->last = e.frame;
        if (edge) plan->lastEdge = e.frame;
    }
    queue_.push_back(std::move(e));
}

void InputSystem::SetKey(KeyCode key, bool down) {
    if (IsMouseKey(key)) {
        SetMouseButton(static_cast<int>(key) - static_cast<int>(KeyCode::Mouse0), down);
        return;
    }
    const int index = static_cast<int>(key);
    // Stricter than ButtonOf: feeding a code outside the range throws, while asking about one
    // answers "not held".
    if (index <= 0 || index >= kKeyCodeLimit)
        throw std::invalid_argument("Input: " + std::to_string(index) + " is not a key code");
    // plan.held is the state as fed, which can be frames ahead of the applied Button::held, so
    // repeats are judged against it.
    Plan& plan = keyPlans_[static_cast<size_t>(index)];
    if (plan.held == down) return;  // a repeat changes nothing
    plan.held = down;
    Schedule({Kind::Key, static_cast<int>(key), down, {}, {}, 0}, &plan, true);
}

// Text has no plan: it is due in the next frame, and pieces due together are joined in feeding
// order.
void InputSystem::TypeText(std::string_view text) {
    Schedule({Kind::Text, 0, false, {}, std::string(text), 0}, nullptr, false);
}

void InputSystem::MoveMouse(const Vector2& position) {
    Schedule({Kind::MouseMove, 0, false, position, {}, 0}, &mousePlan_, false);
}

void InputSystem::SetMouseButton(int button, bool down) {
    MouseButton(button);  // range check
    // The button's own plan only remembers whether it is held; timing goes through mousePlan_. Two
    // buttons pressed in frame 10, with nothing waiting, are therefore due in 11 and 12.
    Plan& plan = mouseButtonPlans_[static_cast<size_t>(button)];
    if (plan.held == down) return;
    plan.held = down;
    // One ordering for all of the mouse, so a press lands where the mouse was moved before it.
    Schedule({Kind::MouseButton, button, down, {}, {}, 0}, &mousePlan_, true);
}

void InputSystem::ScrollMouse(const Vector2& delta) {
    Schedule({Kind::Scroll, 0, false, delta, {}, 0}, &mousePlan_, false);
}

void InputSystem::BeginTouch(int fingerId, const Vector2& position) {
    // fingersDown_ follows the calls, not the applied records, so a wrong call throws at once and
    // before anything is queued.
    if (std::find(fingersDown_.begin(), fingersDown_.end(), fingerId) != fingersDown_.end())
        throw std::invalid_argument("Input: finger " + std::to_string(fingerId) + " is already down");
    fingersDown_.push_back(fingerId);
    Schedule({Kind::TouchBegin, fingerId, true, position, {}, 0}, &FingerPlan(fingerId), true);
}

void InputSystem::MoveTouch(int fingerId, const Vector2& position) {
    if (std::find(fingersDown_.begin(), fingersDown_.end(), fingerId) == fingersDown_.end())
        throw std::invalid_argument("Input: finger " + std::to_string(fingerId) + " is not down");
    Schedule({Kind::TouchMove, fingerId, true, position, {}, 0}, &FingerPlan(fingerId), false);
}

void InputSystem::EndTouch(int fingerId) {
    Lift(fingerId, Kind::TouchEnd);
}

void InputSystem::CancelTouch(int fingerId) {
    Lift(fingerId, Kind::TouchCancel);
}

void InputSystem::Lift(int fingerId, Kind kind) {
    // The id is freed at once, so the finger may begin again before its end has been applied.
    if (std::erase(fingersDown_, fingerId) == 0)
        throw std::invalid_argument("Input: finger " + std::to_string(fingerId) + " is not down");
    Schedule({kind, fingerId, false, {}, {}, 0}, &FingerPlan(fingerId), true);
}

void InputSystem::Sync() {
    const int now = Time::frameCount();
    // Later queries in the same frame stop here. Events fed meanwhile are due in the next frame at
    // the earliest, so they could not change the answers.
    if (now == syncedFrame_) return;
    syncedFrame_ = now;
    typed_.clear();
    scroll_ = Vector2(0.0f);
    // Events of one key or finger are due in the order fed, so applying in feeding order keeps
    // each one's story straight.
    std::deque<Event> later;
    for (Event& e : queue_) {
        // If no query ran for some frames, their events are caught up here under their own frame
        // numbers: the held state comes out right, but an old edge does not count as new.
        if (e.frame <= now)
            Apply(e);
        else
            later.push_back(std::move(e));
    }
    queue_.swap(later);
    // A touch that ended in this frame is kept for it, so that it can be reported once as Ended or
    // Canceled.
    std::erase_if(records_, [now](const TouchRecord& r) { return r.endedFrame < now; });
    touches_.clear();
    for (const TouchRecord& r : records_) {
        Touch t = r.touch;
        // Began wins over a move in the same frame, and its delta stays zero. A touch that moves
        // and ends in one frame is reported as Ended with its delta.
        if (r.beganFrame == now)
            t.phase = TouchPhase::Began;
        else if (r.endedFrame == now)
            t.phase = r.canceled ? TouchPhase::Canceled : TouchPhase::Ended;
        else
            t.phase = r.movedFrame == now ? TouchPhase::Moved : TouchPhase::Stationary;
        t.deltaPosition = t.phase != TouchPhase::Began && r.movedFrame == now ? r.moved : Vector2(0.0f);
        touches_.push_back(t);
    }
}

// Lets one finger act as the left mouse button while no real mouse event has been seen. `frame` is
// the frame the event was due, which can lie before the current one during catch-up.
void InputSystem::SimulatedMouse(const TouchRecord& r, bool lifted, int frame) {
    if (!simulateMouse || mousePresent_) return;
    Button& left = mouseButtons_[0];
    // A finger can take the mouse only in the frame it begins, while no other finger has it and
    // the button has not changed in that frame. So if one finger lifts as another lands, the
    // button does not go up and down in one frame; the second finger then does not become the
    // mouse.
    if (mouseFinger_ < 0 && r.beganFrame == frame && !lifted && left.downFrame != frame &&
        left.upFrame != frame) {
        mouseFinger_ = r.touch.fingerId;
        mousePosition_ = r.touch.position;
        left.held = true;
        left.downFrame = frame;
    } else if (mouseFinger_ == r.touch.fingerId) {
        mousePosition_ = r.touch.position;
        if (lifted) {
            left.held = false;
            left.upFrame = frame;
            mouseFinger_ = -1;
        }
    }
}

void InputSystem::Apply(const Event& e) {
    const bool current = e.frame == Time::frameCount();
    auto record = [this](int finger) -> TouchRecord* {
        // A finished record with the same finger id may still be in the list; INT_MAX marks the
        // one still down.
        for (auto& r : records_)
            if (r.touch.fingerId == finger && r.endedFrame == INT_MAX) return &r;
        return nullptr;
    };
    switch (e.kind) {
        case Kind::Key:
        case Kind::MouseButton: {
            Button& b = e.kind == Kind::Key ? keys_[static_cast<size_t>(e.id)]
                                            : mouseButtons_[static_cast<size_t>(e.id)];
            // From the first real mouse event on, SimulatedMouse returns at once, so touches no
            // longer move the pointer.
            if (e.kind == Kind::MouseButton) mousePresent_ = true;
            b.held = e.down;
            (e.down ? b.downFrame : b.upFrame) = e.frame;
            break;
        }
        case Kind::Text:
            // Text due in a frame that was never queried is dropped rather than shown late;
            // scrolling below follows the same rule.
            if (current) typed_ += e.text;
            break;
        case Kind::MouseMove:
            mousePresent_ = true;
            mousePosition_ = e.vector;
            break;
        case Kind::Scroll:
            mousePresent_ = true;
            if (current) scroll_ += e.vector;
            break;
        case Kind::TouchBegin: {
            TouchRecord& r = records_.emplace_back();
            r.touch.fingerId = e.id;
            r.touch.position = r.touch.rawPosition = e.vector;
            r.beganFrame = e.frame;
            SimulatedMouse(r, false, e.frame);
            break;
        }
        case Kind::TouchMove:
            if (TouchRecord* r = record(e.id)) {
                // The first move of a frame starts the sum again and later ones add to it: from
                // (0,0) to (3,0) to (5,0) gives (5,0). The step is taken before the position is
                // overwritten; rawPosition keeps the starting point.
                if (r->movedFrame != e.frame) r->moved = Vector2(0.0f);
                r->moved += e.vector - r->touch.position;
                r->movedFrame = e.frame;
                r->touch.position = e.vector;
                SimulatedMouse(*r, false, e.frame);
            }
            break;
        case Kind::TouchEnd:
        case Kind::TouchCancel:
            if (TouchRecord* r = record(e.id)) {
                r->endedFrame = e.frame;
                r->canceled = e.kind == Kind::TouchCancel;
                SimulatedMouse(*r, true, e.frame);
            }
            break;
    }
}

bool InputSystem::held(KeyCode key) {
    Sync();
    return ButtonOf(key).held;
}
bool InputSystem::down(KeyCode key) {
    Sync();
    // Sync has just set syncedFrame_ to the current frame, so this is true only in the frame the
    // press was due.
    return ButtonOf(key).downFrame == syncedFrame_;
}
bool InputSystem::up(KeyCode key) {
    Sync();
    return ButtonOf(key).upFrame == syncedFrame_;
}
// Unlike held(), the mouse queries throw out_of_range for a button outside 0..6.
bool InputSystem::mouseHeld(int button) {
    Sync();
    return MouseButton(button).held;
}
bool InputSystem::mouseDown(int button) {
    Sync();
    return MouseButton(button).downFrame == syncedFrame_;
}
bool InputSystem::mouseUp(int button) {
    Sync();
    return MouseButton(button).upFrame == syncedFrame_;
}
// The list is rebuilt in place by the next frame's Sync, so copy what must be kept longer.
const std::vector<Touch>& InputSystem::touches() {
    Sync();
    return touches_;
}
const std::string& InputSystem::typed() {
    Sync();
    return typed_;
}
Vector2 InputSystem::mousePosition() {
    Sync();
    return mousePosition_;
}
Vector2 InputSystem::scrollDelta() {
    Sync();
    return scroll_;
}
bool InputSystem::mousePresent() {
    Sync();
    return mousePresent_;
}
// Both arrays are searched because mouse buttons are stored apart from keys. A left button held by
// a simulating finger counts as well.
bool InputSystem::anyKey() {
    Sync();
    auto isHeld = [](const Button& b) { return b.held; };
    return std::any_of(keys_.begin(), keys_.end(), isHeld) ||
           std::any_of(mouseButtons_.begin(), mouseButtons_.end(), isHeld);
}
bool InputSystem::anyKeyDown() {
    Sync();
    auto isDown = [this](const Button& b) { return b.downFrame == syncedFrame_; };
    return std::any_of(keys_.begin(), keys_.end(), isDown) ||
           std::any_of(mouseButtons_.begin(), mouseButtons_.end(), isDown);
}

// ---- the facade ------------------------------------------------------------------------------

IInputFeed& Input::Feed() {
    // The same object serves both sides: events go in through the feed, and the queries below read
    // it.
    return System();
}

bool Input::GetKey(KeyCode key) {
    return System().held(key);
}
bool Input::GetKeyDown(KeyCode key) {
    return System().down(key);
}
bool Input::GetKeyUp(KeyCode key) {
    return System().up(key);
}
bool Input::anyKey() {
    return System().anyKey();
}
bool Input::anyKeyDown() {
    return System().anyKeyDown();
}
const std::string& Input::inputString() {
    return System().typed();
}

bool Input::GetMouseButton(int button) {
    return System().mouseHeld(button);
}
bool Input::GetMouseButtonDown(int button) {
    return System().mouseDown(button);
}
bool Input::GetMouseButtonUp(int button) {
    return System().mouseUp(button);
}
Vector3 Input::mousePosition() {
    const Vector2 p = System().mousePosition();
    return Vector3(p.x, p.y, 0.0f);
}
Vector2 Input::mouseScrollDelta() {
    return System().scrollDelta();
}
bool Input::mousePresent() {
    return System().mousePresent();
}
bool Input::simulateMouseWithTouches() {
    // Read without Sync: the flag matters only when touch events are applied, so a change affects
    // events applied after it.
    return System().simulateMouse;
}
void Input::setSimulateMouseWithTouches(bool value) {
    System().simulateMouse = value;
}

int Input::touchCount() {
    return static_cast<int>(System().touches().size());
}
const std::vector<Touch>& Input::touches() {
    return System().touches();
}
// `index` is a position in this frame's list, not a finger id, and may mean another finger in the
// next frame.
Touch Input::GetTouch(int index) {
    const auto& all = System().touches();
    if (index < 0 || index >= static_cast<int>(all.size()))
        throw std::out_of_range("Input::GetTouch: index " + std::to_string(index) + " of " +
                                std::to_string(all.size()) + " touches");
    return all[static_cast<size_t>(index)];
}

// Lets a caller test a name first, since GetAxisRaw throws for one it does not know.
bool Input::HasAxis(std::string_view axisName) {
    return FindAxis(axisName) != nullptr;
}

float Input::GetAxisRaw(std::string_view axisName) {
    const AxisKeys* axis = FindAxis(axisName);
    if (!axis) throw std::invalid_argument("Input axis \"" + std::string(axisName) + "\" is not set up");
    InputSystem& s = System();
    auto any = [&s](const KeyCode(&keys)[2]) { return s.held(keys[0]) || s.held(keys[1]); };
    // Two keys for one direction still give 1, and opposite keys cancel: D with RightArrow gives
    // 1, D with A gives 1 - 1 = 0.
    return (any(axis->positive) ? 1.0f : 0.0f) - (any(axis->negative) ? 1.0f : 0.0f);
}

// Applies no smoothing, so the value is -1, 0 or 1 here too.
float Input::GetAxis(std::string_view axisName) {
    return GetAxisRaw(axisName);
}

}  // namespace engine
