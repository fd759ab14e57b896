/*
 * Moves control between nested routines by returning the handle to resume next, and records on
 * their shared state what a suspended routine waits for, so that the frame loop can resume it.
 */
#include "engine/time/routine.h"

#include <stdexcept>

#include "engine/time/time.h"

namespace engine {

std::coroutine_handle<> Routine::FinalAwaiter::await_suspend(Handle finished) noexcept {
    // A nested routine hands control back to the one awaiting it; the outermost one stops here.
    if (auto parent = finished.promise().parent) return parent;
    return std::noop_coroutine();
}

std::coroutine_handle<> Routine::NestedAwaiter::await_suspend(Handle parent) noexcept {
    // Set before the child runs: its own waits park on this state, and Park throws without one.
    child.promise().state = parent.promise().state;
    child.promise().parent = parent;
    return child;
}

namespace detail {

void WaitAwaiter::Park(Routine::Handle h, WaitKind kind, double until, std::function<bool()> predicate) {
    RoutineState* s = h.promise().state;
    if (!s) throw std::logic_error("a routine awaited before it was started with StartCoroutine");
    // The innermost suspended routine, which may be nested below the root.
    s->current = h;
    s->kind = kind;
    s->until = until;
    s->predicate = std::move(predicate);
    s->queuedFrame = Time::frameCount();
    s->queuedFixedStep = Time::fixedStepCount();
}

}  // namespace detail

void WaitForSeconds::await_suspend(Routine::Handle h) const {
    // Stored as an absolute time: 0.5 seconds awaited at 10.0 gives 10.5.
    Park(h, detail::WaitKind::Seconds, Time::timeAsDouble() + seconds);
}

void WaitForSecondsRealtime::await_suspend(Routine::Handle h) const {
    Park(h, detail::WaitKind::SecondsRealtime, Time::realtimeAsDouble() + seconds);
}

}  // namespace engine
