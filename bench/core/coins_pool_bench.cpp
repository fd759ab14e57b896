// CreateFlyingCoins(10) from a filled pool, against switching ten pooled objects on and off (each
// side hiding them and ticking a frame), with the allocations of CreateFlyingCoins counted.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <vector>

#include "common/allocation_count.h"
#include "common/baseline.h"
#include "engine/core/log.h"
#include "engine/scene/game_object.h"
#include "engine/scene/world.h"
#include "engine/time/time.h"
#include "engine/ui/rect_transform.h"
#include "game/ui/flying_coins_manager.h"

namespace {

// Builds a world with a canvas, an inactive coin template and a manager whose pool both
// measurements share. The plain toggling is timed first, then the benchmark loop, and the ratio of
// the two is reported with the allocation and pool counters.
void BM_CreateFlyingCoinsFromAFilledPool(benchmark::State& state) {
    engine::Log::SetConsoleEnabled(false);
    engine::World world;
    engine::GameObject& canvas = engine::GameObject::Create("Canvas");
    canvas.ReplaceTransform<engine::RectTransform>();
    engine::GameObject& templ = engine::GameObject::Create("Coin", canvas.transform());
    templ.ReplaceTransform<engine::RectTransform>();
    templ.SetActive(false);
    engine::GameObject& object = engine::GameObject::Create("FlyingCoins");
    // Kept inactive until the pool's template and parent are set, so activation finds both in
    // place.
    object.SetActive(false);
    auto& coins = object.AddComponent<game::FlyingCoinsManager>();
    coins.coinsPool.pooledObject = &templ.AddComponent<game::FlyingCoin>();
    coins.coinsPool.objectsParent = &canvas.transform();
    object.SetActive(true);
    engine::Transform& from = engine::GameObject::Create("From").transform();
    engine::Transform& to = engine::GameObject::Create("To").transform();
    to.setPosition({300, 400, 0});
    // Deactivates the coins without destroying them, so the next pass starts with the whole pool
    // hidden.
    auto hideAll = [&] {
        for (const auto& c : coins.coinsPool.PooledObjects()) c->gameObject().SetActive(false);
    };
    // Both sides tick a frame, which sweeps the routines that hiding stopped.
    const double toggles = bench::NanosPerCall([&] {
        // Switches the whole pool, so this side's cost follows the pool's size, not the 10 passed
        // below.
        for (const auto& c : coins.coinsPool.PooledObjects()) c->gameObject().SetActive(true);
        hideAll();
        world.Tick(0.02f);
    });
    long long allocations = 0;
    bench::LoopTimer timer;
    for (auto _ : state) {
        // Only the call is bracketed: hiding and the tick are timed but their allocations are not
        // counted.
        const long long before = AllocationCount();
        coins.CreateFlyingCoins(10, from, to, {}, {});
        allocations += AllocationCount() - before;
        hideAll();
        world.Tick(0.02f);
    }
    bench::Ratio(state, "x_toggles", timer.NanosPer(state), toggles);
    // A mean per iteration: 30 allocations over 10 iterations give 3. The floor of 1 avoids
    // dividing by zero.
    state.counters["allocs_per_call"] =
        static_cast<double>(allocations) / static_cast<double>(std::max<int64_t>(1, state.iterations()));
    // Read after the loop, so growth during the calls would show here.
    state.counters["pool"] = static_cast<double>(coins.coinsPool.PooledObjects().size());
}
BENCHMARK(BM_CreateFlyingCoinsFromAFilledPool)->Unit(benchmark::kMicrosecond);

}  // namespace
