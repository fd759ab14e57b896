/*
 * Keeps a banner, an interstitial and a rewarded video loaded and shows them on demand. Init
 * requests the adverts it uses, and each network answer passes through MainThreadListener to one
 * of the Handle methods. Those methods mostly record state, and Step later turns that state into
 * retries, log lines and events. A full-screen show is a coroutine that sets fullscreenBusy, waits
 * until an answer clears it and then gives lastShowResult to the callback. Init has to run before
 * anything can be shown, so ShowAd calls it when needed.
 */
#include "game/monetisation/network_ads_provider.h"

#include "engine/core/log.h"
#include "engine/data/registry.h"
#include "engine/platform/analytics_config.h"
#include "engine/platform/application.h"
#include "engine/scene/game_object.h"
#include "engine/time/time.h"
#include "game/core/logger.h"
#include "game/monetisation/ads_config.h"

namespace game {

using engine::AdEvent;
using engine::AdEventKind;
using engine::StandInMobileAds;

// Each identifier is resolved here, before Init runs, so Init can still replace the three unit
// identifiers from the settings. The names passed along feed missingIdentifiers_.
NetworkAdsProvider::NetworkAdsProvider() {
    const AdsConfig& config = AdsConfig::Current();
    appId = Configured(config.appId, StandInMobileAds::kTestAppId, "appId", missingIdentifiers_);
    bannerId = Configured(config.bannerId, StandInMobileAds::kTestBannerId, "bannerId", missingIdentifiers_);
    interstitialId = Configured(config.interstitialId, StandInMobileAds::kTestInterstitialId,
                                "interstitialId", missingIdentifiers_);
    rewardedVideoId = Configured(config.rewardedVideoId, StandInMobileAds::kTestRewardedVideoId,
                                 "rewardedVideoId", missingIdentifiers_);
}

void NetworkAdsProvider::Log(const std::string& line) {
    Logger::Instance().Log(line);
}

// Wraps a handler so that it runs later on the main thread. The capture is a Ref and not a plain
// pointer, because the queued call can run after this provider is gone and must then do nothing.
engine::AdListener NetworkAdsProvider::MainThreadListener(void (NetworkAdsProvider::*handler)(const AdEvent&),
                                                          int generation) {
    const engine::Ref<NetworkAdsProvider> self(this);
    return [self, handler, generation](const AdEvent& event) {
        engine::Application::RunOnMainThread([self, handler, generation, event] {
            NetworkAdsProvider* provider = self.get();
            if (!provider) return;
            // The check is made when the call runs, not when the answer arrives, so an
            // interstitial replaced in between is noticed. Generation 0 means no check. If the
            // second interstitial is current, a late answer carrying 1 is dropped because 1 is
            // neither 0 nor 2.
            if (generation != 0 && generation != provider->interstitialGeneration_) return;
            (provider->*handler)(event);
        });
    };
}

// The settings are read before any request, because the unit identifiers and the banner's size and
// position are handed over when the advert objects are created.
void NetworkAdsProvider::Init() {
    WarnMissingIdentifiers();
    if (settings) {
        ReadIdentifier("NETBANNERID", bannerId, &AdsConfig::IsUnitId);
        ReadIdentifier("NETINTERSTITIALID", interstitialId, &AdsConfig::IsUnitId);
        ReadIdentifier("NETREWARDEDVIDEOID", rewardedVideoId, &AdsConfig::IsUnitId);
        bannerAtTop = settings->GetValue("BANNERATTOP", bannerAtTop);
        smartBanner = settings->GetValue("SMARTBANNER", smartBanner);
        ReadChance();
    }
    engine::AdNetworks::mobile().Initialize(appId);
    if (useBanner) RequestBanner();
    RequestInterstitial();
    RequestRewardedVideo();
    // A repeated Init must not add Step twice: the retry timers would then run down at double
    // speed.
    if (!stepAdded_) {
        update.AddListener(this, &NetworkAdsProvider::Step);
        stepAdded_ = true;
    }
    initialized = true;
}

// Creates the banner view once and reuses it for every later load. Changes to bannerId,
// smartBanner or bannerAtTop after the first request therefore do not reach the existing view.
void NetworkAdsProvider::RequestBanner() {
    bannerRetryPending = false;
    pendingLog.push_back("Request banner");
    if (!bannerView)
        bannerView = engine::AdNetworks::mobile().CreateBannerView(
            bannerId, smartBanner ? engine::BannerSize::ScreenWide : engine::BannerSize::Standard,
            bannerAtTop ? engine::AdPosition::Top : engine::AdPosition::Bottom,
            MainThreadListener(&NetworkAdsProvider::HandleBannerEvent));
    // Banners carry no rating, only the consent.
    engine::AdRequest request;
    request.nonPersonalized = !engine::AnalyticsConfig::Current().consent;
    bannerView->LoadAd(request);
    // A banner is loaded even while nobody wants it, so that it is at hand when ShowAd asks. Until
    // then it is kept hidden.
    if (!bannerWanted) {
        bannerView->Hide();
        onBannerHided.Invoke();
    }
}

// Uses a new advert object for each load and destroys the previous one first. The generation is
// raised before the listener is made, so the first interstitial carries 1 and never the unchecked
// 0.
void NetworkAdsProvider::RequestInterstitial() {
    interstitialReloadPending = false;
    if (interstitial) interstitial->Destroy();
    // Answers still on their way from the old one are told apart by the generation.
    ++interstitialGeneration_;
    interstitial = engine::AdNetworks::mobile().CreateInterstitial(
        interstitialId,
        MainThreadListener(&NetworkAdsProvider::HandleInterstitialEvent, interstitialGeneration_));
    interstitial->LoadAd(CreateRequest());
}

void NetworkAdsProvider::RequestRewardedVideo() {
    rewardedReloadPending = false;
    // One rewarded video object serves all loads, so its listener is set only once and without a
    // generation.
    if (!rewardedVideo) {
        rewardedVideo = engine::AdNetworks::mobile().RewardedVideo();
        rewardedVideo->SetListener(MainThreadListener(&NetworkAdsProvider::HandleRewardedEvent));
    }
    rewardedVideo->LoadAd(CreateRequest(), rewardedVideoId);
}

engine::AdRequest NetworkAdsProvider::CreateRequest() const {
    engine::AdRequest request;
    // An empty rating leaves the key out of the request altogether.
    if (!rating.empty()) request.extras["max_ad_content_rating"] = rating;
    // The consent is read anew for each request, so a change takes effect with the next load.
    request.nonPersonalized = !engine::AnalyticsConfig::Current().consent;
    return request;
}

void NetworkAdsProvider::HandleBannerEvent(const AdEvent& event) {
    switch (event.kind) {
        case AdEventKind::Loaded:
            bannerLoaded = true;
            // The wish may have changed while the banner was loading, so visibility is decided by
            // bannerWanted as it is now.
            if (bannerWanted) {
                if (bannerView) {
                    bannerView->Show();
                    pendingLog.push_back("Show banner");
                } else {
                    bannerRetryPending = true;
                    bannerRetryTimer = 2;
                }
            } else {
                if (bannerView) bannerView->Hide();
                pendingLog.push_back(std::string("Hide banner ") + TrueFalse(bannerView != nullptr));
            }
            bannerShownPending = true;
            pendingLog.push_back(std::string("HandleAdLoaded event received ") + TrueFalse(bannerWanted));
            break;
        case AdEventKind::FailedToLoad:
            // Step counts these 2 seconds down before it calls RequestBanner again. A failing
            // network is thus asked about every two seconds, not every frame.
            bannerRetryTimer = 2;
            bannerLoaded = false;
            bannerRetryPending = true;
            pendingLog.push_back("HandleFailedToReceiveAd event received with message: " + event.message);
            bannerHiddenPending = true;
            break;
        case AdEventKind::Closed:
            bannerLoaded = false;
            bannerHiddenPending = true;
            break;
        default:
            break;
    }
}

void NetworkAdsProvider::HandleInterstitialEvent(const AdEvent& event) {
    switch (event.kind) {
        case AdEventKind::Loaded:
            Log("HandleInterstitialLoaded event received");
            break;
        case AdEventKind::FailedToLoad:
            interstitialReloadPending = true;
            interstitialReloadTimer = 2;
            Log("HandleInterstitialFailedToLoad event received with message: " + event.message);
            break;
        // For an interstitial, closing it is the success: the waiting ShowFullscreenRoutine
        // answers true. The reload timer is left as it stands, so after an earlier countdown has
        // run out the reload comes with the next Step.
        case AdEventKind::Closed:
            fullscreenShowing = false;
            fullscreenBusy = false;
            interstitialReloadPending = true;
            lastShowResult = true;
            break;
        // lastShowResult stays at the false that ShowFullscreenRoutine set before the show.
        case AdEventKind::FailedToShow:
            // Ends the show like a close without reward.
            fullscreenShowing = false;
            fullscreenBusy = false;
            interstitialReloadPending = true;
            break;
        default:
            break;
    }
}

void NetworkAdsProvider::HandleRewardedEvent(const AdEvent& event) {
    switch (event.kind) {
        case AdEventKind::FailedToLoad:
            rewardedReloadPending = true;
            rewardedReloadTimer = 2;
            break;
        // The reward alone ends the wait with true. The reload is left to the close, which does
        // not touch lastShowResult and so cannot take the reward back.
        case AdEventKind::Rewarded:
            fullscreenShowing = false;
            fullscreenBusy = false;
            lastShowResult = true;
            break;
        case AdEventKind::Closed:
        case AdEventKind::FailedToShow:
            fullscreenShowing = false;
            fullscreenBusy = false;
            rewardedReloadPending = true;
            break;
        default:
            break;
    }
}

// Runs once per raise of `update`. A timer is reduced only while its pending flag is set, since
// the && stops before the subtraction otherwise. With a timer of 2 and frames of 0.5 seconds the
// request goes out on the fourth step.
void NetworkAdsProvider::Step() {
    const float dt = engine::Time::deltaTime();
    if (bannerRetryPending && (bannerRetryTimer -= dt) <= 0) RequestBanner();
    if (interstitialReloadPending && (interstitialReloadTimer -= dt) <= 0) RequestInterstitial();
    if (rewardedReloadPending && (rewardedReloadTimer -= dt) <= 0) RequestRewardedVideo();
    if (!pendingLog.empty()) {
        std::vector<std::string> lines;
        // The queue is emptied before logging, so a line added meanwhile waits for the next step
        // and does not disturb the loop.
        lines.swap(pendingLog);
        for (const auto& line : lines) Log(line + " | " + provider);
    }
    // Both flags are copied and cleared before the events are raised, so a flag set again by a
    // handler survives until the next step. Hidden goes first: a failed load followed by a good
    // one within a frame ends with the shown notification.
    const bool hidden = bannerHiddenPending;
    const bool shown = bannerShownPending;
    bannerHiddenPending = false;
    bannerShownPending = false;
    if (hidden) onBannerHided.Invoke();
    if (shown) onBannerShowed.Invoke();
}

// Any kind other than unskipablevideo is treated as an interstitial, so callers must sort out
// banners beforehand.
bool NetworkAdsProvider::FullscreenLoaded(AdKind kind) const {
    if (kind == AdKind::unskipablevideo) return rewardedVideo && rewardedVideo->IsLoaded();
    return interstitial && interstitial->IsLoaded();
}

// Nothing is ready while a full-screen advert shows, not even a loaded banner.
bool NetworkAdsProvider::IsAdReady(AdKind kind) {
    if (fullscreenShowing) return false;
    if (kind == AdKind::banner) return bannerLoaded;
    return FullscreenLoaded(kind);
}

// Showing a banner only records the wish and shows the view if there is one; a load that finishes
// later shows it through HandleBannerEvent. Full-screen kinds are refused with false while another
// one is showing.
void NetworkAdsProvider::ShowAd(AdKind kind, Callback callback) {
    if (!initialized) Init();
    if (!initialized) return Answer(callback, false);
    if (kind == AdKind::banner) {
        bannerWanted = true;
        if (bannerView) bannerView->Show();
        return;
    }
    if (fullscreenShowing) return Answer(callback, false);
    StartCoroutine(ShowFullscreenRoutine(kind, std::move(callback)));
}

engine::Routine NetworkAdsProvider::ShowFullscreenRoutine(AdKind kind, Callback callback) {
    while (fullscreenBusy) co_await engine::NextFrame{};
    // Checked before taking the provider: an advert gone since it was found ready would leave it
    // busy for good, as no close or reward would come.
    if (!FullscreenLoaded(kind)) {
        Log(std::string("Not loaded: ") + AdKindName(kind) + " | " + provider);
        // Gone without a word from the network: load another.
        if (kind == AdKind::unskipablevideo)
            rewardedReloadPending = true;
        else
            interstitialReloadPending = true;
        Answer(callback, false);
        co_return;
    }
    // All three are set before Show, so the answer to this show finds them ready. The false result
    // holds unless a Closed interstitial or a Rewarded video changes it.
    fullscreenBusy = true;
    lastShowResult = false;
    fullscreenShowing = true;
    if (kind == AdKind::unskipablevideo)
        rewardedVideo->Show();
    else
        interstitial->Show();
    while (fullscreenBusy) co_await engine::NextFrame{};
    Answer(callback, lastShowResult);
}

// Does nothing but log for full-screen kinds. Clearing bannerWanted also keeps a banner that is
// still loading hidden once it arrives. Unlike HideBanner, this raises no notification.
void NetworkAdsProvider::HideAd(AdKind kind) {
    engine::Log::Info(std::string("HideAd ") + AdKindName(kind));
    if (kind != AdKind::banner) return;
    bannerWanted = false;
    if (bannerView) bannerView->Hide();
}

void NetworkAdsProvider::HideBanner() {
    bannerWanted = false;
    if (bannerView) bannerView->Hide();
    onBannerHided.Invoke();
}

ENGINE_REGISTER(NetworkAdsProvider) {}

}  // namespace game
