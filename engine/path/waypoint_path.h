#pragma once
// Module path: waypoint paths and spline movers; builds on scene, time, data, math and core.
// WaypointPath: an ordered list of waypoint nodes that movers follow, as straight segments or as
// a smooth curve through every waypoint.
//
//   {"type": "WaypointPath", "curved": true}                         (its children, in order)
//   {"type": "WaypointPath", "waypoints": [{"ref": 4}, {"ref": 9}]}  (listed nodes)
#include <vector>

#include "engine/math/math.h"
#include "engine/scene/component.h"
#include "engine/scene/transform.h"

namespace engine {

class WaypointPath : public Component {
  public:
    // The waypoint nodes in order; when empty, the children of this object in sibling order.
    std::vector<Ref<Transform>> waypoints;
    bool curved = false;

    template <class V>
    void Fields(V& v) {
        v("waypoints", waypoints);
        v("curved", curved);
    }

    // The waypoint nodes: the listed ones that still exist, else the children.
    std::vector<Transform*> Waypoints() const;
    int WaypointCount() const;
    // Throws std::out_of_range for an index outside the path.
    Transform& Waypoint(int index) const;
    Vector3 WaypointPosition(int index) const;
    std::vector<Vector3> WaypointPositions() const;

    // The way from waypoint `from` to waypoint `to` as world points, both ends included: the two
    // waypoints when straight, a sampled curve when curved. Between neighbours the curve bends
    // with the waypoints beyond them (across the ends when `closed`), so consecutive segments
    // join smoothly; between other waypoints it runs straight.
    std::vector<Vector3> Segment(int from, int to, bool closed = false) const;

    // Points sampled on each curved segment.
    static constexpr int kCurveSamples = 16;
};

}  // namespace engine
