/*
 * Checks how a guard's AI strikes, sees and shows its view cone, using guards from the shipped
 * template. A blow takes its victim from the tree's Victim variable, forbids swinging while it
 * lasts, and ends at a landing signal: the clip's "Hit" event or the exit from the animator state.
 * Several tests switch the animator off and raise those signals by hand, so the timing is theirs.
 * Hits are counted through a listener on the struck character.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/core/log.h"
#include "game/world/ai/behaviour_tasks.h"
#include "tests/game/world/ai/guard_fixture.h"

namespace game::testing {
namespace {

class CharacterAITest : public GuardScene {
  public:
    void SetUp() override {
        GuardScene::SetUp();
        guard = PlaceGuard({0, 0, 0});
        victim = PlaceGuard({0, 0, 1}, 180);
        // The counter lives in the fixture's deque, where adding further counters does not move
        // it, so the pointer stays valid for the whole test.
        victimHits = &Hits(*victim.character);
    }
    // Hit reads its victim from this variable, so a test calls this first; without it Hit starts
    // nothing.
    void AimAtVictim() { guard.ai->behaviourTree->SetVariable(CharacterAI::kVictim, victim.character); }
    StateBehaviourEvent* StateExit() const { return guard.animator->GetBehaviour<StateBehaviourEvent>(); }
    bool SwingAllowed() const { return guard.ai->GetHolder()->IsCanSwing().IsAllow(); }
    engine::Color Tint() const {
        return guard.ai->fieldOfViewVisualization->GetComponent<engine::Renderer>()->material()->GetColor(
            "_Color");
    }

    Guard guard, victim;
    int* victimHits = nullptr;
};

TEST_F(CharacterAITest, ABlowLandsAtItsFirstSignalWithinReachAndAMissMayLandAtTheSecond) {
    struct Case {
        const char* name;
        std::vector<std::string> signals;  // "event" (the clip's "Hit") or "exit" (the state left)
        float firstDistance;               // of the victim at the first signal; the second at 1
        int hits;
    };
    // A landed blow clears its victim, so the second signal finds nobody to strike. After a miss
    // at 3 the victim is kept, and the second signal, with the victim now at 1, lands the blow.
    const std::vector<Case> cases = {
        {"the event alone", {"event"}, 1, 1},
        {"the state exit alone", {"exit"}, 1, 1},
        {"both: the second only ends the blow again", {"event", "exit"}, 1, 1},
        {"a miss, then a landing at the second signal", {"event", "exit"}, 3, 1},
        {"a miss alone", {"event"}, 3, 0},
    };
    Tick(1);
    guard.animator->setEnabled(false);  // the signals come from the table alone
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The counter and the position are reset after this wait of 2.4 s, so the previous row's
        // fall cannot disturb them.
        Tick(120);  // any knock-down over
        *victimHits = 0;
        victim.transform().setPosition({0, 0, c.firstDistance});
        AimAtVictim();
        guard.ai->Hit();
        ASSERT_TRUE(guard.ai->IsHitting());
        EXPECT_FALSE(SwingAllowed());
        EXPECT_EQ(guard.animator->GetFloat("HitSpeed"), guard.ai->hitSpeed);
        for (size_t i = 0; i < c.signals.size(); ++i) {
            if (i == 1) victim.transform().setPosition({0, 0, 1});
            if (c.signals[i] == "event")
                guard.receiver->InvokeEvent("Hit");
            else
                StateExit()->onExitState.Invoke();
            // The blow ends at each signal, landed or not; a miss must not leave the guard unable
            // to swing.
            EXPECT_FALSE(guard.ai->IsHitting());
            EXPECT_TRUE(SwingAllowed());
        }
        EXPECT_EQ(*victimHits, c.hits);
        EXPECT_EQ(guard.ai->HitVictim() != nullptr, c.hits == 0) << "a landed blow clears its victim";
    }
}

TEST_F(CharacterAITest, ABlowPlayedByTheAnimatorLandsOnceAndTurnsTheGuardToItsVictim) {
    victim.transform().setPosition({1.5f, 0, 0});  // to the guard's right; it faces +z
    Tick(1);
    AimAtVictim();
    guard.ai->Hit();
    Tick(1);
    EXPECT_GT(guard.transform().forward().x, 0.99f);
    EXPECT_EQ(Tint(), guard.ai->colorSeePlayer);
    ASSERT_TRUE(TickUntil([&] { return !guard.ai->IsHitting(); }, 100));
    // The extra 0.6 s gives the animator time to send its other signal, which must not count as a
    // second hit.
    Tick(30);
    EXPECT_EQ(*victimHits, 1);
    EXPECT_TRUE(victim.character->IsKnockDown());
    EXPECT_TRUE(victim.character->IsCanMove().IsAllow()) << "struck without a fall";
    EXPECT_TRUE(SwingAllowed());
    EXPECT_EQ(Tint(), guard.ai->colorNotSeePlayer);
    EXPECT_FALSE(guard.ai->behaviourTree->HasActiveTask<ChaseVictim>());
}

TEST_F(CharacterAITest, WithoutAVictimHitDoesNothing) {
    Tick(1);
    guard.ai->Hit();
    EXPECT_FALSE(guard.ai->IsHitting());
    EXPECT_TRUE(SwingAllowed());
    // Covers a variable explicitly set to null, besides the one never set above.
    guard.ai->behaviourTree->SetVariable(CharacterAI::kVictim, static_cast<Character*>(nullptr));
    guard.ai->Hit();
    EXPECT_FALSE(guard.ai->IsHitting());
    Tick(60);
    EXPECT_EQ(*victimHits, 0);
}

TEST_F(CharacterAITest, ABlowWhoseSignalNeverComesEndsAfterTwoSecondsOrWhenTheGuardIsSwitchedOff) {
    Tick(1);
    guard.animator->setEnabled(false);
    engine::LogCapture log;
    AimAtVictim();
    guard.ai->Hit();
    // 99 ticks are 1.98 s, just short of the limit, and two more make 2.02 s, just past it.
    Tick(99);
    EXPECT_TRUE(guard.ai->IsHitting());
    Tick(2);
    EXPECT_FALSE(guard.ai->IsHitting());
    EXPECT_TRUE(SwingAllowed());
    EXPECT_TRUE(log.Contains(engine::LogLevel::Warning, "landing signal never came"));
    EXPECT_EQ(*victimHits, 0);

    // No new aim is needed: a blow that timed out leaves its victim in place, so the guard can
    // strike again.
    guard.ai->Hit();
    ASSERT_TRUE(guard.ai->IsHitting());
    guard.root->SetActive(false);
    EXPECT_FALSE(guard.ai->IsHitting());
    EXPECT_TRUE(SwingAllowed());
}

TEST_F(CharacterAITest, TheHitEventOfAnAIThatIsGoneDoesNothing) {
    Tick(1);
    AimAtVictim();
    guard.ai->Hit();
    // The AI goes at once while its receiver and the victim live on, so an event still on its way
    // must not reach the destroyed AI or land the blow.
    engine::DestroyImmediate(*guard.ai);
    guard.receiver->InvokeEvent("Hit");
    Tick(2);
    EXPECT_EQ(*victimHits, 0);
}

TEST_F(CharacterAITest, TheConeIsHiddenWhileTheGuardCarriesSomething) {
    auto crate = engine::Resources::Load<engine::Prefab>("Holdables/Crate");
    auto& object = engine::Instantiate(*crate, Vector3(0, 0, 0.8f), engine::Identity());
    Tick(1);
    auto* renderer = guard.ai->fieldOfViewVisualization->GetComponent<engine::Renderer>();
    Holder& holder = *guard.ai->GetHolder();
    holder.PerformHold(object.GetComponent<HoldableObject>());
    EXPECT_FALSE(renderer->enabled());
    holder.PerformRelease(false);
    EXPECT_TRUE(renderer->enabled());
}

TEST_F(CharacterAITest, SeenCharactersComeAndGoWithTheConeAndADestroyedOneIsDropped) {
    victim.transform().setPosition({0, 0, 3});
    Guard other = PlaceGuard({1, 0, 3});
    Tick(12);
    // A reference to the AI's own list, so the later checks see its changes without asking again.
    const auto& seen = guard.ai->SeeCharactersList();
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].get(), victim.character);
    engine::Destroy(*victim.root);
    // Eleven ticks are 0.22 s, enough for one new look of the cone.
    Tick(11);
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].get(), other.character);
    other.transform().setPosition({0, 0, -3});
    Tick(11);
    EXPECT_TRUE(seen.empty());
}

TEST_F(CharacterAITest, AGuardWhoseControllerHasNoStateBehaviourEventIsReportedAndStrikesByTheEventAlone) {
    engine::LogCapture log;
    Guard plain = PlaceGuard({3, 0, 0});
    // The controller is swapped before the first tick, so the AI already meets the one without the
    // behaviour when it starts.
    plain.animator->setRuntimeAnimatorController(
        engine::Resources::Load<engine::AnimatorController>("Animators/Character"));
    Tick(1);
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "no StateBehaviourEvent"));
    victim.transform().setPosition({3, 0, 1});
    plain.ai->behaviourTree->SetVariable(CharacterAI::kVictim, victim.character);
    plain.ai->Hit();
    plain.receiver->InvokeEvent("Hit");
    EXPECT_EQ(*victimHits, 1);
}

}  // namespace
}  // namespace game::testing
