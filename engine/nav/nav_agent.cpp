/*
 * Connects an agent to the navigation system: enabling adds it, disabling or destroying removes
 * it. SetDestination only records the goal and raises flags, while ResetPath and Warp also act on
 * the crowd at once.
 */
#include "engine/nav/nav_agent.h"

#include "engine/data/registry.h"
#include "engine/nav/nav_system.h"
#include "engine/scene/game_object.h"

namespace engine {

void NavAgent::OnEnable() {
    detail::NavSystem::Current().AddAgent(*this);
}

void NavAgent::OnDisable() {
    if (auto* system = detail::NavSystem::TryCurrent()) system->RemoveAgent(*this);
}

void NavAgent::OnDestroy() {
    if (auto* system = detail::NavSystem::TryCurrent()) system->RemoveAgent(*this);
}

bool NavAgent::SetDestination(const Vector3& target) {
    auto* rt = detail::NavSystem::Current().Runtime();
    if (!rt) return false;
    Vector3 onMesh;
    // The point found on the graph serves only as a test; the raw target is stored below. On
    // failure the earlier destination stays in force.
    if (!rt->NearestOrFar(target, detail::PlacementExtents(*this), NavAreas::All, onMesh)) return false;
    // Repeating the same target raises no flags, so it asks for no new path.
    const bool moved = !hasDestination_ || Distance(destination_, target) > 1e-4f;
    destination_ = target;
    hasDestination_ = true;
    if (moved) {
        destinationDirty_ = true;
        pathPending_ = true;
    }
    return true;
}

void NavAgent::ResetPath() {
    hasDestination_ = false;
    destinationDirty_ = false;
    pathPending_ = false;
    reachedEnd_ = false;
    remainingDistance_ = std::numeric_limits<float>::infinity();
    auto& system = detail::NavSystem::Current();
    // Resolve comes first because crowd_.index is usable only while it still refers to this agent.
    if (system.Resolve(*this)) system.Runtime()->crowd().resetMoveTarget(crowd_.index);
}

bool NavAgent::Warp(const Vector3& position) {
    if (!IsActiveAndEnabled()) return false;
    auto& system = detail::NavSystem::Current();
    if (!system.Place(*this, position)) return false;
    if (updatePosition) {
        transform().setPosition(simulated_);
        // Read after the move, so the agent's own write is not mistaken for one made by other
        // code.
        writtenPose_ = transform().poseVersion();
        writtenPosition_ = transform().position();
    }
    return true;
}

bool NavAgent::CalculatePath(const Vector3& target, NavPath& path) {
    path.Clear();
    NavGraph* graph = NavGraph::active();
    return graph && graph->CalculatePath(position(), target, path);
}

Vector3 NavAgent::position() const {
    return onMesh_ ? simulated_ : transform().position();
}

}  // namespace engine

ENGINE_REGISTER(engine::NavAgent) {
    type.Op("ResetPath", &engine::NavAgent::ResetPath);
}
