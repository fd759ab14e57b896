/*
 * Wins the shipped levels 1 to 4 by scripted play and checks the state left behind: events raised,
 * game state, saved level index and the figure's permissions. Each level gets its own data folder
 * and session, so no saved progress passes from one to the next.
 */
#include <gtest/gtest.h>

#include <string>

#include "engine/prefs/player_prefs.h"
#include "game/core/events.h"
#include "game/core/prefs_keys.h"
#include "game/mission/game_controller.h"
#include "game/mission/level_controller.h"
#include "game/world/character/character.h"
#include "game/world/holding/holder.h"
#include "tests/e2e/mission_session.h"
#include "tests/e2e/scripted_player.h"
#include "tests/support/world_fixture.h"

namespace stash {
namespace {

TEST(MissionWinEndToEnd, EachShippedLevelIsWonByPlay) {
    for (const int level : {1, 2, 3, 4}) {
        SCOPED_TRACE("level " + std::to_string(level));
        testing::TempDir data;
        GameSession session(MissionOptions(data.path()));
        // The index is set after the session exists and before the test ticks a frame, because the
        // level loads during the frames.
        game::LevelController::OverrideCurrentPrefsIndex(level);
        ScriptedPlayer player(session);
        ASSERT_EQ(player.game().LoadedLevel()->gameObject().name,
                  "Level" + std::to_string(level) + "(Clone)");
        ASSERT_TRUE(player.ready()) << "the figure, its stick and the navigation graph are in place";

        // A fatal failure inside the helper leaves just that helper, so this macro is what stops
        // the test here.
        ASSERT_NO_FATAL_FAILURE(WinByPlay(player));
        EXPECT_EQ(player.Raised(game::Events::OnWin), 1);
        EXPECT_EQ(player.Raised(game::Events::OnLoseLife), 0) << "the player walked round every trap";
        EXPECT_EQ(player.game().GameState(), game::GameControllerState::GameFinish);
        // The saved index runs one past the level won: 2 after level 1, and 5 after level 4.
        EXPECT_EQ(engine::PlayerPrefs::GetInt(game::PrefsKeys::LevelIndex, 0), level + 1);
        game::Character& figure = *player.figure();
        game::Holder& holder = *figure.GetHolder();
        // A lock taken while carrying and not given back by the win would show in one of these
        // five.
        EXPECT_TRUE(figure.IsCanMove().IsAllow());
        EXPECT_TRUE(figure.IsCanRotate().IsAllow());
        EXPECT_TRUE(holder.IsCanHold().IsAllow());
        EXPECT_TRUE(holder.IsCanRelease().IsAllow());
        EXPECT_TRUE(holder.IsCanSwing().IsAllow());
        if (level == 4) {
            // Past the last template the levels start over from the first.
            player.game().LoadLevel();
            game::GameController& next = LoadedGame(session);
            ASSERT_NE(next.LoadedLevel(), nullptr);
            EXPECT_EQ(next.LoadedLevel()->gameObject().name, "Level1(Clone)");
        }
    }
}

}  // namespace
}  // namespace stash
