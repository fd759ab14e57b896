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

// Every step of the level, in order, carried out by play; then the level is won.
void WinByPlay(ScriptedPlayer& player) {
    game::Holder* holder = player.figure()->GetHolder();
    ASSERT_NE(holder, nullptr);
    int installs = 0;
    while (player.game().GetCurrentStep()) {
        game::HoldableObject* slot = player.NextSlot();
        ASSERT_NE(slot, nullptr);
        game::HoldableObject* object = player.FreeObjectOf(slot->holdableType.get());
        ASSERT_NE(object, nullptr) << "no free object for the step " << slot->holdableType->name;
        SCOPED_TRACE(object->gameObject().name + " at " + GroundText(object->transform().position()) +
                     " into " + slot->gameObject().name + " at " + GroundText(slot->transform().position()));

        ASSERT_TRUE(player.WalkBefore(*object, kObjectReach)) << "walking to pick up";
        player.LetGo();
        ASSERT_TRUE(player.Await(game::Events::OnGetObject)) << "nothing picked up";
        ASSERT_EQ(holder->HoldingObject(), object) << "picked up something else";

        ASSERT_TRUE(player.WalkBefore(*slot, kSlotReach)) << "walking to the slot";
        player.LetGo();
        ASSERT_TRUE(player.Await(game::Events::OnWasInstalled)) << "nothing installed";
        EXPECT_EQ(slot->InstalledObject(), object);
        EXPECT_FALSE(holder->IsHolding());
        ASSERT_LT(++installs, 20) << "the steps do not end";
    }
    player.Tick(5);
}

TEST(MissionWinEndToEnd, EachShippedLevelIsWonByPlay) {
    for (const int level : {1, 2, 3}) {
        SCOPED_TRACE("level " + std::to_string(level));
        testing::TempDir data;
        GameSession session(MissionOptions(data.path()));
        game::LevelController::OverrideCurrentPrefsIndex(level);
        ScriptedPlayer player(session);
        ASSERT_EQ(player.game().LoadedLevel()->gameObject().name,
                  "Level" + std::to_string(level) + "(Clone)");
        ASSERT_TRUE(player.ready()) << "the figure, its stick and the navigation graph are in place";

        ASSERT_NO_FATAL_FAILURE(WinByPlay(player));
        EXPECT_EQ(player.Raised(game::Events::OnWin), 1);
        EXPECT_EQ(player.game().GameState(), game::GameControllerState::GameFinish);
        EXPECT_EQ(engine::PlayerPrefs::GetInt(game::PrefsKeys::LevelIndex, 0), level + 1);
        game::Character& figure = *player.figure();
        game::Holder& holder = *figure.GetHolder();
        EXPECT_TRUE(figure.IsCanMove().IsAllow());
        EXPECT_TRUE(figure.IsCanRotate().IsAllow());
        EXPECT_TRUE(holder.IsCanHold().IsAllow());
        EXPECT_TRUE(holder.IsCanRelease().IsAllow());
        EXPECT_TRUE(holder.IsCanSwing().IsAllow());
    }
}

}  // namespace
}  // namespace stash
