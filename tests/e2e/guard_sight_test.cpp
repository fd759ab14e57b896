/*
 * Walks a figure in and out of a guard's view and drops an object there, checking what the guard's
 * search finds. The fixture tells the two guards apart, and a listener on the field of view
 * records each target it reports as removed. Because the search runs at intervals and not every
 * frame, the tests tick for whole search periods before they judge a result. Sight is read from
 * two places, the guard's list of characters and the visible targets, and they have to agree.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/behaviour/behaviour_tree.h"
#include "game/mission/level_controller.h"
#include "game/world/ai/character_ai.h"
#include "game/world/ai/shooter.h"
#include "tests/e2e/scripted_player.h"
#include "tests/support/world_fixture.h"

namespace stash {
namespace {

using engine::Vector3;

constexpr int kOneSearch = 11;  // frames: a search every 0.2 s, and the frame it lands in

// The shipped third level, played by the stick: its guard stands at (8, 0) looking west along the
// east face of the inner wall at x = 5; the rifle guard stands in the south-west corner.
class GuardSightEndToEnd : public ::testing::Test {
  public:
    void SetUp() override {
        session.emplace(MissionOptions(data.path()));
        game::LevelController::OverrideCurrentPrefsIndex(3);
        player.emplace(*session);
        ASSERT_EQ(player->game().LoadedLevel()->gameObject().name, "Level3(Clone)");
        ASSERT_TRUE(player->ready());
        // Whatever has no Shooter counts as the ordinary guard, so this relies on the level
        // holding one guard of each kind.
        for (const auto& ref : player->game().LoadedLevel()->GetComponentsInChildren<game::CharacterAI>()) {
            if (ref->GetComponent<game::Shooter>())
                rifleGuard = ref;
            else
                guard = ref;
        }
        ASSERT_NE(guard, nullptr);
        ASSERT_NE(rifleGuard, nullptr);
        game::FieldOfViewVisualization& fov = *guard->fieldOfViewVisualization;
        fov.onRemoveTarget.AddListener([this](engine::Transform* t) { removed.push_back(t); });
    }
    engine::Transform& Figure() const { return player->figure()->transform(); }
    // True when the figure is in both collections. After a loss, false means that at least one of
    // them has let it go.
    bool Sees() const {
        const auto& seen = guard->SeeCharactersList();
        const auto& visible = guard->fieldOfViewVisualization->visibleTargets;
        const bool inList =
            std::any_of(seen.begin(), seen.end(), [&](const auto& c) { return c.get() == player->figure(); });
        const bool inSight =
            std::any_of(visible.begin(), visible.end(), [&](const auto& t) { return t.get() == &Figure(); });
        return inList && inSight;
    }
    // The listener also records other targets, such as walls that leave the view, so the figure's
    // own transform is counted by address.
    int RemovalsOfFigure() const {
        return static_cast<int>(std::count(removed.begin(), removed.end(), &Figure()));
    }
    game::HoldableObject* ReturnObject(game::CharacterAI& ai) const {
        return ai.behaviourTree->Variable<engine::Ref<game::HoldableObject>>("ReturnObject").get();
    }

    testing::TempDir data;
    std::optional<GameSession> session;
    std::optional<ScriptedPlayer> player;
    game::CharacterAI* guard = nullptr;
    game::CharacterAI* rifleGuard = nullptr;
    std::vector<engine::Transform*> removed;
};

TEST_F(GuardSightEndToEnd, TheGuardSeesThePlayerInItsConeAndLosesItBehindTheWall) {
    const Vector3 guardAt = guard->transform().position();
    ASSERT_TRUE(player->WalkTo({6.5f, 0, 0}, guardAt)) << "into the cone";
    bool seen = false;
    // Stops at the first sighting; a guard that needs more than 11 ticks fails.
    for (int i = 0; i < kOneSearch && !seen; ++i) {
        player->Tick();
        seen = Sees();
    }
    ASSERT_TRUE(seen) << "within one search";
    // Removals from before the sighting are forgotten, so the count below covers the walk behind
    // the wall and what follows.
    removed.clear();

    ASSERT_TRUE(player->WalkTo({4, 0, 0}, guardAt)) << "behind the inner wall";
    player->Tick(kOneSearch);
    EXPECT_FALSE(Sees());
    EXPECT_EQ(RemovalsOfFigure(), 1);
    const auto& visible = guard->fieldOfViewVisualization->visibleTargets;
    EXPECT_TRUE(std::any_of(visible.begin(), visible.end(), [](const auto& t) {
        return t && t->gameObject().name == "Wall Inner 2";
    })) << "the wall in between is what the guard sees";
    // Another 33 ticks span several searches. A removal reported on each search, and not once on
    // the change, would raise the count here.
    player->Tick(3 * kOneSearch);
    EXPECT_EQ(RemovalsOfFigure(), 1) << "out of sight, nothing more";
}

TEST_F(GuardSightEndToEnd, AnObjectDroppedInTheConeIsGivenToTheGuardNeverToTheRifleGuard) {
    game::HoldableObject* ball = nullptr;
    for (const auto& ref : player->game().AllHoldableObjects())
        if (ref && !ref->IsMission() && ref->gameObject().name == "Ball") ball = ref.get();
    ASSERT_NE(ball, nullptr);
    ASSERT_TRUE(player->WalkBefore(*ball, kObjectReach));
    player->LetGo();
    ASSERT_TRUE(player->Await(game::Events::OnGetObject));
    ASSERT_EQ(player->figure()->GetHolder()->HoldingObject(), ball);

    // Facing away from the guard, so that the ball lands in its cone but beyond the 2 units at which
    // it would be given without being seen.
    ASSERT_TRUE(player->WalkTo({7, 0, -1.5f}, {5, 0, -1.5f})) << "into the cone";
    // The ball is already in front of the guard in the figure's hands, so this shows that a
    // carried object is left alone.
    EXPECT_EQ(ReturnObject(*guard), nullptr) << "not while carried";
    player->LetGo();
    ASSERT_TRUE(player->Await(game::Events::OnLoseObject)) << "dropped";
    ASSERT_FALSE(player->figure()->GetHolder()->IsHolding());
    // The ball has to lie loose: one installed in a place would be a different case from a dropped
    // one.
    ASSERT_EQ(ball->InstalledObject(), nullptr);
    player->Tick(5);  // settled
    // Rules out the short-range way of being given. The figure at (7, -1.5) is itself about 1.8
    // from the guard at (8, 0), so the ball has to land further west than the figure.
    ASSERT_GT(game::GroundDistance(ball->transform().position(), guard->transform().position()), 2.0f);
    bool given = false;
    // One tick more than a search period, since the drop can fall anywhere between two searches.
    for (int i = 0; i < kOneSearch + 1 && !given; ++i) {
        player->Tick();
        given = ReturnObject(*guard) == ball;
    }
    EXPECT_TRUE(given) << "at the next search";
    EXPECT_EQ(ReturnObject(*rifleGuard), nullptr);
    // The rifle guard is asked again after 33 more ticks, so that a late search of its own would
    // show.
    player->Tick(3 * kOneSearch);
    EXPECT_EQ(ReturnObject(*rifleGuard), nullptr);
}

}  // namespace
}  // namespace stash
