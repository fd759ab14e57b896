/*
 * Plays the first level of the mission scene to its win and checks at each step which tutorial
 * marks are active. The first session and its player live in an inner block, so they are gone
 * before a second session opens on the same data folder. That second session must come up on level
 * 2 with no tutorial, which shows that progress went through the folder.
 */
#include <gtest/gtest.h>

#include <string>

#include "engine/ui/text.h"
#include "game/core/events.h"
#include "game/mission/game_controller.h"
#include "game/mission/gameplay_tutorial.h"
#include "game/mission/level_controller.h"
#include "game/world/character/ground_plane.h"
#include "tests/e2e/mission_session.h"
#include "tests/e2e/scripted_player.h"
#include "tests/support/world_fixture.h"

namespace stash {
namespace {

// Any missing link gives "(no label)", so a broken scene fails as a readable mismatch and not as a
// null dereference.
std::string LevelLabel() {
    auto levels = game::LevelController::Instance();
    if (!levels || !levels->levelIndexText || !levels->levelIndexText->text) return "(no label)";
    return levels->levelIndexText->text->text();
}

// Which of the tutorial's marks show: "from", "to", "ring".
std::vector<std::string> Marks(const game::GamePlayTutorial& tutorial, const engine::GameObject& ring) {
    // The order is fixed as from, to, ring, because the test compares whole vectors: {"to",
    // "ring"} would not equal {"ring", "to"}.
    std::vector<std::string> shown;
    if (tutorial.arrowFrom->activeSelf()) shown.push_back("from");
    if (tutorial.arrowTo->activeSelf()) shown.push_back("to");
    if (ring.activeSelf()) shown.push_back("ring");
    return shown;
}

// The first level teaches by its arrows; the player follows them with the stick and one thumb.
TEST(MissionTutorialEndToEnd, TheArrowsFollowThePlayerThroughTheFirstLevel) {
    using Marked = std::vector<std::string>;
    testing::TempDir data;
    {
        GameSession session(MissionOptions(data.path()));
        ScriptedPlayer player(session);
        ASSERT_TRUE(player.ready());
        EXPECT_EQ(LevelLabel(), "Level 1");
        auto* tutorial = engine::FindObjectOfType<game::GamePlayTutorial>();
        ASSERT_NE(tutorial, nullptr) << "level 1 is the tutorial";
        engine::Transform* ringNode = player.game().LoadedLevel()->transform().Find("Tutorial Ring");
        ASSERT_NE(ringNode, nullptr);
        const engine::GameObject& ring = ringNode->gameObject();
        EXPECT_EQ(Marks(*tutorial, ring), Marked{"from"});

        // The crate is picked by the slot's own holdable type, so the pair matches whatever the
        // objects are called.
        game::HoldableObject* slot = player.NextSlot();
        ASSERT_NE(slot, nullptr);
        game::HoldableObject* crate = player.FreeObjectOf(slot->holdableType.get());
        ASSERT_NE(crate, nullptr);
        EXPECT_LT(
            game::GroundDistance(tutorial->arrowFrom->transform().position(), crate->transform().position()),
            0.01f)
            << "the first arrow stands over the crate";
        EXPECT_LT(
            game::GroundDistance(tutorial->arrowTo->transform().position(), slot->transform().position()),
            0.01f)
            << "the second over its slot";

        // The stick is let go before the wait, and the marks are read after the pick-up event has
        // been raised, since that step changes them.
        ASSERT_TRUE(player.WalkBefore(*crate, kObjectReach));
        player.LetGo();
        ASSERT_TRUE(player.Await(game::Events::OnGetObject));
        EXPECT_EQ(Marks(*tutorial, ring), (Marked{"to", "ring"}));

        ASSERT_TRUE(player.WalkBefore(*slot, kSlotReach));
        player.LetGo();
        ASSERT_TRUE(player.Await(game::Events::OnWasInstalled));
        EXPECT_EQ(Marks(*tutorial, ring), Marked{});
        player.Tick(5);
        // Exactly one win is expected after five more frames, so a repeated event fails too.
        EXPECT_EQ(player.Raised(game::Events::OnWin), 1);
        EXPECT_EQ(player.game().GameState(), game::GameControllerState::GameFinish);
    }
    // The next run over the same data is level 2, which teaches nothing.
    GameSession again(MissionOptions(data.path()));
    auto& game = LoadedGame(again);
    EXPECT_EQ(game.LoadedLevel()->gameObject().name, "Level2(Clone)");
    EXPECT_EQ(LevelLabel(), "Level 2");
    EXPECT_EQ(engine::FindObjectOfType<game::GamePlayTutorial>(), nullptr);
}

}  // namespace
}  // namespace stash
