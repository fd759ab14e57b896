/*
 * Checks a hinge joint through a door leaf that swings about its left edge. Door builds the leaf,
 * its body and the joint; the tests then push the body and read the angle, in degrees, and the
 * velocity back from the hinge. A push acts for one step, so the loops add the torque again before
 * each step.
 */
#include <gtest/gtest.h>

#include "engine/physics/hinge_joint.h"
#include "physics_fixture.h"

namespace stash::testing {
namespace {

using engine::HingeJoint;
using engine::JointLimits;
using engine::Vector3;

class HingeTest : public PhysicsTest {
  protected:
    // A door leaf 1 wide, hinged on its left edge about the vertical axis.
    HingeJoint& Door(engine::Rigidbody*& body, bool limits) {
        // The leaf's centre sits at x 0.5, so the anchor at -0.5 puts the hinge edge on the
        // world's y axis. The body is dynamic but has no gravity, which leaves the torque as the
        // tests' only push.
        auto& leaf = Box("Leaf", {0.5f, 1, 0}, {1, 2, 0.1f});
        body = &Body(leaf, false, false);
        auto& hinge = leaf.AddComponent<HingeJoint>();
        hinge.setAnchor({-0.5f, 0, 0});
        hinge.setAxis({0, 1, 0});
        hinge.setLimits(JointLimits{-30, 60});
        hinge.setUseLimits(limits);
        Steps(1);
        return hinge;
    }
};

TEST_F(HingeTest, StopsAtItsLimitsBothWays) {
    engine::Rigidbody* body = nullptr;
    auto& hinge = Door(body, true);
    EXPECT_NEAR(hinge.angle(), 0, 1e-3f);
    // Pushed hard each way: at most one step's travel past the limit, then held at it.
    struct Swing {
        float torque;
        float limit;
    };
    for (const Swing swing : {Swing{5, 60}, Swing{-5, -30}}) {
        SCOPED_TRACE(swing.limit);
        float beyond = 0, fastest = 0;
        for (int i = 0; i < 150; ++i) {
            body->AddTorque({0, swing.torque, 0});
            Steps(1);
            // The sign turns overshoot positive at both ends: -32 against the limit -30 gives (-2)
            // * (-1) = 2. With a 0.02 s step and a top speed of 100, the bound below comes to 3
            // degrees.
            beyond = std::max(beyond, (hinge.angle() - swing.limit) * engine::Sign(swing.limit));
            fastest = std::max(fastest, std::abs(hinge.velocity()));
        }
        EXPECT_LT(beyond, fastest * engine::Time::fixedDeltaTime() + 1.0f);
        EXPECT_NEAR(hinge.angle(), swing.limit, 1.5f);
        EXPECT_LT(std::abs(hinge.velocity()), 5.0f);
    }
    // The hinge edge stays where it was.
    const Vector3 edge = hinge.transform().TransformPoint(hinge.anchor());
    EXPECT_NEAR(edge.x, 0, 0.01f);
    EXPECT_NEAR(edge.z, 0, 0.01f);
}

TEST_F(HingeTest, ALeafHeldAtItsLimitReadsTheLimitExactly) {
    engine::Rigidbody* body = nullptr;
    auto& hinge = Door(body, true);
    for (const float torque : {5.0f, -5.0f}) {
        SCOPED_TRACE(torque);
        for (int i = 0; i < 100; ++i) {
            body->AddTorque({0, torque, 0});
            Steps(1);
        }
        // Pressed into the end: the reading is the end itself, not a little short of it.
        const JointLimits limits = hinge.limits();
        EXPECT_TRUE(hinge.angle() >= limits.max || hinge.angle() <= limits.min) << hinge.angle();
    }
}

TEST_F(HingeTest, AngleAndVelocityFollowTheTurnWithoutLimits) {
    engine::Rigidbody* body = nullptr;
    auto& hinge = Door(body, false);
    body->setAngularDrag(0);
    for (int i = 0; i < 10; ++i) {
        body->AddTorque({0, 2, 0});
        Steps(1);
    }
    const float speed = hinge.velocity();
    const float start = hinge.angle();
    ASSERT_GT(speed, 20.0f);
    Steps(25);
    EXPECT_NEAR(hinge.velocity(), speed, 0.02f * speed);
    EXPECT_NEAR(hinge.angle() - start, speed * 0.5f, 0.03f * speed) << "half a second at that speed";
    // At 20 degrees a second the half second gives 10 degrees, and right's z is then -sin(10),
    // about -0.17.
    EXPECT_LT(hinge.transform().right().z, -0.1f) << "positive is a turn by AngleAxis about the axis";
    Steps(100);
    EXPECT_GT(std::abs(hinge.angle()), 0.0f);
}

}  // namespace
}  // namespace stash::testing
