// Costs of the guards: a mission frame of the third level with its two guards and with 10 and 32,
// a frame of the second level with 10 and 16 guards patrolling their splines and chasing a carrier,
// one default fan rebuild, 50 bullets in flight and a pool's Get with a free element; and of the
// player's two highlights. Each figure is printed against a baseline measured in the same run: the
// same frame without the guards (or without the bullets, or without the highlights), 91 plain rays
// for the fan, a plain scan of the pool's elements for Get, the target sources' own GetTarget for a
// highlight's frame step.
#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/runner.h"
#include "common/allocation_count.h"
#include "common/baseline.h"
#include "common/mission_run.h"
#include "engine/behaviour/tree_document.h"
#include "engine/core/log.h"
#include "engine/data/document.h"
#include "engine/data/resources.h"
#include "engine/path/spline_mover.h"
#include "engine/path/waypoint_path.h"
#include "engine/physics/physics.h"
#include "engine/physics/rigidbody.h"
#include "engine/scene/world.h"
#include "game/core/pool.h"
#include "game/mission/game_controller.h"
#include "game/mission/level_controller.h"
#include "game/mission/objects_selector.h"
#include "game/world/ai/character_ai.h"
#include "game/world/ai/shooter.h"
#include "game/world/ai/spline_move_controller.h"
#include "game/world/holding/holdable_object.h"
#include "game/world/holding/holder.h"

namespace game {
class Pebble : public engine::Behaviour {};
}  // namespace game

namespace {

using Clock = std::chrono::steady_clock;
constexpr float kDt = 0.02f;

double MillisecondsPerFrame(stash::GameSession& session, int frames) {
    const auto start = Clock::now();
    for (int i = 0; i < frames; ++i) session.Tick(kDt);
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count() / frames;
}

// Places on the floor of the third level (18 x 18), off its inner walls.
engine::Vector3 GuardPlace(int i) {
    const float x = -7.5f + 3.0f * static_cast<float>(i % 6);
    const float z = -7.0f + 2.6f * static_cast<float>((i / 6) % 6);
    return {x + 0.7f * static_cast<float>(i / 36), 0, z};
}

// The mission scene playing level 3 on a fresh data folder of its own, `frames` frames in.
class LevelThree {
  public:
    LevelThree(const std::string& folder, int frames)
        : data_(std::filesystem::temp_directory_path() / folder), session_(FreshRun(data_)) {
        game::LevelController::OverrideCurrentPrefsIndex(3);
        for (int i = 0; i < frames; ++i) session_.Tick(kDt);
    }
    ~LevelThree() { std::filesystem::remove_all(data_); }
    stash::GameSession& session() { return session_; }

  private:
    static stash::RunOptions FreshRun(const std::filesystem::path& data) {
        std::filesystem::remove_all(data);
        return bench::MissionRun(data, kDt);
    }
    std::filesystem::path data_;
    stash::GameSession session_;
};

// A mission frame of level 3 with `guards` guards (0: the level's own two), fans redrawn every
// frame, against the same frame with every guard switched off.
void BM_MissionFrameWithGuards(benchmark::State& state) {
    engine::Log::SetConsoleEnabled(false);
    {
        LevelThree levelThree("stash-world-bench", 10);
        stash::GameSession& session = levelThree.session();
        auto level = engine::FindObjectOfType<game::Level>();
        std::vector<engine::GameObject*> guards;
        for (game::CharacterAI* ai : engine::FindObjectsOfType<game::CharacterAI>())
            guards.push_back(&ai->gameObject());
        const int wanted = static_cast<int>(state.range(0));
        auto prefab = engine::Resources::Load<engine::Prefab>("Characters/Guard");
        for (int i = static_cast<int>(guards.size()); i < wanted; ++i)
            guards.push_back(&engine::Instantiate(*prefab, GuardPlace(i), engine::Euler(0, 45.0f * i, 0),
                                                  level ? &level->transform() : nullptr));
        for (int i = 0; i < 30; ++i) session.Tick(kDt);
        for (auto* g : guards) g->SetActive(false);
        const double baseline = MillisecondsPerFrame(session, 200);
        for (auto* g : guards) g->SetActive(true);
        session.Tick(kDt);
        double total = 0;
        for (auto _ : state) {
            const auto start = Clock::now();
            session.Tick(kDt);
            total += std::chrono::duration<double, std::milli>(Clock::now() - start).count();
        }
        const double frame = total / static_cast<double>(state.iterations());
        state.counters["guards"] = static_cast<double>(guards.size());
        state.counters["frame_ms"] = frame;
        state.counters["baseline_ms"] = baseline;
        state.counters["ratio"] = frame / baseline;
        state.counters["guards_ms"] = frame - baseline;
    }
}
BENCHMARK(BM_MissionFrameWithGuards)
    ->Arg(0)
    ->Arg(10)
    ->Arg(32)
    ->Iterations(300)
    ->Unit(benchmark::kMillisecond);

// A guard of the "Patrol" tree walking a 2 x 2 loop from `at`, its node events on.
engine::GameObject& PatrollingGuard(const engine::Prefab& prefab, const engine::Vector3& at, int i,
                                    engine::Transform* parent) {
    auto& pathObject = parent ? engine::GameObject::Create("Patrol Path", *parent)
                              : engine::GameObject::Create("Patrol Path");
    auto& path = pathObject.AddComponent<engine::WaypointPath>();
    for (const engine::Vector3& corner : {engine::Vector3{0, 0, 0}, {2, 0, 0}, {2, 0, 2}, {0, 0, 2}})
        engine::GameObject::Create("W", pathObject.transform()).transform().setPosition(at + corner);
    engine::GameObject& g = engine::Instantiate(prefab, at, engine::Euler(0, 90.0f * i, 0), parent);
    g.GetComponent<engine::BehaviourTree>()->tree =
        engine::Resources::Load<engine::TreeDocument>("Behaviours/Patrol");
    auto& mover = g.AddComponent<engine::SplineMover>();
    mover.path = &path;
    mover.loopMode = engine::LoopMode::Loop;
    mover.speed = 1.5f;
    auto& controller = g.AddComponent<game::SplineMoveController>();
    controller.spMove = &mover;
    controller.characterAI = g.GetComponent<game::CharacterAI>();
    controller.splineEvents.push_back(
        {1, engine::Resources::Load<game::SplineNodeSettings>("SplineNodes/LookAround")});
    controller.splineEvents.push_back(
        {3, engine::Resources::Load<game::SplineNodeSettings>("SplineNodes/EverySecondPass")});
    controller.Init();
    controller.setEnabled(false);
    return g;
}

// A mission frame of level 2 with `guards` guards patrolling loops on its floor; the player,
// carrying a ball in the middle of the room, is seen and chased by the nearer ones. Against the
// same frame with every guard switched off.
void BM_MissionFrameWithPatrols(benchmark::State& state) {
    engine::Log::SetConsoleEnabled(false);
    const auto data = std::filesystem::temp_directory_path() / "stash-world-bench-patrols";
    std::filesystem::remove_all(data);
    stash::RunOptions run;
    run.scene = "mission";
    run.contentDir = STASH_CONTENT_DIR;
    run.dataDir = data;
    run.fixedDelta = kDt;
    {
        stash::GameSession session(run);
        game::LevelController::OverrideCurrentPrefsIndex(2);
        for (int i = 0; i < 10; ++i) session.Tick(kDt);
        auto level = engine::FindObjectOfType<game::Level>();
        std::vector<engine::GameObject*> guards;
        for (game::CharacterAI* ai : engine::FindObjectsOfType<game::CharacterAI>())
            guards.push_back(&ai->gameObject());
        auto prefab = engine::Resources::Load<engine::Prefab>("Characters/Guard");
        const int wanted = static_cast<int>(state.range(0));
        for (int i = 0; i < wanted; ++i) {
            const float x = -7.0f + 3.0f * static_cast<float>(i % 5);
            const float z = -6.5f + 3.2f * static_cast<float>(i / 5);
            guards.push_back(&PatrollingGuard(*prefab, {x, 0, z}, i, level ? &level->transform() : nullptr));
        }
        for (game::Character* c : engine::FindObjectsOfType<game::Character>()) {
            if (c->GetControlType() != game::Character::ControlType::player) continue;
            c->transform().setPosition({0, 0, -4});
            for (game::HoldableObject* o : engine::FindObjectsOfType<game::HoldableObject>())
                if (!o->IsMission() && c->GetHolder()) {
                    c->GetHolder()->PerformHold(o);
                    break;
                }
        }
        for (int i = 0; i < 30; ++i) session.Tick(kDt);
        for (auto* g : guards) g->SetActive(false);
        const double baseline = MillisecondsPerFrame(session, 200);
        for (auto* g : guards) g->SetActive(true);
        session.Tick(kDt);
        int chasing = 0;
        double total = 0;
        for (auto _ : state) {
            const auto start = Clock::now();
            session.Tick(kDt);
            total += std::chrono::duration<double, std::milli>(Clock::now() - start).count();
        }
        for (game::CharacterAI* ai : engine::FindObjectsOfType<game::CharacterAI>())
            chasing += ai->ShowsChasing() ? 1 : 0;
        const double frame = total / static_cast<double>(state.iterations());
        state.counters["guards"] = static_cast<double>(guards.size());
        state.counters["chasing_at_end"] = chasing;
        state.counters["frame_ms"] = frame;
        state.counters["baseline_ms"] = baseline;
        state.counters["ratio"] = frame / baseline;
        state.counters["guards_ms"] = frame - baseline;
    }
    std::filesystem::remove_all(data);
}
BENCHMARK(BM_MissionFrameWithPatrols)
    ->Arg(0)
    ->Arg(10)
    ->Arg(16)
    ->Iterations(300)
    ->Unit(benchmark::kMillisecond);

// A mission frame of level 3 with the player's two highlights, against the same frame with both
// switched off.
void BM_MissionFrameWithSelectors(benchmark::State& state) {
    engine::Log::SetConsoleEnabled(false);
    {
        LevelThree level("stash-world-bench-selectors", 40);
        stash::GameSession& session = level.session();
        const auto selectors = engine::FindObjectsOfType<game::ObjectsSelector>();
        auto enable = [&](bool on) {
            for (auto* s : selectors) s->setEnabled(on);
        };
        // Alternating runs of 100 frames, so that a busy machine weighs on both sides alike.
        double with = 0, without = 0;
        int runs = 0;
        for (auto _ : state) {
            enable(false);
            without += MillisecondsPerFrame(session, 100);
            enable(true);
            with += MillisecondsPerFrame(session, 100);
            ++runs;
        }
        state.counters["selectors"] = static_cast<double>(selectors.size());
        state.counters["frame_ms"] = with / runs;
        state.counters["baseline_ms"] = without / runs;
        state.counters["ratio"] = with / without;
        state.counters["selectors_us"] = (with - without) / runs * 1000;
        // The frame figure drowns in the frame's own noise; the two frame steps alone, against
        // their sources' GetTarget alone.
        enable(true);
        state.counters["steps_ns"] = bench::NanosPerCall([&] {
            for (auto* s : selectors) s->Update();
        });
        state.counters["sources_ns"] = bench::NanosPerCall([&] {
            for (auto* s : selectors) benchmark::DoNotOptimize(s->SeeHoldable()->GetTarget());
        });
    }
}
BENCHMARK(BM_MissionFrameWithSelectors)->Iterations(10)->Unit(benchmark::kMillisecond);

// A highlight's frame step while its target stays the same (a crate of level 3), allocations and
// material writes counted, against the source's GetTarget alone.
void BM_SelectorUnchangedTarget(benchmark::State& state) {
    engine::Log::SetConsoleEnabled(false);
    {
        LevelThree level("stash-world-bench-selector", 10);
        game::ObjectsSelector* selector = engine::FindObjectOfType<game::ObjectsSelector>();
        game::HoldableObject* crate = nullptr;
        for (auto* h : engine::FindObjectsOfType<game::HoldableObject>())
            if (!h->IsMission() && !h->Renderers().empty()) crate = h;
        if (!selector || !crate) {
            state.SkipWithError("no selector or no crate in level 3");
            return;
        }
        // A source that keeps naming the crate.
        struct Fixed : game::IHoldableTargetSource {
            game::HoldableObject* target;
            game::HoldableObject* GetTarget() override { return target; }
        } fixed;
        fixed.target = crate;
        selector->SetNowSeeHoldable(crate);
        engine::Material& copy = *crate->Renderers().front()->materials().front();
        const double baseline = bench::NanosPerCall([&] { benchmark::DoNotOptimize(fixed.GetTarget()); });
        const uint64_t version = copy.version();
        const long long before = AllocationCount();
        const auto t0 = Clock::now();
        for (auto _ : state) selector->SetNowSeeHoldable(fixed.GetTarget());
        const double step = std::chrono::duration<double, std::nano>(Clock::now() - t0).count() /
                            static_cast<double>(state.iterations());
        state.counters["allocations_per_step"] =
            double(AllocationCount() - before) / double(std::max<int64_t>(1, state.iterations()));
        state.counters["material_writes"] = static_cast<double>(copy.version() - version);
        state.counters["step_ns"] = step;
        state.counters["get_target_ns"] = baseline;
        state.counters["ratio"] = step / baseline;
    }
}
BENCHMARK(BM_SelectorUnchangedTarget);

// A world of the guard's cone in a walled room, for the fan and the bullets.
struct Room {
    engine::World world;
    Room() {
        for (int side = 0; side < 4; ++side) {
            auto& wall = engine::GameObject::Create("Wall");
            wall.setLayer(9);
            const float a = 1.5707964f * static_cast<float>(side);
            wall.transform().setPosition({4 * std::sin(a), 1, 4 * std::cos(a)});
            wall.transform().setRotation(engine::Euler(0, 90.0f * side, 0));
            wall.AddComponent<engine::BoxCollider>().setSize({6, 2, 0.5f});
        }
    }
};

// One rebuild of the default fan (91 rays, a wall cutting it), against 91 plain rays.
void BM_FanRebuild(benchmark::State& state) {
    engine::Log::SetConsoleEnabled(false);
    Room room;
    auto& cone = engine::GameObject::Create("Cone");
    auto& filter = cone.AddComponent<engine::MeshFilter>();
    cone.AddComponent<engine::MeshRenderer>();
    auto& fov = cone.AddComponent<game::FieldOfViewVisualization>();
    fov.obstacleMask = 1 << 9;
    fov.viewMeshFilter = &filter;
    cone.transform().setRotation(engine::Euler(0, 20, 0));
    room.world.Tick(kDt);  // Start makes the mesh
    const int rays = 91;
    const auto start = Clock::now();
    const int baselineRuns = 2000;
    for (int run = 0; run < baselineRuns; ++run)
        for (int i = 0; i < rays; ++i) {
            engine::RaycastHit hit;
            const float a = (static_cast<float>(i) - 45) * 0.017453292f;
            benchmark::DoNotOptimize(
                engine::Physics::Raycast({0, 0, 0}, {std::sin(a), 0, std::cos(a)}, hit, 5, 1 << 9));
        }
    const double baseline =
        std::chrono::duration<double, std::micro>(Clock::now() - start).count() / baselineRuns;
    double total = 0;
    for (auto _ : state) {
        const auto t0 = Clock::now();
        fov.DrawFieldOfView();
        total += std::chrono::duration<double, std::micro>(Clock::now() - t0).count();
    }
    const double rebuild = total / static_cast<double>(state.iterations());
    state.counters["rebuild_us"] = rebuild;
    state.counters["rays91_us"] = baseline;
    state.counters["ratio"] = rebuild / baseline;
    state.counters["vertices"] = fov.viewMesh()->vertexCount();
}
BENCHMARK(BM_FanRebuild)->Unit(benchmark::kMicrosecond);

// Frames with 50 bullets homing on a far victim, against the same frames with none in flight.
void BM_BulletsInFlight(benchmark::State& state) {
    engine::Log::SetConsoleEnabled(false);
    engine::World world;
    auto rifle = engine::Resources::Load<engine::Prefab>("Characters/RifleGuard");
    auto guard = engine::Resources::Load<engine::Prefab>("Characters/Guard");
    auto& shooterObject = engine::Instantiate(*rifle, {0, 0, 0}, engine::Identity());
    auto& victim = engine::Instantiate(*guard, {0, 0, 500}, engine::Identity());
    world.Tick(kDt);
    game::Shooter& shooter = *shooterObject.GetComponent<game::Shooter>();
    shooter.Shoot(victim.GetComponent<game::Character>());
    game::Gun& gun = *shooter.gun;
    std::vector<game::Bullet*> bullets;
    for (int i = 0; i < 50; ++i) {
        game::Bullet& b = gun.bulletsPool.Get();
        b.gameObject().SetActive(true);  // taken, so that the next Get makes another
        bullets.push_back(&b);
    }
    auto launch = [&] {
        for (int i = 0; i < 50; ++i) {
            bullets[size_t(i)]->transform().setPosition({-10 + 0.4f * static_cast<float>(i), 1, 2});
            bullets[size_t(i)]->Activate(shooter);
        }
    };
    for (auto* b : bullets) b->gameObject().SetActive(false);
    const auto start = Clock::now();
    for (int i = 0; i < 200; ++i) world.Tick(kDt);
    const double baseline = std::chrono::duration<double, std::milli>(Clock::now() - start).count() / 200;
    launch();
    int frames = 0;
    double total = 0;
    for (auto _ : state) {
        if (++frames % 400 == 0) {
            state.PauseTiming();
            launch();
            state.ResumeTiming();
        }
        const auto t0 = Clock::now();
        world.Tick(kDt);
        total += std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
    }
    const double frame = total / static_cast<double>(state.iterations());
    state.counters["frame_ms"] = frame;
    state.counters["baseline_ms"] = baseline;
    state.counters["ratio"] = frame / baseline;
    state.counters["per_bullet_us"] = (frame - baseline) * 1000 / 50;
}
BENCHMARK(BM_BulletsInFlight)->Iterations(1000)->Unit(benchmark::kMillisecond);

// Get with a free element among 32 (the one after the last handed out), allocations counted,
// against a plain scan of the elements' own active flags.
void BM_PoolGet(benchmark::State& state) {
    engine::Log::SetConsoleEnabled(false);
    engine::World world;
    game::Pool<game::Pebble> pool;
    pool.pooledObject = &engine::GameObject::Create("Pebble").AddComponent<game::Pebble>();
    pool.startPoolSize = 32;
    pool.CreatePool();
    for (int i = 0; i < 31; ++i) pool.PooledObjects()[size_t(i)]->gameObject().SetActive(true);
    std::vector<game::Pebble*> plain;
    for (const auto& p : pool.PooledObjects()) plain.push_back(p.get());
    const auto start = Clock::now();
    const int baselineRuns = 100000;
    for (int run = 0; run < baselineRuns; ++run) {
        game::Pebble* free = nullptr;
        for (game::Pebble* p : plain)
            if (!p->gameObject().activeSelf()) {
                free = p;
                break;
            }
        benchmark::DoNotOptimize(free);
    }
    const double baseline =
        std::chrono::duration<double, std::nano>(Clock::now() - start).count() / baselineRuns;
    const long long before = AllocationCount();
    const auto t0 = Clock::now();
    for (auto _ : state) benchmark::DoNotOptimize(&pool.Get());
    const double get = std::chrono::duration<double, std::nano>(Clock::now() - t0).count() /
                       static_cast<double>(state.iterations());
    state.counters["allocations_per_get"] =
        double(AllocationCount() - before) / double(std::max<int64_t>(1, state.iterations()));
    state.counters["get_ns"] = get;
    state.counters["scan_ns"] = baseline;
    state.counters["ratio"] = get / baseline;
}
BENCHMARK(BM_PoolGet);

}  // namespace

ENGINE_REGISTER(game::Pebble) {}
