/*
 * Answers path queries by warping the agent to a walkable point found near the start and
 * calculating from there, so a query can move the agent.
 */
#include "game/core/path_probe.h"

#include "engine/data/registry.h"
#include "engine/nav/nav_graph.h"

namespace game {

void PathProbe::Awake() {
    if (!agent) agent = GetComponent<engine::NavAgent>();
}

engine::NavPath PathProbe::GetPath(const engine::Vector3& from, const engine::Vector3& to) {
    engine::NavPath path;
    engine::NavGraph* graph = engine::NavGraph::active();
    if (!agent || !graph) return path;
    engine::NavHit hit;
    // When this or another step before the calculation fails, the caller gets a
    // default-constructed path.
    if (!graph->SamplePosition(from, hit, kStartReach, engine::NavAreas::Walkable)) return path;
    if (agent->Warp(hit.position)) agent->CalculatePath(to, path);
    return path;
}

ENGINE_REGISTER(PathProbe) {}

}  // namespace game
