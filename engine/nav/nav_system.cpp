/*
 * Keeps the Detour crowd in step with the scene's agents and obstacles. Each Update cuts changed
 * obstacles, places agents that have no crowd slot or were moved by code, passes on their speeds
 * and targets, steps the crowd once and reads the results back. All of it works on the front graph
 * in the list. Agents and obstacles store that graph's serial beside their handle, so a handle
 * from another graph counts as not placed and is made anew.
 */
#include "engine/nav/nav_system.h"

#include <algorithm>

#include "engine/core/log.h"
#include "engine/scene/game_object.h"
#include "engine/time/time.h"

namespace engine::detail {

namespace {

// While one of these states holds, the path is not settled, so ReadBack does not judge arrival
// from the distance.
bool Pending(const dtCrowdAgent& a) {
    return a.targetState == DT_CROWDAGENT_TARGET_REQUESTING ||
           a.targetState == DT_CROWDAGENT_TARGET_WAITING_FOR_QUEUE ||
           a.targetState == DT_CROWDAGENT_TARGET_WAITING_FOR_PATH;
}

// How far the agent still has to go along its corridor.
float Remaining(const dtCrowdAgent& a) {
    // Adds up the legs from the agent through its known corners: on a line from 0 with corners at
    // 3 and 7, the last one flagged as the end, it gives 3 + 4 = 7.
    Vector3 at = FromDt(a.npos);
    float d = 0;
    for (int i = 0; i < a.ncorners; ++i) {
        const Vector3 corner = FromDt(&a.cornerVerts[i * 3]);
        d += Distance(at, corner);
        at = corner;
    }
    // The corner list may stop short of the path's end. The rest is then a straight line to the
    // corridor's target, so a winding path can be longer than the result.
    if (a.ncorners == 0 || !(a.cornerFlags[a.ncorners - 1] & DT_STRAIGHTPATH_END))
        d += Distance(at, FromDt(a.corridor.getTarget()));
    return d;
}

// The distance hysteresis that keeps an arrived agent from twitching back into motion.
constexpr float kRestartMargin = 0.1f;
constexpr float kWarpEpsilon2 = 1e-10f;  // squared; below it a pose change is no move

}  // namespace

NavSystem& NavSystem::Current() {
    return World::Current().Get<NavSystem>();
}

NavSystem* NavSystem::TryCurrent() {
    World* world = World::TryCurrent();
    return world ? world->Find<NavSystem>() : nullptr;
}

NavMeshRuntime* NavSystem::Runtime() const {
    NavGraph* graph = Active();
    return graph ? graph->runtime() : nullptr;
}

// ---- graphs ------------------------------------------------------------------------------------

void NavSystem::AddGraph(NavGraph& graph) {
    if (std::find(graphs_.begin(), graphs_.end(), &graph) == graphs_.end()) graphs_.push_back(&graph);
}

void NavSystem::RemoveGraph(NavGraph& graph) {
    // Unplace and Uncut reach the graph through Runtime(), so they must run before the erase,
    // while this graph is still the front one. Afterwards the next graph in the list becomes
    // active, and Update places the agents there.
    const bool wasActive = Active() == &graph;
    if (wasActive) {
        for (NavAgent* a : agents_) Unplace(*a);
        for (NavObstacle* o : obstacles_) Uncut(*o);
    }
    std::erase(graphs_, &graph);
}

// ---- agents ------------------------------------------------------------------------------------

void NavSystem::AddAgent(NavAgent& agent) {
    if (std::find(agents_.begin(), agents_.end(), &agent) == agents_.end()) agents_.push_back(&agent);
    // Place may fail, for example with no mesh nearby. The agent stays in the list all the same,
    // and Update tries again.
    agent.velocity_ = agent.desiredVelocity_ = Vector3(0);
    Place(agent, agent.transform().position());
}

void NavSystem::RemoveAgent(NavAgent& agent) {
    Unplace(agent);
    std::erase(agents_, &agent);
}

// The serial rules out handles from another graph, and the runtime's generation check rules out
// reused slots. Update takes nullptr as the sign to call Place.
const dtCrowdAgent* NavSystem::Resolve(const NavAgent& agent) const {
    NavMeshRuntime* rt = Runtime();
    if (!rt || agent.crowd_.graph != rt->serial()) return nullptr;
    return rt->Agent({agent.crowd_.index, agent.crowd_.generation});
}

// Worked out afresh each frame, because an agent brakes by having its maxSpeed lowered here.
dtCrowdAgentParams NavSystem::ParamsOf(const NavAgent& a) const {
    dtCrowdAgentParams p{};
    p.radius = Clamp(a.radius, 0.01f, NavMeshRuntime::kMaxAgentRadius);
    p.height = std::max(0.01f, a.height);
    p.maxAcceleration = std::max(0.0f, a.acceleration);
    float speed = std::max(0.0f, a.maxSpeed);
    // Speed 0 stops the agent but leaves it in its crowd slot.
    if (a.isStopped || !a.hasDestination_ || a.reachedEnd_) {
        speed = 0;
    } else if (std::isfinite(a.remainingDistance_)) {
        // With maxSpeed 4 and slowdownDistance 2, 0.5 left gives 4 * 0.5 / 2 = 1. With 0.1 left
        // the floor of 0.4 applies instead of 0.2, so the agent does not crawl ever slower before
        // the end.
        const float rem = a.remainingDistance_;
        const float floor = 0.1f * speed;
        if (a.slowdownDistance > 0 && rem < a.slowdownDistance)
            speed = std::max(floor, speed * rem / a.slowdownDistance);
        // The braking zone here grows with the present speed: at speed 4 and slowdownTime 0.5 it
        // starts 2 units out, and 1 unit out the limit is 1 / 0.5 = 2. The lower of the two limits
        // wins.
        const float present = Magnitude(a.velocity_);
        if (a.slowdownTime > 0 && rem < a.slowdownTime * present)
            speed = std::min(speed, std::max(floor, rem / a.slowdownTime));
    }
    p.maxSpeed = speed;
    p.collisionQueryRange = p.radius * 12;
    p.pathOptimizationRange = p.radius * 30;
    p.separationWeight = 2;
    p.updateFlags = DT_CROWD_ANTICIPATE_TURNS | DT_CROWD_OBSTACLE_AVOIDANCE | DT_CROWD_SEPARATION |
                    DT_CROWD_OPTIMIZE_VIS | DT_CROWD_OPTIMIZE_TOPO;
    p.obstacleAvoidanceType = 0;
    p.queryFilterType = 0;
    return p;
}

bool NavSystem::Place(NavAgent& agent, const Vector3& at) {
    // Gives up any slot held so far, so an agent never occupies two.
    Unplace(agent);
    agent.onMesh_ = false;
    NavMeshRuntime* rt = Runtime();
    if (!rt || !agent.IsActiveAndEnabled()) return false;
    Vector3 onMesh;
    if (!rt->Nearest(at, PlacementExtents(agent), NavAreas::All, onMesh)) return false;
    if (rt->CrowdFull()) {
        // Placed again once an agent leaves (Update), not retried each frame.
        if (!agent.waitingForRoom_)
            Log::Warning("navigation: the crowd is full (" + std::to_string(rt->crowdCapacity()) +
                             " agents); agent \"" + agent.gameObject().name +
                             "\" waits for room (raise navigation/crowdCapacity in ProjectSettings.json)",
                         &agent);
        agent.waitingForRoom_ = true;
        return false;
    }
    const CrowdHandle handle = rt->AddAgent(onMesh, ParamsOf(agent));
    // Generation 0 is the value of an empty handle, and here it means the crowd took no agent.
    if (handle.generation == 0) return false;
    agent.waitingForRoom_ = false;
    agent.crowd_ = {handle.index, handle.generation, rt->serial()};
    agent.onMesh_ = true;
    agent.simulated_ = onMesh;
    agent.velocity_ = agent.desiredVelocity_ = Vector3(0);
    // Records the node's own pose, not the snapped point, so the next Update does not take the
    // present position for a warp.
    agent.writtenPose_ = agent.transform().poseVersion();
    agent.writtenPosition_ = agent.transform().position();
    // A new slot has no target, so the destination must be requested again. The far-past time lets
    // that happen without waiting for repathRate.
    if (agent.hasDestination_) {
        agent.destinationDirty_ = true;
        agent.lastRequest_ = -1e9;
    }
    return true;
}

void NavSystem::Unplace(NavAgent& agent) {
    NavMeshRuntime* rt = Runtime();
    // A slot is freed only in the graph that issued it; any other handle is simply forgotten. The
    // destination is kept, so Place can resume the trip.
    if (rt && agent.crowd_.graph == rt->serial()) {
        CrowdHandle handle{agent.crowd_.index, agent.crowd_.generation};
        rt->RemoveAgent(handle);
    }
    agent.crowd_ = {};
    agent.onMesh_ = false;
    agent.velocity_ = agent.desiredVelocity_ = Vector3(0);
}

// ---- obstacles ---------------------------------------------------------------------------------

void NavSystem::AddObstacle(NavObstacle& obstacle) {
    if (std::find(obstacles_.begin(), obstacles_.end(), &obstacle) == obstacles_.end())
        obstacles_.push_back(&obstacle);
}

void NavSystem::Uncut(NavObstacle& o) {
    NavMeshRuntime* rt = Runtime();
    // As with agents, the ref means something only in the graph whose serial was stored with it.
    if (o.ref_ && rt && o.graph_ == rt->serial()) rt->Remove(o.ref_);
    o.ref_ = 0;
    o.graph_ = 0;
}

void NavSystem::RemoveObstacle(NavObstacle& o) {
    Uncut(o);
    std::erase(obstacles_, &o);
}

void NavSystem::SyncObstacles() {
    NavMeshRuntime* rt = Runtime();
    if (!rt) return;
    // Cut with the agents' radius around them, as the walls were baked.
    const float margin = rt->agentRadius();
    for (NavObstacle* o : obstacles_) {
        const Transform& t = o->transform();
        const Vector3 scale = glm::abs(t.lossyScale());
        const Vector3 center = t.TransformPoint(o->center);
        Vector3 extents;
        float yaw = 0;
        if (o->shape == NavObstacleShape::Box) {
            // Half extents, widened by the margin sideways only: size 2 at scale 1.5 with margin
            // 0.5 gives 1.5 + 0.5 = 2. Only yaw is taken from the rotation, so a tilted box is cut
            // upright.
            extents = glm::abs(o->size) * scale * 0.5f + Vector3(margin, 0, margin);
            yaw = EulerAngles(t.rotation()).y * Deg2Rad;
        } else {
            // A cylinder has one radius, so the larger horizontal scale is used to cover the whole
            // shape.
            const float r = std::abs(o->radius) * std::max(scale.x, scale.z) + margin;
            extents = Vector3(r, std::abs(o->height) * scale.y * 0.5f, r);
        }
        // A cut made in an earlier graph does not count as placed, so the obstacle is cut again
        // into this one. One that has hardly moved is skipped and causes no mesh work.
        const bool placed = o->ref_ && o->graph_ == rt->serial();
        if (placed && o->placedShape_ == o->shape && Distance(o->placedCenter_, center) < 1e-4f &&
            Distance(o->placedExtents_, extents) < 1e-4f && std::abs(o->placedYaw_ - yaw) < 1e-4f)
            continue;
        // The old cut goes before the new one is added. If the add fails, ref_ stays 0 and the
        // next sync tries again.
        if (placed) rt->Remove(o->ref_);
        o->ref_ = 0;
        dtObstacleRef ref = 0;
        // AddCylinder wants the bottom, not the centre: centre height 1 with half height 1 becomes
        // bottom 0, height 2.
        const bool ok = o->shape == NavObstacleShape::Box ? rt->AddBox(center, extents, yaw, ref)
                                                          : rt->AddCylinder(center - Vector3(0, extents.y, 0),
                                                                            extents.x, extents.y * 2, ref);
        if (!ok) continue;
        o->ref_ = ref;
        o->graph_ = rt->serial();
        o->placedShape_ = o->shape;
        o->placedCenter_ = center;
        o->placedExtents_ = extents;
        o->placedYaw_ = yaw;
    }
    // Runs even when the loop changed nothing, since Uncut may have queued removals since the last
    // sync.
    rt->Flush();
}

// ---- the frame ---------------------------------------------------------------------------------

void NavSystem::PreUpdate() {
    Update(Time::deltaTime());
}

void NavSystem::Update(float dt) {
    NavMeshRuntime* rt = Runtime();
    if (!rt) return;
    SyncObstacles();
    const double now = Time::timeAsDouble();
    dtCrowd& crowd = rt->crowd();
    for (NavAgent* a : agents_) {
        if (!Resolve(*a)) {
            // While the crowd stays full, a waiting agent is passed over without another mesh
            // lookup.
            if (a->waitingForRoom_ && rt->CrowdFull()) continue;
            if (!Place(*a, a->transform().position())) continue;
        } else if (a->updatePosition && a->transform().poseVersion() != a->writtenPose_ &&
                   SqrMagnitude(a->transform().position() - a->writtenPosition_) > kWarpEpsilon2) {
            // Moved by code since the agent last wrote its node: a warp. A figure turned by code
            // keeps its place, and its speed.
            if (!Place(*a, a->transform().position())) continue;
        }
        const int index = a->crowd_.index;
        const dtCrowdAgentParams params = ParamsOf(*a);
        crowd.updateAgentParameters(index, &params);
        const dtCrowdAgent* ca = Resolve(*a);
        const bool idle = ca && ca->targetState == DT_CROWDAGENT_TARGET_NONE;
        // An idle agent gets its target at once; a moving one waits out repathRate. With 0.5, a
        // destination changed 0.1 s after the last request is sent 0.4 s later.
        if (a->hasDestination_ && a->destinationDirty_ && (idle || now - a->lastRequest_ >= a->repathRate)) {
            Vector3 target;
            const dtPolyRef ref =
                rt->NearestOrFar(a->destination_, PlacementExtents(*a), NavAreas::All, target);
            if (ref) crowd.requestMoveTarget(index, ref, ToDt(target));
            // Cleared even when no polygon was found, so a hopeless target is not searched for
            // every frame.
            a->destinationDirty_ = false;
            a->lastRequest_ = now;
            a->pathPending_ = ref != 0;
        }
    }
    // With dt 0 the crowd stands still, yet the states are still read back below.
    if (dt > 0) crowd.update(dt, nullptr);
    for (NavAgent* a : agents_)
        if (const dtCrowdAgent* ca = Resolve(*a)) ReadBack(*a, *ca, dt);
}

void NavSystem::ReadBack(NavAgent& a, const dtCrowdAgent& ca, float dt) {
    a.simulated_ = FromDt(ca.npos);
    a.velocity_ = FromDt(ca.vel);
    a.desiredVelocity_ = FromDt(ca.nvel);
    a.pathPending_ = a.destinationDirty_ || Pending(ca);
    if (!a.hasDestination_ || ca.targetState == DT_CROWDAGENT_TARGET_NONE ||
        ca.targetState == DT_CROWDAGENT_TARGET_FAILED) {
        // ParamsOf reads infinity as "distance unknown" and does not brake.
        a.remainingDistance_ = std::numeric_limits<float>::infinity();
        if (!a.hasDestination_) a.reachedEnd_ = false;
    } else {
        a.remainingDistance_ = Remaining(ca);
        if (!a.pathPending_) {
            // With endReachedDistance 0.2 the agent arrives at 0.2 and sets off again only beyond
            // 0.3; at 0.25 the flag keeps its value.
            if (a.remainingDistance_ <= a.endReachedDistance)
                a.reachedEnd_ = true;
            else if (a.remainingDistance_ > a.endReachedDistance + kRestartMargin)
                a.reachedEnd_ = false;
        }
    }
    Transform& t = a.transform();
    if (a.updatePosition) t.setPosition(a.simulated_);
    if (a.updateRotation && dt > 0) {
        // Dropping the vertical part keeps the figure upright on slopes. Below 0.1 units per
        // second the direction is too unsteady to turn towards.
        const Vector3 flat(a.velocity_.x, 0, a.velocity_.z);
        if (SqrMagnitude(flat) > 0.01f)
            t.setRotation(RotateTowards(t.rotation(), LookRotation(flat), a.rotationSpeed * dt));
    }
    // Must follow both writes above, or the agent's own move would look like a warp in the next
    // Update.
    a.writtenPose_ = t.poseVersion();
    a.writtenPosition_ = t.position();
}

}  // namespace engine::detail
