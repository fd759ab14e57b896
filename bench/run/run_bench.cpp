// What the racer controllers add to a fixed step: 20 racers from the shipped template steering and
// bumping into each other on a floor, once driven by their controllers and once, as the baseline,
// the same bodies pushed by plain forces. Printed as the time added per step and as a ratio to the
// baseline; the goal is at most 0.1 ms added, of the race frame's 1 ms.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <vector>

#include "common/baseline.h"
#include "engine/core/log.h"
#include "engine/core/paths.h"
#include "engine/data/document.h"
#include "engine/data/resources.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics.h"
#include "engine/physics/rigidbody.h"
#include "engine/scene/game_object.h"
#include "engine/scene/world.h"
#include "engine/time/random.h"
#include "game/run/npc.h"
#include "game/world/character/character_controller_max.h"

namespace {

using engine::Vector3;
constexpr int kRacers = 20;
constexpr float kStep = 0.02f;

struct PracticeGround {
    explicit PracticeGround(bool controllers) {
        engine::Log::SetConsoleEnabled(false);
        engine::Paths::SetContentDir(STASH_CONTENT_DIR);
        engine::Random::InitState(7);
        engine::Physics::setGravity({0, -15, 0});
        auto& floor = engine::GameObject::Create("Floor");
        floor.transform().setPosition({0, -0.5f, 0});
        auto& box = floor.AddComponent<engine::BoxCollider>();
        box.setSize({40, 1, 40});
        box.setFriction(0);
        const auto racer = engine::Resources::Load<engine::Prefab>("Racers/AIRacer");
        // Close together, so that they keep touching as they steer.
        for (int i = 0; i < kRacers; ++i) {
            const Vector3 at{static_cast<float>(i % 5) * 0.9f - 1.8f, 0,
                             static_cast<float>(i / 5) * 0.9f - 1.35f};
            auto& o = engine::Instantiate(*racer, at, engine::Identity());
            auto* c = o.GetComponent<game::CharacterControllerMax>();
            // This measures the controllers under steering of its own: the computer runner goes.
            if (auto* runner = o.GetComponent<game::NPC>()) engine::DestroyImmediate(*runner);
            if (controllers) {
                c->setCanMove(true);
                drivers.push_back(c);
            } else {
                engine::DestroyImmediate(*c);
            }
            bodies.push_back(o.GetComponent<engine::Rigidbody>());
        }
        for (int i = 0; i < 50; ++i) Tick();
    }
    // Each racer steers round its own slow circle.
    Vector3 Steering(size_t i) const {
        const float a = static_cast<float>(frames) * 0.05f + static_cast<float>(i);
        return {std::cos(a), 0, std::sin(a)};
    }
    void Tick() {
        ++frames;
        for (size_t i = 0; i < bodies.size(); ++i) {
            const Vector3 d = Steering(i);
            if (i < drivers.size())
                drivers[i]->Move({d.x, d.z}, frames % 60 == static_cast<long>(i));
            else
                bodies[i]->AddForce(d * 30.0f);
        }
        world.Tick(kStep);
    }
    engine::World world;
    std::vector<game::CharacterControllerMax*> drivers;
    std::vector<engine::Rigidbody*> bodies;
    long frames = 0;
};

double g_ms[2] = {0, 0};

void Run(benchmark::State& state, bool controllers) {
    PracticeGround ground(controllers);
    const double start = bench::ThreadMs();
    for (auto _ : state) ground.Tick();
    g_ms[controllers ? 1 : 0] = (bench::ThreadMs() - start) / static_cast<double>(state.iterations());
    engine::Resources::Clear();
}

void BM_RacerStepBaseline(benchmark::State& state) {
    Run(state, false);
}
void BM_RacerStepWithControllers(benchmark::State& state) {
    Run(state, true);
}
BENCHMARK(BM_RacerStepBaseline)->Unit(benchmark::kMicrosecond)->Iterations(3000);
BENCHMARK(BM_RacerStepWithControllers)->Unit(benchmark::kMicrosecond)->Iterations(3000);

}  // namespace

int main(int argc, char** argv) {
    return bench::RunThenReport(argc, argv, [] {
        if (g_ms[0] > 0 && g_ms[1] > 0)
            std::printf(
                "%d racers, processor time per fixed step: baseline %.4f ms, with controllers %.4f ms; "
                "added %.4f ms (goal <= 0.1), ratio %.2f\n",
                kRacers, g_ms[0], g_ms[1], g_ms[1] - g_ms[0], g_ms[1] / g_ms[0]);
    });
}
