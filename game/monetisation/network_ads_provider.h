#pragma once
// Banners, interstitials and rewarded videos from the mobile advert network. The network's
// answers come on any thread; they reach this provider on the main thread, in order, and only set
// flags and timers there; its per-frame step (raised through `update`) does the follow-up
// requests, writes the queued log lines and raises the notifications.
#include <memory>
#include <string>
#include <vector>

#include "engine/platform/ad_networks.h"
#include "engine/time/routine.h"
#include "game/monetisation/ads_provider.h"

namespace game {

class NetworkAdsProvider : public AdsProvider {
  public:
    // The identifiers come from the advert config, else the network's test identifiers.
    std::string appId;
    std::string rating = "G";
    std::string bannerId;
    std::string interstitialId;
    std::string rewardedVideoId;
    bool bannerAtTop = false;
    bool smartBanner = false;
    bool useBanner = true;
    engine::Event<> onBannerShowed;
    engine::Event<> onBannerHided;

    std::shared_ptr<engine::MobileAdUnit> bannerView;
    std::shared_ptr<engine::MobileAdUnit> interstitial;
    std::shared_ptr<engine::RewardedVideoAd> rewardedVideo;
    bool fullscreenShowing = false;
    bool bannerLoaded = false;
    bool bannerRetryPending = false;
    bool interstitialReloadPending = false;
    bool rewardedReloadPending = false;
    bool bannerWanted = false;
    bool bannerShownPending = false;
    bool bannerHiddenPending = false;
    bool fullscreenBusy = false;
    bool lastShowResult = false;
    std::vector<std::string> pendingLog;
    float bannerRetryTimer = 2;
    float interstitialReloadTimer = 2;
    float rewardedReloadTimer = 2;

    NetworkAdsProvider();

    void Init() override;
    void HideBanner() override;
    void HideAd(AdKind kind) override;
    bool IsBannerShowing() override { return bannerWanted; }
    bool IsAdReady(AdKind kind) override;
    void ShowAd(AdKind kind, Callback callback) override;

    void RequestBanner();
    void RequestInterstitial();
    void RequestRewardedVideo();
    engine::AdRequest CreateRequest() const;
    void Step();

    // The network's answers, on the main thread.
    void HandleBannerEvent(const engine::AdEvent& event);
    void HandleInterstitialEvent(const engine::AdEvent& event);
    void HandleRewardedEvent(const engine::AdEvent& event);

    template <class V>
    void Fields(V& v) {
        AdsProvider::Fields(v);
        v("rating", rating);
        v("bannerAtTop", bannerAtTop);
        v("smartBanner", smartBanner);
        v("useBanner", useBanner);
    }

  private:
    engine::Routine ShowFullscreenRoutine(AdKind kind, Callback callback);
    bool FullscreenLoaded(AdKind kind) const;
    // A listener that hands each answer to `handler` on the main thread while this provider
    // lives and, for interstitials, while the answer is from the current one.
    engine::AdListener MainThreadListener(void (NetworkAdsProvider::*handler)(const engine::AdEvent&),
                                          int generation = 0);
    void Log(const std::string& line);
    int interstitialGeneration_ = 0;
    bool stepAdded_ = false;
};

}  // namespace game
