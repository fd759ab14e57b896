#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "engine/audio/audio.h"
#include "engine/path/spline_mover.h"
#include "engine/scene/world.h"
#include "game/mission/level_controller.h"
#include "game/ui/lives_panel.h"
#include "game/ui/mission_step_panel.h"
#include "game/world/ai/behaviour_tasks.h"
#include "game/world/ai/character_ai.h"
#include "tests/e2e/scripted_player.h"
#include "tests/support/world_fixture.h"

namespace stash {
namespace {

constexpr int kFramesPerSecond = 50;

// The shipped second level (steps Barrel and Ball, one slot each, and a Crate slot no step names)
// with the mission scene's two panels, played by the stick.
class MissionPanelsEndToEnd : public ::testing::Test {
  public:
    void SetUp() override {
        RunOptions options = MissionOptions(data.path());
        options.seed = 20;
        session.emplace(options);
        game::LevelController::OverrideCurrentPrefsIndex(2);
        player.emplace(*session);
        ASSERT_EQ(player->game().LoadedLevel()->gameObject().name, "Level2(Clone)");
        ASSERT_TRUE(player->ready());
        lives = engine::FindObjectOfType<game::LivesPanel>();
        steps = engine::FindObjectOfType<game::MissionStepPanel>();
        ASSERT_NE(lives, nullptr);
        ASSERT_NE(steps, nullptr);
        for (const auto& ai : player->game().LoadedLevel()->GetComponentsInChildren<game::CharacterAI>())
            if (ai->gameObject().name == "Guard West") guard = ai;
        ASSERT_NE(guard, nullptr);
    }

    int Lit() const {
        int n = 0;
        for (const auto& m : lives->markers) n += m && m->anim->GetBool("Active") ? 1 : 0;
        return n;
    }
    int StepSounds() const {
        auto* recorder = engine::World::Current().Get<engine::AudioSystem>().recorder();
        return recorder && steps->newStepSound ? recorder->CountStarts(steps->newStepSound->name) : -1;
    }
    game::MissionStepIcon& Icon(size_t i) const { return *steps->Icons().at(i); }
    static std::string Shows(const game::MissionStepIcon& icon) {
        static const char* const names[] = {"future", "now", "finish"};
        return icon.countText->text() + " " + (icon.mode ? names[static_cast<int>(*icon.mode)] : "-");
    }
    game::HoldableObject* Free(const std::string& name) const {
        for (const auto& ref : player->game().AllHoldableObjects())
            if (ref && !ref->IsMission() && ref->gameObject().name == name) return ref.get();
        return nullptr;
    }
    game::HoldableObject* SlotOf(const std::string& kind) const {
        for (const auto& ref : player->game().AllHoldableObjects())
            if (ref && ref->IsMission() && ref->holdableType && ref->holdableType->name == kind)
                return ref.get();
        return nullptr;
    }
    // Picks `object` up and puts it into `slot`, by the stick and the thumb.
    void Carry(game::HoldableObject& object, game::HoldableObject& slot) {
        SCOPED_TRACE(object.gameObject().name + " into " + slot.gameObject().name);
        ASSERT_TRUE(player->WalkBefore(object, kObjectReach)) << "walking to pick up";
        player->LetGo();
        ASSERT_TRUE(player->Await(game::Events::OnGetObject)) << "nothing picked up";
        ASSERT_TRUE(player->WalkBefore(slot, kSlotReach)) << "walking to the slot";
        player->LetGo();
        ASSERT_TRUE(player->Await(game::Events::OnWasInstalled)) << "nothing installed";
        ASSERT_EQ(slot.InstalledObject(), &object);
    }
    template <class F>
    bool Within(float seconds, F&& done) {
        for (int i = 0; i < static_cast<int>(seconds * kFramesPerSecond); ++i) {
            if (done()) return true;
            player->Tick();
        }
        return done();
    }
    std::string Places() const {
        return " (the figure at " + GroundText(player->figure()->transform().position()) + ", the guard at " +
               GroundText(guard->transform().position()) + ")";
    }

    testing::TempDir data;
    std::optional<GameSession> session;
    std::optional<ScriptedPlayer> player;
    game::LivesPanel* lives = nullptr;
    game::MissionStepPanel* steps = nullptr;
    game::CharacterAI* guard = nullptr;
};

TEST_F(MissionPanelsEndToEnd, TheStepsAndTheLivesFollowPlay) {
    // After the load.
    ASSERT_EQ(steps->Icons().size(), 2u) << "load";
    game::MissionStepIcon& barrel = Icon(0);
    game::MissionStepIcon& ball = Icon(1);
    ASSERT_NE(barrel.stepType, nullptr);
    ASSERT_NE(ball.stepType, nullptr);
    EXPECT_EQ(barrel.stepType->name, "Barrel");
    EXPECT_EQ(ball.stepType->name, "Ball");
    for (auto* icon : {&barrel, &ball}) {
        ASSERT_NE(icon->stepType->icon, nullptr) << "load: " << icon->stepType->name << " has a picture";
        EXPECT_EQ(icon->iconImage->sprite, icon->stepType->icon) << "load";
    }
    EXPECT_EQ(Shows(barrel), "1 now");
    EXPECT_EQ(Shows(ball), "1 future");
    EXPECT_EQ(lives->markers.size(), 3u);
    EXPECT_EQ(Lit(), 3) << "load";
    EXPECT_EQ(StepSounds(), 0);

    // The barrel step, then the crate slot that no step names.
    int barrelFinishes = 0;
    barrel.onFinish.AddListener([&] { ++barrelFinishes; });
    game::HoldableObject* barrelObject = Free("Barrel");
    game::HoldableObject* crateObject = Free("Crate");
    ASSERT_TRUE(barrelObject && crateObject && SlotOf("Barrel") && SlotOf("Crate")) << "steps";
    ASSERT_NO_FATAL_FAILURE(Carry(*barrelObject, *SlotOf("Barrel")));
    EXPECT_EQ(Shows(barrel), "0 finish") << "steps";
    EXPECT_EQ(Shows(ball), "1 now") << "steps";
    EXPECT_EQ(StepSounds(), 1) << "steps";
    EXPECT_EQ(barrelFinishes, 1);
    ASSERT_NO_FATAL_FAILURE(Carry(*crateObject, *SlotOf("Crate")));
    EXPECT_EQ(barrelFinishes, 2) << "steps: a finished step hears every slot change";
    EXPECT_EQ(StepSounds(), 1) << "steps: and sounds only once";
    EXPECT_EQ(Shows(ball), "1 now");

    // Struck three times carrying the ball by the patrol guard's wall: a marker darkens each time.
    game::HoldableObject* ballObject = Free("Ball");
    ASSERT_NE(ballObject, nullptr);
    for (int strike = 1; strike <= 3; ++strike) {
        SCOPED_TRACE("strike " + std::to_string(strike));
        const int before = player->game().LivesCount();
        ASSERT_TRUE(Within(30,
                           [&] {
                               return !guard->GetHolder()->IsHolding() &&
                                      player->figure()->IsCanMove().IsAllow() &&
                                      guard->behaviourTree->HasActiveTask<game::PatrolSpline>();
                           }))
            << "strikes: the guard is not back on patrol" << Places();
        ASSERT_TRUE(player->WalkBefore(*ballObject, kObjectReach)) << "strikes: to the ball" << Places();
        player->LetGo();
        ASSERT_TRUE(player->Await(game::Events::OnGetObject))
            << "strikes: the ball not picked up" << Places();
        ASSERT_TRUE(player->WalkTo({-4.5f, 0, -5.6f}, {-4.5f, 0, -7.45f}))
            << "strikes: to the wall" << Places();
        ASSERT_TRUE(Within(20, [&] { return player->game().LivesCount() < before; }))
            << "strikes: no blow landed" << Places();
        EXPECT_EQ(Lit(), 3 - strike) << "strikes";
    }
    EXPECT_EQ(player->game().LivesCount(), 0);
    EXPECT_EQ(Lit(), 0);
}

}  // namespace
}  // namespace stash
