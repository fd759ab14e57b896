#pragma once
// Routines: C++20 coroutines that a Behaviour starts and the frame loop resumes.
//
//   Routine Blink(float seconds) {
//       co_await WaitForSeconds{seconds};
//       co_await OtherRoutine();      // runs nested, resumes here when it ends
//   }
//   StartCoroutine(Blink(0.5f));     // the first step runs at once
//
// A routine belongs to the behaviour that started it: it stops when that behaviour is destroyed
// or its game object deactivated, and is never resumed afterwards. A routine is never destroyed
// while it runs; stopping it from inside itself takes effect when it next suspends.
#include <coroutine>
#include <cstdint>
#include <exception>
#include <functional>
#include <utility>

namespace engine {

class Behaviour;
class World;

namespace detail {

enum class WaitKind : uint8_t {
    Ready,
    NextFrame,
    Seconds,
    SecondsRealtime,
    EndOfFrame,
    FixedUpdate,
    Until,
    While
};

struct RoutineState;

}  // namespace detail

class Routine {
  public:
    struct promise_type;
    using Handle = std::coroutine_handle<promise_type>;

    struct FinalAwaiter {
        bool await_ready() const noexcept { return false; }
        std::coroutine_handle<> await_suspend(Handle finished) noexcept;
        void await_resume() const noexcept {}
    };

    struct promise_type {
        detail::RoutineState* state = nullptr;  // shared by a routine and the routines it awaits
        std::coroutine_handle<> parent;         // the routine awaiting this one, if any
        std::exception_ptr exception;

        Routine get_return_object() { return Routine(Handle::from_promise(*this)); }
        std::suspend_always initial_suspend() noexcept { return {}; }
        FinalAwaiter final_suspend() noexcept { return {}; }
        void return_void() noexcept {}
        void unhandled_exception() noexcept { exception = std::current_exception(); }
    };

    Routine() = default;
    Routine(Routine&& other) noexcept : handle_(std::exchange(other.handle_, {})) {}
    Routine& operator=(Routine&& other) noexcept {
        if (this != &other) {
            Reset();
            handle_ = std::exchange(other.handle_, {});
        }
        return *this;
    }
    ~Routine() { Reset(); }

    bool valid() const { return static_cast<bool>(handle_); }

    // Awaiting a routine runs it inside the awaiting one.
    struct NestedAwaiter {
        Handle child;
        bool await_ready() const noexcept { return !child || child.done(); }
        std::coroutine_handle<> await_suspend(Handle parent) noexcept;
        void await_resume() const {
            if (child && child.promise().exception) std::rethrow_exception(child.promise().exception);
        }
    };
    NestedAwaiter operator co_await() && noexcept { return {handle_}; }

  private:
    friend class World;
    friend class Behaviour;
    explicit Routine(Handle h) : handle_(h) {}
    Handle Release() { return std::exchange(handle_, {}); }
    void Reset() {
        if (handle_) handle_.destroy();
        handle_ = {};
    }
    Handle handle_;
};

// Identifies a started routine; empty when nothing was started.
class RoutineHandle {
  public:
    RoutineHandle() = default;
    explicit operator bool() const { return id_ != 0; }
    uint64_t id() const { return id_; }
    // True while the routine has neither finished nor been stopped.
    bool IsRunning() const;
    friend bool operator==(RoutineHandle a, RoutineHandle b) { return a.id_ == b.id_; }

  private:
    friend class World;
    friend class Behaviour;
    explicit RoutineHandle(uint64_t id) : id_(id) {}
    uint64_t id_ = 0;
};

namespace detail {

// A started routine as the frame loop keeps it: what it waits for and where it stands.
struct RoutineState {
    uint64_t id = 0;
    Behaviour* owner = nullptr;
    Routine::Handle root;
    std::coroutine_handle<> current;
    WaitKind kind = WaitKind::Ready;
    double until = 0;
    std::function<bool()> predicate;
    int queuedFrame = 0;
    uint64_t queuedFixedStep = 0;
    bool running = false;
    bool cancelled = false;
    bool finished = false;
};

// Common part of the awaitables: records what the routine waits for on its shared state.
struct WaitAwaiter {
    bool await_ready() const noexcept { return false; }
    void await_resume() const noexcept {}

  protected:
    static void Park(Routine::Handle h, WaitKind kind, double until = 0,
                     std::function<bool()> predicate = {});
};

}  // namespace detail

// Scaled time: does not advance while Time::timeScale is 0.
struct WaitForSeconds : detail::WaitAwaiter {
    float seconds = 0;
    WaitForSeconds(float s) : seconds(s) {}
    void await_suspend(Routine::Handle h) const;
};

struct WaitForSecondsRealtime : detail::WaitAwaiter {
    float seconds = 0;
    WaitForSecondsRealtime(float s) : seconds(s) {}
    void await_suspend(Routine::Handle h) const;
};

// Resumes in the next frame, after Update.
struct NextFrame : detail::WaitAwaiter {
    void await_suspend(Routine::Handle h) const { Park(h, detail::WaitKind::NextFrame); }
};

// Resumes after LateUpdate of this frame.
struct WaitForEndOfFrame : detail::WaitAwaiter {
    void await_suspend(Routine::Handle h) const { Park(h, detail::WaitKind::EndOfFrame); }
};

// Resumes after the next fixed step's physics.
struct WaitForFixedUpdate : detail::WaitAwaiter {
    void await_suspend(Routine::Handle h) const { Park(h, detail::WaitKind::FixedUpdate); }
};

// Checked once a frame after Update, from the next frame on.
struct WaitUntil : detail::WaitAwaiter {
    std::function<bool()> predicate;
    explicit WaitUntil(std::function<bool()> p) : predicate(std::move(p)) {}
    void await_suspend(Routine::Handle h) const { Park(h, detail::WaitKind::Until, 0, predicate); }
};

struct WaitWhile : detail::WaitAwaiter {
    std::function<bool()> predicate;
    explicit WaitWhile(std::function<bool()> p) : predicate(std::move(p)) {}
    void await_suspend(Routine::Handle h) const { Park(h, detail::WaitKind::While, 0, predicate); }
};

}  // namespace engine
