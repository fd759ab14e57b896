/*
 * Turns mouse and touch input into pointer, click, drag, scroll and selection callbacks on
 * interface objects. Each frame the selected object is updated first; then every touch, and the
 * mouse if present, refreshes its own PointerEventData, raycasts against the canvases and goes
 * through press, move and drag handling. That data stays in pointers_ between frames, keyed by
 * finger id or by -1 for the mouse, and carries the press, hover and drag state from step to step.
 * Handlers may destroy objects, so the state keeps Ref handles. EventTrigger separately routes
 * event kinds to stored callbacks.
 */
#include "engine/ui/event_system.h"

#include <algorithm>

#include "engine/data/registry.h"
#include "engine/input/input.h"
#include "engine/time/time.h"
#include "engine/ui/canvas.h"
#include "engine/ui/graphic.h"

namespace engine {

namespace {

using ExecuteEvents::ParentObject;

// Presses this close together on the same element count up clickCount.
constexpr float kMultiClickSeconds = 0.3f;

// Compares each object from a upwards with the whole chain of b, so the first match is the nearest
// shared one and may be a or b itself. Two siblings give their parent; a null argument or separate
// trees give null.
GameObject* CommonRoot(GameObject* a, GameObject* b) {
    for (GameObject* x = a; x; x = ParentObject(x))
        for (GameObject* y = b; y; y = ParentObject(y))
            if (x == y) return x;
    return nullptr;
}

bool ShouldStartDrag(const Vector2& pressPos, const Vector2& currentPos, float threshold,
                     bool useDragThreshold) {
    if (!useDragThreshold) return true;
    // Comparing squares avoids a square root: with a threshold of 10, a move of (6, 8) gives 100
    // >= 100 and starts the drag.
    return SqrMagnitude(pressPos - currentPos) >= threshold * threshold;
}

// Visits parents before children and earlier siblings before later ones, so a higher depth means
// drawn further on top. order is passed by value and changes only for the subtree of an overriding
// canvas, while depth is shared and keeps counting across the whole root.
void Collect(GameObject& object, int order, int& depth, const Vector2& point,
             std::vector<RaycastResult>& out) {
    if (!object.activeInHierarchy()) return;
    if (auto* nested = LiveComponent<Canvas>(object); nested && nested->overrideSorting)
        order = nested->sortingOrder;
    for (const auto& c : object.components()) {
        auto* g = dynamic_cast<Graphic*>(c.get());
        if (!g || !g->IsActiveAndEnabled()) continue;
        // Counted before the hit test, so a graphic's depth does not depend on where the pointer
        // is.
        ++depth;
        if (!g->raycastTarget || !g->Raycast(point)) continue;
        RaycastResult r;
        r.gameObject = object;
        r.graphic = g;
        r.sortingOrder = order;
        r.depth = depth;
        r.screenPosition = point;
        Vector3 world(point, 0.0f);
        RectTransformUtility::ScreenPointToWorldPointInRectangle(g->rectTransform(), point, world);
        r.worldPosition = world;
        out.push_back(std::move(r));
    }
    for (const auto& child : object.childObjects()) Collect(*child, order, depth, point, out);
}

}  // namespace

EventSystem& EventSystem::current() {
    return World::Current().Get<EventSystem>();
}

std::vector<RaycastResult> EventSystem::RaycastAll(const Vector2& screenPoint) const {
    std::vector<RaycastResult> out;
    World* world = World::TryCurrent();
    if (!world) return out;
    for (Canvas* canvas : world->Get<CanvasUpdateSystem>().canvases()) {
        // Collect reaches nested canvases through their root; starting from them as well would
        // list their graphics twice.
        if (!canvas->IsRootCanvas()) continue;
        int depth = 0;
        Collect(canvas->gameObject(), canvas->sortingOrder, depth, screenPoint, out);
    }
    // Puts the front hit first. Sorting order decides before depth, so order 1 at depth 2 beats
    // order 0 at depth 9; full ties between roots keep the order of canvases().
    std::stable_sort(out.begin(), out.end(), [](const RaycastResult& a, const RaycastResult& b) {
        if (a.sortingOrder != b.sortingOrder) return a.sortingOrder > b.sortingOrder;
        return a.depth > b.depth;
    });
    return out;
}

bool EventSystem::IsPointerOverGameObject(int pointerId) const {
    const PointerEventData* data = GetPointerEventData(pointerId);
    // False for an unknown pointer as well as for one whose entered object is gone. A finger's
    // entry is erased on release, so it reads false from then on.
    return data && data->pointerEnter;
}

const PointerEventData* EventSystem::GetPointerEventData(int pointerId) const {
    auto it = pointers_.find(pointerId);
    return it == pointers_.end() ? nullptr : &it->second;
}

void EventSystem::SetSelectedGameObject(GameObject* object) {
    // While a change is under way, a handler that tries to select something else is ignored
    // instead of recursing.
    if (selecting_ || object == selected_.get()) return;
    selecting_ = true;
    BaseEventData data;
    ExecuteEvents::Execute<IDeselectHandler>(selected_.get(), "OnDeselect",
                                             [&](IDeselectHandler& h) { h.OnDeselect(data); });
    // Switched between the two calls: the old object hears OnDeselect while still selected, and
    // the new one is already selected when it hears OnSelect.
    selected_ = object;
    ExecuteEvents::Execute<ISelectHandler>(object, "OnSelect", [&](ISelectHandler& h) { h.OnSelect(data); });
    selecting_ = false;
}

void EventSystem::PreUpdate() {
    // Sent even when sendPointerEvents is off, which stops only the touch and mouse work below.
    if (selected_) {
        BaseEventData data;
        ExecuteEvents::Execute<IUpdateSelectedHandler>(
            selected_.get(), "OnUpdateSelected",
            [&](IUpdateSelectedHandler& h) { h.OnUpdateSelected(data); });
    }
    if (!sendPointerEvents) return;
    ProcessTouches();
    if (Input::mousePresent()) ProcessMouse();
}

void EventSystem::Raycast(PointerEventData& data) const {
    auto hits = RaycastAll(data.position);
    data.pointerCurrentRaycast = hits.empty() ? RaycastResult{} : std::move(hits.front());
}

void EventSystem::ProcessTouches() {
    // A handler may feed input; what it feeds waits for the next frame, so the list holds still.
    const std::vector<Touch> touches = Input::touches();
    for (const Touch& touch : touches) {
        const bool pressed = touch.phase == TouchPhase::Began;
        const bool released = touch.phase == TouchPhase::Ended || touch.phase == TouchPhase::Canceled;
        auto [it, fresh] = pointers_.try_emplace(touch.fingerId);
        PointerEventData& data = it->second;
        // A finger id that begins again while its old entry remains must not inherit the earlier
        // press or hover state.
        if (pressed && !fresh) data = PointerEventData{};
        data.pointerId = touch.fingerId;
        data.button = PointerButton::Left;
        // data.position still holds the previous value here, so delta has to be taken before the
        // next line: from (10, 10) to (13, 14) it is (3, 4). A new touch has nothing to compare
        // with and gets zero.
        data.delta = (pressed || fresh) ? Vector2(0.0f) : touch.position - data.position;
        data.position = touch.position;
        data.scrollDelta = Vector2(0.0f);
        data.Reset();
        Raycast(data);
        // A cancelled touch still takes the release path, so the pressed object gets OnPointerUp
        // but no click.
        if (touch.phase == TouchPhase::Canceled) data.eligibleForClick = false;
        ProcessPress(data, pressed, released);
        if (released) {
            // A lifted finger hovers nothing, so the exits go out before its entry is erased; data
            // refers into that entry and is invalid afterwards.
            HandlePointerExitAndEnter(data, nullptr);
            pointers_.erase(touch.fingerId);
        } else {
            ProcessMove(data);
            ProcessDrag(data);
        }
    }
}

void EventSystem::ProcessMouse() {
    // The mouse entry survives releases, which lets ProcessPress compare a new press with
    // lastPress and clickTime.
    auto [it, fresh] = pointers_.try_emplace(-1);
    PointerEventData& data = it->second;
    const Vector2 position(Input::mousePosition());
    data.pointerId = -1;
    data.button = PointerButton::Left;
    data.delta = fresh ? Vector2(0.0f) : position - data.position;
    data.position = position;
    data.scrollDelta = Input::mouseScrollDelta();
    data.Reset();
    Raycast(data);
    // Press and release can both be true in one frame; ProcessPress handles the press first, so a
    // very quick click still completes.
    ProcessPress(data, Input::GetMouseButtonDown(0), Input::GetMouseButtonUp(0));
    ProcessMove(data);
    ProcessDrag(data);
    if (data.IsScrolling())
        ExecuteEvents::ExecuteHierarchy<IScrollHandler>(data.pointerCurrentRaycast.gameObject.get(),
                                                        "OnScroll",
                                                        [&](IScrollHandler& h) { h.OnScroll(data); });
}

void EventSystem::DeselectIfSelectionChanged(GameObject* currentOverGo) {
    GameObject* selectHandler = ExecuteEvents::GetEventHandler<ISelectHandler>(currentOverGo);
    // Only clears the selection and never sets one. It stays when the select handler found for the
    // pressed object is the selected object itself.
    if (selectHandler != selected_.get()) SetSelectedGameObject(nullptr);
}

void EventSystem::ProcessPress(PointerEventData& data, bool pressed, bool released) {
    GameObject* over = data.pointerCurrentRaycast.gameObject.get();
    if (pressed) {
        data.eligibleForClick = true;
        data.delta = Vector2(0.0f);
        data.dragging = false;
        data.useDragThreshold = true;
        data.pressPosition = data.position;
        data.pointerPressRaycast = data.pointerCurrentRaycast;
        // Done before OnPointerDown, so a selection made by that handler is not cleared again.
        DeselectIfSelectionChanged(over);
        // An element hit without earlier hovering, as with a new touch, gets OnPointerEnter before
        // OnPointerDown.
        if (data.pointerEnter.get() != over) HandlePointerExitAndEnter(data, over);
        // A handler of the press may have destroyed what was hit.
        over = data.pointerCurrentRaycast.gameObject.get();
        GameObject* pressedObject = ExecuteEvents::ExecuteHierarchy<IPointerDownHandler>(
            over, "OnPointerDown", [&](IPointerDownHandler& h) { h.OnPointerDown(data); });
        // When nothing takes the down event, the click handler becomes the pressed object, so an
        // element that handles only clicks can still be clicked.
        if (!pressedObject) pressedObject = ExecuteEvents::GetEventHandler<IPointerClickHandler>(over);
        const float now = Time::unscaledTime();
        // The gap is measured from the previous press: presses on one object at 1.0, 1.2 and 1.6 s
        // give counts 1, 2 and 1, as the last gap of 0.4 s is too long.
        if (pressedObject && pressedObject == data.lastPress.get() &&
            now - data.clickTime < kMultiClickSeconds)
            ++data.clickCount;
        else
            data.clickCount = 1;
        data.clickTime = now;
        data.pointerPress = pressedObject;
        data.rawPointerPress = over;
        // Only a candidate at this point; dragging stays false until ProcessDrag sees enough
        // movement.
        data.pointerDrag = ExecuteEvents::GetEventHandler<IDragHandler>(over);
        // Runs before the first threshold test, so a handler can clear useDragThreshold and have
        // the drag begin with the first movement.
        ExecuteEvents::Execute<IInitializePotentialDragHandler>(
            data.pointerDrag.get(), "OnInitializePotentialDrag",
            [&](IInitializePotentialDragHandler& h) { h.OnInitializePotentialDrag(data); });
    }
    if (released) {
        // Goes to the object that was pressed, even if the pointer has since moved off it.
        ExecuteEvents::Execute<IPointerUpHandler>(data.pointerPress.get(), "OnPointerUp",
                                                  [&](IPointerUpHandler& h) { h.OnPointerUp(data); });
        // Read again because OnPointerUp may have destroyed the object under the pointer.
        over = data.pointerCurrentRaycast.gameObject.get();
        GameObject* clickHandler = ExecuteEvents::GetEventHandler<IPointerClickHandler>(over);
        // A click needs the same handler under the pointer at press and release, and no
        // cancellation or drag that took over in between.
        if (data.pointerPress && data.pointerPress.get() == clickHandler && data.eligibleForClick)
            ExecuteEvents::Execute<IPointerClickHandler>(
                data.pointerPress.get(), "OnPointerClick",
                [&](IPointerClickHandler& h) { h.OnPointerClick(data); });
        // OnDrop goes out before OnEndDrag and before pointerDrag is cleared, so the receiver can
        // still see in data what is being dropped.
        if (data.pointerDrag && data.dragging)
            ExecuteEvents::ExecuteHierarchy<IDropHandler>(over, "OnDrop",
                                                          [&](IDropHandler& h) { h.OnDrop(data); });
        data.eligibleForClick = false;
        // Stays null if a drag released the pressed object earlier, so the next press starts again
        // at a count of 1.
        data.lastPress = data.pointerPress;
        data.pointerPress = nullptr;
        data.rawPointerPress = nullptr;
        if (data.pointerDrag && data.dragging)
            ExecuteEvents::Execute<IEndDragHandler>(data.pointerDrag.get(), "OnEndDrag",
                                                    [&](IEndDragHandler& h) { h.OnEndDrag(data); });
        data.dragging = false;
        data.pointerDrag = nullptr;
    }
}

void EventSystem::ProcessMove(PointerEventData& data) {
    GameObject* over = data.pointerCurrentRaycast.gameObject.get();
    // The second test covers a destroyed hover target: pointerEnter then reads null just like an
    // empty hit, but hovered may still list ancestors that are owed an exit.
    if (data.pointerEnter.get() != over || (!data.pointerEnter && !data.hovered.empty()))
        HandlePointerExitAndEnter(data, over);
}

void EventSystem::ProcessDrag(PointerEventData& data) {
    if (!data.pointerDrag || !data.IsPointerMoving()) return;
    if (!data.dragging && ShouldStartDrag(data.pressPosition, data.position, float(pixelDragThreshold),
                                          data.useDragThreshold)) {
        // OnBeginDrag is sent once per drag, while dragging is still false, and the same frame
        // goes on to the first OnDrag.
        ExecuteEvents::Execute<IBeginDragHandler>(data.pointerDrag.get(), "OnBeginDrag",
                                                  [&](IBeginDragHandler& h) { h.OnBeginDrag(data); });
        data.dragging = true;
    }
    if (!data.dragging) return;
    // The drag takes over: a different pressed element is released and will not be clicked.
    if (data.pointerPress && data.pointerPress != data.pointerDrag) {
        ExecuteEvents::Execute<IPointerUpHandler>(data.pointerPress.get(), "OnPointerUp",
                                                  [&](IPointerUpHandler& h) { h.OnPointerUp(data); });
        data.eligibleForClick = false;
        data.pointerPress = nullptr;
        data.rawPointerPress = nullptr;
    }
    ExecuteEvents::Execute<IDragHandler>(data.pointerDrag.get(), "OnDrag",
                                         [&](IDragHandler& h) { h.OnDrag(data); });
}

void EventSystem::HandlePointerExitAndEnter(PointerEventData& data, GameObject* newEnter) {
    std::erase_if(data.hovered, [](const Ref<GameObject>& h) { return !h; });
    // Without both an old and a new target there is no shared ancestor to spare, so everything
    // still hovered gets an exit.
    if (!newEnter || !data.pointerEnter) {
        // Looping over a copy keeps the iteration valid if a handler leads to a change in the
        // list.
        const auto hovered = data.hovered;
        for (const auto& h : hovered)
            ExecuteEvents::Execute<IPointerExitHandler>(
                h.get(), "OnPointerExit", [&](IPointerExitHandler& x) { x.OnPointerExit(data); });
        data.hovered.clear();
        if (!newEnter) {
            data.pointerEnter = nullptr;
            return;
        }
    }
    if (data.pointerEnter.get() == newEnter) return;
    // Objects from the common root upwards stay hovered and get neither call. Moving between two
    // buttons of one panel exits the first and enters the second, while the panel hears nothing.
    GameObject* common = CommonRoot(data.pointerEnter.get(), newEnter);
    if (GameObject* old = data.pointerEnter.get()) {
        for (GameObject* t = old; t && t != common; t = ParentObject(t)) {
            ExecuteEvents::Execute<IPointerExitHandler>(
                t, "OnPointerExit", [&](IPointerExitHandler& x) { x.OnPointerExit(data); });
            std::erase(data.hovered, Ref<GameObject>(t));
        }
    }
    // Set before the enter calls, so their handlers already see the new target in data.
    data.pointerEnter = newEnter;
    for (GameObject* t = newEnter; t && t != common; t = ParentObject(t)) {
        ExecuteEvents::Execute<IPointerEnterHandler>(
            t, "OnPointerEnter", [&](IPointerEnterHandler& x) { x.OnPointerEnter(data); });
        data.hovered.emplace_back(t);
    }
}

// ---- EventTrigger ------------------------------------------------------------------------

EventTrigger::TriggerEvent& EventTrigger::Add(EventTriggerType kind) {
    // Appending to triggers while Run loops over it could invalidate the loop, so new entries wait
    // in added_. Fill the returned callback right away: a waiting entry is later moved, which
    // leaves the reference behind.
    Entry& entry = running_ > 0 ? added_.emplace_back() : triggers.emplace_back();
    entry.eventID = kind;
    return entry.callback;
}

void EventTrigger::Run(EventTriggerType kind, BaseEventData& data) {
    // A counter rather than a flag, because a callback may cause another Run on the same trigger.
    // Waiting entries are merged only when the outermost Run ends, so they first fire on a later
    // event.
    ++running_;
    for (Entry& entry : triggers)
        if (entry.eventID == kind) entry.callback.Invoke(&data);
    if (--running_ == 0) {
        for (Entry& entry : added_) triggers.push_back(std::move(entry));
        added_.clear();
    }
}

ENGINE_REGISTER(EventTrigger) {}

}  // namespace engine
