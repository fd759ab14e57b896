/*
 * Steps a shaker frame by frame and measures how far its node is from its rest position: level and
 * bounded during the shake, with nothing left over at the end. Listeners count the shakes that
 * began and those that ran out. A single default shake, two overlapping ones under a moving parent
 * and a shaker destroyed halfway are covered.
 */
#include "game/core/camera_shaker.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "engine/scene/game_object.h"
#include "engine/scene/transform.h"
#include "tests/support/world_fixture.h"

namespace game {
namespace {

using engine::Vector3;

class CameraShakerTest : public stash::testing::WorldTest {};

TEST_F(CameraShakerTest, TheDefaultShakeLastsOneSecondInTheHorizontalPlaneAndEndsAtItsStart) {
    auto& node = Make("Shake");
    // Away from the origin, so a shake that ended at zero instead of at its start would fail.
    const Vector3 home(2.5f, 4.0f, -3.0f);
    node.transform().setLocalPosition(home);
    auto& shaker = node.AddComponent<CameraShaker>();
    int started = 0, completed = 0;
    float completedAt = -1, elapsed = 0;
    shaker.onStart.AddListener([&] { ++started; });
    shaker.onComplete.AddListener([&] {
        ++completed;
        // `elapsed` grows only after Tick returns, so this reads the time before the current
        // frame: a shake ending in the frame that reaches 1.00 s reads 0.98. The tolerance of
        // 0.021 below covers that one frame.
        completedAt = elapsed;
    });
    shaker.Shake();
    float widest = 0;
    // 75 frames of 0.02 s make 1.5 s, half a second more than the shake needs.
    for (int frame = 0; frame < 75; ++frame) {
        Tick(1, 0.02f);
        elapsed += 0.02f;
        const Vector3 offset = node.transform().localPosition() - home;
        EXPECT_EQ(offset.y, 0.0f);
        EXPECT_LE(std::abs(offset.x), 1.0f + 1e-5f);
        EXPECT_LE(std::abs(offset.z), 1.0f + 1e-5f);
        widest = std::max({widest, std::abs(offset.x), std::abs(offset.z)});
    }
    EXPECT_GT(widest, 0.2f) << "it did shake";
    EXPECT_EQ(node.transform().localPosition(), home) << "exactly";
    EXPECT_EQ(started, 1);
    EXPECT_EQ(completed, 1);
    EXPECT_NEAR(completedAt, 1.0f, 0.021f);
}

// Two shakes 0.3 s apart on the child of a moving rig: the callbacks come once per shake and the
// node ends where the rig has carried it, as if never shaken.
TEST_F(CameraShakerTest, OverlappingShakesUnderAMovingParentEndAsIfUnshaken) {
    auto& rig = Make("Rig");
    auto& node = Make("Shake");
    node.transform().SetParent(&rig.transform(), false);
    const Vector3 home(0, 0.5f, 0);
    node.transform().setLocalPosition(home);
    auto& shaker = node.AddComponent<CameraShaker>();
    shaker.duration = 0.5f;
    shaker.strength = 0.25f;
    int started = 0, completed = 0;
    shaker.onStart.AddListener([&] { ++started; });
    shaker.onComplete.AddListener([&] { ++completed; });
    for (int frame = 0; frame < 60; ++frame) {
        // Frame 15 is 0.3 s in, when the first shake has 0.2 s left. The second ends at about 0.8
        // s, well within the 1.2 s of the loop.
        if (frame == 0 || frame == 15) shaker.Shake();
        rig.transform().Translate(Vector3(0.05f, 0, 0.02f), engine::Space::World);
        Tick(1, 0.02f);
        const Vector3 offset = node.transform().localPosition() - home;
        EXPECT_EQ(offset.y, 0.0f);
        EXPECT_LE(std::abs(offset.x), 0.5f + 1e-5f) << "two shakes add up at most";
    }
    EXPECT_EQ(started, 2);
    EXPECT_EQ(completed, 2);
    EXPECT_EQ(node.transform().localPosition(), home);
    // The rig is neither turned nor scaled, so world position is simply the rig's plus the local
    // one.
    const Vector3 expected = rig.transform().position() + home;
    EXPECT_NEAR(node.transform().position().x, expected.x, 1e-4f);
    EXPECT_NEAR(node.transform().position().z, expected.z, 1e-4f);
}

// A shaker removed mid-shake: its node still comes home and nothing calls into it.
TEST_F(CameraShakerTest, AShakerDestroyedMidShakeLeavesItsNodeAtRest) {
    auto& node = Make("Shake");
    auto& shaker = node.AddComponent<CameraShaker>();
    int completed = 0;
    shaker.onComplete.AddListener([&] { ++completed; });
    shaker.Shake();
    // 0.2 s into a shake of one second; the 50 ticks after the removal run past the moment it
    // would have completed.
    Tick(10, 0.02f);
    engine::Destroy(shaker);
    Tick(50, 0.02f);
    EXPECT_EQ(completed, 0);
    EXPECT_EQ(node.transform().localPosition(), Vector3(0.0f));
}

}  // namespace
}  // namespace game
