#pragma once
// Private to engine/nav: the world's navigation system. It keeps the graphs, agents and
// obstacles, and once a frame (before Update) cuts the obstacles into the active graph and
// advances the crowd.
#include <vector>

#include "engine/nav/nav_agent.h"
#include "engine/nav/nav_graph.h"
#include "engine/nav/nav_obstacle.h"
#include "engine/nav/nav_runtime.h"
#include "engine/scene/world.h"

namespace engine::detail {

class NavSystem : public Subsystem {
  public:
    static NavSystem& Current();     // created on first use
    static NavSystem* TryCurrent();  // nullptr when none was created

    int Order() const override { return -50; }
    void PreUpdate() override;
    void Update(float dt);

    void AddGraph(NavGraph& graph);
    void RemoveGraph(NavGraph& graph);
    NavGraph* Active() const { return graphs_.empty() ? nullptr : graphs_.front(); }
    NavMeshRuntime* Runtime() const;

    void AddAgent(NavAgent& agent);
    void RemoveAgent(NavAgent& agent);
    bool Place(NavAgent& agent, const Vector3& at);
    const dtCrowdAgent* Resolve(const NavAgent& agent) const;

    void AddObstacle(NavObstacle& obstacle);
    void RemoveObstacle(NavObstacle& obstacle);
    // Brings the active graph's cuts up to date with the obstacles; queries call it first.
    void SyncObstacles();

  private:
    dtCrowdAgentParams ParamsOf(const NavAgent& agent) const;
    void Unplace(NavAgent& agent);
    void Uncut(NavObstacle& obstacle);
    void ReadBack(NavAgent& agent, const dtCrowdAgent& crowdAgent, float dt);

    std::vector<NavGraph*> graphs_;
    std::vector<NavAgent*> agents_;
    std::vector<NavObstacle*> obstacles_;
};

// Where an agent looks for the graph around a point.
inline Vector3 PlacementExtents(const NavAgent& agent) {
    return {std::max(1.0f, agent.radius * 2), std::max(2.0f, agent.height), std::max(1.0f, agent.radius * 2)};
}

}  // namespace engine::detail
