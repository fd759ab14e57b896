/*
 * Steps rigid bodies through the simulation in slices of 0.02 s and compares their pose, velocity,
 * sleep state and saved form with values worked out by hand. Each test builds its objects, changes
 * the body between calls to Steps, and reads the outcome back from the transform or the body. How
 * many steps run between a change and a check therefore decides the expected number. Gravity is
 * set through static calls on Physics and not per body, so a test that changes it affects whatever
 * is stepped next.
 */
#include <gtest/gtest.h>

#include "engine/data/document.h"
#include "physics_fixture.h"

namespace stash::testing {
namespace {

using engine::ForceMode;
using engine::Physics;
using engine::Rigidbody;
using engine::Vector3;

class BodyTest : public PhysicsTest {};

// The floor's top face is at y = 0 and the crate is 1 high, so it rests with its centre at 0.5.
// Falling the 2.5 units takes about 0.7 s, or 36 steps; the rest of the 150 lets it settle.
TEST_F(BodyTest, DroppedBodyComesToRestOnABox) {
    Box("Floor", {0, -0.5f, 0}, {10, 1, 10});
    auto& ball = Box("Crate", {0, 3, 0}, {1, 1, 1});
    auto& rb = Body(ball);
    Steps(150);
    EXPECT_NEAR(ball.transform().position().y, 0.5f, 0.03f) << "resting on the floor's top face";
    EXPECT_NEAR(ball.transform().position().x, 0.0f, 0.01f);
    EXPECT_LT(engine::Magnitude(rb.velocity()), 0.05f);
}

// Ten steps are 0.2 s, so the speed reaches -1.962 under the default gravity and -4.962 after ten
// more at -15. The first check needs the default to be in force when the test starts.
TEST_F(BodyTest, GravityIsSettableAndTakesEffectAtOnce) {
    auto& o = Sphere("Ball", {0, 100, 0}, 0.5f);
    auto& rb = Body(o);
    EXPECT_EQ(Physics::gravity(), Vector3(0, -9.81f, 0));
    Steps(10);
    EXPECT_NEAR(rb.velocity().y, -9.81f * 0.2f, 1e-3f);
    Physics::setGravity({0, -15, 0});
    EXPECT_EQ(Physics::gravity(), Vector3(0, -15, 0));
    Steps(10);
    EXPECT_NEAR(rb.velocity().y, -9.81f * 0.2f - 15 * 0.2f, 1e-3f);
    // With gravity off the body keeps the speed it had; it is not stopped.
    rb.setUseGravity(false);
    const float before = rb.velocity().y;
    Steps(5);
    EXPECT_NEAR(rb.velocity().y, before, 1e-4f);
}

// Twenty steps bring the ball to about -3.9. The last check tells a fresh start from a resumed
// fall: from rest, one step gives -0.196, while a remembered speed would give about -4.1.
TEST_F(BodyTest, KinematicToggleFreezesAFallingBodyAndReleasesItAtRest) {
    auto& o = Sphere("Ball", {0, 50, 0}, 0.5f);
    auto& rb = Body(o);
    Steps(20);
    ASSERT_LT(rb.velocity().y, -3.0f);
    rb.setIsKinematic(true);
    const float frozenAt = o.transform().position().y;
    Steps(20);
    EXPECT_FLOAT_EQ(o.transform().position().y, frozenAt);
    EXPECT_NEAR(engine::Magnitude(rb.velocity()), 0.0f, 1e-5f);
    rb.setIsKinematic(false);
    Steps(1);
    EXPECT_NEAR(rb.velocity().y, -9.81f * 0.02f, 1e-3f) << "starts again from rest";
}

TEST_F(BodyTest, ForceModesTable) {
    struct Case {
        ForceMode mode;
        Vector3 input;
        Vector3 expected;  // velocity after one step, mass 2, no gravity
    };
    // Only Force and Impulse divide by the mass, and only Force and Acceleration scale with the
    // step. An input of 10 on mass 2 thus gives 0.1, 0.2, 5 and 10 in table order.
    const Case cases[] = {
        {ForceMode::Force, {10, 0, 0}, {10 / 2.0f * 0.02f, 0, 0}},
        {ForceMode::Acceleration, {10, 0, 0}, {10 * 0.02f, 0, 0}},
        {ForceMode::Impulse, {10, 0, 0}, {5, 0, 0}},
        {ForceMode::VelocityChange, {10, 0, 0}, {10, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(engine::EnumToString(c.mode));
        // A scene per case keeps the ball of the previous case from sharing the origin with the
        // new one.
        engine::SceneManager::CreateScene("forces");
        auto& o = Sphere("Ball", {0, 0, 0}, 0.5f);
        auto& rb = Body(o, false, false);
        rb.setMass(2);
        // A new body enters the simulation at the next step, so one step runs first and the force
        // then acts on a body already being simulated.
        Steps(1);
        rb.AddForce(c.input, c.mode);
        Steps(1);
        EXPECT_NEAR(rb.velocity().x, c.expected.x, 1e-4f);
        Steps(1);
        EXPECT_NEAR(rb.velocity().x, c.expected.x, 1e-4f) << "a force lasts one step";
    }
}

TEST_F(BodyTest, PoseIsWrittenToANodeUnderAParentAndCodeTeleports) {
    auto& parent = Make("Parent");
    parent.transform().setPosition({5, 0, 0});
    parent.transform().setRotation(engine::Euler(0, 90, 0));
    auto& child = engine::GameObject::Create("Child", parent.transform());
    child.transform().setPosition({5, 10, 0});
    child.AddComponent<engine::SphereCollider>();
    auto& rb = Body(child);
    Steps(10);
    // The closed form gives 0.196. Updating velocity before position, the order the teleport check
    // below assumes, gives 9.81 * 0.0004 * 55 = 0.216 over ten steps, so the 0.02 tolerance is
    // nearly used up by the integration alone.
    const float fallen = 0.5f * 9.81f * 0.2f * 0.2f;
    EXPECT_NEAR(child.transform().position().y, 10 - fallen, 0.02f);
    EXPECT_NEAR(child.transform().position().x, 5, 1e-4f);
    // The parent sits at height 0 and turns only about y, so local and world height agree.
    EXPECT_NEAR(child.transform().localPosition().y, 10 - fallen, 0.02f)
        << "local pose follows through the parent";

    // Saved before the teleport, since the expected height needs it: one more step of gravity is
    // added to it, then that speed moves the body for 0.02 s, from 30 to about 29.957.
    const Vector3 v = rb.velocity();
    child.transform().setPosition({20, 30, 0});
    Steps(1);
    EXPECT_NEAR(child.transform().position().x, 20, 1e-4f);
    EXPECT_NEAR(child.transform().position().y, 30 + (v.y - 9.81f * 0.02f) * 0.02f, 0.01f) << "velocity kept";
}

TEST_F(BodyTest, VelocityIsZeroAfterReactivation) {
    auto& o = Sphere("Ball", {0, 0, 0}, 0.5f);
    auto& rb = Body(o, false, false);
    rb.setVelocity({3, 0, 0});
    Steps(2);
    EXPECT_NEAR(rb.velocity().x, 3, 1e-4f);
    o.SetActive(false);
    Steps(2);
    o.SetActive(true);
    // Read before a step runs, so reactivation itself must clear the speed. Had the 3 units/s
    // survived, the three steps below would move the ball by 0.18.
    EXPECT_EQ(rb.velocity(), Vector3(0));
    const float x = o.transform().position().x;
    Steps(3);
    EXPECT_NEAR(o.transform().position().x, x, 1e-5f);
}

TEST_F(BodyTest, KinematicBodyFollowsAnAnimatedParentAndPushesWithItsVelocity) {
    // A kinematic paddle under a moving parent sweeps into a resting ball.
    auto& rig = Make("Rig");
    auto& paddle = engine::GameObject::Create("Paddle", rig.transform());
    paddle.AddComponent<engine::BoxCollider>().setSize({0.5f, 2, 2});
    auto& paddleBody = Body(paddle, true);
    auto& ball = Sphere("Ball", {2, 0, 0}, 0.5f);
    auto& ballBody = Body(ball, false, false);
    auto& rec = Recorder(ball);
    // The paddle's face starts at x = 0.25 and the ball's near side at 1.5, so the gap of 1.25
    // closes in about 32 steps. The cap of 40 ends the loop if they miss, and the assertion after
    // it reports that.
    for (int i = 0; i < 40 && rec.collisions.empty(); ++i) {
        rig.transform().setPosition(rig.transform().position() + Vector3(0.04f, 0, 0));  // 2 units/s
        Steps(1);
    }
    ASSERT_FALSE(rec.collisions.empty());
    EXPECT_NEAR(paddleBody.velocity().x, 2.0f, 0.05f) << "inferred from the node's motion";
    EXPECT_NEAR(paddle.transform().position().x, rig.transform().position().x, 1e-5f);
    EXPECT_NEAR(rec.collisions.front().relativeVelocity.x, 2.0f, 0.1f);
    Steps(2);
    EXPECT_GT(ballBody.velocity().x, 1.5f) << "the paddle's velocity reached the contact";
}

TEST_F(BodyTest, ConstraintsFreezeAxes) {
    auto& o = Sphere("Ball", {0, 0, 0}, 0.5f);
    auto& rb = Body(o);
    // The frozen axis must hold against both gravity and the 5 units/s set below, while x stays
    // free and covers 1 * 0.2 = 0.2.
    rb.setConstraints(engine::RigidbodyConstraints::FreezePositionY |
                      engine::RigidbodyConstraints::FreezeRotation);
    rb.setVelocity({1, 5, 0});
    rb.setAngularVelocity({0, 3, 0});
    Steps(10);
    EXPECT_NEAR(o.transform().position().y, 0, 1e-5f);
    EXPECT_NEAR(o.transform().position().x, 0.2f, 1e-3f);
    EXPECT_NEAR(engine::Magnitude(rb.angularVelocity()), 0, 1e-5f);
}

TEST_F(BodyTest, SleepWakeAndStartAsleep) {
    auto& o = Sphere("Ball", {0, 10, 0}, 0.5f);
    // Added directly and not through Body, with the flag set before the first step, because that
    // step is when the body enters the simulation.
    auto& rb = o.AddComponent<Rigidbody>();
    rb.setStartAsleep(true);
    // Enters the simulation at the next step, asleep.
    Steps(5);
    EXPECT_TRUE(rb.IsSleeping());
    EXPECT_NEAR(o.transform().position().y, 10, 1e-5f);
    rb.WakeUp();
    Steps(5);
    EXPECT_FALSE(rb.IsSleeping());
    EXPECT_LT(o.transform().position().y, 10);
    rb.Sleep();
    EXPECT_TRUE(rb.IsSleeping());
}

TEST_F(BodyTest, BodiesAndCollidersLoadFromDocuments) {
    const auto doc = engine::Json::parse(R"({
        "name": "Crate", "layer": 4,
        "components": [
            {"type": "BoxCollider", "size": [2, 1, 1], "center": [0, 0.5, 0], "isTrigger": false},
            {"type": "Rigidbody", "mass": 3, "isKinematic": true, "constraints": "FreezeRotation"},
            {"type": "CapsuleCollider", "radius": 0.25, "height": 1.5, "direction": 2, "enabled": false}
        ]})");
    auto root = engine::BuildTemplateObject(doc, "crate.json");
    auto* rb = root->GetComponent<Rigidbody>();
    ASSERT_NE(rb, nullptr);
    EXPECT_FLOAT_EQ(rb->mass(), 3);
    EXPECT_TRUE(rb->isKinematic());
    EXPECT_EQ(rb->constraints(), engine::RigidbodyConstraints::FreezeRotation);
    auto* box = root->GetComponent<engine::BoxCollider>();
    EXPECT_EQ(box->size(), Vector3(2, 1, 1));
    EXPECT_EQ(box->center(), Vector3(0, 0.5f, 0));
    auto* capsule = root->GetComponent<engine::CapsuleCollider>();
    EXPECT_EQ(capsule->direction(), 2);
    EXPECT_FALSE(capsule->enabled());
    const auto saved = engine::SaveObjectTree(*root);
    // Index 1 relies on saving the components in the order the document listed them, and the flag
    // must come back as its name, not as a number.
    EXPECT_EQ(saved["components"][1]["constraints"], "FreezeRotation");
}

// A capsule body standing with its bottom at its node's origin, as figures are built.
engine::GameObject& StandingCapsule(PhysicsTest& test, const Vector3& feet) {
    auto& o = test.Make("Capsule");
    o.transform().setPosition(feet);
    auto& capsule = o.AddComponent<engine::CapsuleCollider>();
    capsule.setRadius(0.35f);
    capsule.setHeight(1.8f);
    // Half of the 1.8 height, which puts the capsule's lowest point at the node.
    capsule.setCenter({0, 0.9f, 0});
    capsule.setFriction(0);
    auto& rb = o.AddComponent<Rigidbody>();
    rb.setConstraints(engine::RigidbodyConstraints::FreezeRotation);
    return o;
}

// The step computes v * (1 - drag * dt) + force * dt for a mass of 1: 10 * 0.98 + 2 = 11.8. Taking
// drag from the sum instead would give 12 * 0.98 = 11.76, well outside the tolerance.
TEST_F(BodyTest, DragTakesItsShareOfTheVelocityBeforeTheStepsForces) {
    auto& o = Sphere("Ball", {0, 0, 0}, 0.5f);
    auto& rb = Body(o, false, false);
    rb.setDrag(1);
    Steps(1);
    rb.setVelocity({10, 0, 0});
    Steps(1);
    EXPECT_NEAR(rb.velocity().x, 10 * (1 - 0.02f), 1e-4f) << "each step keeps 1 - drag * dt";
    rb.setVelocity({10, 0, 0});
    rb.AddForce({100, 0, 0});
    Steps(1);
    EXPECT_NEAR(rb.velocity().x, 10 * (1 - 0.02f) + 100 * 0.02f, 1e-4f) << "the force is not slowed";

    // A drive that fades with speed as the racers' does, on the ground and in the air.
    const struct {
        const char* what;
        float full, fade, balance;
    } drives[] = {{"55 - 10v", 55, 10, 5}, {"50 - 10v", 50, 10, 50 / 11.0f}};
    for (const auto& d : drives) {
        SCOPED_TRACE(d.what);
        rb.setVelocity({0, 0, 0});
        // The speed settles where drive equals drag: 55 - 10v = v gives v = 5. Each step keeps
        // 0.78 of the remaining gap, so 400 are plenty. Were the drive slowed by drag too, it
        // would settle at 53.9 / 10.8 = 4.991 and fail.
        for (int i = 0; i < 400; ++i) {
            rb.AddForce({d.full - d.fade * rb.velocity().x, 0, 0});
            Steps(1);
        }
        EXPECT_NEAR(rb.velocity().x, d.balance, 1e-3f);
    }
}

TEST_F(BodyTest, ABodyTurnedByCodeEveryFrameKeepsItsVelocityAndItsRestingContact) {
    // Floor and capsule both have zero friction, so a loss of speed can only come from the
    // turning.
    Box("Floor", {0, -0.5f, 0}, {100, 1, 100}).GetComponent<engine::BoxCollider>()->setFriction(0);
    auto& o = StandingCapsule(*this, {0, 0, 0});
    auto& rb = *o.GetComponent<Rigidbody>();
    auto& seen = Recorder(o);
    Steps(20);
    rb.setVelocity({3, 0, 0});
    Steps(1);
    TakeLog();
    for (int i = 1; i <= 30; ++i) {
        // Thirty turns of 12 degrees add up to 360, which is why the yaw is expected back at 0
        // after the loop.
        o.transform().setRotation(engine::Euler(0, 12.0f * i, 0));
        Steps(1);
        EXPECT_NEAR(rb.velocity().x, 3, 1e-3f);
        EXPECT_NEAR(o.transform().position().y, 0, 0.01f);
    }
    // A body sliding over a floor loses its contact point for a step now and then, turned or not.
    EXPECT_GT(seen.collisionStays, 20) << "resting on the floor";
    EXPECT_NEAR(engine::EulerAngles(o.transform().rotation()).y, 0, 1e-2f);
}

TEST_F(BodyTest, ARestingCapsuleKeepsItsBottomWithinACentimetreOfTheFloor) {
    const struct {
        const char* what;
        bool mesh;
        Vector3 gravity;
    } cases[] = {{"on a box", false, {0, -9.81f, 0}},
                 {"on a box, heavier gravity", false, {0, -15, 0}},
                 {"on a mesh", true, {0, -9.81f, 0}},
                 {"on a mesh, heavier gravity", true, {0, -15, 0}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        engine::SceneManager::CreateScene(c.what);
        Physics::setGravity(c.gravity);
        if (c.mesh) {
            auto& ground = Make("Ground");
            // Both triangles are wound so that the cross product of their edges points along +y,
            // toward the capsule that lands on them.
            ground.AddComponent<engine::MeshCollider>().SetMesh(
                {{-5, 0, -5}, {5, 0, -5}, {5, 0, 5}, {-5, 0, 5}}, {0, 2, 1, 0, 3, 2});
        } else {
            Box("Floor", {0, -0.5f, 0}, {10, 1, 10});
        }
        auto& o = StandingCapsule(*this, {0, 0.5f, 0});
        Steps(150);
        EXPECT_NEAR(o.transform().position().y, 0, 0.01f);
        // Restores the default for tests that run later. The check above is an EXPECT, which
        // carries on after a failure; an ASSERT there would leave the function before this line.
        Physics::setGravity({0, -9.81f, 0});
    }
}

TEST_F(BodyTest, AHardLandingIsUndoneWithinAFewStepsWithoutRisingOffTheFloor) {
    Box("Floor", {0, -0.5f, 0}, {10, 1, 10});
    auto& o = StandingCapsule(*this, {0, 2, 0});
    auto& rb = *o.GetComponent<Rigidbody>();
    rb.setVelocity({0, -10, 0});
    // The capsule hits at nearly 12 units/s and so covers over 0.2 in one step, which can carry it
    // below the surface before the contact acts. The steps after this must push it back without
    // leaving upward speed.
    ASSERT_TRUE(
        TickUntil([&] { return o.transform().position().y < 0.01f; }, 100, engine::Time::fixedDeltaTime()));
    Steps(4);
    EXPECT_NEAR(o.transform().position().y, 0, 0.01f);
    EXPECT_LT(rb.velocity().y, 0.2f) << "pushed out, not thrown up";
}

}  // namespace
}  // namespace stash::testing
