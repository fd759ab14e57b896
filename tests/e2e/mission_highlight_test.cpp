// Level 3 played by the scripted player while the highlight is watched every frame: what the
// figure would pick up glows, then the slot it would fill; the step marker shows once the first
// step's slots are filled, and the level is still won.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "engine/prefs/player_prefs.h"
#include "game/core/events.h"
#include "game/mission/game_controller.h"
#include "game/mission/level_controller.h"
#include "game/mission/objects_selector.h"
#include "game/world/character/character.h"
#include "game/world/holding/activator.h"
#include "game/world/holding/holdable_releaser.h"
#include "game/world/holding/holder.h"
#include "tests/e2e/mission_session.h"
#include "tests/e2e/scripted_player.h"
#include "tests/support/world_fixture.h"

namespace stash {
namespace {

// Read through the renderers' current materials (their own copies once the highlight made them),
// so that looking makes no copy.
bool Glows(const game::HoldableObject& h) {
    for (const auto& r : h.Renderers())
        if (r)
            for (const auto& m : r->sharedMaterials())
                if (m && m->IsKeywordEnabled(game::ObjectsSelector::kEmissionKeyword)) return true;
    return false;
}

// Every renderer's materials glow by `tint` and the outline is on.
::testing::AssertionResult Lit(const game::HoldableObject& h, const engine::Color& tint) {
    if (h.Renderers().empty())
        return ::testing::AssertionFailure() << h.gameObject().name << " has no renderer";
    for (const auto& r : h.Renderers())
        for (const auto& m : r->sharedMaterials())
            if (!m->IsKeywordEnabled(game::ObjectsSelector::kEmissionKeyword) ||
                m->GetColor(game::ObjectsSelector::kEmissionColor) != tint)
                return ::testing::AssertionFailure() << h.gameObject().name << " does not glow by the tint";
    for (const auto& o : h.outlineRegisters)
        if (!o || !o->enabled())
            return ::testing::AssertionFailure() << h.gameObject().name << " has no outline";
    if (h.outlineRegisters.empty())
        return ::testing::AssertionFailure() << h.gameObject().name << " registers no outline";
    return ::testing::AssertionSuccess();
}

TEST(MissionHighlightEndToEnd, TheNextTargetGlowsAndTheStepMarkerShowsOnceTheFirstStepIsDone) {
    testing::TempDir data;
    GameSession session(MissionOptions(data.path()));
    game::LevelController::OverrideCurrentPrefsIndex(3);
    ScriptedPlayer player(session);
    ASSERT_EQ(player.game().LoadedLevel()->gameObject().name, "Level3(Clone)");
    ASSERT_TRUE(player.ready());
    game::Character& figure = *player.figure();
    game::Holder& holder = *figure.GetHolder();
    game::HoldableReleaserMission* releaser = figure.GetComponentInChildren<game::HoldableReleaserMission>();
    ASSERT_NE(releaser, nullptr);
    game::ObjectsSelector *overHolder = nullptr, *overReleaser = nullptr;
    for (game::ObjectsSelector* s : figure.GetComponentsInChildren<game::ObjectsSelector>()) {
        if (s->SeeHoldable() == &holder) overHolder = s;
        if (s->SeeHoldable() == releaser) overReleaser = s;
    }
    ASSERT_TRUE(overHolder && overReleaser) << "the figure carries both highlights";
    const engine::Color tint = overHolder->emissionColor;

    game::Activator* marker =
        player.game().LoadedLevel()->gameObject().GetComponentInChildren<game::Activator>(true);
    ASSERT_NE(marker, nullptr);
    EXPECT_FALSE(marker->gameObject().activeSelf()) << "hidden while the crate slots are empty";

    // Every frame: a target that has stood for a frame glows with the tint and its outline, and
    // nothing but the two highlighted objects glows.
    game::HoldableObject* lastTarget = nullptr;
    int frames = 0, litFrames = 0, faults = 0;
    player.WatchEveryFrame([&] {
        ++frames;
        game::HoldableObject* target = holder.GetTarget();
        if (target && target == lastTarget) {
            ++litFrames;
            if (auto lit = Lit(*target, tint); !lit && ++faults < 5)
                ADD_FAILURE() << "frame " << frames << ": " << lit.message();
        }
        lastTarget = target;
        const std::set<const game::HoldableObject*> allowed = {overHolder->NowSeeHoldable(),
                                                               overReleaser->NowSeeHoldable()};
        for (const auto& h : player.game().AllHoldableObjects())
            if (h && Glows(*h) && !allowed.count(h.get()) && ++faults < 5)
                ADD_FAILURE() << "frame " << frames << ": " << h->gameObject().name << " glows unasked";
    });

    int steps = 0;
    bool firstStep = true;
    while (player.game().GetCurrentStep()) {
        game::HoldableObject* slot = player.NextSlot();
        ASSERT_NE(slot, nullptr);
        game::HoldableObject* object = player.FreeObjectOf(slot->holdableType.get());
        ASSERT_NE(object, nullptr);
        SCOPED_TRACE(object->gameObject().name + " into " + slot->gameObject().name);

        ASSERT_TRUE(player.WalkBefore(*object, kObjectReach));
        ASSERT_EQ(holder.GetTarget(), object) << "standing before it, the figure would pick it up";
        EXPECT_TRUE(Lit(*object, tint));
        player.LetGo();
        ASSERT_TRUE(player.Await(game::Events::OnGetObject));
        player.Tick(2);
        EXPECT_FALSE(Glows(*object)) << "dark once carried";

        ASSERT_TRUE(player.WalkBefore(*slot, kSlotReach));
        ASSERT_EQ(releaser->GetTarget(), slot);
        EXPECT_TRUE(Lit(*slot, tint)) << "the slot it would fill glows";
        player.LetGo();
        ASSERT_TRUE(player.Await(game::Events::OnWasInstalled));
        player.Tick(2);
        EXPECT_FALSE(Glows(*slot)) << "dark once filled";
        // The holder's highlight is on the next pick-up, which may be the object just put in
        // (picking it up again would empty the slot).
        ASSERT_EQ(overHolder->NowSeeHoldable(), holder.GetTarget());
        EXPECT_EQ(Glows(*object), holder.GetTarget() == object);

        const game::HoldableObjectType* step = player.game().GetCurrentStep();
        if (firstStep && step != slot->holdableType.get()) {
            firstStep = false;
            EXPECT_TRUE(marker->gameObject().activeSelf()) << "shown once the first step is done";
        } else if (firstStep) {
            EXPECT_FALSE(marker->gameObject().activeSelf()) << "hidden while a crate slot is empty";
        }
        ASSERT_LT(++steps, 20);
    }
    player.Tick(5);
    EXPECT_FALSE(firstStep) << "the first step was done";
    EXPECT_EQ(player.Raised(game::Events::OnWin), 1);
    EXPECT_GT(litFrames, 0) << "the watch saw targets";
    EXPECT_EQ(faults, 0);
}

}  // namespace
}  // namespace stash
