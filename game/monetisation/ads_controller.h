#pragma once
// The one advert controller, as far as the run mode asks it: the no-adverts state, the top banner
// and a large advert between games. Its providers come with the advert issue's controller.
#include <string>

#include "engine/time/random.h"
#include "game/core/logger.h"
#include "game/core/singleton.h"

namespace game {

class AdsController : public Singleton<AdsController> {
  public:
    bool enableLogs = false;

    bool IsNoAds() const { return noAds_; }
    void NoAds() {
        noAds_ = true;
        HideBanner();
    }
    bool bannerRequested() const { return bannerRequested_; }
    void ShowTopBanner() { bannerRequested_ = true; }
    void HideBanner() { bannerRequested_ = false; }
    // An interstitial or a skippable video when one is ready (none is, without providers).
    void TryToShowLargeBanner(bool) {
        const float r = engine::Random::value();
        if (enableLogs) Logger::Instance().Log("Rnd " + std::to_string(r));
    }

  private:
    bool noAds_ = false;
    bool bannerRequested_ = false;
};

}  // namespace game
