// A physics step of 20 hinged leaves, each pushed open by a walking capsule, with and without a
// Door on every leaf: the Doors' contact bookkeeping and frame step against the bare physics.
#include <benchmark/benchmark.h>

#include <vector>

#include "common/baseline.h"
#include "engine/core/log.h"
#include "engine/physics/character_controller.h"
#include "engine/physics/collider.h"
#include "engine/physics/hinge_joint.h"
#include "engine/physics/rigidbody.h"
#include "engine/scene/game_object.h"
#include "engine/scene/world.h"
#include "game/world/props/door.h"

namespace {

constexpr int kLeaves = 20;
// At 0.05 units a frame the walkers cover 6 units in 120 frames, so the total mixes the approach
// with the pushing: the leaf's near face at z = 1.95 is at most 39 frames away.
constexpr int kFrames = 120;

// Milliseconds of this thread's processor time for kFrames frames of a fresh scene.
double RunLeaves(bool withDoors) {
    engine::World world;
    std::vector<engine::CharacterController*> walkers;
    for (int i = 0; i < kLeaves; ++i) {
        // Leaves are 1.5 wide and 4 apart, so neighbours stay clear of each other.
        const float x = static_cast<float>(i) * 4.0f;
        auto& leaf = engine::GameObject::Create("Leaf");
        leaf.transform().setPosition({x + 0.75f, 1.05f, 2});
        leaf.AddComponent<engine::BoxCollider>().setSize({1.5f, 1.9f, 0.1f});
        auto& body = leaf.AddComponent<engine::Rigidbody>();
        body.setUseGravity(false);
        body.setMass(10);
        body.setAngularDrag(2);
        auto& hinge = leaf.AddComponent<engine::HingeJoint>();
        // Half the width to the left of the centre, which puts the hinge line on the leaf's edge
        // at world x.
        hinge.setAnchor({-0.75f, 0, 0});
        hinge.setAxis({0, 1, 0});
        hinge.setLimits({-80, 80});
        hinge.setUseLimits(true);
        if (withDoors) {
            auto& door = leaf.AddComponent<game::Door>();
            door.joint = &hinge;
            door.rigid = &body;
            door.collider = leaf.GetComponent<engine::BoxCollider>();
        }
        auto& walker = engine::GameObject::Create("Walker");
        // One unit from the hinge line, so the push has a lever arm to turn the leaf.
        walker.transform().setPosition({x + 1.0f, 1, 0});
        walkers.push_back(&walker.AddComponent<engine::CharacterController>());
    }
    // The first tick runs before the clock starts, which keeps first-frame work out of the result.
    world.Tick(0.02f);
    const double start = bench::ThreadMs();
    for (int f = 0; f < kFrames; ++f) {
        for (auto* w : walkers) w->Move({0, 0, 0.05f});
        world.Tick(0.02f);
    }
    return bench::ThreadMs() - start;
}

void BM_PushedLeavesWithDoors(benchmark::State& state) {
    engine::Log::SetConsoleEnabled(false);
    double with = 0, without = 0;
    for (auto _ : state) {
        without += RunLeaves(false);
        with += RunLeaves(true);
    }
    // Five iterations give n = 600 frames a side; milliseconds * 1e6 / n is nanoseconds per frame.
    // The benchmark's own time also includes scene building and both sides.
    const double n = static_cast<double>(state.iterations()) * kFrames;
    bench::Ratio(state, "doors_ratio", with * 1e6 / n, without * 1e6 / n);
}
BENCHMARK(BM_PushedLeavesWithDoors)->Iterations(5)->Unit(benchmark::kMillisecond);

}  // namespace
