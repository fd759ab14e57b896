// Costs of analytics, each against a baseline timed in the same run: a frame with the start-up
// component and the handler against an empty frame (nothing of analytics runs per frame); one
// report through the publisher manager to both providers (stand-ins recording in memory) against
// the same calls made straight to the stand-ins; a callback list's add/remove pair against the
// same on a vector under a lock. Figures are printed, not asserted.
#include <benchmark/benchmark.h>

#include <functional>
#include <mutex>
#include <vector>

#include "common/baseline.h"
#include "engine/core/log.h"
#include "engine/platform/analytics_config.h"
#include "engine/platform/analytics_services.h"
#include "engine/scene/game_object.h"
#include "engine/scene/world.h"
#include "game/core/event_manager.h"
#include "game/monetisation/analytics_event_manager.h"
#include "game/monetisation/publisher_analytics.h"
#include "game/monetisation/saltmarsh.h"

namespace {

// Initialised services; the stand-ins' record is cut now and then so memory stays flat.
struct Services {
    Services() {
        engine::Log::SetConsoleEnabled(false);
        game::ResetAnalytics();
        engine::AnalyticsServices::Reset();
        engine::AnalyticsConfig::Use(engine::AnalyticsConfig::With(
            true, "BenchGameKey01", "BenchSecretKey02", "123456", "BENCHKEY0000000000000000000000AB"));
        game::PublisherAnalyticsManager::Initialize(nullptr, true);
        game::SaltmarshLogger::Setup(false);  // its lines are not what is measured
    }
    ~Services() {
        game::ResetAnalytics();
        engine::AnalyticsServices::Reset();
        engine::AnalyticsConfig::Use({});
    }
    void Trim() {
        if (++calls % 1024 == 0) engine::AnalyticsServices::ClearRecord();
    }
    engine::World world;
    int calls = 0;
};

double Frame(benchmark::State* state, bool withAnalytics) {
    engine::World world;
    engine::GameObject::Create("Plain");
    if (withAnalytics) {
        engine::GameObject::Create("EventManager").AddComponent<game::EventManager>();
        engine::GameObject::Create("Analytics").AddComponent<game::AnalyticsEventHandler>();
    }
    world.Tick(0.02f);
    return bench::NanosPerCall(state, [&] { world.Tick(0.02f); });
}

void BM_FrameWithAnalytics(benchmark::State& state) {
    engine::Log::SetConsoleEnabled(false);
    const double baseline = Frame(nullptr, false);
    bench::Ratio(state, "frame_ratio", Frame(&state, true), baseline);
}
BENCHMARK(BM_FrameWithAnalytics);

void BM_ReportThroughManager(benchmark::State& state) {
    Services services;
    const double direct = bench::NanosPerCall(nullptr, [&] {
        engine::GameAnalytics::NewProgressionEvent(engine::ProgressionStatus::Complete, "game", 1);
        engine::Attribution::SharedInstance().Connect();
        services.Trim();
    });
    const double ours = bench::NanosPerCall(&state, [&] {
        game::PublisherAnalytics::ReportGameFinished(1);
        game::PublisherAnalyticsManager::Resumed();
        services.Trim();
    });
    bench::Ratio(state, "report_ratio", ours, direct);
}
BENCHMARK(BM_ReportThroughManager);

void BM_AddRemovePair(benchmark::State& state) {
    Services services;
    std::mutex mutex;
    std::vector<std::function<void(const std::string&)>> plain(2);
    const double baseline = bench::NanosPerCall(nullptr, [&] {
        std::lock_guard lock(mutex);
        plain.emplace_back([](const std::string&) {});
        plain.pop_back();
    });
    auto& list = game::PublisherAnalyticsManager::gameStarted();
    const double ours = bench::NanosPerCall(&state, [&] {
        const auto token = list.Add([](const std::string&) {});
        list.Remove(token);
    });
    bench::Ratio(state, "add_remove_ratio", ours, baseline);
}
BENCHMARK(BM_AddRemovePair);

}  // namespace
