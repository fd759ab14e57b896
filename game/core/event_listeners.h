#pragma once
// Components that let scenes react without code: to bus events (EventHandler), to events placed
// on animation clips (AnimationEventReceiver), to leaving an animation state
// (StateBehaviourEvent) and to trigger contacts (TriggerEvent).
#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "engine/anim/state_machine_behaviour.h"
#include "engine/data/event.h"
#include "engine/physics/collider.h"
#include "engine/time/routine.h"
#include "game/core/logger.h"

namespace game {

// Listens to the bus events named in `events` and invokes `action`, then `actionWData` with the
// payload, at once or `delayTime` seconds of game time after each raise. Each name may be listed
// once: a repeated name is a content error that ends the subscriptions there.
class EventHandler : public engine::Behaviour {
  public:
    std::vector<std::string> events;
    engine::Event<> action;
    engine::Event<engine::Payload> actionWData;
    bool useDelay = false;
    float delayTime = 2;

    void HandleEvent();
    void HandleEventWithData(engine::Payload data);

    // Subscribes, unless disabled at this moment (then it never does).
    void Awake() override;

    template <class V>
    void Fields(V& v) {
        v("events", events);
        v("action", action);
        v("actionWData", actionWData);
        v("useDelay", useDelay);
        v("delayTime", delayTime);
    }

  private:
    engine::Routine InvokeAfterDelay();
    engine::Routine InvokeAfterDelay(engine::Payload data);
    // Starts a wait; an inactive object cannot run one, so that raise is dropped with a warning.
    void StartWait(engine::Routine wait);
};

struct EventAction {
    std::string eventName;
    engine::Event<> action;

    template <class V>
    void Fields(V& v) {
        v("eventName", eventName);
        v("action", action);
    }
};

// Receives the events that clips played on this object fire ("InvokeEvent" with the event's
// name) and calls what was registered for that exact name, in registration order.
class AnimationEventReceiver : public Logger {
  public:
    std::vector<EventAction> events;

    // Registrations are never removed.
    void AddListener(const std::string& eventName, std::function<void()> callback);
    void InvokeEvent(const std::string& eventName);

    void Awake() override;

    template <class V>
    void Fields(V& v) {
        Logger::Fields(v);
        v("events", events);
    }

  private:
    // A deque, so a callback that registers another never moves the one running.
    std::deque<std::function<void(const std::string&)>> listeners_;
};

// Put on a state of an animation controller; each animator has its own. Code adds its callbacks
// to onExitState (the animator's GetBehaviour finds it).
class StateBehaviourEvent : public engine::StateMachineBehaviour {
  public:
    engine::Event<> onExitState;

    void OnStateExit(engine::Animator& animator, const engine::AnimatorStateInfo& state,
                     int layerIndex) override;
};

// Called with (the other collider, myCollider).
using TriggerCallback = engine::Event<engine::Collider*, engine::Collider*>;

// Forwards the trigger contacts of its object, whichever side is the trigger.
class TriggerEvent : public engine::Behaviour {
  public:
    TriggerCallback onTriggerEnter;
    TriggerCallback onTriggerExit;
    engine::Ref<engine::Collider> myCollider;

    void OnTriggerEnter(engine::Collider& other) override;
    void OnTriggerExit(engine::Collider& other) override;

    template <class V>
    void Fields(V& v) {
        v("onTriggerEnter", onTriggerEnter);
        v("onTriggerExit", onTriggerExit);
        v("myCollider", myCollider);
    }
};

}  // namespace game
