/*
 * Finds a path's waypoint nodes and turns them into world points that a mover can follow. The
 * nodes are collected afresh on each call, so counts, indices and positions follow the scene as it
 * changes. Segment works on one snapshot of the positions and returns either the two ends or a
 * sampled curve between them.
 */
#include "engine/path/waypoint_path.h"

#include <algorithm>
#include <stdexcept>
#include <string>

#include "engine/data/registry.h"

namespace engine {
namespace {

// Gives p1 at t = 0 and p2 at t = 1. The tangent at p1 is half of p2 - p0, so two segments meeting
// at a waypoint share their direction there.
Vector3 CatmullRom(const Vector3& p0, const Vector3& p1, const Vector3& p2, const Vector3& p3, float t) {
    const float t2 = t * t;
    const float t3 = t2 * t;
    return 0.5f * (2.0f * p1 + (p2 - p0) * t + (2.0f * p0 - 5.0f * p1 + 4.0f * p2 - p3) * t2 +
                   (3.0f * p1 - p0 - 3.0f * p2 + p3) * t3);
}

}  // namespace

std::vector<Transform*> WaypointPath::Waypoints() const {
    std::vector<Transform*> out;
    // A list that has entries decides alone: if all its nodes are gone the path is empty, and the
    // children are not used. Lost nodes close up the numbering, so with the second of three gone
    // the third becomes waypoint 1.
    if (!waypoints.empty()) {
        for (const auto& waypoint : waypoints)
            if (Transform* t = waypoint.get()) out.push_back(t);
        return out;
    }
    for (Transform* child : transform().children())
        if (!child->gameObject().IsBeingDestroyed()) out.push_back(child);
    return out;
}

int WaypointPath::WaypointCount() const {
    return static_cast<int>(Waypoints().size());
}

Transform& WaypointPath::Waypoint(int index) const {
    const auto nodes = Waypoints();
    if (index < 0 || index >= static_cast<int>(nodes.size()))
        throw std::out_of_range("waypoint " + std::to_string(index) + " is outside the path " + ToString() +
                                " of " + std::to_string(nodes.size()) + " waypoints");
    return *nodes[static_cast<size_t>(index)];
}

Vector3 WaypointPath::WaypointPosition(int index) const {
    return Waypoint(index).position();
}

std::vector<Vector3> WaypointPath::WaypointPositions() const {
    std::vector<Vector3> out;
    for (Transform* t : Waypoints()) out.push_back(t->position());
    return out;
}

std::vector<Vector3> WaypointPath::Segment(int from, int to, bool closed) const {
    const std::vector<Vector3> points = WaypointPositions();
    const int n = static_cast<int>(points.size());
    if (from < 0 || from >= n || to < 0 || to >= n)
        throw std::out_of_range("segment " + std::to_string(from) + " to " + std::to_string(to) +
                                " is outside the path " + ToString() + " of " + std::to_string(n) +
                                " waypoints");
    const Vector3& p1 = points[static_cast<size_t>(from)];
    const Vector3& p2 = points[static_cast<size_t>(to)];
    if (!curved || from == to) return {p1, p2};

    // The direction in which the two waypoints are neighbours, or 0 when they are not. On a closed
    // path of 5, going from 4 to 0 gives 1, so the outer points are waypoints 3 and 1.
    int step = 0;
    if (to == from + 1 || (closed && from == n - 1 && to == 0))
        step = 1;
    else if (to == from - 1 || (closed && from == 0 && to == n - 1))
        step = -1;
    auto at = [&](int i) -> const Vector3& {
        // C++ keeps the sign in %, so -1 of 5 needs the added n to become 4. An open path repeats
        // its end waypoint instead.
        i = closed ? ((i % n) + n) % n : std::clamp(i, 0, n - 1);
        return points[static_cast<size_t>(i)];
    };
    const Vector3& p0 = step ? at(from - step) : p1;
    const Vector3& p3 = step ? at(to + step) : p2;

    std::vector<Vector3> out;
    out.reserve(kCurveSamples + 1);
    out.push_back(p1);
    for (int i = 1; i < kCurveSamples; ++i)
        out.push_back(CatmullRom(p0, p1, p2, p3, static_cast<float>(i) / kCurveSamples));
    out.push_back(p2);
    return out;
}

ENGINE_REGISTER(WaypointPath) {}

}  // namespace engine
