/*
 * Builds the world in which coin awards are paid and records what happens in it. Build wires the
 * shop, the coin pool, an adverts controller with one scripted network and the manager, then runs
 * a frame. Tests start an award, answer the advert through the network and call Land to let the
 * coins arrive. The start and finish events and the Done callback append to one shared list, so a
 * test can compare their order as a whole.
 */
#pragma once
// A world that pays coin awards: the shop at 100 coins, the flying-coin animation, a scripted
// rewarded-video network whose answers the test gives, and the coins-for-adverts manager.
#include <memory>
#include <string>
#include <vector>

#include "engine/ui/rect_transform.h"
#include "game/core/event_manager.h"
#include "game/core/events.h"
#include "game/monetisation/ads_controller.h"
#include "game/monetisation/coins_for_ads_manager.h"
#include "game/ui/flying_coins_manager.h"
#include "tests/game/ui/shop_fixture.h"

namespace game::testing {

// A rewarded-video network that keeps each request's callback for the test to answer.
class ScriptedAds : public AdsProvider {
  public:
    bool IsAdReady(AdKind kind) override { return ready && kind == AdKind::unskipablevideo; }
    void ShowAd(AdKind kind, Callback callback) override {
        kinds.push_back(kind);
        pending.push_back(std::move(callback));
    }
    // The callback stays in the list after the call, so a test can answer one request twice. An
    // index with no request behind it makes at() throw.
    void Answer(bool watched, size_t request = 0) { pending.at(request)(watched); }

    bool ready = true;  // false: no fill
    std::vector<AdKind> kinds;
    std::vector<Callback> pending;
};

// A power of two, so steps add up to exact float times with no rounding drift.
inline constexpr float kStep = 1.0f / 32;
// 24 steps of 1/32 s make exactly 0.75 s; the tests see the award credited on the 25th.
inline constexpr int kFlightSteps = 25;  // a 0.75 s flight at kStep

class CoinsTest : public ShopTest {
  public:
    void SetUp() override {
        ShopTest::SetUp();
        EventManager::Instance()->AddRawListener(
            Events::OnStartGetAward, std::make_shared<const RawListener>(
                                         [this](const engine::Payload&) { order.push_back("start"); }));
        EventManager::Instance()->AddRawListener(
            Events::OnFinishGetAward, std::make_shared<const RawListener>(
                                          [this](const engine::Payload&) { order.push_back("finish"); }));
    }

    // The shop at 100 coins, the coin animation, the advert network and the manager.
    CoinsForAdsManager& Build(bool withShop = true) {
        if (withShop) {
            StartShop();
            shop->SetCoins(100);
        }
        engine::GameObject& canvas = Make("Canvas");
        canvas.ReplaceTransform<engine::RectTransform>();
        engine::GameObject& templ = engine::GameObject::Create("Coin", canvas.transform());
        templ.ReplaceTransform<engine::RectTransform>();
        templ.SetActive(false);
        engine::GameObject& flying = Make("FlyingCoins");
        // Kept inactive until the pool has its template and parent, so nothing run on activation
        // finds them unset.
        flying.SetActive(false);
        coins = &flying.AddComponent<FlyingCoinsManager>();
        coins->coinsPool.pooledObject = &templ.AddComponent<FlyingCoin>();
        coins->coinsPool.objectsParent = &canvas.transform();
        flying.SetActive(true);

        engine::GameObject& ads = Make("AdsController");
        network = &engine::GameObject::Create("Scripted", ads.transform()).AddComponent<ScriptedAds>();
        network->chance = 100;
        network->onEven = network->onOdd = true;
        network->initialized = true;
        auto& controller = ads.AddComponent<AdsController>();
        controller.providers = {network};
        controller.initialized = true;

        engine::GameObject& object = Make("CoinsForAds");
        object.SetActive(false);
        manager = &object.AddComponent<CoinsForAdsManager>();
        for (const char* name : {"OfferA", "OfferB"})
            manager->countTextList.emplace_back(
                &engine::GameObject::Create(name, object.transform()).AddComponent<engine::Text>());
        counter = &Make("Counter").transform();
        counter->setPosition({400, 900, 0});
        button = &Make("Offer").transform();
        manager->flyingTo = counter;
        object.SetActive(true);
        Tick(1, kStep);
        return *manager;
    }
    CoinsForAdsManager::Done Done() {
        // Captures the fixture, so the callback must not run after the fixture is gone.
        return [this] { order.push_back("done"); };
    }
    int ActiveCoins() const {
        int n = 0;
        // A destroyed coin can leave an empty entry in the pool; the null test keeps it from being
        // dereferenced and counts it as zero.
        for (const auto& c : coins->coinsPool.PooledObjects()) n += c && c->gameObject().activeSelf();
        return n;
    }
    void Land() { Tick(kFlightSteps, kStep); }

    CoinsForAdsManager* manager = nullptr;
    FlyingCoinsManager* coins = nullptr;
    ScriptedAds* network = nullptr;
    engine::Transform* counter = nullptr;
    engine::Transform* button = nullptr;
    std::vector<std::string> order;
};

}  // namespace game::testing
