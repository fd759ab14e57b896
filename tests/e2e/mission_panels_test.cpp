/*
 * Plays the second level with scripted input and checks after each stage what the step icons and
 * the life markers show. The fixture loads the level and finds both panels and one guard; its
 * helpers reduce panel state to numbers and short strings. The test is one continuous run in which
 * each stage starts from the counts the last one left: slots are filled, three lives are lost, and
 * an advert gives one back.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "engine/audio/audio.h"
#include "engine/path/spline_mover.h"
#include "engine/scene/world.h"
#include "game/mission/level_controller.h"
#include "game/monetisation/ads_controller.h"
#include "game/ui/fail_panel.h"
#include "game/ui/lives_panel.h"
#include "game/ui/mission_step_panel.h"
#include "game/world/ai/behaviour_tasks.h"
#include "game/world/ai/character_ai.h"
#include "tests/e2e/scripted_player.h"
#include "tests/support/world_fixture.h"

namespace stash {
namespace {

// The shipped second level (steps Barrel and Ball, one slot each, and a Crate slot no step names)
// with the mission scene's two panels, played by the stick.
class MissionPanelsEndToEnd : public ::testing::Test {
  public:
    // The level index is overridden before the player is built, because the level is expected to
    // be loaded right after that. A failed ASSERT here leaves the pointers below null, and the
    // test body is then not run.
    void SetUp() override {
        RunOptions options = MissionOptions(data.path());
        options.seed = 20;
        session.emplace(options);
        ScriptAdverts(true);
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

    // Reads the animators' "Active" flag rather than anything drawn; a missing marker counts as
    // dark.
    int Lit() const {
        int n = 0;
        for (const auto& m : lives->markers) n += m && m->anim->GetBool("Active") ? 1 : 0;
        return n;
    }
    // Starts are counted by the clip's name. Without a recorder or a clip the result is -1, so the
    // check for 0 after the load fails rather than passing silently.
    int StepSounds() const {
        auto* recorder = engine::World::Current().Get<engine::AudioSystem>().recorder();
        return recorder && steps->newStepSound ? recorder->CountStarts(steps->newStepSound->name) : -1;
    }
    game::MissionStepIcon& Icon(size_t i) const { return *steps->Icons().at(i); }
    // Gives the count and the mode as one string, such as "1 now", or "1 -" while no mode is set.
    // The mode's number indexes the names, so their order must match the enum and a new mode needs
    // a name here.
    static std::string Shows(const game::MissionStepIcon& icon) {
        static const char* const names[] = {"future", "now", "finish"};
        return icon.countText->text() + " " + (icon.mode ? names[static_cast<int>(*icon.mode)] : "-");
    }

    // Members are destroyed in reverse order: the player before the session it drives, and the
    // session before its data folder.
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
    // Each step has one empty slot, hence the 1; only the first step is current.
    EXPECT_EQ(Shows(barrel), "1 now");
    EXPECT_EQ(Shows(ball), "1 future");
    EXPECT_EQ(lives->markers.size(), 3u);
    EXPECT_EQ(Lit(), 3) << "load";
    EXPECT_EQ(StepSounds(), 0);

    // The barrel step, then the crate slot that no step names.
    int barrelFinishes = 0;
    barrel.onFinish.AddListener([&] { ++barrelFinishes; });
    game::HoldableObject* barrelObject = player->Free("Barrel");
    game::HoldableObject* crateObject = player->Free("Crate");
    ASSERT_TRUE(barrelObject && crateObject && player->SlotOf("Barrel") && player->SlotOf("Crate"))
        << "steps";
    ASSERT_TRUE(player->Install(*barrelObject, *player->SlotOf("Barrel"))) << "steps";
    // Filling the only barrel slot takes its count from 1 to 0 and makes the ball step current,
    // and that one change of step plays one sound.
    EXPECT_EQ(Shows(barrel), "0 finish") << "steps";
    EXPECT_EQ(Shows(ball), "1 now") << "steps";
    EXPECT_EQ(StepSounds(), 1) << "steps";
    EXPECT_EQ(barrelFinishes, 1);
    // No step changes here, so this separates the two signals: onFinish fires again while the
    // sound count stays at 1.
    ASSERT_TRUE(player->Install(*crateObject, *player->SlotOf("Crate"))) << "steps";
    EXPECT_EQ(barrelFinishes, 2) << "steps: a finished step hears every slot change";
    EXPECT_EQ(StepSounds(), 1) << "steps: and sounds only once";
    EXPECT_EQ(Shows(ball), "1 now");

    // Struck three times carrying the ball by the patrol guard's wall: a marker darkens each time.
    game::HoldableObject* ballObject = player->Free("Ball");
    ASSERT_NE(ballObject, nullptr);
    // The ball is carried but never installed, so its step stays open and the level cannot be won
    // in between. The lit markers go 2, 1, 0.
    for (int strike = 1; strike <= 3; ++strike) {
        SCOPED_TRACE("strike " + std::to_string(strike));
        ASSERT_TRUE(player->StruckCarrying(*ballObject, *guard)) << "strikes";
        EXPECT_EQ(Lit(), 3 - strike) << "strikes";
    }
    EXPECT_EQ(player->game().LivesCount(), 0);
    EXPECT_EQ(Lit(), 0);

    // The fail panel's advert continues, the stand-in filling: the first marker lights again.
    auto* fail = engine::FindObjectOfType<game::FailPanel>();
    ASSERT_NE(fail, nullptr) << "continue: the fail panel is shown";
    // The button is tapped only once an advert is ready, so a failure here is told apart from a
    // tap that gave no life back.
    ASSERT_TRUE(player->Within(10, [] {
        return game::AdsController::Instance().IsAdReady(game::AdsProvider::AdKind::unskipablevideo);
    })) << "continue: no advert ready";
    ASSERT_TRUE(player->Tap(*fail->transform().Find("Ads Button"))) << "continue";
    // The life is awaited over further frames, since the advert has to run its course after the
    // tap.
    ASSERT_TRUE(player->Within(5, [&] { return player->game().LivesCount() == 1; }))
        << "continue: no life back";
    EXPECT_EQ(Lit(), 1) << "continue";
}

}  // namespace
}  // namespace stash
