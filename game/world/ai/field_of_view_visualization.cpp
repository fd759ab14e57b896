/*
 * Runs two separate jobs on the same radius, angle and obstacle mask. A coroutine calls
 * FindVisibleTargets at intervals; it rebuilds visibleTargets and raises an event for each
 * difference from the search before. LateUpdate calls DrawFieldOfView, which casts a row of rays,
 * refines the places where neighbouring rays disagree and writes the result into the view mesh.
 * Start creates that mesh and the first coroutine, and drawing waits until the mesh exists.
 */
#include "game/world/ai/field_of_view_visualization.h"

#include <algorithm>
#include <cmath>

#include "engine/data/registry.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics.h"

namespace game {

namespace {

constexpr float kDegToRad = 0.017453292f;

bool Contains(const std::vector<engine::Ref<engine::Transform>>& list, const engine::Transform* t) {
    return std::any_of(list.begin(), list.end(), [t](const auto& r) { return r.get() == t; });
}

}  // namespace

float FieldOfViewVisualization::Heading() const {
    return transform().eulerAngles().y;
}

// Heading 0 is +Z and 90 is +X. A local 30 on an object turned by 60 becomes 90 and gives about
// (1, 0, 0).
engine::Vector3 FieldOfViewVisualization::DirFromAngle(float angleInDegrees, bool angleIsGlobal) const {
    if (!angleIsGlobal) angleInDegrees += Heading();
    const float radians = angleInDegrees * kDegToRad;
    return {std::sin(radians), 0, std::cos(radians)};
}

FieldOfViewVisualization::ViewCastInfo FieldOfViewVisualization::ViewCast(float globalAngle) const {
    return ViewCastFrom(transform().position(), globalAngle);
}

FieldOfViewVisualization::ViewCastInfo FieldOfViewVisualization::ViewCastFrom(const engine::Vector3& origin,
                                                                              float globalAngle) const {
    const engine::Vector3 dir = DirFromAngle(globalAngle, true);
    engine::RaycastHit hit;
    if (engine::Physics::Raycast(origin, dir, hit, viewRadius, obstacleMask.value))
        return {true, hit.point, hit.distance, globalAngle};
    // A miss counts as a point at full radius, so hits and misses alike have a distance to compare
    // and a point for the fan's rim.
    return {false, origin + dir * viewRadius, viewRadius, globalAngle};
}

FieldOfViewVisualization::EdgeInfo FieldOfViewVisualization::FindEdge(const ViewCastInfo& minViewCast,
                                                                      const ViewCastInfo& maxViewCast) const {
    return FindEdgeFrom(transform().position(), minViewCast, maxViewCast);
}

// Keeps minAngle on the side that looks like the first cast and maxAngle on the other. For a miss
// at 10 degrees, a hit at 11 and an obstacle starting at 10.3, the middles 10.5, 10.25, 10.375 and
// 10.3125 leave 10.25 to 10.3125: four rounds narrow one degree to a sixteenth.
FieldOfViewVisualization::EdgeInfo FieldOfViewVisualization::FindEdgeFrom(
    const engine::Vector3& origin, const ViewCastInfo& minViewCast, const ViewCastInfo& maxViewCast) const {
    float minAngle = minViewCast.angle;
    float maxAngle = maxViewCast.angle;
    // A side that no middle ray falls on keeps its zero point, which DrawFieldOfView takes as not
    // found.
    EdgeInfo edge;
    for (int i = 0; i < edgeResolveIterations; ++i) {
        const float angle = (minAngle + maxAngle) / 2;
        const ViewCastInfo cast = ViewCastFrom(origin, angle);
        const bool thresholdExceeded = std::abs(minViewCast.dst - cast.dst) > edgeDstThreshold;
        if (cast.hit == minViewCast.hit && !thresholdExceeded) {
            minAngle = angle;
            edge.pointA = cast.point;
        } else {
            maxAngle = angle;
            edge.pointB = cast.point;
        }
    }
    return edge;
}

void FieldOfViewVisualization::FindVisibleTargets() {
    // The last result becomes the list to compare with, and the emptied vector is filled anew.
    // Swapping keeps the storage of both.
    oldTargets_.swap(visibleTargets);
    visibleTargets.clear();
    const engine::Vector3 origin = transform().position();
    const engine::Vector3 forward = transform().forward();
    for (engine::Collider* candidate : engine::Physics::OverlapSphere(origin, viewRadius, targetMask.value)) {
        engine::Transform* target = &candidate->transform();
        const engine::Vector3 toTarget = target->position() - origin;
        const engine::Vector3 dir = engine::Normalized(toTarget);
        // Half the opening lies on each side of forward, so a viewAngle of 90 accepts less than 45
        // degrees either way.
        if (!(engine::Angle(forward, dir) < viewAngle / 2)) continue;
        engine::Transform* seen = target;
        engine::RaycastHit hit;
        // What stands in the way is what is seen (a wall, which no AI takes for a figure).
        if (engine::Physics::Raycast(origin, dir, hit, engine::Magnitude(toTarget), obstacleMask.value))
            seen = &hit.collider->transform();
        // Several targets behind one wall all resolve to that wall, which must be listed and
        // reported once.
        if (Contains(visibleTargets, seen)) continue;
        visibleTargets.emplace_back(seen);
        auto old = std::find_if(oldTargets_.begin(), oldTargets_.end(),
                                [seen](const auto& r) { return r.get() == seen; });
        // Anything found again is struck from the old list without an event. What remains there
        // after the loop was seen last time and not now.
        if (old != oldTargets_.end())
            oldTargets_.erase(old);
        else
            onAddTarget.Invoke(seen);
    }
    // A target destroyed since the last search matches nothing found above, so it stays in the old
    // list and is passed on as null.
    for (const auto& gone : oldTargets_) onRemoveTarget.Invoke(gone.get());
    oldTargets_.clear();
}

int FieldOfViewVisualization::StepCount() const {
    // A half goes to the even neighbour; a fan of no step would divide by zero.
    return std::max(1, static_cast<int>(std::nearbyint(viewAngle * meshResolution)));
}

void FieldOfViewVisualization::DrawFieldOfView() {
    const int stepCount = StepCount();
    const float stepAngle = viewAngle / static_cast<float>(stepCount);
    const float heading = Heading();
    // The node's world pose is worked out through its parents at every ask, so the fan's rays and
    // vertices take it once a frame.
    const engine::Vector3 origin = transform().position();
    const engine::Matrix4x4 toLocal = transform().worldToLocalMatrix();
    viewPoints_.clear();
    ViewCastInfo previous;
    // One more ray than steps, so both rims are covered: 90 degrees in 90 steps take 91 rays, from
    // 45 left of the heading to 45 right.
    for (int i = 0; i <= stepCount; ++i) {
        const float angle = heading - viewAngle / 2 + stepAngle * static_cast<float>(i);
        const ViewCastInfo cast = ViewCastFrom(origin, angle);
        if (i > 0) {
            const bool thresholdExceeded = std::abs(previous.dst - cast.dst) > edgeDstThreshold;
            // Neighbouring rays disagree when just one of them hits, or when both hit at very
            // different depths. With a radius of 10 and a threshold of 5, hits at 2 and 8 count as
            // two obstacles with an edge between them.
            if (previous.hit != cast.hit || (previous.hit && cast.hit && thresholdExceeded)) {
                const EdgeInfo edge = FindEdgeFrom(origin, previous, cast);
                const engine::Vector3 zero{0, 0, 0};
                // The edge points go in before the current ray's point, which keeps the list in
                // order of heading, as the triangles below need.
                if (edge.pointA != zero) viewPoints_.push_back(edge.pointA);
                if (edge.pointB != zero) viewPoints_.push_back(edge.pointB);
            }
        }
        viewPoints_.push_back(cast.point);
        previous = cast;
    }
    const int n = static_cast<int>(viewPoints_.size());
    std::vector<engine::Vector3> vertices(static_cast<size_t>(n) + 1);
    // Every two neighbouring rim points form a triangle with the apex: 91 points give 92 vertices
    // and 90 triangles, or 270 indices.
    std::vector<int> triangles(static_cast<size_t>(std::max(0, 3 * (n - 1))));
    vertices[0] = {0, 0, 0};
    // Shifts the rim along local Z but leaves the apex at the origin, so the fan reaches slightly
    // past the points where its rays stopped.
    const engine::Vector3 cutaway = engine::Vector3(0, 0, 1) * maskCutawayDst;
    for (int k = 0; k < n; ++k) {
        // Rays work in world space and the mesh in the object's own, hence the conversion.
        vertices[static_cast<size_t>(k) + 1] =
            engine::MultiplyPoint(toLocal, viewPoints_[size_t(k)]) + cutaway;
        if (k < n - 1) {
            triangles[size_t(k) * 3] = 0;
            triangles[size_t(k) * 3 + 1] = k + 1;
            triangles[size_t(k) * 3 + 2] = k + 2;
        }
    }
    // The number of points changes with the obstacles in view. Clearing first keeps old indices
    // from pointing past a shorter vertex list.
    viewMesh_->Clear();
    viewMesh_->SetVertices(std::move(vertices));
    viewMesh_->SetTriangles(std::move(triangles));
    viewMesh_->RecalculateNormals();
}

engine::Routine FieldOfViewVisualization::FindTargetsWithDelay(float delay) {
    for (;;) {
        // Waits before searching, so the first targets are reported one delay after the start, not
        // at once.
        co_await engine::WaitForSeconds{delay};
        FindVisibleTargets();
    }
}

void FieldOfViewVisualization::Start() {
    viewMesh_ = std::make_shared<engine::Mesh>();
    viewMesh_->name = "View Mesh";
    viewMesh_->MarkDynamic();
    if (viewMeshFilter) viewMeshFilter->setMesh(viewMesh_);
    StartSearching();
}

void FieldOfViewVisualization::OnEnable() {
    // The first enabling comes before Start, which begins the search itself; this serves the later
    // ones.
    if (started()) StartSearching();
}

// Once: disabling the component alone leaves its routine running.
void FieldOfViewVisualization::StartSearching() {
    if (!search_.IsRunning()) search_ = StartCoroutine(FindTargetsWithDelay(kSearchDelay));
}

void FieldOfViewVisualization::LateUpdate() {
    if (viewMesh_) DrawFieldOfView();
}

ENGINE_REGISTER(FieldOfViewVisualization) {}

}  // namespace game
