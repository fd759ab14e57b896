/*
 * Passes events on to callback lists that content fills in. EventHandler subscribes to named
 * events on the EventManager, once for raises without data and once for raises with a payload, and
 * invokes its lists at once or after a delay. AnimationEventReceiver matches fired names against
 * its own listeners instead, with no bus between. The last two classes forward an animator state's
 * exit and a trigger's contacts directly.
 */
#include "game/core/event_listeners.h"

#include <stdexcept>

#include "engine/core/log.h"
#include "engine/data/registry.h"
#include "engine/scene/game_object.h"
#include "game/core/event_manager.h"

namespace game {

// ---- EventHandler ---------------------------------------------------------------------------------

void EventHandler::Awake() {
    // A component that is disabled at this point subscribes to nothing here.
    if (!enabled()) return;
    auto bus = EventManager::Instance();
    if (!bus) {
        engine::Log::Error("EventHandler: the scene has no EventManager; no event is heard", this);
        return;
    }
    for (const std::string& name : events) {
        try {
            bus->AddListener(name, Action::Of(*this, &EventHandler::HandleEvent));
        } catch (const std::invalid_argument&) {
            // Content error (the checker refuses it): nothing after it is subscribed.
            engine::Log::Error("EventHandler: the event \"" + name +
                                   "\" is listed twice; the events from there on are not heard",
                               this);
            // Leaves the whole method, so the payload subscriptions below are skipped too. With
            // "a", "b", "a", the plain forms of "a" and "b" stay subscribed and no payload form
            // is.
            return;
        }
    }
    for (const std::string& name : events)
        bus->AddListener<engine::Payload>(name,
                                          std::function<void(engine::Payload)>([this](engine::Payload data) {
                                              // The lambda holds a bare pointer to this component,
                                              // which is also handed to the bus as the last
                                              // argument.
                                              HandleEventWithData(std::move(data));
                                          }),
                                          this);
}

// Each delayed raise starts a wait of its own, so two raises in quick succession invoke the list
// twice.
void EventHandler::HandleEvent() {
    if (useDelay)
        StartWait(InvokeAfterDelay());
    else
        action.Invoke();
}

void EventHandler::HandleEventWithData(engine::Payload data) {
    if (useDelay)
        StartWait(InvokeAfterDelay(std::move(data)));
    else
        actionWData.Invoke(data);
}

void EventHandler::StartWait(engine::Routine wait) {
    // Throwing here would reach the raiser and skip the listeners after this one.
    if (!StartCoroutine(std::move(wait)))
        engine::Log::Warning(
            "EventHandler: inactive at a raise, so its delayed callbacks for that raise are dropped", this);
}

engine::Routine EventHandler::InvokeAfterDelay() {
    // The delay is read when the wait begins; the callback list is read only after it ends.
    co_await engine::WaitForSeconds{delayTime};
    action.Invoke();
}

// The payload is taken by value, so the coroutine keeps its own copy through the wait. A reference
// could outlive the raiser's data.
engine::Routine EventHandler::InvokeAfterDelay(engine::Payload data) {
    co_await engine::WaitForSeconds{delayTime};
    actionWData.Invoke(data);
}

// ---- AnimationEventReceiver -----------------------------------------------------------------------

void AnimationEventReceiver::Awake() {
    // Captures the position rather than the entry, so the action is looked up in events at each
    // firing. The entries must keep their places after Awake.
    for (size_t i = 0; i < events.size(); ++i)
        AddListener(events[i].eventName, [this, i] { events[i].action.Invoke(); });
}

void AnimationEventReceiver::AddListener(const std::string& eventName, std::function<void()> callback) {
    // Every listener holds its own copy of the name and compares it itself. A name registered
    // twice therefore runs both callbacks, in the order they were added.
    listeners_.push_back([eventName, callback = std::move(callback)](const std::string& fired) {
        if (fired == eventName) callback();
    });
}

void AnimationEventReceiver::InvokeEvent(const std::string& eventName) {
    // A callback may register more; those hear the next event.
    const size_t count = listeners_.size();
    for (size_t i = 0; i < count; ++i) listeners_[i](eventName);
}

// ---- StateBehaviourEvent --------------------------------------------------------------------------

void StateBehaviourEvent::OnStateExit(engine::Animator&, const engine::AnimatorStateInfo&, int) {
    // An exit with no listeners invokes nothing.
    if (onExitState.listenerCount() > 0) onExitState.Invoke();
}

// ---- TriggerEvent ---------------------------------------------------------------------------------

void TriggerEvent::OnTriggerEnter(engine::Collider& other) {
    // Listeners get the other collider first and this object's own second; the exit event keeps
    // the same order.
    onTriggerEnter.Invoke(&other, myCollider.get());
}

void TriggerEvent::OnTriggerExit(engine::Collider& other) {
    onTriggerExit.Invoke(&other, myCollider.get());
}

ENGINE_REGISTER(EventHandler) {}
ENGINE_REGISTER(AnimationEventReceiver) {
    type.Op("InvokeEvent", &AnimationEventReceiver::InvokeEvent);
}
ENGINE_REGISTER(StateBehaviourEvent) {}
ENGINE_REGISTER(TriggerEvent) {}

}  // namespace game
