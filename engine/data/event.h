#pragma once
// Event<Args...>: a designer-bound callback list. It holds persistent calls bound in data (a
// target object or component, an operation name, an optional fixed argument, or the list's own
// arguments) and code listeners added at run time. Invoke calls the persistent calls, then the
// code listeners, each on the list as it was when the invoke began: listeners added or removed
// meanwhile take effect at the next invoke. A call whose target or receiver has been destroyed is
// skipped. A listener that throws is logged and the others still run.
#include <array>
#include <cstring>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "engine/data/fields.h"
#include "engine/data/payload.h"
#include "engine/data/registry.h"
#include "engine/scene/callback_scope.h"

namespace engine {

struct PersistentCall {
    Ref<Object> target;
    std::string method;
    std::optional<Payload> argument;  // the fixed argument, if any
    bool dynamic = false;             // pass the list's own arguments instead
    const OperationInfo* operation = nullptr;
    // The operation bound to `target` as it was when resolved; used while the target is that one.
    BoundOperation bound;
    const Object* boundTarget = nullptr;

    // Binds the resolved operation to the target (after either changed).
    void Bind();
};

class EventBase {
  public:
    using ListenerId = uint64_t;

    const std::vector<PersistentCall>& persistentCalls() const { return calls_; }
    int GetPersistentEventCount() const { return static_cast<int>(calls_.size()); }
    // Binds `method` of `target` as data would; throws std::invalid_argument when the target has
    // no operation of that name taking such an argument.
    void AddPersistentCall(Object& target, std::string method, std::optional<Payload> argument = {},
                           bool dynamic = false);
    void RemoveAllPersistentCalls() { calls_.clear(); }

    // The operation of `target` that a binding names, or nullptr (with the reason in `error`).
    static const OperationInfo* ResolveOperation(const Object& target, const std::string& method,
                                                 const std::optional<Payload>& argument, bool dynamic,
                                                 size_t arity, std::string* error);

  protected:
    explicit EventBase(size_t arity) : arity_(arity) {}
    bool HasDynamicCalls() const;
    void InvokePersistent(std::span<const Payload> arguments) const;
    static void LogListenerFailure(const char* message);

  private:
    template <class T, class E>
    friend struct ValueIO;
    size_t arity_;
    std::vector<PersistentCall> calls_;
};

template <class... Args>
class Event : public EventBase {
  public:
    Event() : EventBase(sizeof...(Args)) {}
    Event(const Event& other) : EventBase(other) {}  // copies bindings, not code listeners
    Event(Event&&) = default;
    Event& operator=(Event&&) = default;
    Event& operator=(const Event& other) {
        EventBase::operator=(other);
        return *this;
    }

    ListenerId AddListener(std::function<void(Args...)> callback) {
        return Add(std::move(callback), nullptr);
    }
    // Skipped (and dropped) once `receiver` is destroyed.
    ListenerId AddListener(const Object& receiver, std::function<void(Args...)> callback) {
        return Add(std::move(callback), &receiver);
    }
    // A member function; the same receiver and function are found again by RemoveListener.
    template <class R>
    ListenerId AddListener(R* receiver, void (R::*method)(Args...)) {
        const Object* lifeline = nullptr;
        if constexpr (std::is_base_of_v<Object, R>) lifeline = receiver;
        const ListenerId id =
            Add([receiver, method](Args... args) { (receiver->*method)(args...); }, lifeline);
        Listener& l = *listeners_.back();
        l.identityReceiver = receiver;
        static_assert(sizeof(method) <= sizeof(l.identityMethod));
        std::memcpy(l.identityMethod.data(), &method, sizeof(method));
        l.hasIdentity = true;
        return id;
    }

    bool RemoveListener(ListenerId id) {
        for (auto& l : listeners_)
            if (l->id == id && !l->removed) return Remove(*l);
        return false;
    }
    template <class R>
    bool RemoveListener(R* receiver, void (R::*method)(Args...)) {
        std::array<unsigned char, 16> key{};
        std::memcpy(key.data(), &method, sizeof(method));
        for (auto it = listeners_.rbegin(); it != listeners_.rend(); ++it) {
            Listener& l = **it;
            if (!l.removed && l.hasIdentity && l.identityReceiver == receiver && l.identityMethod == key)
                return Remove(l);
        }
        return false;
    }
    // Removes the code listeners; persistent calls stay.
    void RemoveAllListeners() {
        for (auto& l : listeners_)
            if (!l->removed) Remove(*l);
    }
    int listenerCount() const {
        int n = 0;
        for (const auto& l : listeners_) n += l->removed ? 0 : 1;
        return n;
    }

    void Invoke(Args... args) {
        ++depth_;
        const uint64_t serial = ++serial_;
        if (!persistentCalls().empty()) {
            if constexpr (sizeof...(Args) > 0) {
                if (HasDynamicCalls()) {
                    const std::array<Payload, sizeof...(Args)> payloads{Payload(args)...};
                    InvokePersistent(payloads);
                } else {
                    InvokePersistent({});
                }
            } else {
                InvokePersistent({});
            }
        }
        // Listeners are held by pointer, so each stays in place while others are added meanwhile.
        const size_t count = listeners_.size();
        for (size_t i = 0; i < count; ++i) {
            Listener& l = *listeners_[i];
            if (l.added > serial || (l.removed != 0 && l.removed < serial)) continue;
            if (l.hasLifeline && !l.lifeline) {
                compact_ = true;
                continue;
            }
            try {
                detail::CallbackScope scope(l.hasLifeline ? l.lifeline.get() : nullptr, "callback listener");
                l.callback(args...);
            } catch (const std::exception& e) {
                LogListenerFailure(e.what());
            }
        }
        if (--depth_ == 0 && compact_) Compact();
    }

  private:
    struct Listener {
        ListenerId id = 0;
        std::function<void(Args...)> callback;
        Ref<Object> lifeline;
        bool hasLifeline = false;
        const void* identityReceiver = nullptr;
        std::array<unsigned char, 16> identityMethod{};
        bool hasIdentity = false;
        uint64_t added = 0;
        uint64_t removed = 0;
    };

    ListenerId Add(std::function<void(Args...)> callback, const Object* lifeline) {
        auto l = std::make_unique<Listener>();
        l->id = ++nextId_;
        l->callback = std::move(callback);
        if (lifeline) {
            l->lifeline = const_cast<Object*>(lifeline);
            l->hasLifeline = true;
        }
        l->added = ++serial_;
        listeners_.push_back(std::move(l));
        return listeners_.back()->id;
    }
    bool Remove(Listener& l) {
        l.removed = ++serial_;
        compact_ = true;
        if (depth_ == 0) Compact();
        return true;
    }
    void Compact() {
        compact_ = false;
        std::erase_if(listeners_,
                      [](const auto& l) { return l->removed != 0 || (l->hasLifeline && !l->lifeline); });
    }

    std::vector<std::unique_ptr<Listener>> listeners_;
    uint64_t serial_ = 0;
    uint64_t nextId_ = 0;
    int depth_ = 0;
    bool compact_ = false;  // a listener was removed or its receiver destroyed
};

namespace detail {
void ReadPersistentCalls(const Json& j, std::vector<PersistentCall>& calls, size_t arity,
                         const std::string& path, LoadContext& ctx);
void WritePersistentCalls(Json& j, const std::vector<PersistentCall>& calls, SaveContext& ctx);
}  // namespace detail

// A callback list in a document: [{"target": {"ref": 3}, "method": "SetActive", "arg": false}, ...]
// "dynamic": true passes the list's own arguments.
template <class... Args>
struct ValueIO<Event<Args...>> {
    static void Read(const Json& j, Event<Args...>& out, const std::string& path, LoadContext& ctx) {
        detail::ReadPersistentCalls(j, out.calls_, sizeof...(Args), path, ctx);
    }
    static void Write(Json& j, const Event<Args...>& in, SaveContext& ctx) {
        detail::WritePersistentCalls(j, in.calls_, ctx);
    }
};

}  // namespace engine
