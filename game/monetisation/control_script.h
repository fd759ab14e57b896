#pragma once
// A developer panel for trying the advert providers by hand: one drop-down picks the advert
// kind, another one provider or all of them, a label tells whether an advert of that kind is
// ready and a button shows one. It lives in the advert test scene only. The providers outlive
// scene loads, so the panel puts back the enabled flags it found when it goes.
#include <string>
#include <vector>

#include "engine/scene/component.h"
#include "engine/scene/ref.h"
#include "engine/ui/input_field.h"
#include "engine/ui/text.h"
#include "game/monetisation/ads_controller.h"

namespace game {

class ControlScript : public engine::Behaviour {
  public:
    engine::Ref<engine::Dropdown> adsProvider;
    engine::Ref<engine::Dropdown> adType;
    engine::Ref<engine::Text> lblReady;
    engine::Ref<AdsController> controller;
    std::vector<engine::Ref<AdsProvider>> providers;

    void ShowAd();
    void AdsProviderSelected();
    void AdTypeSelected();
    void LoadScene(int index);

    void Start() override;
    void Update() override;
    void OnDestroy() override;

    // The kind at the kind drop-down's selection (interstitial when there is none).
    AdsProvider::AdKind SelectedKind() const;

    template <class V>
    void Fields(V& v) {
        v("adsProvider", adsProvider);
        v("adType", adType);
        v("lblReady", lblReady);
    }

  private:
    void Refresh();
    // Each provider's enabled flag as found at start, to put back.
    std::vector<std::pair<engine::Ref<AdsProvider>, bool>> foundEnabled_;
};

}  // namespace game
