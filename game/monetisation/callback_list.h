#pragma once
// A list of callbacks that any thread may add to or remove from while others raise it. The list
// is an immutable snapshot that a change replaces, so a raise calls exactly the callbacks of the
// one snapshot it read, and no lock is held while they run. Add returns a token; Remove takes it
// and removes exactly that callback.
//
// The snapshot pointer sits behind a mutex held only to copy or swap it, not in a
// std::atomic<std::shared_ptr>: the standard library here releases that one's inner lock after a
// load with relaxed order, so on a weakly ordered processor a load and a later swap could pair one
// list's pointer with another's count.
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

namespace game {

using CallbackToken = uint64_t;

template <class... Args>
class CallbackList {
  public:
    using Callback = std::function<void(Args...)>;

    CallbackToken Add(Callback callback) {
        auto entry = std::make_shared<const Callback>(std::move(callback));
        CallbackToken token = 0;
        Change([&](List& list) {
            token = next_++;
            list.push_back({token, entry});
            return true;
        });
        return token;
    }

    // Whether the token's callback was there.
    bool Remove(CallbackToken token) {
        return Change([&](List& list) {
            for (auto it = list.begin(); it != list.end(); ++it)
                if (it->token == token) {
                    list.erase(it);
                    return true;
                }
            return false;
        });
    }

    void Clear() {
        std::shared_ptr<const List> old;
        std::lock_guard lock(mutex_);
        old = std::exchange(list_, nullptr);
    }

    // Calls each callback of the current snapshot in adding order; a callback's failure reaches
    // the raiser and skips the ones after it.
    void Invoke(Args... args) const {
        const std::shared_ptr<const List> snapshot = Snapshot();
        if (!snapshot) return;
        for (const Entry& entry : *snapshot) (*entry.callback)(args...);
    }

    bool empty() const {
        const auto snapshot = Snapshot();
        return !snapshot || snapshot->empty();
    }
    size_t size() const {
        const auto snapshot = Snapshot();
        return snapshot ? snapshot->size() : 0;
    }

  private:
    struct Entry {
        CallbackToken token;
        std::shared_ptr<const Callback> callback;
    };
    using List = std::vector<Entry>;

    std::shared_ptr<const List> Snapshot() const {
        std::lock_guard lock(mutex_);
        return list_;
    }

    // Applies `edit` to a copy of the current list and swaps the copy in; changes take turns.
    // `edit` answers whether it changed anything. The old snapshot is freed after the lock is let
    // go: a capture's destructor may come back to the list.
    template <class Edit>
    bool Change(Edit&& edit) {
        std::shared_ptr<const List> old;
        std::lock_guard lock(mutex_);
        auto next = list_ ? std::make_shared<List>(*list_) : std::make_shared<List>();
        if (!edit(*next)) return false;
        old = std::exchange(list_, std::move(next));
        return true;
    }

    mutable std::mutex mutex_;
    std::shared_ptr<const List> list_;  // under mutex_
    CallbackToken next_ = 1;            // under mutex_
};

}  // namespace game
