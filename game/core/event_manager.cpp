/*
 * Delivers named events to listeners held in one ordered list per name. Payload-less listeners are
 * wrapped as raw ones and join the same lists, so both kinds run in the order they subscribed. A
 * second table records the payload-less ones by name and action, so that duplicates are refused
 * and RemoveListener can find the wrapper. Both tables share each wrapper by pointer, and entries
 * are matched by that pointer.
 */
#include "game/core/event_manager.h"

#include <stdexcept>

#include "engine/data/registry.h"

namespace game {

namespace {

// Removes the latest entry of `listener`: the same raw listener may be subscribed more than once.
void EraseLatest(std::vector<EventManager::RawEntry>& list,
                 const std::shared_ptr<const RawListener>& listener) {
    for (auto e = list.rbegin(); e != list.rend(); ++e)
        if (e->listener == listener) {
            // base() of a reverse iterator points one past its element, hence the extra step: for
            // a match at index 2 of 3, e.base() is end() and next(e).base() is index 2.
            list.erase(std::next(e).base());
            return;
        }
}

}  // namespace

EventManager::ActionsMap::iterator EventManager::LiveRecord(const std::string& name, const Action& listener) {
    auto recorded = actions_.find(ActionKey{name, listener});
    if (recorded == actions_.end() || !recorded->first.action.ReceiverGone()) return recorded;
    // The list entry goes first, because the record holds the pointer that identifies it.
    if (auto list = events_.find(name); list != events_.end()) EraseLatest(list->second, recorded->second);
    actions_.erase(recorded);
    return actions_.end();
}

Unsubscribe EventManager::AddListener(const std::string& name, Action listener) {
    ActionKey key{name, listener};
    if (LiveRecord(name, listener) != actions_.end())
        throw std::invalid_argument(
            "EventManager: an item with the same key has already been added: the listener is "
            "already subscribed to \"" +
            name + "\"");
    const engine::Object* receiver = listener.lifeline();
    auto raw = std::make_shared<const RawListener>([listener](const engine::Payload&) { listener(); });
    // The record and the list entry must hold the same pointer, so raw is copied here and moved
    // only afterwards.
    actions_.emplace(std::move(key), raw);
    return AddRawListener(name, std::move(raw), receiver);
}

Unsubscribe EventManager::AddRawListener(const std::string& name, std::shared_ptr<const RawListener> listener,
                                         const engine::Object* receiver) {
    // A reference to a destroyed receiver reads as null, like one never given; the flag tells the
    // two apart.
    RawEntry entry{listener, engine::Ref<engine::Object>(const_cast<engine::Object*>(receiver)),
                   receiver != nullptr};
    events_[name].push_back(std::move(entry));
    engine::Ref<EventManager> bus = this;
    // Held weakly, so a kept handle does not prolong the life of the listener or its captures.
    std::weak_ptr<const RawListener> weak = listener;
    return [bus, name, weak] {
        EventManager* self = bus.get();
        auto target = weak.lock();
        if (!self || !target) return;
        if (auto it = self->events_.find(name); it != self->events_.end()) EraseLatest(it->second, target);
    };
}

void EventManager::RemoveListener(const std::string& name, const Action& listener) {
    auto it = events_.find(name);
    if (it == events_.end()) return;
    auto recorded = LiveRecord(name, listener);
    if (recorded == actions_.end())
        throw std::out_of_range(
            "EventManager: the given key was not present: the listener was never added to \"" + name + "\"");
    EraseLatest(it->second, recorded->second);
    actions_.erase(recorded);
}

void EventManager::InvokeEvent(const std::string& name, const engine::Payload& payload) {
    auto it = events_.find(name);
    if (it == events_.end() || it->second.empty()) return;
    // Changes made by listeners apply from the next raise.
    const std::vector<RawEntry> snapshot = it->second;
    bool dead = false;
    // The snapshot's shared pointers keep a listener alive even if it unsubscribes itself while
    // running. One removed by an earlier listener is still called in this raise.
    for (const RawEntry& entry : snapshot) {
        if (entry.hasReceiver && !entry.receiver) {
            dead = true;
            continue;
        }
        (*entry.listener)(payload);
    }
    // The list is looked up afresh, since listeners may have subscribed to new names and
    // invalidated the iterator. If a listener throws, this cleanup waits for a later raise.
    if (dead) {
        auto& list = events_[name];
        std::erase_if(list, [](const RawEntry& e) { return e.hasReceiver && !e.receiver; });
        std::erase_if(actions_, [&](const auto& record) {
            return record.first.name == name && record.first.action.ReceiverGone();
        });
    }
}

void EventManagerInvokeEvent::InvokeEvents() {
    auto bus = EventManager::Instance();
    for (const auto& name : events) bus->InvokeEvent(name);
}

ENGINE_REGISTER(EventManager) {}
ENGINE_REGISTER(EventManagerInvokeEvent) {
    type.Op("InvokeEvents", &EventManagerInvokeEvent::InvokeEvents);
}

}  // namespace game
