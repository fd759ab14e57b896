#pragma once
// Pointer events. Each frame, after the fixed steps and before Update, the EventSystem reads the
// pointers (every touch by its finger id, and the mouse as pointer -1 once a real mouse is
// present), finds the top-most raycast target under each (canvas sortingOrder, then hierarchy
// order; canvas groups that do not block raycasts and masks let the pointer through) and sends
// the handler interfaces below to the components on it or on its nearest ancestor that handles
// them.
//
// A press goes to the element under the pointer; the release goes to that same element wherever
// the pointer is then, and a click follows only when the release happens over it. Dragging
// starts once the pointer has moved pixelDragThreshold pixels from the press (at once for
// handlers that turn the threshold off) and takes the press away from a pressed element that is
// not the dragged one. A handler that throws is logged; the other handlers still run.
#include <deque>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "engine/data/event.h"
#include "engine/math/math.h"
#include "engine/scene/game_object.h"
#include "engine/scene/world.h"
#include "engine/ui/ui_behaviour.h"

namespace engine {

class Graphic;

enum class PointerButton { Left = 0, Right = 1, Middle = 2 };

struct RaycastResult {
    Ref<GameObject> gameObject;
    Ref<Graphic> graphic;
    int sortingOrder = 0;
    int depth = 0;  // drawing order within the canvas
    Vector2 screenPosition{0.0f, 0.0f};
    Vector3 worldPosition{0.0f, 0.0f, 0.0f};
    bool IsValid() const { return gameObject != nullptr; }
};

class BaseEventData {
  public:
    virtual ~BaseEventData() = default;
    bool used() const { return used_; }
    void Use() { used_ = true; }
    void Reset() { used_ = false; }

  private:
    bool used_ = false;
};

class PointerEventData : public BaseEventData {
  public:
    int pointerId = -1;  // finger id, or -1 for the mouse
    PointerButton button = PointerButton::Left;
    Vector2 position{0.0f, 0.0f};  // screen pixels
    Vector2 delta{0.0f, 0.0f};     // moved since the previous frame
    Vector2 pressPosition{0.0f, 0.0f};
    Vector2 scrollDelta{0.0f, 0.0f};
    float clickTime = 0;  // unscaled time of the last press
    int clickCount = 0;
    bool eligibleForClick = false;
    bool dragging = false;
    bool useDragThreshold = true;

    Ref<GameObject> pointerEnter;  // the object the pointer is over (its handler-free hit)
    Ref<GameObject> pointerPress;  // the object that took the press
    Ref<GameObject> lastPress;
    Ref<GameObject> rawPointerPress;  // what was hit at the press, handler or not
    Ref<GameObject> pointerDrag;
    RaycastResult pointerCurrentRaycast;
    RaycastResult pointerPressRaycast;
    // Every object the pointer is inside of (the entered object and its ancestors).
    std::vector<Ref<GameObject>> hovered;

    bool IsPointerMoving() const { return SqrMagnitude(delta) > 0.0f; }
    bool IsScrolling() const { return SqrMagnitude(scrollDelta) > 0.0f; }
};

// Handler interfaces, implemented by components.
class IPointerEnterHandler {
  public:
    virtual ~IPointerEnterHandler() = default;
    virtual void OnPointerEnter(PointerEventData& eventData) = 0;
};
class IPointerExitHandler {
  public:
    virtual ~IPointerExitHandler() = default;
    virtual void OnPointerExit(PointerEventData& eventData) = 0;
};
class IPointerDownHandler {
  public:
    virtual ~IPointerDownHandler() = default;
    virtual void OnPointerDown(PointerEventData& eventData) = 0;
};
class IPointerUpHandler {
  public:
    virtual ~IPointerUpHandler() = default;
    virtual void OnPointerUp(PointerEventData& eventData) = 0;
};
class IPointerClickHandler {
  public:
    virtual ~IPointerClickHandler() = default;
    virtual void OnPointerClick(PointerEventData& eventData) = 0;
};
class IInitializePotentialDragHandler {
  public:
    virtual ~IInitializePotentialDragHandler() = default;
    virtual void OnInitializePotentialDrag(PointerEventData& eventData) = 0;
};
class IBeginDragHandler {
  public:
    virtual ~IBeginDragHandler() = default;
    virtual void OnBeginDrag(PointerEventData& eventData) = 0;
};
class IDragHandler {
  public:
    virtual ~IDragHandler() = default;
    virtual void OnDrag(PointerEventData& eventData) = 0;
};
class IEndDragHandler {
  public:
    virtual ~IEndDragHandler() = default;
    virtual void OnEndDrag(PointerEventData& eventData) = 0;
};
class IDropHandler {
  public:
    virtual ~IDropHandler() = default;
    virtual void OnDrop(PointerEventData& eventData) = 0;
};
class IScrollHandler {
  public:
    virtual ~IScrollHandler() = default;
    virtual void OnScroll(PointerEventData& eventData) = 0;
};
class ISelectHandler {
  public:
    virtual ~ISelectHandler() = default;
    virtual void OnSelect(BaseEventData& eventData) = 0;
};
class IDeselectHandler {
  public:
    virtual ~IDeselectHandler() = default;
    virtual void OnDeselect(BaseEventData& eventData) = 0;
};
// Sent to the selected object once a frame.
class IUpdateSelectedHandler {
  public:
    virtual ~IUpdateSelectedHandler() = default;
    virtual void OnUpdateSelected(BaseEventData& eventData) = 0;
};

namespace ExecuteEvents {

// Calls `call` on every active and enabled component of `target` that implements I, each
// guarded. True when there was one.
template <class I, class F>
bool Execute(GameObject* target, const char* what, F&& call) {
    if (!target || !target->IsAlive()) return false;
    const std::vector<I*> handlers = LiveComponents<I>(*target);
    for (I* h : handlers) {
        // An earlier handler may have destroyed or disabled this one.
        auto* component = dynamic_cast<Component*>(h);
        if (!component->IsAlive() || !component->IsActiveAndEnabled()) continue;
        World::Guard(component, what, [&] { call(*h); });
    }
    return !handlers.empty();
}

template <class I>
bool CanHandle(const GameObject& object) {
    return LiveComponent<I>(object) != nullptr;
}

// The object of o's parent transform, or nullptr at a root.
inline GameObject* ParentObject(const GameObject* o) {
    Transform* p = o->transform().parent();
    return p ? &p->gameObject() : nullptr;
}

// The object itself or its nearest ancestor that handles I, or nullptr.
template <class I>
GameObject* GetEventHandler(GameObject* root) {
    for (GameObject* o = root; o; o = ParentObject(o))
        if (CanHandle<I>(*o)) return o;
    return nullptr;
}

// Executes on the nearest handler of I at or above `root`; returns it, or nullptr.
template <class I, class F>
GameObject* ExecuteHierarchy(GameObject* root, const char* what, F&& call) {
    GameObject* handler = GetEventHandler<I>(root);
    if (handler) Execute<I>(handler, what, call);
    return handler;
}

}  // namespace ExecuteEvents

class EventSystem final : public Subsystem {
  public:
    // The current world's event system.
    static EventSystem& current();

    // Before every other system's pre-update, so Update sees the frame's events handled.
    int Order() const override { return -100; }
    void PreUpdate() override;

    // Routes nothing while false.
    bool sendPointerEvents = true;
    int pixelDragThreshold = 10;

    GameObject* currentSelectedGameObject() const { return selected_.get(); }
    // Deselects the current object (OnDeselect) and selects this one (OnSelect). Ignored while a
    // selection change is under way.
    void SetSelectedGameObject(GameObject* object);
    bool alreadySelecting() const { return selecting_; }

    // Whether that pointer (a finger id, or -1 for the mouse) is over a raycast target.
    bool IsPointerOverGameObject(int pointerId = -1) const;
    // The raycast targets under a screen point, top-most first.
    std::vector<RaycastResult> RaycastAll(const Vector2& screenPoint) const;
    // The state of a pointer that is down or hovering, or nullptr.
    const PointerEventData* GetPointerEventData(int pointerId) const;

  private:
    void ProcessTouches();
    void ProcessMouse();
    void ProcessPress(PointerEventData& data, bool pressed, bool released);
    void ProcessMove(PointerEventData& data);
    void ProcessDrag(PointerEventData& data);
    void HandlePointerExitAndEnter(PointerEventData& data, GameObject* newEnter);
    void Raycast(PointerEventData& data) const;
    void DeselectIfSelectionChanged(GameObject* currentOverGo);

    std::map<int, PointerEventData> pointers_;
    Ref<GameObject> selected_;
    bool selecting_ = false;
};

// Callback lists per pointer event, set up in data or at run time.
enum class EventTriggerType {
    PointerEnter = 0,
    PointerExit = 1,
    PointerDown = 2,
    PointerUp = 3,
    PointerClick = 4,
    Drag = 5,
    Drop = 6,
    Scroll = 7,
    UpdateSelected = 8,
    Select = 9,
    Deselect = 10,
    InitializePotentialDrag = 12,
    BeginDrag = 13,
    EndDrag = 14,
};
ENGINE_ENUM_NAMES(EventTriggerType, {EventTriggerType::PointerEnter, "PointerEnter"},
                  {EventTriggerType::PointerExit, "PointerExit"},
                  {EventTriggerType::PointerDown, "PointerDown"}, {EventTriggerType::PointerUp, "PointerUp"},
                  {EventTriggerType::PointerClick, "PointerClick"}, {EventTriggerType::Drag, "Drag"},
                  {EventTriggerType::Drop, "Drop"}, {EventTriggerType::Scroll, "Scroll"},
                  {EventTriggerType::UpdateSelected, "UpdateSelected"}, {EventTriggerType::Select, "Select"},
                  {EventTriggerType::Deselect, "Deselect"},
                  {EventTriggerType::InitializePotentialDrag, "InitializePotentialDrag"},
                  {EventTriggerType::BeginDrag, "BeginDrag"}, {EventTriggerType::EndDrag, "EndDrag"})

class EventTrigger : public UIBehaviour,
                     public IPointerEnterHandler,
                     public IPointerExitHandler,
                     public IPointerDownHandler,
                     public IPointerUpHandler,
                     public IPointerClickHandler,
                     public IInitializePotentialDragHandler,
                     public IBeginDragHandler,
                     public IDragHandler,
                     public IEndDragHandler,
                     public IDropHandler,
                     public IScrollHandler,
                     public ISelectHandler,
                     public IDeselectHandler,
                     public IUpdateSelectedHandler {
  public:
    using TriggerEvent = Event<BaseEventData*>;
    struct Entry {
        EventTriggerType eventID = EventTriggerType::PointerClick;
        TriggerEvent callback;
        template <class V>
        void Fields(V& v) {
            v("eventID", eventID);
            v("callback", callback);
        }
    };
    // Every entry of an event's kind runs, in order.
    std::vector<Entry> triggers;

    // Appends an entry and returns its callback list (valid until the next Add). Entries added
    // by a callback while the trigger runs join when it is done.
    TriggerEvent& Add(EventTriggerType kind);

    void OnPointerEnter(PointerEventData& e) override { Run(EventTriggerType::PointerEnter, e); }
    void OnPointerExit(PointerEventData& e) override { Run(EventTriggerType::PointerExit, e); }
    void OnPointerDown(PointerEventData& e) override { Run(EventTriggerType::PointerDown, e); }
    void OnPointerUp(PointerEventData& e) override { Run(EventTriggerType::PointerUp, e); }
    void OnPointerClick(PointerEventData& e) override { Run(EventTriggerType::PointerClick, e); }
    void OnInitializePotentialDrag(PointerEventData& e) override {
        Run(EventTriggerType::InitializePotentialDrag, e);
    }
    void OnBeginDrag(PointerEventData& e) override { Run(EventTriggerType::BeginDrag, e); }
    void OnDrag(PointerEventData& e) override { Run(EventTriggerType::Drag, e); }
    void OnEndDrag(PointerEventData& e) override { Run(EventTriggerType::EndDrag, e); }
    void OnDrop(PointerEventData& e) override { Run(EventTriggerType::Drop, e); }
    void OnScroll(PointerEventData& e) override { Run(EventTriggerType::Scroll, e); }
    void OnSelect(BaseEventData& e) override { Run(EventTriggerType::Select, e); }
    void OnDeselect(BaseEventData& e) override { Run(EventTriggerType::Deselect, e); }
    void OnUpdateSelected(BaseEventData& e) override { Run(EventTriggerType::UpdateSelected, e); }

    template <class V>
    void Fields(V& v) {
        v("triggers", triggers);
    }

  private:
    void Run(EventTriggerType kind, BaseEventData& data);
    std::deque<Entry> added_;  // stable while a run adds several
    int running_ = 0;
};

}  // namespace engine
