// The player's figure in mission level 1 leaning into a turn and showing the marker ahead of it,
// steered by a finger on the stick; the test only reads the figure and the marker.
#include <gtest/gtest.h>

#include <memory>

#include "app/runner.h"
#include "engine/math/quaternion.h"
#include "engine/scene/game_object.h"
#include "engine/scene/world.h"
#include "game/world/character/character.h"
#include "game/world/character/character_mover.h"
#include "game/world/character/presentation.h"
#include "tests/e2e/mission_session.h"
#include "tests/e2e/stick_driver.h"
#include "tests/support/world_fixture.h"

namespace stash {
namespace {

using engine::Vector3;

// The test takes its frame length from the driver, so the speeds it derives from positions use the
// same step that the driver ticks with.
constexpr float kDt = StickDriver::kDt;

TEST(FigurePresentationEndToEnd, TheFigureLeansIntoATurnAndItsMarkerRunsAheadAndHides) {
    testing::TempDir data;
    GameSession session(MissionOptions(data.path()));
    auto& game = LoadedGame(session);
    // The cast yields null for another kind of mover, and the driver below needs this one's
    // joystick.
    auto* mover = dynamic_cast<game::JoystickMover*>(game.CurrentCharacterMover());
    ASSERT_NE(mover, nullptr);
    const auto& figure = mover->transform();
    auto* lean = figure.gameObject().GetComponentInChildren<game::ElasticCharacter>(true);
    ASSERT_NE(lean, nullptr) << "the figure's body leans";
    ASSERT_TRUE(lean->spine);
    const auto& body = lean->transform();
    EXPECT_EQ(lean->GetComponent<engine::Animator>(), body.gameObject().GetComponent<engine::Animator>());
    const auto* hand = figure.Find("Body/Rig/RightUpperArm/RightLowerArm/Hand");
    ASSERT_NE(hand, nullptr);
    // A rotation of the spine carries over to its descendants, so a hand outside that branch keeps
    // its pose however far the body leans.
    EXPECT_FALSE(hand->IsChildOf(*lean->spine)) << "held objects do not lean";

    auto* shower = figure.gameObject().GetComponent<game::CharacterDirectionShower>();
    ASSERT_NE(shower, nullptr);
    ASSERT_TRUE(shower->dirTarget);
    const engine::Transform& marker = *shower->dirTarget;
    EXPECT_EQ(marker.parent(), nullptr) << "lifted out at creation: a scene root";
    EXPECT_NE(marker.gameObject().GetComponent<game::FollowMe>(), nullptr);

    StickDriver stick(session, *mover->joystick, figure);
    stick.Tick(3);
    const Vector3 facing = body.forward();
    // Starting north makes the later drag to the right a real turn: the body has to swing round
    // while the figure already moves sideways.
    ASSERT_GT(facing.z, 0.9f) << "the figure starts facing north";

    // Our own smoothing of the body's motion, frame by frame, against the lean it shows.
    Vector3 smoothed{0, 0, 0};
    // Taken after the three settling ticks, so the first measured step spans one frame and not the
    // whole start-up.
    Vector3 last = body.position();
    float mostInto = 0;
    int leanChecked = 0, markerChecked = 0, runningFrames = 0;
    stick.afterFrame = [&] {
        const Vector3 now = body.position();
        // A steady 5 units per second enters as 1 on the first frame, 1.8 on the second, and then
        // creeps up to 5.
        smoothed = 0.8f * smoothed + 0.2f * ((now - last) / kDt);
        last = now;
        // The sign matters: motion towards the body's right is positive and gives a negative z
        // angle. A side speed of 1.5 expects Euler(-15, 0, -3).
        const float side = engine::Dot(body.right(), smoothed);
        const auto wanted = engine::Euler(-15, 0, -2 * side);
        EXPECT_LT(engine::Angle(lean->spine->localRotation(), wanted), 0.6f)
            << "frame " << leanChecked << ": side speed " << side;
        ++leanChecked;
        // Keeps the most negative angle, so a lean the other way cannot satisfy the final check.
        // Passing -1 takes a side speed above 0.5.
        mostInto = std::min(mostInto, -2 * side);
        const bool running = engine::Magnitude(mover->GetCharacter()->TimeScaledVelocity()) >
                             0.5f * mover->GetCharacter()->MoveSpeed();
        // One slow frame restarts the count. After twenty running frames a marker closing a tenth
        // of its gap each time has about 0.9^20, or 12%, of the first gap left.
        runningFrames = running ? runningFrames + 1 : 0;
        // The marker trails its place (useLerp): a tenth of the way each frame.
        if (runningFrames > 20) {
            ++markerChecked;
            EXPECT_TRUE(marker.gameObject().activeSelf()) << "shown while running";
            const Vector3 ahead = marker.position() - figure.position();
            const float away = engine::Magnitude(Vector3(ahead.x, 0, ahead.z));
            EXPECT_NEAR(ahead.y, 0, 0.02f) << "at the figure's height";
            // The lower bound is a tenth looser because the trailing marker may still be short of
            // its place.
            EXPECT_GE(away, shower->minRadius * 0.9f);
            EXPECT_LE(away, shower->maxRadius + 1e-3f);
            const Vector3 motion = mover->GetCharacter()->TimeScaledVelocity();
            EXPECT_GT(engine::Dot(Vector3(ahead.x, 0, ahead.z), Vector3(motion.x, 0, motion.z)), 0)
                << "ahead along the motion";
        }
    };
    stick.Press();
    stick.Drag({1, 0});
    stick.Tick(int(1.0f / kDt));
    // The checks in the callback prove nothing if it never ran or the figure never got up to
    // speed, so both counters are tested.
    EXPECT_GT(leanChecked, 40);
    EXPECT_GT(markerChecked, 10) << "the figure ran";
    EXPECT_LT(mostInto, -1.0f) << "the spine's z leans into the turn";
    EXPECT_GT(figure.position().x, 1.5f) << "the figure went right";

    stick.Lift();
    // Removed before the next tick: while the figure slows down, the callback could still demand a
    // visible marker.
    stick.afterFrame = nullptr;
    // Stays -1 unless the marker goes inactive within thirty frames, and the loop stops at the
    // first such frame.
    int hidden = -1;
    for (int frame = 0; frame < 30 && hidden < 0; ++frame) {
        stick.Tick();
        if (!marker.gameObject().activeSelf()) hidden = frame;
    }
    EXPECT_GE(hidden, 0) << "the marker hides once the figure stops";
    EXPECT_LT(hidden, 30);
}

}  // namespace
}  // namespace stash
