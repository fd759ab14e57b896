#include <gtest/gtest.h>

#include "engine/core/log.h"
#include "engine/scene/scene.h"
#include "engine/ui/text.h"
#include "game/monetisation/ads_settings.h"
#include "game/monetisation/dummy_ad.h"
#include "tests/game/monetisation/adverts_fixture.h"

namespace stash::testing {
namespace {

using engine::AdDelivery;
using engine::AdNetworkCall;
using engine::StandInMobileAds;
using MobileOutcome = engine::MobileAdScript::Outcome;
using VideoOutcome = engine::VideoAdScript::Outcome;

// Copies the matching calls in the order they were recorded, so index 0 is the earliest one. The
// result is a copy and stays usable while later ticks add calls to the log.
std::vector<AdNetworkCall> CallsOf(const std::vector<AdNetworkCall>& calls, const std::string& operation) {
    std::vector<AdNetworkCall> out;
    for (const auto& c : calls)
        if (c.operation == operation) out.push_back(c);
    return out;
}

class AdsProvidersTest : public AdvertTest {};

TEST_F(AdsProvidersTest, NetworkProviderReadsSettingsOverItsDefaults) {
    engine::LogCapture log;
    game::AdsController& c = MakeController();
    // The settings sit on the controller's own object and are handed over by pointer. Both steps
    // come before Settle, after which the controller is expected to be initialized and the
    // providers to have read their values.
    auto& settings = c.gameObject().AddComponent<game::AdsSettings>();
    settings.values = {{"NETBANNERID", "standin-pub-1111111111111111/2222222222"},
                       {"NETINTERSTITIALID", "standin-pub-11/22"},
                       {"BANNERATTOP", "1"},
                       {"NetworkAdsProviderCHANCE", "40"},
                       {"VIDEOADSGAMEID", "98765"},
                       {"VAREWARDEDZONE", "bad zone"}};
    c.adsSettings = &settings;
    Settle();
    ASSERT_TRUE(c.initialized);
    EXPECT_EQ(network->bannerId, "standin-pub-1111111111111111/2222222222");
    EXPECT_EQ(network->interstitialId, StandInMobileAds::kTestInterstitialId);
    EXPECT_TRUE(network->bannerAtTop);
    // The key for the chance carries the provider's name, so 40 reaches the network provider alone
    // and the video provider stays at 100.
    EXPECT_FLOAT_EQ(network->chance, 40);
    EXPECT_FLOAT_EQ(videos->chance, 100);
    EXPECT_EQ(videos->videoGameId, "98765");
    EXPECT_EQ(videos->videoRewardedPlacement, engine::StandInVideoAds::kTestRewardedPlacement);
    EXPECT_TRUE(log.Contains(engine::LogLevel::Warning, "NETINTERSTITIALID is not of its form"));
    EXPECT_TRUE(log.Contains(engine::LogLevel::Warning, "VAREWARDEDZONE is not of its form"));
    // bannerId is listed although NETBANNERID supplied a banner id above, so the settings do not
    // shorten this list.
    EXPECT_TRUE(
        log.Contains(engine::LogLevel::Warning, "sets no appId, bannerId, interstitialId, rewardedVideoId"));
    const auto banner = CallsOf(mobile().calls(), "CreateBannerView");
    ASSERT_EQ(banner.size(), 1u);
    EXPECT_EQ(banner[0].unit, network->bannerId);
    EXPECT_EQ(banner[0].extras.at("position"), "top");
    EXPECT_EQ(banner[0].extras.at("size"), "standard");
    EXPECT_EQ(CallsOf(mobile().calls(), "Initialize")[0].unit, StandInMobileAds::kTestAppId);
}

// A malformed identifier is blanked and reported by its key, and the rest of the document is still
// accepted. The app id joins its two numbers with a tilde, the ad units with a slash.
TEST_F(AdsProvidersTest, ConfiguredIdentifiersOfTheirFormOnly) {
    engine::LogCapture log;
    const auto config = game::AdsConfig::Parse(R"({"appId": "acme-pub-1234567890123456~1234567890",
        "bannerId": "acme-pub-1234567890123456/1234567890", "interstitialId": "acme-pub-1234567890123456/123",
        "videoGameId": "12a", "videoDefaultPlacement": "menu_video", "videoRewardedPlacement": "rewarded-video"})",
                                               "test");
    ASSERT_TRUE(config);
    EXPECT_EQ(config->appId, "acme-pub-1234567890123456~1234567890");
    EXPECT_EQ(config->bannerId, "acme-pub-1234567890123456/1234567890");
    // This id has 3 digits after the slash where the accepted banner id has 10.
    EXPECT_EQ(config->interstitialId, "");
    EXPECT_EQ(config->videoGameId, "");
    EXPECT_EQ(config->videoDefaultPlacement, "menu_video");
    EXPECT_EQ(config->videoRewardedPlacement, "");
    for (const char* key : {"/interstitialId", "/videoGameId", "/videoRewardedPlacement"})
        EXPECT_TRUE(log.Contains(engine::LogLevel::Warning, std::string(key) + " is not of its form")) << key;
    // The ten digits searched for occur in the accepted ids and in the refused interstitial id
    // alike, so a warning that quoted one of them would be caught.
    EXPECT_FALSE(log.Contains(engine::LogLevel::Warning, "1234567890")) << "no identifier is printed";
    // The config has to be in use before the controller is made, since the ids are checked against
    // what the providers sent after Settle.
    game::AdsConfig::Use(*config);
    MakeController();
    Settle();
    EXPECT_EQ(CallsOf(mobile().calls(), "Initialize")[0].unit, config->appId);
    // The interstitial id was blanked by the parser, so the provider keeps its test id; the valid
    // video placement replaces the default.
    EXPECT_EQ(network->interstitialId, StandInMobileAds::kTestInterstitialId);
    EXPECT_EQ(videos->videoDefaultPlacement, "menu_video");
}

TEST_F(AdsProvidersTest, RequestsCarryTheRatingAndTheConsent) {
    // The first case is the baseline, and the other two change one input each: the second drops
    // the rating, the third the consent.
    const struct {
        const char* rating;
        bool consent;
    } cases[] = {{"G", true}, {"", true}, {"G", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.rating) + (c.consent ? " consent" : " no consent"));
        engine::AdNetworks::UseStandIns({});
        engine::SceneManager::CreateScene("case");
        engine::AnalyticsConfig consent;
        consent.consent = c.consent;
        engine::AnalyticsConfig::Use(consent);
        MakeController();
        // The provider exists once MakeController returns and sends its loads during Settle, so
        // the rating has to be set between the two.
        network->rating = c.rating;
        Settle();
        const auto calls = mobile().calls();
        for (const char* op : {"LoadInterstitial", "LoadRewardedVideo", "LoadBanner"}) {
            const auto loads = CallsOf(calls, op);
            ASSERT_EQ(loads.size(), 1u) << op;
            // The second operand reads the first character, which is zero for an empty rating.
            // With "G" the interstitial and the rewarded video carry one extra and the banner
            // none; without a rating all three carry none.
            const bool rated = std::string(op) != "LoadBanner" && *c.rating;
            EXPECT_EQ(loads[0].extras.size(), rated ? 1u : 0u) << op;
            if (rated) {
                EXPECT_EQ(loads[0].extras.at("max_ad_content_rating"), "G");
            }
            EXPECT_EQ(loads[0].nonPersonalized, !c.consent) << op;
        }
        EndController();
    }
}

// Follows one provider through a load without fill, the delayed retry, the banner being shown and
// hidden, and a reload while the banner is unwanted.
TEST_F(AdsProvidersTest, ReadinessFailedLoadsAndBanners) {
    engine::LogCapture log;
    engine::AdNetworkScript script;
    script.mobile.fill = false;
    UseScript(script);
    game::AdsController& c = MakeController();
    Settle();
    for (const Kind kind : {Kind::banner, Kind::interstitial, Kind::skipablevideo, Kind::unskipablevideo})
        EXPECT_FALSE(network->IsAdReady(kind));
    EXPECT_TRUE(network->bannerRetryPending);
    EXPECT_TRUE(log.Contains(engine::LogLevel::Info,
                             "HandleFailedToReceiveAd event received with message: No fill | Network"));
    EXPECT_TRUE(log.Contains(engine::LogLevel::Info,
                             "HandleInterstitialFailedToLoad event received with message: No fill"));

    // Each failed load is tried again after 2 s of scaled time.
    script.mobile.fill = true;
    UseScript(script);
    const auto loads = [] { return CallsOf(mobile().calls(), "LoadInterstitial").size(); };
    // Changing the script keeps the call log: the failed first load is still counted, so the retry
    // will show as a count of 2.
    ASSERT_EQ(loads(), 1u);
    engine::Time::setTimeScale(0.5f);
    Tick(180);  // 3.6 s of real time, 1.8 s of game time
    EXPECT_EQ(loads(), 1u);
    // At 0.02 s a tick and half speed, these 25 ticks add 0.25 s of game time. That makes 2.05 s
    // with the 1.8 s before, just past the 2 s wait.
    Tick(25);
    EXPECT_EQ(loads(), 2u);
    EXPECT_EQ(CallsOf(mobile().calls(), "LoadRewardedVideo").size(), 2u);
    EXPECT_EQ(CallsOf(mobile().calls(), "LoadBanner").size(), 2u);
    engine::Time::setTimeScale(1);
    Settle();
    EXPECT_TRUE(network->IsAdReady(Kind::interstitial));
    EXPECT_TRUE(network->IsAdReady(Kind::skipablevideo)) << "answered by the interstitial";
    EXPECT_TRUE(network->IsAdReady(Kind::unskipablevideo));
    EXPECT_TRUE(network->IsAdReady(Kind::banner));
    EXPECT_TRUE(videos->IsAdReady(Kind::unskipablevideo));
    EXPECT_FALSE(videos->IsAdReady(Kind::interstitial));

    // The controller asked for the banner once it loaded: wanted, so shown.
    EXPECT_TRUE(network->bannerWanted);
    EXPECT_TRUE(mobile().bannerShowing());
    EXPECT_TRUE(c.IsBannerShowing());
    int hidden = 0;
    network->onBannerHided.AddListener([&] { ++hidden; });
    c.HideBanner();
    EXPECT_FALSE(mobile().bannerShowing());
    EXPECT_FALSE(c.IsBannerShowing());
    EXPECT_EQ(hidden, 1);
    // A banner that loads while unwanted is hidden.
    network->RequestBanner();
    Settle();
    EXPECT_FALSE(mobile().bannerShowing());
    EXPECT_TRUE(log.Contains(engine::LogLevel::Info, "Hide banner True | Network"));
    EXPECT_TRUE(log.Contains(engine::LogLevel::Info, "HandleAdLoaded event received False | Network"));
}

// What each script answers a request, delivered inline, at the next frame and from the
// stand-ins' thread; every answer comes once, on the main thread.
TEST_F(AdsProvidersTest, AnswersTable) {
    // The outcome is an int so that one column can hold values of two enums. For a rewarded video,
    // true means the reward was earned. An interstitial answers true once it is closed, and a
    // skippable video answers true even when it was skipped or failed.
    const struct Case {
        const char* what;
        bool mobileNetwork;  // else the video network
        Kind kind;
        int outcome;
        int repeat;
        bool answer;
    } cases[] = {
        {"rewarded then closed", true, Kind::unskipablevideo, int(MobileOutcome::RewardedThenClosed), 1,
         true},
        {"a repeated reward", true, Kind::unskipablevideo, int(MobileOutcome::RewardedThenClosed), 3, true},
        {"closed without reward", true, Kind::unskipablevideo, int(MobileOutcome::ClosedWithoutReward), 1,
         false},
        {"rewarded failed to show", true, Kind::unskipablevideo, int(MobileOutcome::FailedToShow), 1, false},
        {"interstitial closed", true, Kind::interstitial, int(MobileOutcome::ClosedWithoutReward), 1, true},
        {"interstitial failed to show", true, Kind::interstitial, int(MobileOutcome::FailedToShow), 1, false},
        {"video finished", false, Kind::unskipablevideo, int(VideoOutcome::Finished), 1, true},
        {"a repeated finish", false, Kind::unskipablevideo, int(VideoOutcome::Finished), 3, true},
        {"rewarded video skipped", false, Kind::unskipablevideo, int(VideoOutcome::Skipped), 1, false},
        {"skippable video skipped", false, Kind::skipablevideo, int(VideoOutcome::Skipped), 1, true},
        {"skippable video failed", false, Kind::skipablevideo, int(VideoOutcome::Failed), 1, true},
        {"error without finish", false, Kind::unskipablevideo, int(VideoOutcome::ErrorWithoutFinish), 1,
         false},
    };
    // Each of the 12 cases runs under all 3 deliveries, 36 runs in all, because the answer must
    // not depend on when or on which thread the network reports.
    for (const AdDelivery delivery : {AdDelivery::Inline, AdDelivery::NextFrame, AdDelivery::Thread}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.what) + " delivery " + std::to_string(int(delivery)));
            engine::AdNetworkScript script;
            script.mobile.delivery = script.video.delivery = delivery;
            // Both scripts take the same number, cast to their own enum. It is meant for one of
            // them; the provider of the other network is switched off below.
            script.mobile.outcome = MobileOutcome(c.outcome);
            script.video.outcome = VideoOutcome(c.outcome);
            script.mobile.repeatResult = script.video.repeatResult = c.repeat;
            engine::AdNetworks::UseStandIns(script);
            engine::SceneManager::CreateScene(c.what);
            // The provider that is not under test is disabled before Settle, so the controller can
            // serve the request from the other one alone.
            game::AdsController& controller = MakeController();
            (c.mobileNetwork ? static_cast<game::AdsProvider*>(videos) : network)->setEnabled(false);
            Settle();
            ASSERT_TRUE(controller.IsAdReady(c.kind));
            Answers answers;
            controller.ShowAd(c.kind, answers.Callback());
            // Six rounds give the answer time to arrive under any of the deliveries; the busy
            // flags must have been released by then as well.
            Settle(6);
            EXPECT_EQ(answers.values, std::vector<bool>{c.answer});
            EXPECT_TRUE(answers.onMainThread);
            EXPECT_FALSE(network->fullscreenBusy);
            EXPECT_FALSE(videos->showing);
            // The longer wait gives a repeated result the chance to cause a second answer. With
            // repeat set to 3, the network reports three times and the caller must still hear one
            // answer.
            Settle(20);
            EXPECT_EQ(answers.values.size(), 1u) << "one answer only";
            EndController();
            engine::AdNetworks::Shutdown();
        }
    }
}

// An advert gone between the readiness question and the show shows nothing, answers false and
// leaves the provider free: it loads another, and the next request is served.
TEST_F(AdsProvidersTest, AnAdvertGoneBeforeItsShowLeavesNoHang) {
    game::AdsController& c = MakeController();
    videos->setEnabled(false);
    Settle();
    ASSERT_TRUE(c.IsAdReady(Kind::unskipablevideo));
    // The advert is dropped after the controller has reported it ready, which opens the gap this
    // test is about.
    mobile().ExpireFullscreen();
    Answers gone;
    // Asking the provider directly keeps the controller out of the path, so the false answer comes
    // from the provider's own handling of the missing advert.
    network->ShowAd(Kind::unskipablevideo, gone.Callback());
    Settle();
    EXPECT_EQ(gone.values, std::vector<bool>{false});
    EXPECT_FALSE(network->fullscreenBusy);
    EXPECT_FALSE(network->fullscreenShowing);
    EXPECT_TRUE(CallsOf(mobile().calls(), "ShowRewardedVideo").empty());
    // 110 ticks of 0.02 s are 2.2 s, enough to pass the 2 s wait before another load.
    Tick(110);
    Settle();
    ASSERT_TRUE(c.IsAdReady(Kind::unskipablevideo));
    Answers next;
    c.ShowAd(Kind::unskipablevideo, next.Callback());
    Settle();
    EXPECT_EQ(next.values, std::vector<bool>{true});
}

// The provider's answer may come after the asker is gone: callers hold it by Ref.
TEST_F(AdsProvidersTest, AnAnswerOutlivingItsAskerFindsItGone) {
    engine::AdNetworkScript script;
    // The advert stays up for a second, which leaves room to destroy the asker while it is
    // showing. The 80 ticks afterwards are 1.6 s and outlast it.
    script.mobile.showSeconds = 1;
    UseScript(script);
    game::AdsController& c = MakeController();
    Settle();
    auto& asker = Make("Asker").AddComponent<game::DummyAd>();
    engine::Ref<game::DummyAd> ref(asker);
    int heard = 0;
    // The callback holds the Ref by value. Once the object is destroyed the Ref tests false, so
    // the late answer touches nothing.
    c.ShowAd(Kind::unskipablevideo, [ref, &heard](bool) {
        if (ref) ++heard;
    });
    engine::DestroyImmediate(asker.gameObject());
    Tick(80);
    EXPECT_EQ(heard, 0);
    // A count of zero alone would also fit a show that had not ended yet; the released flag shows
    // that it has.
    EXPECT_FALSE(network->fullscreenBusy);
}

TEST_F(AdsProvidersTest, DummyAdCountsDownAndReportsWhetherItRanOut) {
    engine::GameObject& panel = Make("Panel");
    auto& ad = panel.AddComponent<game::DummyAd>();
    engine::GameObject& label = Make("Timer");
    label.transform().SetParent(&panel.transform());
    auto& text = label.AddComponent<engine::Text>();
    ad.lblTimer = &text;
    std::vector<bool> closed;
    ad.onClose.AddListener([&](bool value) { closed.push_back(value); });
    panel.SetActive(false);

    // With no seconds to count, the panel opens without its timer label, and closing it at once
    // reports true.
    ad.Show(0);
    EXPECT_TRUE(panel.activeSelf());
    EXPECT_FALSE(label.activeSelf());
    ad.Close();
    EXPECT_FALSE(panel.activeSelf());

    ad.Show(3);
    EXPECT_TRUE(label.activeSelf());
    // Ten ticks of 0.1 s use up 1 of the 3 seconds, so the Close that follows comes early and
    // reports false.
    Tick(10, 0.1f);
    ad.Close();
    std::vector<std::string> shown;
    ad.Show(3);
    for (int i = 0; i < 40; ++i) {
        // Records a text when it differs from the last one. The first reading precedes any tick of
        // this loop, so Show(3) itself must already have written "2". The 40 ticks last 4 s and
        // run past the end of the countdown.
        if (shown.empty() || shown.back() != text.text()) shown.push_back(text.text());
        Tick(1, 0.1f);
    }
    EXPECT_EQ(shown, (std::vector<std::string>{"2", "1", "0"}));
    EXPECT_FALSE(label.activeSelf());
    ad.Close();
    EXPECT_EQ(closed, (std::vector<bool>{true, false, true}));
}

}  // namespace
}  // namespace stash::testing
