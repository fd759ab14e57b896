#pragma once
// Module nav: navigation graphs, agents and baking; builds on physics, scene, time, data, math and core.
// NavAgent: moves its object over the active graph with the crowd's steering and local
// avoidance. Once a frame, before Update, the agents advance and (with updatePosition and
// updateRotation) write their node's position and turn it toward their motion.
//
// An agent that is enabled (again) starts from its node's present position at rest. Moving the
// node from code while the agent writes it is a warp. A destination set more often than
// `repathRate` seconds is applied at that rate. Near the end of its path the agent slows down
// within `slowdownDistance` and, with `slowdownTime`, when it is less than that many seconds
// away at its present speed; within `endReachedDistance` it has reached its end and stops.
#include <limits>

#include "engine/math/math.h"
#include "engine/nav/nav_types.h"
#include "engine/scene/component.h"

namespace engine {

namespace detail {
class NavSystem;
}

class NavAgent : public Behaviour {
  public:
    // Designer fields, read every frame.
    float maxSpeed = 3.5f;         // units per second
    float acceleration = 8.0f;     // units per second per second
    float rotationSpeed = 360.0f;  // degrees per second
    float radius = 0.5f;           // for avoidance
    float height = 2.0f;
    float endReachedDistance = 0.2f;
    float slowdownDistance = 0.6f;
    float slowdownTime = 0.0f;  // seconds; 0: none
    float repathRate = 0.5f;    // seconds between path requests
    bool isStopped = false;     // brake, keeping the destination
    bool updatePosition = true;
    bool updateRotation = true;

    // False when no point of the graph is near `target`.
    bool SetDestination(const Vector3& target);
    const Vector3& destination() const { return destination_; }
    bool HasDestination() const { return hasDestination_; }
    // Forgets the destination; the agent brakes.
    void ResetPath();
    // Places the agent (and its node) at once, at rest; false when `position` is off the graph.
    bool Warp(const Vector3& position);
    // A path from where the agent stands, not followed.
    bool CalculatePath(const Vector3& target, NavPath& path);

    // Along its path to the end; infinity without a destination or while off the graph.
    float remainingDistance() const { return remainingDistance_; }
    bool reachedEndOfPath() const { return reachedEnd_; }
    bool pathPending() const { return pathPending_; }
    bool IsOnNavMesh() const { return onMesh_; }
    Vector3 velocity() const { return velocity_; }
    // The velocity it steers toward, avoidance included.
    Vector3 desiredVelocity() const { return desiredVelocity_; }
    // Where the crowd has it (its node's position when it writes it).
    Vector3 position() const;

    template <class V>
    void Fields(V& v) {
        v("maxSpeed", maxSpeed);
        v("acceleration", acceleration);
        v("rotationSpeed", rotationSpeed);
        v("radius", radius);
        v("height", height);
        v("endReachedDistance", endReachedDistance);
        v("slowdownDistance", slowdownDistance);
        v("slowdownTime", slowdownTime);
        v("repathRate", repathRate);
        v("isStopped", isStopped);
        v("updatePosition", updatePosition);
        v("updateRotation", updateRotation);
    }

    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

  private:
    friend class detail::NavSystem;
    struct Crowd {
        int index = -1;
        uint64_t generation = 0;
        uint64_t graph = 0;  // the graph it was placed on
    } crowd_;
    Vector3 destination_{0, 0, 0};
    bool hasDestination_ = false;
    bool destinationDirty_ = false;
    double lastRequest_ = -1e9;
    uint64_t writtenPose_ = 0;
    Vector3 writtenPosition_{0, 0, 0};  // a pose change that keeps it (a turn) is no warp
    float remainingDistance_ = std::numeric_limits<float>::infinity();
    bool reachedEnd_ = false;
    bool pathPending_ = false;
    bool onMesh_ = false;
    bool waitingForRoom_ = false;  // the crowd was full when it was to be placed (warned once)
    Vector3 velocity_{0, 0, 0};
    Vector3 desiredVelocity_{0, 0, 0};
    Vector3 simulated_{0, 0, 0};
};

}  // namespace engine
