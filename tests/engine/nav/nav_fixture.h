#pragma once
// Builds walkable scenes from boxes, bakes them and loads the graph, all in the test's world.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/nav/nav_agent.h"
#include "engine/nav/nav_bake.h"
#include "engine/nav/nav_graph.h"
#include "engine/nav/nav_obstacle.h"
#include "engine/physics/collider.h"
#include "engine/scene/scene.h"
#include "tests/support/world_fixture.h"

namespace stash::testing {

class NavTest : public WorldTest {
  public:
    engine::GameObject& Box(const std::string& name, const engine::Vector3& position,
                            const engine::Vector3& size) {
        auto& o = Make(name);
        o.transform().setPosition(position);
        o.AddComponent<engine::BoxCollider>().setSize(size);
        return o;
    }
    // A floor whose top is at y = 0.
    engine::GameObject& Floor(const std::string& name, float x, float z, float width, float depth) {
        return Box(name, {x, -0.5f, z}, {width, 1, depth});
    }

    std::vector<uint8_t> Bake(const engine::NavBakeSettings& settings = {}) {
        auto roots = engine::SceneManager::GetActiveScene().GetRootGameObjects();
        return engine::BakeNavGraph(engine::CollectNavGeometry(roots, settings.walkableLayers), settings);
    }

    // Bakes every collider of the scene so far into the scene's graph.
    engine::NavGraph& BakeGraph(const engine::NavBakeSettings& settings = {}) {
        const auto bytes = Bake(settings);
        auto& o = Make("Navigation");
        auto& graph = o.AddComponent<engine::NavGraph>();
        graph.LoadGraphs(bytes);
        return graph;
    }

    engine::NavAgent& Agent(const std::string& name, const engine::Vector3& at) {
        auto& o = Make(name);
        o.transform().setPosition(at);
        return o.AddComponent<engine::NavAgent>();
    }

    static float Flat(const engine::Vector3& a, const engine::Vector3& b) {
        return engine::Magnitude(engine::Vector2(a.x - b.x, a.z - b.z));
    }
};

}  // namespace stash::testing
