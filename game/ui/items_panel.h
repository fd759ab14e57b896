#pragma once
// A shop page's card list and the page's tab.
#include <memory>
#include <vector>

#include "engine/data/document.h"
#include "engine/ui/canvas.h"
#include "engine/ui/scroll_rect.h"
#include "game/ui/shop_item.h"

namespace game {

class ItemsPanel : public engine::Behaviour {
  public:
    engine::Ref<engine::ScrollRect> scrollRect;

    // Where the cards go: the scroll rect's content, else the panel itself.
    engine::Transform& Content() const;
    // Destroys the active cards under Content (inactive ones are not found and stay).
    void Clear();
    // Sorts `records` in place (defaults first, then lower rarity, then lower cost) and makes one
    // card per record from `cardTemplate`, in that order.
    std::vector<engine::Ref<ShopItem>> CreateItems(const engine::Prefab& cardTemplate,
                                                   std::vector<std::shared_ptr<ShopItemScriptable>>& records);

    template <class V>
    void Fields(V& v) {
        v("scrollRect", scrollRect);
    }
};

// The sort of a page's cards.
bool ShopOrderBefore(const ShopItemScriptable& a, const ShopItemScriptable& b);

class ShopPageButton : public engine::Behaviour {
  public:
    engine::Ref<engine::Button> button;
    std::vector<engine::Ref<engine::Transform>> page;
    float inactiveAlpha = 0.5f;

    // Full alpha for the selected page's tab, inactiveAlpha for the others.
    void SetActive(bool active);

    template <class V>
    void Fields(V& v) {
        v("button", button);
        v("page", page);
        v("inactiveAlpha", inactiveAlpha);
    }

  private:
    engine::Ref<engine::CanvasGroup> canvasGroup_;
};

}  // namespace game
