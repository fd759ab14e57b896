/*
 * Plays shipped levels through a scripted stick and checks what guards do to a figure carrying an
 * object, and how a guard patrols when the player stands still. The level index is set after the
 * session exists and before the player is built, and the guard is then looked up among the level's
 * CharacterAI components. From there the tests tick frame by frame and read lives, raised events,
 * holders and active behaviour tasks. States that may pass before a wait ends are latched into
 * flags while it runs.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>

#include "engine/behaviour/behaviour_tree.h"
#include "engine/path/spline_mover.h"
#include "engine/physics/rigidbody.h"
#include "game/mission/level_controller.h"
#include "game/world/ai/behaviour_tasks.h"
#include "game/world/ai/character_ai.h"
#include "game/world/ai/shooter.h"
#include "tests/e2e/scripted_player.h"
#include "tests/support/world_fixture.h"

namespace stash {
namespace {

using engine::Vector3;

// Turns a time limit in seconds into a number of ticks: 30 seconds are 1500.
constexpr int kFramesPerSecond = 50;

// The shipped second level, played by the stick: the patrol guard walks the south wall's west
// half, looking along it.
class GuardBehaviourEndToEnd : public ::testing::Test {
  public:
    // The order counts: the index override has to be in place when the player is built, because
    // the loaded level is read straight after.
    void SetUp() override {
        RunOptions options = MissionOptions(data.path());
        options.seed = 20;
        session.emplace(options);
        game::LevelController::OverrideCurrentPrefsIndex(2);
        player.emplace(*session);
        ASSERT_EQ(player->game().LoadedLevel()->gameObject().name, "Level2(Clone)");
        ASSERT_TRUE(player->ready());
        // The guard stays null if no child carries the name, which the assertion below catches
        // before the pointer is used.
        for (const auto& ai : player->game().LoadedLevel()->GetComponentsInChildren<game::CharacterAI>())
            if (ai->gameObject().name == "Guard West") guard = ai;
        ASSERT_NE(guard, nullptr);
        mover = guard->GetComponent<engine::SplineMover>();
        ASSERT_NE(mover, nullptr);
    }
    // Null while the guard has nothing to take back, so the test can tell that the errand is over.
    game::HoldableObject* ReturnObject() const {
        return guard->behaviourTree->Variable<engine::Ref<game::HoldableObject>>("ReturnObject").get();
    }
    // Both halves are needed: the mover has to be running and the tree has to be in its patrol
    // task, so neither a leftover motion nor a task that has not set off counts.
    bool Patrolling() const {
        return mover->IsStarted() && guard->behaviourTree->HasActiveTask<game::PatrolSpline>();
    }

    // Members are destroyed in reverse order, so the player goes before the session it was built
    // on, and the session before its data directory.
    testing::TempDir data;
    std::optional<GameSession> session;
    std::optional<ScriptedPlayer> player;
    game::CharacterAI* guard = nullptr;
    engine::SplineMover* mover = nullptr;
};

// The stages depend on each other: the guard must be patrolling before the figure turns up with
// the barrel, the blow makes the figure drop it, and the dropped barrel gives the guard something
// to carry back.
TEST_F(GuardBehaviourEndToEnd, ThePatrolGuardChasesACarrierStrikesItAndCarriesTheDropBack) {
    ASSERT_TRUE(player->Within(5, [&] { return Patrolling(); })) << "on patrol" << player->Places(*guard);

    // The chase: carrying the barrel, the figure steps into the guard's view by the wall.
    game::HoldableObject* barrel = player->Free("Barrel");
    ASSERT_NE(barrel, nullptr);
    // Copied before the pick-up, since this is the place the guard has to restore at the end.
    const Vector3 barrelStart = barrel->transform().position();
    ASSERT_TRUE(player->WalkBefore(*barrel, kObjectReach));
    player->LetGo();
    ASSERT_TRUE(player->Await(game::Events::OnGetObject));
    ASSERT_EQ(player->figure()->GetHolder()->HoldingObject(), barrel);
    ASSERT_EQ(player->game().LivesCount(), 3);
    // The second point is the one to face once arrived, here straight at the wall.
    ASSERT_TRUE(player->WalkTo({-4.5f, 0, -5.6f}, {-4.5f, 0, -7.45f}))
        << "to the wall" << player->Places(*guard);
    bool tinted = false;
    ASSERT_TRUE(player->Within(20,
                               [&] {
                                   // Latched, because the wait ends when a life is lost and the
                                   // chase may be over by then. Requiring a stopped mover rules
                                   // out a tint shown while still following the spline.
                                   tinted = tinted || (guard->ShowsChasing() && !mover->IsStarted());
                                   return player->game().LivesCount() < 3;
                               }))
        << "chase: no blow landed" << player->Places(*guard);
    EXPECT_TRUE(tinted) << "chase: the cone was tinted off the spline";
    EXPECT_EQ(player->game().LivesCount(), 2);
    // One event for one life: a second blow during the same knock would raise it again.
    EXPECT_EQ(player->Raised(game::Events::OnLoseLife), 1);
    EXPECT_FALSE(player->figure()->GetHolder()->IsHolding()) << "chase: the barrel was dropped";

    // The carry back: the guard takes the barrel back to where it lay at the start.
    const int installs = player->Raised(game::Events::OnWasInstalled);
    // The pick-up is awaited first because a guard that has not yet reached the barrel is also not
    // holding anything.
    ASSERT_TRUE(player->Within(30, [&] { return guard->GetHolder()->HoldingObject() == barrel; }))
        << "carry back: never picked up" << player->Places(*guard);
    ASSERT_TRUE(player->Within(30,
                               [&] {
                                   return !guard->GetHolder()->IsHolding() &&
                                          player->Raised(game::Events::OnWasInstalled) > installs;
                               }))
        << "carry back: never put down" << player->Places(*guard);
    EXPECT_LT(game::GroundDistance(barrel->transform().position(), barrelStart), 0.05f)
        << "carry back: lies at " << GroundText(barrel->transform().position());
    EXPECT_TRUE(barrel->GetPhysicsBody()->isKinematic());
    EXPECT_EQ(ReturnObject(), nullptr);
    EXPECT_TRUE(player->Within(10, [&] { return Patrolling(); }))
        << "carry back: not back on patrol" << player->Places(*guard);
    // Checked again at the end, so a further blow during the carry back would fail the test.
    EXPECT_EQ(player->game().LivesCount(), 2);
}

// The shipped third level: the rifle guard stands in the south-west corner and looks around.
TEST(RifleGuardEndToEnd, ACarrierInTheRifleGuardsViewIsShotForOneLife) {
    testing::TempDir data;
    RunOptions options = MissionOptions(data.path());
    options.seed = 20;
    GameSession session(options);
    game::LevelController::OverrideCurrentPrefsIndex(3);
    ScriptedPlayer player(session);
    ASSERT_EQ(player.game().LoadedLevel()->gameObject().name, "Level3(Clone)");
    ASSERT_TRUE(player.ready());
    game::CharacterAI* rifle = nullptr;
    // The rifle guard is recognised by its Shooter component and not by its name.
    for (const auto& ai : player.game().LoadedLevel()->GetComponentsInChildren<game::CharacterAI>())
        if (ai->GetComponent<game::Shooter>()) rifle = ai;
    ASSERT_NE(rifle, nullptr);
    game::HoldableObject* crate = nullptr;
    // The name alone may fit several crates, so the start position picks one: within 0.1 of (-5,
    // -4). Empty references are skipped before anything is read from them.
    for (const auto& ref : player.game().AllHoldableObjects())
        if (ref && !ref->IsMission() && ref->gameObject().name == "Crate" &&
            game::GroundDistance(ref->transform().position(), {-5, 0, -4}) < 0.1f)
            crate = ref.get();
    ASSERT_NE(crate, nullptr);
    ASSERT_TRUE(player.WalkBefore(*crate, kObjectReach));
    player.LetGo();
    ASSERT_TRUE(player.Await(game::Events::OnGetObject));
    ASSERT_EQ(player.game().LivesCount(), 3);

    const Vector3 guardAt = rifle->transform().position();
    ASSERT_TRUE(player.WalkTo({-6.2f, 0, -5.6f}, guardAt)) << "shot: into the corner's view";
    bool aimed = false;
    // The task is read before the tick, so aiming that ends in the very frame that takes the life
    // has already been noted. The loop gives up after 1500 ticks.
    for (int i = 0; i < 30 * kFramesPerSecond && player.game().LivesCount() == 3; ++i) {
        aimed = aimed || rifle->behaviourTree->HasActiveTask<game::ShootVictim>();
        player.Tick();
    }
    EXPECT_TRUE(aimed) << "shot: the rifle guard never aimed";
    EXPECT_EQ(player.game().LivesCount(), 2)
        << "shot: the figure at " << GroundText(player.figure()->transform().position());
    EXPECT_EQ(player.Raised(game::Events::OnLoseLife), 1);
    EXPECT_TRUE(player.figure()->IsKnockDown());
}

// The shipped third level: its patrol guard walks the south wall's east end, both ways, by its
// mover (the player stands still).
TEST(PatrolGuardEndToEnd, LevelThreesPatrolWalksItsPathBothWays) {
    testing::TempDir data;
    GameSession session(MissionOptions(data.path()));
    game::LevelController::OverrideCurrentPrefsIndex(3);
    ScriptedPlayer player(session);
    ASSERT_EQ(player.game().LoadedLevel()->gameObject().name, "Level3(Clone)");
    game::CharacterAI* guard = nullptr;
    for (const auto& ai : player.game().LoadedLevel()->GetComponentsInChildren<game::CharacterAI>())
        if (ai->gameObject().name == "Guard South East") guard = ai;
    ASSERT_NE(guard, nullptr);
    const engine::SplineMover* mover = guard->GetComponent<engine::SplineMover>();
    ASSERT_NE(mover, nullptr);
    bool patrolled = false;
    // Both start beyond the path on the wrong side, so the first reading replaces them and an end
    // never reached fails its check.
    float west = 100, east = -100;
    int frame = 0;
    // Stops as soon as both ends and the patrol have been seen; otherwise it runs the full 30
    // seconds and the checks below say which part is missing.
    for (; frame < 30 * kFramesPerSecond && !(west < 6.8f && east > 8.1f && patrolled); ++frame) {
        player.Tick();
        patrolled =
            patrolled || (mover->IsStarted() && guard->behaviourTree->HasActiveTask<game::PatrolSpline>());
        const Vector3 at = guard->transform().position();
        // Holds from the first frame, before the patrol is noted as well.
        EXPECT_NEAR(at.z, -8.5f, 0.2f) << "off the wall at " << GroundText(at);
        if (patrolled) west = std::min(west, at.x);
        // East counts once the west end has been reached, which proves the way back. A guard
        // starting at x = 8.3 leaves east at -100 until west drops below 6.8, and then has to pass
        // 8.1 again.
        if (patrolled && west < 6.8f) east = std::max(east, at.x);
    }
    EXPECT_TRUE(patrolled) << "never on patrol";
    EXPECT_LT(west, 6.8f) << "never reached the west end";
    EXPECT_GT(east, 8.1f) << "never came back east";
}

}  // namespace
}  // namespace stash
