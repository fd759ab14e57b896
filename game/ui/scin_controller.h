#pragma once
// The skins a figure can wear: each variant is a child object naming the shop record that shows
// it. The shop's pages of the same skin type dress the figure through SetScin.
#include <memory>
#include <string>
#include <vector>

#include "engine/data/event.h"
#include "engine/scene/component.h"
#include "engine/scene/game_object.h"
#include "game/ui/shop_item_scriptable.h"

namespace game {

class ScinElement : public engine::Behaviour {
  public:
    std::shared_ptr<ShopItemScriptable> item;

    template <class V>
    void Fields(V& v) {
        v("item", item);
    }
};

class ScinController : public engine::Behaviour {
  public:
    std::string scinType;
    std::vector<engine::Ref<ScinElement>> scins;
    bool setRandomScinOnStart = false;
    engine::Event<> onSkinChange;

    // Shows the variants naming `item` (the same object), hides the rest. Without a record,
    // nothing changes. The bought flag comes from the shop's page callback and is not needed.
    void SetScin(std::shared_ptr<ShopItemScriptable> item, bool bought);
    void SetRandomScin();

    void Start() override;
    void OnDestroy() override;

    template <class V>
    void Fields(V& v) {
        v("scinType", scinType);
        v("scins", scins);
        v("setRandomScinOnStart", setRandomScinOnStart);
        v("onSkinChange", onSkinChange);
    }

  private:
    void Show(const std::function<bool(size_t, const ScinElement&)>& shown);
};

}  // namespace game
