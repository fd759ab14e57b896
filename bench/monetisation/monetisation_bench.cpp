// Costs of the downloader in a frame (idle, and with 8 downloads in flight), of a settings
// lookup, of a frame of the advert object after initialisation and of 100 advert network answers
// through the main-thread queue, each against a baseline measured in the same run: an empty
// frame, a plain map find, and 100 empty callbacks through the same queue. Allocations are
// counted. Figures are printed, not asserted.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <map>
#include <string>

#include "common/allocation_count.h"
#include "engine/core/log.h"
#include "engine/net/web_request.h"
#include "engine/platform/ad_networks.h"
#include "engine/platform/application.h"
#include "engine/scene/game_object.h"
#include "engine/scene/world.h"
#include "game/monetisation/ads_controller.h"
#include "game/monetisation/ads_settings.h"
#include "game/monetisation/network_ads_provider.h"
#include "game/monetisation/raz_downloader.h"
#include "game/monetisation/raz_logger.h"
#include "game/monetisation/video_ads_provider.h"

namespace {

// A transfer that runs until released, its progress creeping up a little every read.
class EndlessRequest final : public engine::WebRequest {
  public:
    explicit EndlessRequest(std::string url) : url_(std::move(url)) {}
    const std::string& url() const override { return url_; }
    bool isDone() const override { return released_; }
    float downloadProgress() const override { return progress_ = std::min(0.99f, progress_ + 0.0001f); }
    std::string error() const override { return {}; }
    long responseCode() const override { return 0; }
    const std::string& bytes() const override { return bytes_; }
    void Release() override { released_ = true; }

  private:
    std::string url_;
    std::string bytes_;
    mutable float progress_ = 0;
    bool released_ = false;
};

void CountAllocations(benchmark::State& state, long long before) {
    state.counters["allocations_per_frame"] =
        double(AllocationCount() - before) / double(std::max<int64_t>(1, state.iterations()));
}

// Baseline: a frame of a world holding one plain object.
void BM_EmptyFrame(benchmark::State& state) {
    engine::Log::SetConsoleEnabled(false);
    engine::World world;
    engine::GameObject::Create("Plain");
    world.Tick(0.02f);
    const long long before = AllocationCount();
    for (auto _ : state) world.Tick(0.02f);
    CountAllocations(state, before);
}
BENCHMARK(BM_EmptyFrame);

void BM_FrameWithDownloader(benchmark::State& state) {
    engine::Log::SetConsoleEnabled(false);
    engine::Net::SetFactory([](const std::string& url) { return std::make_unique<EndlessRequest>(url); });
    game::RAZDownloader::pending().Clear();
    {
        engine::World world;
        engine::GameObject::Create("RAZLogger").AddComponent<game::RAZLogger>();
        auto& downloader = engine::GameObject::Create("Downloader").AddComponent<game::RAZDownloader>();
        const int downloads = static_cast<int>(state.range(0));
        for (int i = 0; i < downloads; ++i)
            downloader.Download("http://files/" + std::to_string(i), nullptr, nullptr);
        for (int i = 0; i < downloads + 2; ++i) world.Tick(0.02f);
        const long long before = AllocationCount();
        for (auto _ : state) world.Tick(0.02f);
        CountAllocations(state, before);
        state.counters["in_flight"] = double(downloader.inProgress.size());
    }
    engine::Net::SetFactory({});
}
BENCHMARK(BM_FrameWithDownloader)->Arg(0)->Arg(8);

// Baseline: finding a text in a map of the same size.
void BM_MapFind(benchmark::State& state) {
    std::map<std::string, std::string, std::less<>> values;
    for (int i = 0; i < 32; ++i) values["KEY" + std::to_string(i)] = std::to_string(i);
    const std::string_view key = "KEY17";
    for (auto _ : state) benchmark::DoNotOptimize(values.find(key));
}
BENCHMARK(BM_MapFind);

void BM_GetValue(benchmark::State& state) {
    engine::Log::SetConsoleEnabled(false);
    engine::World world;
    auto& settings = engine::GameObject::Create("AdsController").AddComponent<game::AdsSettings>();
    for (int i = 0; i < 32; ++i) settings.values["KEY" + std::to_string(i)] = std::to_string(i) + ".5";
    const long long before = AllocationCount();
    float sum = 0;
    for (auto _ : state) {
        sum += settings.GetValue("KEY17", 0.0f);
        benchmark::DoNotOptimize(sum);
    }
    state.counters["allocations_per_lookup"] =
        double(AllocationCount() - before) / double(std::max<int64_t>(1, state.iterations()));
}
BENCHMARK(BM_GetValue);

// The advert object as the mission scene ships it: settings, the controller with the network and
// the video provider, and the banner request; every unit loaded.
game::AdsController& AdvertObject() {
    engine::GameObject& root = engine::GameObject::Create("AdsController");
    auto& settings = root.AddComponent<game::AdsSettings>();
    auto& network = engine::GameObject::Create("NetworkAdsProvider", root.transform())
                        .AddComponent<game::NetworkAdsProvider>();
    auto& video = engine::GameObject::Create("VideoAdsProvider", root.transform())
                      .AddComponent<game::VideoAdsProvider>();
    for (game::AdsProvider* p :
         {static_cast<game::AdsProvider*>(&network), static_cast<game::AdsProvider*>(&video)}) {
        p->chance = 100;
        p->onOdd = p->onEven = true;
    }
    auto& controller = root.AddComponent<game::AdsController>();
    controller.providers = {&network, &video};
    controller.adsSettings = &settings;
    root.AddComponent<game::AutoBanner>();
    return controller;
}

void BM_FrameWithAdvertObject(benchmark::State& state) {
    engine::Log::SetConsoleEnabled(false);
    engine::AdNetworks::UseStandIns({});
    {
        engine::World world;
        game::AdsController& controller = AdvertObject();
        for (int i = 0; i < 10; ++i) world.Tick(0.02f);
        state.counters["initialised"] = controller.initialized ? 1 : 0;
        const long long before = AllocationCount();
        for (auto _ : state) world.Tick(0.02f);
        CountAllocations(state, before);
        engine::AdNetworks::Shutdown();
    }
}
BENCHMARK(BM_FrameWithAdvertObject);

// Baseline: 100 empty callbacks posted to the main thread and run by a frame.
void BM_HundredPostedCallbacks(benchmark::State& state) {
    engine::Log::SetConsoleEnabled(false);
    engine::World world;
    world.Tick(0.02f);
    int ran = 0;
    const long long before = AllocationCount();
    for (auto _ : state) {
        for (int i = 0; i < 100; ++i) engine::Application::RunOnMainThread([&ran] { ++ran; });
        world.Tick(0.02f);
    }
    state.counters["allocations_per_batch"] =
        double(AllocationCount() - before) / double(std::max<int64_t>(1, state.iterations()));
    benchmark::DoNotOptimize(ran);
}
BENCHMARK(BM_HundredPostedCallbacks);

// 100 answers of the stand-in (a rewarded video's loads) reaching the network provider on the
// main thread: through the stand-in's queue, then the provider's hand-over.
void BM_HundredStandInAnswers(benchmark::State& state) {
    engine::Log::SetConsoleEnabled(false);
    engine::AdNetworks::UseStandIns({});
    {
        engine::World world;
        game::AdsController& controller = AdvertObject();
        for (int i = 0; i < 10; ++i) world.Tick(0.02f);
        auto* network = controller.providers[0].As<game::NetworkAdsProvider>().get();
        const long long before = AllocationCount();
        for (auto _ : state) {
            for (int i = 0; i < 100; ++i) network->rewardedVideo->LoadAd({}, network->rewardedVideoId);
            world.Tick(0.02f);
            world.Tick(0.02f);
        }
        state.counters["allocations_per_batch"] =
            double(AllocationCount() - before) / double(std::max<int64_t>(1, state.iterations()));
        engine::AdNetworks::Shutdown();
    }
}
BENCHMARK(BM_HundredStandInAnswers);

}  // namespace
