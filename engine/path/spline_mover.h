#pragma once
// SplineMover: moves its node along a WaypointPath at a steady speed and raises one designer
// callback list per waypoint it reaches.
//
//   {"type": "SplineMover", "path": {"ref": 3}, "speed": 4, "loopMode": "pingPong",
//    "startIndex": 0, "moveOntoPathFirst": true, "reversed": false,
//    "waypointEvents": [[], [{"target": {"ref": 8}, "method": "Open"}]], "onStarted": [], "onStopped": []}
//
// What it guarantees:
//   - It moves in its own Update (never in routines), by `speed` units per second of scaled time,
//     and writes only its node's position. Disabled or on an inactive object it holds still and
//     goes on where it was when it is back.
//   - Waypoint events are raised from its Update, never inside Run: at every arrival (once at a
//     turn), and at the first waypoint after a start. When a frame passes several waypoints they
//     are raised in path order; a listener that pauses the mover stops it on that waypoint.
//   - onStarted runs at every Run, also without a path (the mover counts as started and moves
//     nothing); onStopped when a started mover stops, by Stop or Rewind or at the end of a none
//     or yoyo path. Running a started mover again does not run onStopped.
//   - Its callback lists can be grown and listened to from other components' Awake.
#include <cstdint>
#include <deque>
#include <vector>

#include "engine/data/event.h"
#include "engine/path/waypoint_path.h"
#include "engine/scene/component.h"

namespace engine {

// What the mover does at the last waypoint: none stops there; loop goes on to the first;
// pingPong turns at each end; random draws each next waypoint among the others (with the engine's
// generator); yoyo goes to the last and back to the first once, then stops.
enum class LoopMode { None, Loop, PingPong, Random, Yoyo };
ENGINE_ENUM_NAMES(LoopMode, {LoopMode::None, "none"}, {LoopMode::Loop, "loop"},
                  {LoopMode::PingPong, "pingPong"}, {LoopMode::Random, "random"}, {LoopMode::Yoyo, "yoyo"})

namespace detail {
// Lets the waypoint events live in a deque, so growing the list never moves an event that is
// being raised.
struct EventListField {
    std::deque<Event<>>& events;
};
}  // namespace detail

class SplineMover : public Behaviour {
  public:
    Ref<WaypointPath> path;
    float speed = 5.0f;
    LoopMode loopMode = LoopMode::None;
    // Where a run begins, counted along the direction of travel: with `reversed`, 0 is the last
    // waypoint. Outside the path, a run logs an error and begins at 0.
    int startIndex = 0;
    // Run goes straight from where the node stands to the first waypoint, instead of putting it
    // there.
    bool moveOntoPathFirst = false;
    // Runs from the last waypoint to the first; waypoints keep their numbers (and events).
    bool reversed = false;

    // One callback list per waypoint number; code may grow it and listen to it.
    std::deque<Event<>> waypointEvents;
    Event<> onStarted;
    Event<> onStopped;

    template <class V>
    void Fields(V& v) {
        v("path", path);
        v("speed", speed);
        v("loopMode", loopMode);
        v("startIndex", startIndex);
        v("moveOntoPathFirst", moveOntoPathFirst);
        v("reversed", reversed);
        detail::EventListField events{waypointEvents};
        v("waypointEvents", events);
        v("onStarted", onStarted);
        v("onStopped", onStopped);
    }

    // Begins a run at startIndex and clears a pause.
    void Run();
    void Stop();
    void Pause();
    void Resume();
    // True from a pause until the next Resume or Run.
    bool IsPaused() const { return paused_; }
    // Stops; the next run begins at startIndex again.
    void Rewind();
    // From Run until it stops.
    bool IsStarted() const { return started_; }

    // The callback list of a waypoint, growing the list to reach it.
    Event<>& WaypointEvent(int waypoint);

    // The waypoint it last reached and the one it moves to (-1 for none), by number.
    int currentWaypoint() const;
    int targetWaypoint() const;
    // The number of the waypoint a run begins at.
    int StartWaypoint() const;

    void Update() override;

  private:
    int WaypointCount() const;
    int Number(int travel) const;  // waypoint number of a position along the direction of travel
    int StartPosition();
    void Arrive();
    int Next(int travel);
    void BeginSegment(const Vector3& from);
    bool Advance(float& budget);
    void Raise(int waypoint);

    bool started_ = false;
    bool paused_ = false;
    bool pendingArrival_ = false;  // placed on its first waypoint; raised at the next Update
    bool reversedRun_ = false;
    bool back_ = false;  // yoyo: on the way back
    int direction_ = 1;  // pingPong: along or against the direction of travel
    int current_ = -1;   // positions along the direction of travel
    int target_ = -1;
    uint64_t runs_ = 0;            // moves on at every Run and stop, so listeners' restarts show
    std::vector<Vector3> points_;  // the segment under way
    size_t piece_ = 0;
    float along_ = 0;
};

template <>
struct ValueIO<detail::EventListField> {
    static void Read(const Json& j, detail::EventListField& out, const std::string& path, LoadContext& ctx) {
        if (!j.is_array()) detail::Expected(j, path, ctx, "an array of callback lists");
        out.events.clear();
        out.events.resize(j.size());  // sized first: bindings resolve into the elements later
        for (size_t i = 0; i < j.size(); ++i)
            ValueIO<Event<>>::Read(j[i], out.events[i], path + "/" + std::to_string(i), ctx);
    }
    static void Write(Json& j, const detail::EventListField& in, SaveContext& ctx) {
        j = Json::array();
        for (const auto& event : in.events) {
            Json value;
            ValueIO<Event<>>::Write(value, event, ctx);
            j.push_back(std::move(value));
        }
    }
};

}  // namespace engine
