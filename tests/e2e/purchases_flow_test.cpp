/*
 * Follows the no-ads product through three sessions: a purchase with a late answer, a restart
 * while the store is still silent, and a restore in a fresh data folder. The no-ads flag is static
 * and outlives a session, so it is cleared between them and must be set again by the session under
 * test. Store answers come by wall clock, so the waits go through TickFor with limits in real
 * seconds, not frame counts.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include "engine/input/input.h"
#include "engine/platform/ad_networks.h"
#include "engine/platform/store.h"
#include "engine/prefs/player_prefs.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "game/core/prefs_keys.h"
#include "game/monetisation/ads_controller.h"
#include "game/monetisation/iap.h"
#include "game/monetisation/iap_controller.h"
#include "tests/e2e/mission_session.h"
#include "tests/e2e/stick_driver.h"
#include "tests/support/world_fixture.h"

namespace stash {
namespace {

namespace fs = std::filesystem;

// The shipped store script with answers `delays` late (wall-clock, from the stand-in's thread).
fs::path DelayedScript(const fs::path& folder, const char* key, double seconds) {
    // The file is named after the changed key, so two scripts with different delays can share a
    // folder: "initDelaySeconds" gives initDelaySeconds.json.
    std::ifstream in(fs::path(STASH_CONTENT_DIR) / "settings" / "store.json");
    nlohmann::json script = nlohmann::json::parse(in);
    script[key] = seconds;
    const fs::path file = folder / (std::string(key) + ".json");
    // The temporary stream closes at the end of this statement, so the script is fully written
    // before its path is handed to a session.
    std::ofstream(file) << script.dump();
    return file;
}

// The no-ads effect's objects: the button it hides and the badge it shows.
game::IAPNoAds& NoAdsEffect() {
    // Exactly one object on each side is required here, which is what lets Button and Badge take
    // element 0 without a check.
    auto* effect = engine::FindObjectOfType<game::IAPNoAds>();
    if (!effect || effect->toHide.size() != 1 || effect->toShow.size() != 1)
        throw std::runtime_error("no no-ads effect with one button and one badge");
    return *effect;
}
// Looked up afresh on each call, because the object belongs to the current session's scene; do not
// keep the reference past that session.
engine::GameObject& Button() {
    return *NoAdsEffect().toHide[0];
}
engine::GameObject& Badge() {
    return *NoAdsEffect().toShow[0];
}

engine::GameObject& Named(const char* name) {
    engine::GameObject* object = engine::GameObject::Find(name);
    if (!object) throw std::runtime_error(std::string("no object ") + name);
    return *object;
}

// Press and release fall in separate frames, so the interface sees the finger down before it sees
// it lifted. A tap therefore advances the game by two frames, 0.04 s.
void Tap(GameSession& session, engine::GameObject& target) {
    const engine::Vector2 at = ScreenCentre(*target.GetComponent<engine::RectTransform>());
    engine::Input::Feed().BeginTouch(0, at);
    session.Tick(0.02f);
    engine::Input::Feed().EndTouch(0);
    session.Tick(0.02f);
}

// Ticks until the condition holds, or returns false once the real-time limit has passed. The
// condition is tested before the first tick and then once after each frame, so a caller may count
// or watch frames in it. With a sleep of at least 2 ms a frame, one real second gives at most 500
// frames, or 10 s of game time.
template <class F>
bool TickFor(GameSession& session, F&& done, double seconds) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        session.Tick(0.02f);
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

bool BannerShowing() {
    return engine::AdNetworks::mobileStandIn()->bannerShowing();
}

int Shows() {
    int shows = 0;
    for (const auto& call : engine::AdNetworks::mobileStandIn()->calls()) shows += call.operation == "Show";
    return shows;
}

game::AdsController& Adverts() {
    auto* controller = engine::FindObjectOfType<game::AdsController>();
    if (!controller) throw std::runtime_error("no advert controller");
    return *controller;
}

// Reads the preferences file itself, so a 1 proves that the purchase reached the disk. A missing
// file, unreadable JSON or an absent key all give 0; parsing is told not to throw, and the
// discarded result is tested first.
int StoredFlag(const fs::path& data) {
    std::ifstream in(data / "prefs.json");
    const nlohmann::json prefs = nlohmann::json::parse(in, nullptr, false);
    const std::string key = game::PrefsKeys::IapBought("noads");
    if (prefs.is_discarded() || !prefs.contains("ints") || !prefs["ints"].contains(key)) return 0;
    return prefs["ints"][key].get<int>();
}

TEST(PurchasesEndToEnd, TheMissionSellsTheNoAdsProductKeepsItAcrossARestartAndRestoresIt) {
    testing::TempDir data, scripts;
    {
        // 1. The price waits for the store, then shows; 2. a tap buys it, answered 1 s later.
        RunOptions options = MissionOptions(data.path());
        options.storeScript = DelayedScript(scripts.path(), "answerDelaySeconds", 1);
        GameSession session(options);
        engine::GameObject& button = Named("No Ads Button");
        // The button found by name must be the one the effect hides, or the later checks through
        // Button would concern another object.
        ASSERT_EQ(&button, &Button());
        engine::Text& price = *Named("Price").GetComponentInChildren<engine::Text>();
        // Checked before any frame has been ticked, while no price can have come from the store.
        EXPECT_EQ(price.text(), "-");
        LoadedGame(session);
        game::IAPController* controller = game::IAPController::Existing();
        ASSERT_NE(controller, nullptr);
        EXPECT_FALSE(controller->log);
        ASSERT_TRUE(TickFor(
            session, [&] { return price.text() == "$2.99"; }, 5));
        EXPECT_FALSE(game::IAPNoAds::noAds);

        Tap(session, button);
        // The answer is a full second away and the tap took two short frames, so the purchase is
        // still open and the blocking object is up.
        EXPECT_TRUE(controller->block->activeSelf());
        EXPECT_TRUE(controller->purchaseInProgress);
        ASSERT_TRUE(TickFor(
            session, [&] { return !controller->purchaseInProgress; }, 5));
        session.Tick(0.02f);
        EXPECT_EQ(StoredFlag(data.path()), 1);
        EXPECT_FALSE(button.activeSelf());
        EXPECT_TRUE(Badge().activeSelf());
        EXPECT_FALSE(controller->block->activeSelf());
        EXPECT_TRUE(game::IAPNoAds::noAds);
        EXPECT_TRUE(Adverts().IsNoAds());
        EXPECT_FALSE(BannerShowing());
        EXPECT_EQ(engine::Store::CountAnswers("noads", engine::PurchaseProcessingResult::Complete), 1);
    }
    // Left at true, this would let the next session pass without having read the saved purchase.
    game::IAPNoAds::noAds = false;
    {
        // 3. The next start is in no-ads from its first frame, long before the store answers: the
        // networks fill (after 1 s) but no banner or interstitial shows in any frame.
        RunOptions options = MissionOptions(data.path());
        // The store's 5 s start-up is twice the 2.5 s watched below, so the no-ads state cannot
        // come from the store and has to come from the saved flag.
        options.storeScript = DelayedScript(scripts.path(), "initDelaySeconds", 5);
        GameSession session(options);
        int frames = 0;
        // The condition describes a breach, so the wait is expected to run out: false means that
        // none was seen. Its first call comes before any tick and covers the state right after
        // start.
        ASSERT_FALSE(TickFor(
            session,
            [&] {
                ++frames;
                return !game::IAPNoAds::noAds || Button().activeSelf() || !Badge().activeSelf() ||
                       BannerShowing() || Shows() > 0;
            },
            2.5));
        // Guards against a watch that passed because hardly any frames ran.
        EXPECT_GT(frames, 20);
        game::AdsController& adverts = Adverts();
        EXPECT_TRUE(adverts.IsNoAds());
        EXPECT_TRUE(adverts.initialized);
        EXPECT_EQ(adverts.providers.size(), 3u) << "the scene's own controller, not a bare one";
        EXPECT_FALSE(game::IAPController::Existing()->Ready());
    }
    game::IAPNoAds::noAds = false;
    {
        // 4. Another device on the same store account: restore brings it back.
        testing::TempDir fresh;
        // The ledger path is relative, so it fits under both data folders. Just the ledger is
        // copied and not the preferences, which leaves the new folder with the store's record but
        // no saved flag.
        const fs::path ledger = engine::StoreScript{}.ledger;
        // Copying a file does not create its parent folder.
        fs::create_directories((fresh.path() / ledger).parent_path());
        fs::copy_file(data.path() / ledger, fresh.path() / ledger);
        GameSession session(MissionOptions(fresh.path()));
        LoadedGame(session);
        game::IAPController* controller = game::IAPController::Existing();
        ASSERT_TRUE(TickFor(
            session, [&] { return controller->Ready(); }, 5));
        EXPECT_TRUE(Button().activeSelf()) << "nothing is granted before the restore";
        Tap(session, Named("Restore Button"));
        // Both halves are needed: the restoring flag is also false before a restore begins, and
        // the no-ads flag alone would not show that the restore has ended.
        ASSERT_TRUE(TickFor(
            session, [&] { return !controller->restoring && game::IAPNoAds::noAds; }, 5));
        session.Tick(0.02f);
        EXPECT_EQ(StoredFlag(fresh.path()), 1);
        EXPECT_FALSE(Button().activeSelf());
        EXPECT_TRUE(Adverts().IsNoAds());
        EXPECT_FALSE(BannerShowing());
    }
}

}  // namespace
}  // namespace stash
