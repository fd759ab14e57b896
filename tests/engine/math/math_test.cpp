/*
 * Checks the math library against values worked out by hand, closed formulas and properties that
 * must hold for any input. It runs from scalars through smoothing, vectors, planes, quaternions,
 * matrices and colours to curves and geometry. Results that pass through rounding are compared
 * with a tolerance, while exact comparison is kept for values that should come out exactly.
 * Rotations are compared by the angle between them, because a quaternion and its negative describe
 * the same turn. Much of the work is at the edges: zero vectors, parallel directions, straight up
 * and down, zero time steps and angles that wrap.
 */
#include "engine/math/math.h"

#include <gtest/gtest.h>

#include <cmath>
#include <glm/gtx/string_cast.hpp>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include "tests/support/near.h"

namespace engine {
namespace {

using stash::testing::Near;

::testing::AssertionResult SameRotation(const Quaternion& actual, const Quaternion& expected,
                                        float toleranceDegrees = 1e-3f) {
    // The angle ignores the overall sign, so q and -q count as the same rotation.
    const float angle = Angle(actual, expected);
    // A NaN angle makes this comparison false and so ends as a failure.
    if (angle <= toleranceDegrees) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << glm::to_string(actual) << " is " << angle << " degrees off " << glm::to_string(expected);
}

// A usable rotation: finite and unit length.
::testing::AssertionResult IsRotation(const Quaternion& q) {
    const bool finite = std::isfinite(q.x) && std::isfinite(q.y) && std::isfinite(q.z) && std::isfinite(q.w);
    if (finite && std::fabs(glm::length(q) - 1.0f) < 1e-5f) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << glm::to_string(q) << " is not a unit quaternion";
}

::testing::AssertionResult InDegreeRange(const Vector3& angles) {
    for (int i = 0; i < 3; ++i) {
        // The range test is written positively and then negated, so that NaN fails it. Asking
        // whether the angle is below 0 or at least 360 would let NaN through. 360 itself is out of
        // range and has to be reported as 0.
        if (!(angles[i] >= 0.0f && angles[i] < 360.0f)) {
            return ::testing::AssertionFailure() << glm::to_string(angles) << " leaves [0, 360)";
        }
    }
    return ::testing::AssertionSuccess();
}

// ---- scalars ----

TEST(MathScalar, ApproximatelyIsRelativeWithAFloorNearZero) {
    struct Case {
        float a, b;
        bool expected;
    };
    const float sum = 0.1f + 0.2f;
    // The tolerance grows with the numbers: near one million a gap of 0.5 passes and 2 does not.
    // Near zero a fixed floor takes over, so 0 and 1e-7 match but 0 and 1e-5 do not.
    for (const Case& c : std::vector<Case>{{1.0f, 1.0f + 1e-7f, true},
                                           {sum, 0.3f, true},
                                           {1e6f, 1e6f + 0.5f, true},
                                           {1e6f, 1e6f + 2.0f, false},
                                           {0.0f, 1e-7f, true},
                                           {0.0f, 1e-5f, false},
                                           {1e-4f, 1.5e-4f, false},
                                           {-1.0f, 1.0f, false}}) {
        SCOPED_TRACE(testing::Message() << c.a << " vs " << c.b);
        EXPECT_EQ(Approximately(c.a, c.b), c.expected);
        // Swapping the arguments must not change the answer.
        EXPECT_EQ(Approximately(c.b, c.a), c.expected);
    }
}

TEST(MathScalar, SignClampAndRounding) {
    // Zero counts as positive, with either sign bit, so the result is never 0.
    EXPECT_EQ(Sign(0.0f), 1.0f);
    EXPECT_EQ(Sign(-0.0f), 1.0f);
    EXPECT_EQ(Sign(-2.5f), -1.0f);
    EXPECT_EQ(Sign(3.0f), 1.0f);

    EXPECT_EQ(Clamp(7, 0, 5), 5);
    EXPECT_EQ(Clamp(-1.5f, -1.0f, 1.0f), -1.0f);
    EXPECT_EQ(Clamp01(1.5f), 1.0f);
    // Lerp limits the fraction to 0..1, so 1.5 gives the end value 4. The unclamped form carries
    // on: 2 + 2 * 1.5 = 5.
    EXPECT_EQ(Lerp(2.0f, 4.0f, 1.5f), 4.0f);
    EXPECT_EQ(LerpUnclamped(2.0f, 4.0f, 1.5f), 5.0f);
    EXPECT_EQ(InverseLerp(2.0f, 4.0f, 3.0f), 0.5f);
    // The range may run downwards: (3.5 - 4) / (2 - 4) = 0.25. An empty range gives 0 instead of a
    // division by zero.
    EXPECT_EQ(InverseLerp(4.0f, 2.0f, 3.5f), 0.25f);
    EXPECT_EQ(InverseLerp(2.0f, 2.0f, 3.0f), 0.0f);
    EXPECT_EQ(SmoothStep(0.0f, 10.0f, 0.5f), 5.0f);
    EXPECT_EQ(SmoothStep(0.0f, 10.0f, -1.0f), 0.0f);
    // The third argument is a fraction. At t = 0.25, t * t * (3 - 2t) = 0.0625 * 2.5 = 0.15625,
    // which is 1.5625 of 10.
    EXPECT_NEAR(SmoothStep(0.0f, 10.0f, 0.25f), 1.5625f, 1e-5f);

    // A step longer than the gap lands on the target and does not pass it.
    EXPECT_EQ(MoveTowards(1.0f, 2.0f, 5.0f), 2.0f);
    EXPECT_EQ(MoveTowards(1.0f, -2.0f, 0.5f), 0.5f);

    struct Rounding {
        float value;
        int round, floor, ceil;
    };
    // Halves round to the even neighbour: 2.5 gives 2, 3.5 gives 4 and -2.5 gives -2. Floor goes
    // down and not towards zero, so -0.4 gives -1.
    for (const Rounding& c : std::vector<Rounding>{
             {2.5f, 2, 2, 3}, {3.5f, 4, 3, 4}, {-2.5f, -2, -3, -2}, {-0.4f, 0, -1, 0}, {1.7f, 2, 1, 2}}) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(RoundToInt(c.value), c.round);
        EXPECT_EQ(FloorToInt(c.value), c.floor);
        EXPECT_EQ(CeilToInt(c.value), c.ceil);
    }
}

TEST(MathScalar, RepeatAndPingPongWrapNegativeTimes) {
    struct Case {
        float t, length, repeat, pingPong;
    };
    // Repeat wraps into 0 up to but not including length, also for negative t: -4 with length 3
    // becomes -4 + 6 = 2. PingPong has a period of twice the length: 4 is one past the turning
    // point at 3, so it reads 2. At t = 3 the two differ, Repeat being back at 0 while PingPong is
    // at its peak.
    for (const Case& c : std::vector<Case>{{0.0f, 3.0f, 0.0f, 0.0f},
                                           {7.0f, 3.0f, 1.0f, 1.0f},
                                           {4.0f, 3.0f, 1.0f, 2.0f},
                                           {3.0f, 3.0f, 0.0f, 3.0f},
                                           {6.0f, 3.0f, 0.0f, 0.0f},
                                           {-1.0f, 3.0f, 2.0f, 1.0f},
                                           {-3.0f, 3.0f, 0.0f, 3.0f},
                                           {-4.0f, 3.0f, 2.0f, 2.0f},
                                           {-0.5f, 1.0f, 0.5f, 0.5f},
                                           {-7.25f, 2.0f, 0.75f, 0.75f}}) {
        SCOPED_TRACE(testing::Message() << "t=" << c.t << " length=" << c.length);
        EXPECT_NEAR(Repeat(c.t, c.length), c.repeat, 1e-5f);
        EXPECT_NEAR(PingPong(c.t, c.length), c.pingPong, 1e-5f);
    }
}

TEST(MathScalar, AnglesTakeTheShortWayRound) {
    struct Case {
        float current, target, delta;
    };
    // The difference lies above -180 and up to 180. A half turn therefore comes out as +180 even
    // for a target of -180, and full turns drop out, so -720 to 45 is 45.
    for (const Case& c : std::vector<Case>{{10.0f, 350.0f, -20.0f},
                                           {350.0f, 10.0f, 20.0f},
                                           {0.0f, 180.0f, 180.0f},
                                           {0.0f, -180.0f, 180.0f},
                                           {0.0f, 540.0f, 180.0f},
                                           {-720.0f, 45.0f, 45.0f},
                                           {90.0f, -90.0f, 180.0f},
                                           {30.0f, 30.0f, 0.0f}}) {
        SCOPED_TRACE(testing::Message() << c.current << " -> " << c.target);
        EXPECT_NEAR(DeltaAngle(c.current, c.target), c.delta, 1e-4f);
    }
    // The result is not wrapped: 350 plus half of 20 is 360, not 0. With the fraction held to 1,
    // the next line ends at 370.
    EXPECT_NEAR(LerpAngle(350.0f, 10.0f, 0.5f), 360.0f, 1e-4f);
    EXPECT_NEAR(LerpAngle(350.0f, 10.0f, 2.0f), 370.0f, 1e-4f);
    EXPECT_NEAR(MoveTowardsAngle(350.0f, 10.0f, 5.0f), 355.0f, 1e-4f);
    // When the step covers the whole gap of 20 degrees, the target comes back as it was given, 10
    // and not 370.
    EXPECT_NEAR(MoveTowardsAngle(350.0f, 10.0f, 50.0f), 10.0f, 1e-4f);
}

// ---- SmoothDamp ----

struct DampCase {
    float current, target, velocity, smoothTime, maxSpeed, deltaTime;
};

// An infinite maximum speed means no limit. The rows share one test, so a new row must be able to
// settle within 2000 of its own time steps.
const std::vector<DampCase> kDampCases{
    {0.0f, 10.0f, 0.0f, 0.3f, Infinity, 1.0f / 60.0f},   {5.0f, -3.0f, 0.0f, 1.0f, Infinity, 1.0f / 30.0f},
    {0.0f, 10.0f, 100.0f, 0.3f, Infinity, 1.0f / 60.0f},  // rushing at the target
    {0.0f, 10.0f, -20.0f, 0.3f, Infinity, 1.0f / 60.0f},  // moving away at first
    {0.0f, 10.0f, 0.0f, 0.1f, Infinity, 0.5f},            // frame longer than the smoothing
    {0.0f, 10.0f, 0.0f, 0.0f, Infinity, 1.0f / 60.0f},    // no smoothing at all
    {0.0f, 100.0f, 0.0f, 0.5f, 20.0f, 1.0f / 60.0f},      // speed limited
};

TEST(MathSmoothDamp, ConvergesWithoutPassingTheTarget) {
    for (const DampCase& c : kDampCases) {
        SCOPED_TRACE(testing::Message() << c.current << " -> " << c.target << " v=" << c.velocity
                                        << " smooth=" << c.smoothTime << " dt=" << c.deltaTime);
        float x = c.current;
        float velocity = c.velocity;
        // Tells which side of the target the start is on. Multiplied by it, the distance stays
        // zero or positive until the target is passed: from 0 towards 10 the side is -1, and x = 9
        // gives (-1) * (-1) = 1.
        const float side = Sign(c.current - c.target);
        for (int step = 0; step < 2000; ++step) {
            const float previous = x;
            // The velocity is updated in place and must be carried from one step to the next; it
            // is the only memory the smoothing has.
            x = SmoothDamp(x, c.target, velocity, c.smoothTime, c.maxSpeed, c.deltaTime);
            ASSERT_GE((x - c.target) * side, 0.0f) << "passed the target at step " << step;
            if (c.maxSpeed != Infinity) {
                // The limit applies to each step: at speed 20 and 60 frames a second, at most a
                // third of a unit. The factor 1.001 leaves room for rounding.
                ASSERT_LE(std::fabs(x - previous), c.maxSpeed * c.deltaTime * 1.001f) << "step " << step;
            }
        }
        EXPECT_NEAR(x, c.target, 1e-3f);
        // Being at the target is not enough; leftover velocity would carry the value away again.
        EXPECT_NEAR(velocity, 0.0f, 1e-2f);
    }
}

TEST(MathSmoothDamp, FollowsTheCriticallyDampedSpring) {
    // x(t) = target + (c + (v0 + w c) t) e^(-w t), with c the start offset and w = 2 / smoothTime.
    const float smoothTime = 0.4f;
    const float target = 3.0f;
    const float start = -7.0f;
    const float startVelocity = 5.0f;
    const float dt = 1.0f / 120.0f;
    // The reference is computed in double so that its own rounding does not count against the
    // float result. Here w is 5 and the start offset is -10.
    const double w = 2.0 / smoothTime;
    const double offset = start - target;
    float x = start;
    float velocity = startVelocity;
    for (int step = 1; step <= 240; ++step) {
        x = SmoothDamp(x, target, velocity, smoothTime, Infinity, dt);
        // The run covers two seconds and is compared every quarter second. At t = 0.25 the formula
        // gives 3 + (-10 - 45 * 0.25) * e^-1.25, about -3.09.
        if (step % 30 != 0) continue;
        const double t = step * dt;
        const double expected = target + (offset + (startVelocity + w * offset) * t) * std::exp(-w * t);
        EXPECT_NEAR(x, expected, 1e-3 * std::fabs(offset)) << "t=" << t;
    }
}

TEST(MathSmoothDamp, NoTimeChangesNothing) {
    float velocity = 2.0f;
    // A paused frame has no time to divide by, so both the value and the velocity must come back
    // unchanged.
    EXPECT_EQ(SmoothDamp(1.0f, 5.0f, velocity, 0.3f, Infinity, 0.0f), 1.0f);
    EXPECT_EQ(velocity, 2.0f);
}

TEST(MathSmoothDamp, VectorsStayOnTheLineAndStopAtTheTarget) {
    const Vector3 start(1.0f, 2.0f, 3.0f);
    const Vector3 target(-4.0f, 0.0f, 8.0f);
    // The second time step is longer than the smoothing time of 0.2, where a careless step would
    // overshoot.
    for (const float dt : {1.0f / 60.0f, 0.5f}) {
        SCOPED_TRACE(dt);
        Vector3 position = start;
        Vector3 velocity = Vec3::zero;
        for (int step = 0; step < 600; ++step) {
            position = SmoothDamp(position, target, velocity, 0.2f, 30.0f, dt);
            // The cross product is zero while the position is on the line through start and
            // target. Its length is the distance off the line times the length of that line, here
            // about 7.35.
            ASSERT_LE(Magnitude(Cross(position - start, target - start)), 1e-3f) << "left the line";
            ASSERT_GE(Dot(target - position, target - start), 0.0f) << "passed the target";
            // The limit holds for the length of the vector, not for each axis separately.
            ASSERT_LE(Magnitude(velocity), 30.0f * 1.001f);
        }
        EXPECT_TRUE(Near(position, target, 1e-4f));
    }
}

// ---- vectors ----

TEST(MathVector, NormalizedNeverGivesNaN) {
    EXPECT_EQ(Normalized(Vec3::zero), Vec3::zero);
    // Vectors too short to have a reliable direction become zero. The cut-off lies between this
    // length, 1e-6, and the roughly 3.7e-4 of the last check, which still normalizes to length 1.
    EXPECT_EQ(Normalized(Vector3(1e-6f, 0.0f, 0.0f)), Vec3::zero);
    EXPECT_EQ(Normalized(Vector2(0.0f, 0.0f)), Vec2::zero);
    EXPECT_TRUE(Near(Normalized(Vector3(3.0f, 0.0f, 4.0f)), Vector3(0.6f, 0.0f, 0.8f)));
    EXPECT_NEAR(Magnitude(Normalized(Vector3(1e-4f, 2e-4f, -3e-4f))), 1.0f, 1e-6f);
}

TEST(MathVector, SignedAngleFollowsTheRotationAxis) {
    struct Case {
        Vector3 from, to, axis;
        float signedAngle;
    };
    // Reversing the axis reverses the sign. Lengths do not matter until a vector is too short to
    // have a direction, and then the angle is 0. For exactly opposite vectors no side is nearer,
    // and the expected answer is +180.
    for (const Case& c : std::vector<Case>{
             {Vec3::forward, Vec3::right, Vec3::up, 90.0f},
             {Vec3::forward, Vec3::left, Vec3::up, -90.0f},
             {Vec3::forward, Vec3::down, Vec3::right, 90.0f},
             {Vec3::forward, Vec3::up, Vec3::right, -90.0f},
             {Vec3::right, Vec3::up, Vec3::forward, 90.0f},
             {Vec3::forward, Vector3(1.0f, 0.0f, 1.0f), Vec3::down, -45.0f},
             {Vec3::forward * 3.0f, Vec3::back, Vec3::up, 180.0f},
             {Vec3::forward, Vec3::forward * 2.0f, Vec3::up, 0.0f},
             {Vec3::zero, Vec3::forward, Vec3::up, 0.0f},
             {Vec3::forward * 1e-7f, Vec3::right, Vec3::up, 0.0f},
         }) {
        SCOPED_TRACE(testing::Message() << glm::to_string(c.from) << " -> " << glm::to_string(c.to));
        EXPECT_NEAR(SignedAngle(c.from, c.to, c.axis), c.signedAngle, 1e-4f);
        EXPECT_NEAR(Angle(c.from, c.to), std::fabs(c.signedAngle), 1e-4f);
    }
    // In two dimensions a turn from right to up is positive.
    EXPECT_NEAR(SignedAngle(Vec2::right, Vec2::up), 90.0f, 1e-4f);
    EXPECT_NEAR(SignedAngle(Vec2::up, Vec2::right), -90.0f, 1e-4f);
    EXPECT_NEAR(Angle(Vec2::right, Vector2(-1.0f, 0.0f)), 180.0f, 1e-4f);
}

TEST(MathVector, AngleMatchesTheRotationThatMadeIt) {
    // Includes turns too small for acos of a float dot product to see.
    for (const float degrees : {0.01f, 0.5f, -30.0f, 90.0f, 135.0f, -179.9f}) {
        for (const Vector3& axis : {Vec3::up, Vec3::right, Normalized(Vector3(1.0f, 2.0f, -2.0f))}) {
            SCOPED_TRACE(testing::Message() << degrees << " about " << glm::to_string(axis));
            // The start vector must be at right angles to the axis. One that leans towards the
            // axis moves along a cone, and the angle between its two positions would be smaller
            // than the turn that was made.
            const Vector3 from = Normalized(ProjectOnPlane(Vector3(0.3f, -0.5f, 0.8f), axis));
            const Vector3 to = AngleAxis(degrees, axis) * from;
            // For 0.01 degrees the cosine is about 1 - 1.5e-8, which a float rounds to 1, so an
            // arc cosine would report no turn at all.
            EXPECT_NEAR(SignedAngle(from, to, axis), degrees, 2e-4f);
        }
    }
}

TEST(MathVector, ProjectionsReflectionAndClamping) {
    EXPECT_TRUE(Near(Project(Vector3(1, 2, 3), Vector3(0, 2, 0)), Vector3(0, 2, 0)));
    // A zero vector has no direction to project on, so the projection is zero. For the same reason
    // a zero plane normal leaves the vector as it was, two lines below.
    EXPECT_TRUE(Near(Project(Vector3(1, 2, 3), Vec3::zero), Vec3::zero));
    EXPECT_TRUE(Near(ProjectOnPlane(Vector3(1, 2, 3), Vector3(0, 5, 0)), Vector3(1, 0, 3)));
    EXPECT_TRUE(Near(ProjectOnPlane(Vector3(1, 2, 3), Vec3::zero), Vector3(1, 2, 3)));
    EXPECT_TRUE(Near(Reflect(Vector3(1, -1, 0), Vec3::up), Vector3(1, 1, 0)));
    // The length is 5, so a limit of 2.5 halves the vector. One that is already shorter is not
    // stretched to the limit.
    EXPECT_TRUE(Near(ClampMagnitude(Vector3(3, 4, 0), 2.5f), Vector3(1.5f, 2, 0)));
    EXPECT_TRUE(Near(ClampMagnitude(Vector3(0.3f, 0.4f, 0), 1.0f), Vector3(0.3f, 0.4f, 0)));
    EXPECT_TRUE(Near(MoveTowards(Vec3::zero, Vector3(3, 4, 0), 2.5f), Vector3(1.5f, 2, 0)));
    EXPECT_TRUE(Near(MoveTowards(Vec3::zero, Vector3(3, 4, 0), 6.0f), Vector3(3, 4, 0)));
    // These three work on each component separately, so the result can mix parts of both vectors.
    EXPECT_EQ(Min(Vector3(1, 5, -2), Vector3(3, 0, -1)), Vector3(1, 0, -2));
    EXPECT_EQ(Max(Vector3(1, 5, -2), Vector3(3, 0, -1)), Vector3(3, 5, -1));
    EXPECT_EQ(Scale(Vector3(1, 2, 3), Vector3(2, 0, -1)), Vector3(2, 0, -3));
}

// ---- quaternions ----

TEST(MathPlane, ClosestPointAndSide) {
    // The first argument is the normal, which need not have unit length, and the second is a point
    // on the plane.
    const Plane plane(Vector3(0, 0, 4), Vector3(0, 0, 2));  // z = 2, facing +z
    EXPECT_TRUE(Near(plane.ClosestPointOnPlane(Vector3(1, -3, 7)), Vector3(1, -3, 2)));
    EXPECT_TRUE(Near(plane.ClosestPointOnPlane(Vector3(1, -3, -1)), Vector3(1, -3, 2)));
    EXPECT_TRUE(Near(plane.ClosestPointOnPlane(Vector3(5, 5, 2)), Vector3(5, 5, 2)));
    EXPECT_TRUE(plane.GetSide(Vector3(0, 0, 2.5f)));
    EXPECT_FALSE(plane.GetSide(Vector3(0, 0, 1.5f)));
    // A point on the plane itself is not on the positive side.
    EXPECT_FALSE(plane.GetSide(Vector3(9, 9, 2)));
    const Plane tilted(Vector3(1, 1, 0), Vec3::zero);
    // The point is 2 / sqrt(2) away along (1,1,0) / sqrt(2), so (1,1,0) is taken off (2,0,5),
    // leaving (1,-1,5).
    const Vector3 q = tilted.ClosestPointOnPlane(Vector3(2, 0, 5));
    EXPECT_TRUE(Near(q, Vector3(1, -1, 5)));
    EXPECT_NEAR(tilted.GetDistanceToPoint(q), 0.0f, 1e-5f);
}

TEST(MathQuaternion, EulerAppliesZThenXThenY) {
    struct Case {
        Vector3 euler, vector, expected;
    };
    // For {90, 90, 0} the turn about x leaves right alone and the turn about y then takes it to
    // back. With y first, right would go to back and then on to up, so a wrong order shows.
    for (const Case& c : std::vector<Case>{
             {{0, 90, 0}, Vec3::forward, Vec3::right},
             {{0, -90, 0}, Vec3::forward, Vec3::left},
             {{0, 180, 0}, Vec3::forward, Vec3::back},
             {{90, 0, 0}, Vec3::forward, Vec3::down},
             {{-90, 0, 0}, Vec3::forward, Vec3::up},
             {{0, 0, 90}, Vec3::right, Vec3::up},
             // Pairs of turns, each of which lands elsewhere in the other order.
             {{90, 90, 0}, Vec3::right, Vec3::back},
             {{0, 90, 90}, Vec3::right, Vec3::up},
             {{90, 0, 90}, Vec3::right, Vec3::forward},
             {{90, 90, 90}, Vec3::up, Vec3::forward},
         }) {
        SCOPED_TRACE(glm::to_string(c.euler));
        EXPECT_TRUE(Near(Euler(c.euler) * c.vector, c.expected));
        EXPECT_TRUE(Near(Euler(c.euler.x, c.euler.y, c.euler.z) * c.vector, c.expected));
    }
}

TEST(MathQuaternion, EulerAnglesRoundTrip) {
    // The pitch stays within 90 degrees of level. Beyond that the same rotation has a second set
    // of angles, and comparing the angles one by one would fail although the rotation was right.
    for (const Vector3& angles : std::vector<Vector3>{{0, 0, 0},
                                                      {10, 20, 30},
                                                      {45, 180, 270},
                                                      {300, 359, 1},
                                                      {80, 200, 100},
                                                      {275, 10, 350},
                                                      {89, 45, 45},
                                                      {0, 90, 0},
                                                      {0, 0, 180}}) {
        SCOPED_TRACE(glm::to_string(angles));
        const Vector3 back = EulerAngles(Euler(angles));
        EXPECT_TRUE(InDegreeRange(back));
        // The difference is taken round the circle, since 0 may come back as just under 360.
        for (int i = 0; i < 3; ++i) EXPECT_NEAR(DeltaAngle(back[i], angles[i]), 0.0f, 1e-3f) << "axis " << i;
    }
    EXPECT_TRUE(Near(EulerAngles(Euler(-30, 400, -10)), Vector3(330, 40, 350), 1e-3f));
}

TEST(MathQuaternion, EulerAnglesAtAndNearStraightUpOrDown) {
    for (const float pitch : {90.0f, -90.0f, 270.0f, 89.999f, 90.001f, 269.9995f, 89.99999f}) {
        for (const Vector3& yawRoll :
             {Vector3(0, 0, 0), Vector3(0, 30, 0), Vector3(0, 30, 10), Vector3(0, 250, 300)}) {
            const Quaternion q = Euler(pitch, yawRoll.y, yawRoll.z);
            SCOPED_TRACE(testing::Message()
                         << "pitch " << pitch << " yaw " << yawRoll.y << " roll " << yawRoll.z);
            const Vector3 angles = EulerAngles(q);
            EXPECT_TRUE(InDegreeRange(angles));
            // Only the pitch is compared by itself. Near the pole yaw and roll can trade places,
            // so the test then compares the whole rotation. A pitch of 90.001 is also 89.999 with
            // yaw and roll turned by 180, hence the wider tolerance.
            EXPECT_NEAR(DeltaAngle(angles.x, pitch), 0.0f, 2e-3f);
            EXPECT_TRUE(SameRotation(Euler(angles), q, 2e-3f));
        }
    }
    // Exactly at the pole, where yaw and roll share one axis.
    struct Exact {
        Quaternion q;
        Vector3 angles;
    };
    // Sine and cosine of 45 degrees, half of the 90 degree turn, because quaternions store half
    // angles.
    const float h = std::sqrt(0.5f);
    // Here many pairs of yaw and roll give the same rotation. The rule is that roll is reported as
    // 0 and yaw takes the whole turn.
    for (const Exact& c : std::vector<Exact>{{Quaternion(h, h, 0, 0), {90, 0, 0}},
                                             {Quaternion(0.5f, 0.5f, 0.5f, -0.5f), {90, 90, 0}},
                                             {Quaternion(0.5f, -0.5f, 0.5f, 0.5f), {270, 90, 0}}}) {
        SCOPED_TRACE(glm::to_string(c.q));
        EXPECT_TRUE(Near(EulerAngles(c.q), c.angles, 1e-4f));
    }
}

TEST(MathQuaternion, EulerAnglesRoundTripForAnyRotation) {
    // A fixed seed makes a failure repeatable.
    std::mt19937 random(1234);
    std::normal_distribution<float> gaussian;
    std::uniform_real_distribution<float> degrees(-720.0f, 720.0f);
    std::uniform_real_distribution<float> nearPole(-1e-3f, 1e-3f);
    for (int i = 0; i < 3000; ++i) {
        // Even rounds normalize four Gaussian numbers, which spreads rotations evenly over all
        // directions. Odd rounds alternate between just around +90 and just around -90 degrees of
        // pitch, a region that purely random rotations would seldom reach.
        const Quaternion q = i % 2 == 0 ? Normalize(Quaternion(gaussian(random), gaussian(random),
                                                               gaussian(random), gaussian(random)))
                                        : Euler((i % 4 == 1 ? 90.0f : -90.0f) + nearPole(random),
                                                degrees(random), degrees(random));
        const Vector3 angles = EulerAngles(q);
        ASSERT_TRUE(InDegreeRange(angles)) << glm::to_string(q);
        ASSERT_TRUE(SameRotation(Euler(angles), q)) << "angles " << glm::to_string(angles);
    }
}

TEST(MathQuaternion, LookRotationPointsForwardAndKeepsUpClose) {
    struct Case {
        Vector3 forward, up;
    };
    // The list includes up vectors that are parallel to forward, opposite to it or zero. They give
    // no hint about roll, yet the result must still be a valid rotation that points forward
    // exactly.
    for (const Case& c : std::vector<Case>{{Vec3::forward, Vec3::up},
                                           {Vec3::right, Vec3::up},
                                           {Vector3(1, 1, 1), Vec3::up},
                                           {Vector3(0, -1, 0.001f), Vec3::up},
                                           {Vector3(-2, 0.5f, -3), Vector3(1, 1, 0)},
                                           {Vec3::forward, Vec3::right},
                                           {Vec3::up, Vec3::up},
                                           {Vec3::up * 5.0f, Vec3::up},
                                           {Vec3::down, Vec3::up},
                                           {Vector3(1, 2, 3), Vector3(2, 4, 6)},
                                           {Vec3::forward, Vec3::zero}}) {
        SCOPED_TRACE(testing::Message() << glm::to_string(c.forward) << " up " << glm::to_string(c.up));
        const Quaternion q = LookRotation(c.forward, c.up);
        ASSERT_TRUE(IsRotation(q));
        const Vector3 f = Normalized(c.forward);
        EXPECT_TRUE(Near(q * Vec3::forward, f));
        const Vector3 up = q * Vec3::up;
        EXPECT_NEAR(Dot(up, f), 0.0f, 1e-5f);
        // Closest to the wanted up: in the plane of forward and up, on up's side.
        const Vector3 side = Cross(f, c.up);
        // When forward and up are nearly parallel the plane between them is not defined, so only
        // the checks above apply.
        if (Magnitude(side) > 1e-3f) {
            EXPECT_NEAR(Dot(up, Normalized(side)), 0.0f, 1e-5f);
            EXPECT_GT(Dot(up, c.up), 0.0f);
        }
    }
    // With no direction to look in, the result is no turn.
    EXPECT_EQ(LookRotation(Vec3::zero), Identity());
    EXPECT_TRUE(SameRotation(LookRotation(Vec3::right), Euler(0, 90, 0)));
    EXPECT_TRUE(SameRotation(LookRotation(Vec3::down), Euler(90, 0, 0)));
}

TEST(MathQuaternion, FromToRotationIsTheShortestTurn) {
    struct Case {
        Vector3 from, to;
    };
    // For exactly opposite vectors there is no single shortest turn, since any axis at right
    // angles will do. The checks therefore leave the axis open and look only at where the vector
    // lands and how far it turned.
    for (const Case& c : std::vector<Case>{{Vec3::forward, Vec3::right},
                                           {Vec3::forward, Vec3::back},
                                           {Vec3::up, Vec3::down * 3.0f},
                                           {Vector3(1, 2, 3), Vector3(-1, -2, -3)},
                                           {Vector3(1, 0, 0), Vector3(-1, 1e-4f, 0)},
                                           {Vector3(1, 2, 3), Vector3(1, 2, 3.0001f)},
                                           {Vector3(0.2f, -0.7f, 0.1f), Vector3(-3, 1, 2)}}) {
        SCOPED_TRACE(testing::Message() << glm::to_string(c.from) << " -> " << glm::to_string(c.to));
        const Quaternion q = FromToRotation(c.from, c.to);
        ASSERT_TRUE(IsRotation(q));
        EXPECT_TRUE(Near(q * Normalized(c.from), Normalized(c.to)));
        // This is what makes the turn shortest: an added spin about the target direction would
        // also land correctly but would give a larger angle.
        EXPECT_NEAR(Angle(Identity(), q), Angle(c.from, c.to), 1e-3f);
    }
    EXPECT_EQ(FromToRotation(Vec3::zero, Vec3::up), Identity());
}

TEST(MathQuaternion, AngleBetweenRotations) {
    // The axis is not of unit length, and the 30 degrees measured below show that its length has
    // no effect.
    const Quaternion q = AngleAxis(30.0f, Vector3(1, 2, 3));
    EXPECT_NEAR(Angle(q, q), 0.0f, 1e-4f);
    EXPECT_NEAR(Angle(q, -q), 0.0f, 1e-4f);
    EXPECT_NEAR(Angle(Identity(), q), 30.0f, 1e-4f);
    EXPECT_NEAR(Angle(q, Identity()), 30.0f, 1e-4f);
    // The angle between rotations is at most 180, so 270 one way counts as 90 the other.
    EXPECT_NEAR(Angle(Identity(), AngleAxis(270.0f, Vec3::up)), 90.0f, 1e-4f);
    EXPECT_NEAR(Angle(Identity(), AngleAxis(0.01f, Vec3::up)), 0.01f, 1e-4f);
    // A zero axis gives no turn, whatever the angle.
    EXPECT_EQ(AngleAxis(45.0f, Vec3::zero), Identity());
}

TEST(MathQuaternion, InterpolationTakesTheShortWay) {
    const Quaternion a = Euler(0, 10, 0);
    const Quaternion b = Euler(0, 110, 0);
    EXPECT_TRUE(SameRotation(Slerp(a, b, 0.5f), Euler(0, 60, 0)));
    // Negating b leaves its rotation the same but puts it on the far side of the quaternion
    // sphere. Without a sign check the path would take the long way round.
    EXPECT_TRUE(SameRotation(Slerp(a, -b, 0.5f), Euler(0, 60, 0)));
    EXPECT_TRUE(SameRotation(Slerp(a, b, 2.0f), b));
    // Extrapolation continues at the same rate: 10 + 2 * 100 = 210 degrees, where the clamped form
    // stops at b.
    EXPECT_TRUE(SameRotation(SlerpUnclamped(a, b, 2.0f), Euler(0, 210, 0)));
    // Equal ends have no angle between them, where a plain slerp formula would divide by the sine
    // of zero.
    EXPECT_TRUE(SameRotation(Slerp(a, a, 0.3f), a));
    EXPECT_TRUE(SameRotation(Lerp(a, -b, 0.5f), Euler(0, 60, 0)));
    // A straight line between two unit quaternions runs inside the sphere, so the result has to be
    // scaled back to unit length.
    EXPECT_TRUE(IsRotation(Lerp(a, b, 0.3f)));
    EXPECT_TRUE(SameRotation(Lerp(a, b, -1.0f), a));
    // Turning 340 degrees one way is 20 the other.
    EXPECT_TRUE(SameRotation(Slerp(Euler(0, 350, 0), Euler(0, 10, 0), 0.5f), Identity()));
}

TEST(MathQuaternion, RotateTowardsStepsAndStops) {
    const Quaternion from = Identity();
    const Quaternion to = AngleAxis(90.0f, Vec3::right);
    EXPECT_TRUE(SameRotation(RotateTowards(from, to, 30.0f), AngleAxis(30.0f, Vec3::right)));
    EXPECT_TRUE(SameRotation(RotateTowards(from, to, 200.0f), to));
    EXPECT_TRUE(SameRotation(RotateTowards(from, to, 0.0f), from));
    Quaternion current = from;
    // Nine steps of 10 degrees reach the target, and the tenth must stay there.
    for (int i = 0; i < 10; ++i) current = RotateTowards(current, to, 10.0f);
    EXPECT_TRUE(SameRotation(current, to));
}

TEST(MathQuaternion, InverseAndNormalize) {
    const Quaternion q = Euler(20, -40, 75);
    EXPECT_TRUE(SameRotation(q * Inverse(q), Identity()));
    EXPECT_TRUE(Near(Inverse(q) * (q * Vector3(1, 2, 3)), Vector3(1, 2, 3)));
    // A zero quaternion has no direction to scale, so it becomes the identity and not NaN.
    EXPECT_EQ(Normalize(Quaternion(0, 0, 0, 0)), Identity());
    EXPECT_TRUE(SameRotation(Normalize(q * 3.0f), q));
    EXPECT_NEAR(Dot(q, q), 1.0f, 1e-6f);
}

TEST(MathMatrix, TrsScalesThenRotatesThenTranslates) {
    const Matrix4x4 m = TRS(Vector3(10, 0, 0), Euler(0, 90, 0), Vector3(2, 1, 1));
    // Right is scaled to (2,0,0), turned to (0,0,-2) and then moved to (10,0,-2). Another order
    // would land elsewhere.
    EXPECT_TRUE(Near(MultiplyPoint(m, Vec3::right), Vector3(10, 0, -2)));
    EXPECT_TRUE(Near(MultiplyPoint(m, Vec3::forward), Vector3(11, 0, 0)));
    // Vectors skip the translation; the same input as a point gives (11,0,0).
    EXPECT_TRUE(Near(MultiplyVector(m, Vec3::forward), Vector3(1, 0, 0)));
    EXPECT_TRUE(
        Near(MultiplyPoint(TRS(Vec3::zero, Identity(), Vec3::one), Vector3(4, 5, 6)), Vector3(4, 5, 6)));
}

// ---- colours ----

TEST(MathColor, HexParsingAndPrinting) {
    // Six digits leave alpha at 1. Hex 80 is 128, so green is 128/255, slightly more than a half.
    EXPECT_EQ(Color::FromHex("#FF8000"), Color(1.0f, 128.0f / 255.0f, 0.0f, 1.0f));
    EXPECT_EQ(Color::FromHex("#11223344"), Color(17 / 255.0f, 34 / 255.0f, 51 / 255.0f, 68 / 255.0f));
    EXPECT_EQ(Color::FromHex("#ffFFff"), Color::white);
    EXPECT_EQ(Color::FromHex("#00000000"), Color::clear);
    EXPECT_EQ(Color::FromHex("#A1b2C3d4").ToHex(), "#A1B2C3D4");
    EXPECT_EQ(Color::red.ToHex(), "#FF0000FF");
    // Channels are limited when printed: 2 becomes FF, -1 becomes 00, and NaN becomes 00 as well.
    // 0.5 * 255 = 127.5 rounds up to 128, which is 80.
    EXPECT_EQ(Color(2.0f, -1.0f, 0.5f, std::nanf("")).ToHex(), "#FF008000");

    // Only a leading # and exactly six or eight hex digits are accepted; a space at either place
    // counts as an error and is not trimmed.
    for (const char* bad : {"", "#", "FF0000", "#FF00", "#FF0000F", "#FF0000FF0", "#GG0000", "# FF0000",
                            "#ff00zz", "#FF0000 ", "0xFF0000"}) {
        SCOPED_TRACE(bad);
        EXPECT_THROW(Color::FromHex(bad), std::invalid_argument);
    }
}

TEST(MathColor, ArithmeticAndInterpolation) {
    EXPECT_EQ(Color::grey, Color::gray);
    // Alpha is scaled with the other channels, so its default of 1 becomes 2. Arithmetic does not
    // limit channels to 0..1.
    EXPECT_EQ(Color(1, 2, 3) * 2.0f, Color(2, 4, 6, 2));
    EXPECT_EQ(0.5f * Color(1, 2, 3, 4), Color(0.5f, 1, 1.5f, 2));
    EXPECT_EQ(Color(1, 2, 3, 4) * Color(2, 0, 1, 0.5f), Color(2, 0, 3, 2));
    EXPECT_EQ(Color(1, 2, 3, 4) + Color(1, 1, 1, 1) - Color(0, 0, 0, 2), Color(2, 3, 4, 3));
    EXPECT_EQ(Lerp(Color::black, Color::white, 0.5f), Color(0.5f, 0.5f, 0.5f, 1));
    EXPECT_EQ(Lerp(Color::black, Color::white, 3.0f), Color::white);
    EXPECT_EQ(LerpUnclamped(Color::clear, Color::red, 2.0f), Color(2, 0, 0, 2));
    EXPECT_EQ(Color::FromVector4(Color(0.1f, 0.2f, 0.3f, 0.4f).ToVector4()), Color(0.1f, 0.2f, 0.3f, 0.4f));
    EXPECT_EQ(Color().a, 1.0f);
}

// ---- curves ----

// Hand-checked Hermite values: at t=0.5, s=0.25 over a span of 2 gives
// 0.84375*0 + 0.140625*2*2 + 0.15625*1 - 0.046875*2*(-1) = 0.8125; at t=2.5, s=0.5 over a span of 1
// gives 0.5*1 + 0.125*4 + 0.5*5 - 0.125*0 = 3.5. The middle key's in and out slopes differ on purpose.
class MathCurve : public ::testing::Test {
  protected:
    // A key is time, value, in slope and out slope. The keys are given out of order on purpose, so
    // the constructor has to sort them by time.
    AnimationCurve curve{{{3.0f, 5.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 0.0f, 2.0f}, {2.0f, 1.0f, -1.0f, 4.0f}}};
};

TEST_F(MathCurve, EvaluatesKeysSpansAndBeyond) {
    ASSERT_EQ(curve.keys.size(), 3u);
    EXPECT_EQ(curve.keys.front().time, 0.0f);
    EXPECT_EQ(curve.keys.back().time, 3.0f);
    struct Case {
        float time, value;
    };
    // Outside the keys the curve holds its end values: 0 before the first and 5 after the last.
    for (const Case& c : std::vector<Case>{{0.0f, 0.0f},
                                           {2.0f, 1.0f},
                                           {3.0f, 5.0f},
                                           {0.5f, 0.8125f},
                                           {2.5f, 3.5f},
                                           {-1.0f, 0.0f},
                                           {10.0f, 5.0f}}) {
        SCOPED_TRACE(c.time);
        EXPECT_NEAR(curve.Evaluate(c.time), c.value, 1e-5f);
    }
}

TEST_F(MathCurve, AddKeyKeepsOrderAndRefusesATakenTime) {
    // The return value is the index where the key ended up: 1.0 goes between 0 and 2, so it is 1.
    // Adding -1.0 then shifts the others up, which is why 9.0 lands at 5.
    EXPECT_EQ(curve.AddKey(1.0f, 7.0f), 1);
    EXPECT_EQ(curve.AddKey(-1.0f, 2.0f), 0);
    EXPECT_EQ(curve.AddKey(9.0f, 2.0f), 5);
    // A taken time gives -1 and leaves the old key alone, so the curve still reads 1 there and not
    // 100.
    EXPECT_EQ(curve.AddKey(2.0f, 100.0f), -1);
    ASSERT_EQ(curve.keys.size(), 6u);
    for (size_t i = 1; i < curve.keys.size(); ++i) EXPECT_LT(curve.keys[i - 1].time, curve.keys[i].time);
    EXPECT_EQ(curve.Evaluate(1.0f), 7.0f);
    EXPECT_EQ(curve.Evaluate(2.0f), 1.0f);
}

TEST(MathCurveShapes, FactoriesAndDegenerateCurves) {
    EXPECT_EQ(AnimationCurve().Evaluate(1.0f), 0.0f);
    // With one key there is no span to interpolate, so its slopes of 3 play no part and the value
    // is 4 on both sides.
    const AnimationCurve single({{1.0f, 4.0f, 3.0f, 3.0f}});
    EXPECT_EQ(single.Evaluate(-5.0f), 4.0f);
    EXPECT_EQ(single.Evaluate(5.0f), 4.0f);

    // The slope is (-2 - 2) / (3 - 1) = -2, which the expected value in the loop spells out.
    const AnimationCurve line = AnimationCurve::Linear(1.0f, 2.0f, 3.0f, -2.0f);
    for (const float t : {1.0f, 1.3f, 2.0f, 2.9f, 3.0f})
        EXPECT_NEAR(line.Evaluate(t), 2.0f - 2.0f * (t - 1.0f), 1e-5f);

    const AnimationCurve ease = AnimationCurve::EaseInOut(0.0f, 0.0f, 2.0f, 10.0f);
    EXPECT_NEAR(ease.Evaluate(1.0f), 5.0f, 1e-5f);
    // At a hundredth of the way the ease gives about 0.003, where a straight line would already be
    // at 0.1.
    EXPECT_LT(ease.Evaluate(0.02f), 0.01f);  // flat start: grows with the square of the time
    EXPECT_GT(ease.Evaluate(1.98f), 9.99f);
    EXPECT_EQ(AnimationCurve::Constant(0.0f, 1.0f, 3.0f).Evaluate(0.4f), 3.0f);

    // Equal start and end times leave no span to divide by, so all three factories refuse them.
    EXPECT_THROW(AnimationCurve::Linear(1.0f, 0.0f, 1.0f, 1.0f), std::invalid_argument);
    EXPECT_THROW(AnimationCurve::EaseInOut(2.0f, 0.0f, 2.0f, 1.0f), std::invalid_argument);
    EXPECT_THROW(AnimationCurve::Constant(0.0f, 0.0f, 1.0f), std::invalid_argument);

    // An infinite slope turns the span into a step: the first value holds until the next key's
    // time, and the new one applies from exactly that time.
    const AnimationCurve step({{0.0f, 1.0f, 0.0f, Infinity}, {1.0f, 2.0f, 0.0f, 0.0f}});
    EXPECT_EQ(step.Evaluate(0.99f), 1.0f);
    EXPECT_EQ(step.Evaluate(1.0f), 2.0f);
}

// ---- geometry ----

TEST(MathGeometry, RayAndPlane) {
    // The direction is scaled to unit length, so distances along the ray are in world units: 2
    // down from height 5 is 3.
    const Ray ray(Vector3(0, 5, 0), Vector3(0, -2, 0));
    EXPECT_TRUE(Near(ray.direction, Vec3::down));
    EXPECT_TRUE(Near(ray.GetPoint(2.0f), Vector3(0, 3, 0)));

    // Any point at height 1 describes the same plane; the 7 and -2 have no effect.
    const Plane ground(Vector3(0, 3, 0), Vector3(7, 1, -2));
    EXPECT_TRUE(Near(ground.normal, Vec3::up));
    EXPECT_NEAR(ground.GetDistanceToPoint(Vector3(4, 4, 4)), 3.0f, 1e-5f);
    EXPECT_NEAR(ground.GetDistanceToPoint(Vector3(0, -1, 0)), -2.0f, 1e-5f);

    struct Case {
        Ray ray;
        bool hit;
        float enter;
    };
    // The distance is measured along the ray, so the slanted one needs 4 * sqrt(2) to drop 4. A
    // plane behind the ray is a miss but still reports its negative distance, and a parallel ray
    // reports 0.
    for (const Case& c :
         std::vector<Case>{{Ray(Vector3(0, 5, 0), Vec3::down), true, 4.0f},
                           {Ray(Vector3(0, -3, 0), Vec3::up), true, 4.0f},
                           {Ray(Vector3(0, 5, 0), Vector3(1, -1, 0)), true, 4.0f * std::sqrt(2.0f)},
                           {Ray(Vector3(0, 5, 0), Vec3::up), false, -4.0f},
                           {Ray(Vector3(0, 5, 0), Vec3::right), false, 0.0f}}) {
        SCOPED_TRACE(glm::to_string(c.ray.direction));
        // Starts at a value no case expects, so a miss that left it unwritten would be noticed.
        float enter = 123.0f;
        EXPECT_EQ(ground.Raycast(c.ray, enter), c.hit);
        EXPECT_NEAR(enter, c.enter, 1e-4f);
    }
}

TEST(MathGeometry, BoundsContainGrowAndMeasure) {
    // The arguments are centre and full size, so half the size on either side gives a range from
    // (0,-1,-2) to (2,3,4).
    Bounds box(Vector3(1, 1, 1), Vector3(2, 4, 6));
    EXPECT_EQ(box.min(), Vector3(0, -1, -2));
    EXPECT_EQ(box.max(), Vector3(2, 3, 4));
    EXPECT_EQ(box.size(), Vector3(2, 4, 6));
    // A corner counts as inside, so the faces belong to the box.
    EXPECT_TRUE(box.Contains(Vector3(2, 3, 4)));
    EXPECT_TRUE(box.Contains(Vector3(1, 0, 0)));
    EXPECT_FALSE(box.Contains(Vector3(2.01f, 0, 0)));

    EXPECT_TRUE(box.Intersects(Bounds(Vector3(3, 1, 1), Vector3(2, 2, 2))));  // touching faces
    EXPECT_FALSE(box.Intersects(Bounds(Vector3(3.5f, 1, 1), Vector3(2, 2, 2))));
    EXPECT_TRUE(box.Intersects(Bounds(Vector3(1, 1, 1), Vector3(0.1f, 0.1f, 0.1f))));

    EXPECT_EQ(box.ClosestPoint(Vector3(1, 0, 0)), Vector3(1, 0, 0));
    // Each axis is limited separately: x from 5 to 2 and y from -3 to -1. The squared distance is
    // then 9 + 4 = 13.
    EXPECT_EQ(box.ClosestPoint(Vector3(5, -3, 1)), Vector3(2, -1, 1));
    EXPECT_NEAR(box.SqrDistance(Vector3(5, -3, 1)), 13.0f, 1e-5f);
    EXPECT_EQ(box.SqrDistance(Vector3(1, 1, 1)), 0.0f);

    // The box changes from here on, so the checks that need its first size must stay above this
    // line.
    box.Encapsulate(Vector3(-4, 0, 0));
    EXPECT_EQ(box.min(), Vector3(-4, -1, -2));
    EXPECT_EQ(box.max(), Vector3(2, 3, 4));
    // The added box spans 9 to 11 in y, so only the upper y limit grows.
    box.Encapsulate(Bounds(Vector3(0, 10, 0), Vector3(2, 2, 2)));
    EXPECT_EQ(box.min(), Vector3(-4, -1, -2));
    EXPECT_EQ(box.max(), Vector3(2, 11, 4));

    Bounds fromCorners;
    fromCorners.SetMinMax(Vector3(-1, -2, -3), Vector3(1, 2, 3));
    EXPECT_EQ(fromCorners.center, Vec3::zero);
    EXPECT_EQ(fromCorners.extents, Vector3(1, 2, 3));
}

TEST(MathGeometry, RectEdgesAndOverlap) {
    // The arguments are the corner, width and height, while MinMaxRect takes two corners.
    const Rect rect(1, 2, 4, 6);
    EXPECT_EQ(rect, Rect::MinMaxRect(1, 2, 5, 8));
    EXPECT_EQ(rect.xMax(), 5.0f);
    EXPECT_EQ(rect.yMax(), 8.0f);
    EXPECT_EQ(rect.center(), Vector2(3, 5));
    EXPECT_EQ(rect.size(), Vector2(4, 6));
    EXPECT_EQ(rect.position(), Vector2(1, 2));

    // The lower edges belong to the rectangle and the upper ones do not, so a point on the border
    // between two adjoining rectangles is in just one of them.
    EXPECT_TRUE(rect.Contains(Vector2(1, 2)));
    EXPECT_TRUE(rect.Contains(Vector2(4.99f, 7.99f)));
    EXPECT_FALSE(rect.Contains(Vector2(5, 3)));
    EXPECT_FALSE(rect.Contains(Vector2(0.99f, 3)));

    EXPECT_TRUE(rect.Overlaps(Rect(4, 7, 10, 10)));
    // This differs from Bounds, where touching counts as intersecting.
    EXPECT_FALSE(rect.Overlaps(Rect(5, 2, 1, 1)));  // shares only an edge
    EXPECT_TRUE(rect.Overlaps(Rect(2, 3, 1, 1)));   // inside
    EXPECT_FALSE(rect.Overlaps(Rect(-3, 2, 2, 6)));
}

}  // namespace
}  // namespace engine
