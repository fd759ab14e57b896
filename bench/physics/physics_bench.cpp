// Costs of the physics step, the capsule mover, the queries and the crowd. Figures are printed,
// not asserted; the goals are 0.3 ms for the step of a busy level and 0.1 ms for 20 agents.
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>

#include "engine/core/log.h"
#include "engine/nav/nav_agent.h"
#include "engine/nav/nav_bake.h"
#include "engine/nav/nav_graph.h"
#include "engine/nav/nav_system.h"
#include "engine/physics/character_controller.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigidbody.h"
#include "engine/scene/scene.h"
#include "engine/scene/world.h"
#include "engine/time/random.h"

namespace {

using engine::GameObject;
using engine::Vector3;

engine::GameObject& Box(const char* name, const Vector3& at, const Vector3& size, bool trigger = false) {
    auto& o = GameObject::Create(name);
    o.transform().setPosition(at);
    auto& box = o.AddComponent<engine::BoxCollider>();
    box.setSize(size);
    box.setIsTrigger(trigger);
    return o;
}

// A level's worth: a floor, 100 static boxes, 20 triggers, 20 dynamic capsules and 10 kinematic
// movers that sweep back and forth through the capsules.
struct BusyLevel {
    BusyLevel() {
        engine::Log::SetConsoleEnabled(false);
        engine::Random::InitState(7);
        Box("Floor", {0, -0.5f, 0}, {60, 1, 60});
        for (int i = 0; i < 100; ++i)
            Box("Crate",
                {static_cast<float>(i % 10) * 5 - 22.5f, 0.5f, static_cast<float>(i / 10) * 5 - 22.5f},
                {1, 1, 1});
        for (int i = 0; i < 20; ++i)
            Box("Zone", {static_cast<float>(i % 5) * 8 - 16, 1, static_cast<float>(i / 5) * 8 - 12},
                {3, 2, 3}, true);
        for (int i = 0; i < 20; ++i) {
            auto& o = GameObject::Create("Racer");
            o.transform().setPosition(
                {static_cast<float>(i % 5) * 8 - 16, 1.2f, static_cast<float>(i / 5) * 8 - 12});
            o.AddComponent<engine::CapsuleCollider>();
            auto& rb = o.AddComponent<engine::Rigidbody>();
            rb.setConstraints(engine::RigidbodyConstraints::FreezeRotation);
            racers.push_back(&rb);
        }
        for (int i = 0; i < 10; ++i) {
            auto& o = Box("Mover", {0, 0.75f, static_cast<float>(i) * 4 - 18}, {2, 1.5f, 0.5f});
            o.AddComponent<engine::Rigidbody>().setIsKinematic(true);
            movers.push_back(&o);
        }
        for (int i = 0; i < 50; ++i) Step();
    }
    void Step() {
        ++steps;
        for (size_t i = 0; i < movers.size(); ++i)
            movers[i]->transform().setPosition(
                {std::sin(static_cast<float>(steps) * 0.02f + static_cast<float>(i)) * 20, 0.75f,
                 static_cast<float>(i) * 4 - 18});
        for (size_t i = 0; i < racers.size(); ++i)
            racers[i]->AddForce({std::cos(static_cast<float>(steps + i) * 0.05f) * 20, 0,
                                 std::sin(static_cast<float>(steps) * 0.03f) * 20});
        engine::PhysicsWorld::Current().Simulate(0.02f);
    }
    engine::World world;
    std::vector<engine::Rigidbody*> racers;
    std::vector<GameObject*> movers;
    long steps = 0;
};

void BM_PhysicsStep(benchmark::State& state) {
    BusyLevel level;
    for (auto _ : state) level.Step();
}
BENCHMARK(BM_PhysicsStep)->Unit(benchmark::kMicrosecond);

void BM_CapsuleMove(benchmark::State& state) {
    BusyLevel level;
    auto& o = GameObject::Create("Player");
    o.transform().setPosition({1, 0.1f, 1});
    auto& cc = o.AddComponent<engine::CharacterController>();
    cc.setCenter({0, 1, 0});
    long i = 0;
    for (auto _ : state) {
        const float t = static_cast<float>(i++) * 0.01f;
        cc.Move({std::cos(t) * 0.1f, -0.05f, std::sin(t) * 0.1f});
    }
}
BENCHMARK(BM_CapsuleMove)->Unit(benchmark::kMicrosecond);

void BM_Queries(benchmark::State& state) {
    BusyLevel level;
    long i = 0;
    for (auto _ : state) {
        const float t = static_cast<float>(i++) * 0.37f;
        const Vector3 from(std::cos(t) * 20, 1, std::sin(t) * 20);
        engine::RaycastHit hit;
        benchmark::DoNotOptimize(engine::Physics::Raycast(from, -from, hit, 40));
        benchmark::DoNotOptimize(engine::Physics::SphereCastAll(from, 0.55f, Vector3(0, 1, 0), 2).size());
        benchmark::DoNotOptimize(engine::Physics::OverlapSphere(from, 5).size());
    }
}
BENCHMARK(BM_Queries)->Unit(benchmark::kMicrosecond);

// One view ray as a guard's sight casts ninety a frame: the cost of a query's sync included.
void BM_Raycast(benchmark::State& state) {
    BusyLevel level;
    long i = 0;
    for (auto _ : state) {
        const float t = static_cast<float>(i++) * 0.07f;
        engine::RaycastHit hit;
        benchmark::DoNotOptimize(engine::Physics::Raycast({0, 1, 0}, {std::cos(t), 0, std::sin(t)}, hit, 5,
                                                          engine::Physics::AllLayers));
    }
}
BENCHMARK(BM_Raycast)->Unit(benchmark::kMicrosecond);

// A 40 x 40 floor with a few walls, and 20 agents walking between random points.
void BM_CrowdUpdate(benchmark::State& state) {
    engine::Log::SetConsoleEnabled(false);
    engine::World world;
    engine::Random::InitState(11);
    Box("Floor", {0, -0.5f, 0}, {40, 1, 40});
    for (int i = 0; i < 6; ++i)
        Box("Wall", {static_cast<float>(i) * 6 - 15, 1, static_cast<float>(i % 2) * 8 - 4}, {4, 2, 1});
    auto roots = engine::SceneManager::GetActiveScene().GetRootGameObjects();
    const auto bytes = engine::BakeNavGraph(engine::CollectNavGeometry(roots, -1), {});
    GameObject::Create("Navigation").AddComponent<engine::NavGraph>().LoadGraphs(bytes);
    std::vector<engine::NavAgent*> agents;
    auto somewhere = [] {
        return Vector3(engine::Random::Range(-18.0f, 18.0f), 0, engine::Random::Range(-18.0f, 18.0f));
    };
    for (int i = 0; i < 20; ++i) {
        auto& o = GameObject::Create("Agent");
        o.transform().setPosition(somewhere());
        auto& agent = o.AddComponent<engine::NavAgent>();
        agent.SetDestination(somewhere());
        agents.push_back(&agent);
    }
    auto& nav = engine::detail::NavSystem::Current();
    for (int i = 0; i < 20; ++i) nav.Update(0.02f);
    long frame = 0;
    for (auto _ : state) {
        // New errands now and then, as a game hands them out.
        if (++frame % 50 == 0)
            for (auto* agent : agents)
                if (agent->reachedEndOfPath()) agent->SetDestination(somewhere());
        nav.Update(0.02f);
    }
}
BENCHMARK(BM_CrowdUpdate)->Unit(benchmark::kMicrosecond);

}  // namespace
