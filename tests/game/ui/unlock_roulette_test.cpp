/*
 * Plays the unlock roulette frame by frame and checks its pulses, price, grant and events. Build
 * puts the roulette on the shop's own object; Start and Step advance a frame counter along with
 * the engine and note which cards' animators were triggered, so pulses and events can be compared
 * by frame. Table cases begin with Fresh, since store and recordings would otherwise carry over.
 * The rule behind the tests is that the price is taken at the start and answered by one card at
 * the end, or paid back if none is left.
 */
#include "game/ui/unlock_roulette.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/platform/application.h"
#include "engine/scene/scene.h"
#include "engine/time/random.h"
#include "game/core/events.h"
#include "tests/game/ui/shop_fixture.h"

namespace game {
namespace {

using engine::AnimationCurve;
using engine::PlayerPrefs;

// 50 frames per second, so a spin of three seconds is about 150 frames.
constexpr float kFrame = 0.02f;
constexpr int kCost = 500;

// A shop of one page ("scin": five locked cards, one default) with the roulette beside it; the
// cards' animators know "Pulse" and "PulseSpeed", and each pulse is recorded per frame.
class RouletteTest : public testing::ShopTest {
  public:
    void SetUp() override {
        ShopTest::SetUp();
        // No state reacts to "Pulse", so a trigger once set stays set until CollectPulses resets
        // it.
        WriteResourceFile("Shop/CardAnimator.json", R"({"type": "AnimatorController",
            "parameters": [{"name": "Pulse", "type": "Trigger"}, {"name": "PulseSpeed", "type": "Float"}],
            "clips": [{"name": "Idle", "length": 1, "loop": true}],
            "layers": [{"name": "Base Layer", "defaultState": "Idle", "states": [{"name": "Idle", "clip": "Idle"}]}]})");
        // Replaces the card the base SetUp wrote, which has no animator; this must happen before
        // BuildShop loads it.
        WriteResourceFile("Shop/Card.json", R"({"name": "Card", "components": [
            {"type": "Animator", "controller": "Shop/CardAnimator"},
            {"type": "ShopItem", "rarityParams": [{"name": "Common"}, {"name": "Rare"}, {"name": "Epic"}]}]})");
    }

    UnlockRoulette& Build(int coins, AnimationCurve curve = AnimationCurve::Constant(0, 1, 0.5f)) {
        // Stored first, since the panel takes its balance from the store while starting.
        PlayerPrefs::SetInt("Coins", coins);
        // BuildShop runs this once, before it returns and before the root is activated. That is
        // why `curve` can be captured by reference and moved from, and why the roulette wakes with
        // its fields set.
        BuildShop(1, [&](engine::GameObject& root) {
            roulette = &root.AddComponent<UnlockRoulette>();
            engine::GameObject& button = engine::GameObject::Create("Unlock", root.transform());
            roulette->unlockButton = &button.AddComponent<ExtendedButton>();
            roulette->unlockButtonCostText =
                &engine::GameObject::Create("Cost", button.transform()).AddComponent<engine::Text>();
            roulette->unlockCost = kCost;
            roulette->curve = std::move(curve);
            roulette->pulseAnimationSpeed = 1.5f;
        });
        // `frame` is read when the event arrives, so each entry carries the frame current at that
        // moment.
        On(Events::StartRoulette, [this] { events.push_back({"start", frame}); });
        On(Events::FinishRoulette, [this] { events.push_back({"finish", frame}); });
        Tick();
        return *roulette;
    }

    // An empty scene and store for the next case.
    void Fresh(const std::string& name) {
        // The scene goes first: taking it down can end a running spin, which writes its card and
        // raises the finish event. Emptying the store and the recordings afterwards removes those
        // traces. The new scene needs its own event manager, and `shop` and `roulette` must not be
        // used until Build sets them again.
        engine::SceneManager::CreateScene(name);
        PlayerPrefs::DeleteAll();
        Make("EventManager").AddComponent<EventManager>();
        events.clear();
        pulses.clear();
    }
    // A bus listener without payload.
    static void On(const char* event, std::function<void()> f) {
        EventManager::Instance()->AddListener<engine::Payload>(
            event, std::function<void(engine::Payload)>([f = std::move(f)](engine::Payload) { f(); }));
    }
    bool Live() const { return roulette->unlockButton->interactable(); }
    std::vector<std::string> Locked() const {
        std::vector<std::string> names;
        for (const auto& card : shop->merch[0].items)
            if (!card->isOpened) names.push_back(card->ItemName());
        return names;
    }
    // Collects this frame's pulses (and clears the triggers, as the card animation would).
    void CollectPulses() {
        for (const auto& card : shop->merch[0].items) {
            // A trigger is read like a bool. Without the reset after counting, one pulse would be
            // counted again in each later frame.
            if (!card->anim->GetBool("Pulse")) continue;
            pulses.push_back({card->ItemName(), frame, card->anim->GetFloat("PulseSpeed")});
            card->anim->ResetTrigger("Pulse");
        }
    }
    void Start() {
        // Collecting right after StartRoulette, without a tick, gives a pulse made inside the call
        // the frame number 0. A refused start resets the counter too.
        frame = 0;
        roulette->StartRoulette();
        CollectPulses();
    }
    void Step(int frames = 1) {
        for (int i = 0; i < frames; ++i) {
            // Counted up before the tick, so events raised inside it carry the new number.
            ++frame;
            Tick(1, kFrame);
            CollectPulses();
        }
    }
    // Plays until "FinishRoulette", at most 10 s.
    void Spin() {
        Start();
        // 500 frames of 0.02 s are the 10 s. The limit turns a spin that does not end into a
        // failed check instead of a hang.
        for (int i = 0; i < 500 && roulette->IsRunning(); ++i) Step();
    }

    struct Raised {
        std::string name;
        int frame;
    };
    struct Pulsed {
        std::string card;
        int frame;
        float speed;
    };
    UnlockRoulette* roulette = nullptr;
    int frame = 0;
    std::vector<Raised> events;
    std::vector<Pulsed> pulses;
};

TEST_F(RouletteTest, PulsesFollowTheCurveAndTheCardPulsedLastIsGranted) {
    struct Case {
        const char* name;
        AnimationCurve curve;
        // With half-second pauses the pulses fall at 0, 0.5, 1, 1.5, 2 and 2.5 s, which makes 6.
        // With a pulse per frame they fill frames 0 to 149, which makes 150, or 151 if the spin
        // takes one frame more.
        int minPulses, maxPulses;
        std::function<void(const std::vector<int>& gaps)> check;
    };
    const Case cases[] = {
        {"a constant half", AnimationCurve::Constant(0, 1, 0.5f), 6, 6,
         [](const std::vector<int>& gaps) {
             // Each pause is whole frames, the first frame at or after half a second.
             for (int gap : gaps) {
                 // Half a second is 25 frames, and the two checks admit 25 to 27; the small
                 // tolerance is for the float product.
                 EXPECT_GE(gap * kFrame, 0.5f - 1e-4f);
                 EXPECT_LE(gap * kFrame, 0.5f + 2 * kFrame);
             }
         }},
        {"rising from 0.1 to 0.6", AnimationCurve::Linear(0, 0.1f, 1, 0.6f), 8, 20,
         [](const std::vector<int>& gaps) {
             // The curve gives the pause before the next pulse, so a rising curve must not shorten
             // a gap. Whole frames allow equal neighbours.
             for (size_t i = 1; i < gaps.size(); ++i) EXPECT_GE(gaps[i], gaps[i - 1]);
             // The pause can grow from 0.1 s towards 0.6 s, a factor of up to 6. Asking for more
             // than 3 leaves room for whole frames and for a last pause that begins before the
             // curve's end.
             EXPECT_GT(gaps.back(), gaps.front() * 3);
         }},
        {"at zero", AnimationCurve::Constant(0, 1, 0.0f), 150, 151,
         [](const std::vector<int>& gaps) {
             // No pause still means one pulse per frame, not several in the same one.
             for (int gap : gaps) EXPECT_EQ(gap, 1);
         }},
        {"below zero", AnimationCurve::Constant(0, 1, -2.0f), 150, 151,
         [](const std::vector<int>& gaps) {
             // A negative pause counts as none.
             for (int gap : gaps) EXPECT_EQ(gap, 1);
         }},
        {"without keys", AnimationCurve(), 150, 151,
         [](const std::vector<int>& gaps) {
             // A curve without keys also acts as a pause of zero.
             for (int gap : gaps) EXPECT_EQ(gap, 1);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Fresh(c.name);
        Build(600, c.curve);
        Spin();
        ASSERT_FALSE(roulette->IsRunning());
        ASSERT_FALSE(pulses.empty());
        EXPECT_EQ(pulses.front().frame, 0);
        EXPECT_GE(static_cast<int>(pulses.size()), c.minPulses);
        EXPECT_LE(static_cast<int>(pulses.size()), c.maxPulses);
        std::vector<int> gaps;
        for (size_t i = 1; i < pulses.size(); ++i) gaps.push_back(pulses[i].frame - pulses[i - 1].frame);
        // A check may call front() and back(), which need at least one gap.
        if (!gaps.empty()) c.check(gaps);
        for (const auto& p : pulses) EXPECT_FLOAT_EQ(p.speed, 1.5f);
        // Three seconds of frames (float sums may take one more), then the finish.
        ASSERT_EQ(events.size(), 2u);
        EXPECT_EQ(events[0].name, "start");
        EXPECT_EQ(events[1].name, "finish");
        EXPECT_NEAR(events[1].frame, 150, 1);
        // The test cannot know the winner in advance. It takes the card pulsed last and requires
        // the card, the page's selection and the store to agree on it.
        const std::string granted = pulses.back().card;
        EXPECT_TRUE(Card(granted).isOpened);
        EXPECT_EQ(shop->merch[0].current, granted);
        EXPECT_EQ(Opened("Merch0", granted), "1");
        EXPECT_EQ(Locked().size(), 4u);
        // 600 less the price of 500.
        EXPECT_EQ(shop->Coins(), 100);
        EXPECT_EQ(PlayerPrefs::GetInt("Coins"), 100);
    }
}

TEST_F(RouletteTest, ShuffleVisitsEveryCandidateOnceInEachRound) {
    // Three locked cards: twelve pulses are four rounds of all three.
    for (uint32_t seed : {1u, 7u, 99u}) {
        SCOPED_TRACE(seed);
        Fresh("seed");
        for (const char* name : {"Epic", "RareB"})
            PlayerPrefs::SetInt(std::string("Merch0IsItemOpened") + name, 1);
        // A curve at zero gives a pulse in each frame, so twelve pulses take frame 0 and eleven
        // steps, far short of the spin's end.
        Build(kCost, AnimationCurve::Constant(0, 1, 0.0f));
        ASSERT_EQ(Locked().size(), 3u);
        // Seeded after Build and right before the start, so nothing done while building uses up
        // random numbers.
        engine::Random::InitState(seed);
        Start();
        Step(11);
        ASSERT_EQ(pulses.size(), 12u);
        for (size_t round = 0; round < 4; ++round) {
            std::map<std::string, int> seen;
            // Round 2, for example, covers pulses 6 to 8. Three different names there mean no
            // repeat and no omission; the order inside a round is left open.
            for (size_t i = 0; i < 3; ++i) ++seen[pulses[round * 3 + i].card];
            EXPECT_EQ(seen.size(), 3u) << "round " << round;
        }
    }
}

TEST_F(RouletteTest, TheButtonIsLiveOnlyWithACardToWinTheCoinsAndNoSpin) {
    struct Case {
        const char* name;
        int locked;  // cards of the first page not bought
        int coins;
        bool spinning;
        bool live;
        int coinsAfterStart;
        int grantsAfterStart;  // once every spin has ended
    };
    // In "a spin runs", 1000 coins pay for the first spin and leave 500, the full price again.
    // Only the running spin can then keep the button dead, and the second start must neither
    // charge nor grant.
    const Case cases[] = {
        {"exactly the price", 5, kCost, false, true, 0, 1},
        {"one below", 5, kCost - 1, false, false, kCost - 1, 0},
        {"no locked card, rich", 0, 5000, false, false, 5000, 0},
        {"a spin runs", 5, 2 * kCost, true, false, kCost, 1},
        {"the last locked card", 1, 5000, false, true, 5000 - kCost, 1},
    };
    const char* lockable[] = {"Epic", "RareB", "Cheap", "RareA", "Costly"};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Fresh(c.name);
        // Opens the names from index c.locked on: with 1 locked that is all but Epic, with 5 none.
        for (int i = c.locked; i < 5; ++i)
            PlayerPrefs::SetInt(std::string("Merch0IsItemOpened") + lockable[i], 1);
        Build(c.coins);
        shop->Activate();
        if (c.spinning) Start();
        EXPECT_EQ(Live(), c.live);
        const size_t raisedBefore = events.size();
        // Tried in each row, also where the button is dead: StartRoulette has to refuse by itself
        // and not rely on the button.
        Start();
        if (!c.spinning && !c.live) {
            EXPECT_EQ(events.size(), raisedBefore) << "a refused start raises nothing";
        }
        // Written out because Spin() would call Start() once more.
        for (int i = 0; i < 500 && roulette->IsRunning(); ++i) Step();
        EXPECT_EQ(shop->Coins(), c.coinsAfterStart);
        EXPECT_EQ(c.locked - static_cast<int>(Locked().size()), c.grantsAfterStart);
        if (Locked().empty()) {
            EXPECT_FALSE(Live()) << "nothing left to win";
        }
        // The balance moves the button while a card is locked, never past a spin.
        if (!Locked().empty()) {
            // Exactly the price makes the button live, and one coin less turns it off again.
            shop->SetCoins(kCost);
            EXPECT_TRUE(Live());
            shop->SetCoins(kCost - 1);
            EXPECT_FALSE(Live());
        } else {
            shop->SetCoins(50000);
            EXPECT_FALSE(Live());
        }
    }
}

TEST_F(RouletteTest, OneLockedCardIsGrantedAtOnceWithoutAPulse) {
    for (const char* name : {"Epic", "RareB", "Cheap", "RareA"})
        PlayerPrefs::SetInt(std::string("Merch0IsItemOpened") + name, 1);
    Build(kCost);
    // With a single candidate there is nothing to draw, so payment, grant and both events happen
    // inside StartRoulette.
    Start();
    EXPECT_FALSE(roulette->IsRunning());
    EXPECT_TRUE(pulses.empty());
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].frame, events[1].frame);
    EXPECT_TRUE(Card("Costly").isOpened);
    EXPECT_EQ(shop->merch[0].current, "Costly");
    EXPECT_EQ(shop->Coins(), 0);
}

TEST_F(RouletteTest, ACardBoughtDuringTheSpinIsNotGrantedTwice) {
    // The card lit at the end was bought meanwhile: another locked one is granted.
    Build(kCost, AnimationCurve::Constant(0, 1, 10.0f));  // one pulse, then a long pause
    Start();
    ASSERT_EQ(pulses.size(), 1u);
    // BuyItem opens the card without charging for it: the spin has already brought the balance to
    // 0, and it is still 0 at the end.
    shop->BuyItem(Card(pulses[0].card));
    // 200 frames are 4 s, past the end of the spin.
    Step(200);
    // Five locked cards, less the one bought and the one granted in its place.
    EXPECT_EQ(Locked().size(), 3u);
    EXPECT_EQ(shop->Coins(), 0);
    ASSERT_EQ(events.size(), 2u);

    // Nothing is left to grant: the price comes back.
    Fresh("all bought");
    Build(kCost);
    Start();
    for (const auto& card : shop->merch[0].items)
        if (!card->isOpened) shop->BuyItem(*card);
    Step(200);
    // 500 taken at the start and 500 returned; the finish event is raised all the same.
    EXPECT_EQ(shop->Coins(), kCost);
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[1].name, "finish");
}

TEST_F(RouletteTest, ASpinCutShortGrantsTheCardLitThen) {
    struct Case {
        const char* name;
        std::function<void(RouletteTest&)> cut;
    };
    const Case cases[] = {
        {"roulette disabled", [](RouletteTest& t) { t.roulette->setEnabled(false); }},
        {"shop object deactivated", [](RouletteTest& t) { t.shop->gameObject().SetActive(false); }},
        {"roulette destroyed",
         [](RouletteTest& t) {
             // Destroy is deferred, hence the tick. Tick instead of Step leaves `frame` as it is.
             engine::Destroy(*t.roulette);
             t.Tick();
         }},
        {"application quit", [](RouletteTest&) { engine::Application::NotifyQuitting(); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Fresh(c.name);
        Build(kCost);
        Start();
        Step(30);
        // 30 frames are 0.6 s, which with a pause of 0.5 s holds the pulse at frame 0 and one near
        // frame 25.
        ASSERT_EQ(pulses.size(), 2u);
        const std::string lit = pulses.back().card;
        c.cut(*this);
        // Read straight after the cut: the interruption itself must grant the card, not some later
        // frame.
        EXPECT_EQ(Opened("Merch0", lit), "1");
        EXPECT_EQ(PlayerPrefs::GetInt("Coins"), 0);
        ASSERT_EQ(events.size(), 2u);
        EXPECT_EQ(events[1].name, "finish");
        // Longer than the rest of the spin, so a second ending would show, for instance after the
        // quit notice, which leaves the roulette in place.
        Step(200);
        EXPECT_EQ(events.size(), 2u) << "granted once";
    }

    // A reload: the shop and its cards are gone afterwards; the store holds the card.
    Fresh("reload");
    Build(kCost);
    Start();
    Step(30);
    const std::string lit = pulses.back().card;
    engine::SceneManager::CreateScene("after");
    // `shop` and `roulette` point to nothing live here, so only the store can be asked.
    EXPECT_EQ(Opened("Merch0", lit), "1");
    EXPECT_EQ(PlayerPrefs::GetString("Merch0"), lit);
    EXPECT_EQ(PlayerPrefs::GetInt("Coins"), 0);
}

TEST_F(RouletteTest, ThrowingListenersAreLoggedAndTheSpinStillGrants) {
    Build(kCost);
    // These join the recorders Build has added, so both events meet a listener that throws.
    On(Events::StartRoulette, [] { throw std::runtime_error("start broke"); });
    On(Events::FinishRoulette, [] { throw std::runtime_error("finish broke"); });
    Spin();
    EXPECT_FALSE(roulette->IsRunning());
    EXPECT_EQ(Locked().size(), 4u);
    EXPECT_EQ(shop->Coins(), 0);
}

// Random sequences of what a player and the game may do around a spin; whatever happens, the
// coins the roulette kept pay exactly for the cards it granted, and no card is granted twice.
TEST_F(RouletteTest, CoinsPaidAlwaysMatchCardsGranted) {
    for (uint32_t seed = 1; seed <= 200; ++seed) {
        SCOPED_TRACE(seed);
        Fresh("seq");
        // A generator of the test's own, apart from the engine's: its numbers are fixed by the
        // standard, so the seed in the trace gives the same rolls again. roll(n) yields 0 to n -
        // 1.
        std::mt19937 rng(seed);
        auto roll = [&](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
        // 0 to 3900 coins, so some rounds begin unable to pay.
        const int initial = 100 * roll(40);
        Build(initial, AnimationCurve::Linear(0, 0.1f, 1, 0.6f));
        if (roll(3) == 0) {
            On(Events::FinishRoulette, [] { throw std::runtime_error("x"); });
        }
        // Counts how often each card's onOpen fires. The listeners refer to this map, which lives
        // for one round only, so no spin may still be running when the round ends.
        std::map<std::string, int> opens;
        for (const auto& card : shop->merch[0].items) {
            ShopItem* c = card.get();
            c->onOpen.AddListener([&opens, c] { ++opens[c->ItemName()]; });
        }
        int external = 0;      // coins added or removed by others
        int externalBuys = 0;  // cards bought other than by the roulette
        bool gone = false;
        for (int step = 0; step < 30 && !gone; ++step) {
            switch (roll(9)) {
                case 0:
                case 1:
                    // Often refused, for lack of coins or because a spin runs; a refusal must
                    // leave the sums below unchanged.
                    roulette->StartRoulette();
                    break;
                case 2: {
                    // From -300 to 700. The balance may go below zero, since SetCoins does not
                    // clamp it.
                    const int delta = 100 * (roll(11) - 3);
                    shop->SetCoins(shop->Coins() + delta);
                    external += delta;
                    break;
                }
                case 3: {
                    std::vector<std::string> locked = Locked();
                    if (locked.empty()) break;
                    // BuyItem charges nothing, so a buy counts in externalBuys and not in
                    // `external`. During a spin it may take the very card that is lit.
                    shop->BuyItem(Card(locked[static_cast<size_t>(roll(static_cast<int>(locked.size())))]));
                    ++externalBuys;
                    break;
                }
                case 4:
                    if (roll(2))
                        shop->Activate();
                    else
                        shop->Disactivate();
                    break;
                case 5:
                    // Disabling cuts a running spin short and settles it; enabling again lets
                    // later steps start another.
                    roulette->setEnabled(false);
                    roulette->setEnabled(true);
                    break;
                case 6:
                    if (roll(4) == 0) {
                        engine::SceneManager::CreateScene("reloaded");
                        // The shop went with its scene, so the loop must end and nothing further
                        // down may use `shop` or `roulette`.
                        gone = true;
                    }
                    break;
                case 7:
                    // The notice settles a running spin, yet the round goes on, so starts that
                    // come after it are covered too.
                    if (roll(4) == 0) engine::Application::NotifyQuitting();
                    break;
                default:
                    // 1 to 60 frames, at most 1.2 s, so a full spin stretches over several steps
                    // and other actions fall into it.
                    Tick(roll(60) + 1, kFrame);
            }
        }
        // Four seconds let a spin still running finish; otherwise a price already paid would have
        // no card to show for it.
        if (!gone) Tick(200, kFrame);
        int openedNow = 0;
        // Plain is left out: it is opened by default and was neither bought nor granted.
        for (const char* name : {"Epic", "RareB", "Cheap", "RareA", "Costly"})
            if (PlayerPrefs::GetInt(std::string("Merch0IsItemOpened") + name) == 1) ++openedNow;
        const int granted = openedNow - externalBuys;
        EXPECT_GE(granted, 0);
        // For example, 1000 coins at first, 200 added and one card granted leave 1000 + 200 - 500
        // = 700. A spin that paid its price back counts neither as a cost nor as a grant.
        EXPECT_EQ(PlayerPrefs::GetInt("Coins"), initial + external - kCost * granted);
        for (const auto& [name, count] : opens) EXPECT_LE(count, 1) << name;
        events.clear();
    }
}

}  // namespace
}  // namespace game
