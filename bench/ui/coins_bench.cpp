// Costs of flying coins: a frame of the shipped mission scene with 10 and with 100 coins in
// flight, against the same frame at rest. Both sides are timed in the same run.
#include <benchmark/benchmark.h>

#include <filesystem>

#include "app/runner.h"
#include "common/baseline.h"
#include "common/mission_run.h"
#include "engine/core/log.h"
#include "game/monetisation/coins_for_ads_manager.h"
#include "game/ui/flying_coins_manager.h"

namespace {

constexpr float kDt = 0.02f;

// Arg: the coins in flight. Their flight is stretched so that none lands while timed.
void BM_MissionFrameWithCoinsInFlight(benchmark::State& state) {
    engine::Log::SetConsoleEnabled(false);
    const auto data = std::filesystem::temp_directory_path() / "stash-coins-bench";
    std::filesystem::remove_all(data);
    {
        stash::GameSession session(bench::MissionRun(data, kDt));
        for (int i = 0; i < 10; ++i) session.Tick(kDt);
        const double rest = bench::NanosPerFrame(session, 200, kDt);
        auto coins = game::FlyingCoinsManager::Instance();
        auto awards = game::CoinsForAdsManager::Instance();
        coins->coinFlyTime = 1e6f;
        const engine::Transform& from = *awards->countTextList.at(0)->transform().parent();
        coins->CreateFlyingCoins(static_cast<int>(state.range(0)), from, *awards->flyingTo, {}, {});
        for (int i = 0; i < 10; ++i) session.Tick(kDt);
        bench::LoopTimer timer;
        for (auto _ : state) session.Tick(kDt);
        bench::Ratio(state, "x_rest", timer.NanosPer(state), rest);
        state.counters["coins"] = static_cast<double>(state.range(0));
    }
    std::filesystem::remove_all(data);
}
BENCHMARK(BM_MissionFrameWithCoinsInFlight)
    ->Arg(10)
    ->Arg(100)
    ->Iterations(300)
    ->Unit(benchmark::kMillisecond);

}  // namespace
