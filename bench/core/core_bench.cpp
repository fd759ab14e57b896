// Costs of the engine core's hot paths: Update dispatch, routine resume, Ref resolve, callback
// list dispatch and calls bound in data. Figures are printed, not asserted; the bound calls beside
// a direct call timed in the same run (goal: at most twice its cost).
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "common/allocation_count.h"
#include "common/baseline.h"
#include "engine/core/log.h"
#include "engine/data/event.h"
#include "engine/data/registry.h"
#include "engine/scene/game_object.h"
#include "engine/scene/world.h"

namespace {

class Ticker : public engine::Behaviour {
  public:
    void Update() override { ++value; }
    long long value = 0;
};

constexpr int kBehaviours = 10000;

// One frame with 10,000 updating behaviours, against a plain loop of virtual calls.
void BM_UpdateDispatch(benchmark::State& state) {
    engine::Log::SetConsoleEnabled(false);
    engine::World world;
    for (int i = 0; i < kBehaviours; ++i) engine::GameObject::Create("T").AddComponent<Ticker>();
    world.Tick(0.0f);  // Start
    for (auto _ : state) world.Tick(0.0f);
    state.counters["behaviours"] = kBehaviours;
    state.counters["ns_per_update"] =
        benchmark::Counter(double(kBehaviours) * double(state.iterations()),
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_UpdateDispatch)->Unit(benchmark::kMicrosecond);

void BM_PlainVirtualLoop(benchmark::State& state) {
    engine::World world;
    std::vector<engine::Behaviour*> list;
    for (int i = 0; i < kBehaviours; ++i)
        list.push_back(&engine::GameObject::Create("T").AddComponent<Ticker>());
    for (auto _ : state) {
        for (engine::Behaviour* b : list) b->Update();
        benchmark::ClobberMemory();
    }
    state.counters["ns_per_update"] =
        benchmark::Counter(double(kBehaviours) * double(state.iterations()),
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_PlainVirtualLoop)->Unit(benchmark::kMicrosecond);

class Spinner : public engine::Behaviour {};

engine::Routine Spin(long long& n) {
    for (;;) {
        co_await engine::NextFrame{};
        ++n;
    }
}

// Frames of 10,000 routines waiting for the next frame: the cost per resume.
void BM_RoutineResume(benchmark::State& state) {
    engine::World world;
    long long n = 0;
    auto& host = engine::GameObject::Create("Host").AddComponent<Spinner>();
    for (int i = 0; i < kBehaviours; ++i) host.StartCoroutine(Spin(n));
    for (auto _ : state) world.Tick(0.0f);
    state.counters["ns_per_resume"] =
        benchmark::Counter(double(kBehaviours) * double(state.iterations()),
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_RoutineResume)->Unit(benchmark::kMicrosecond);

void BM_RefResolve(benchmark::State& state) {
    engine::World world;
    std::vector<engine::Ref<Ticker>> refs;
    for (int i = 0; i < 1024; ++i) refs.emplace_back(&engine::GameObject::Create("T").AddComponent<Ticker>());
    size_t i = 0;
    for (auto _ : state) {
        Ticker* t = refs[i++ & 1023].get();
        benchmark::DoNotOptimize(t);
    }
}
BENCHMARK(BM_RefResolve);

// 10 code listeners on a callback list against 10 direct calls; allocations counted while dispatching.
void BM_EventDispatch(benchmark::State& state) {
    engine::Event<int> event;
    long long sum = 0;
    for (int i = 0; i < 10; ++i) event.AddListener([&sum](int v) { sum += v; });
    const long long before = AllocationCount();
    for (auto _ : state) {
        event.Invoke(1);
        benchmark::DoNotOptimize(sum);
    }
    state.counters["allocations_per_dispatch"] =
        double(AllocationCount() - before) / double(std::max<int64_t>(1, state.iterations()));
}
BENCHMARK(BM_EventDispatch);

void BM_DirectCalls(benchmark::State& state) {
    std::vector<std::function<void(int)>> calls;
    long long sum = 0;
    for (int i = 0; i < 10; ++i) calls.emplace_back([&sum](int v) { sum += v; });
    for (auto _ : state) {
        for (auto& c : calls) c(1);
        benchmark::DoNotOptimize(sum);
    }
}
BENCHMARK(BM_DirectCalls);

// The target of calls bound in data; its members are kept out of line, as a call across the
// game's library would be.
class Counter : public engine::Behaviour {
  public:
    void Bump();
    void Add(int amount);
    void Say(std::string words);
    long long n = 0;
};

__attribute__((noinline)) void Counter::Bump() {
    ++n;
}
__attribute__((noinline)) void Counter::Add(int amount) {
    n += amount;
}
__attribute__((noinline)) void Counter::Say(std::string words) {
    n += static_cast<long long>(words.size());
}

}  // namespace

ENGINE_REGISTER(Counter) {
    type.Op("Bump", &Counter::Bump).Op("Add", &Counter::Add).Op("Say", &Counter::Say);
}

namespace {

// The direct call a binding stands for: 0 no argument, 1 a number, 2 a string.
double DirectCallNs(Counter& counter, int kind) {
    Counter* target = &counter;
    const std::string words = "hello";
    return bench::NanosPerCall([&] {
        benchmark::DoNotOptimize(target);
        if (kind == 0)
            target->Bump();
        else if (kind == 1)
            target->Add(2);
        else
            target->Say(words);
    });
}

// One persistent call, as a button's or a clip event's binding in a document: no argument, a fixed
// number, a fixed string.
void BM_DataBoundCall(benchmark::State& state) {
    engine::Log::SetConsoleEnabled(false);
    engine::World world;
    auto& counter = engine::GameObject::Create("Target").AddComponent<Counter>();
    const int kind = static_cast<int>(state.range(0));
    engine::Event<> event;
    if (kind == 0)
        event.AddPersistentCall(counter, "Bump");
    else if (kind == 1)
        event.AddPersistentCall(counter, "Add", engine::Payload(2));
    else
        event.AddPersistentCall(counter, "Say", engine::Payload(std::string("hello")));
    bench::LoopTimer timer;
    for (auto _ : state) event.Invoke();
    const double ours = timer.NanosPer(state);
    bench::Ratio(state, "x_direct", ours, DirectCallNs(counter, kind));
}
BENCHMARK(BM_DataBoundCall)->Arg(0)->Arg(1)->Arg(2);

// A code listener that lives as long as its receiver: a member function bound with its object.
void BM_ReceiverBoundCall(benchmark::State& state) {
    engine::Log::SetConsoleEnabled(false);
    engine::World world;
    auto& counter = engine::GameObject::Create("Target").AddComponent<Counter>();
    engine::Event<> event;
    event.AddListener(&counter, &Counter::Bump);
    bench::LoopTimer timer;
    for (auto _ : state) event.Invoke();
    const double ours = timer.NanosPer(state);
    bench::Ratio(state, "x_direct", ours, DirectCallNs(counter, 0));
}
BENCHMARK(BM_ReceiverBoundCall);

}  // namespace
