/*
 * Moves a node along a path with state counted in positions along the direction of travel, which
 * Number turns into waypoint numbers. Run resets that state and either places the node or lays a
 * straight line to the first waypoint. Each Update spends speed times frame time through Advance;
 * on arrival, Arrive raises the waypoint's event, asks Next where to go and lays out the segment
 * to it. Listeners can call back into the mover, so Update and Arrive compare runs_ before they go
 * on after an event.
 */
#include "engine/path/spline_mover.h"

#include <algorithm>
#include <stdexcept>
#include <string>

#include "engine/core/log.h"
#include "engine/data/registry.h"
#include "engine/time/random.h"
#include "engine/time/time.h"

namespace engine {
namespace {

constexpr int kEnd = -1;   // the run is over
constexpr int kStay = -2;  // nowhere else to go: stays on its waypoint, started

// Distances within this count as reached, so that float steps land on round arrival times.
constexpr float kSlack = 1e-5f;

}  // namespace

int SplineMover::WaypointCount() const {
    const WaypointPath* p = path.get();
    return p ? p->WaypointCount() : 0;
}

// On a reversed path of 5, position 0 is waypoint 4 and position 4 is waypoint 0. It reads the
// copy taken by Run, so changing `reversed` during a run has no effect until the next one.
int SplineMover::Number(int travel) const {
    if (travel < 0) return -1;
    return reversedRun_ ? WaypointCount() - 1 - travel : travel;
}

int SplineMover::currentWaypoint() const {
    return Number(current_);
}
int SplineMover::targetWaypoint() const {
    return Number(target_);
}

// Describes the next run, so it reads `reversed` and not the copy of the current run. It falls
// back to 0 like StartPosition, but without logging.
int SplineMover::StartWaypoint() const {
    const int n = WaypointCount();
    if (n == 0) return -1;
    const int start = startIndex >= 0 && startIndex < n ? startIndex : 0;
    return reversed ? n - 1 - start : start;
}

int SplineMover::StartPosition() {
    const int n = WaypointCount();
    if (startIndex >= 0 && startIndex < n) return startIndex;
    Log::Error("startIndex " + std::to_string(startIndex) + " is outside the path of " + std::to_string(n) +
                   " waypoints of " + ToString() + "; the run begins at 0",
               this);
    return 0;
}

Event<>& SplineMover::WaypointEvent(int waypoint) {
    if (waypoint < 0) throw std::out_of_range("no waypoint " + std::to_string(waypoint));
    while (static_cast<int>(waypointEvents.size()) <= waypoint) waypointEvents.emplace_back();
    return waypointEvents[static_cast<size_t>(waypoint)];
}

void SplineMover::Run() {
    ++runs_;
    paused_ = false;
    started_ = true;
    pendingArrival_ = false;
    reversedRun_ = reversed;
    back_ = false;
    direction_ = 1;
    current_ = -1;
    target_ = -1;
    points_.clear();
    if (WaypointCount() > 0) {
        const int start = StartPosition();
        if (moveOntoPathFirst) {
            target_ = start;
            points_ = {transform().position(), path->WaypointPosition(Number(start))};
            piece_ = 0;
            along_ = 0;
        } else {
            current_ = start;
            transform().setPosition(path->WaypointPosition(Number(start)));
            pendingArrival_ = true;
        }
    }
    // Comes last, when the new run's state is complete, because a listener may itself call Stop or
    // Run.
    onStarted.Invoke();
}

void SplineMover::Stop() {
    if (!started_) return;
    // Tells an Update or Arrive further up the call stack that its run is over. current_ is kept,
    // so currentWaypoint still answers after a stop; Rewind clears it.
    ++runs_;
    started_ = false;
    pendingArrival_ = false;
    target_ = -1;
    onStopped.Invoke();
}

void SplineMover::Rewind() {
    Stop();
    current_ = -1;
    points_.clear();
}

void SplineMover::Pause() {
    paused_ = true;
}

void SplineMover::Resume() {
    paused_ = false;
}

void SplineMover::Update() {
    if (!started_ || paused_ || WaypointCount() == 0) return;
    const uint64_t run = runs_;
    // A listener may pause, stop, restart or disable the mover.
    auto going = [&] { return started_ && !paused_ && runs_ == run && IsActiveAndEnabled(); };
    if (pendingArrival_) {
        pendingArrival_ = false;
        Arrive();
        if (!going()) return;
    }
    // The distance this frame may cover, carried across waypoints: at speed 10 and 0.1 s it is 1
    // unit, and a waypoint 0.4 away leaves 0.6 for the next segment.
    float budget = speed * Time::deltaTime();
    // Bounds a frame on a path whose waypoints coincide, where arriving costs nothing.
    const int most = 2 * WaypointCount() + 2;
    for (int arrivals = 0; target_ >= 0 && going() && arrivals < most; ++arrivals) {
        if (!Advance(budget)) break;
        current_ = target_;
        target_ = -1;
        Arrive();
    }
}

bool SplineMover::Advance(float& budget) {
    while (piece_ + 1 < points_.size()) {
        const Vector3& a = points_[piece_];
        const Vector3& b = points_[piece_ + 1];
        const float length = Distance(a, b);
        const float left = length - along_;
        if (budget < left - kSlack) {
            along_ += budget;
            budget = 0;
            transform().setPosition(a + (b - a) * (along_ / length));
            return false;
        }
        // The slack can end a piece while the budget is a hair shorter than `left`, so the rest is
        // held at zero.
        budget = std::max(0.0f, budget - left);
        ++piece_;
        along_ = 0;
    }
    if (!points_.empty()) transform().setPosition(points_.back());
    return true;
}

void SplineMover::Arrive() {
    const uint64_t run = runs_;
    Raise(Number(current_));
    if (runs_ != run) return;  // a listener stopped or restarted it
    const int next = Next(current_);
    if (next == kEnd) {
        Stop();
        return;
    }
    if (next == kStay) return;
    target_ = next;
    BeginSegment(transform().position());
}

void SplineMover::Raise(int waypoint) {
    if (waypoint >= 0 && waypoint < static_cast<int>(waypointEvents.size()))
        waypointEvents[static_cast<size_t>(waypoint)].Invoke();
}

int SplineMover::Next(int travel) {
    const int n = WaypointCount();
    switch (loopMode) {
        case LoopMode::None:
            return travel + 1 < n ? travel + 1 : kEnd;
        case LoopMode::Loop:
            return n == 1 ? kStay : (travel + 1) % n;
        case LoopMode::PingPong:
            if (n == 1) return kStay;
            // With 3 waypoints, going forward from 2 would give 3, so the direction flips and the
            // result is 1.
            if (travel + direction_ < 0 || travel + direction_ >= n) direction_ = -direction_;
            return travel + direction_;
        case LoopMode::Random: {
            if (n == 1) return kStay;
            const int drawn = Random::Range(0, n - 1);
            // Shifting draws from `travel` upwards by one leaves out the current waypoint: at 1 of
            // 4, draws of 0, 1 and 2 give 0, 2 and 3.
            return drawn >= travel ? drawn + 1 : drawn;
        }
        case LoopMode::Yoyo:
            // With 3 waypoints the run visits 0, 1, 2, 1, 0 and ends. A single waypoint ends at
            // once, since there is nothing before it to go back to.
            if (!back_) {
                if (travel + 1 < n) return travel + 1;
                back_ = true;
            }
            return travel > 0 ? travel - 1 : kEnd;
    }
    return kEnd;
}

void SplineMover::BeginSegment(const Vector3& from) {
    const int a = Number(current_);
    const int b = Number(target_);
    points_ = path->Segment(a, b, loopMode == LoopMode::Loop);
    // Start from where the node is, which is the waypoint unless something moved it.
    if (!points_.empty()) points_.front() = from;
    piece_ = 0;
    along_ = 0;
}

ENGINE_REGISTER(SplineMover) {
    type.Op("Run", &SplineMover::Run);
    type.Op("Stop", &SplineMover::Stop);
    type.Op("Pause", &SplineMover::Pause);
    type.Op("Resume", &SplineMover::Resume);
    type.Op("Rewind", &SplineMover::Rewind);
}

}  // namespace engine
