// Walking, falling, jumping and the push off walls, the same for every capsule mover.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "tests/game/world/character/movement_fixture.h"

namespace game::movement_testing {
namespace {

// Each test here runs once per mover kind listed at the end of the suite, so a figure is built
// from GetParam() and steered through its pilot, whatever the mover reads underneath.
class MoverWalkTest : public MovementTest, public ::testing::WithParamInterface<MoverKind> {
  public:
    // Walks into the wall until the figure rests against it.
    Figure AgainstTheWall() {
        Figure f = Standing(GetParam(), {kWallFace + 1.5f, 0, 0});
        f.pilot->Hold({-1, 0, 0});
        // Forty frames at 0.1 a frame could cover 4 units, far more than the 1.5 to the wall, so
        // the figure has come to rest by then.
        Tick(40, kDt);
        EXPECT_NEAR(f.position().x, kWallFace + kRadius + kSkin, 0.01f) << "resting against the face";
        EXPECT_NEAR(f.mover->obstacleNormal().x, 1, 1e-4f);
        return f;
    }
};

// Exact comparisons are intended: even a tiny drift per frame, or a ground contact lost now and
// then, has to fail.
TEST_P(MoverWalkTest, StandingStillMovesByNothingAndStaysGrounded) {
    Figure f = Standing(GetParam(), {0, 0, 0});
    const Vector3 rest = f.position();
    for (int frame = 0; frame < 100; ++frame) {
        Tick(1, kDt);
        ASSERT_TRUE(f.capsule->isGrounded()) << "frame " << frame;
        ASSERT_EQ(f.mover->verticalSpeed(), 0) << "frame " << frame;
        ASSERT_EQ(f.capsule->velocity(), Vector3(0, 0, 0)) << "frame " << frame;
    }
    EXPECT_EQ(f.position(), rest);
}

// Each frame first adds 1.2 g times the frame time to the speed and then moves by the new speed.
// With 0.02 s that is about -0.235 after one frame and -0.47 after two.
TEST_P(MoverWalkTest, WalkingOffTheLedgeFallsAtOnePointTwoGravitiesFromRest) {
    Figure f = Standing(GetParam(), {kLedge - 1, 0, 0});
    f.pilot->Hold({1, 0, 0});
    // Stops on the first frame without ground. The vertical speed is still 0 there, which is where
    // the count below starts.
    ASSERT_TRUE(TickUntil([&] { return !f.capsule->isGrounded(); }, 50, kDt));
    EXPECT_GT(f.position().x, kLedge) << "it walked off the edge";
    const float step = Gravity() * 1.2f * kDt;
    float speed = 0;  // walking, no vertical speed
    for (int frame = 0; frame < 6; ++frame) {
        const float y = f.position().y;
        Tick(1, kDt);
        speed += step;
        ASSERT_FALSE(f.capsule->isGrounded());
        EXPECT_NEAR(f.mover->verticalSpeed(), speed, 1e-4f) << "frame " << frame;
        EXPECT_NEAR(f.position().y - y, speed * kDt, 1e-4f) << "frame " << frame;
        EXPECT_FALSE(f.mover->isJumping());
    }
    ASSERT_TRUE(TickUntil([&] { return f.capsule->isGrounded(); }, 100, kDt));
    // The speed is cleared on the step after the landing, so one more frame is needed.
    Tick(1, kDt);
    EXPECT_EQ(f.mover->verticalSpeed(), 0) << "landed";
    EXPECT_NEAR(f.position().y, -3 + kSkin, 0.01f);
}

// A jump asked for in the air is kept and not dropped. It stays pending through the landing frame
// too and fires on the first step that begins on the ground.
TEST_P(MoverWalkTest, AJumpPressedInTheAirFiresOnLandingAtFiveUnitsPerSecond) {
    Figure f = Walker(GetParam(), {0, 1.5f, 0});
    Tick(3, kDt);
    ASSERT_FALSE(f.capsule->isGrounded());
    f.pilot->Jump();
    bool fired = false;
    for (int frame = 0; frame < 100 && !fired; ++frame) {
        // Read before the frame runs, because the mover decides by the ground contact it had when
        // the step began.
        const bool standsBefore = f.capsule->isGrounded();
        Tick(1, kDt);
        if (!standsBefore) {
            ASSERT_TRUE(f.mover->jumpRequested()) << "pending while airborne, frame " << frame;
            ASSERT_LE(f.mover->verticalSpeed(), 0);
            continue;
        }
        fired = true;
        EXPECT_FLOAT_EQ(f.mover->verticalSpeed(), 5) << "on the first step on the ground";
        EXPECT_FALSE(f.mover->jumpRequested());
        EXPECT_TRUE(f.mover->isJumping());
    }
    ASSERT_TRUE(fired);
    float top = f.position().y;
    // Rising at 5 against 1.2 g takes about 0.42 s and falling back as long, so 60 frames of 0.02
    // s cover the whole jump and the landing.
    for (int frame = 0; frame < 60; ++frame) {
        Tick(1, kDt);
        top = std::max(top, f.position().y);
    }
    // 5 u/s against 1.2 g rises 25 / (2 * 1.2 * 9.81) = 1.06.
    EXPECT_NEAR(top, kSkin + 25 / (2 * 1.2f * -Gravity()), 0.12f);
    EXPECT_TRUE(f.capsule->isGrounded());
    EXPECT_FALSE(f.mover->isJumping()) << "landed again";
}

TEST_P(MoverWalkTest, AJumpAgainstAnObstacleWallLeavesTheGround) {
    Figure f = AgainstTheWall();
    f.pilot->Jump();
    float top = f.position().y;
    for (int frame = 0; frame < 30; ++frame) {
        Tick(1, kDt);
        top = std::max(top, f.position().y);
        ASSERT_GE(f.position().x, kWallFace + kRadius - 1e-3f) << "frame " << frame;
    }
    EXPECT_GT(top, 0.9f) << "the push off the wall does not press the figure into the floor";
}

// The pilot lets go, so what moves the figure is the push alone. At 0.02 s the first frame moves
// it 0.1, the next 0.095, then 0.09025: the remembered normal shrinks to 95 % per frame and the
// push with it.
TEST_P(MoverWalkTest, AWallPushesAtFiveUnitsPerSecondAlongItsNormalAndThePushFades) {
    Figure f = AgainstTheWall();
    f.pilot->Hold({0, 0, 0});
    // The first frame still has the wall's normal; past 1.1 radii the probe meets nothing.
    std::vector<float> pushes;
    for (int frame = 0; frame < 6; ++frame) {
        const Vector3 before = f.position();
        Tick(1, kDt);
        const Vector3 moved = f.position() - before;
        EXPECT_NEAR(moved.y, 0, 1e-5f);
        EXPECT_NEAR(moved.z, 0, 1e-5f);
        pushes.push_back(moved.x);
    }
    EXPECT_NEAR(pushes[0], 5 * kDt, 1e-4f);
    for (size_t i = 1; i < pushes.size(); ++i) EXPECT_NEAR(pushes[i], pushes[i - 1] * 0.95f, 1e-4f) << i;
    // The normal fades after it has been used, so six frames leave 0.95 to the sixth power, about
    // 0.735.
    EXPECT_NEAR(engine::Magnitude(f.mover->obstacleNormal()), std::pow(0.95f, 6), 1e-4f);
    EXPECT_GT(f.position().x, kWallFace + kProbeReach);
}

TEST_P(MoverWalkTest, WalkingIntoTheWallNeverPassesIt) {
    struct Case {
        const char* what;
        Vector3 direction;
    };
    const Case cases[] = {
        {"head-on", {-1, 0, 0}}, {"at 45 degrees", {-0.7071f, 0, 0.7071f}}, {"grazing", {-0.2f, 0, 0.98f}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The grazing walk closes 0.2 * 5 = 1 unit a second, so 150 frames of 0.02 s bring it up
        // to 3 nearer, enough for the 2 it starts away. Starting at z = -8 leaves room for the
        // long slide.
        Figure f = Standing(GetParam(), {kWallFace + 2, 0, -8});
        f.pilot->Hold(c.direction);
        float nearest = f.position().x;
        for (int frame = 0; frame < 150; ++frame) {
            Tick(1, kDt);
            nearest = std::min(nearest, f.position().x);
            ASSERT_TRUE(f.capsule->isGrounded()) << "frame " << frame;
        }
        EXPECT_GE(nearest, kWallFace + kRadius - 1e-3f) << "the capsule never entered the wall";
        // Guards the check above, which a figure that never arrived would pass as well.
        EXPECT_LT(nearest, kWallFace + kProbeReach) << "it reached the wall";
        engine::DestroyImmediate(f.character->gameObject());
    }
}

TEST_P(MoverWalkTest, TheFigureTurnsTowardItsMotion) {
    Figure f = Standing(GetParam(), {0, 0, 0});
    f.pilot->Hold({1, 0, 0});
    Tick(1, kDt);
    // One frame turns a tenth of the way (frame time times a rotation speed of 5).
    const float first = engine::Angle(f.transform().forward(), Vector3(0, 0, 1));
    // The turn is from +z to +x, 90 degrees, so a tenth is about 9; the bounds leave room around
    // that.
    EXPECT_GT(first, 5.0f);
    EXPECT_LT(first, 12.0f);
    // What remains shrinks by a tenth per frame: after 61 frames 90 degrees are down to about
    // 0.15.
    Tick(60, kDt);
    EXPECT_NEAR(f.transform().forward().x, 1, 1e-3f);
    EXPECT_NEAR(f.transform().forward().y, 0, 1e-5f);
}

// A kind added to this list goes through the whole suite.
INSTANTIATE_TEST_SUITE_P(Movers, MoverWalkTest, ::testing::Values(MoverKind::AI, MoverKind::Joystick),
                         KindName);

// The correction as written: the velocity is scaled along its own direction by the normal's
// share, so it never turns the figure, and the push of 5 along the normal comes on top.
TEST(ObstacleCorrection, ScalesTheVelocityAlongItselfAndAddsThePush) {
    struct Case {
        const char* what;
        Vector3 velocity;
        Vector3 normal;
        Vector3 corrected;
        Vector3 perSecond;  // with the push, no vertical speed
    };
    const Vector3 n{1, 0, 0};  // the wall lies toward -x
    // The result is v - d * (d . n), with d the direction of v. For (-3, 0, 4), d is (-0.6, 0,
    // 0.8) and d . n is -0.6, so 0.6 is added along d: (-3.36, 0, 4.48). The push of 5 * n then
    // makes x 1.64.
    const Case cases[] = {
        {"head-on: 6 in, 5 out, rests at the face", {-5, 0, 0}, n, {-6, 0, 0}, {-1, 0, 0}},
        {"straight away: 4 out, 9 with the push", {5, 0, 0}, n, {4, 0, 0}, {9, 0, 0}},
        {"along the wall: unchanged, pushed off", {0, 0, 5}, n, {0, 0, 5}, {5, 0, 5}},
        {"at 37 degrees into it: pushed off", {-3, 0, 4}, n, {-3.36f, 0, 4.48f}, {1.64f, 0, 4.48f}},
        {"standing: the push alone", {0, 0, 0}, n, {0, 0, 0}, {5, 0, 0}},
        {"faded to half, head-on", {-5, 0, 0}, n * 0.5f, {-5.5f, 0, 0}, {-3, 0, 0}},
        {"twice the speed head-on", {-10, 0, 0}, n, {-11, 0, 0}, {-6, 0, 0}},
        {"no wall", {-3, 0, 4}, {0, 0, 0}, {-3, 0, 4}, {-3, 0, 4}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const Vector3 corrected = ObstacleProbe::Correct(c.velocity, c.normal);
        EXPECT_NEAR(corrected.x, c.corrected.x, 1e-5f);
        EXPECT_NEAR(corrected.y, c.corrected.y, 1e-5f);
        EXPECT_NEAR(corrected.z, c.corrected.z, 1e-5f);
        // The correction changes the speed by at most the normal's length, so a fast figure is not
        // thrown about by it.
        EXPECT_LE(engine::Magnitude(corrected),
                  engine::Magnitude(c.velocity) + engine::Magnitude(c.normal) + 1e-5f);
        const Vector3 motion = ObstacleProbe::Motion(corrected, 0, c.normal, kDt);
        EXPECT_NEAR(motion.x, c.perSecond.x * kDt, 1e-6f);
        EXPECT_NEAR(motion.z, c.perSecond.z * kDt, 1e-6f);
        // The vertical speed is passed separately and comes out unscaled, which is what lets a
        // jump beside a wall rise.
        EXPECT_FLOAT_EQ(ObstacleProbe::Motion(corrected, 5, c.normal, kDt).y, 5 * kDt);
    }
}

}  // namespace
}  // namespace game::movement_testing
