/*
 * Checks how the game fetches its advert settings from a loopback server and what it does when
 * that fails. One test makes three launches on a shared data folder, so each meets the files and
 * preferences left by the one before. The first is served the document from the content folder and
 * must store and apply it, the second gets status 500, and the third names a config file that
 * doesn't exist.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <thread>

#include "app/runner.h"
#include "engine/core/log.h"
#include "engine/platform/application.h"
#include "engine/prefs/player_prefs.h"
#include "engine/scene/world.h"
#include "game/core/prefs_keys.h"
#include "game/monetisation/ads_settings.h"
#include "tests/e2e/mission_session.h"
#include "tests/support/loopback_server.h"
#include "tests/support/world_fixture.h"

namespace stash {
namespace {

namespace fs = std::filesystem;

// Reads in binary so that the stored copy can be compared byte for byte; a file that can't be
// opened gives an empty string, not an error.
std::string ReadFile(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Runs frames until the scene's advert settings are ready (at most 20 s of wall time).
game::AdsSettings& Ready(GameSession& session) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    for (int frame = 0; frame < 5000 && std::chrono::steady_clock::now() < deadline; ++frame) {
        session.Tick(0.02f);
        auto* settings = engine::FindObjectOfType<game::AdsSettings>();
        // The first frame's answer is ignored, so at least two frames have run by the return.
        if (frame > 0 && settings && settings->ready()) return *settings;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    throw std::runtime_error("the advert settings never became ready");
}

TEST(AdsSettingsEndToEnd, TheServedDocumentIsStoredAndAppliedAndKeptWhenTheServerFails) {
    testing::TempDir data, config;
    testing::LoopbackServer server;
    const std::string published = ReadFile(fs::path(STASH_CONTENT_DIR) / "settings" / "ads-settings.xml");
    ASSERT_FALSE(published.empty());
    server.Serve("/ads", 200, published);
    const fs::path configFile = config.path() / "ads.json";
    // The temporary stream closes at the end of the statement, so the config is on disk before a
    // session reads it.
    std::ofstream(configFile) << "{\"adsSettingsURL\": \"" << server.Url("/ads?id=") << "\"}";
    const fs::path stored = data.path() / "Files" / "AdsSettings.xml";

    RunOptions options = MissionOptions(data.path());
    options.adsConfig = configFile;
    {
        // Declared before the session so that it also captures what the constructor logs.
        engine::LogCapture log;
        GameSession session(options);
        const std::string address =
            server.Url("/ads?id=") + engine::Application::identifier() + "&market=android";
        auto& settings = Ready(session);
        session.Tick(0.02f);
        EXPECT_EQ(server.Hits("/ads"), 1);
        EXPECT_EQ(ReadFile(stored), published) << "the served bytes, byte for byte";
        // The fallbacks differ from the expected values, so a key missing from the document fails
        // here.
        EXPECT_EQ(settings.GetValue("IMAGEVER", -1), 1);
        EXPECT_FLOAT_EQ(settings.GetValue("OwnAdsProviderCHANCE", -1.0f), 20.0f);
        EXPECT_EQ(settings.GetValue("UPDATEIMAGE", ""), "1");
        EXPECT_EQ(engine::PlayerPrefs::GetInt(game::PrefsKeys::AdsShowAds(0), -1), 1);
        EXPECT_EQ(engine::PlayerPrefs::GetInt(game::PrefsKeys::AdsControllerFirstLaunch, -1), 0);
        EXPECT_TRUE(log.Contains(engine::LogLevel::Info,
                                 "[Downloader.DownloadCoroutine] Download finished " + address));
        for (const auto& line : log.Messages(engine::LogLevel::Error))
            EXPECT_EQ(line.find("AdsSettings"), std::string::npos) << line;
    }

    server.Serve("/ads", 500, "down");
    {
        GameSession session(options);
        auto& settings = Ready(session);
        // Hits run on across sessions: one request from the first launch, four more while the
        // server answers 500.
        EXPECT_EQ(server.Hits("/ads"), 1 + 4);
        EXPECT_TRUE(settings.values.empty()) << "an empty document applied";
        EXPECT_EQ(ReadFile(stored), published) << "the stored copy kept";
        EXPECT_EQ(engine::PlayerPrefs::GetInt(game::PrefsKeys::AdsControllerFirstLaunch, -1), 0);
    }

    options.adsConfig = config.path() / "missing.json";
    try {
        GameSession session(options);
        ADD_FAILURE() << "started without its advert config";
    } catch (const std::runtime_error& e) {
        EXPECT_NE(std::string(e.what()).find("missing.json"), std::string::npos) << e.what();
    }
}

}  // namespace
}  // namespace stash
