/*
 * Connects the graph component to the world's navigation system and to the NavMeshRuntime that
 * does the work. Awake decodes the text field into a runtime, OnEnable and OnDisable enter and
 * remove the component, and queries go through Ready to the runtime. A component without a graph
 * answers queries with false.
 */
#include "engine/nav/nav_graph.h"

#include "engine/core/base64.h"
#include "engine/data/registry.h"
#include "engine/nav/nav_system.h"

namespace engine {

NavGraph::NavGraph() = default;

NavGraph::~NavGraph() {
    if (auto* system = detail::NavSystem::TryCurrent()) system->RemoveGraph(*this);
}

NavGraph* NavGraph::active() {
    auto* system = detail::NavSystem::TryCurrent();
    return system ? system->Active() : nullptr;
}

void NavGraph::Awake() {
    if (!bytes.empty()) LoadGraphs(Base64Decode(bytes));
}

void NavGraph::OnEnable() {
    detail::NavSystem::Current().AddGraph(*this);
}

void NavGraph::OnDisable() {
    if (auto* system = detail::NavSystem::TryCurrent()) system->RemoveGraph(*this);
}

void NavGraph::LoadGraphs(std::span<const uint8_t> data) {
    if (data.empty()) {
        Clear();
        return;
    }
    // Parsed completely before the graph held so far is let go.
    auto fresh = std::make_unique<detail::NavMeshRuntime>(data);
    runtime_ = std::move(fresh);
}

void NavGraph::Clear() {
    runtime_.reset();
}

namespace {
// Null without a graph. Obstacles are synced only for the active graph, before the query, so that
// it sees their latest poses.
detail::NavMeshRuntime* Ready(NavGraph& graph) {
    if (!graph.runtime()) return nullptr;
    if (auto* system = detail::NavSystem::TryCurrent(); system && system->Active() == &graph)
        system->SyncObstacles();
    return graph.runtime();
}
}  // namespace

bool NavGraph::SamplePosition(const Vector3& point, NavHit& hit, float maxDistance, int areaMask) {
    hit = NavHit{};
    auto* rt = Ready(*this);
    return rt && rt->SamplePosition(point, hit, maxDistance, areaMask);
}

// The path is cleared first, so a caller's old corners do not survive a failure.
bool NavGraph::CalculatePath(const Vector3& from, const Vector3& to, NavPath& path, int areaMask) {
    path.Clear();
    auto* rt = Ready(*this);
    return rt && rt->CalculatePath(from, to, path, areaMask);
}

bool NavGraph::Raycast(const Vector3& from, const Vector3& to, NavHit& hit, int areaMask) {
    hit = NavHit{};
    auto* rt = Ready(*this);
    return rt && rt->Raycast(from, to, hit, areaMask);
}

// Zero for a path with fewer than two corners, as the loop starts at the second.
float NavPath::Length() const {
    float d = 0;
    for (size_t i = 1; i < corners.size(); ++i) d += Distance(corners[i - 1], corners[i]);
    return d;
}

}  // namespace engine

ENGINE_REGISTER(engine::NavGraph) {}
