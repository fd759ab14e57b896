#include "engine/platform/ad_networks.h"

#include <gtest/gtest.h>

#include <mutex>
#include <thread>
#include <vector>

#include "engine/core/log.h"
#include "engine/platform/application.h"
#include "tests/support/world_fixture.h"

namespace stash::testing {
namespace {

using engine::AdDelivery;
using engine::AdEvent;
using engine::AdEventKind;
using engine::AdNetworkScript;
using engine::MobileAdScript;
using engine::StandInMobileAds;

// Filled by a listener and read by the test once the answers have settled.
struct Heard {
    std::vector<std::string> events;
    bool allOnMainThread = true;
    std::thread::id thread;
};

class AdNetworksTest : public WorldTest {
  protected:
    void TearDown() override {
        engine::AdNetworks::Shutdown();
        WorldTest::TearDown();
    }
    // Ticks until the thread has nothing due and the posted answers have run.
    void Settle(StandInMobileAds& ads, int frames = 3) {
        for (int i = 0; i < frames; ++i) {
            // Waits for the thread first and then runs a frame, so answers of either kind can
            // arrive. Several rounds leave room for an answer that comes a frame later.
            ads.WaitIdle();
            Tick();
        }
    }
};

// A show's events reach the listener in order, after the load and show times, on the thread
// the delivery names.
TEST_F(AdNetworksTest, RewardedShowsAnswerInOrderByEachDelivery) {
    // The same events are expected from every delivery; only the thread they arrive on may differ.
    for (const AdDelivery delivery : {AdDelivery::Inline, AdDelivery::NextFrame, AdDelivery::Thread}) {
        SCOPED_TRACE(static_cast<int>(delivery));
        MobileAdScript script;
        script.delivery = delivery;
        // Makes the reward come twice within one show, which is why the expected list holds
        // Rewarded two times before Closed.
        script.repeatResult = 2;
        StandInMobileAds ads(script);
        Heard heard;
        auto rewarded = ads.RewardedVideo();
        rewarded->SetListener([&](const AdEvent& e) {
            heard.events.push_back(engine::AdEventName(e.kind));
            if (!engine::Application::IsMainThread()) heard.allOnMainThread = false;
        });
        rewarded->LoadAd({}, StandInMobileAds::kTestRewardedVideoId);
        Settle(ads);
        ASSERT_TRUE(rewarded->IsLoaded());
        rewarded->Show();
        // Read before any frame runs: the ad is spent as soon as Show is called, even when its
        // events are still to come.
        EXPECT_FALSE(rewarded->IsLoaded());
        Settle(ads);
        EXPECT_EQ(heard.events, (std::vector<std::string>{"Loaded", "Opening", "Started", "Rewarded",
                                                          "Rewarded", "Closed"}));
        EXPECT_EQ(heard.allOnMainThread, delivery != AdDelivery::Thread);
        // One load pays for one show. The second Show is answered with an event, not with silence
        // or an exception.
        rewarded->Show();  // not loaded any more
        Settle(ads);
        EXPECT_EQ(heard.events.back(), "FailedToShow");
    }
}

TEST_F(AdNetworksTest, NextFrameDeliveryWaitsTheLoadTimeInGameTime) {
    MobileAdScript script;
    // The load takes a second of game time. At 0.02 s a tick, 45 ticks give 0.9 s and no answer
    // yet; 10 more give 1.1 s, and the failure is heard once.
    script.loadSeconds = 1;
    script.fill = false;
    script.noFillMessage = "nothing here";
    StandInMobileAds ads(script);
    std::vector<AdEvent> heard;
    auto unit = ads.CreateInterstitial(StandInMobileAds::kTestInterstitialId,
                                       [&](const AdEvent& e) { heard.push_back(e); });
    engine::AdRequest request;
    // The extras and the consent flag have to reach the recorded call unchanged, as checked below.
    request.extras["max_ad_content_rating"] = "G";
    request.nonPersonalized = true;
    unit->LoadAd(request);
    Tick(45);  // 0.9 s
    EXPECT_TRUE(heard.empty());
    Tick(10);
    ASSERT_EQ(heard.size(), 1u);
    EXPECT_EQ(heard[0].kind, AdEventKind::FailedToLoad);
    EXPECT_EQ(heard[0].message, "nothing here");
    const auto calls = ads.calls();
    // The load is the second recorded call, so the request's details are looked up at index 1.
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[1].operation, "LoadInterstitial");
    EXPECT_EQ(calls[1].extras.at("max_ad_content_rating"), "G");
    EXPECT_TRUE(calls[1].nonPersonalized);
    unit->Destroy();
    // 60 ticks are 1.2 s, longer than the load time, so an answer would have arrived by now if the
    // destroyed unit still gave one.
    unit->LoadAd({});
    Tick(60);
    EXPECT_EQ(heard.size(), 1u) << "a destroyed unit tells nothing";
}

TEST_F(AdNetworksTest, VideoStandInOutcomes) {
    engine::VideoAdScript script;
    // Inline delivery answers within each call, so the events can be compared without running a
    // frame.
    script.delivery = AdDelivery::Inline;
    engine::StandInVideoAds video(script);
    std::vector<std::string> heard;
    engine::VideoAdListener listener;
    listener.OnReady = [&](const std::string& p) { heard.push_back("ready " + p); };
    listener.OnStarted = [&](const std::string& p) { heard.push_back("started " + p); };
    listener.OnError = [&](const std::string&) { heard.push_back("error"); };
    listener.OnFinished = [&](const std::string& p, engine::ShowResult r) {
        heard.push_back("finished " + p + " " + engine::ShowResultName(r));
    };
    const int id = video.AddListener(listener);
    video.Initialize("12345", false);
    EXPECT_TRUE(video.IsReady("rewarded"));
    // The outcome is changed between shows, and SetScript hands the new one over before the next
    // Show.
    script.outcome = engine::VideoAdScript::Outcome::Skipped;
    video.SetScript(script);
    video.Show("rewarded");
    // This outcome reports an error and no finish, so a listener that waits for OnFinished alone
    // would never learn that the show is over.
    script.outcome = engine::VideoAdScript::Outcome::ErrorWithoutFinish;
    video.SetScript(script);
    video.Show("other");
    // Initialize reports both placements ready. Each show then adds its start and its ending, and
    // both placements report ready again, after the failed show too: 2 + 4 + 4 = 10 entries.
    EXPECT_EQ(heard, (std::vector<std::string>{
                         "ready standinSkippable", "ready standinRewarded", "started rewarded",
                         "finished rewarded Skipped", "ready standinSkippable", "ready standinRewarded",
                         "started other", "error", "ready standinSkippable", "ready standinRewarded"}));
    video.RemoveListener(id);
    EXPECT_EQ(video.listenerCount(), 0);
    ASSERT_FALSE(video.calls().empty());
    EXPECT_EQ(video.calls()[0].unit, "12345");
    EXPECT_FALSE(video.calls()[0].testMode);
}

// A show answering from the network's thread refills by the script of that moment: switched to
// the next frame meanwhile, the refill's load is timed by the game clock, which only the main
// thread may read, and its answer comes on the main thread.
TEST_F(AdNetworksTest, AScriptSwitchedToNextFrameDuringAThreadShowRefillsOnTheMainThread) {
    engine::VideoAdScript script;
    script.delivery = AdDelivery::Thread;
    // Keeps the show running for a moment, so that the script can be switched before the network's
    // thread answers.
    script.showSeconds = 0.05;
    engine::StandInVideoAds video(script);
    // Guards the vector and the flag, which the listener writes on the network's thread while the
    // test polls them from the main thread.
    std::mutex mutex;
    std::vector<bool> readyOnMainThread;
    bool finished = false;
    engine::VideoAdListener listener;
    listener.OnReady = [&](const std::string& placement) {
        // Other placements may report ready as well; leaving them out gives one entry for each
        // fill of the rewarded placement.
        if (placement != engine::StandInVideoAds::kTestRewardedPlacement) return;
        std::lock_guard lock(mutex);
        readyOnMainThread.push_back(engine::Application::IsMainThread());
    };
    listener.OnFinished = [&](const std::string&, engine::ShowResult) {
        std::lock_guard lock(mutex);
        finished = true;
    };
    video.AddListener(listener);
    video.Initialize(engine::StandInVideoAds::kTestGameId, true);
    const auto heard = [&](size_t readies) {
        std::lock_guard lock(mutex);
        // The first wait wants one ready and no finish yet, the second wants two readies and the
        // finish. Ready alone would not show that the video had played to its end.
        return readyOnMainThread.size() >= readies && finished == (readies > 1);
    };
    ASSERT_TRUE(WaitFor([&] { return heard(1); }));
    video.Show(engine::StandInVideoAds::kTestRewardedPlacement);
    // Switched after Show, so the running show still answers from the thread, while the refill
    // that follows it goes by the new script.
    script.delivery = AdDelivery::NextFrame;
    video.SetScript(script);
    // The frames go on while the thread answers.
    ASSERT_TRUE(WaitFor([&] { return heard(2); }));
    std::lock_guard lock(mutex);
    // The first fill was made under Thread and answered off the main thread; the refill was made
    // under NextFrame and answered on it.
    EXPECT_EQ(readyOnMainThread, (std::vector<bool>{false, true}));
}

TEST_F(AdNetworksTest, ScriptsAreReadWithTheirPathsInErrors) {
    // The two networks have their own sections and need not name the same keys: the video section
    // here leaves out delivery and the mobile one showSeconds.
    const auto good = AdNetworkScript::Parse(
        R"({"mobile": {"delivery": "thread", "fill": false, "loadSeconds": 1, "outcome": "closedWithoutReward"},
            "video": {"showSeconds": 3, "outcome": "skipped", "repeatResult": 2}})",
        "test");
    ASSERT_TRUE(good);
    EXPECT_EQ(good->mobile.delivery, AdDelivery::Thread);
    EXPECT_FALSE(good->mobile.fill);
    EXPECT_EQ(good->mobile.outcome, MobileAdScript::Outcome::ClosedWithoutReward);
    EXPECT_EQ(good->video.showSeconds, 3);
    EXPECT_EQ(good->video.repeatResult, 2);

    // Each message starts with the name passed to Parse, then the JSON path of the bad value. A
    // misspelt key such as "fil" is an error and not ignored, and "1" in quotes does not pass for
    // a number. 1e999 is beyond a double, and column 28, counted from 1, is where that number
    // begins.
    const struct {
        const char* text;
        const char* error;
    } bad[] = {
        {"{", "ads.json: /: not JSON"},
        {R"({"mobile": {"loadSeconds": 1e999}})",
         "ads.json: /: not JSON: a number out of range at line 1, column 28"},
        {R"({"mobile": {"fil": true}})", "ads.json: /mobile/fil: unknown key"},
        {R"({"video": {"loadSeconds": "1"}})", "ads.json: /video/loadSeconds: expected seconds"},
        {R"({"mobile": {"outcome": "finished"}})", "ads.json: /mobile/outcome: expected one of"},
        {R"({"other": {}})", "ads.json: /other: unknown key"},
        {R"([])", "ads.json: /: expected an object"},
    };
    for (const auto& c : bad) {
        // A fresh capture for each row, so an error logged for an earlier row cannot satisfy this
        // one.
        engine::LogCapture log;
        EXPECT_FALSE(AdNetworkScript::Parse(c.text, "ads.json")) << c.text;
        EXPECT_TRUE(log.Contains(engine::LogLevel::Error, c.error)) << c.text;
    }
    // The ready-made script turns filling off for both networks.
    EXPECT_FALSE(AdNetworkScript::NoFill().mobile.fill);
    EXPECT_FALSE(AdNetworkScript::NoFill().video.fill);
}

}  // namespace
}  // namespace stash::testing
