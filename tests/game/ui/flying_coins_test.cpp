/*
 * Flies coins through a test world in fixed time steps and checks what each flight reports and
 * where it ends. The base fixture builds a canvas, a source and a target, and its coins and
 * callbacks write into one shared event list, so a test can read both the number and the order of
 * the calls. A 0.75 s flight needs 25 steps to land, and the tests count their steps from that.
 * The derived fixture adds a manager with a pool of coins, whose arrival callbacks write into a
 * second list.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/core/log.h"
#include "engine/platform/application.h"
#include "engine/scene/game_object.h"
#include "engine/ui/rect_transform.h"
#include "game/ui/flying_coin.h"
#include "game/ui/flying_coins_manager.h"
#include "tests/support/near.h"
#include "tests/support/world_fixture.h"

namespace game {
namespace {

using engine::GameObject;
using engine::Vector3;

// A step the binary fractions add up exactly with: 0.75 s flights burst over 5 steps (0.15625 s)
// and travel over 20 (0.625 s).
constexpr float kStep = 1.0f / 32;

class FlyingCoinsTest : public stash::testing::WorldTest {
  public:
    void SetUp() override {
        WorldTest::SetUp();
        GameObject& canvas = Make("Canvas");
        canvas_ = &canvas.ReplaceTransform<engine::RectTransform>();
        source = &Make("Source").transform();
        target = &Make("Target").transform();
        source->setPosition({-100, -50, 0});
        target->setPosition({300, 400, 0});
        Tick(1, kStep);  // the first flight step reads the last frame's time
    }

    // With rect false the coin keeps its plain transform, the case in which a flight cannot run.
    // The finish listener writes the object's name, next to the name a test gives to Record.
    FlyingCoin& MakeCoin(const std::string& name = "Coin", bool rect = true) {
        GameObject& object = GameObject::Create(name, *canvas_);
        if (rect) object.ReplaceTransform<engine::RectTransform>();
        auto& coin = object.AddComponent<FlyingCoin>();
        // The curve is 0 at both ends and 40 halfway, so it can bend the path without moving its
        // start or end. The landing checks allow only 0.001 of error.
        coin.offsetCurve = engine::AnimationCurve(
            {engine::Keyframe{0, 0}, engine::Keyframe{0.5f, 40}, engine::Keyframe{1, 0}});
        coin.OnFinishFly.AddListener(
            [this](FlyingCoin* c) { events.push_back("finish " + c->gameObject().name); });
        return coin;
    }
    FlyingCoin::Callback Record(const std::string& name) {
        return [this, name] { events.push_back("callback " + name); };
    }
    int Count(const std::string& event) const {
        int n = 0;
        for (const auto& e : events) n += e == event;
        return n;
    }

    engine::RectTransform* canvas_ = nullptr;
    engine::Transform* source = nullptr;
    engine::Transform* target = nullptr;
    std::vector<std::string> events;
};

// The flight bursts for 0.15 s and travels for 0.6 s. Step 4 is at 0.125 s, so the burst ends at
// step 5, and the landing follows 20 steps later: 4 + 1 + 19 + 1 = 25.
TEST_F(FlyingCoinsTest, BurstsForItsShareOfTheTimeThenLandsOnTheTargetReadAtTheStart) {
    FlyingCoin& coin = MakeCoin();
    // Equal ends leave the range a single value, so the final scale can be compared with 2.
    coin.maxScaleRange = {2, 2};
    const Vector3 landing = target->position();
    coin.StartFly(0.75f, *source, *target, Record("Coin"));
    // The scale starts changing with the first travel step only.
    Tick(4, kStep);
    EXPECT_FLOAT_EQ(coin.transform().localScale().x, 1) << "still bursting after 4 steps (0.125 s)";
    Tick(1, kStep);
    EXPECT_GT(coin.transform().localScale().x, 1) << "travelling from the step at 0.15625 s";
    // The target moves away in mid-flight. The landing place was copied before the start, so a
    // flight that read the target again would miss it.
    target->setPosition({-900, 900, 0});
    Tick(19, kStep);
    EXPECT_TRUE(events.empty()) << "0.59375 s of travel is not yet 0.6";
    EXPECT_TRUE(coin.IsFlying());
    Tick(1, kStep);
    EXPECT_EQ(events, (std::vector<std::string>{"callback Coin", "finish Coin"}));
    stash::testing::ExpectNear(coin.transform().position(), landing, 1e-3f);
    EXPECT_FLOAT_EQ(coin.transform().localScale().x, 2);
    EXPECT_TRUE(coin.gameObject().activeSelf()) << "hiding a landed coin is the caller's";
    Tick(10, kStep);
    EXPECT_EQ(events.size(), 2u);
}

// Both paths are degenerate for vector maths: the first has a direction of length zero, and the
// second runs parallel to the z axis, where a cross product with the forward vector is zero.
// Normalising either by plain division would give NaN, so the position is checked after every
// step.
TEST_F(FlyingCoinsTest, ASourceOnTheTargetOrAPathAlongTheForwardAxisStaysFiniteAndLands) {
    struct Case {
        const char* name;
        Vector3 from, to;
    };
    const Case cases[] = {
        {"source on the target", {50, 50, 0}, {50, 50, 0}},
        {"path along the coin's forward axis", {0, 0, -10}, {0, 0, 10}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        events.clear();
        FlyingCoin& coin = MakeCoin();
        source->setPosition(c.from);
        target->setPosition(c.to);
        coin.StartFly(0.75f, *source, *target, Record("Coin"));
        for (int i = 0; i < 25; ++i) {
            Tick(1, kStep);
            const Vector3 p = coin.transform().position();
            ASSERT_TRUE(std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z)) << "step " << i;
        }
        EXPECT_EQ(events, (std::vector<std::string>{"callback Coin", "finish Coin"}));
        stash::testing::ExpectNear(coin.transform().position(), c.to, 1e-3f);
    }
}

// A cut flight still runs the callback it was given, while OnFinishFly stays silent, so the list
// holds one callback entry and no finish entry.
TEST_F(FlyingCoinsTest, AFlightCutShortCallsBackOnceAndNeverLands) {
    struct Case {
        const char* name;
        void (*cut)(FlyingCoin&);
    };
    const Case cases[] = {
        {"deactivated", [](FlyingCoin& c) { c.gameObject().SetActive(false); }},
        {"its parent deactivated",
         [](FlyingCoin& c) { c.transform().parent()->gameObject().SetActive(false); }},
        {"destroyed", [](FlyingCoin& c) { engine::Destroy(c.gameObject()); }},
        {"application paused", [](FlyingCoin&) { engine::Application::SetPaused(true); }},
        {"application quitting", [](FlyingCoin&) { engine::Application::NotifyQuitting(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        events.clear();
        // The second case switches off the coin's parent, which is this canvas. Without this line
        // the next coin would start under an inactive parent.
        canvas_->gameObject().SetActive(true);
        FlyingCoin& coin = MakeCoin();
        coin.StartFly(0.75f, *source, *target, Record("Coin"));
        Tick(8, kStep);
        c.cut(coin);
        Tick(1, kStep);  // a destruction asked for lands at the end of the frame
        EXPECT_EQ(events, std::vector<std::string>{"callback Coin"});
        // Resuming gives the paused flight a chance to go on, and 40 more steps would be enough to
        // land it. Quitting is not undone in this loop, so that case stands last.
        engine::Application::SetPaused(false);
        Tick(40, kStep);
        EXPECT_EQ(events, std::vector<std::string>{"callback Coin"}) << "no second call, no landing";
    }
}

// Both events are expected before any Tick, so the flight ends inside StartFly. The log capture
// has to exist before that call to catch its error.
TEST_F(FlyingCoinsTest, ACoinWithoutARectTransformIsNamedAndEndsAtOnce) {
    engine::LogCapture log;
    FlyingCoin& coin = MakeCoin("Flat", false);
    coin.StartFly(0.75f, *source, *target, Record("Flat"));
    EXPECT_EQ(events, (std::vector<std::string>{"callback Flat", "finish Flat"}));
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "Flying coin Flat has no rect transform"));
    Tick(30, kStep);
    EXPECT_EQ(events.size(), 2u);
}

// The second start has to reset the clock. A flight that went on counting from the first start
// would land 15 steps later, but the list is still empty after 24 and gets its single finish on
// the 25th.
TEST_F(FlyingCoinsTest, TheTestComponentFliesItsCoinWithoutACallback) {
    FlyingCoin& coin = MakeCoin();
    auto& test = Make("Tester").AddComponent<FlyingCoinTest>();
    test.from = source;
    test.to = target;
    test.flyingCoin = &coin;
    test.time = 0.75f;
    test.Test();
    Tick(10, kStep);
    test.Test();  // starts over from the source
    Tick(24, kStep);
    EXPECT_TRUE(events.empty());
    Tick(1, kStep);
    EXPECT_EQ(events, std::vector<std::string>{"finish Coin"});
    stash::testing::ExpectNear(coin.transform().position(), target->position(), 1e-3f);
}

class FlyingCoinsManagerTest : public FlyingCoinsTest {
  public:
    // The manager's object stays inactive until the pool has its template and parent, because the
    // pool is filled from them when the manager wakes.
    FlyingCoinsManager& MakeManager() {
        FlyingCoin& templ = MakeCoin("CoinTemplate");
        templ.gameObject().SetActive(false);
        GameObject& object = Make("FlyingCoins");
        object.SetActive(false);
        auto& manager = object.AddComponent<FlyingCoinsManager>();
        manager.coinsPool.pooledObject = &templ;
        manager.coinsPool.objectsParent = canvas_;
        object.SetActive(true);
        return manager;
    }
    std::vector<std::string> arrivals;
    // Entries read like "first 0", the kind and the pool index. The kind is kept as a bare
    // pointer, so pass string literals, which outlive the flight. With hide the coin is switched
    // off on arrival and can be reused.
    FlyingCoinsManager::Arrival Arrive(const char* kind, bool hide = true) {
        return [this, kind, hide](FlyingCoin& coin) {
            arrivals.push_back(std::string(kind) + " " + std::to_string(IndexOf(coin)));
            if (hide) coin.gameObject().SetActive(false);
        };
    }
    int IndexOf(const FlyingCoin& coin) const {
        const auto& list = FlyingCoinsManager::Instance()->coinsPool.PooledObjects();
        for (size_t i = 0; i < list.size(); ++i)
            if (list[i].get() == &coin) return static_cast<int>(i);
        return -1;
    }
    int Active() const {
        int n = 0;
        for (const auto& c : FlyingCoinsManager::Instance()->coinsPool.PooledObjects())
            n += c->gameObject().activeSelf();
        return n;
    }
};

TEST_F(FlyingCoinsManagerTest, FillsItsPoolAtCreationAndCountZeroMakesNothing) {
    FlyingCoinsManager& manager = MakeManager();
    EXPECT_TRUE(manager.coinsPool.IsCreated());
    EXPECT_EQ(manager.coinsPool.PooledObjects().size(), 10u);
    manager.CreateFlyingCoins(0, *source, *target, Arrive("first"), Arrive("other"));
    Tick(40, kStep);
    EXPECT_TRUE(arrivals.empty());
    EXPECT_EQ(Active(), 0);
}

TEST_F(FlyingCoinsManagerTest, TheFirstCoinCallsFirstAndEveryLaterCoinOther) {
    FlyingCoinsManager& manager = MakeManager();
    manager.CreateFlyingCoins(3, *source, *target, Arrive("first"), Arrive("other"));
    EXPECT_EQ(Active(), 3);
    Tick(25, kStep);
    EXPECT_EQ(arrivals, (std::vector<std::string>{"first 0", "other 1", "other 2"}));
    EXPECT_EQ(Active(), 0);
}

// The pool starts with 10 coins, so a request for 12 makes it grow by 2.
TEST_F(FlyingCoinsManagerTest, MoreCoinsThanThePoolHoldsGrowItAndLandedCoinsAreReused) {
    FlyingCoinsManager& manager = MakeManager();
    manager.CreateFlyingCoins(12, *source, *target, Arrive("first", false), Arrive("other", false));
    EXPECT_EQ(manager.coinsPool.PooledObjects().size(), 12u);
    Tick(25, kStep);
    EXPECT_EQ(arrivals.size(), 12u);
    EXPECT_EQ(Active(), 12) << "landed coins stay up until a callback hides them";
    // The first round's callbacks hide nothing, so the coins are freed by hand before the second
    // request.
    for (const auto& c : manager.coinsPool.PooledObjects()) c->gameObject().SetActive(false);
    arrivals.clear();
    // Only the first coin has a callback to hide it, so 12 - 1 = 11 stay active.
    manager.CreateFlyingCoins(12, *source, *target, Arrive("first"), {});
    EXPECT_EQ(manager.coinsPool.PooledObjects().size(), 12u) << "all twelve reused";
    Tick(25, kStep);
    EXPECT_EQ(arrivals, std::vector<std::string>{"first 0"});
    EXPECT_EQ(Active(), 11) << "an empty callback hides nothing";
}

}  // namespace
}  // namespace game
