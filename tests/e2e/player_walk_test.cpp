// The player's figure walking in the shipped mission scene (level 1), steered the way a player
// does: a finger on the on-screen stick, or the keyboard.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

#include "app/runner.h"
#include "engine/input/input.h"
#include "engine/physics/character_controller.h"
#include "game/mission/game_controller.h"
#include "game/world/character/character.h"
#include "game/world/character/character_mover.h"
#include "tests/e2e/mission_session.h"
#include "tests/e2e/stick_driver.h"
#include "tests/support/world_fixture.h"

namespace stash {
namespace {

using engine::Vector2;
using engine::Vector3;

constexpr float kDt = StickDriver::kDt;
// Level 1 is a room of 14 by 14 around the origin; the player starts at (0, 0, -6).
constexpr float kEastFace = 7;
constexpr float kSouthFace = -7;

class PlayerWalkEndToEnd : public ::testing::Test {
  public:
    void SetUp() override {
        session = std::make_unique<GameSession>(MissionOptions(data.path()));
        game = &LoadedGame(*session);
        mover = dynamic_cast<game::JoystickMover*>(game->CurrentCharacterMover());
        ASSERT_NE(mover, nullptr) << "the player's mover is the first mover of the scene";
        capsule = mover->Controller();
        ASSERT_NE(capsule, nullptr);
        stick = std::make_unique<StickDriver>(*session, *mover->joystick, mover->transform());
        Tick(3);
    }
    void TearDown() override {
        stick.reset();
        session.reset();
    }

    void Tick(int frames = 1) { stick->Tick(frames); }
    Vector3 Feet() const { return stick->Feet(); }

    // Frames of stillness: the largest step of the feet over `frames`.
    float Drift(int frames) {
        float most = 0;
        for (int i = 0; i < frames; ++i) {
            const Vector3 before = Feet();
            Tick();
            most = std::max(most, engine::Distance(before, Feet()));
        }
        return most;
    }

    testing::TempDir data;
    std::unique_ptr<GameSession> session;
    game::GameController* game = nullptr;
    game::JoystickMover* mover = nullptr;
    engine::CharacterController* capsule = nullptr;
    std::unique_ptr<StickDriver> stick;
};

TEST_F(PlayerWalkEndToEnd, TheStickWalksTheFigureToAPointAndAgainstAWall) {
    ASSERT_TRUE(mover->joystick);
    EXPECT_EQ(mover->joystick.get(), game->joystick.get()) << "the scene's stick reached the mover at load";
    EXPECT_EQ(mover->GetCharacter(), mover->GetComponent<game::Character>());
    EXPECT_TRUE(capsule->isGrounded());
    EXPECT_NEAR(Feet().x, 0, 1e-4f);
    EXPECT_NEAR(Feet().z, -6, 1e-4f);

    // 1. To a point off the axes, and still once the finger is lifted.
    const Vector3 target{3, 0, -4.5f};
    stick->Press();
    ASSERT_TRUE(stick->WalkTo(target));
    stick->Lift();
    Tick();
    EXPECT_LT(Drift(30), 1e-4f);
    EXPECT_LT(engine::Distance(Vector2(Feet().x, Feet().z), Vector2(target.x, target.z)), 0.1f);
    EXPECT_GE(Feet().y, -1e-4f) << "on the floor, within the capsule's skin";
    EXPECT_LE(Feet().y, capsule->skinWidth() + 1e-4f);
    EXPECT_GT(mover->transform().forward().x, 0.5f) << "facing the way it walked";

    // 2. Full right into the east wall: it walks up to the face and rests there.
    stick->Press();
    stick->Drag({1, 0});
    float farthest = Feet().x;
    for (int frame = 0; frame < 100; ++frame) {
        Tick();
        farthest = std::max(farthest, Feet().x);
    }
    EXPECT_LE(farthest, kEastFace - capsule->radius() + 1e-3f) << "never into the wall";
    EXPECT_GT(Feet().x, kEastFace - 1.1f * capsule->radius()) << "against it";
    EXPECT_LT(Drift(20), 1e-3f) << "resting against the face while the stick still pushes";
    EXPECT_NEAR(Feet().z, target.z, 0.05f);
    EXPECT_TRUE(capsule->isGrounded());
    stick->Lift();
    Tick(60);
}

TEST_F(PlayerWalkEndToEnd, KeysWalkTheFigureThroughTheNamedAxes) {
    auto hold = [&](engine::KeyCode key, int frames) {
        engine::Input::Feed().SetKey(key, true);
        Tick();  // seen from the next frame
        const Vector3 from = Feet();
        Tick(frames);
        engine::Input::Feed().SetKey(key, false);
        Tick();
        return (Feet() - from) / (frames * kDt);
    };
    const float speed = mover->GetCharacter()->MoveSpeed();

    const Vector3 left = hold(engine::KeyCode::A, 10);
    EXPECT_NEAR(left.x, -speed, 0.01f);
    EXPECT_NEAR(left.z, 0, 1e-4f);
    const Vector3 up = hold(engine::KeyCode::UpArrow, 10);
    EXPECT_NEAR(up.z, speed, 0.01f);
    EXPECT_NEAR(up.x, 0, 1e-4f);
    EXPECT_LT(Drift(10), 1e-4f) << "released keys stop it";

    // Down into the south wall, held on.
    engine::Input::Feed().SetKey(engine::KeyCode::S, true);
    float nearest = Feet().z;
    for (int frame = 0; frame < 60; ++frame) {
        Tick();
        nearest = std::min(nearest, Feet().z);
    }
    EXPECT_GE(nearest, kSouthFace + capsule->radius() - 1e-3f);
    EXPECT_LT(Feet().z, kSouthFace + 1.1f * capsule->radius());
    engine::Input::Feed().SetKey(engine::KeyCode::S, false);
    Tick(60);
}

}  // namespace
}  // namespace stash
