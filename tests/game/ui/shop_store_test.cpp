/*
 * Runs the shop against PlayerPrefs through a restart, stale or missing selections, an unreadable
 * record and throwing listeners. Each test prepares the store or the content folder, starts the
 * shop, and then compares the panel with the stored keys: "Coins", "Merch0" for a page's selected
 * card, and "Merch0IsItemOpened" plus a name for an opened one. Where start-up itself should log
 * errors, the LogCapture has to exist before StartShop.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <stdexcept>

#include "engine/core/log.h"
#include "tests/game/ui/shop_fixture.h"

namespace game {
namespace {

using engine::LogLevel;
using engine::PlayerPrefs;
using testing::ShopTest;

TEST_F(ShopTest, ARestartRestoresTheBalanceTheBoughtCardsAndTheSelections) {
    PlayerPrefs::SetInt("Coins", 500);
    StartShop();
    Card("Cheap").Activate();
    shop->buyButton->Press();
    shop->SelectPage(1);
    Card("HatCheap", 1).Activate();
    shop->buyButton->Press();
    // Destroys at once, so the old panel is gone before a second one reads the store.
    engine::DestroyImmediate(shop->gameObject());

    balances.clear();
    StartShop();
    // 500 less 100 for Cheap and 50 for HatCheap.
    EXPECT_EQ(shop->Coins(), 350);
    EXPECT_EQ(shop->coinsText->text(), "350");
    EXPECT_EQ(shop->merch[0].current, "Cheap");
    EXPECT_EQ(shop->merch[1].current, "HatCheap");
    EXPECT_TRUE(Card("Cheap").isOpened);
    EXPECT_TRUE(Card("HatCheap", 1).isOpened);
    EXPECT_FALSE(Card("Costly").isOpened);
    EXPECT_EQ(shop->currentPage, 0) << "the shop opens on its first page";
}

TEST_F(ShopTest, AStaleStoredNameFallsBackToTheDefaultAndKeepsTheFlags) {
    PlayerPrefs::SetString("Merch0", "Renamed");
    // An opened flag for a card that has no record; it must survive although no card reads it.
    PlayerPrefs::SetInt("Merch0IsItemOpenedRenamed", 1);
    PlayerPrefs::SetInt("Merch0IsItemOpenedCostly", 1);
    engine::LogCapture log;
    StartShop();
    EXPECT_TRUE(log.Contains(LogLevel::Error, "Current Merch0 is Renamed"));
    EXPECT_TRUE(log.Contains(LogLevel::Error, "Merch0 names no card \"Renamed\""));
    EXPECT_EQ(shop->merch[0].current, "Plain");
    EXPECT_EQ(PlayerPrefs::GetString("Merch0", ""), "Plain");
    EXPECT_EQ(PlayerPrefs::GetInt("Merch0IsItemOpenedRenamed", 0), 1) << "no key is deleted";
    EXPECT_TRUE(Card("Costly").isOpened);
}

TEST_F(ShopTest, APageWithoutACurrentCardSurvivesStartUpALevelLoadAndClosing) {
    // The hat page loses its default: nothing stored, nothing to fall back to.
    WriteRecord({"Cap", false, "common", 0, "hat"});
    engine::LogCapture log;
    StartShop();
    ScinController& figure = Figure();
    EXPECT_EQ(shop->merch[1].current, "");
    EXPECT_EQ(log.Count(LogLevel::Error) > 0, true);
    EXPECT_TRUE(log.Contains(LogLevel::Error, "ResetMerch: Merch1 has no current card"));
    // Start-up has logged errors already; clearing them makes sure the SelectPage error below is a
    // new one.
    log.Clear();
    // What a level load does, then opening, the second page and closing.
    shop->UpdateEvents({&figure});
    shop->ResetMerch();
    shop->Activate();
    shop->SelectPage(1);
    shop->SelectPage(0);
    shop->Disactivate();
    // The page without a selection must not disturb the outfit page, whose default is still worn.
    EXPECT_EQ(Worn(figure), "Plain");
    EXPECT_TRUE(log.Contains(LogLevel::Error, "SelectPage: Merch1 has no current card"));
    // The first page still works, and a hat bought later becomes the page's current.
    shop->SetCoins(100);
    shop->SelectPage(1);
    Card("HatCheap", 1).Activate();
    shop->buyButton->Press();
    EXPECT_EQ(shop->merch[1].current, "HatCheap");
    EXPECT_EQ(PlayerPrefs::GetString("Merch1", ""), "HatCheap");
}

TEST_F(ShopTest, ABrokenRecordIsNamedAndTheStoreIsLeftAsItWas) {
    PlayerPrefs::SetInt("Coins", 70);
    PlayerPrefs::SetString("Merch0", "Cheap");
    PlayerPrefs::SetInt("Merch0IsItemOpenedCheap", 1);
    WriteResourceFile("Shop/Items/Broken.json", R"({"type": "ShopItemScriptable", "cost": "lots",
        "iconSprite": "Icons/Outfit"})");
    engine::LogCapture log;
    // Has to return normally: the load error ends in the log, not in an exception.
    StartShop();
    EXPECT_FALSE(shop->IsBuilt());
    EXPECT_TRUE(log.Contains(LogLevel::Error, "Broken.json"));
    EXPECT_TRUE(log.Contains(LogLevel::Error, "/cost"));
    EXPECT_EQ(shop->Coins(), 70);
    // A shop that is not built has no cards to save from, so none of these calls may change the
    // keys checked below.
    shop->Activate();
    shop->Disactivate();
    shop->OnApplicationFocus(false);
    shop->OnApplicationQuit();
    shop->Save();
    EXPECT_EQ(PlayerPrefs::GetInt("Coins", 0), 70);
    EXPECT_EQ(PlayerPrefs::GetString("Merch0", ""), "Cheap");
    EXPECT_EQ(PlayerPrefs::GetInt("Merch0IsItemOpenedCheap", 0), 1);
    // Keys that were absent must stay absent too; a start-up that went on to write its defaults
    // would have created them.
    EXPECT_FALSE(PlayerPrefs::HasKey("Merch1"));
    EXPECT_FALSE(PlayerPrefs::HasKey("Merch0IsItemOpenedPlain"));
}

TEST_F(ShopTest, APurchaseWithThrowingListenersCompletesAndIsWrittenInOneFrame) {
    stash::testing::TempDir data;
    const auto file = data.path() / "prefs.json";
    // From here on the store is backed by a file, so the test can see what reaches the disk.
    PlayerPrefs::Open(file);
    PlayerPrefs::SetInt("Coins", 400);
    StartShop();
    ScinController& figure = Figure();
    shop->UpdateEvents({&figure});
    shop->onCoinsCountChanged.AddListener([](int) { throw std::runtime_error("coins listener"); });
    Card("Costly").onOpen.AddListener([] { throw std::runtime_error("open listener"); });
    shop->merch[0].onActivate.AddListener(
        [](std::shared_ptr<ShopItemScriptable>, bool) { throw std::runtime_error("dress listener"); });
    // Lets the start-up writes reach the file, so a dirty store later can only come from the steps
    // below.
    Tick();
    ASSERT_FALSE(PlayerPrefs::IsDirty());

    engine::LogCapture log;
    shop->SetCoins(600);
    Card("Costly").Activate();
    shop->buyButton->Press();
    // A lower bound, because the coins listener already throws in SetCoins, before the purchase
    // begins.
    EXPECT_EQ(log.Count(LogLevel::Error) >= 3, true);
    EXPECT_EQ(Worn(figure), "Costly");
    EXPECT_TRUE(PlayerPrefs::IsDirty());
    Tick();
    EXPECT_FALSE(PlayerPrefs::IsDirty()) << "the frame's end wrote it";

    // What a later launch reads from the file.
    const auto copy = data.path() / "later.json";
    // Opening a copy under a new path shows what is on disk, not values still held in memory.
    std::filesystem::copy_file(file, copy);
    PlayerPrefs::Open(copy);
    // 600 less 500 for Costly; the 400 stored at first must have been replaced.
    EXPECT_EQ(PlayerPrefs::GetInt("Coins", 0), 100);
    EXPECT_EQ(PlayerPrefs::GetString("Merch0", ""), "Costly");
    EXPECT_EQ(PlayerPrefs::GetInt("Merch0IsItemOpenedCostly", 0), 1);
}

}  // namespace
}  // namespace game
