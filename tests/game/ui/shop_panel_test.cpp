/*
 * Exercises a started shop panel: its balance, the keys written at start-up, the card order, a
 * button that listens to it and a page that lacks its items panel. Most tests let the fixture
 * build the shop and then compare the panel's fields with PlayerPrefs or the texts. A starting
 * balance has to be in PlayerPrefs before StartShop, because the panel reads it while starting.
 * The last test wires its own shop so that it can leave parts out.
 */
#include "game/ui/shop_panel.h"

#include <gtest/gtest.h>

#include "engine/core/log.h"
#include "game/ui/shop_button_notificator.h"
#include "tests/game/ui/shop_fixture.h"

namespace game {
namespace {

using engine::PlayerPrefs;
using testing::ShopTest;

TEST_F(ShopTest, TheBalanceIsShownStoredAndToldUnclamped) {
    StartShop();
    // Start-up has already told one balance; dropping it leaves just the two set here.
    balances.clear();
    for (int value : {250, -40}) {
        shop->SetCoins(value);
        EXPECT_EQ(shop->Coins(), value);
        EXPECT_EQ(shop->coinsText->text(), std::to_string(value));
        EXPECT_EQ(PlayerPrefs::GetInt("Coins", 0), value);
    }
    EXPECT_EQ(balances, (std::vector<int>{250, -40}));
}

TEST_F(ShopTest, AFreshStoreGivesTheDefaultsAndStartUpWritesEveryKey) {
    StartShop();
    EXPECT_EQ(shop->Coins(), 0);
    // A single entry means that start-up tells the balance exactly once.
    EXPECT_EQ(balances, std::vector<int>{0});
    EXPECT_EQ(shop->merch[0].current, "Plain");
    EXPECT_EQ(shop->merch[1].current, "Cap");
    EXPECT_TRUE(Card("Plain").isOpened);
    EXPECT_FALSE(Card("Cheap").isOpened);
    EXPECT_FALSE(BuyShown());
    EXPECT_TRUE(PlayerPrefs::HasKey("Coins"));
    // The "?" fallback tells a missing key from a stored name.
    EXPECT_EQ(PlayerPrefs::GetString("Merch0", "?"), "Plain");
    EXPECT_EQ(PlayerPrefs::GetString("Merch1", "?"), "Cap");
    for (const auto& r : testing::FixtureRecords()) {
        const std::string page = r.scinType == std::string("scin") ? "Merch0" : "Merch1";
        // Locked cards get an explicit 0; a key left out would read "-1".
        EXPECT_EQ(Opened(page, r.name), r.isDefault ? "1" : "0") << r.name;
    }
    // Only the first page is shown; its tab is in front.
    EXPECT_TRUE(shop->merch[0].itemsPanel->gameObject().activeSelf());
    EXPECT_FALSE(shop->merch[1].itemsPanel->gameObject().activeSelf());
}

TEST_F(ShopTest, CardsAreSortedDefaultsFirstThenRarityThenCost) {
    StartShop();
    // Cost decides only inside a rarity: Cheap at 100 precedes Costly at 500, and both precede the
    // rares at 300.
    const auto names = Names(0);
    ASSERT_EQ(names.size(), 6u);
    EXPECT_EQ(names[0], "Plain");
    EXPECT_EQ(names[1], "Cheap");
    EXPECT_EQ(names[2], "Costly");
    // The two rare cards of one price may come in either order.
    EXPECT_TRUE((names[3] == "RareA" && names[4] == "RareB") || (names[3] == "RareB" && names[4] == "RareA"));
    EXPECT_EQ(names[5], "Epic");
    EXPECT_EQ(Names(1), (std::vector<std::string>{"Cap", "HatCheap"}));

    auto record = [](bool isDefault, Rarity rarity, int cost) {
        auto r = std::make_shared<ShopItemScriptable>();
        r->isDefault = isDefault;
        r->rarity = rarity;
        r->cost = cost;
        return r;
    };
    struct Case {
        std::shared_ptr<ShopItemScriptable> a, b;
        bool before, after;
    };
    // The first two rows let the weaker rules point the other way: a default epic at 900 still
    // precedes a common at 0, and a common at 900 precedes a rare at 0. The last row ties in
    // everything, and then neither may come first, as sorting requires of its comparator.
    const Case cases[] = {
        {record(true, Rarity::epic, 900), record(false, Rarity::common, 0), true, false},
        {record(false, Rarity::common, 900), record(false, Rarity::rare, 0), true, false},
        {record(false, Rarity::rare, 100), record(false, Rarity::rare, 200), true, false},
        {record(true, Rarity::rare, 100), record(true, Rarity::rare, 100), false, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ShopOrderBefore(*c.a, *c.b), c.before);
        EXPECT_EQ(ShopOrderBefore(*c.b, *c.a), c.after);
    }
    // The card shows its record.
    EXPECT_EQ(Card("Epic").rarityParams[2].name, "Epic");
}

TEST_F(ShopTest, TheShopButtonLightsWhenTheBalanceCoversTheRoulette) {
    PlayerPrefs::SetInt("Coins", 40);
    StartShop();
    engine::GameObject& button = Make("Shop Button");
    // Inactive until the fields and listeners are set, so the state told on activation is recorded
    // too.
    button.SetActive(false);
    auto& notifier = button.AddComponent<ShopButtonNotificator>();
    auto& roulette = Make("Roulette").AddComponent<UnlockRoulette>();
    roulette.unlockCost = 50;
    notifier.shopPanel = shop;
    notifier.unclockRoulette = &roulette;
    std::string lit;
    notifier.onActive.AddListener([&] { lit += "on "; });
    notifier.onDisactive.AddListener([&] { lit += "off "; });
    button.SetActive(true);
    EXPECT_EQ(lit, "off ") << "at creation, with the balance then";
    for (int coins : {50, 49, 500}) shop->SetCoins(coins);
    // 50 equals the price and counts as covered, 49 does not. The leading "off" comes from
    // activation with 40 coins.
    EXPECT_EQ(lit, "off on off on ");
}

TEST_F(ShopTest, APageWithoutAnItemsPanelIsNamedAndSkipped) {
    engine::LogCapture log;
    engine::GameObject& root = Make("Shop");
    root.SetActive(false);
    shop = &root.AddComponent<ShopPanel>();
    shop->itemTemplate = engine::Resources::Load<engine::Prefab>("Shop/Card");
    shop->resourcesPath = "Shop/Items";
    // Page 0 keeps a null itemsPanel. The coins text and the buy button are unset as well, and
    // start-up has to get through without them.
    shop->merch.resize(2);
    shop->merch[1].itemsPanel =
        &engine::GameObject::Create("Page", root.transform()).AddComponent<ItemsPanel>();
    shop->merch[1].scinType = "hat";
    root.SetActive(true);
    Tick();
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "Merch0 has no items panel"));
    EXPECT_TRUE(shop->merch[0].items.empty());
    // The page without a panel must not stop the one after it: both hats get their cards and the
    // default is stored.
    EXPECT_EQ(shop->merch[1].items.size(), 2u);
    EXPECT_EQ(PlayerPrefs::GetString("Merch1", ""), "Cap");
}

}  // namespace
}  // namespace game
