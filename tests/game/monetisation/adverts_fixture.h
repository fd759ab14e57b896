#pragma once
// A world with stand-in advert networks, an advert controller and its two network providers,
// and helpers to let the networks' answers arrive.
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "engine/platform/ad_networks.h"
#include "engine/platform/analytics_config.h"
#include "engine/platform/application.h"
#include "game/monetisation/ads_config.h"
#include "game/monetisation/ads_controller.h"
#include "game/monetisation/network_ads_provider.h"
#include "game/monetisation/video_ads_provider.h"
#include "tests/support/world_fixture.h"

namespace stash::testing {

using Kind = game::AdsProvider::AdKind;

// What one request was answered: every answer, and whether all came on the main thread.
struct Answers {
    std::vector<bool> values;
    bool onMainThread = true;
    game::AdsProvider::Callback Callback() {
        return [this](bool value) {
            values.push_back(value);
            if (!engine::Application::IsMainThread()) onMainThread = false;
        };
    }
};

class AdvertTest : public WorldTest {
  public:
    void SetUp() override {
        WorldTest::SetUp();
        engine::AdNetworks::UseStandIns({});
    }
    void TearDown() override {
        // The networks' threads end before the world does.
        engine::AdNetworks::Shutdown();
        WorldTest::TearDown();
        game::AdsConfig::Use({});
        engine::AnalyticsConfig::Use({});
        engine::Time::setTimeScale(1);
    }

    static engine::StandInMobileAds& mobile() { return *engine::AdNetworks::mobileStandIn(); }
    static engine::StandInVideoAds& video() { return *engine::AdNetworks::videoStandIn(); }
    static void UseScript(const engine::AdNetworkScript& script) {
        engine::AdNetworks::mobileStandIn()->SetScript(script.mobile);
        engine::AdNetworks::videoStandIn()->SetScript(script.video);
    }

    // The controller with the network provider then the video provider, both on even and odd
    // counts at chance 100; nothing is ticked yet.
    game::AdsController& MakeController() {
        engine::GameObject& root = Make("AdsController");
        engine::GameObject& net = Make("NetworkAdsProvider");
        net.transform().SetParent(&root.transform());
        engine::GameObject& vid = Make("VideoAdsProvider");
        vid.transform().SetParent(&root.transform());
        network = &net.AddComponent<game::NetworkAdsProvider>();
        network->provider = "Network";
        videos = &vid.AddComponent<game::VideoAdsProvider>();
        videos->provider = "Video";
        for (game::AdsProvider* p :
             {static_cast<game::AdsProvider*>(network), static_cast<game::AdsProvider*>(videos)}) {
            p->chance = 100;
            p->onEven = p->onOdd = true;
        }
        controller = &root.AddComponent<game::AdsController>();
        controller->providers = {network, videos};
        return *controller;
    }

    // The controller survives scene loads; a test that makes another ends it first.
    void EndController() {
        if (controller) engine::DestroyImmediate(controller->gameObject());
        controller = nullptr;
    }

    // Ticks, letting the stand-ins' thread deliver, `frames` times.
    void Settle(int frames = 4) {
        for (int i = 0; i < frames; ++i) {
            mobile().WaitIdle();
            video().WaitIdle();
            Tick();
        }
    }

    game::AdsController* controller = nullptr;
    game::NetworkAdsProvider* network = nullptr;
    game::VideoAdsProvider* videos = nullptr;
};

}  // namespace stash::testing
