/*
 * Drives physics-based racers through single steps and compares velocities, pending shoves, locks
 * and events with worked-out numbers. Racer() assembles a racer from RacerParts; a test then calls
 * Move, Push or Hit, runs frames with Tick and reads the result from the rigid body or the racer.
 * Move and Push merely store a request that the next physics step turns into forces, so the order
 * of setting a velocity, asking and ticking matters. Gravity is off unless a test sets it, which
 * lets a racer placed high up hang in the air for as long as a case needs.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <optional>

#include "engine/anim/animator.h"
#include "engine/core/log.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics.h"
#include "engine/physics/rigidbody.h"
#include "engine/scene/game_object.h"
#include "engine/scene/transform.h"
#include "engine/time/time.h"
#include "game/world/character/character_controller_max.h"
#include "tests/game/world/character/figure_controller.h"
#include "tests/support/sound_library.h"
#include "tests/support/world_fixture.h"

namespace game {
namespace {

using engine::GameObject;
using engine::Rigidbody;
using engine::Vector2;
using engine::Vector3;

// The expected numbers are forces times this step: 55 for one step changes the velocity by 55 *
// 0.02 = 1.1.
constexpr float kDt = 0.02f;

// The members are set by designated initialisers, which have to follow this order; what a test
// leaves out keeps its default.
struct RacerParts {
    Vector3 at{0, 0, 0};
    float drag = 0;
    bool gravity = false;
    // The length of the fall clip in seconds; empty builds a controller without that clip.
    std::optional<float> fallFlat = 1.2f;
    bool animator = true;
    // The race gate, which is separate from the movement lock that a fall takes.
    bool canMove = true;
    Vector3 facing{0, 0, 1};
};

// Racers as the racer template builds them, in a world without gravity unless a test sets one.
class RacerTest : public stash::testing::WorldTest {
  public:
    void SetUp() override {
        WorldTest::SetUp();
        // Has to follow the base SetUp, so that the world is there and its own settings do not
        // come on top.
        engine::Physics::setGravity({0, 0, 0});
    }

    GameObject& Box(const char* name, const Vector3& centre, const Vector3& size, float friction = 0.6f) {
        GameObject& o = GameObject::Create(name);
        o.transform().setPosition(centre);
        auto& box = o.AddComponent<engine::BoxCollider>();
        box.setSize(size);
        box.setFriction(friction);
        return o;
    }
    // A floor whose top is at height 0.
    GameObject& Floor() { return Box("Floor", {0, -0.5f, 0}, {100, 1, 100}); }

    CharacterControllerMax& Racer(const RacerParts& parts = {}, const char* name = "Racer") {
        GameObject& root = GameObject::Create(name);
        root.transform().setPosition(parts.at);
        root.transform().setRotation(engine::LookRotation(parts.facing));
        auto& body = root.AddComponent<Rigidbody>();
        body.setDrag(parts.drag);
        body.setUseGravity(parts.gravity);
        // Contacts cannot turn or tip the racer, so its facing changes by code alone.
        body.setConstraints(engine::RigidbodyConstraints::FreezeRotation);
        auto& capsule = root.AddComponent<engine::CapsuleCollider>();
        capsule.setRadius(0.35f);
        capsule.setHeight(1.8f);
        // Half of the height, which puts the feet at the object's own position: a racer placed at
        // y = 0 stands on the floor.
        capsule.setCenter({0, 0.9f, 0});
        // Without friction the floor takes nothing from the speed, and the steering forces can be
        // compared exactly.
        capsule.setFriction(0);
        if (parts.animator) {
            GameObject& figure = GameObject::Create("Body");
            figure.transform().SetParent(&root.transform(), false);
            figure.AddComponent<engine::Animator>().setRuntimeAnimatorController(
                FigureController(parts.fallFlat));
        }
        // Added last, when the body, the capsule and the animator it works with are in place.
        auto& racer = root.AddComponent<CharacterControllerMax>();
        racer.setCanMove(parts.canMove);
        return racer;
    }
    static Rigidbody& BodyOf(CharacterControllerMax& racer) { return *racer.GetComponent<Rigidbody>(); }
    // The key under which another racer's pushContacts holds this one.
    static uint64_t ColliderId(CharacterControllerMax& racer) {
        return racer.GetComponent<engine::Collider>()->GetInstanceID();
    }
    static float Peak(const std::vector<float>& values) {
        // Starts far below any speed in these tests, so that a series of falling speeds still
        // yields its own highest value.
        float peak = -1e9f;
        for (float v : values) peak = std::max(peak, v);
        return peak;
    }
};

void ExpectNear(const Vector3& actual, const Vector3& expected, float tolerance) {
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}

// Each row sets a velocity, asks for one step and compares the change of velocity alone, so the
// starting speed does not blur the result. The racer is destroyed after its row, which keeps the
// rows from touching one another.
TEST_F(RacerTest, OneStepOfSteeringAddsTheForcesOfTheTable) {
    struct Case {
        const char* what;
        bool grounded;
        Vector3 speed;  // the body's velocity as the step begins
        Vector2 input;
        bool stopForce;
        bool canMove;
        Vector3 push;
        Vector3 change;  // of the velocity over the step
    };
    // The drive is 50 and the ground adds 5: 55 at rest. Along the motion the 50 fades to nothing
    // at a speed of 5, so the ground leaves just its 5 and the air 0. Braking is 5 times the speed
    // the other way: (4, 0, 3) gives (-20, 0, -15) * 0.02.
    const Case cases[] = {
        {"standing, full input", true, {0, 0, 0}, {1, 0}, true, true, {}, {55 * kDt, 0, 0}},
        {"at a flat 5 on the ground", true, {5, 0, 0}, {1, 0}, true, true, {}, {5 * kDt, 0, 0}},
        {"at a flat 5 in the air", false, {5, 0, 0}, {1, 0}, true, true, {}, {0, 0, 0}},
        {"above 5 on the ground only the bonus", true, {8, 0, 0}, {1, 0}, true, true, {}, {5 * kDt, 0, 0}},
        {"above 5 in the air nothing", false, {8, 0, 0}, {1, 0}, true, true, {}, {0, 0, 0}},
        {"sideways at speed, not faded", false, {5, 0, 0}, {0, 1}, true, true, {}, {0, 0, 50 * kDt}},
        {"no input brakes", true, {4, 0, 3}, {0, 0}, true, true, {}, {-20 * kDt, 0, -15 * kDt}},
        {"no input without stopForce drifts", true, {4, 0, 0}, {0, 0}, false, true, {}, {0, 0, 0}},
        {"the race gate closed: no drive", true, {0, 0, 0}, {1, 0}, true, false, {}, {0, 0, 0}},
        {"the race gate closed: a pending shove still applies",
         true,
         {0, 0, 0},
         {1, 0},
         true,
         false,
         {100, 0, 0},
         {100 * kDt, 0, 0}},
    };
    Floor();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // At a height of 50 and without gravity the racer stays in the air for the whole case.
        CharacterControllerMax& racer = Racer({.at = {0, c.grounded ? 0.0f : 50.0f, 0}});
        Rigidbody& body = BodyOf(racer);
        Tick(10);
        ASSERT_EQ(racer.isGrounded(), c.grounded);
        racer.setStopForce(c.stopForce);
        racer.setCanMove(c.canMove);
        // Set after the settling frames and right before the step, as those frames would have
        // braked it.
        body.setVelocity(c.speed);
        racer.Move(c.input, false);
        if (c.push != Vector3(0, 0, 0)) racer.Push(c.push);
        Tick();
        ExpectNear(body.velocity() - c.speed, c.change, 2e-3f);
        engine::DestroyImmediate(racer.gameObject());
    }
}

// While a shove is pending or still carries the racer, its input is ignored. The state ends by
// slowing down or by half a second passing, whichever comes first, and the two halves of the test
// each reach one of these ends.
TEST_F(RacerTest, AShoveHoldsSteeringOffUntilTheRacerSlowsOrHalfASecondPasses) {
    Floor();
    CharacterControllerMax& racer = Racer();
    Rigidbody& body = BodyOf(racer);
    Tick(5);
    racer.Push({0, 0, 20});  // 0.4 u/s: it coasts
    // One call is enough: the wish stays in force until the next Move, here over all the frames of
    // the loop.
    racer.Move({1, 0}, false);
    int steeredAfter = -1;
    for (int frame = 1; frame <= 40 && steeredAfter < 0; ++frame) {
        Tick();
        if (body.velocity().x > 0) steeredAfter = frame;
    }
    // A force of 20 for one step gives 0.4, and it has to be the same when the steering returns.
    EXPECT_NEAR(body.velocity().z, 0.4f, 1e-3f) << "coasting, neither braked nor steered";
    // Half a second is 25 frames of 0.02 s; two more are allowed for the step in which the state
    // is noticed.
    EXPECT_GE(steeredAfter, 25);
    EXPECT_LE(steeredAfter, 27);

    // Clears the wish and the speed left from the first half before the small shove.
    racer.Move({0, 0}, false);
    body.setVelocity({0, 0, 0});
    Tick(3);
    racer.Push({0, 0, 2});  // 0.04 u/s: slow enough to steer again at once
    racer.Move({1, 0}, false);
    Tick(2);
    EXPECT_GT(body.velocity().x, 0);
    EXPECT_FALSE(racer.isPushed());
}

// A jump request is honoured in two ways: shortly after the ground was lost, or when a landing
// follows soon enough. One row of each pair lies inside its window and the other outside.
TEST_F(RacerTest, AJumpLiftsWithinTheGraceTimeOrOnLandingWithinItsWindow) {
    engine::Physics::setGravity({0, -15, 0});
    struct Case {
        const char* what;
        float ledge;         // seconds between losing the ground and the request; negative: none
        float requestAbove;  // height above the floor at which a falling racer asks; 0: none
        float dropFrom;
        bool lifts;
    };
    // From 1.5 to 0.4 the racer gains about 5.7 and lands within 0.07 s, inside the 0.2. From 6 to
    // 3.5 it gains about 8.7 and still needs some 0.32 s, so that request has lapsed.
    const Case cases[] = {
        {"0.1 s after leaving a ledge", 0.1f, 0, 0, true},
        {"0.2 s after leaving a ledge", 0.2f, 0, 0, false},
        {"in the air, landing within 0.2 s", -1, 0.4f, 1.5f, true},
        {"in the air, landing too late", -1, 3.5f, 6.0f, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A scene of its own per case, since the first two cases leave their floor switched off.
        engine::SceneManager::CreateScene(c.what);
        GameObject& floor = Floor();
        CharacterControllerMax& racer = Racer({.at = {0, c.dropFrom, 0}, .gravity = true});
        Rigidbody& body = BodyOf(racer);
        std::vector<float> rising;
        if (c.ledge >= 0) {
            Tick(10);
            ASSERT_TRUE(racer.isGrounded());
            floor.SetActive(false);  // the ledge is left behind at once
            // Rounded and not cut off: 0.1 / 0.02 can come out just below 5 in floating point and
            // would lose a frame.
            Tick(static_cast<int>(std::lround(c.ledge / kDt)));
            racer.Move({0, 0}, true);
        } else {
            ASSERT_TRUE(TickUntil([&] { return racer.transform().position().y < c.requestAbove; }, 200));
            ASSERT_FALSE(racer.isGrounded());
            racer.Move({0, 0}, true);
        }
        for (int i = 0; i < 25; ++i) {
            Tick();
            rising.push_back(body.velocity().y);
        }
        if (c.lifts) {
            // The lift is 4.5, and gravity may take one step's 15 * 0.02 = 0.3 before it is read.
            EXPECT_NEAR(Peak(rising), 4.5f, 15 * kDt + 1e-3f);
        } else {
            EXPECT_LT(Peak(rising), 0.5f);
        }
    }
}

TEST_F(RacerTest, ARisingRacerAndItsOwnCollidersAreNotGround) {
    Floor();
    CharacterControllerMax& racer = Racer();
    Tick(3);
    ASSERT_TRUE(racer.groundedThisStep());
    BodyOf(racer).setVelocity({0, 1, 0});
    // One frame at 1 u/s gains 0.02 of height. The floor is still that near, so it is the upward
    // speed that rules it out as ground.
    Tick();
    EXPECT_FALSE(racer.groundedThisStep()) << "rising";

    // A collider of its own just under its feet, high above the floor.
    CharacterControllerMax& high = Racer({.at = {5, 20, 0}}, "High");
    GameObject& foot = GameObject::Create("Foot");
    foot.transform().SetParent(&high.transform(), false);
    // The box reaches from 0.08 to 0.02 below the feet, where real ground would be, but it belongs
    // to the racer's own hierarchy.
    foot.transform().setLocalPosition({0, -0.05f, 0});
    foot.AddComponent<engine::BoxCollider>().setSize({0.2f, 0.06f, 0.2f});
    Tick(3);
    EXPECT_FALSE(high.groundedThisStep());
}

// The cap of 15 is applied as a step begins, before its forces. A step can therefore end above it,
// and the next one scales the velocity back along its own direction.
TEST_F(RacerTest, TheSpeedCapActsBeforeEachStepsForcesAndKeepsTheDirection) {
    struct Case {
        const char* what;
        bool grounded;
        Vector3 speed;
        Vector3 push;
        bool jump;
        float overshoot;  // the step's own change of velocity
    };
    // The shove of 200 adds 4 across a speed of 15, giving about 15.5. The jump adds 4.5 upward,
    // giving about 15.66, hence the 0.7. From rest, 1000 gives 20, which the next step cuts to 15.
    const Case cases[] = {
        {"a 200 shove at top speed", false, {15, 0, 0}, {0, 0, 200}, false, 200 * kDt},
        {"a jump at a flat 15", true, {15, 0, 0}, {0, 0, 0}, true, 0.7f},
        {"a push of 1000 from rest", false, {0, 0, 0}, {1000, 0, 0}, false, 1000 * kDt},
    };
    Floor();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        CharacterControllerMax& racer = Racer({.at = {0, c.grounded ? 0.0f : 50.0f, 0}});
        Rigidbody& body = BodyOf(racer);
        // Braking without input would pull the speed below the cap and hide it.
        racer.setStopForce(false);
        Tick(10);
        body.setVelocity(c.speed);
        if (c.jump) racer.Move({0, 0}, true);
        if (c.push != Vector3(0, 0, 0)) racer.Push(c.push);
        // A step ends above the cap by at most its own change of velocity; a step that adds
        // nothing ends on the cap, along the velocity it started with.
        std::vector<Vector3> speeds{body.velocity()};
        for (int i = 0; i < 15; ++i) {
            Tick();
            speeds.push_back(body.velocity());
        }
        float highest = 0;
        for (size_t i = 1; i < speeds.size(); ++i) {
            const float before = engine::Magnitude(speeds[i - 1]), after = engine::Magnitude(speeds[i]);
            highest = std::max(highest, after);
            // Picks the steps that began above the cap and ended on it. There the cap alone acted,
            // so the direction must be the same before and after.
            if (before > 15.001f && after <= 15.001f)
                ExpectNear(engine::Normalized(speeds[i]), engine::Normalized(speeds[i - 1]), 1e-4f);
        }
        EXPECT_GT(highest, 15.1f) << "a step ends above the cap";
        EXPECT_LE(highest, 15.0f + c.overshoot + 1e-3f);
        EXPECT_NEAR(engine::Magnitude(speeds.back()), 15.0f, 1e-3f);
        engine::DestroyImmediate(racer.gameObject());
    }
}

// In the air, steering into a touched wall would hold a racer up against it, so that part is taken
// out; the part along the wall stays. On the ground no wall normals are gathered and the steering
// is left whole.
TEST_F(RacerTest, InTheAirSteeringIntoAWallLosesItsPartIntoTheWallButNotOnTheGround) {
    struct Case {
        const char* what;
        bool grounded;
        float intoWall;  // velocity change toward the wall once the wall is gone
    };
    const Case cases[] = {{"airborne", false, 0}, {"grounded", true, 1.1f * 50 * kDt}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        engine::SceneManager::CreateScene(c.what);
        if (c.grounded) Floor();
        const float y = c.grounded ? 0.0f : 50.0f;
        // The wall's face is 0.01 inside the racer's capsule, at +x.
        GameObject& wall = Box("Wall", {0.59f, y + 1, 0}, {0.5f, 4, 4}, 0);
        CharacterControllerMax& racer = Racer({.at = {0, y, 0}});
        Rigidbody& body = BodyOf(racer);
        Tick(3);
        ASSERT_EQ(racer.isGrounded(), c.grounded);
        EXPECT_EQ(racer.wallNormals().size(), c.grounded ? 0u : 1u);
        // The stored normal points from the racer toward the wall, not out of the wall.
        if (!c.grounded) ExpectNear(racer.wallNormals().front(), {1, 0, 0}, 1e-3f);
        // Gone before the step that reads the normals: what the steering lost shows as motion.
        wall.SetActive(false);
        // Clears what pushing the overlapping capsule out of the wall has added.
        body.setVelocity({0, 0, 0});
        racer.Move({1, 1}, false);
        Tick();
        EXPECT_NEAR(body.velocity().x, c.intoWall, 2e-3f);
        // With input on both axes each gets its own 50, or 55 on the ground: 1.0 or 1.1 in one
        // step.
        EXPECT_NEAR(body.velocity().z, (c.grounded ? 1.1f : 1.0f) * 50 * kDt, 2e-3f);
    }
}

// Normals gathered in one step are meant for the next. A step that ends early at the race gate has
// to drop them as well, or they would cut the steering once the gate opens although the wall is
// gone.
TEST_F(RacerTest, WallNormalsLeftFromAStepThatEndedEarlyNeverAct) {
    GameObject& wall = Box("Wall", {0.59f, 51, 0}, {0.5f, 4, 4}, 0);
    CharacterControllerMax& racer = Racer({.at = {0, 50, 0}});
    Rigidbody& body = BodyOf(racer);
    Tick(3);
    ASSERT_EQ(racer.wallNormals().size(), 1u);
    wall.SetActive(false);
    racer.setCanMove(false);  // the race gate ends the next step early
    Tick();
    racer.setCanMove(true);
    body.setVelocity({0, 0, 0});
    racer.Move({1, 0}, false);
    Tick();
    // The full 50 * 0.02 = 1.0; a leftover normal would have made it 0.
    EXPECT_NEAR(body.velocity().x, 50 * kDt, 2e-3f) << "steering into where the wall was";
}

// Both racers work out the shove from their own side, with the same size and opposite signs. They
// close at 2 + 2 = 4, which gives 4 * 3 = 12 on the ground and 4 * 15 = 60 in the air.
TEST_F(RacerTest, MeetingRacersShoveEachOtherApartByTheirRelativeSpeed) {
    struct Case {
        const char* what;
        bool grounded;
        float factor;
    };
    const Case cases[] = {{"on the ground", true, 3}, {"in the air", false, 15}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        engine::SceneManager::CreateScene(c.what);
        if (c.grounded) Floor();
        const float y = c.grounded ? 0.0f : 50.0f;
        // The closed race gate keeps steering and braking out, so they meet at the speeds set
        // below.
        CharacterControllerMax& a = Racer({.at = {-1, y, 0}, .canMove = false}, "A");
        CharacterControllerMax& b = Racer({.at = {1, y, 0}, .canMove = false}, "B");
        Tick(3);
        BodyOf(a).setVelocity({2, 0, 0});
        BodyOf(b).setVelocity({-2, 0, 0});
        // Stops in the frame of the contact, while the force is still pending; the next step
        // spends it.
        ASSERT_TRUE(TickUntil([&] { return !a.pushContacts().empty(); }, 100));
        ExpectNear(a.pendingPushForce(), {-4 * c.factor, 0, 0}, 0.05f * c.factor);
        ExpectNear(b.pendingPushForce(), {4 * c.factor, 0, 0}, 0.05f * c.factor);
        ASSERT_EQ(b.pushContacts().size(), 1u);
        EXPECT_EQ(b.pushContacts().begin()->second.character.get(), &a);
        Tick();
        EXPECT_LT(BodyOf(a).velocity().x, 0) << "sprung apart";
        EXPECT_GT(BodyOf(b).velocity().x, 0);
    }
}

TEST_F(RacerTest, ANonRacerShovesNothing) {
    CharacterControllerMax& racer = Racer({.at = {0, 50, 0}, .canMove = false});
    GameObject& crate = Box("Crate", {1.2f, 50.5f, 0}, {1, 1, 1});
    crate.AddComponent<Rigidbody>().setUseGravity(false);
    Tick();
    BodyOf(racer).setVelocity({3, 0, 0});
    Tick(20);
    // The crate must have been hit, or the empty contact list below would prove nothing.
    EXPECT_GT(crate.GetComponent<Rigidbody>()->velocity().x, 0) << "they met";
    EXPECT_TRUE(racer.pushContacts().empty());
    EXPECT_FALSE(racer.isPushed());
}

class PressingTest : public RacerTest {
  public:
    // B stands against a wall at +x; A touches it from -x, facing it, both on the ground.
    void SetUp() override {
        RacerTest::SetUp();
        engine::Physics::setGravity({0, -15, 0});
        Floor();
        // The wall's near face is at 0.6 - 0.25 = 0.35, exactly one capsule radius from B, so B
        // cannot give way when pressed.
        Box("Wall", {0.6f, 1, 0}, {0.5f, 2, 4});
        b = &Racer({.at = {0, 0, 0}, .gravity = true, .canMove = false}, "B");
        // Two radii make 0.70, so the gap between the capsules is 0.01 and the first steps of
        // steering close it.
        a = &Racer({.at = {-0.71f, 0, 0}, .gravity = true, .facing = {1, 0, 0}}, "A");
        Tick(5);
    }
    // Returns -1 when there is no entry for B, which differs from 0: touching, but not pressing.
    float Timer() const {
        auto it = a->pushContacts().find(ColliderId(*b));
        return it == a->pushContacts().end() ? -1 : it->second.timer;
    }
    CharacterControllerMax* a = nullptr;
    CharacterControllerMax* b = nullptr;
};

// Pressing counts up while A touches B, steers and faces it. At half a second B is shoved and
// felled, and the count begins anew.
TEST_F(PressingTest, PressingHeadOnForHalfASecondShovesAndFellsTheOtherAndTheTimerRestarts) {
    a->Move({1, 0}, false);
    int frames = 0;
    // The limit of 100 frames ends the loop if the knock-down never comes; the assertion after it
    // then reports that.
    while (!b->IsKnockDown() && frames < 100) {
        Tick();
        ++frames;
    }
    ASSERT_TRUE(b->IsKnockDown());
    // Half a second is 25 frames; the rest allows for closing the gap and for the step that
    // notices the time.
    EXPECT_GE(frames, 26);
    EXPECT_LE(frames, 30);
    // Read in the frame of the knock-down, before a step has turned the shove into motion.
    EXPECT_NEAR(b->pendingPushForce().x, 200, 2);
    EXPECT_FALSE(b->IsCanMove().IsAllow()) << "felled";
    EXPECT_TRUE(b->GetAnimationController()->GetCurrentAnimatorStateInfo(0).IsName("FallFlat"));
    // At most one step has been counted since the restart.
    EXPECT_LE(Timer(), kDt + 1e-4f);
    EXPECT_FALSE(a->IsKnockDown());
}

// Two spells of about 0.3 s would add up to more than half a second, so B stays on its feet only
// if each interruption sets the count back to 0.
TEST_F(PressingTest, NotSteeringOrNotFacingResetsThePressing) {
    a->Move({1, 0}, false);
    Tick(15);
    // Up to three frames may pass before the contact counts.
    EXPECT_NEAR(Timer(), 15 * kDt, 3 * kDt);
    a->Move({0, 0}, false);
    Tick();
    EXPECT_EQ(Timer(), 0) << "not steering";

    a->Move({1, 0}, false);
    Tick(15);
    ASSERT_GT(Timer(), 0);
    // The wish still points at B; the facing alone has changed.
    a->transform().setRotation(engine::LookRotation({0, 0, 1}));
    Tick();
    EXPECT_EQ(Timer(), 0) << "not facing it";
    Tick(20);
    EXPECT_FALSE(b->IsKnockDown()) << "never half a second in one go";
}

// Contacts are kept under the collider's instance id, so the entry of a destroyed racer must not
// linger beside, or stand in for, the one that takes its place.
TEST_F(RacerTest, ARacerGoneLeavesNoEntryForTheNextOneInItsPlace) {
    // At 0.69 apart, capsules of radius 0.35 overlap by 0.01, so the contact exists without any
    // motion.
    CharacterControllerMax& a = Racer({.at = {-0.69f, 50, 0}, .canMove = false}, "A");
    CharacterControllerMax* b = &Racer({.at = {0, 50, 0}, .canMove = false}, "B");
    Tick(2);
    ASSERT_EQ(a.pushContacts().count(ColliderId(*b)), 1u);
    engine::DestroyImmediate(b->gameObject());
    BodyOf(a).setVelocity({0, 0, 0});
    // The overlap has pushed A away meanwhile; it is put back so that C is met in the same way as
    // B was.
    a.transform().setPosition({-0.69f, 50, 0});
    CharacterControllerMax& c = Racer({.at = {0, 50, 0}, .canMove = false}, "C");
    Tick(2);
    ASSERT_EQ(a.pushContacts().count(ColliderId(c)), 1u);
    const auto& entry = a.pushContacts().at(ColliderId(c));
    EXPECT_EQ(entry.character.get(), &c);
    EXPECT_EQ(a.pushContacts().size(), 1u) << "the gone racer's entry is dropped";
    a.Hit();
    EXPECT_EQ(entry.timer, 0);
}

// Counts what a racer raises and when its locks change.
struct Seen {
    int knockDowns = 0, outs = 0, hits = 0;
    // Left empty until the event comes, so that a lock that was never taken can be told from one
    // taken at time 0.
    std::optional<float> moveLockedAt, moveFreedAt, rotateFreedAt;

    // The listeners hold this object's address, so it has to stay in place for as long as the
    // racer can raise events.
    void Attach(CharacterControllerMax& c) {
        c.onKnockDown.AddListener([this] { ++knockDowns; });
        c.onOutFromKnockDown.AddListener([this] { ++outs; });
        c.onHit().AddListener([this] { ++hits; });
        c.IsCanMove().onDisallow.AddListener([this] { moveLockedAt = engine::Time::time(); });
        c.IsCanMove().onAllow.AddListener([this] { moveFreedAt = engine::Time::time(); });
        c.IsCanRotate().onAllow.AddListener([this] { rotateFreedAt = engine::Time::time(); });
    }
};

// Two clocks run after a hit. The knock-down slows the racer for its own time, while a fall also
// locks moving and turning for the length of the clip, which may be shorter or longer. The cases
// cover both orders, no fall, and a fall whose clip is missing.
TEST_F(RacerTest, KnockDownSlowsForItsTimeAndAFallLocksForItsClip) {
    struct Case {
        const char* what;
        bool fall;
        std::optional<float> fallFlat;
        float moveLock;
    };
    const Case cases[] = {
        {"without fall", false, 1.2f, 0},
        {"fall shorter than the knock-down", true, 1.2f, 1.2f},
        {"fall longer than the knock-down", true, 3.0f, 3.0f},
        {"fall without a FallFlat clip", true, std::nullopt, kDt},
    };
    stash::testing::MakeSoundLibrary();
    Floor();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        CharacterControllerMax& racer = Racer({.fallFlat = c.fallFlat});
        racer.playSounds = true;
        engine::Animator& animator = *racer.GetAnimationController();
        Seen seen;
        seen.Attach(racer);
        Tick();
        // The counter runs on over the cases, so the difference is compared.
        const int sounds = stash::testing::SoundStarts("Hit");
        engine::LogCapture log;
        const float hitAt = engine::Time::time();

        racer.Hit(c.fall);
        EXPECT_TRUE(racer.IsKnockDown());
        // A quarter of the normal speed of 5.
        EXPECT_FLOAT_EQ(racer.MoveSpeed(), 1.25f);
        EXPECT_FLOAT_EQ(racer.RotationSpeed(), 1.25f);
        EXPECT_EQ(racer.IsCanMove().IsAllow(), !c.fall);
        EXPECT_EQ(racer.IsCanRotate().IsAllow(), !c.fall);
        EXPECT_EQ(animator.GetBool("Fall"), c.fall);
        EXPECT_EQ(log.Contains(engine::LogLevel::Error, "Cant find animation called FallFlat"),
                  c.fall && !c.fallFlat);
        racer.Move({1, 0}, false);
        EXPECT_FLOAT_EQ(racer.desiredVelocity().x, 1.25f) << "steering slowed as well";
        racer.Hit(true);
        EXPECT_EQ(seen.hits, 1) << "a second hit changes nothing";
        // The second hit asked for a fall. It must neither add a forbidder to a running fall nor
        // lock a racer that was knocked down without one.
        EXPECT_EQ(racer.IsCanMove().forbidders().size(), c.fall ? 1u : 0u);

        // Both ends are waited for because either may come last: with the 3 s clip the lock
        // outlasts the knock-down.
        ASSERT_TRUE(TickUntil([&] { return !racer.IsKnockDown() && racer.IsCanMove().IsAllow(); }, 500));
        // A few frames more would show an end that is raised twice.
        Tick(5);
        EXPECT_FLOAT_EQ(racer.MoveSpeed(), 5);
        if (c.fall) {
            ASSERT_TRUE(seen.moveLockedAt && seen.moveFreedAt && seen.rotateFreedAt);
            EXPECT_GE(*seen.moveFreedAt - hitAt, c.moveLock - 1e-3f);
            // The lock is released on a frame boundary, so it may last up to one frame longer than
            // the clip.
            EXPECT_LE(*seen.moveFreedAt - hitAt, c.moveLock + kDt + 1e-3f);
            EXPECT_FLOAT_EQ(*seen.rotateFreedAt, *seen.moveFreedAt);
        } else {
            EXPECT_FALSE(seen.moveLockedAt);
        }
        EXPECT_EQ(seen.knockDowns, 1);
        EXPECT_EQ(seen.outs, 1);
        EXPECT_EQ(stash::testing::SoundStarts("Hit") - sounds, c.fall ? 1 : 0);
        engine::DestroyImmediate(racer.gameObject());
    }
}

TEST_F(RacerTest, AShoveSoundsAsAPushOrAsAHit) {
    stash::testing::MakeSoundLibrary();
    CharacterControllerMax& racer = Racer({.at = {0, 50, 0}});
    racer.playSounds = true;
    // 499 still sounds as a push; 500 itself already counts as a hit.
    racer.Push({499, 0, 0});
    racer.Push({0, 0, 500});
    EXPECT_EQ(stash::testing::SoundStarts("Push"), 1);
    EXPECT_EQ(stash::testing::SoundStarts("Hit"), 1);
    racer.playSounds = false;
    racer.Push({10, 0, 0});
    EXPECT_EQ(stash::testing::SoundStarts("Push"), 1);
}

// Hiding or disabling a racer cuts the routines that would have ended its fall. The racer
// therefore has to undo everything at once: the locks, the knock-down and the shove not yet spent.
// Otherwise it would come back locked for good.
TEST_F(RacerTest, ARacerHiddenMidFallComesBackFreeWithoutItsShove) {
    enum class Cut { Deactivate, Disable, Destroy };
    const struct {
        const char* what;
        Cut cut;
    } cases[] = {{"object deactivated", Cut::Deactivate},
                 {"component disabled", Cut::Disable},
                 {"destroyed", Cut::Destroy}};
    Floor();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        CharacterControllerMax& racer = Racer({.fallFlat = 3.0f});
        Seen seen;
        seen.Attach(racer);
        Tick(3);
        racer.Hit(true);
        Tick(10);
        // Asked for without running another frame, so it is still pending when the racer is cut
        // off.
        racer.Push({300, 0, 0});
        if (c.cut == Cut::Destroy) {
            engine::DestroyImmediate(racer.gameObject());
            EXPECT_EQ(seen.outs, 0) << "nothing raised while being destroyed";
            // The racer is gone, so nothing below may touch it.
            continue;
        }
        if (c.cut == Cut::Deactivate) racer.gameObject().SetActive(false);
        if (c.cut == Cut::Disable) racer.setEnabled(false);
        // Checked before another frame runs: the end of the knock-down is raised by the switch-off
        // itself.
        EXPECT_EQ(seen.outs, 1);
        EXPECT_FALSE(racer.IsKnockDown());
        EXPECT_TRUE(racer.IsCanMove().IsAllow() && racer.IsCanRotate().IsAllow());
        EXPECT_FALSE(racer.isPushed());
        EXPECT_EQ(racer.pendingPushForce(), Vector3(0, 0, 0));

        if (c.cut == Cut::Deactivate) racer.gameObject().SetActive(true);
        if (c.cut == Cut::Disable) racer.setEnabled(true);
        Tick(3);
        EXPECT_LT(engine::Magnitude(BodyOf(racer).velocity()), 0.05f) << "not flung off where it is shown";
        // Four seconds, longer than the 3 s clip, so a routine that had survived would end in this
        // time and raise a second event.
        Tick(200);
        EXPECT_EQ(seen.outs, 1) << "the cut routines never end later";
        EXPECT_TRUE(racer.IsCanMove().IsAllow());
        racer.Hit(true);
        EXPECT_TRUE(racer.IsKnockDown()) << "its next hit is accepted";
        EXPECT_EQ(seen.knockDowns, 2);
        engine::DestroyImmediate(racer.gameObject());
    }
}

TEST_F(RacerTest, TimeScaledVelocityIsWhatTheSteeringAsksJumpIncludedAndZeroWhilePaused) {
    Floor();
    CharacterControllerMax& racer = Racer();
    Tick(3);
    racer.Move({1, 0}, true);
    Tick();
    // Full input asks for the top speed of 5 along x, and the jump puts its 4.5 into y.
    ExpectNear(racer.TimeScaledVelocity(), {5, 4.5f, 0}, 1e-5f);
    engine::Time::setTimeScale(0);
    // No frame runs in between: the time scale is taken into account when the value is asked for.
    EXPECT_EQ(racer.TimeScaledVelocity(), Vector3(0, 0, 0));
    // The time scale is global, so it is set back for the tests that follow.
    engine::Time::setTimeScale(1);
}

TEST_F(RacerTest, ARacerWithoutAnimatorIsReportedOnceAndStillFalls) {
    // Set up before the racer is built, so that a report made at creation is counted too.
    engine::LogCapture log;
    Floor();
    CharacterControllerMax& racer = Racer({.animator = false}, "Bare Racer");
    int hits = 0;
    racer.onHit().AddListener([&] { ++hits; });
    Tick(3);
    racer.Move({1, 0}, false);
    Tick(3);
    // One report has to cover the creation, the steering and all frames so far.
    EXPECT_EQ(log.Count(engine::LogLevel::Error), 1u);
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "no animation controller"));
    racer.Hit(true);
    EXPECT_TRUE(racer.IsKnockDown());
    EXPECT_FALSE(racer.IsCanMove().IsAllow());
    EXPECT_EQ(hits, 1);
    Tick(2);
    EXPECT_TRUE(racer.IsCanMove().IsAllow()) << "a fall of unknown length ends at once";
}

TEST_F(RacerTest, AZeroTopSpeedReadsZeroAndNeverDrivesWithNaN) {
    Floor();
    CharacterControllerMax& racer = Racer();
    Tick(3);
    racer.Move({1, 0}, false);
    // The wish of 5 is already stored, so the next steps have a desired speed but a top speed of 0
    // to divide by. A NaN reaching the body would stay in its velocity.
    racer.moveSpeed = 0;  // after the steering was asked for
    Tick(3);
    const Vector3 v = BodyOf(racer).velocity();
    EXPECT_TRUE(std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z));
    EXPECT_EQ(racer.GetAnimationController()->GetFloat("MoveSpeed"), 0);
}

// No sound library is made here, yet sounds are switched on: the missing audio has to be passed
// over quietly, without keeping the fall or its lock from happening.
TEST_F(RacerTest, WithoutAudioAHitStillFallsAndLocks) {
    engine::LogCapture log;
    Floor();
    CharacterControllerMax& racer = Racer();
    racer.playSounds = true;
    Tick();
    racer.Push({10, 0, 0});
    racer.Hit(true);
    EXPECT_TRUE(racer.GetAnimationController()->GetBool("Fall"));
    EXPECT_FALSE(racer.IsCanMove().IsAllow());
    EXPECT_EQ(log.Count(engine::LogLevel::Error), 0u);
}

// Events find the method by its text name, so renaming it would break the bindings without a
// compile error. "Hit" with a true payload and "Hit2" without one both fell the racer; "Hit"
// without a payload knocks it down but leaves it free to move.
TEST_F(RacerTest, HitIsBindableByNameWithAndWithoutFall) {
    CharacterControllerMax& trapped = Racer({}, "Trapped");
    CharacterControllerMax& tripped = Racer({.at = {3, 0, 0}}, "Tripped");
    CharacterControllerMax& shot = Racer({.at = {6, 0, 0}}, "Shot");
    engine::Event<> trap, spring, bullet;
    trap.AddPersistentCall(trapped, "Hit", engine::Payload(true));
    spring.AddPersistentCall(tripped, "Hit2");
    bullet.AddPersistentCall(shot, "Hit");
    Tick();
    trap.Invoke();
    spring.Invoke();
    bullet.Invoke();
    EXPECT_TRUE(trapped.IsKnockDown() && tripped.IsKnockDown() && shot.IsKnockDown());
    EXPECT_FALSE(trapped.IsCanMove().IsAllow());
    EXPECT_FALSE(tripped.IsCanMove().IsAllow());
    EXPECT_TRUE(shot.IsCanMove().IsAllow());
}

}  // namespace
}  // namespace game
