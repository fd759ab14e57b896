#pragma once
// Pays coin awards with the flying-coin animation: offer buttons for a watched rewarded advert,
// the win panel without one. The award is added to the shop's balance as it stands when the
// first coin lands, or at once when that coin's flight is cut short, so that no interruption
// inside the game loses it; completion (`done`, then "OnFinishGetAward") comes once per award.
#include <functional>
#include <vector>

#include "engine/scene/ref.h"
#include "engine/scene/transform.h"
#include "engine/ui/text.h"
#include "game/core/singleton.h"

namespace game {

class CoinsForAdsManager : public Singleton<CoinsForAdsManager> {
  public:
    using Done = std::function<void()>;

    int count = 250;
    int coinsCount = 10;
    std::vector<engine::Ref<engine::Text>> countTextList;
    engine::Ref<engine::Transform> flyingTo;

    // An offer button's: `count` coins, `coinsCount` images from the button to `flyingTo`.
    void GetCoinsForAds(engine::Transform* from);
    // Shows a rewarded advert and pays `amount` once it was watched. Without a shop nothing is
    // shown. The answer is handled on the main thread; one from a provider answering twice is
    // dropped. An answer arriving after this manager or either end is gone still credits, with no
    // coins.
    void GetCoinsForAds(int amount, int images, const engine::Transform& source,
                        const engine::Transform& target, Done done = {});
    // Pays `amount` now, at least one coin flying. False, raising nothing, without a shop.
    bool GetCoins(int amount, int images, const engine::Transform& source, const engine::Transform& target,
                  Done done = {});

    void Awake() override;

    template <class V>
    void Fields(V& v) {
        v("count", count);
        v("coinsCount", coinsCount);
        v("countTextList", countTextList);
        v("flyingTo", flyingTo);
    }

    // The same award without the animation: raised, credited and completed at once; also for
    // an award whose panel is gone.
    static void PayWithoutCoins(int amount, Done done);
};

}  // namespace game
