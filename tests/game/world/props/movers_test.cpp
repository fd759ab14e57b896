// The conveyor, the spring and the rail shuttle.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

#include "engine/core/log.h"
#include "engine/physics/collider.h"
#include "engine/physics/collision.h"
#include "engine/physics/rigidbody.h"
#include "engine/render/material.h"
#include "engine/render/renderer.h"
#include "engine/scene/world.h"
#include "engine/time/random.h"
#include "game/world/character/character_controller_max.h"
#include "game/world/props/accelerator.h"
#include "game/world/props/rail_bit.h"
#include "game/world/props/spring.h"
#include "tests/support/world_fixture.h"

namespace game {
namespace {

using engine::Vector3;

// Holds the builders the prop tests share. The conveyor and spring tests hand contacts over by
// calling the OnCollision methods directly instead of letting bodies touch, so each test picks the
// normal, the velocity and the moment of a touch.
class MoversTest : public stash::testing::WorldTest {
  public:
    // A racer floating free (no gravity, no drag, mass 1), so one step's change of velocity is
    // the force on it times the step. Its controller is off, so nothing but the prop pushes it.
    CharacterControllerMax& FreeRacer(const Vector3& at = {0, 5, 0}) {
        auto& o = Make("Racer");
        o.transform().setPosition(at);
        auto& body = o.AddComponent<engine::Rigidbody>();
        body.setUseGravity(false);
        body.setDrag(0);
        o.AddComponent<engine::CapsuleCollider>();
        auto& racer = o.AddComponent<CharacterControllerMax>();
        racer.setEnabled(false);
        return racer;
    }
    static engine::Rigidbody& BodyOf(CharacterControllerMax& racer) {
        return *racer.GetComponent<engine::Rigidbody>();
    }
    // A contact as the prop receives it: the normal points from the racer toward the prop.
    static engine::Collision Touch(CharacterControllerMax& racer, const Vector3& normal = {0, -1, 0}) {
        // Only the collider and one contact point are filled in. The collider leads the prop to
        // the racer, and the default normal is that of a racer standing on top of it.
        engine::Collision c;
        c.collider = racer.GetComponent<engine::Collider>();
        engine::ContactPoint p;
        p.normal = normal;
        c.contacts.push_back(p);
        return c;
    }
    // The force a touch hands the racer over one physics step, from `velocity`.
    template <class Prop>
    Vector3 ForceOver(Prop& prop, CharacterControllerMax& racer, const Vector3& velocity,
                      const engine::Collision& touch) {
        // Setting the velocity first wipes what an earlier touch left behind, so one racer can be
        // measured several times in a test.
        BodyOf(racer).setVelocity(velocity);
        prop.OnCollisionStay(touch);
        Tick(1, engine::Time::fixedDeltaTime());
        // With a step of 0.02 s, a force of 11 changes the velocity by 0.22, and 0.22 / 0.02 gives
        // 11 back. This holds only for the mass of 1 and the missing drag and gravity of
        // FreeRacer.
        return (BodyOf(racer).velocity() - velocity) / engine::Time::fixedDeltaTime();
    }
    Accelerator& Belt(float pushForce, float maxSpeed, int materialIndex = -1, int materials = 1) {
        auto& o = Make("Belt");
        // The object stays inactive while it is put together, so the belt wakes with its renderer,
        // materials and limits already in place. An index of -1 stands for the renderer's main
        // material.
        o.SetActive(false);
        auto& rend = o.AddComponent<engine::MeshRenderer>();
        std::vector<std::shared_ptr<engine::Material>> shared;
        for (int i = 0; i < materials; ++i) shared.push_back(std::make_shared<engine::Material>());
        rend.setSharedMaterials(shared);
        // Each call replaces this list, so a test with two belts has to check the first one's
        // shared materials before it builds the second.
        sharedBelt = shared;
        auto& belt = o.AddComponent<Accelerator>();
        belt.rend = &rend;
        belt.pushForce = pushForce;
        belt.maxSpeed = maxSpeed;
        belt.materialIndex = materialIndex;
        o.SetActive(true);
        return belt;
    }
    std::vector<std::shared_ptr<engine::Material>> sharedBelt;
};

TEST_F(MoversTest, ConveyorForceTable) {
    struct Case {
        const char* name;
        float pushForce, maxSpeed, along;  // along: the racer's speed along the belt's right axis
        float force;                       // expected, along the right axis
    };
    // The working rows fit pushForce * (1 - along / maxSpeed) plus 1 in the direction of the push,
    // with the speed measured in that direction. For 10 and 5 that gives 10 + 1 = 11 at rest, 0 +
    // 1 = 1 at speed 5 and -2 + 1 = -1 at speed 6, so push and brake balance at 5.5, a little
    // above maxSpeed.
    const Case cases[] = {
        {"at rest", 10, 5, 0, 11},
        {"at its top speed", 10, 5, 5, 1},
        {"above it: braking", 10, 5, 6, -1},
        {"negative push at rest: to the left", -10, 5, 0, -11},
        {"negative push at its top speed to the left", -10, 5, -5, -1},
        {"maxSpeed 0: no force", 10, 0, 0, 0},
        {"maxSpeed below 0: no force", 10, -2, 3, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The old world is torn down before the new one is built. With the assignment alone, the
        // new world would be constructed while the old one still existed.
        world.reset();
        world = std::make_unique<engine::World>();
        Accelerator& belt = Belt(c.pushForce, c.maxSpeed);
        belt.transform().setRotation(engine::Euler(0, -90, 0));  // right along +z
        CharacterControllerMax& racer = FreeRacer();
        Tick();
        // Set to true beforehand, so that finding it false after the touch proves the belt cleared
        // it.
        racer.setStopForce(true);
        const Vector3 right = belt.transform().right();
        // Capturing starts after the belt has been built and ticked, so the error counted below
        // comes from the touch and not from waking up.
        engine::LogCapture log;
        const Vector3 force = ForceOver(belt, racer, right * c.along, Touch(racer));
        EXPECT_FALSE(std::isnan(force.x) || std::isnan(force.y) || std::isnan(force.z));
        EXPECT_NEAR(engine::Dot(force, right), c.force, 0.02f);
        // What remains after taking out the part along the right axis must be zero: the belt
        // neither lifts the racer nor pushes it across.
        EXPECT_NEAR(engine::Magnitude(force - right * engine::Dot(force, right)), 0, 0.02f);
        EXPECT_FALSE(racer.stopForce());  // on the belt it does not brake itself
        EXPECT_EQ(belt.riders().size(), 1u);
        // A belt with an unusable maxSpeed still takes the racer on as a rider and clears its
        // stopForce; it only withholds the force and reports the error.
        EXPECT_EQ(log.Count(engine::LogLevel::Error), c.maxSpeed > 0 ? 0u : 1u);
        if (c.maxSpeed <= 0) {
            belt.OnCollisionStay(Touch(racer));
            EXPECT_EQ(log.Count(engine::LogLevel::Error), 1u);  // once per belt
            EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "Accelerator Belt: maxSpeed"));
        }
    }
}

TEST_F(MoversTest, TheBeltScrollsItsOwnCopy) {
    Accelerator& belt = Belt(1, 5, 1, 2);
    // Set while the belt is already active, so the speed has to be read after waking. Ten ticks of
    // 0.1 s make one second, which turns the speed directly into the expected offsets 0.5 and 1.
    belt.speed = {0.5f, 1};
    Tick(10, 0.1f);
    ASSERT_TRUE(belt.belt());
    EXPECT_NE(belt.belt(), sharedBelt[1]);  // the renderer's own copy
    EXPECT_EQ(belt.belt(), belt.rend->materials()[1]);
    // Scrolling the shared material would move the texture on every other renderer that uses it,
    // so its offset has to stay at zero.
    EXPECT_EQ(sharedBelt[1]->mainTextureOffset(), engine::Vector2(0, 0));
    EXPECT_NEAR(belt.belt()->GetTextureOffset("_BaseMap").x, 0.5f, 1e-4f);
    // The offset of 1 is kept as it is, not wrapped round to 0.
    EXPECT_NEAR(belt.belt()->mainTextureOffset().y, 1, 1e-4f);
    // The main material by default.
    Accelerator& main = Belt(1, 5);
    Tick(1, 0.1f);
    EXPECT_EQ(main.belt(), main.rend->material());
}

TEST_F(MoversTest, AMaterialIndexBeyondTheRenderersMaterialsScrollsNothing) {
    engine::LogCapture log;
    // With two materials the valid indices are 0 and 1, so 2 is the first one out of range.
    Accelerator& belt = Belt(10, 5, 2, 2);
    Tick(5);
    EXPECT_FALSE(belt.belt());
    EXPECT_TRUE(
        log.Contains(engine::LogLevel::Error, "materialIndex 2 is beyond the renderer's 2 materials"));
    // It still pushes.
    CharacterControllerMax& racer = FreeRacer();
    Tick();
    // This belt is not rotated, so its right axis is the world's x and the force at rest is the 11
    // of the table above.
    EXPECT_NEAR(ForceOver(belt, racer, {0, 0, 0}, Touch(racer)).x, 11, 0.02f);
}

TEST_F(MoversTest, RidersBrakeAgainWhenTheyLeaveOrTheBeltIsDisabled) {
    Accelerator& belt = Belt(10, 5);
    CharacterControllerMax& a = FreeRacer({0, 5, 0});
    CharacterControllerMax& b = FreeRacer({3, 5, 0});
    Tick();
    belt.OnCollisionEnter(Touch(a));
    belt.OnCollisionStay(Touch(a));
    belt.OnCollisionEnter(Touch(b));
    belt.OnCollisionStay(Touch(b));
    EXPECT_FALSE(a.stopForce());
    EXPECT_EQ(belt.riders().size(), 2u);
    // Leaving releases only the racer whose collider is in the contact; the other one stays a
    // rider.
    belt.OnCollisionExit(Touch(a));
    EXPECT_TRUE(a.stopForce());
    EXPECT_FALSE(b.stopForce());
    // No exit is delivered for the second racer, so disabling the belt has to release it.
    // Otherwise it would be left without its own braking.
    belt.setEnabled(false);
    EXPECT_TRUE(b.stopForce());
    EXPECT_TRUE(belt.riders().empty());
}

TEST_F(MoversTest, ADestroyedRiderIsDroppedAndANewColliderTrackedApart) {
    Accelerator& belt = Belt(10, 5);
    CharacterControllerMax& gone = FreeRacer();
    Tick();
    belt.OnCollisionEnter(Touch(gone));
    // The id is read while the collider still exists, because the reference to the racer is
    // unusable after DestroyImmediate.
    const uint64_t goneId = gone.GetComponent<engine::Collider>()->GetInstanceID();
    engine::DestroyImmediate(gone.gameObject());
    CharacterControllerMax& next = FreeRacer();
    Tick();
    belt.OnCollisionStay(Touch(next));
    // One entry means the dead rider is gone by the end of the next racer's touch, although no
    // exit was delivered for it. Riders are keyed by instance id, so the new collider cannot be
    // mistaken for the old one.
    ASSERT_EQ(belt.riders().size(), 1u);
    EXPECT_EQ(belt.riders().count(goneId), 0u);
    EXPECT_EQ(belt.riders().begin()->second.racer.get(), &next);
    belt.setEnabled(false);  // nothing dead is touched
    EXPECT_TRUE(next.stopForce());
}

TEST_F(MoversTest, AContactWithoutPointsMovesNothing) {
    Accelerator& belt = Belt(10, 5);
    auto& o = Make("Spring");
    auto& spring = o.AddComponent<Spring>();
    // A strong push, so that a force of zero can only come from the missing contact points.
    spring.pushForce = 100;
    CharacterControllerMax& racer = FreeRacer();
    Tick();
    engine::Collision empty;
    empty.collider = racer.GetComponent<engine::Collider>();
    EXPECT_EQ(ForceOver(belt, racer, {0, 0, 0}, empty), Vector3(0, 0, 0));
    EXPECT_EQ(ForceOver(spring, racer, {0, 0, 0}, empty), Vector3(0, 0, 0));
    EXPECT_FALSE(racer.isPushed());
}

TEST_F(MoversTest, SpringTable) {
    struct Case {
        const char* name;
        bool onlyForward;
        Vector3 springEuler;  // the spring's facing
        Vector3 normal;       // of the contact, from the racer toward the spring
        float pushForce;
        Vector3 bodyForce;  // added to the racer's body
        bool pushed;        // handed to the racer's own shove
    };
    // In the onlyForward rows the force runs along the spring's facing, scaled by how squarely the
    // racer meets it. The glancing normal has a vertical part of 1 / 1.4142 = 0.7071, so 100
    // becomes 70.71 straight up and the sideways part is dropped. In the other rows with a push,
    // the body gets no force and the racer's own shove is used.
    const Case cases[] = {
        {"up-facing pad, racer on top", true, {-90, 0, 0}, {0, -1, 0}, 100, {0, 100, 0}, false},
        {"up-facing pad, racer at its side", true, {-90, 0, 0}, {1, 0, 0}, 100, {0, 0, 0}, false},
        {"up-facing pad, a glancing touch", true, {-90, 0, 0}, {1, -1, 0}, 100, {0, 70.71f, 0}, false},
        {"sideways bumper without onlyForward", false, {0, 0, 0}, {0, 0, 1}, 20, {0, 0, 0}, true},
        {"negative push on top: pressed down, shoved", false, {0, 0, 0}, {0, -1, 0}, -100, {0, 0, 0}, true},
        {"zero push: no shove at all", false, {0, 0, 0}, {0, -1, 0}, 0, {0, 0, 0}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        world.reset();
        world = std::make_unique<engine::World>();
        auto& o = Make("Spring");
        o.transform().setRotation(engine::Euler(c.springEuler.x, c.springEuler.y, c.springEuler.z));
        auto& spring = o.AddComponent<Spring>();
        spring.pushForce = c.pushForce;
        spring.onlyForward = c.onlyForward;
        CharacterControllerMax& racer = FreeRacer();
        Tick();
        // The normal is brought to unit length first. Left as (1, -1, 0), its vertical part would
        // be 1 and the glancing row would no longer stand for a weaker hit.
        const Vector3 force = ForceOver(spring, racer, {0, 0, 0}, Touch(racer, engine::Normalized(c.normal)));
        EXPECT_NEAR(engine::Distance(force, c.bodyForce), 0, 0.05f)
            << force.x << " " << force.y << " " << force.z;
        EXPECT_EQ(racer.isPushed(), c.pushed);
        // Only the bumper row has a push of 20. Its normal points along +z toward the spring, so
        // the shove of 20 goes the opposite way, to z = -20.
        if (c.pushed && c.pushForce == 20) {
            EXPECT_NEAR(racer.pendingPushForce().z, -20, 1e-4f);
        }
    }
}

// Adds the rail's end points and shuttles. Here the bodies really move and meet in the physics
// step, unlike the contacts made by hand above.
class RailTest : public MoversTest {
  public:
    engine::Transform& Point(const std::string& name, const Vector3& at) {
        auto& o = Make(name);
        o.transform().setPosition(at);
        return o.transform();
    }
    // A shuttle: a kinematic body with a solid box, and a trigger a little larger on a child.
    RailBit& Shuttle(const std::string& name, const Vector3& at, engine::Transform* p1, engine::Transform* p2,
                     float speed) {
        auto& o = Make(name);
        o.SetActive(false);
        o.transform().setPosition(at);
        o.AddComponent<engine::Rigidbody>().setIsKinematic(true);
        o.AddComponent<engine::BoxCollider>().setSize({1, 1, 1});
        auto& trigger = Make(name + " Trigger");
        trigger.transform().SetParent(&o.transform(), false);
        auto& box = trigger.AddComponent<engine::BoxCollider>();
        // The trigger reaches 0.7 from the centre along x and the solid box 0.5. Two shuttles on
        // one line therefore notice each other while their solid boxes are still apart.
        box.setSize({1.4f, 1, 1});
        box.setIsTrigger(true);
        auto& rail = o.AddComponent<RailBit>();
        rail.point1 = p1;
        rail.point2 = p2;
        rail.speed = speed;
        // Switched off so that the speed is exactly the one passed in and distances can be
        // computed from it.
        rail.randomize = false;
        o.SetActive(true);
        return rail;
    }
};

TEST_F(RailTest, AShuttleGoesToTheNearerEndAndBackLevelAtEachEndsHeight) {
    engine::Transform& low = Point("Low", {-5, 0, 0});
    engine::Transform& high = Point("High", {5, 1, 0});
    RailBit& s = Shuttle("Shuttle", {1, 0.5f, 0}, &low, &high, -3);  // -3 moves as 3 does
    Tick();
    EXPECT_EQ(s.target(), &high);
    Tick(25);  // 0.5 s: 1.5 units, its height kept
    // The start is x = 1, with 4 units to the high end and 6 to the low one. After 26 ticks of
    // 0.02 s the shuttle has gone 3 * 0.52 = 1.56 units, and the tolerance of 0.07 leaves room for
    // one step of 0.06 more or less.
    EXPECT_NEAR(s.transform().position().x, 1 + 3 * 0.52f, 0.07f);
    EXPECT_FLOAT_EQ(s.transform().position().y, 0.5f);
    ASSERT_TRUE(TickUntil([&] { return s.target() == &low; }, 200));
    EXPECT_EQ(s.transform().position(), high.position());  // snapped on arrival
    Tick(10);
    EXPECT_FLOAT_EQ(s.transform().position().y, 1);  // and keeps the height while travelling
    EXPECT_LT(s.transform().position().x, 5);
    // Equally far from both ends: point2.
    RailBit& middle = Shuttle("Middle", {0, 0.5f, 5}, &low, &high, 3);
    Tick();
    EXPECT_EQ(middle.target(), &high);
}

TEST_F(RailTest, TwoShuttlesThatMeetBothTurn) {
    engine::Transform& left = Point("Left", {-6, 0, 0});
    engine::Transform& right = Point("Right", {6, 0, 0});
    RailBit& a = Shuttle("A", {-3, 0.5f, 0}, &left, &right, 3);
    RailBit& b = Shuttle("B", {3, 0.5f, 0}, &left, &right, 3);
    // The first tick lets each shuttle choose its nearer end, which sends them apart; the calls
    // that follow turn those choices round.
    Tick();
    a.ChangeDir();  // both head for the middle
    b.ChangeDir();
    ASSERT_EQ(a.target(), &right);
    ASSERT_EQ(b.target(), &left);
    // At speed 3 the far ends are 9 units or 3 s away, while 100 ticks last 2 s. Both turns must
    // therefore come from the meeting and not from reaching an end.
    ASSERT_TRUE(TickUntil([&] { return a.target() == &left && b.target() == &right; }, 100));
    // The solid boxes are 1 wide, so centres more than 1 apart mean they did not run into each
    // other.
    EXPECT_LT(a.transform().position().x, b.transform().position().x - 1);
    // Twenty ticks carry each shuttle about 1.2 units back. If the pair kept turning while their
    // triggers overlap, they would still be near the middle.
    Tick(20);
    EXPECT_LT(a.transform().position().x, -1.5f);  // going back apart
    EXPECT_GT(b.transform().position().x, 1.5f);
}

TEST_F(RailTest, AShuttleWithoutBothEndsStaysAndRandomizeStaysInRange) {
    engine::LogCapture log;
    engine::Transform& end = Point("End", {5, 0, 0});
    RailBit& s = Shuttle("Lonely", {0, 0, 0}, &end, nullptr, 3);
    Tick(10);
    EXPECT_EQ(s.transform().position(), Vector3(0, 0, 0));
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "RailBit Lonely: needs both point1 and point2"));
    for (int i = 0; i < 20; ++i) {
        auto& o = Make("Random");
        o.SetActive(false);
        // Here randomize keeps its default, and both ends are the same point so that the
        // requirement for two ends is met.
        auto& r = o.AddComponent<RailBit>();
        r.point1 = &end;
        r.point2 = &end;
        r.speed = 10;
        o.SetActive(true);
        Tick();
        // A speed of 10 may be varied by a tenth either way, giving 9 to 11. Twenty shuttles are
        // drawn because a single one could land in the range by chance.
        EXPECT_GE(r.speed, 9 - 1e-4f);
        EXPECT_LE(r.speed, 11 + 1e-4f);
    }
}

}  // namespace
}  // namespace game
