#pragma once
// A list of callbacks that any thread may add to or remove from while others raise it. The list
// is an immutable snapshot replaced by compare-and-swap, so a change never blocks a raise and a
// raise calls exactly the callbacks of the one snapshot it read. Add returns a token; Remove takes
// it and removes exactly that callback.
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace game {

using CallbackToken = uint64_t;

template <class... Args>
class CallbackList {
  public:
    using Callback = std::function<void(Args...)>;

    CallbackToken Add(Callback callback) {
        const CallbackToken token = next_.fetch_add(1);
        auto entry = std::make_shared<const Callback>(std::move(callback));
        Change([&](List& list) {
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

    void Clear() { list_.store(nullptr); }

    // Calls each callback of the current snapshot in adding order; a callback's failure reaches
    // the raiser and skips the ones after it.
    void Invoke(Args... args) const {
        const std::shared_ptr<const List> snapshot = list_.load();
        if (!snapshot) return;
        for (const Entry& entry : *snapshot) (*entry.callback)(args...);
    }

    bool empty() const {
        const auto snapshot = list_.load();
        return !snapshot || snapshot->empty();
    }
    size_t size() const {
        const auto snapshot = list_.load();
        return snapshot ? snapshot->size() : 0;
    }

  private:
    struct Entry {
        CallbackToken token;
        std::shared_ptr<const Callback> callback;
    };
    using List = std::vector<Entry>;

    // Applies `edit` to a copy of the current list and swaps the copy in, retrying when another
    // change came first. `edit` answers whether it changed anything.
    template <class Edit>
    bool Change(Edit&& edit) {
        std::shared_ptr<const List> current = list_.load();
        for (;;) {
            auto next = current ? std::make_shared<List>(*current) : std::make_shared<List>();
            if (!edit(*next)) return false;
            if (list_.compare_exchange_weak(current, std::shared_ptr<const List>(std::move(next))))
                return true;
        }
    }

    std::atomic<std::shared_ptr<const List>> list_;
    std::atomic<CallbackToken> next_{1};
};

}  // namespace game
