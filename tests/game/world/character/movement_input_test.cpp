// What the player's mover reads: the keyboard axes plus the on-screen stick, scaled by the
// figure's speed.
#include <gtest/gtest.h>

#include <vector>

#include "engine/input/input.h"
#include "tests/game/world/character/movement_fixture.h"

namespace game::movement_testing {
namespace {

using engine::KeyCode;

class JoystickInputTest : public MovementTest {};

// Each case builds a fresh figure, sets the stick and the keys, lets two frames pass and then
// averages the velocity over five. The starting position is read after those two frames, so they
// do not dilute the average.
TEST_F(JoystickInputTest, KeysAndStickAddUpScaledByTheFiguresSpeed) {
    struct Case {
        const char* what;
        Vector2 stick;
        std::vector<KeyCode> keys;
        // The expected z sits in y: {3, 4} means 3 along x and 4 along z.
        Vector2 perSecond;  // on the ground: (x, z)
        bool snapX = false, snapY = false;
        bool withStick = true;
        bool knockedDown = false;
    };
    // Stick and keys are summed per axis and multiplied by a speed of 5: (0.6, 0.8) gives (3, 4),
    // and a right key with a full right stick gives (1 + 1) * 5 = 10. Snapping turns 0.3 beside a
    // larger 0.9 into 0, but 0.5 beside 0.5 into 1 on both axes.
    const Case cases[] = {
        {"stick only", {0.6f, 0.8f}, {}, {3, 4}},
        {"stick, unsnapped", {0.9f, 0.3f}, {}, {4.5f, 1.5f}},
        {"keys only: right", {0, 0}, {KeyCode::D}, {5, 0}},
        {"keys only: up and left, not normalised", {0, 0}, {KeyCode::W, KeyCode::LeftArrow}, {-5, 5}},
        {"key and stick both right: twice the speed", {1, 0}, {KeyCode::RightArrow}, {10, 0}},
        {"key against stick", {1, 0}, {KeyCode::A}, {0, 0}},
        {"snapped: mostly right becomes right", {0.9f, 0.3f}, {}, {5, 0}, true, true},
        {"snapped: the diagonal becomes (1, 1)", {0.5f, 0.5f}, {}, {5, 5}, true, true},
        {"only x snapped", {0.9f, 0.3f}, {}, {5, 1.5f}, true, false},
        {"no stick: nothing happens, keys or not", {0, 0}, {KeyCode::D}, {0, 0}, false, false, false},
        {"knocked down: a quarter of the speed", {1, 0}, {}, {1.25f, 0}, false, false, true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Figure f = Standing(MoverKind::Joystick, {0, 0, 0});
        auto& mover = dynamic_cast<JoystickMover&>(*f.mover);
        auto& stick = dynamic_cast<HandStick&>(*mover.joystick);
        stick.snapX = c.snapX;
        stick.snapY = c.snapY;
        stick.Set(c.stick);
        // The local reference keeps the stick's object reachable for the clean-up below after the
        // mover has let go of it.
        if (!c.withStick) mover.joystick = nullptr;
        if (c.knockedDown) f.character->Hit();
        for (KeyCode key : c.keys) engine::Input::Feed().SetKey(key, true);
        Tick(2, kDt);  // keys show from the next frame

        const Vector3 from = f.position();
        Tick(5, kDt);
        const Vector3 velocity = (f.position() - from) / (5 * kDt);
        EXPECT_NEAR(velocity.x, c.perSecond.x, 1e-3f);
        EXPECT_NEAR(velocity.z, c.perSecond.y, 1e-3f);
        EXPECT_NEAR(velocity.y, 0, 1e-3f);
        EXPECT_TRUE(f.capsule->isGrounded());

        // The key state is static and outlives the figure, so a key left down would steer the next
        // case's figure too.
        for (KeyCode key : c.keys) engine::Input::Feed().SetKey(key, false);
        Tick(1, kDt);
        engine::DestroyImmediate(f.character->gameObject());
        engine::DestroyImmediate(stick.gameObject());
    }
}

TEST_F(JoystickInputTest, SpaceJumpsOnceFromTheGround) {
    Figure f = Standing(MoverKind::Joystick, {0, 0, 0});
    auto& mover = *f.mover;
    engine::Input::Feed().SetKey(KeyCode::Space, true);
    Tick(1, kDt);
    EXPECT_TRUE(mover.isJumping());
    EXPECT_FLOAT_EQ(mover.verticalSpeed(), 5);
    // The request is spent by the same frame that lifts off, although the key is still down.
    EXPECT_FALSE(mover.jumpRequested());
    // Held down, it asks for no second jump on landing.
    ASSERT_TRUE(TickUntil([&] { return f.capsule->isGrounded(); }, 200, kDt));
    // Five more frames with the key still held would show a repeated jump.
    Tick(5, kDt);
    EXPECT_FALSE(mover.isJumping());
    EXPECT_EQ(mover.verticalSpeed(), 0);
    engine::Input::Feed().SetKey(KeyCode::Space, false);
}

}  // namespace
}  // namespace game::movement_testing
