/*
 * Drives a Player through simulated input and checks what it asks of a CharacterControllerMax. The
 * fixture builds an input manager, a racer and a player in code and joins the last two. A case
 * then sets axes, buttons or keys, ticks the world and reads the racer's desired velocity and jump
 * timer. The order matters: input has to be in place before the tick that should act on it, and a
 * button needs one frame more.
 */
#include "game/run/player.h"

#include <gtest/gtest.h>

#include "engine/core/log.h"
#include "engine/input/input.h"
#include "engine/scene/game_object.h"
#include "game/core/input_manager.h"
#include "game/world/character/character_controller_max.h"
#include "tests/support/sound_library.h"
#include "tests/support/world_fixture.h"

namespace game {
namespace {

using engine::Vector3;

class PlayerTest : public stash::testing::WorldTest {
  public:
    void SetUp() override {
        WorldTest::SetUp();
        auto& manager = engine::GameObject::Create("InputManager").AddComponent<InputManager>();
        manager.AddAxis("Horizontal");
        manager.AddAxis("Vertical");
        manager.AddButton("Jump");
        input = &manager;
        racer = &engine::GameObject::Create("Racer").AddComponent<CharacterControllerMax>();
        racer->setCanMove(true);
        player = &engine::GameObject::Create("Player").AddComponent<Player>();
        // Set before the first Tick, because a player that runs without a controller logs an error
        // and never reads the stick, as the last case shows.
        player->controller = racer;
    }
    // What the racer was last asked for on the ground, in units per second.
    engine::Vector2 Asked() const { return {racer->desiredVelocity().x, racer->desiredVelocity().z}; }

    InputManager* input = nullptr;
    CharacterControllerMax* racer = nullptr;
    Player* player = nullptr;
};

TEST_F(PlayerTest, TheStickSteersTheRacerUnlessAMoveVectorIsSet) {
    input->SetAxis("Horizontal", 0.6f);
    input->SetAxis("Vertical", -0.8f);
    Tick();
    EXPECT_EQ(player->input(), engine::Vector2(0.6f, -0.8f));
    // Full deflection is worth 5 units per second: 0.6 * 5 = 3 and -0.8 * 5 = -4.
    EXPECT_NEAR(Asked().x, 3, 1e-5f);
    EXPECT_NEAR(Asked().y, -4, 1e-5f);

    player->moveVector = {1, 0.5f, 7};  // its x and y steer
    Tick();
    EXPECT_NEAR(Asked().x, 5, 1e-5f);
    EXPECT_NEAR(Asked().y, 2.5f, 1e-5f);
    EXPECT_EQ(player->input(), engine::Vector2(0.6f, -0.8f)) << "the stick is still read";

    // A zero vector counts as unset and gives the steering back to the stick, whose 2 then comes
    // out as 2 * 5 = 10.
    player->moveVector = {0, 0, 0};
    input->SetAxis("Horizontal", 2);  // not clamped
    input->SetAxis("Vertical", 0);
    Tick();
    EXPECT_NEAR(Asked().x, 10, 1e-5f);
}

TEST_F(PlayerTest, SpaceOrTheJumpButtonAsksForAJumpAndPlaysItsSound) {
    stash::testing::MakeSoundLibrary();
    // Shows the timer at rest first, so the value above 0.15 further down can come only from the
    // key press.
    Tick(3);
    EXPECT_LE(racer->jumpTimer(), 0);
    engine::Input::Feed().SetKey(engine::KeyCode::Space, true);
    Tick();
    EXPECT_GT(racer->jumpTimer(), 0.15f);
    EXPECT_EQ(stash::testing::SoundStarts("Jump"), 1);
    Tick(3);
    EXPECT_EQ(stash::testing::SoundStarts("Jump"), 1) << "held, it asks once";
    engine::Input::Feed().SetKey(engine::KeyCode::Space, false);
    // Long enough for the first jump request to run out; otherwise the button check below could
    // pass on what is left of it.
    Tick(15);
    ASSERT_LE(racer->jumpTimer(), 0);

    input->SetButton("Jump", true);
    Tick(2);  // a button's report shows in the frame after it
    EXPECT_GT(racer->jumpTimer(), 0.15f);
    EXPECT_EQ(stash::testing::SoundStarts("Jump"), 2);
}

// Unlike the case above, this one makes no sound library before asking for the jump.
TEST_F(PlayerTest, WithoutAnAudioManagerTheRacerStillSteersAndJumps) {
    engine::LogCapture log;
    input->SetAxis("Vertical", 1);
    engine::Input::Feed().SetKey(engine::KeyCode::Space, true);
    Tick();
    EXPECT_NEAR(Asked().y, 5, 1e-5f);
    EXPECT_GT(racer->jumpTimer(), 0.15f);
    EXPECT_EQ(log.Count(engine::LogLevel::Error), 0u);
}

TEST_F(PlayerTest, APlayerWithoutControllerReportsItOnceAndDoesNothing) {
    engine::LogCapture log;
    auto& lone = engine::GameObject::Create("Lone Player").AddComponent<Player>();
    input->SetAxis("Horizontal", 1);
    Tick(5);
    // The fixture's own player has its controller, so the single error over five frames belongs to
    // the lone one.
    EXPECT_EQ(log.Count(engine::LogLevel::Error), 1u);
    ASSERT_FALSE(log.Lines().empty());
    EXPECT_EQ(log.Lines().back().context, "Lone Player");
    EXPECT_EQ(lone.input(), engine::Vector2(0, 0));
}

}  // namespace
}  // namespace game
