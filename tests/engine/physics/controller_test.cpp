/*
 * Moves a character capsule against floors, walls, steps, ramps and hinged doors, and checks where
 * it ends up, whether it is grounded, and which hits and contact events follow. Move takes effect
 * when called and reports its hits at once, whereas contact events and pushed bodies advance only
 * with Steps, so the door tests alternate the two. Capsule lands the controller first, so a test
 * starts from a settled ground state. Heights are read at the node by the feet, which rests a skin
 * width above the surface.
 */
#include <gtest/gtest.h>

#include "engine/physics/hinge_joint.h"
#include "physics_fixture.h"

namespace stash::testing {
namespace {

using engine::CharacterController;
using engine::CollisionFlags;
using engine::GameObject;
using engine::Vector3;

class ControllerTest : public PhysicsTest {
  protected:
    void SetUp() override {
        PhysicsTest::SetUp();
        // The top face is at y = 0. A test that creates a scene of its own loses this floor and
        // has to build it again if it needs one.
        Box("Floor", {0, -0.5f, 0}, {40, 1, 40});
    }

    // A capsule whose node stands at its feet, landed on the floor.
    CharacterController& Capsule(const Vector3& feet) {
        auto& o = Make("Player");
        o.transform().setPosition(feet + Vector3(0, 0.3f, 0));
        auto& cc = o.AddComponent<CharacterController>();
        cc.setCenter({0, 1, 0});
        // Starts 0.3 up and goes down 0.1 at a time, so about three moves land it; the limit of 10
        // stops the loop when nothing is below. The check after it is an EXPECT because gtest's
        // fatal assertions cannot be used in a function that returns a value.
        for (int i = 0; i < 10 && !cc.isGrounded(); ++i) cc.Move({0, -0.1f, 0});
        EXPECT_TRUE(cc.isGrounded());
        return cc;
    }

    // A ramp rising along +x from the floor at x = 1, at `degrees`.
    void Ramp(float degrees) {
        const float t = degrees * engine::Deg2Rad;
        const float c = std::cos(t), s = std::sin(t);
        // Works back from the top face, which has to pass through (1, 0). The centre lies 3 along
        // the slope and 0.25 below that face: at 30 degrees, (1 + 2.598 + 0.125, 1.5 - 0.217) =
        // (3.72, 1.28). The box is 10 long, so its lowest 2 units are sunk in the floor and leave
        // no lip to climb.
        auto& ramp = Box("Ramp", {1 + 3 * c + 0.25f * s, 3 * s - 0.25f * c, 0}, {10, 0.5f, 4});
        ramp.transform().setRotation(engine::Euler(0, 0, degrees));
    }

    // A leaf 1.5 wide across the way at z = 2, hinged on its edge at x = 0 about the vertical.
    engine::HingeJoint& Leaf() {
        auto& leaf = Box("Door", {0.75f, 1, 2}, {1.5f, 2, 0.1f});
        // Dynamic so that it can be pushed, and without gravity so that its weight does not load
        // the hinge.
        Body(leaf, false, false);
        auto& hinge = leaf.AddComponent<engine::HingeJoint>();
        // Relative to the leaf's centre at x = 0.75, so the hinge line falls on x = 0.
        hinge.setAnchor({-0.75f, 0, 0});
        hinge.setAxis({0, 1, 0});
        return hinge;
    }

    // The log's entries that name the capsule (the leaf also touches the floor).
    std::vector<std::string> PlayerLog() {
        std::vector<std::string> out;
        // TakeLog empties the whole log, so entries about other pairs are dropped here for good
        // and the next call sees only later events.
        for (const std::string& entry : TakeLog())
            if (entry.find("Player") != std::string::npos) out.push_back(entry);
        return out;
    }

    // Walks `frames` moves of `step` with no vertical part, as a mover on the ground does.
    void Walk(CharacterController& cc, const Vector3& step, int frames) {
        for (int i = 0; i < frames; ++i) cc.Move(step);
    }
};

TEST_F(ControllerTest, StandingOnAFloorStaysGroundedWithoutVerticalMotion) {
    auto& cc = Capsule({0, 0, 0});
    const float y = cc.transform().position().y;
    EXPECT_NEAR(y, cc.skinWidth(), 0.01f) << "the capsule keeps its skin off the floor";
    for (int i = 0; i < 100; ++i) {
        // Even a move of zero length has to find the floor again, or the grounded state would be
        // lost on a frame without input.
        cc.Move(Vector3(0));
        ASSERT_TRUE(cc.isGrounded()) << "frame " << i;
    }
    for (int i = 0; i < 100; ++i) {
        cc.Move({0.05f, 0, 0.02f});
        ASSERT_TRUE(cc.isGrounded()) << "walking, frame " << i;
    }
    EXPECT_NEAR(cc.transform().position().y, y, 0.005f) << "no drift";
    // A hundred moves of 0.05 make 5, so resting on the floor costs no distance.
    EXPECT_NEAR(cc.transform().position().x, 5, 1e-3f);
}

TEST_F(ControllerTest, RoundingInTheVerticalPartLeavesTheGroundStateAlone) {
    Box("Wall", {-2, 1, 0}, {1, 2, 10});  // its face at x = -1.5
    struct Case {
        const char* what;
        Vector3 start;
        Vector3 step;
        bool grounded;
    };
    // Vertical parts around 1e-8 stand for rounding and must not count as leaving the ground,
    // while 0.01 must. The state is checked after each of the 40 moves, so a single flicker fails
    // the case.
    const Case cases[] = {
        {"in the open, a hair up", {0, 0, 0}, {0.05f, 1e-8f, 0}, true},
        {"in the open, a hair down", {0, 0, 0}, {0.05f, -1e-8f, 0}, true},
        {"pressed against a wall, a hair up", {-1, 0, 0}, {-0.02f, 4e-9f, 0}, true},
        {"a real rise still leaves the ground", {0, 0, 0}, {0.05f, 0.01f, 0}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto& cc = Capsule(c.start);
        for (int i = 0; i < 40; ++i) {
            cc.Move(c.step);
            ASSERT_EQ(cc.isGrounded(), c.grounded) << "move " << i;
        }
        // Removed at once so that the next capsule does not start against this one. The scene
        // itself is kept because all the cases share the wall.
        engine::DestroyImmediate(cc.gameObject());
    }
}

TEST_F(ControllerTest, SlidesAlongAWallAndReportsIt) {
    Box("Wall", {0, 1, 2}, {20, 4, 1});  // its face at z = 1.5
    auto& cc = Capsule({0, 0, 0});
    auto& rec = Recorder(cc.gameObject());
    CollisionFlags flags = CollisionFlags::None;
    // Only the flags of the last move are kept, when the capsule has long been sliding. Sixty
    // moves of 0.1 along x make 6, which the check for more than 5 relies on.
    for (int i = 0; i < 60; ++i) flags = cc.Move({0.1f, 0, 0.1f});
    const Vector3 p = cc.transform().position();
    EXPECT_TRUE(engine::Any(flags & CollisionFlags::Sides));
    EXPECT_TRUE(cc.isGrounded());
    EXPECT_LE(p.z, 1.5f - cc.radius() + 1e-3f) << "never into the wall";
    EXPECT_GT(p.z, 1.5f - cc.radius() - cc.skinWidth() - 0.02f) << "right against it";
    EXPECT_GT(p.x, 5.0f) << "the motion along the wall is kept";
    const auto wallHit = std::find_if(rec.hits.begin(), rec.hits.end(),
                                      [](const auto& h) { return h.collider->gameObject().name == "Wall"; });
    ASSERT_NE(wallHit, rec.hits.end());
    EXPECT_NEAR(wallHit->normal.z, -1, 1e-3f);
    // The direction is that of the requested diagonal, sqrt(0.5) on each axis, not that of the
    // slide along the wall. The length is bounded by one whole move, sqrt(0.1 * 0.1 + 0.1 * 0.1) =
    // sqrt(0.02).
    EXPECT_NEAR(wallHit->moveDirection.x, std::sqrt(0.5f), 1e-4f);
    EXPECT_GE(wallHit->moveLength, 0.0f);
    EXPECT_LE(wallHit->moveLength, std::sqrt(0.02f) + 1e-4f);
    EXPECT_EQ(wallHit->controller, &cc);
    const bool floorReported = std::any_of(rec.hits.begin(), rec.hits.end(), [](const auto& h) {
        return h.collider->gameObject().name == "Floor";
    });
    EXPECT_TRUE(floorReported) << "the ground is reported too";
}

TEST_F(ControllerTest, EachHitCarriesHowFarTheMoveHadGone) {
    Box("Wall", {0, 1, 2}, {20, 4, 1});  // its face at z = 1.5
    auto& cc = Capsule({0, 0, 0});
    auto& rec = Recorder(cc.gameObject());
    rec.hits.clear();
    cc.Move({0, 0, 2});
    // How far the centre can travel from z = 0 before the capsule, skin included, reaches the
    // wall's face. The move asks for 2, so it is cut short here, and the hit must report this
    // length and not the requested one.
    const float free = 1.5f - cc.radius() - cc.skinWidth();
    ASSERT_EQ(rec.hits.size(), 2u) << "the wall, then the floor under the capsule";
    EXPECT_EQ(rec.hits[0].collider->gameObject().name, "Wall");
    EXPECT_NEAR(rec.hits[0].moveLength, free, 0.01f);
    EXPECT_NEAR(rec.hits[0].point.z, 1.5f, 0.01f);
    EXPECT_EQ(rec.hits[0].moveDirection, Vector3(0, 0, 1));
    EXPECT_EQ(rec.hits[1].collider->gameObject().name, "Floor");
    EXPECT_NEAR(rec.hits[1].normal.y, 1, 1e-3f);
    EXPECT_NEAR(cc.transform().position().z, free, 0.01f);
}

TEST_F(ControllerTest, ClimbsStepsUpToStepOffset) {
    struct Case {
        float height;
        bool climbs;
    };
    // The step offset is left at its default, so the table holds only while that default lies
    // between 0.28 and 0.45.
    for (const Case c : {Case{0.2f, true}, Case{0.28f, true}, Case{0.45f, false}}) {
        SCOPED_TRACE(c.height);
        engine::SceneManager::CreateScene("steps");
        Box("Floor", {0, -0.5f, 0}, {40, 1, 40});
        Box("Step", {3, c.height / 2, 0}, {2, c.height, 4});  // from x = 2 to 4
        auto& cc = Capsule({0, 0, 0});
        // Sixty moves of 0.05 cover 3 units, which ends in the middle of the step if it was
        // climbed. A capsule that is blocked stops one radius before the edge at x = 2.
        Walk(cc, {0.05f, 0, 0}, 60);
        const Vector3 p = cc.transform().position();
        if (c.climbs) {
            EXPECT_NEAR(p.y, c.height + cc.skinWidth(), 0.02f);
            EXPECT_NEAR(p.x, 3, 0.05f);
        } else {
            EXPECT_NEAR(p.y, cc.skinWidth(), 0.02f);
            EXPECT_LT(p.x, 2 - cc.radius() + 1e-3f);
        }
        EXPECT_TRUE(cc.isGrounded());
    }
}

TEST_F(ControllerTest, WalksUpGentleSlopesAndStopsAtSteepOnes) {
    struct Case {
        float degrees;
        bool climbs;
    };
    // The slope limit is also the default one and has to lie between 40 and 55 degrees for these
    // cases.
    for (const Case c : {Case{25, true}, Case{40, true}, Case{55, false}, Case{70, false}}) {
        SCOPED_TRACE(c.degrees);
        engine::SceneManager::CreateScene("slopes");
        Box("Floor", {0, -0.5f, 0}, {40, 1, 40});
        Ramp(c.degrees);
        auto& cc = Capsule({-1, 0, 0});
        // The walk is 5 units long: 2 to the foot of the ramp and about 3 on it. Even measured
        // along the slope, 25 degrees gives 3 * sin 25 = 1.27 of height, above the 1.0 asked for.
        Walk(cc, {0.05f, 0, 0}, 100);
        const Vector3 p = cc.transform().position();
        if (c.climbs) {
            EXPECT_GT(p.y, 1.0f);
            EXPECT_TRUE(cc.isGrounded());
        } else {
            EXPECT_LT(p.y, 0.1f) << "no creeping up";
            EXPECT_LT(p.x, 1.0f);
        }
    }
}

TEST_F(ControllerTest, WalkingOffALedgeLeavesTheGround) {
    // The new scene drops the wide floor from SetUp, whose top is level with the ledge and would
    // carry the capsule past its end.
    engine::SceneManager::CreateScene("ledge");
    Box("Ledge", {0, -0.5f, 0}, {4, 1, 4});  // ends at x = 2, the drop below is open
    auto& cc = Capsule({0, 0, 0});
    // Ends around x = 3, a full unit past the edge, so no part of the capsule is still above the
    // ledge. The move down that follows must then run its whole 0.5 without a hit.
    Walk(cc, {0.1f, 0, 0}, 30);
    EXPECT_FALSE(cc.isGrounded());
    const float y = cc.transform().position().y;
    const CollisionFlags flags = cc.Move({0, -0.5f, 0});
    EXPECT_EQ(flags, CollisionFlags::None);
    EXPECT_NEAR(cc.transform().position().y, y - 0.5f, 1e-4f);
}

TEST_F(ControllerTest, VelocityIsTheLastMoveOverTheFrameTime) {
    auto& cc = Capsule({0, 0, 0});
    struct Mover : engine::Behaviour {
        // Moves from inside a frame, because the velocity is the distance divided by that frame's
        // time: 0.1 / 0.05 = 2.
        void Update() override { controller->Move({0.1f, 0, 0}); }
        CharacterController* controller = nullptr;
    };
    cc.gameObject().AddComponent<Mover>().controller = &cc;
    Tick(2, 0.05f);
    EXPECT_NEAR(cc.velocity().x, 2.0f, 1e-3f);
    EXPECT_NEAR(cc.velocity().y, 0.0f, 1e-3f);
}

TEST_F(ControllerTest, ADisabledCapsuleDoesNotMove) {
    auto& cc = Capsule({0, 0, 0});
    cc.setEnabled(false);
    EXPECT_EQ(cc.Move({1, 0, 0}), CollisionFlags::None);
    EXPECT_NEAR(cc.transform().position().x, 0, 1e-6f);
    // Capsule had just landed it, so a disabled controller must not go on reporting that older
    // state.
    EXPECT_FALSE(cc.isGrounded());
}

TEST_F(ControllerTest, PushesAHingedDoorOpenByWalkingIntoIt) {
    auto& hinge = Leaf();
    // One unit from the hinge line, which gives the push enough lever arm to turn the leaf.
    auto& cc = Capsule({1.0f, 0, 0});
    for (int i = 0; i < 100; ++i) {
        // Move presses on the leaf and the step then swings it, so each pass gains a little room.
        // The moves add up to 5 along z, enough to pass the leaf at z = 2 once it gives way.
        cc.Move({0, 0, 0.05f});
        Steps(1);
    }
    EXPECT_GT(std::abs(hinge.angle()), 30.0f) << "the leaf swung away";
    EXPECT_GT(cc.transform().position().z, 2.5f) << "and the capsule went through the doorway";
}

// The capsule stops at its skin and the leaf it pushes moves away within the step, so no point
// of the two ever comes within touching distance; being within the skin is touching.
TEST_F(ControllerTest, ALeafItPushesHearsTheCapsuleEnterStayAndExit) {
    auto& hinge = Leaf();
    auto& leafRec = Recorder(hinge.gameObject());
    auto& cc = Capsule({1.0f, 0, 0});
    // Stays are logged on the capsule's side only; the leaf's recorder keeps counting them without
    // adding lines.
    Recorder(cc.gameObject()).logStays = true;
    for (int i = 0; i < 100; ++i) {
        cc.Move({0, 0, 0.05f});
        Steps(1);
    }
    ASSERT_GT(cc.transform().position().z, 2.5f) << "the capsule went through the doorway";
    const auto log = PlayerLog();
    std::vector<std::string> events;
    int stays = 0;
    // Sets the repeated stays apart, as their number depends on how the leaf swings, while the
    // enters and exits must match exactly.
    for (const std::string& entry : log)
        if (entry == "Player:CollisionStay:Door")
            ++stays;
        else
            events.push_back(entry);
    EXPECT_EQ(events, (std::vector<std::string>{"Door:CollisionEnter:Player", "Player:CollisionEnter:Door",
                                                "Door:CollisionExit:Player", "Player:CollisionExit:Door"}))
        << "one enter and one exit while it swings the leaf and passes";
    EXPECT_GT(stays, 10) << "it stays in contact while it pushes";
    // The leaf also collides with the floor, so its first record need not be the capsule; the
    // search picks the one whose collider is the controller.
    const auto it = std::find_if(leafRec.collisions.begin(), leafRec.collisions.end(),
                                 [&](const engine::Collision& c) { return c.collider == &cc; });
    ASSERT_NE(it, leafRec.collisions.end());
    const engine::Collision& enter = *it;
    EXPECT_EQ(enter.rigidbody, nullptr) << "the capsule has no body";
    ASSERT_GT(enter.contactCount(), 0);
    // The contact begins at the skin, so the separation may be positive, up to the skin width plus
    // a small allowance.
    EXPECT_LE(enter.GetContact(0).separation, cc.skinWidth() + 0.011f);
    EXPECT_GT(enter.GetContact(0).normal.z, 0.9f) << "from the capsule toward the leaf";
}

TEST_F(ControllerTest, PressingALeafThatCannotTurnStaysInContactUntilItLeaves) {
    auto& hinge = Leaf();
    // Freezing the rotation leaves the hinge nothing to turn, so the leaf holds still and the
    // capsule remains pressed against it.
    hinge.GetComponent<engine::Rigidbody>()->setConstraints(engine::RigidbodyConstraints::FreezeRotation);
    auto& cc = Capsule({1.0f, 0, 0});
    Recorder(cc.gameObject()).logStays = true;
    // No step runs during this walk, so the contact is first noticed by the single step below,
    // which yields the one enter.
    Walk(cc, {0, 0, 0.05f}, 40);  // up to the leaf's skin
    Steps(1);
    EXPECT_EQ(PlayerLog(), (std::vector<std::string>{"Player:CollisionEnter:Door"}));
    for (int i = 0; i < 50; ++i) {
        cc.Move({0, 0, 0.05f});
        Steps(1);
    }
    // Fifty passes must give exactly fifty stays; an exit and enter in between would change the
    // list.
    EXPECT_EQ(PlayerLog(), std::vector<std::string>(50, "Player:CollisionStay:Door"))
        << "a stay every step, no exit while pressed";
    EXPECT_NEAR(hinge.angle(), 0, 1.0f);
    // Backs off by 0.15 in all, enough to take the leaf out of the skin.
    Walk(cc, {0, 0, -0.05f}, 3);
    Steps(1);
    EXPECT_EQ(PlayerLog(), (std::vector<std::string>{"Player:CollisionExit:Door"}));
}

TEST_F(ControllerTest, ACapsuleTouchesOnlyBodiesWithinItsSkin) {
    auto& cc = Capsule({0, 0, 0});
    // Created on the capsule but moved aside before a step runs, so this first overlap must leave
    // nothing in the log.
    auto& crate = Box("Crate", {0, 1.5f, 0}, {1, 1, 1});
    Body(crate, false, false);
    auto& wall = Box("Wall", {0, 1.5f, 0}, {1, 1, 1});
    Recorder(crate);
    Recorder(wall);
    // Just outside the skin, then just inside it; a static wall as near is never touched.
    const float edge = cc.radius() + 0.5f + cc.skinWidth();
    wall.transform().setPosition({-edge + 0.005f, 1.5f, 0});
    crate.transform().setPosition({edge + 0.03f, 1.5f, 0});
    Steps(2);
    EXPECT_TRUE(TakeLog().empty());
    crate.transform().setPosition({edge - 0.005f, 1.5f, 0});
    Steps(2);
    EXPECT_EQ(TakeLog(), (std::vector<std::string>{"Crate:CollisionEnter:Player"}));
    crate.transform().setPosition({edge + 0.03f, 1.5f, 0});
    Steps(1);
    EXPECT_EQ(TakeLog(), (std::vector<std::string>{"Crate:CollisionExit:Player"}));
}

TEST_F(ControllerTest, IsPushedOutOfABodyThatMovedIntoIt) {
    auto& cc = Capsule({0, 0, 0});
    auto& crate = Box("Crate", {0.6f, 1, 0}, {1, 1, 1});
    Body(crate, true);
    // A move of zero length still resolves overlaps. The crate's near face is at 0.6 - 0.5 = 0.1,
    // so the capsule's centre must end at least a radius to the left of that, give or take 0.001.
    cc.Move(Vector3(0));
    EXPECT_LT(cc.transform().position().x, 0.1f - cc.radius() + 1e-3f);
}

TEST_F(ControllerTest, BodiesCollideWithTheCapsule) {
    auto& cc = Capsule({0, 0, 0});
    Recorder(cc.gameObject());
    // Placed 0.3 off the capsule's axis, so that it lands on the sloping side of the cap and rolls
    // off instead of balancing on top.
    auto& ball = Sphere("Ball", {0.3f, 4, 0}, 0.3f);
    Body(ball);
    Recorder(ball);
    // Sixty steps are 1.2 s, in which a free fall covers about 7 units; that leaves time both to
    // hit the capsule and to roll off it.
    Steps(60);
    const auto log = TakeLog();
    // Searches the log and does not compare it whole, since the ball may add events of its own
    // after the first touch.
    EXPECT_NE(std::find(log.begin(), log.end(), "Ball:CollisionEnter:Player"), log.end());
    EXPECT_NE(std::find(log.begin(), log.end(), "Player:CollisionEnter:Ball"), log.end());
    EXPECT_GT(std::abs(ball.transform().position().x), 0.5f) << "it rolled off the capsule's top";
}

}  // namespace
}  // namespace stash::testing
