#include "game/ui/shop_panel.h"

#include <gtest/gtest.h>

#include "tests/game/ui/shop_fixture.h"

namespace game {
namespace {

using engine::PlayerPrefs;
using testing::ShopTest;

TEST_F(ShopTest, TheBalanceIsShownStoredAndToldUnclamped) {
    StartShop();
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
    EXPECT_EQ(balances, std::vector<int>{0});
    EXPECT_EQ(shop->merch[0].current, "Plain");
    EXPECT_EQ(shop->merch[1].current, "Cap");
    EXPECT_TRUE(Card("Plain").isOpened);
    EXPECT_FALSE(Card("Cheap").isOpened);
    EXPECT_FALSE(BuyShown());
    EXPECT_TRUE(PlayerPrefs::HasKey("Coins"));
    EXPECT_EQ(PlayerPrefs::GetString("Merch0", "?"), "Plain");
    EXPECT_EQ(PlayerPrefs::GetString("Merch1", "?"), "Cap");
    for (const auto& r : testing::FixtureRecords()) {
        const std::string page = r.scinType == std::string("scin") ? "Merch0" : "Merch1";
        EXPECT_EQ(Opened(page, r.name), r.isDefault ? "1" : "0") << r.name;
    }
    // Only the first page is shown; its tab is in front.
    EXPECT_TRUE(shop->merch[0].itemsPanel->gameObject().activeSelf());
    EXPECT_FALSE(shop->merch[1].itemsPanel->gameObject().activeSelf());
}

TEST_F(ShopTest, CardsAreSortedDefaultsFirstThenRarityThenCost) {
    StartShop();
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

}  // namespace
}  // namespace game
