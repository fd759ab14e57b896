#pragma once
// Module game/core: what both modes share (event bus, singletons, logger, input and audio managers,
// named-event listeners, formatting, the event and stored-key catalogues); builds on the engine only.
//
// The game's event bus: listeners subscribe to event names (exact, case-sensitive) and events are
// raised by name with one untyped payload, converted to the type each listener declared.
// Delivery walks the list as it was when the raise began; a listener's failure (or a failed
// conversion) reaches the raiser and skips the listeners after it. A listener whose receiver has
// been destroyed is skipped and dropped. Every subscription returns a handle that removes exactly
// what it added; handles stay safe to call after the bus is gone.
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/data/payload.h"
#include "game/core/singleton.h"

namespace game {

// A payload-less listener: a receiver and a handler. Two actions built separately from the same
// receiver and handler are equal, so RemoveListener finds one built again.
class Action {
  public:
    template <class R>
    static Action Of(R& receiver, void (R::*method)()) {
        Action a;
        a.receiver_ = &receiver;
        a.handler_.assign(reinterpret_cast<const char*>(&method), sizeof(method));
        a.call_ = [&receiver, method] { (receiver.*method)(); };
        if constexpr (std::is_base_of_v<engine::Object, R>) {
            a.lifeline_ = &receiver;
            a.hasLifeline_ = true;
        }
        return a;
    }
    // A callable handler, named so that the same receiver and name make the same listener.
    static Action Of(const engine::Object& receiver, std::string handlerName, std::function<void()> call) {
        Action a;
        a.receiver_ = &receiver;
        a.handler_ = "named:" + handlerName;
        a.call_ = std::move(call);
        a.lifeline_ = const_cast<engine::Object*>(&receiver);
        a.hasLifeline_ = true;
        return a;
    }

    void operator()() const { call_(); }
    friend bool operator==(const Action& a, const Action& b) {
        return a.receiver_ == b.receiver_ && a.handler_ == b.handler_;
    }
    size_t Hash() const {
        return std::hash<const void*>()(receiver_) ^ (std::hash<std::string>()(handler_) << 1);
    }
    const engine::Object* lifeline() const { return lifeline_.get(); }
    // The receiver is an engine object that has since been destroyed: another object may now live
    // at its address.
    bool ReceiverGone() const { return hasLifeline_ && !lifeline_; }

  private:
    const void* receiver_ = nullptr;
    std::string handler_;
    std::function<void()> call_;
    engine::Ref<engine::Object> lifeline_;
    bool hasLifeline_ = false;
};

using RawListener = std::function<void(const engine::Payload&)>;
using Unsubscribe = std::function<void()>;

class EventManager : public Singleton<EventManager> {
  public:
    struct RawEntry {
        std::shared_ptr<const RawListener> listener;
        engine::Ref<engine::Object> receiver;  // the listener dies with it
        bool hasReceiver = false;
    };
    struct ActionKey {
        std::string name;
        Action action;
        friend bool operator==(const ActionKey& a, const ActionKey& b) {
            return a.name == b.name && a.action == b.action;
        }
    };
    struct ActionKeyHash {
        size_t operator()(const ActionKey& k) const {
            return std::hash<std::string>()(k.name) ^ k.action.Hash();
        }
    };
    using EventsMap = std::unordered_map<std::string, std::vector<RawEntry>>;
    using ActionsMap = std::unordered_map<ActionKey, std::shared_ptr<const RawListener>, ActionKeyHash>;

    // Payload-less: fails with std::invalid_argument when the same (name, listener) is recorded.
    // A record whose receiver is gone counts as absent (a new receiver may reuse its address).
    Unsubscribe AddListener(const std::string& name, Action listener);
    // Typed: the payload is converted to T (T = engine::Payload passes it unconverted).
    template <class T>
    Unsubscribe AddListener(const std::string& name, std::function<void(T)> listener,
                            const engine::Object* receiver = nullptr) {
        auto raw = std::make_shared<const RawListener>(
            [listener = std::move(listener)](const engine::Payload& p) { listener(ConvertResult<T>(p)); });
        return AddRawListener(name, std::move(raw), receiver);
    }
    template <class T, class R>
    Unsubscribe AddListener(const std::string& name, R& receiver, void (R::*method)(T)) {
        using Arg = std::decay_t<T>;
        return AddListener<Arg>(
            name, std::function<void(Arg)>([&receiver, method](Arg v) { (receiver.*method)(v); }), &receiver);
    }
    Unsubscribe AddRawListener(const std::string& name, std::shared_ptr<const RawListener> listener,
                               const engine::Object* receiver = nullptr);
    // Nothing for a name never subscribed; std::out_of_range for a listener never added under it.
    void RemoveListener(const std::string& name, const Action& listener);
    void InvokeEvent(const std::string& name, const engine::Payload& payload = {});

    template <class T>
    static T ConvertResult(const engine::Payload& payload) {
        return payload.Convert<T>();
    }

    const EventsMap& EventsDict() const { return events_; }
    const ActionsMap& ExistingActionsDict() const { return actions_; }

  private:
    // The record of (name, listener), or end() when there is none or its receiver is gone (that
    // record and its entry are erased then).
    ActionsMap::iterator LiveRecord(const std::string& name, const Action& listener);

    EventsMap events_;
    ActionsMap actions_;
};

// Raises a designer-given list of event names (bound to buttons and animation events).
class EventManagerInvokeEvent : public engine::Behaviour {
  public:
    std::vector<std::string> events;
    void InvokeEvents();
    template <class V>
    void Fields(V& v) {
        v("events", events);
    }
};

}  // namespace game
