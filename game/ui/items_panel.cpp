/*
 * Fills a shop page with cards and dims or lights its tab. CreateItems only adds cards under
 * Content, so refilling a page needs Clear first if the old ones are to go.
 */
#include "game/ui/items_panel.h"

#include <algorithm>

#include "engine/core/log.h"
#include "engine/data/registry.h"

namespace game {

ENGINE_REGISTER(ItemsPanel) {}
ENGINE_REGISTER(ShopPageButton) {
    type.Op("SetActive", &ShopPageButton::SetActive);
}

engine::Transform& ItemsPanel::Content() const {
    if (scrollRect && scrollRect->content) return *scrollRect->content;
    return transform();
}

void ItemsPanel::Clear() {
    for (ShopItem* card : Content().GetComponentsInChildren<ShopItem>()) engine::Destroy(card->gameObject());
}

bool ShopOrderBefore(const ShopItemScriptable& a, const ShopItemScriptable& b) {
    // A default item costing 500 still precedes any other costing 0. Equal items compare false
    // both ways, as std::sort requires.
    if (a.isDefault != b.isDefault) return a.isDefault;
    if (a.rarity != b.rarity) return a.rarity < b.rarity;
    return a.cost < b.cost;
}

std::vector<engine::Ref<ShopItem>> ItemsPanel::CreateItems(
    const engine::Prefab& cardTemplate, std::vector<std::shared_ptr<ShopItemScriptable>>& records) {
    // No record may be null, as the comparison dereferences both. Full ties may land in either
    // order.
    std::sort(records.begin(), records.end(),
              [](const auto& a, const auto& b) { return ShopOrderBefore(*a, *b); });
    std::vector<engine::Ref<ShopItem>> cards;
    for (const auto& record : records) {
        engine::GameObject& copy = engine::Instantiate(cardTemplate, &Content());
        ShopItem* card = copy.GetComponent<ShopItem>();
        if (!card) {
            engine::Log::Error("The card template has no ShopItem", this);
            // The unusable copy is removed, so no blank entry stays on the page.
            engine::Destroy(copy);
            return cards;
        }
        // The record is in place before Init runs.
        card->item = record;
        card->Init();
        cards.emplace_back(card);
    }
    return cards;
}

void ShopPageButton::SetActive(bool active) {
    if (!canvasGroup_ && button) canvasGroup_ = button->GetComponent<engine::CanvasGroup>();
    if (canvasGroup_) canvasGroup_->setAlpha(active ? 1.0f : inactiveAlpha);
}

}  // namespace game
