/*
 * Runs game sessions with chosen analytics settings and checks the calls that three services
 * recorded. With consent, a start, a win, a pause and a resume must reach them, and no key may
 * turn up in the logs, the console, the record or the data folder. Without consent the one call is
 * an opt-out, and a config path that doesn't exist stops the session from being built. The two
 * consent tests share a setup that seeds the preferences and writes the config before the session
 * starts.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "engine/core/log.h"
#include "engine/platform/analytics_services.h"
#include "engine/platform/application.h"
#include "engine/prefs/player_prefs.h"
#include "engine/scene/game_object.h"
#include "engine/ui/text.h"
#include "game/core/events.h"
#include "game/core/prefs_keys.h"
#include "tests/e2e/mission_session.h"
#include "tests/e2e/scripted_player.h"
#include "tests/support/analytics_keys.h"
#include "tests/support/world_fixture.h"

namespace stash {
namespace {

using engine::AnalyticsServices;
using Strings = std::vector<std::string>;

using testing::kApiKey;
using testing::kAppId;
using testing::kGameKey;
using testing::kSecretKey;

// A data folder as a player's, with a stored level and balance, and a config of the test's.
RunOptions AnalyticsOptions(const testing::TempDir& data, bool consent) {
    // The preferences are saved and closed before a session opens the same folder. Level 7 and 320
    // coins come back later as LevelIndex and valueToSum in the LevelComplete event.
    engine::PlayerPrefs::Open(data.path() / "prefs.json");
    engine::PlayerPrefs::SetInt(game::PrefsKeys::LevelIndex, 7);
    engine::PlayerPrefs::SetInt(game::PrefsKeys::Coins, 320);
    engine::PlayerPrefs::Save();
    engine::PlayerPrefs::Close();
    const auto config = data.path() / "analytics-test.json";
    // The config lands inside the data folder with the keys in plain text, which is why Everything
    // skips this file name.
    std::ofstream(config) << R"({"consent": )" << (consent ? "true" : "false") << R"(, "gameKey": ")"
                          << kGameKey << R"(", "secretKey": ")" << kSecretKey << R"(", "appId": ")" << kAppId
                          << R"(", "attributionApiKey": ")" << kApiKey << "\"}";
    RunOptions options = MissionOptions(data.path());
    options.analyticsConfig = config;
    return options;
}

// Matches by prefix because a recorded call is its name followed by its arguments, if it has any.
size_t Count(const Strings& calls, const std::string& prefix) {
    return std::count_if(calls.begin(), calls.end(),
                         [&](const std::string& c) { return c.starts_with(prefix); });
}

// Pauses and resumes the application as the window reports it.
void PauseAndResume(GameSession& session) {
    engine::Application::SetPaused(true);
    session.Tick(0.02f);
    engine::Application::SetPaused(false);
    session.Tick(0.02f);
}

// Everything a key could leak into: log lines, the on-screen console, the stand-ins' record, and
// every file in the data folder except the test's own config.
std::string Everything(const engine::LogCapture& log, const testing::TempDir& data) {
    std::string all;
    for (const auto& line : log.Lines()) all += line.context + " " + line.message + "\n";
    // A scene without a tagged console, or a console without text, adds nothing.
    if (engine::GameObject* console = engine::GameObject::FindWithTag("Console"))
        if (auto* text = console->GetComponent<engine::Text>()) all += text->text() + "\n";
    for (const auto& call : AnalyticsServices::Record()) all += call.args.dump() + "\n";
    for (const auto& entry : std::filesystem::recursive_directory_iterator(data.path())) {
        if (!entry.is_regular_file() || entry.path().filename() == "analytics-test.json") continue;
        std::ifstream in(entry.path(), std::ios::binary);
        all += std::string(std::istreambuf_iterator<char>(in), {}) + "\n";
    }
    return all;
}

TEST(AnalyticsEndToEnd, AStartAWinAPauseAndAResumeReachTheServicesWithoutAnyKeyShowing) {
    testing::TempDir data;
    // Created before the session so that lines logged during its construction are searched too.
    engine::LogCapture log;
    {
        GameSession session(AnalyticsOptions(data, true));
        LoadedGame(session);
        {
            SCOPED_TRACE("1. the start");
            // Whole lists are compared, so order counts and an extra call fails. The record holds
            // the word "given" where a key was passed.
            EXPECT_EQ(AnalyticsServices::Calls("gameAnalytics"),
                      (Strings{R"(Initialize {"gameKey":"given","secretKey":"given"})",
                               R"(NewProgressionEvent {"status":"Start","level":"game"})"}));
            EXPECT_EQ(AnalyticsServices::Calls("attribution"),
                      (Strings{R"(Init {"apiKey":"given"})", "Connect", "OptIn"}));
            EXPECT_EQ(AnalyticsServices::Calls("appEvents"), Strings{R"(Setup {"appId":"given"})"});
        }
        {
            SCOPED_TRACE("2. a win by play");
            ScriptedPlayer player(session);
            // The stored index 7 loads Level1, yet the event below must still report 7, the stored
            // number and not the wrapped one.
            ASSERT_EQ(player.game().LoadedLevel()->gameObject().name, "Level1(Clone)") << "the store wraps";
            ASSERT_TRUE(player.ready());
            ASSERT_NO_FATAL_FAILURE(WinByPlay(player));
            EXPECT_EQ(player.Raised(game::Events::OnWin), 1);
            session.Tick(0.02f);
            const Strings app = AnalyticsServices::Calls("appEvents");
            EXPECT_EQ(Count(app, "LogEvent"), 1u);
            EXPECT_EQ(
                app.back(),
                R"(LogEvent {"name":"LevelComplete","valueToSum":320.0,"parameters":{"LevelIndex":7}})");
            EXPECT_EQ(Count(AnalyticsServices::Calls("gameAnalytics"), "NewDesignEvent"), 0u);
        }
        {
            SCOPED_TRACE("3. a pause and a resume");
            PauseAndResume(session);
            // One Connect came from the start and the second from the pause and resume.
            EXPECT_EQ(Count(AnalyticsServices::Calls("attribution"), "Connect"), 2u);
        }
        // Writes the preferences out so that the sweep of the data folder sees their current
        // content.
        engine::PlayerPrefs::Save();
        const std::string all = Everything(log, data);
        // These two finds prove that the sweep gathered something; over an empty text the key
        // checks would pass whatever happened.
        EXPECT_NE(all.find("LevelComplete"), std::string::npos);
        EXPECT_NE(all.find(R"("call":"OptIn")"), std::string::npos) << "the record file was written";
        for (const char* key : testing::kAnalyticsKeys) EXPECT_EQ(all.find(key), std::string::npos) << key;
    }
}

TEST(AnalyticsEndToEnd, WithoutConsentNothingIsSentToAnyService) {
    testing::TempDir data;
    GameSession session(AnalyticsOptions(data, false));
    LoadedGame(session);
    PauseAndResume(session);
    // Ten more frames give a late send the chance to show up.
    for (int i = 0; i < 10; ++i) session.Tick(0.02f);
    EXPECT_TRUE(AnalyticsServices::Calls("gameAnalytics").empty());
    EXPECT_TRUE(AnalyticsServices::Calls("appEvents").empty());
    // A single OptOut and no Connect: the pause and resume add nothing without consent.
    EXPECT_EQ(AnalyticsServices::Calls("attribution"), Strings{"OptOut"});
}

TEST(AnalyticsEndToEnd, AMissingConfigNamedOnTheCommandLineStopsTheStart) {
    testing::TempDir data;
    RunOptions options = MissionOptions(data.path());
    options.analyticsConfig = data.path() / "nowhere.json";
    try {
        GameSession session(options);
        FAIL() << "the session started";
    } catch (const std::runtime_error& e) {
        EXPECT_NE(std::string(e.what()).find("nowhere.json"), std::string::npos) << e.what();
    }
}

}  // namespace
}  // namespace stash
