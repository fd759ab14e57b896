/*
 * Drives the win and fail panels through a simulated scene and checks the coin balance, the lives,
 * the visible widgets and the order of events. The win fixture extends the coins fixture, whose
 * network gives an advert result when a test calls Answer, and the fail fixture extends the win
 * fixture. Both write panel callbacks and bus events into one shared `order` list, so a test can
 * compare a whole sequence at once. Table tests call Restart for each row, build a panel, act on
 * it, step time with Tick and then compare.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/log.h"
#include "engine/platform/application.h"
#include "engine/prefs/player_prefs.h"
#include "engine/render/sprite.h"
#include "engine/time/time.h"
#include "engine/ui/graphic.h"
#include "game/core/event_manager.h"
#include "game/core/events.h"
#include "game/mission/game_controller.h"
#include "game/run/game_controller_max.h"
#include "game/run/game_state.h"
#include "game/ui/fail_panel.h"
#include "game/ui/formatted_text.h"
#include "game/ui/win_panel.h"
#include "tests/game/monetisation/coins_fixture.h"
#include "tests/support/sound_library.h"

namespace game {
namespace {

using testing::kFlightSteps;
using testing::kStep;

// Records the bus events a panel raises, in order.
class PanelsTest : public testing::CoinsTest {
  public:
    // Listens on the bus after the base set-up. Each listener captures `name` by value, because
    // the loop variable is gone when the event arrives. Restart runs this again, so the counts of
    // one that the tests expect rely on the listeners of the previous world being gone.
    void SetUp() override {
        CoinsTest::SetUp();
        for (const char* name : {Events::OnWinPanelFinish, Events::OnContinue, Events::OnGameOver})
            EventManager::Instance()->AddRawListener(
                name, std::make_shared<const RawListener>(
                          [this, name](const engine::Payload&) { order.push_back(name); }));
    }
    void TearDown() override {
        // Time scale and pause are static engine settings that outlive a fixture. A test that
        // slows or pauses time would otherwise change the timing of the tests after it.
        engine::Time::setTimeScale(1);
        engine::Application::SetPaused(false);
        CoinsTest::TearDown();
    }

    // A fresh world for the next row of a table.
    void Restart() {
        // The old world is torn down before its pointers are cleared and the next one is set up.
        // Clearing `manager` matters most: BuildWin calls Build only when it is null, so a stale
        // pointer would leave the new world without its shop and network. The last world of a
        // table is torn down by gtest itself.
        TearDown();
        order.clear();
        manager = nullptr;
        network = nullptr;
        win = nullptr;
        SetUp();
    }

    int Count(const std::string& event) const {
        int n = 0;
        for (const auto& e : order) n += e == event;
        return n;
    }

    // The run mode's controller and state, as its scene holds them; the controller's start
    // sets `showAd`.
    GameState& RunMode(int runNum, bool playerWon) {
        Make("GameState").AddComponent<GameState>();
        engine::GameObject& object = Make("GameController");
        // The object stays inactive until `runSettings` is filled, so that the controller starts
        // with its settings in place.
        object.SetActive(false);
        auto& controller = object.AddComponent<GameControllerMax>();
        controller.runSettings = {RunSettings{}};
        object.SetActive(true);
        Tick(1, kStep);  // its start opens the menu, which clears the run
        GameState& state = *GameState::Instance();
        // The result is written after the tick above, since values set earlier would be cleared by
        // the controller's start.
        state.runNum = runNum;
        state.playerWon = playerWon;
        return state;
    }

    // The shop, coins and network of the coins fixture, and a win panel opened from `rewards`
    // with one status picture per entry.
    WinPanel& BuildWin(std::vector<int> rewards = {50}, bool activate = true) {
        // A test may call Build itself first, for example to open a log capture between the set-up
        // and the panel; a second Build is then skipped.
        if (!manager) Build();
        engine::GameObject& object = Make("WinPanel");
        // Inactive while it is wired up, so the panel does not come alive with null references.
        // With `activate` false the caller gets a live but unopened panel and can still set
        // fields, such as a sound, before calling Activate.
        object.SetActive(false);
        win = &object.AddComponent<WinPanel>();
        engine::GameObject& label = engine::GameObject::Create("Award", object.transform());
        auto& text = label.AddComponent<engine::Text>();
        awardText = &label.AddComponent<FormattedText>();
        awardText->text = &text;
        awardText->values = {"0"};
        win->awardText = awardText;
        win->continueHandler = &engine::GameObject::Create("Continue", object.transform());
        win->status = &engine::GameObject::Create("Status", object.transform()).AddComponent<engine::Image>();
        for (size_t i = 0; i < rewards.size(); ++i)
            win->statuses.push_back(std::make_shared<engine::Sprite>());
        // Moved only after the loop above has read its size; the other way round there would be no
        // status pictures.
        win->rewards = std::move(rewards);
        win->flyingFrom = &engine::GameObject::Create("Source", object.transform()).transform();
        win->flyingTo = counter;
        // Joins the same list as the bus events, which lets a test check the callback's place
        // among them.
        win->onGetAward.AddListener([this] { order.push_back("onGetAward"); });
        object.SetActive(true);
        if (activate) win->Activate();
        return *win;
    }
    bool ContinueShown() const { return win->continueHandler->activeSelf(); }
    std::string AwardShown() const { return awardText->text->text(); }
    // Finds the shown picture by pointer identity and returns its index. The result is -1 when the
    // image holds none of the pictures, which is also the outcome for an empty list.
    int StatusShown() const {
        for (size_t i = 0; i < win->statuses.size(); ++i)
            if (win->status->sprite == win->statuses[i]) return static_cast<int>(i);
        return -1;
    }
    int Balance() const { return shop->Coins(); }

    // Public, like the helpers above, because the lambdas in the tables reach them through a
    // PanelsTest reference, and C++ refuses protected access through a base reference from a
    // TEST_F subclass.
    WinPanel* win = nullptr;
    FormattedText* awardText = nullptr;
};

// In run mode the result index is the number of runs passed: losing in run 1 gives index 1 and
// pays 25, while winning run 2 gives index 3 and pays 100. Without a run state the index is 0.
TEST_F(PanelsTest, TheResultIndexPicksTheStatusAndTheReward) {
    struct Case {
        const char* name;
        bool runMode;
        int runNum;
        bool playerWon;
        std::vector<int> rewards;  // one status picture per entry
        int status;                // -1: the picture is kept
        int award;
        // A short list adds two errors to the GameOver line, hence 3, and a negative reward adds
        // one, hence 2. An empty list adds none and keeps the default award of 50.
        size_t errors;  // the GameOver line included
    };
    const Case cases[] = {
        {"three runs, all qualified", true, 2, true, {10, 25, 50, 100}, 3, 100, 1},
        {"eliminated in run 0", true, 0, false, {10, 25, 50, 100}, 0, 10, 1},
        {"eliminated in run 1", true, 1, false, {10, 25, 50, 100}, 1, 25, 1},
        {"the mission mode reads no run state", false, 0, false, {50}, 0, 50, 1},
        {"a short list takes its last entry", true, 2, true, {10, 25}, 1, 25, 3},
        {"an empty list keeps the picture and the award", true, 2, true, {}, -1, 50, 1},
        {"a negative reward pays 0", false, 0, false, {-5}, 0, 0, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Restart();
        if (c.runMode) RunMode(c.runNum, c.playerWon);
        Build();
        // Opened after the set-up, so the error count covers just the building and opening of the
        // panel.
        engine::LogCapture log;
        BuildWin(c.rewards);
        EXPECT_EQ(StatusShown(), c.status);
        EXPECT_EQ(win->award, c.award);
        EXPECT_EQ(AwardShown(), std::to_string(c.award));
        EXPECT_TRUE(
            log.Contains(engine::LogLevel::Error, "GameOver " + std::to_string(c.runMode ? c.runNum : 0)));
        EXPECT_EQ(log.Count(engine::LogLevel::Error), c.errors)
            << ::testing::PrintToString(log.Messages(engine::LogLevel::Error));
        // Picks out the short-list row, where index 3 meets two rewards and falls back to the last
        // one, 25.
        if (c.errors == 3) {
            EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "result index 3 is past rewards of length 2"));
        }
    }
}

// Half speed tells game time from real time: a wait on real time would already have shown the
// button at the first check after the ticks. Six more steps bring game time to 66 / 32 * 0.5 =
// 1.03 s, just past the wait.
TEST_F(PanelsTest, TheTakeAwardButtonWaitsASecondOfGameTimeAndAnEarlyTakeHidesItForGood) {
    engine::Time::setTimeScale(0.5f);
    BuildWin();
    EXPECT_FALSE(ContinueShown());
    Tick(60, kStep);  // 1.875 s of real time, 0.9375 s of game time
    EXPECT_FALSE(ContinueShown());
    Tick(6, kStep);
    EXPECT_TRUE(ContinueShown()) << "shown after 1 s of game time";

    Restart();
    BuildWin();
    Tick(10, kStep);
    win->GetAward();
    // With the 10 steps before the take this makes 74 / 32 = 2.3 s at normal speed, since Restart
    // also resets the time scale. The wait is long over, so the button is hidden because of the
    // take.
    Tick(64, kStep);
    EXPECT_FALSE(ContinueShown()) << "a take before the wait keeps the button hidden";
}

// Each row starts from 100 coins with an award of 50. A plain take gives 150; a watched or
// disabled advert pays three times the award, 100 + 3 * 50 = 250. The paid advert rows also clear
// `showAd`, while a plain take or an unpaid advert leaves it set.
TEST_F(PanelsTest, APlainTakePaysTheAwardAndAWatchedAdvertItsMultiple) {
    struct Case {
        const char* name;
        std::function<void(PanelsTest&)> take;
        int balance;
        bool showAd;
        size_t requests;
    };
    const Case cases[] = {
        {"plain take", [](PanelsTest& t) { t.win->GetAward(); }, 150, true, 0},
        {"advert watched",
         [](PanelsTest& t) {
             t.win->GetForAds();
             t.network->Answer(true);
         },
         250, false, 1},
        {"advert not watched",
         [](PanelsTest& t) {
             t.win->GetForAds();
             t.network->Answer(false);
         },
         100, true, 1},
        {"no advert ready: nothing asked",
         [](PanelsTest& t) {
             t.network->ready = false;
             t.win->GetForAds();
         },
         100, true, 0},
        {"adverts disabled: paid at once",
         [](PanelsTest& t) {
             AdsController::Instance().Disable();
             t.win->GetForAds();
         },
         250, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Restart();
        GameState& state = RunMode(0, false);
        ASSERT_TRUE(state.showAd);
        BuildWin();
        // 40 steps are 1.25 s, past the one-second wait, so the plain take is already on offer
        // when the row acts.
        Tick(40, kStep);
        engine::LogCapture log;
        c.take(*this);
        // Two steps more than a flight takes, so the coins have landed and the credit is in the
        // balance.
        Tick(kFlightSteps + 2, kStep);
        EXPECT_EQ(Balance(), c.balance);
        EXPECT_EQ(state.showAd, c.showAd);
        EXPECT_EQ(network->kinds.size(), c.requests);
        if (c.requests) {
            EXPECT_EQ(network->kinds[0], AdsProvider::AdKind::unskipablevideo);
        }
        // A balance above 100 means the row was paid, and a paid panel finishes exactly once.
        EXPECT_EQ(Count(Events::OnWinPanelFinish), c.balance > 100 ? 1 : 0);
        // The first prefix also matches "adverts disabled", so the message is expected in every
        // row but the plain take.
        if (std::string(c.name).starts_with("advert") || std::string(c.name).starts_with("no advert")) {
            EXPECT_TRUE(log.Contains(engine::LogLevel::Info, "Try to get award for ads"));
        }
        // An advert that pays nothing must not cost the player the ordinary award.
        if (c.balance == 100) {
            EXPECT_TRUE(ContinueShown()) << "the plain take is still offered";
        }
    }
}

// The award is credited when the first coin lands, not when the button is pressed. The "start" and
// "finish" entries frame the flight, and "finish" comes after the panel's own finish event.
TEST_F(PanelsTest, AtTheFirstLandingTheBalanceThenOnGetAwardThenTheFinishEvents) {
    BuildWin();
    order.clear();
    win->GetAward();
    EXPECT_EQ(order, std::vector<std::string>{"start"});
    // Stops one step short of the landing, where the balance must still be untouched.
    Tick(kFlightSteps - 1, kStep);
    EXPECT_EQ(Balance(), 100);
    // A second listener added in mid-flight checks the balance from inside the callback, which a
    // check after the tick could not do. It pushes nothing, so "onGetAward" still appears once in
    // `order`.
    win->onGetAward.AddListener([this] { EXPECT_EQ(Balance(), 150) << "credited before onGetAward"; });
    Tick(1, kStep);
    EXPECT_EQ(order, (std::vector<std::string>{"start", "onGetAward", Events::OnWinPanelFinish, "finish"}));
}

// Whichever take is accepted first decides the payment, and later presses, repeated answers and a
// second Activate add nothing. The rows end at 150 for a plain take or 250 for a tripled one.
TEST_F(PanelsTest, APanelPaysOneAwardWhateverIsPressedAfter) {
    struct Case {
        const char* name;
        std::function<void(PanelsTest&)> press;
        int balance;
    };
    const Case cases[] = {
        {"plain twice",
         [](PanelsTest& t) {
             t.win->GetAward();
             t.win->GetAward();
         },
         150},
        {"advert, then plain",
         [](PanelsTest& t) {
             t.win->GetForAds();
             t.win->GetAward();  // refused while the advert is out
             t.network->Answer(true);
             t.win->GetAward();
             // An explicit amount is refused as well; paying it would put the balance far above
             // 250.
             t.win->GetAward(500);
         },
         250},
        {"plain, then advert",
         [](PanelsTest& t) {
             t.win->GetAward();
             t.win->GetForAds();
         },
         150},
        {"two true answers",
         [](PanelsTest& t) {
             t.win->GetForAds();
             t.network->Answer(true);
             t.network->Answer(true);
         },
         250},
        {"x3 while the coins fly",
         [](PanelsTest& t) {
             t.win->GetAward();
             t.Tick(5, kStep);
             t.win->GetForAds();
         },
         150},
        {"OnWin after the take",
         [](PanelsTest& t) {
             t.win->GetAward();
             t.Tick(kFlightSteps + 2, kStep);
             t.win->Activate();
             t.win->GetAward();
         },
         150},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Restart();
        BuildWin();
        Tick(40, kStep);
        // Captured after the panel has opened, so the GameOver error from the first opening cannot
        // pass for a logged refusal.
        engine::LogCapture log;
        c.press(*this);
        // Long enough for a wrongly started second flight to land and show up in the balance.
        Tick(kFlightSteps * 3, kStep);
        EXPECT_EQ(Balance(), c.balance);
        EXPECT_EQ(Count(Events::OnWinPanelFinish), 1);
        EXPECT_LE(network->kinds.size(), 1u);
        EXPECT_GE(log.Count(engine::LogLevel::Warning) + log.Count(engine::LogLevel::Error), 1u)
            << "the refused press is logged";
    }
}

// The timeout counts unpaused time only. Once it has passed, the advert is given up: the plain
// take returns and a late answer is logged but not paid.
TEST_F(PanelsTest, AnAdvertThatNeverAnswersGivesThePlainTakeBackAfterTwoMinutesUnpaused) {
    BuildWin();
    Tick(40, kStep);
    win->GetForAds();
    EXPECT_FALSE(ContinueShown()) << "the plain take waits for the advert";
    engine::Application::SetPaused(true);
    // 800 * 0.25 = 200 s, well over the 120 s limit, yet the advert stays pending because the
    // application is paused.
    Tick(800, 0.25f);
    EXPECT_TRUE(win->IsAdvertPending()) << "paused time does not count";
    engine::Application::SetPaused(false);
    // 476 * 0.25 = 119 s, just under the limit; the 8 steps that follow bring it to 121 s.
    Tick(476, 0.25f);
    EXPECT_FALSE(ContinueShown());
    Tick(8, 0.25f);
    EXPECT_TRUE(ContinueShown());
    engine::LogCapture log;
    network->Answer(true);
    Tick(kFlightSteps + 2, kStep);
    EXPECT_EQ(Balance(), 100) << "a late answer pays nothing";
    EXPECT_TRUE(log.Contains(engine::LogLevel::Warning, "late advert answer"));
    // The dropped advert and its late answer have not used up the award, so a plain take still
    // pays 50.
    win->GetAward();
    Tick(kFlightSteps + 2, kStep);
    EXPECT_EQ(Balance(), 150);
}

// Two conditions hide the button: the opening wait and a pending advert. After 45 steps, 1.4 s,
// the wait is over and the advert alone holds it back, so the false answer shows it at once,
// without another tick.
TEST_F(PanelsTest, AnAdvertStillRunningWhenTheWaitEndsKeepsTheButtonHiddenUntilAFalseAnswer) {
    BuildWin();
    Tick(5, kStep);
    win->GetForAds();
    Tick(40, kStep);
    EXPECT_FALSE(ContinueShown());
    network->Answer(false);
    EXPECT_TRUE(ContinueShown());
}

// The reward belongs to the player once the advert is watched, so 3 * 50 is credited even though
// the panel was destroyed first. The finish event is tied to the panel and is not raised.
TEST_F(PanelsTest, AWatchedAdvertForAPanelGoneStillCreditsItsMultipliedAward) {
    BuildWin();
    win->GetForAds();
    engine::Destroy(win->gameObject());
    Tick(1, kStep);
    network->Answer(true);
    Tick(kFlightSteps + 2, kStep);
    EXPECT_EQ(Balance(), 250);
    EXPECT_EQ(Count(Events::OnWinPanelFinish), 0) << "a panel gone finishes nothing";
}

TEST_F(PanelsTest, WithoutAnAudioManagerThePanelOpensAndPaysSilently) {
    Build();
    engine::LogCapture log;
    BuildWin();
    win->GetAward();
    Tick(kFlightSteps + 2, kStep);
    EXPECT_EQ(Balance(), 150);
    EXPECT_EQ(log.Count(engine::LogLevel::Error), 1u)
        << "only the GameOver line: " << ::testing::PrintToString(log.Messages(engine::LogLevel::Error));

    Restart();
    stash::testing::MakeSoundLibrary();
    Build();
    // Left unopened so that the sound can be set first; the sound is started by Activate.
    BuildWin(std::vector<int>{50}, false);
    win->levelDoneSound = engine::AudioClip::Create("LevelDone", 0.2f);
    win->Activate();
    Tick(1, kStep);
    EXPECT_EQ(stash::testing::SoundStarts("LevelDone"), 1);
}

// With no flight target there is no landing to wait for, so the credit and the finish event happen
// inside GetAward. The checks therefore follow without a tick.
TEST_F(PanelsTest, WithoutCoinsToFlyTheAwardIsStillPaidAndThePanelFinishes) {
    BuildWin();
    win->flyingTo = nullptr;
    win->GetAward();
    EXPECT_EQ(Balance(), 150);
    EXPECT_EQ(Count(Events::OnWinPanelFinish), 1);
}

// The fail panel over a level's game controller; adverts come from the coins fixture's network.
class FailPanelTest : public PanelsTest {
  public:
    // Builds the coins world, a controller that holds the lives and an unopened panel. Tests call
    // Activate themselves, so they can choose the frame in which the countdown starts.
    FailPanel& BuildFail(int maxContinues = 1) {
        Build();
        engine::GameObject& gc = Make("GameController");
        gc.SetActive(false);
        controller = &gc.AddComponent<GameController>();
        controller->setEnabled(false);  // no level to load; only the lives are used
        gc.SetActive(true);
        engine::GameObject& object = Make("FailPanel");
        object.SetActive(false);
        fail = &object.AddComponent<FailPanel>();
        fail->maxContinueCount = maxContinues;
        fail->countDownProgressImage =
            &engine::GameObject::Create("Ring", object.transform()).AddComponent<engine::Image>();
        fail->countDownProgressText =
            &engine::GameObject::Create("Seconds", object.transform()).AddComponent<engine::Text>();
        // Recorded beside the bus events, which shows whether the countdown ran out before the
        // game over or was cut short by an advert.
        fail->onCountDown.AddListener([this] { order.push_back("onCountDown"); });
        object.SetActive(true);
        return *fail;
    }
    std::string Seconds() const { return fail->countDownProgressText->text(); }
    float Fill() const { return fail->countDownProgressImage->fillAmount(); }

    GameController* controller = nullptr;
    FailPanel* fail = nullptr;
};

// The number shown is the whole part of the time left plus one: 4.0 s reads 5, 3.75 s reads 4 and
// 0 reads 1. Activate already takes one step of 0.25 s from the 5 s, so entry i of the lists has
// 4.75 - 0.25 * i seconds left.
TEST_F(FailPanelTest, TheCountdownReadsWholeSecondsAndEndsTheGameOnce) {
    BuildFail();
    Tick(1, 0.25f);  // the first step reads the frame time of the frame that opens the panel
    fail->Activate();
    std::vector<std::string> seconds{Seconds()};
    std::vector<float> fills{Fill()};
    // Zero is reached at entry 19 and the game ends at entry 20. The two further ticks prove that
    // the events are not raised again.
    for (int i = 0; i < 22; ++i) {
        Tick(1, 0.25f);
        seconds.push_back(Seconds());
        fills.push_back(Fill());
    }
    // The first step runs in the frame that opens the panel, with that frame's time.
    EXPECT_EQ(seconds[0], "5");
    EXPECT_EQ(seconds[3], "5");   // 4.0 s left
    EXPECT_EQ(seconds[4], "4");   // 3.75 s
    EXPECT_EQ(seconds[19], "1");  // 0 left: still 1 in the frame that reaches zero
    EXPECT_EQ(seconds[20], "1") << "the ending frame leaves the number";
    EXPECT_FLOAT_EQ(fills[19], 0);
    EXPECT_FLOAT_EQ(fills[20], 0);
    // The fill must stay within range on the ending frame too, where the time left would drop
    // below zero.
    for (float f : fills) EXPECT_TRUE(f >= 0 && f <= 1) << f;
    EXPECT_EQ(order, (std::vector<std::string>{"onCountDown", Events::OnGameOver}));
    EXPECT_EQ(fail->phase(), FailPanel::Phase::GameOver);
}

// A used continue is remembered between openings of the same panel. When none is left, Activate
// goes straight to GameOver without a countdown, and OnLevelLoaded makes the continue available
// again.
TEST_F(FailPanelTest, ContinuesAreCountedPerLevel) {
    struct Case {
        const char* name;
        int maxContinues;
        std::function<void(FailPanelTest&)> before;
        bool countsDown;
    };
    const Case cases[] = {
        {"the first fail counts down", 1, [](FailPanelTest&) {}, true},
        {"after a continue the game is over at once", 1,
         [](FailPanelTest& t) {
             t.fail->Activate();
             t.fail->ContinueForADS();
             t.network->Answer(true);
         },
         false},
        {"maxContinueCount 0", 0, [](FailPanelTest&) {}, false},
        {"a new level gives the continue back", 1,
         [](FailPanelTest& t) {
             t.fail->Activate();
             t.fail->ContinueForADS();
             t.network->Answer(true);
             EventManager::Instance()->InvokeEvent(Events::OnLevelLoaded);
         },
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Restart();
        BuildFail(c.maxContinues);
        c.before(*this);
        // Drops the events of the preparation, such as OnContinue, so that `order` holds just what
        // the next Activate raises.
        order.clear();
        fail->Activate();
        EXPECT_EQ(fail->phase(), c.countsDown ? FailPanel::Phase::CountingDown : FailPanel::Phase::GameOver);
        EXPECT_EQ(order,
                  c.countsDown ? std::vector<std::string>{} : std::vector<std::string>{Events::OnGameOver});
        EXPECT_LE(fail->continueCount, fail->maxContinueCount);
    }
}

// Each opened panel ends in at most one of OnContinue and OnGameOver, and a life is given only
// with OnContinue. While an advert is out the countdown stands still, which is why the advert rows
// have no "onCountDown" entry.
TEST_F(FailPanelTest, TheAdvertContinuesOrEndsTheGameOnceWhateverArrives) {
    struct Case {
        const char* name;
        std::function<void(FailPanelTest&)> play;
        std::vector<std::string> order;
        int lives;
    };
    const Case cases[] = {
        {"watched: one life back",
         [](FailPanelTest& t) {
             t.fail->ContinueForADS();
             t.network->Answer(true);
         },
         {Events::OnContinue},
         1},
        {"not watched: game over",
         [](FailPanelTest& t) {
             t.fail->ContinueForADS();
             t.network->Answer(false);
         },
         {Events::OnGameOver},
         0},
        {"none ready: the countdown runs on",
         [](FailPanelTest& t) {
             t.network->ready = false;
             t.fail->ContinueForADS();
             // 30 * 0.25 = 7.5 s, enough for the 5 s countdown to run out.
             t.Tick(30, 0.25f);
         },
         {"onCountDown", Events::OnGameOver},
         0},
        {"pressed twice: one advert",
         [](FailPanelTest& t) {
             t.fail->ContinueForADS();
             t.fail->ContinueForADS();
             EXPECT_EQ(t.network->kinds.size(), 1u);
             t.network->Answer(true);
         },
         {Events::OnContinue},
         1},
        {"an answer after the game is over",
         [](FailPanelTest& t) {
             t.network->ready = false;
             t.fail->ContinueForADS();
             t.Tick(30, 0.25f);
             // Adverts are available again here, so the empty request list comes from the finished
             // game and not from a network with nothing to show.
             t.network->ready = true;
             t.fail->ContinueForADS();
             EXPECT_TRUE(t.network->kinds.empty()) << "no advert after a game over";
         },
         {"onCountDown", Events::OnGameOver},
         0},
        {"120 s of silence",
         [](FailPanelTest& t) {
             t.fail->ContinueForADS();
             // 119 s of silence must raise nothing; the next 8 steps pass the 120 s limit and end
             // the game, after which a true answer gives no life.
             t.Tick(476, 0.25f);
             EXPECT_TRUE(t.order.empty());
             t.Tick(8, 0.25f);
             t.network->Answer(true);
         },
         {Events::OnGameOver},
         0},
        {"an answer for a panel gone",
         [](FailPanelTest& t) {
             t.fail->ContinueForADS();
             engine::Destroy(t.fail->gameObject());
             t.Tick(1, 0.25f);
             t.network->Answer(true);
         },
         {},
         0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Restart();
        BuildFail();
        fail->Activate();
        c.play(*this);
        // Extra frames let any stray second event reach `order` before the comparison.
        Tick(2, 0.25f);
        EXPECT_EQ(order, c.order);
        EXPECT_EQ(controller->LivesCount(), c.lives);
    }
}

// Continue works only while the panel is counting down. Called before Activate it logs a warning
// and changes nothing, and the first valid call ends the countdown, so a repeat adds neither a
// life nor a used continue.
TEST_F(FailPanelTest, ContinueOutsideACountdownGivesNoLife) {
    BuildFail();
    engine::LogCapture log;
    fail->Continue();
    EXPECT_EQ(controller->LivesCount(), 0);
    EXPECT_TRUE(order.empty());
    EXPECT_TRUE(log.Contains(engine::LogLevel::Warning, "Continue is ignored"));
    fail->Activate();
    fail->Continue();
    EXPECT_EQ(controller->LivesCount(), 1);
    fail->Continue();
    EXPECT_EQ(controller->LivesCount(), 1) << "one life per continue";
    EXPECT_EQ(fail->continueCount, 1);
}

}  // namespace
}  // namespace game
