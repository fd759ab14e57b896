/*
 * Writes shop content to disk, assembles a ShopPanel from it in code and offers short helpers to
 * read the result. SetUp puts the event manager, icon, card prefab and records in place. BuildShop
 * wires panel, buttons and pages under an inactive root and activates it last; StartShop adds the
 * tick in which Start fills the pages. The helpers read through `shop`, so Card and Names need a
 * started shop. Balances told by the panel collect in `balances`.
 */
#pragma once
// A shop built in code over records written to a temporary content folder: page 0 sells "scin"
// outfits of every rarity (with ties in the sort), page 1 "hat"s. A tap on a card is its
// Activate() (what the card template binds); the buy button is pressed like a click.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/data/resources.h"
#include "engine/prefs/player_prefs.h"
#include "engine/ui/selectable.h"
#include "engine/ui/text.h"
#include "game/core/event_manager.h"
#include "game/ui/shop_panel.h"
#include "tests/support/world_fixture.h"

namespace game::testing {

// One record file: `name` is only the file's name, from which the loaded record takes its own. The
// other fields are pasted into the JSON unescaped, so the strings must not need escaping.
struct RecordSpec {
    std::string name;
    bool isDefault;
    const char* rarity;
    int cost;
    const char* scinType;
};

inline const std::vector<RecordSpec>& FixtureRecords() {
    // The rows are not in shop order: Epic comes first here and last on its page. RareA and RareB
    // tie on rarity and cost, and each type has exactly one default; tests count on six outfits,
    // five of them locked.
    static const std::vector<RecordSpec> records = {
        {"Epic", false, "epic", 1000, "scin"},    {"RareB", false, "rare", 300, "scin"},
        {"Plain", true, "common", 0, "scin"},     {"Cheap", false, "common", 100, "scin"},
        {"RareA", false, "rare", 300, "scin"},    {"Costly", false, "common", 500, "scin"},
        {"HatCheap", false, "common", 50, "hat"}, {"Cap", true, "common", 0, "hat"},
    };
    return records;
}

class ShopTest : public stash::testing::ContentFolderTest {
  public:
    void SetUp() override {
        ContentFolderTest::SetUp();
        Make("EventManager").AddComponent<EventManager>();
        WriteResourceFile("Icons/Outfit.json", R"({"type": "Sprite"})");
        WriteResourceFile("Shop/Card.json", R"({"name": "Card", "components": [{"type": "ShopItem",
            "rarityParams": [{"name": "Common"}, {"name": "Rare"}, {"name": "Epic"}]}]})");
        for (const auto& r : FixtureRecords()) WriteRecord(r);
    }

    // Writing a name again replaces its file, which lets a test change a fixture record as long as
    // the shop has not loaded it yet.
    void WriteRecord(const RecordSpec& r) {
        WriteResourceFile("Shop/Items/" + r.name + ".json",
                          std::string(R"({"type": "ShopItemScriptable", "isDefault": )") +
                              (r.isDefault ? "true" : "false") + R"(, "rarity": ")" + r.rarity +
                              R"(", "cost": )" + std::to_string(r.cost) + R"(, "scinType": ")" + r.scinType +
                              R"(", "iconSprite": "Icons/Outfit"})");
    }

    // Builds the shop (Awake runs once its fields are set, `more` adds to it before); Start runs
    // at the next tick.
    ShopPanel& BuildShop(int pages = 2, const std::function<void(engine::GameObject&)>& more = {}) {
        engine::GameObject& root = Make("Shop");
        // While the root is inactive, AddComponent does not run Awake, so the fields below can be
        // filled in before SetActive(true) wakes the panel.
        root.SetActive(false);
        shop = &root.AddComponent<ShopPanel>();
        shop->itemTemplate = engine::Resources::Load<engine::Prefab>("Shop/Card");
        shop->resourcesPath = "Shop/Items";
        shop->coinsText = &engine::GameObject::Create("Coins", root.transform()).AddComponent<engine::Text>();
        engine::GameObject& buy = engine::GameObject::Create("Buy", root.transform());
        shop->buyButton = &buy.AddComponent<engine::Button>();
        shop->buyButtonCostText =
            &engine::GameObject::Create("Cost", buy.transform()).AddComponent<engine::Text>();
        engine::GameObject& tabs = engine::GameObject::Create("Tabs", root.transform());
        const char* types[] = {"scin", "hat"};
        // `types` has two entries, so `pages` may be 0 to 2; with 1, the hats have no page.
        for (int i = 0; i < pages; ++i) {
            ItemType page;
            page.scinType = types[i];
            engine::GameObject& panel =
                engine::GameObject::Create(std::string("Page") + types[i], root.transform());
            page.itemsPanel = &panel.AddComponent<ItemsPanel>();
            engine::GameObject& tab =
                engine::GameObject::Create(std::string("Tab") + types[i], tabs.transform());
            auto& pageButton = tab.AddComponent<ShopPageButton>();
            pageButton.button = &tab.AddComponent<engine::Button>();
            tab.AddComponent<engine::CanvasGroup>();
            page.shopPageButton = &pageButton;
            shop->merch.push_back(std::move(page));
        }
        // Added before activation, so the balance told during start-up is recorded as well; a
        // fresh store gives {0}.
        shop->onCoinsCountChanged.AddListener([this](int coins) { balances.push_back(coins); });
        if (more) more(root);
        root.SetActive(true);
        return *shop;
    }
    ShopPanel& StartShop(int pages = 2) {
        BuildShop(pages);
        Tick();
        return *shop;
    }

    // Throws instead of returning null, so a wrong name shows up in the test's failure; `page` is
    // an index into merch and is not checked.
    ShopItem& Card(const std::string& name, int page = 0) {
        for (const auto& card : shop->merch[page].items)
            if (card && card->ItemName() == name) return *card;
        throw std::out_of_range("no card " + name);
    }
    std::vector<std::string> Names(int page = 0) const {
        std::vector<std::string> names;
        for (const auto& card : shop->merch[page].items) names.push_back(card->ItemName());
        return names;
    }
    bool BuyShown() const { return shop->buyButton->gameObject().activeSelf(); }
    // Gives "1" for opened, "0" for locked and "-1" for a key never written. Opened("Merch0",
    // "Cheap") reads the key Merch0IsItemOpenedCheap.
    static std::string Opened(const std::string& page, const std::string& item) {
        return std::to_string(engine::PlayerPrefs::GetInt(page + "IsItemOpened" + item, -1));
    }

    // A figure wearing one variant per "scin" record, bound to the shop as a level load binds it.
    ScinController& Figure() {
        // Nothing here touches the shop: tests pass the returned controller to UpdateEvents
        // themselves.
        engine::GameObject& figure = Make("Figure");
        auto& controller = figure.AddComponent<ScinController>();
        controller.scinType = "scin";
        for (const auto& r : FixtureRecords()) {
            // r.scinType is a char pointer; the std::string on the right makes this compare
            // characters, not addresses.
            if (r.scinType != std::string("scin")) continue;
            engine::GameObject& variant = engine::GameObject::Create(r.name, figure.transform());
            auto& element = variant.AddComponent<ScinElement>();
            // Loading by path gives the same object the shop's card was made from. Skins match
            // records by identity, so an equal copy would not do.
            element.item = engine::Resources::Load<ShopItemScriptable>("Shop/Items/" + r.name);
            controller.scins.emplace_back(&element);
        }
        return controller;
    }
    // The names of the variants shown.
    static std::string Worn(const ScinController& controller) {
        std::string worn;
        for (const auto& element : controller.scins)
            if (element->gameObject().activeSelf())
                worn += (worn.empty() ? "" : " ") + element->gameObject().name;
        return worn;
    }

    // Owned by the scene, not by the fixture: it dangles once that scene is gone, until the next
    // BuildShop replaces it.
    ShopPanel* shop = nullptr;
    std::vector<int> balances;
};

}  // namespace game::testing
