/*
 * Runs the coin balance, the pages of cards and the purchases. Load builds each page from stored
 * state, and a tap on a card runs ItemType::Select, then Save and ShowBuyButton. The buy button,
 * an advert and the unlock roulette all end in BuyItem, which opens the card and activates it as a
 * tap would. The cards must be built before SelectPage or ResetMerch can find a current one, and
 * built_ holds back Save until the build is complete.
 */
#include "game/ui/shop_panel.h"

#include <exception>

#include "engine/core/log.h"
#include "engine/data/registry.h"
#include "engine/prefs/player_prefs.h"
#include "engine/ui/canvas.h"
#include "game/core/event_manager.h"
#include "game/core/events.h"
#include "game/core/prefs_keys.h"
#include "game/monetisation/ads_controller.h"
#include "game/ui/library.h"
#include "game/world/character/ground_plane.h"

namespace game {

ENGINE_REGISTER(ShopPanel) {
    type.Op("Activate", &ShopPanel::Activate);
    type.Op("Disactivate", &ShopPanel::Disactivate);
    type.Op("SelectPage", &ShopPanel::SelectPage);
    type.Op("ResetMerch", &ShopPanel::ResetMerch);
    type.Op("Save", &ShopPanel::Save);
}

// ---- a page ----------------------------------------------------------------------------------

void ItemType::Build(const std::string& pageKey, const engine::Prefab* cardTemplate, ShopRecords records,
                     const CardAction& selectAction, const CardAction& advertAction) {
    if (!itemsPanel) return;
    itemsPanel->Clear();
    // The list is this page's own copy, so null records and those of other skin types can be
    // dropped from it.
    std::erase_if(records, [this](const auto& record) { return !record || record->scinType != scinType; });
    items =
        cardTemplate ? itemsPanel->CreateItems(*cardTemplate, records) : std::vector<engine::Ref<ShopItem>>{};

    current = engine::PlayerPrefs::GetString(pageKey, "");
    engine::Log::Error("Current " + pageKey + " is " + current);
    // A stored name whose record is gone (renamed or removed) counts as nothing stored; its
    // flags stay, and the page's default is stored in its place at the next save.
    if (!current.empty() && !GetCurrentItem()) {
        engine::Log::Error(pageKey + " names no card \"" + current + "\": the page's default is used");
        current.clear();
    }
    // The first default card wins; if the page has none, `current` stays empty and SelectCurrent
    // does nothing.
    if (current.empty())
        for (const auto& card : items)
            if (card && card->IsDefault()) {
                current = card->ItemName();
                break;
            }
    SelectCurrent();

    for (const auto& ref : items) {
        ShopItem* card = ref.get();
        if (!card) continue;
        card->Load(pageKey);
        // Select runs before the page's action, so the Save in that action stores the newly chosen
        // name. The callback keeps this page's address, so the page must not move in memory while
        // its cards live.
        card->onActivateAction = [this, selectAction](ShopItem& tapped) {
            Select(tapped);
            if (selectAction) selectAction(tapped);
        };
        if (card->adsButton) {
            card->adsButton->onClick.RemoveAllListeners();
            engine::Ref<ShopItem> held(card);
            card->adsButton->onClick.AddListener(*card, [held, advertAction] {
                if (held && advertAction) advertAction(*held);
            });
        }
    }
}

// A closed card can't become current: it gets its own onDisactivate, the old selection is lit
// again and the page's event stays quiet. An opened card becomes current, and its record goes to
// the page's listeners.
void ItemType::Select(ShopItem& card) {
    if (!card.isOpened) {
        card.onDisactivate.Invoke();
        Highlight(current, true);
        return;
    }
    current = card.ItemName();
    engine::Log::Info("Selected " + current);
    engine::Log::Info("New current " + scinType + " " + current);
    // Silent, because a loud activation would call onActivateAction, which leads back into Select
    // without end.
    Highlight(current, true);
    onActivate.Invoke(card.item, true);
}

void ItemType::Highlight(const std::string& name, bool silent) {
    for (const auto& ref : items) {
        ShopItem* card = ref.get();
        if (!card) continue;
        if (card->ItemName() == name)
            card->Activate(silent);
        else
            card->Disactivate();
    }
}

// Cards without a record are passed over, since their empty name would equal an empty `current`.
ShopItem* ItemType::GetCurrentItem() const {
    for (const auto& ref : items)
        if (ShopItem* card = ref.get(); card && card->item && card->ItemName() == current) return card;
    return nullptr;
}

void ItemType::SelectCurrent() {
    if (current.empty()) return;
    if (ShopItem* card = GetCurrentItem()) Select(*card);
}

void ItemType::SaveItems(const std::string& pageKey) const {
    for (const auto& ref : items)
        if (const ShopItem* card = ref.get()) card->Save(pageKey);
    engine::PlayerPrefs::SetString(pageKey, current);
}

// ---- the shop --------------------------------------------------------------------------------

void ShopPanel::SetCoins(int value) {
    // Field, text and store change before the event, so a listener that reads Coins() gets the new
    // balance.
    coins_ = value;
    if (coinsText) coinsText->setText(std::to_string(value));
    engine::PlayerPrefs::SetInt(PrefsKeys::Coins, value);
    onCoinsCountChanged.Invoke(value);
}

void ShopPanel::Awake() {
    for (size_t i = 0; i < merch.size(); ++i) {
        ItemsPanel* panel = merch[i].itemsPanel.get();
        if (!panel) {
            engine::Log::Error(
                PrefsKeys::MerchPage(static_cast<int>(i)) + " has no items panel: the page gets no cards",
                this);
            continue;
        }
        panel->gameObject().SetActive(static_cast<int>(i) == currentPage);
        StartCoroutine(ForceScrollScrollRectUp(panel->scrollRect));
    }
}

void ShopPanel::Start() {
    // The cards have to exist before a page can be selected. ResetMerch then activates the current
    // card of hidden pages too, so their listeners also learn the choice.
    Load();
    onActivate.AddListener(this, &ShopPanel::UpdatePageButtons);
    SelectPage(0);
    ResetMerch();
}

void ShopPanel::Update() {
    if (!isActive_) return;
    UpdateCamera();
    UpdatePageButtons();
}

void ShopPanel::Load() {
    SetCoins(engine::PlayerPrefs::GetInt(PrefsKeys::Coins, PrefsKeys::CoinsDefault));
    // While this is false Save returns at once, so a build that throws halfway can't overwrite the
    // stored flags and selections with half-read ones.
    built_ = false;
    try {
        for (size_t i = 0; i < merch.size(); ++i) {
            ItemType& page = merch[i];
            const std::string key = PrefsKeys::MerchPage(static_cast<int>(i));
            if (!page.itemsPanel) continue;  // logged at creation
            page.Build(
                key, itemTemplate.get(), engine::Resources::LoadAll<ShopItemScriptable>(resourcesPath),
                [this](ShopItem& card) {
                    Save();
                    ShowBuyButton(card);
                },
                [this](ShopItem& card) { BuyItemForAds(card); });
            if (ShopPageButton* tab = page.shopPageButton.get(); tab && tab->button) {
                // The tab outlives a rebuild of the cards, so old handlers are cleared; otherwise
                // one press would select the page once per Load.
                tab->button->onClick.RemoveAllListeners();
                tab->button->onClick.AddListener(*this, [this, i] { SelectPage(static_cast<int>(i)); });
            }
        }
    } catch (const std::exception& e) {
        // Nothing stored is touched by a shop that could not read its records.
        engine::Log::Error(std::string("The shop's items did not load: ") + e.what(), this);
        return;
    }
    built_ = true;
}

void ShopPanel::Save() {
    if (!built_) return;
    engine::PlayerPrefs::SetInt(PrefsKeys::Coins, coins_);
    for (size_t i = 0; i < merch.size(); ++i) merch[i].SaveItems(PrefsKeys::MerchPage(static_cast<int>(i)));
}

void ShopPanel::ActivateCurrent(size_t page, const char* step) {
    if (ShopItem* card = merch[page].GetCurrentItem()) {
        card->Activate(false);
        return;
    }
    engine::Log::Error(
        std::string(step) + ": " + PrefsKeys::MerchPage(static_cast<int>(page)) + " has no current card",
        this);
}

// An index outside the pages, such as -1 or 3 with three pages, hides every panel and activates no
// card.
void ShopPanel::SelectPage(int index) {
    currentPage = index;
    for (size_t i = 0; i < merch.size(); ++i)
        if (ItemsPanel* panel = merch[i].itemsPanel.get())
            panel->gameObject().SetActive(static_cast<int>(i) == index);
    if (index >= 0 && static_cast<size_t>(index) < merch.size())
        ActivateCurrent(static_cast<size_t>(index), "SelectPage");
    UpdateCamera();
    UpdatePageButtons();
}

void ShopPanel::ResetMerch() {
    for (size_t i = 0; i < merch.size(); ++i) ActivateCurrent(i, "ResetMerch");
}

void ShopPanel::UpdateEvents(const std::vector<engine::Ref<ScinController>>& controllers) {
    // Clearing first keeps a repeated call from binding a controller twice. Disabled controllers
    // stay unbound, so one enabled later needs another call.
    for (auto& page : merch) page.onActivate.RemoveAllListeners();
    for (const auto& ref : controllers) {
        ScinController* controller = ref.get();
        if (!controller || !controller->enabled()) continue;
        for (auto& page : merch)
            if (page.scinType == controller->scinType)
                page.onActivate.AddListener(controller, &ScinController::SetScin);
    }
}

void ShopPanel::ShowBuyButton(ShopItem& card) {
    if (!buyButton) return;
    if (card.isOpened) {
        buyButton->gameObject().SetActive(false);
        return;
    }
    const int cost = card.item ? card.item->cost : 0;
    buyButton->gameObject().SetActive(true);
    buyButton->setInteractable(coins_ >= cost);
    if (buyButtonCostText) buyButtonCostText->setText(std::to_string(cost));
    // One button serves all cards, so the former card's handler must go, or a single press could
    // buy both.
    buyButton->onClick.RemoveAllListeners();
    engine::Ref<ShopItem> held(&card);
    buyButton->onClick.AddListener(*this, [this, held, cost] {
        // The balance may have fallen since the tap, or the card been granted meanwhile.
        if (!held || held->isOpened || coins_ < cost) {
            if (buyButton) buyButton->setInteractable(false);
            return;
        }
        // The payment comes first, so the Save in BuyItem stores the lowered balance with the
        // opened card. With 200 coins and a cost of 150, listeners hear 50 while the card is still
        // closed.
        SetCoins(coins_ - cost);
        BuyItem(*held);
    });
}

// Takes no coins: the buy button and the roulette charge beforehand, and an advert costs none.
// isOpened is set before Activate because Select turns away closed cards; the bought card thus
// becomes the page's current one.
void ShopPanel::BuyItem(ShopItem& card) {
    card.isOpened = true;
    card.onOpen.Invoke();
    card.PlayEffect();
    if (buyButton) buyButton->gameObject().SetActive(false);
    card.Activate(false);
    engine::Log::Error("Buy");
    Save();
}

void ShopPanel::BuyItemForAds(ShopItem& card) {
    if (card.isOpened) return;
    // The answer may come after the shop or the card is gone.
    const engine::Ref<ShopPanel> self(this);
    const engine::Ref<ShopItem> item(card);
    AdsController::Instance().ShowAd(AdsProvider::AdKind::unskipablevideo, [self, item](bool watched) {
        ShopPanel* shop = self.get();
        ShopItem* bought = item.get();
        if (!shop || !bought) return;
        if (!watched) {
            engine::Log::Info("No advert watched: " + bought->ItemName() + " stays locked");
            return;
        }
        // A card already granted (by an earlier advert) is granted once only.
        if (!bought->isOpened) shop->BuyItem(*bought);
    });
}

void ShopPanel::Activate() {
    isActive_ = true;
    // The rotations are saved before UpdateCamera turns the camera and light. A second Activate
    // without a Disactivate would save the turned ones, so the calls go in pairs.
    if (shopCamera) savedCameraRotation = shopCamera->transform().rotation();
    if (sunLight) savedLightRotation = sunLight->transform().rotation();
    UpdateCamera();
    onActivate.Invoke();
    if (auto bus = EventManager::Instance()) bus->InvokeEvent(Events::OnShopOpen);
}

void ShopPanel::Disactivate() {
    isActive_ = false;
    for (size_t i = 0; i < merch.size(); ++i) {
        ItemType& page = merch[i];
        // An empty `current` means a page without a selection and isn't reported; a name that no
        // card bears is logged.
        if (!page.current.empty() && !page.GetCurrentItem()) {
            engine::Log::Error(
                "Disactivate: " + PrefsKeys::MerchPage(static_cast<int>(i)) + " has no current card", this);
            continue;
        }
        page.SelectCurrent();
    }
    onDisactivate.Invoke();
    if (auto bus = EventManager::Instance()) bus->InvokeEvent(Events::OnShopClose);
    if (shopCamera) shopCamera->transform().setRotation(savedCameraRotation);
    if (sunLight) sunLight->transform().setRotation(savedLightRotation);
}

void ShopPanel::UpdateCamera(float) {
    Library* library = Library::Instance().get();
    CharacterMover* character = library ? library->character.get() : nullptr;
    if (!character) return;
    const engine::Transform& figure = character->transform();
    const engine::Vector3 centre = figure.position();
    if (shopCamera) {
        engine::Transform& camera = shopCamera->transform();
        // The offset is in the figure's axes, so the camera keeps its side when the figure turns.
        // The position must be set before the look rotation, which is worked out from it; the
        // extra turn comes last, as setRotation would replace it.
        camera.setPosition(centre + figure.TransformVector(cameraLocalOffset));
        camera.setRotation(
            engine::LookRotation(Flatten(centre) - Flatten(camera.position()), engine::Vec3::up));
        camera.Rotate(cameraAddLocalRotation, engine::Space::Self);
    }
    if (sunLight) {
        engine::Transform& light = sunLight->transform();
        light.setRotation(engine::LookRotation(centre - light.position(), engine::Vec3::up));
    }
}

void ShopPanel::UpdatePageButtons() {
    for (auto& page : merch) {
        ShopPageButton* tab = page.shopPageButton.get();
        if (!tab) continue;
        const bool shown = page.itemsPanel && page.itemsPanel->gameObject().activeSelf();
        // Hidden tabs go to the front one by one, which reverses them: tabs 0, 1, 2 with 1 shown
        // end as 2, 0, 1.
        if (shown)
            tab->transform().SetAsLastSibling();
        else
            tab->transform().SetAsFirstSibling();
        tab->SetActive(shown);
    }
}

engine::Routine ShopPanel::ForceScroll(engine::Ref<engine::ScrollRect> scrollRect, float position) {
    if (!scrollRect) co_return;
    co_await engine::WaitForEndOfFrame{};
    // The scroll view may have been destroyed during the wait.
    if (!scrollRect) co_return;
    // The first pass settles the layout before the position is set, since a pending one could
    // shift it; the second applies the new position at once.
    engine::Canvas::ForceUpdateCanvases();
    scrollRect->setVerticalNormalizedPosition(position);
    engine::Canvas::ForceUpdateCanvases();
}

engine::Routine ShopPanel::ForceScrollScrollRectUp(engine::Ref<engine::ScrollRect> scrollRect) {
    return ForceScroll(std::move(scrollRect), 1.0f);
}

engine::Routine ShopPanel::ForceScrollScrollRectDown(engine::Ref<engine::ScrollRect> scrollRect) {
    return ForceScroll(std::move(scrollRect), 0.0f);
}

}  // namespace game
