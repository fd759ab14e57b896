/*
 * Shows one shop record as a card and tracks whether it is bought. Init fills in the texts and
 * icon and copies the record's default flag, which Load needs, so Init has to run before Load.
 * State changes go out through events, and the page hooks taps through onActivateAction.
 */
#include "game/ui/shop_item.h"

#include "engine/data/registry.h"
#include "engine/prefs/player_prefs.h"
#include "game/core/prefs_keys.h"

namespace game {

ENGINE_REGISTER(ShopItem) {
    // Lambdas choose the overload, since the bare method name would be ambiguous.
    type.Op("Activate", [](ShopItem& card) { card.Activate(); });
    type.Op("Activate", [](ShopItem& card, bool silent) { card.Activate(silent); });
    type.Op("Disactivate", &ShopItem::Disactivate);
    type.Op("Open", &ShopItem::Open);
    type.Op("Close", &ShopItem::Close);
    type.Op("PlayEffect", &ShopItem::PlayEffect);
    type.Op("OnOpen", &ShopItem::OnOpen);
    type.Op("OnClose", &ShopItem::OnClose);
    type.Op("OnActivate", &ShopItem::OnActivate);
    type.Op("OnDisactivate", &ShopItem::OnDisactivate);
}

void ShopItem::Awake() {
    if (!anim) anim = GetComponent<engine::Animator>();
}

void ShopItem::Init() {
    if (!item) return;
    isDefault_ = item->isDefault;
    const auto rarity = static_cast<size_t>(item->rarity);
    // A rarity without an entry, such as epic (2) in a list of two, leaves the text and plank as
    // they were.
    if (rarity < rarityParams.size()) {
        if (rarityText) rarityText->setText(rarityParams[rarity].name);
        if (rarityPlank) rarityPlank->color = rarityParams[rarity].color;
    }
    if (costText) costText->setText(std::to_string(item->cost));
    if (adsButton) adsButton->gameObject().SetActive(item->isCanBuyForAds);
    SetIcon();
}

void ShopItem::SetIcon() {
    if (!item || !iconImage) return;
    iconImage->sprite = item->iconSprite;
}

void ShopItem::Load(const std::string& pageKey) {
    if (!item) return;
    isOpened =
        PrefsKeys::IsOn(engine::PlayerPrefs::GetInt(PrefsKeys::MerchItemOpened(pageKey, item->name), 0)) ||
        IsDefault();
    if (isOpened)
        onOpen.Invoke();
    else
        onClose.Invoke();
}

void ShopItem::Save(const std::string& pageKey) const {
    if (!item) return;
    engine::PlayerPrefs::SetInt(PrefsKeys::MerchItemOpened(pageKey, item->name), isOpened ? 1 : 0);
}

void ShopItem::Activate(bool silent) {
    onActivate.Invoke();
    // A silent activation fires the event but skips the page's action, which lets the page light a
    // card without selecting it again.
    if (!silent && onActivateAction) onActivateAction(*this);
}

void ShopItem::Disactivate() {
    onDisactivate.Invoke();
}

void ShopItem::Open() {
    isOpened = true;
    onOpen.Invoke();
}

void ShopItem::Close() {
    isOpened = false;
    onClose.Invoke();
}

void ShopItem::PlayEffect() {
    if (particles) particles->Play();
}

}  // namespace game
