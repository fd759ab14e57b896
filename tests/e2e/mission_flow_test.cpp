#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <sstream>

#include "app/runner.h"
#include "engine/core/log.h"
#include "engine/prefs/player_prefs.h"
#include "game/core/event_manager.h"
#include "game/core/events.h"
#include "game/core/prefs_keys.h"
#include "game/mission/game_controller.h"
#include "game/mission/level_controller.h"
#include "tests/e2e/mission_session.h"
#include "tests/support/world_fixture.h"

namespace stash {
namespace {

// Fills every slot of every step, in step order, with a free object of its kind.
void WinByTheSlotOperations(game::GameController& game) {
    std::vector<game::HoldableObject*> used;
    while (game::HoldableObjectType* step = game.GetCurrentStep()) {
        game::HoldableObject* slot = nullptr;
        for (auto& [kind, slots] : game.MissionDict())
            if (kind.get() == step && !slots.empty()) slot = slots.front().get();
        game::HoldableObject* object = nullptr;
        for (auto& h : game.AllHoldableObjects())
            if (h && !h->IsMission() && h->holdableType.get() == step &&
                std::find(used.begin(), used.end(), h.get()) == used.end())
                object = h.get();
        ASSERT_NE(slot, nullptr);
        ASSERT_NE(object, nullptr) << "no free object of the kind " << step->name;
        used.push_back(object);
        slot->SetInstalledObject(object);
    }
}

TEST(MissionFlowEndToEnd, LevelOneIsWonAndTheNextRunLoadsLevelTwo) {
    testing::TempDir data;
    {
        engine::LogCapture log;
        GameSession session(MissionOptions(data.path()));
        auto& game = LoadedGame(session);
        EXPECT_TRUE(log.Contains(engine::LogLevel::Info, "Current level index = 1"));
        EXPECT_EQ(game.LoadedLevel()->gameObject().name, "Level1(Clone)");
        int wins = 0;
        game::EventManager::Instance()->AddListener<engine::Payload>(
            game::Events::OnWin, std::function<void(engine::Payload)>([&](engine::Payload) { ++wins; }));
        WinByTheSlotOperations(game);
        EXPECT_EQ(wins, 1);
        EXPECT_EQ(engine::PlayerPrefs::GetInt(game::PrefsKeys::LevelIndex, 1), 2);
        session.Tick(0.02f);
    }
    // A new run on the same data folder plays level 2.
    engine::LogCapture log;
    GameSession again(MissionOptions(data.path()));
    auto& game = LoadedGame(again);
    EXPECT_TRUE(log.Contains(engine::LogLevel::Info, "Current level index = 2"));
    EXPECT_EQ(game.LoadedLevel()->gameObject().name, "Level2(Clone)");
}

// A session driven frame by frame, as the tests and the executable both drive it, says why its
// level did not start after the frames a load takes; and a good start reports nothing.
TEST(MissionFlowEndToEnd, ASessionTickedByItsOwnerReportsAStartWithoutItsLevel) {
    testing::TempDir data, content;
    std::filesystem::copy(STASH_CONTENT_DIR, content.path(), std::filesystem::copy_options::recursive);
    std::filesystem::remove(content.path() / "Resources/Levels/Level1 Variant.json");
    RunOptions options = MissionOptions(data.path());
    options.contentDir = content.path();
    {
        GameSession session(options);
        for (int frame = 0; frame < 3; ++frame) session.Tick(0.02f);
        ASSERT_TRUE(session.startFailure());
        EXPECT_NE(session.startFailure()->find("Levels/Level1 Variant"), std::string::npos)
            << *session.startFailure();
    }
    GameSession good(MissionOptions(data.path()));
    for (int frame = 0; frame < 10; ++frame) good.Tick(0.02f);
    EXPECT_FALSE(good.startFailure());
}

// The real executable, headless, on a fresh data folder.
TEST(MissionFlowEndToEnd, TheExecutableRunsTheMissionSceneHeadless) {
    testing::TempDir data;
    const std::string command = std::string(STASHDASH_EXE) +
                                " --headless --scene mission --frames 30 --fixed-dt 0.02 --data-dir '" +
                                data.path().string() + "' --content '" + STASH_CONTENT_DIR + "' 2>&1";
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
    ASSERT_TRUE(pipe);
    std::string output;
    char buffer[512];
    while (fgets(buffer, sizeof buffer, pipe.get())) output += buffer;
    const int status = pclose(pipe.release());
    EXPECT_EQ(status, 0) << output;
    EXPECT_NE(output.find("Current level index = 1"), std::string::npos) << output;
    // The audio manager reports its creation on the error log ("Awake False False"), the shop
    // each page's stored selection ("Current Merch0 is Denim"), each product its price labels
    // ("Get price 0") and the own advert whether it fetches its picture afresh; nothing else may.
    std::istringstream lines(output);
    for (std::string line; std::getline(lines, line);) {
        if (line.find("[error]") != std::string::npos) {
            const bool allowed = line.find("[error] Awake False False") != std::string::npos ||
                                 line.find("[error] Current Merch0 is ") != std::string::npos ||
                                 line.find("[error] Get price 0") != std::string::npos ||
                                 line.find("[error] !!!!!!!!!!!![OwnAdsProvider.Initialize] update image ") !=
                                     std::string::npos;
            EXPECT_TRUE(allowed) << line << "\n" << output;
        }
    }
}

}  // namespace
}  // namespace stash
