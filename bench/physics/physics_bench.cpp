// Costs of the physics step, the capsule mover, the queries, the crowd and path queries. Figures
// are printed, not asserted, each beside a baseline timed in the same run: the simulation's own
// share of a step, Bullet's own ray test, the smallest scale of a scaled benchmark. Goals: the
// engine's share of a step at most 10 %, a ray against the mission level at most 0.3 us.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <memory>
#include <string>

#include "app/runner.h"
#include "common/baseline.h"
#include "engine/core/log.h"
#include "engine/nav/nav_agent.h"
#include "engine/nav/nav_bake.h"
#include "engine/nav/nav_graph.h"
#include "engine/nav/nav_system.h"
#include "engine/physics/character_controller.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics.h"
#include "engine/physics/physics_scene.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigidbody.h"
#include "engine/scene/scene.h"
#include "engine/scene/world.h"
#include "engine/time/random.h"
#include "game/mission/level_controller.h"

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

// A level's worth per tile: a floor, 100 static boxes, 20 triggers, 20 dynamic capsules and 10
// kinematic movers that sweep back and forth through the capsules (30 bodies), walled in so that
// nothing falls off. Tiles stand in a row, 60 m apart.
struct BusyLevel {
    explicit BusyLevel(int tiles = 1) {
        engine::Log::SetConsoleEnabled(false);
        engine::Random::InitState(7);
        for (int t = 0; t < tiles; ++t) {
            const float x0 = static_cast<float>(t) * 60;
            Box("Floor", {x0, -0.5f, 0}, {60, 1, 60});
            for (float side : {-30.5f, 30.5f}) {
                Box("Wall", {x0 + side, 2, 0}, {1, 4, 62});
                Box("Wall", {x0, 2, side}, {62, 4, 1});
            }
            for (int i = 0; i < 100; ++i)
                Box("Crate",
                    {x0 + static_cast<float>(i % 10) * 5 - 22.5f, 0.5f,
                     static_cast<float>(i / 10) * 5 - 22.5f},
                    {1, 1, 1});
            for (int i = 0; i < 20; ++i)
                Box("Zone", {x0 + static_cast<float>(i % 5) * 8 - 16, 1, static_cast<float>(i / 5) * 8 - 12},
                    {3, 2, 3}, true);
            for (int i = 0; i < 20; ++i) {
                auto& o = GameObject::Create("Racer");
                o.transform().setPosition(
                    {x0 + static_cast<float>(i % 5) * 8 - 16, 1.2f, static_cast<float>(i / 5) * 8 - 12});
                o.AddComponent<engine::CapsuleCollider>();
                auto& rb = o.AddComponent<engine::Rigidbody>();
                rb.setConstraints(engine::RigidbodyConstraints::FreezeRotation);
                racers.push_back(&rb);
            }
            for (int i = 0; i < 10; ++i) {
                auto& o = Box("Mover", {x0, 0.75f, static_cast<float>(i) * 4 - 18}, {2, 1.5f, 0.5f});
                o.AddComponent<engine::Rigidbody>().setIsKinematic(true);
                movers.push_back(&o);
                moverX.push_back(x0);
            }
        }
        for (int i = 0; i < 50; ++i) Step();
        engine::PhysicsWorld::Current().ResetStepTimes();
    }
    void Step() {
        ++steps;
        for (size_t i = 0; i < movers.size(); ++i)
            movers[i]->transform().setPosition(
                {moverX[i] + std::sin(static_cast<float>(steps) * 0.02f + static_cast<float>(i % 10)) * 20,
                 0.75f, static_cast<float>(i % 10) * 4 - 18});
        for (size_t i = 0; i < racers.size(); ++i)
            racers[i]->AddForce({std::cos(static_cast<float>(steps + static_cast<long>(i)) * 0.05f) * 20, 0,
                                 std::sin(static_cast<float>(steps) * 0.03f) * 20});
        engine::PhysicsWorld::Current().Simulate(0.02f);
    }
    // Share of the racers still on the floor.
    double OnFloor() const {
        int n = 0;
        for (auto* rb : racers) n += rb->transform().position().y > 0 ? 1 : 0;
        return racers.empty() ? 1 : double(n) / double(racers.size());
    }
    engine::World world;
    std::vector<engine::Rigidbody*> racers;
    std::vector<GameObject*> movers;
    std::vector<float> moverX;
    long steps = 0;
};

// Steps per freshly built level: few enough that every racer is still on its floor.
constexpr int kStepsPerLevel = 300;

// The step times of the current world, added up over the scenes a benchmark goes through.
struct StepTotals {
    double totalSeconds = 0, simulationSeconds = 0;
    long long steps = 0;
    void Add(const engine::PhysicsWorld::StepTimes& t) {
        totalSeconds += t.totalSeconds;
        simulationSeconds += t.simulationSeconds;
        steps += t.steps;
    }
    // Sets the step's cost against the simulation's own and the engine's share; returns the step's ns.
    double Report(benchmark::State& state) const {
        const double stepNs = steps ? totalSeconds * 1e9 / double(steps) : 0;
        const double simulationNs = steps ? simulationSeconds * 1e9 / double(steps) : 0;
        bench::Ratio(state, "x_simulation", stepNs, simulationNs);
        state.counters["engine_share"] = stepNs > 0 ? 1 - simulationNs / stepNs : 0;
        return stepNs;
    }
};

// Runs `step` once per iteration on a scene from `make`, made afresh every `perScene` steps while
// the clock is paused, so that every measured step runs on a scene as built; `leaving` sees each
// scene before it goes.
template <class Make, class Step, class Leaving>
StepTotals StepsOnFreshScenes(benchmark::State& state, int perScene, Make make, Step step, Leaving leaving) {
    auto scene = make();
    StepTotals totals;
    int done = 0;
    auto bank = [&] {
        totals.Add(engine::PhysicsWorld::Current().stepTimes());
        leaving(*scene);
    };
    for (auto _ : state) {
        if (done == perScene) {
            state.PauseTiming();
            bank();
            scene.reset();
            scene = make();
            done = 0;
            state.ResumeTiming();
        }
        step(*scene);
        ++done;
    }
    bank();
    return totals;
}

// The busy level at 30, 300 and 3,000 bodies, a fresh one every few hundred steps.
void BM_PhysicsStep(benchmark::State& state) {
    const int tiles = static_cast<int>(state.range(0)) / 30;
    double lowestOnFloor = 1;
    const StepTotals totals = StepsOnFreshScenes(
        state, kStepsPerLevel, [tiles] { return std::make_unique<BusyLevel>(tiles); },
        [](BusyLevel& level) { level.Step(); },
        [&](const BusyLevel& level) { lowestOnFloor = std::min(lowestOnFloor, level.OnFloor()); });
    const double stepNs = totals.Report(state);
    state.counters["ns_per_body"] = stepNs / double(tiles * 30);
    state.counters["bodies"] = tiles * 30;
    state.counters["on_floor"] = lowestOnFloor;
}
BENCHMARK(BM_PhysicsStep)->Arg(30)->Arg(300)->Arg(3000)->Unit(benchmark::kMicrosecond);

// A pile of boxes dropped on a floor, 30, 300 or 3,000 of them; a fresh pile every 100 steps, so
// that the figure is of a pile settling, not of one asleep.
struct Pile {
    explicit Pile(int count) {
        engine::Log::SetConsoleEnabled(false);
        const int side = static_cast<int>(std::ceil(std::sqrt(count / 3.0)));
        const float extent = static_cast<float>(side) * 1.5f + 10;
        Box("Floor", {0, -0.5f, 0}, {extent, 1, extent});
        for (int i = 0; i < count; ++i) {
            const int layer = i / (side * side), cell = i % (side * side);
            auto& o = Box("Crate",
                          {static_cast<float>(cell % side) * 1.5f - extent / 2 + 5, 0.6f + layer * 1.2f,
                           static_cast<float>(cell / side) * 1.5f - extent / 2 + 5},
                          {1, 1, 1});
            o.transform().setRotation(engine::Euler(0, static_cast<float>(i % 7) * 11, 0));
            o.AddComponent<engine::Rigidbody>();
        }
        engine::PhysicsWorld::Current().ResetStepTimes();
    }
    engine::World world;
};

void BM_BoxPile(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    const StepTotals totals = StepsOnFreshScenes(
        state, 100, [count] { return std::make_unique<Pile>(count); },
        [](Pile&) { engine::PhysicsWorld::Current().Simulate(0.02f); }, [](const Pile&) {});
    state.counters["ns_per_body"] = totals.Report(state) / count;
}
BENCHMARK(BM_BoxPile)->Arg(30)->Arg(300)->Arg(3000)->Unit(benchmark::kMicrosecond);

// The mission scene as played headless: the physics steps of its frames, the engine's share of
// them (its receivers are the game's own behaviours).
struct Mission {
    // `level` 0: the one a fresh data folder starts with.
    explicit Mission(int level = 0) {
        engine::Log::SetConsoleEnabled(false);
        data = std::filesystem::temp_directory_path() / ("stash-physics-bench-" + std::to_string(::getpid()));
        stash::RunOptions run;
        run.scene = "mission";
        run.contentDir = STASH_CONTENT_DIR;
        run.dataDir = data;
        run.fixedDelta = 0.02f;
        session = std::make_unique<stash::GameSession>(run);
        if (level > 0) game::LevelController::OverrideCurrentPrefsIndex(level);
        for (int i = 0; i < 30; ++i) session->Tick(0.02f);  // the level is in place
    }
    ~Mission() {
        session.reset();
        std::error_code ec;
        std::filesystem::remove_all(data, ec);
    }
    std::filesystem::path data;
    std::unique_ptr<stash::GameSession> session;
};

void BM_MissionPhysicsStep(benchmark::State& state) {
    Mission mission;
    auto& physics = engine::PhysicsWorld::Current();
    physics.ResetStepTimes();
    for (auto _ : state) physics.Simulate(0.02f);
    StepTotals totals;
    totals.Add(physics.stepTimes());
    totals.Report(state);
}
BENCHMARK(BM_MissionPhysicsStep)->Unit(benchmark::kMicrosecond);

// The mission scene's level 4, the player idle at its start (0) or standing against the door
// leaf (1): its physics step, and its whole frame, with capsule touches on, against the same with
// them off, in alternating rounds of the same run (this thread's processor time).
void BM_MissionStepCapsuleTouches(benchmark::State& state) {
    Mission mission(4);
    auto& touches = engine::PhysicsWorld::Current().scene().capsuleTouches;
    GameObject* player = GameObject::FindWithTag("Player");
    if (player && state.range(0) == 1) player->transform().setPosition({-0.1f, 0.02f, 1.5f});
    constexpr int kSteps = 200, kFrames = 20;
    double stepMs[2] = {0, 0}, frameMs[2] = {0, 0};
    for (auto _ : state)
        for (const int on : {0, 1}) {
            touches = on == 1;
            double start = bench::ThreadMs();
            for (int i = 0; i < kSteps; ++i) engine::PhysicsWorld::Current().Simulate(0.02f);
            stepMs[on] += bench::ThreadMs() - start;
            start = bench::ThreadMs();
            for (int i = 0; i < kFrames; ++i) mission.session->Tick(0.02f);
            frameMs[on] += bench::ThreadMs() - start;
        }
    touches = true;
    const double n = static_cast<double>(state.iterations());
    bench::Ratio(state, "x_step_without_touches", stepMs[1] * 1e6 / (n * kSteps),
                 stepMs[0] * 1e6 / (n * kSteps));
    state.counters["x_frame_without_touches"] = frameMs[0] > 0 ? frameMs[1] / frameMs[0] : 0;
    state.counters["frame_ns"] = frameMs[1] * 1e6 / (n * kFrames);
    state.counters["frame_baseline_ns"] = frameMs[0] * 1e6 / (n * kFrames);
}
BENCHMARK(BM_MissionStepCapsuleTouches)->Arg(0)->Arg(1)->Iterations(30)->Unit(benchmark::kMillisecond);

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

// Bullet's own closest-hit ray over the same world: what a ray costs without the engine.
double BulletRayNs(const Vector3& origin, float length, int fan) {
    auto& world = engine::PhysicsWorld::Current().scene().world();
    long i = 0;
    return bench::NanosPerCall([&] {
        const float a = static_cast<float>(i++ % fan) * 6.2831853f / static_cast<float>(fan);
        const btVector3 from(origin.x, origin.y, origin.z);
        const btVector3 to = from + btVector3(std::cos(a), 0, std::sin(a)) * length;
        btCollisionWorld::ClosestRayResultCallback hit(from, to);
        world.rayTest(from, to, hit);
        benchmark::DoNotOptimize(hit.m_closestHitFraction);
    });
}

// A fan of view rays as a guard's sight casts them, against the level as it stands (nothing moves
// between the rays of one fan).
void RayFan(benchmark::State& state, const Vector3& origin, float length) {
    constexpr int kFan = 91;
    long i = 0;
    bench::LoopTimer timer;
    for (auto _ : state) {
        const float a = static_cast<float>(i++ % kFan) * 6.2831853f / kFan;
        engine::RaycastHit hit;
        benchmark::DoNotOptimize(engine::Physics::Raycast(origin, {std::cos(a), 0, std::sin(a)}, hit, length,
                                                          engine::Physics::AllLayers));
    }
    const double ours = timer.NanosPer(state);
    bench::Ratio(state, "x_bullet_ray", ours, BulletRayNs(origin, length, kFan));
}

void BM_Raycast(benchmark::State& state) {
    BusyLevel level;
    RayFan(state, {0, 1, 0}, 5);
}
BENCHMARK(BM_Raycast)->Unit(benchmark::kMicrosecond);

void BM_MissionRaycast(benchmark::State& state) {
    Mission mission;
    const GameObject* player = GameObject::FindWithTag("Player");
    const Vector3 at = player ? player->transform().position() + Vector3(0, 1, 0) : Vector3(0, 1, 0);
    RayFan(state, at, 12);
}
BENCHMARK(BM_MissionRaycast)->Unit(benchmark::kMicrosecond);

// A floor `size` metres across with a few walls, baked.
struct NavFloor {
    explicit NavFloor(float size) {
        engine::Log::SetConsoleEnabled(false);
        engine::Random::InitState(11);
        Box("Floor", {0, -0.5f, 0}, {size, 1, size});
        const int walls = static_cast<int>(size * size / 250);
        for (int i = 0; i < walls; ++i)
            Box("Wall",
                {engine::Random::Range(-size / 2 + 3, size / 2 - 3), 1,
                 engine::Random::Range(-size / 2 + 3, size / 2 - 3)},
                {4, 2, 1});
        auto roots = engine::SceneManager::GetActiveScene().GetRootGameObjects();
        const auto bytes = engine::BakeNavGraph(engine::CollectNavGeometry(roots, -1), {});
        graph = &GameObject::Create("Navigation").AddComponent<engine::NavGraph>();
        graph->LoadGraphs(bytes);
        half = size / 2 - 2;
    }
    Vector3 Somewhere() const {
        return {engine::Random::Range(-half, half), 0, engine::Random::Range(-half, half)};
    }
    engine::World world;
    engine::NavGraph* graph = nullptr;
    float half = 0;
};

// The names a scaled figure is printed under: the ratio, ours and the smallest scale's.
struct ScaledNames {
    const char* ratio;
    const char* ours;
    const char* smallest;
};
void ScaledRatio(benchmark::State& state, const ScaledNames& names, double ours, double smallest) {
    state.counters[names.ratio] = smallest > 0 ? ours / smallest : 0;
    state.counters[names.ours] = ours;
    state.counters[names.smallest] = smallest;
}

// A crowd of 20, 200 or 256 agents walking between random points on a 40 m floor; the figure per
// agent, against the per-agent cost of 20 agents timed in the same run.
double CrowdNsPerAgent(int count, benchmark::State* state) {
    NavFloor floor(40);
    std::vector<engine::NavAgent*> agents;
    for (int i = 0; i < count; ++i) {
        auto& o = GameObject::Create("Agent");
        o.transform().setPosition(floor.Somewhere());
        auto& agent = o.AddComponent<engine::NavAgent>();
        agent.SetDestination(floor.Somewhere());
        agents.push_back(&agent);
    }
    auto& nav = engine::detail::NavSystem::Current();
    for (int i = 0; i < 20; ++i) nav.Update(0.02f);
    long frame = 0;
    auto tick = [&] {
        // New errands now and then, as a game hands them out.
        if (++frame % 50 == 0)
            for (auto* agent : agents)
                if (agent->reachedEndOfPath()) agent->SetDestination(floor.Somewhere());
        nav.Update(0.02f);
    };
    return bench::NanosPerCall(state, tick) / count;
}

void BM_CrowdUpdate(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    const double ours = CrowdNsPerAgent(count, &state);
    ScaledRatio(state, {"x_per_agent_of_20", "ns_per_agent", "ns_per_agent_of_20"}, ours,
                CrowdNsPerAgent(20, nullptr));
}
BENCHMARK(BM_CrowdUpdate)->Arg(20)->Arg(200)->Arg(256)->Unit(benchmark::kMicrosecond);

// A path between random points of a floor 40, 126 or 400 m across, against the same query on the
// 40 m floor timed in the same run.
double PathNs(float size, benchmark::State* state) {
    NavFloor floor(size);
    engine::NavPath path;
    auto query = [&] {
        benchmark::DoNotOptimize(floor.graph->CalculatePath(floor.Somewhere(), floor.Somewhere(), path));
    };
    return bench::NanosPerCall(state, query);
}

void BM_PathQuery(benchmark::State& state) {
    const float size = static_cast<float>(state.range(0));
    const double ours = PathNs(size, &state);
    ScaledRatio(state, {"x_of_40m", "ns", "ns_40m"}, ours, PathNs(40, nullptr));
}
BENCHMARK(BM_PathQuery)->Arg(40)->Arg(126)->Arg(400)->Unit(benchmark::kMicrosecond);

}  // namespace
