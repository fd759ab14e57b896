/*
 * Plays the shop's unlock roulette through taps and frame ticks, then checks the result in three
 * places: the labels on screen, the live cards and the stored preferences. The helpers look their
 * object up by name on each call, so they follow whichever scene is current. The first test
 * carries one data directory through a spin, a quit, a second session and a reload in mid-spin, so
 * its coin and card counts build on each other. The second starts with every card stored as
 * bought.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/platform/application.h"
#include "engine/prefs/player_prefs.h"
#include "engine/scene/scene.h"
#include "game/ui/extended_button.h"
#include "game/ui/unlock_roulette.h"
#include "tests/e2e/mission_session.h"
#include "tests/e2e/shop_player.h"
#include "tests/support/world_fixture.h"

namespace stash {
namespace {

const char* const kOutfits[] = {"Denim", "Forest", "Sunset", "Crimson", "Royal", "Gold"};

game::ExtendedButton& UnlockButton() {
    return *ShopPlayer::Named("Unlock Button").GetComponent<game::ExtendedButton>();
}
engine::Button& CloseButton() {
    return *ShopPlayer::Named("Close Button").GetComponent<engine::Button>();
}
game::UnlockRoulette& Roulette() {
    return *ShopPlayer::Shop().GetComponent<game::UnlockRoulette>();
}
// Walks kOutfits in the same order as Bought(), so the two vectors can be compared directly; a
// card with no stored key counts as not bought.
std::vector<std::string> StoredBought() {
    std::vector<std::string> bought;
    for (const char* name : kOutfits)
        if (engine::PlayerPrefs::GetInt(std::string("Merch0IsItemOpened") + name, 0) == 1)
            bought.push_back(name);
    return bought;
}
std::vector<std::string> Bought() {
    std::vector<std::string> bought;
    for (const char* name : kOutfits)
        if (ShopPlayer::Card(name).isOpened) bought.push_back(name);
    return bought;
}
// ASSERT_TRUE leaves only this helper when it fails, so callers wrap the call in
// ASSERT_NO_FATAL_FAILURE to stop the test as well.
void OpenShop(ShopPlayer& player) {
    player.Tap(*ShopPlayer::Named("Shop Button").GetComponent<engine::Button>());
    ASSERT_TRUE(ShopPlayer::Shop().IsActive());
}

TEST(RouletteEndToEnd, ASpinIsPaidOnceGrantsOneCardAndKeepsItAcrossAQuitAndAReload) {
    testing::TempDir data;
    // Declared outside the block because the second session compares its restored card with this
    // name.
    std::string won;
    {
        GameSession session(MissionOptions(data.path()));
        // Enough for two spins at 500: 1200 becomes 700 after the first and 200 after the one cut
        // short by the reload.
        engine::PlayerPrefs::SetInt("Coins", 1200);
        ShopPlayer player(session);
        ASSERT_NO_FATAL_FAILURE(OpenShop(player));
        EXPECT_TRUE(UnlockButton().interactable());
        EXPECT_EQ(Roulette().unlockButtonCostText->text(), "500");
        const std::vector<std::string> before = Bought();
        ASSERT_EQ(before, (std::vector<std::string>{"Denim"}));

        player.Tap(UnlockButton());
        int frames = 3;  // the tap's own
        EXPECT_EQ(ShopPlayer::CoinsShown(), "700");
        EXPECT_EQ(engine::PlayerPrefs::GetInt("Coins", 0), 700);
        EXPECT_EQ(player.Raised(game::Events::StartRoulette), 1);
        EXPECT_FALSE(UnlockButton().interactable());
        EXPECT_FALSE(CloseButton().interactable());
        // A second tap in mid-spin must neither charge again nor raise a second start; its three
        // frames still count towards the spin's length.
        player.Tap(UnlockButton());
        frames += 3;
        EXPECT_EQ(ShopPlayer::CoinsShown(), "700");
        EXPECT_EQ(player.Raised(game::Events::StartRoulette), 1);

        // The limit of 400 frames ends the loop if the finish event never comes.
        while (player.Raised(game::Events::FinishRoulette) == 0 && frames < 400) {
            player.Tick();
            ++frames;
        }
        EXPECT_NEAR(frames * kShopDt, 3.0f, 0.2f);
        int pulsed = 0;
        for (const char* name : kOutfits)
            if (ShopPlayer::Card(name).anim->GetFloat("PulseSpeed") == 1.5f) ++pulsed;
        EXPECT_GE(pulsed, 2) << "the cards pulsed in turn";
        const std::vector<std::string> after = Bought();
        ASSERT_EQ(after.size(), 2u);
        // Picks the card that is not the starting one: {"Denim", "Royal"} gives "Royal".
        won = after[0] == "Denim" ? after[1] : after[0];
        EXPECT_EQ(ShopPlayer::Shop().merch[0].current, won);
        EXPECT_EQ(player.Worn(), won);
        EXPECT_EQ(StoredBought(), after);
        EXPECT_TRUE(CloseButton().interactable());
        EXPECT_TRUE(UnlockButton().interactable()) << "700 still pays";

        // Quit is requested before Run so that Run ends instead of playing on; the closing brace
        // then destroys the session before another opens the same directory.
        engine::Application::Quit();
        session.Run();
    }

    GameSession again(MissionOptions(data.path()));
    ShopPlayer player(again);
    EXPECT_TRUE(ShopPlayer::Card(won).isOpened);
    EXPECT_EQ(player.Worn(), won);
    EXPECT_EQ(engine::PlayerPrefs::GetInt("Coins", 0), 700);

    // A reload mid-spin, as the win and fail panels do it: the card lit then is kept.
    ASSERT_NO_FATAL_FAILURE(OpenShop(player));
    player.Tap(UnlockButton());
    player.Tick(40);
    ASSERT_TRUE(Roulette().IsRunning());
    ASSERT_NE(Roulette().LitCard(), nullptr);
    // Copied before the load, since the reload replaces the scene that owns the lit card.
    const std::string lit = Roulette().LitCard()->ItemName();
    engine::SceneManager::LoadScene("mission");
    player.Tick(2);
    EXPECT_EQ(engine::PlayerPrefs::GetInt("Coins", 0), 200);
    // Denim, the card won in the first session and the one lit at the reload.
    EXPECT_EQ(StoredBought().size(), 3u);
    EXPECT_EQ(engine::PlayerPrefs::GetInt("Merch0IsItemOpened" + lit, 0), 1) << lit;
}

TEST(RouletteEndToEnd, WithEveryCardBoughtTheButtonStaysOff) {
    testing::TempDir data;
    GameSession session(MissionOptions(data.path()));
    // Ten times the price of a spin, so a lack of coins cannot be what keeps the button off.
    engine::PlayerPrefs::SetInt("Coins", 5000);
    // Stored before the shop is opened, so that it opens with nothing left to win.
    for (const char* name : kOutfits)
        engine::PlayerPrefs::SetInt(std::string("Merch0IsItemOpened") + name, 1);
    ShopPlayer player(session);
    ASSERT_NO_FATAL_FAILURE(OpenShop(player));
    EXPECT_FALSE(UnlockButton().interactable());
    player.Tap(UnlockButton());
    EXPECT_EQ(ShopPlayer::CoinsShown(), "5000");
    EXPECT_EQ(player.Raised(game::Events::StartRoulette), 0);
}

}  // namespace
}  // namespace stash
