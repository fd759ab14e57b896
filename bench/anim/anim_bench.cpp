// Costs of the animation step: animators with events and transitions, and tweens. Figures are
// printed, not asserted.
#include <benchmark/benchmark.h>

#include <memory>

#include "engine/anim/animator.h"
#include "engine/anim/tween.h"
#include "engine/data/registry.h"
#include "engine/scene/game_object.h"
#include "engine/scene/world.h"

namespace {

// Takes the walk's footsteps, so that every event has a receiver.
class Feet : public engine::Behaviour {
  public:
    void Step() { ++steps; }
    int steps = 0;
};

}  // namespace

// The string is the name that the events in Walker carry in `function`; the two have to stay the
// same.
ENGINE_REGISTER(Feet) {
    type.Op("Step", &Feet::Step);
}

namespace {

// Builds a controller with two states that lead to each other on the single parameter Move: true
// takes Idle to Walk, false takes Walk back to Idle. States refer to clips, and transitions to
// states, by name, so a renamed one must be changed in each place.
std::shared_ptr<engine::AnimatorController> Walker() {
    auto c = std::make_shared<engine::AnimatorController>();
    c->name = "Walker";
    c->parameters = {{"Move", engine::AnimatorControllerParameterType::Bool},
                     {"MoveSpeed", engine::AnimatorControllerParameterType::Float, 1.0f}};
    engine::AnimationClip idle{"Idle", 1.0f, true, {}, {}};
    engine::AnimationClip walk{"Walk", 0.8f, true, {}, {}};
    for (float t : {0.2f, 0.6f}) {
        engine::AnimationEvent step;
        step.time = t;
        step.function = "Step";
        walk.events.push_back(step);
    }
    // The braces copy both clips, so the footstep events must be in `walk` before this line.
    c->clips = {idle, walk};
    engine::AnimatorControllerLayer layer;
    engine::AnimatorState idleState;
    idleState.name = "Idle";
    idleState.clip = "Idle";
    idleState.transitions.push_back({"Walk", {{"Move", engine::AnimatorConditionMode::If}}});
    engine::AnimatorState walkState;
    walkState.name = "Walk";
    walkState.clip = "Walk";
    // The benchmark never sets MoveSpeed, so it keeps the 1.0 given with the parameters.
    walkState.speedParameter = "MoveSpeed";
    walkState.transitions.push_back({"Idle", {{"Move", engine::AnimatorConditionMode::IfNot}}});
    layer.states = {idleState, walkState};
    c->layers = {layer};
    // Comes last, when clips, states and layer are all in place.
    c->Validate();
    return c;
}

void BM_AnimatorsWalkingAndStopping(benchmark::State& state) {
    engine::World world;
    auto controller = Walker();
    std::vector<engine::Animator*> animators;
    for (int i = 0; i < state.range(0); ++i) {
        auto& figure = engine::GameObject::Create("Figure");
        figure.AddComponent<Feet>();
        auto& a = figure.AddComponent<engine::Animator>();
        a.setRuntimeAnimatorController(controller);
        animators.push_back(&a);
    }
    int frame = 0;
    for (auto _ : state) {
        // Flips every 30 frames, half a second at this step: frames 0 to 29 walk, 30 to 59 stand,
        // and so on. Both transitions are therefore part of the measured time, as are the SetBool
        // calls.
        const bool move = (frame++ / 30) % 2 == 0;
        for (auto* a : animators) a->SetBool("Move", move);
        world.Tick(1.0f / 60);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_AnimatorsWalkingAndStopping)->Arg(10)->Arg(100)->Arg(1000);

void BM_TweensAndShakes(benchmark::State& state) {
    engine::World world;
    std::vector<engine::GameObject*> objects;
    for (int i = 0; i < state.range(0); ++i) objects.push_back(&engine::GameObject::Create("Node"));
    for (auto _ : state) {
        state.PauseTiming();
        // Clears what the previous iteration left, so that each one starts with exactly two tweens
        // per object instead of a growing pile. This and the creation below fall in the paused
        // part; only the ticks are timed.
        engine::Tween::KillAll();
        for (auto* o : objects) {
            engine::Tween::Move(o->transform(), engine::Vector3(1, 2, 3), 1.0f);
            engine::Tween::ShakePosition(o->transform(), 1.0f, 0.5f);
        }
        state.ResumeTiming();
        for (int f = 0; f < 10; ++f) world.Tick(1.0f / 60);
    }
    // An item is one tween for one tick: 2 tweens times 10 ticks make 20 per object, so 100
    // objects count 2000 items an iteration. Change the factor along with either number.
    state.SetItemsProcessed(state.iterations() * state.range(0) * 20);
}
BENCHMARK(BM_TweensAndShakes)->Arg(10)->Arg(100)->Arg(1000);

}  // namespace
