#pragma once
// The one entry through which the game shows adverts. It waits for the advert settings,
// initialises its providers and serves each request by one of them, chosen by the parity of the
// shown count and each provider's chance, falling back to the first ready one. Every request
// with a callback gets exactly one answer: the provider's, or false at once when nothing can
// serve it. It also keeps the no-ads state of the running game (in memory only) and a disabled
// mode in which every request succeeds at once.
#include <functional>
#include <vector>

#include "engine/data/event.h"
#include "engine/scene/component.h"
#include "engine/scene/game_object.h"
#include "engine/scene/ref.h"
#include "engine/time/routine.h"
#include "game/monetisation/ads_provider.h"
#include "game/monetisation/ads_settings.h"
#include "game/monetisation/dummy_ad.h"

namespace game {

class AdsController : public engine::Behaviour {
  public:
    using AdKind = AdsProvider::AdKind;
    using Callback = AdsProvider::Callback;

    std::vector<engine::Ref<AdsProvider>> providers;
    engine::Ref<AdsSettings> adsSettings;
    bool initialized = false;
    engine::Event<> onVideoFinished;
    bool enableLogs = false;
    bool noAds = false;
    engine::Ref<engine::GameObject> dummyads;
    engine::Ref<DummyAd> banner;
    engine::Ref<DummyAd> fullbanner;
    Callback pendingDummyCallback;
    bool disabled = false;
    int32_t shownCount = 0;
    bool bannerRequested = false;

    // The controller; one on a new object "AdsController" when there is none.
    static AdsController& Instance();
    // The controller when there is one, without making one.
    static AdsController* Existing() { return instance_.get(); }

    void ShowAd(AdKind kind, Callback callback = {});
    bool IsAdReady(AdKind kind);
    void ShowTopBanner() { bannerRequested = true; }
    void HideBanner();
    bool IsBannerShowing();
    void TryToShowLargeBanner(bool unused = true);
    void TryToShowVideoBanner();
    void TryToShowVideoBannerSkippable(bool unused = true);
    void NoAds();
    bool IsNoAds() const { return noAds; }
    void Disable() { disabled = true; }
    bool IsReady() const { return initialized; }
    void DummyAdClosed(bool value);

    void Awake() override;
    void Start() override;
    void Update() override;

    template <class V>
    void Fields(V& v) {
        v("providers", providers);
        v("adsSettings", adsSettings);
        v("enableLogs", enableLogs);
        v("dummyads", dummyads);
        v("banner", banner);
        v("fullbanner", fullbanner);
    }

  private:
    engine::Routine InitRoutine();
    void OnSceneLoaded();
    void HandleVideoFinished(bool result);
    void LogIf(const std::string& line) const;
    AdsProvider* Choose(AdKind kind);
    static bool Enabled(const engine::Ref<AdsProvider>& provider);
    static inline engine::Ref<AdsController> instance_;
    bool duplicate_ = false;
};

// Asks for a banner at start and after every scene load, once the controller is initialised.
// Kept on the controller's own object, whose single-instance guard also drops its duplicates.
class AutoBanner : public engine::Behaviour {
  public:
    void Awake() override;
    void Start() override;

  private:
    engine::Routine ShowWhenReady();
};

}  // namespace game
