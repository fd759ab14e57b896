// A long run of the shipped mission scene, for the sanitizer build: the scripted player picks up,
// carries and wins, the level is reloaded every few seconds (mid-carry too), every win stores the
// preferences; resident memory must stay flat. Skipped unless STASH_SOAK_SECONDS gives the game
// time to play (.ci/run gives a minute; ten minutes for a release); STASH_SOAK_SEED seeds it.
#include "tests/e2e/soak.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <set>
#include <string>

#include "engine/prefs/player_prefs.h"
#include "engine/time/time.h"
#include "game/core/prefs_keys.h"
#include "game/mission/level_controller.h"
#include "game/ui/win_panel.h"
#include "tests/e2e/scripted_player.h"
#include "tests/support/world_fixture.h"

namespace stash {
namespace {

// The stored level index as the file on disk has it, -1 when the file has none.
int StoredLevelIndex(const std::filesystem::path& file) {
    std::ifstream in(file);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const auto key = "\"" + std::string(game::PrefsKeys::LevelIndex) + "\": ";
    const auto at = text.find(key);
    return at == std::string::npos ? -1 : std::atoi(text.c_str() + at + key.size());
}

TEST(MissionSoak, PlaysReloadsAndWinsWithFlatMemory) {
    const auto seconds = EnvNumber("STASH_SOAK_SECONDS");
    if (!seconds) GTEST_SKIP() << "set STASH_SOAK_SECONDS to the game time to play";
    const double total = *seconds;
    testing::TempDir data;
    RunOptions options = MissionOptions(data.path());
    options.seed = SoakSeed();
    GameSession session(options);
    const std::filesystem::path store = engine::PlayerPrefs::FilePath();
    const double start = engine::Time::timeAsDouble();

    MemoryWindows memory(total);
    int wins = 0, reloads = 0;
    std::set<std::string> won;  // the level templates won, by their loaded names
    for (int cycle = 0; engine::Time::timeAsDouble() - start < total; ++cycle) {
        {
            ScriptedPlayer player(session);
            ASSERT_TRUE(player.ready());
            bool reloaded = false;
            if (cycle % 4 == 3) {
                const int before = engine::PlayerPrefs::GetInt(game::PrefsKeys::LevelIndex, 1);
                won.insert(player.game().LoadedLevel()->gameObject().name);
                ASSERT_NO_FATAL_FAILURE(WinByPlay(player));
                ++wins;
                ASSERT_EQ(player.Raised(game::Events::OnWin), 1);
                EXPECT_EQ(StoredLevelIndex(store), before + 1) << "the win is stored on disk";
                // The win panel's award taken: the scene reloads into the next level.
                auto* win = engine::FindObjectOfType<game::WinPanel>();
                ASSERT_NE(win, nullptr);
                engine::Transform* collect = win->transform().Find("Continue Handler/Collect Button");
                ASSERT_NE(collect, nullptr);
                ASSERT_TRUE(player.Within(2, [&] { return collect->gameObject().activeInHierarchy(); }));
                ASSERT_TRUE(player.Tap(*collect));
                const game::GameController* old = &player.game();
                ASSERT_TRUE(player.Within(5, [old] {
                    auto now = game::GameController::Instance();
                    return now && now.get() != old && now->isLevelLoaded();
                })) << "no reload after the award";
                reloaded = true;
            } else {
                // A few seconds of play: carry the first object of the step, then reload under it.
                game::HoldableObject* slot = player.NextSlot();
                ASSERT_NE(slot, nullptr);
                game::HoldableObject* object = player.FreeObjectOf(slot->holdableType.get());
                ASSERT_NE(object, nullptr);
                ASSERT_TRUE(player.WalkBefore(*object, kObjectReach));
                player.LetGo();
                ASSERT_TRUE(player.Await(game::Events::OnGetObject));
                player.Tick(50);
            }
            if (!reloaded) player.game().LoadLevel();
            ++reloads;
        }
        memory.Sample((engine::Time::timeAsDouble() - start) / total);
    }
    std::printf("soak: %.0f s of game time, %d reloads, %d wins over %zu levels; %s\n",
                engine::Time::timeAsDouble() - start, reloads, wins, won.size(), memory.Text().c_str());
    EXPECT_GT(wins, 0);
    // The first wins take the levels in order: a run with as many wins as templates won each.
    const int templates = game::LevelController::Instance()->TemplateCount();
    if (wins >= templates) {
        EXPECT_EQ(won.size(), static_cast<size_t>(templates)) << "every level was won";
    }
    EXPECT_TRUE(memory.Flat()) << "memory grows: " << memory.Text();
}

}  // namespace
}  // namespace stash
