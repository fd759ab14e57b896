/*
 * Checks the ground-plane helpers, which ignore height, and the intercept solver, which works in
 * full 3D. The solver's time is tested first on hand-computed rows, then through the meeting point
 * built from it, and last on random cases against the defining property: the chaser covers the
 * distance to the point in exactly that time. A time of 0 also stands for "no meeting", in which
 * case the point is the target's own position.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "game/world/character/ground_plane.h"
#include "game/world/character/intercept_math.h"

namespace game {
namespace {

using engine::Vector2;
using engine::Vector3;

TEST(GroundPlaneTest, DropsTheHeight) {
    EXPECT_EQ(ToGround2D({1.0f, 2.0f, 3.0f}), Vector2(1.0f, 3.0f));
    EXPECT_EQ(Flatten({1.0f, 2.0f, 3.0f}), Vector3(1.0f, 0.0f, 3.0f));
    // The ground form reads its second component as z.
    EXPECT_FLOAT_EQ(GroundDistance(Vector2(3.0f, 4.0f), Vector3(0.0f, 4.0f, 0.0f)), 5.0f);
    // 3 and 4 give 25; matching the second component against y, which is also 4, would leave only
    // 9.
    EXPECT_FLOAT_EQ(GroundSqrDistance(Vector2(3.0f, 4.0f), Vector3(0.0f, 4.0f, 0.0f)), 25.0f);
}

TEST(GroundPlaneTest, DistancesInBothForms) {
    struct Row {
        Vector3 a, b;
        float distance;
    };
    // The heights differ widely on purpose: in the first row they are 15 apart, yet only the 3 and
    // 4 on x and z count.
    const std::vector<Row> rows = {
        {{0, 10, 0}, {3, -5, 4}, 5},
        {{-1, 0, -1}, {2, 7, 3}, 5},
        {{1.5f, 0, 0}, {1.5f, 0, -2}, 2},
        {{4, -3, 4}, {4, 9, 4}, 0},  // one above the other
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(::testing::Message() << "a " << r.a.x << "," << r.a.y << "," << r.a.z);
        EXPECT_FLOAT_EQ(GroundDistance(r.a, r.b), r.distance);
        EXPECT_FLOAT_EQ(GroundDistance(r.b, r.a), r.distance);
        EXPECT_FLOAT_EQ(GroundDistance(ToGround2D(r.a), r.b), r.distance);
        EXPECT_FLOAT_EQ(GroundSqrDistance(r.a, r.b), r.distance * r.distance);
        EXPECT_FLOAT_EQ(GroundSqrDistance(ToGround2D(r.a), r.b), r.distance * r.distance);
    }
}

TEST(InterceptMathTest, TimeOverEveryBranch) {
    struct Row {
        std::string name;
        float speed;
        // Both are the target's, relative to the chaser, so the chaser sits at the origin.
        Vector3 position, velocity;
        float time;
    };
    // The time solves |position + velocity * t| = speed * t. For the faster approaching target
    // that is 3t^2 - 40t + 100 = 0, with roots 10/3 and 10, and the earlier wins. At equal speeds
    // the square term drops out: 100 - 20t = 0 gives 5. The standing threshold lies between the
    // first two rows, whose squared speeds are 0.0009 and 0.0016. In the float range row the
    // squared distance, 1e40, already overflows, and the answer must fall back to 0.
    const std::vector<Row> rows = {
        {"standing target", 1, {10, 0, 0}, {0.03f, 0, 0}, 0},
        {"slow target just over the standing threshold", 1, {10, 0, 0}, {-0.04f, 0, 0}, 10.0f / 1.04f},
        {"equal speeds, approaching", 1, {10, 0, 0}, {-1, 0, 0}, 5},
        {"equal speeds, moving away", 1, {10, 0, 0}, {1, 0, 0}, 0},
        // 1.0002^2 - 1 is under 0.001: the linear form, not the exact meeting at 10 / 2.0002.
        {"speeds within the threshold", 1, {10, 0, 0}, {-1.0002f, 0, 0}, 100.0f / 20.004f},
        {"equal speeds at right angles", 1, {10, 0, 0}, {0, 0, 1}, 0},
        {"equal speeds at right angles, other side", 1, {0, 0, -10}, {-1, 0, 0}, 0},
        {"equal speeds, chaser on the target", 1, {0, 0, 0}, {1, 0, 0}, 0},
        {"equal speeds, time past float range", 1, {1e20f, 0, 0}, {-1e-30f, 0, 1}, 0},
        {"faster target approaching: the earlier of two roots", 1, {10, 0, 0}, {-2, 0, 0}, 10.0f / 3.0f},
        {"faster target leaving: both roots behind", 1, {10, 0, 0}, {2, 0, 0}, 0},
        {"faster chaser: one root ahead", 2, {10, 0, 0}, {1, 0, 0}, 10},
        {"faster chaser, target above and crossing", 2, {0, 6, 8}, {1, 0, 0}, std::sqrt(100.0f / 3.0f)},
        {"faster target passing sideways: no real root", 1, {10, 0, 0}, {0, 0, 2}, 0},
        {"d exactly 0, target heading at the chaser", 0, {1, 0, 0}, {-2, 0, 0}, 0.5f},
        {"d exactly 0, target leaving", 0, {1, 0, 0}, {2, 0, 0}, 0},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        const float t = FirstOrderInterceptTime(r.speed, r.position, r.velocity);
        // The tolerance is absolute up to a time of 1 and relative beyond it, as float error grows
        // with the value.
        EXPECT_NEAR(t, r.time, 1e-5f * std::max(1.0f, r.time));
    }
}

TEST(InterceptMathTest, MeetingPoint) {
    const Vector3 chaser{5, 0, 5};
    const Vector3 target = chaser + Vector3(10, 0, 0);
    const Vector3 targetVelocity{-2, 0, 0};
    // After 10/3 seconds the target has come 20/3 closer from 10 away, which leaves the 10/3 that
    // the chaser covers at speed 1.
    const Vector3 expected = chaser + Vector3(10.0f / 3.0f, 0, 0);
    const Vector3 standing = FirstOrderIntercept(chaser, 1.0f, target, targetVelocity);
    EXPECT_NEAR(standing.x, expected.x, 1e-4f);
    // The form without a chaser velocity must agree exactly with a zero one.
    EXPECT_EQ(standing, FirstOrderIntercept(chaser, engine::Vec3::zero, 1.0f, target, targetVelocity));

    // Only the relative velocity counts, and the point moves along it from the target.
    const Vector3 drift{0, 0, 3};
    // The drift cancels exactly in the subtraction, so strict equality holds; the result stays in
    // the chaser's moving frame, without the drift added back.
    EXPECT_EQ(FirstOrderIntercept(chaser, drift, 1.0f, target, targetVelocity + drift), standing);
    EXPECT_EQ(FirstOrderIntercept(chaser, drift, 1.0f, target, drift), target) << "moving together: no chase";
    EXPECT_EQ(FirstOrderIntercept(chaser, 1.0f, target, {0, 0, 1}), target)
        << "no meeting: the target itself";
    EXPECT_EQ(FirstOrderIntercept(target, 1.0f, target, {1, 0, 0}), target) << "already there";
}

TEST(InterceptMathTest, RandomCasesMeetAtChaserSpeed) {
    // A fixed seed repeats the same cases on every run, so the case number in a failure can be
    // reproduced.
    std::mt19937 rng(20240611u);
    std::uniform_real_distribution<float> coordinate(-50.0f, 50.0f);
    std::uniform_real_distribution<float> velocity(-8.0f, 8.0f);
    std::uniform_real_distribution<float> speed(0.0f, 10.0f);
    const auto random3 = [&](auto& d) { return Vector3(d(rng), d(rng), d(rng)); };

    int meetings = 0;
    for (int i = 0; i < 2000; ++i) {
        const Vector3 chaser = random3(coordinate);
        // Even cases keep the chaser still, odd ones give it a velocity of its own.
        const Vector3 chaserVelocity = i % 2 ? random3(velocity) : Vector3(0);
        const Vector3 target = random3(coordinate);
        const Vector3 targetVelocity = random3(velocity);
        const float s = speed(rng);
        const Vector3 relative = targetVelocity - chaserVelocity;
        const float t = FirstOrderInterceptTime(s, target - chaser, relative);
        // Holds for every case, including those skipped below: no NaN, infinity or negative time
        // may come out.
        ASSERT_TRUE(std::isfinite(t) && t >= 0.0f) << "case " << i << ": " << t;
        // The equal-speed form is only close to a meeting; it has its own rows above.
        if (t == 0.0f || std::fabs(engine::SqrMagnitude(relative) - s * s) < 0.001f) continue;
        ++meetings;
        const Vector3 point = FirstOrderIntercept(chaser, chaserVelocity, s, target, targetVelocity);
        // The chaser needs s * t to reach the point, which is the solved equation itself, so no
        // second solver is needed to judge the result.
        EXPECT_NEAR(engine::Distance(point, chaser), s * t, 1e-3f * std::max(1.0f, s * t)) << "case " << i;
    }
    // Cases with time 0 are skipped above, so a solver that found no meetings would otherwise pass
    // unnoticed.
    EXPECT_GT(meetings, 500);
}

}  // namespace
}  // namespace game
