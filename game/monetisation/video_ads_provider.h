#pragma once
// Skippable and rewarded videos from the video advert network. Its listener calls come on any
// thread and reach this provider on the main thread, in order.
#include <string>

#include "engine/platform/ad_networks.h"
#include "game/monetisation/ads_provider.h"

namespace game {

class VideoAdsProvider : public AdsProvider {
  public:
    // The identifiers come from the advert config, else the network's test identifiers.
    std::string videoGameId;
    std::string videoDefaultPlacement;
    std::string videoRewardedPlacement;
    Callback pendingCallback;
    bool showing = false;

    VideoAdsProvider();

    void Init() override;
    bool IsAdReady(AdKind kind) override;
    void ShowAd(AdKind kind, Callback callback) override;

    void OnVideoReady(const std::string& placement);
    void OnVideoStarted(const std::string& placement);
    void OnVideoError(const std::string& message);
    void OnVideoFinished(const std::string& placement, engine::ShowResult result);

    void OnDestroy() override;

    template <class V>
    void Fields(V& v) {
        AdsProvider::Fields(v);
    }

  private:
    void Log(const std::string& line);
    int listener_ = 0;
};

}  // namespace game
