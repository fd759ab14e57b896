// The run obstacles: the pendulum, the mill, the press and the spin door.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "engine/core/log.h"
#include "engine/physics/collision.h"
#include "engine/physics/rigidbody.h"
#include "game/run/game_controller_max.h"
#include "game/run/mill.h"
#include "game/run/npc.h"
#include "game/run/pendulum.h"
#include "game/run/press.h"
#include "game/run/spin_door.h"
#include "tests/support/world_fixture.h"

namespace game {
namespace {

using engine::Vector3;

// Fixture for obstacles that push or catch racers. Contacts are made by hand and passed straight
// to the obstacle's callbacks, so each test sets the point and normal exactly.
class ObstaclesTest : public stash::testing::WorldTest {
  public:
    CharacterControllerMax& Racer(const std::string& name = "Racer") {
        auto& o = Make(name);
        auto& body = o.AddComponent<engine::Rigidbody>();
        // Physics does not move a kinematic body, so the racer stays put and a push can be read
        // from pendingPushForce.
        body.setIsKinematic(true);
        o.AddComponent<engine::CapsuleCollider>();
        auto& racer = o.AddComponent<CharacterControllerMax>();
        racer.setCanMove(true);
        return racer;
    }
    // A contact as the obstacle receives it: the normal points from the racer to the obstacle.
    static engine::Collision Touch(CharacterControllerMax& racer, const Vector3& point,
                                   const Vector3& normal) {
        engine::Collision c;
        c.collider = racer.GetComponent<engine::Collider>();
        engine::ContactPoint p;
        p.point = point;
        p.normal = normal;
        c.contacts.push_back(p);
        return c;
    }
    Pendulum& MakePendulum(float authored, float amplitude, float omega) {
        auto& o = Make("Pendulum");
        o.transform().setLocalEulerAngles({0, 0, authored});
        // Inactive while its fields are set, so that it starts with the amplitude and speed of the
        // case and not with defaults.
        o.SetActive(false);
        auto& p = o.AddComponent<Pendulum>();
        p.deflectionAngle = amplitude;
        p.omega = omega;
        p.pushForce = 10;
        o.SetActive(true);
        return p;
    }
};

TEST_F(ObstaclesTest, PendulumTable) {
    struct Case {
        const char* name;
        float authored, amplitude, omega;
        float startAngle;
        float push;  // the push's length on a contact square to its right axis at start
    };
    // A push of -1 means it is not checked. 50 is held to the amplitude of 30, and 350 wraps to
    // -10. At the bottom the swing is fastest and the push is 10 x 2 = 20; at full deflection it
    // stands still for a moment, so the push is 0.
    const Case cases[] = {
        {"authored beyond its amplitude", 50, 30, 1, 30, 0},
        {"at the bottom", 0, 30, 2, 0, 20},
        {"wrapped past 180", 350, 30, 1, -10, -1},
        {"swing speed 0", 20, 30, 0, 20, 0},
        {"amplitude 0", 20, 0, 1, 0, -1},
    };
    for (const Case& c : cases) {
        world.reset();
        world = std::make_unique<engine::World>();
        Pendulum& p = MakePendulum(c.authored, c.amplitude, c.omega);
        CharacterControllerMax& racer = Racer();
        // One frame of zero length: the pendulum starts, but no time passes, so the angle is still
        // the starting one.
        Tick(1, 0);
        EXPECT_NEAR(p.angle(), c.startAngle, 1e-3f) << c.name;
        // 50 over 30 has no arcsine and 20 over 0 is no number, so these cases would show a
        // starting phase taken from the bare ratio.
        EXPECT_FALSE(std::isnan(p.phase())) << c.name;
        if (c.push >= 0) {
            p.OnCollisionStay(Touch(racer, {1, 0, 0}, -p.transform().right()));
            EXPECT_NEAR(engine::Magnitude(racer.pendingPushForce()), c.push, 0.05f) << c.name;
        }
        Tick(30);
        const Vector3 e = p.transform().localEulerAngles();
        // A NaN that arose while swinging would end up in the transform, so it is looked for again
        // after 30 frames.
        EXPECT_FALSE(std::isnan(e.z)) << c.name;
        if (c.omega == 0) {
            EXPECT_NEAR(p.angle(), c.startAngle, 1e-4f) << c.name << ": it stays";
        }
    }
}

TEST_F(ObstaclesTest, PendulumLogsOneEnterPerContactAndIgnoresContactsWithoutPoints) {
    Pendulum& p = MakePendulum(0, 30, 1);
    CharacterControllerMax& racer = Racer();
    Tick(1, 0);
    engine::LogCapture log;
    const engine::Collision touch = Touch(racer, {1, 0, 0}, -p.transform().right());
    p.OnCollisionEnter(touch);
    // The contact lasts 50 more calls, yet the count must remain at the one line from the enter.
    for (int i = 0; i < 50; ++i) p.OnCollisionStay(touch);
    EXPECT_EQ(log.Count(engine::LogLevel::Error), 1u);
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "Enter "));

    CharacterControllerMax& other = Racer("Other");
    // It has a collider but an empty contact list, so the pendulum must check for a contact before
    // reading one. A second racer is used because the first may already carry a push.
    engine::Collision bare;
    bare.collider = other.GetComponent<engine::Collider>();
    p.OnCollisionStay(bare);
    EXPECT_EQ(other.pendingPushForce(), Vector3(0, 0, 0));
}

TEST_F(ObstaclesTest, MillTable) {
    // Both directions, since the sign of the speed must turn the axis, the push and the rotation
    // alike.
    for (float speed : {90.f, -90.f}) {
        world.reset();
        world = std::make_unique<engine::World>();
        auto& o = Make("Mill");
        auto& mill = o.AddComponent<Mill>();
        mill.speed = speed;
        mill.pushForce = 2;
        CharacterControllerMax& racer = Racer();
        Tick(1, 0);
        const float s = speed > 0 ? 1.f : -1.f;
        EXPECT_EQ(mill.rotateAxis(), Vector3(0, 0, s));
        // At +x the turn about +z runs toward +y.
        mill.OnCollisionStay(Touch(racer, {1, 0, 0}, {0, -s, 0}));
        // The push is 2 x 90 / 200 = 0.9 in size, along +y for a positive speed and along -y for a
        // negative one. The normal given above points the opposite way, from racer to mill.
        EXPECT_NEAR(racer.pendingPushForce().y, s * 2 * 90 / 200.f, 1e-4f) << speed;
        // Ten frames of 0.1 s are one second, so 90 degrees. The reverse turn ends at -90, which
        // reads back as 270.
        Tick(10, 0.1f);
        EXPECT_NEAR(o.transform().localEulerAngles().z, speed > 0 ? 90 : 270, 1e-2f);
    }
    for (uint32_t seed = 1; seed < 20; ++seed) {
        engine::Random::InitState(seed);
        auto& mill = Make("Random").AddComponent<Mill>();
        mill.speed = -100;
        mill.randomize = true;
        Tick(1, 0);
        // Randomizing may change the speed by a tenth either way and must keep its sign: -100
        // becomes something from -110 to -90, with a little room for rounding.
        EXPECT_GE(mill.speed, -110.001f);
        EXPECT_LE(mill.speed, -89.999f);
    }
}

// Adds a press with two trigger zones. The tests report entries and exits themselves, passing the
// racer's collider first and the press's own zone second.
class PressTest : public ObstaclesTest {
  public:
    void SetUp() override {
        ObstaclesTest::SetUp();
        auto& o = Make("Press");
        press = &o.AddComponent<Press>();
        auto& z1 = Make("Zone1").AddComponent<engine::BoxCollider>();
        auto& z2 = Make("Zone2").AddComponent<engine::BoxCollider>();
        z1.setIsTrigger(true);
        z2.setIsTrigger(true);
        press->col1 = &z1;
        press->col2 = &z2;
    }
    // Puts the racer into both zones, the condition under which its time runs.
    void Both(CharacterControllerMax& r) {
        press->OnEnter(r.GetComponent<engine::Collider>(), press->col1.get());
        press->OnEnter(r.GetComponent<engine::Collider>(), press->col2.get());
    }
    Press* press = nullptr;
};

TEST_F(PressTest, BothZonesForAQuarterSecondCrushAndPlaceBack) {
    // The run controller is what brings a crushed racer back; without one it stays hidden, as the
    // next test shows.
    auto& controller = Make("Controller").AddComponent<GameControllerMax>();
    auto& way = Make("Way");
    way.transform().setPosition({0, 0, 10});
    way.AddComponent<ChooseWay>();
    CharacterControllerMax& racer = Racer();
    NPC& npc = racer.gameObject().AddComponent<NPC>();
    Tick();
    racer.Hit(true);
    ASSERT_TRUE(racer.IsKnockDown());
    const int repaths = npc.routineRepaths();
    Both(racer);
    // 12 frames give 0.24 s, still under a quarter second. The single Tick after it makes 0.26 s
    // and sets off the crush.
    Tick(12, 0.02f);  // 0.24 s
    EXPECT_TRUE(racer.gameObject().activeSelf());
    Tick();
    (void)controller;
    EXPECT_TRUE(press->records().empty());
    EXPECT_TRUE(racer.gameObject().activeSelf()) << "placed back";
    // Hiding and placing back happen within the same frame, so the racer looks active before and
    // after. The ended knock-down is the sign that it was switched off in between.
    EXPECT_FALSE(racer.IsKnockDown()) << "its knock-down ended with the deactivation";
    EXPECT_GT(npc.routineRepaths(), repaths) << "the runner repaths again at once";
    // 0.8 s more, enough for at least one further repath at about two a second. A routine that did
    // not resume after the deactivation would fail here.
    Tick(40);
    EXPECT_GE(npc.routineRepaths(), repaths + 2) << "and keeps repathing";
}

TEST_F(PressTest, OneZoneKeepsTheTimeAndLeavingBothDrops) {
    CharacterControllerMax& racer = Racer();
    engine::Collider* c = racer.GetComponent<engine::Collider>();
    Tick();
    Both(racer);
    Tick(5);  // 0.1 s
    press->OnExit(c, press->col2.get());
    // A whole second with one zone left: the clock must stand at 0.1 s, neither running on nor
    // starting over.
    Tick(50);
    ASSERT_EQ(press->records().size(), 1u) << "one zone only: kept";
    EXPECT_NEAR(press->records()[0].info.timer, 0.1f, 1e-4f);
    press->OnEnter(c, press->col2.get());
    // 0.1 + 0.14 s is 0.24 s, just short. The log is opened before the next frame, the one that
    // reaches 0.26 s and crushes.
    Tick(7);
    engine::LogCapture log;
    Tick();
    EXPECT_TRUE(press->records().empty()) << "0.1 + 0.16 s in all";
    EXPECT_FALSE(racer.gameObject().activeSelf()) << "no run controller: it stays hidden";
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "Press"));

    CharacterControllerMax& second = Racer("Second");
    press->OnEnter(second.GetComponent<engine::Collider>(), press->col1.get());
    // Leaving the one zone it was in removes the record, unlike leaving one of two.
    press->OnExit(second.GetComponent<engine::Collider>(), press->col1.get());
    press->OnEnter(second.GetComponent<engine::Collider>(), nullptr);  // no own collider: no zone
    Tick();
    EXPECT_TRUE(press->records().empty());
}

TEST_F(PressTest, ADestroyedRacersRecordIsDroppedAndANewColliderStandsApart) {
    CharacterControllerMax& racer = Racer();
    Tick();
    Both(racer);
    Tick(5);
    // Destroyed while in both zones, so no exit is ever reported and the press has to drop the
    // record itself.
    engine::DestroyImmediate(racer.gameObject());
    CharacterControllerMax& next = Racer("Next");
    press->OnEnter(next.GetComponent<engine::Collider>(), press->col1.get());
    Tick();
    ASSERT_EQ(press->records().size(), 1u);
    EXPECT_EQ(press->records()[0].info.character.get(), &next);
    // The 0.1 s gathered by the destroyed racer must not pass to the new one, whose own clock
    // stands still as it is in one zone.
    EXPECT_EQ(press->records()[0].info.timer, 0);
}

TEST_F(ObstaclesTest, SpinDoorOpensForItsOpenersOnly) {
    auto& door = Make("SpinDoor").AddComponent<SpinDoor>();
    auto& zone = Make("Zone").AddComponent<engine::BoxCollider>();
    auto& block = Make("Block");
    // Switched off beforehand, so that finding it active after the first frame shows the door shut
    // it at start.
    block.SetActive(false);
    auto& wing1 = Make("Wing1").AddComponent<engine::BoxCollider>();
    auto& wing2 = Make("Wing2").AddComponent<engine::BoxCollider>();
    auto& stranger = Make("Stranger").AddComponent<engine::BoxCollider>();
    door.openers = {&wing1, &wing2};
    Obstacle o;
    o.trigger = &zone;
    o.obstacle = &block;
    door.obstacles.push_back(o);
    Tick();
    EXPECT_TRUE(block.activeSelf()) << "shut at start";

    door.OnEnter(&stranger, &zone);
    EXPECT_TRUE(block.activeSelf()) << "not an opener";
    door.OnEnter(&wing1, &zone);
    door.OnEnter(&wing2, &zone);
    EXPECT_FALSE(block.activeSelf());
    // The door must keep track of who is inside: a plain toggle on each exit would shut it with
    // the second wing still there.
    door.OnExit(&wing1, &zone);
    EXPECT_FALSE(block.activeSelf()) << "one opener still inside";
    door.OnExit(&wing2, &zone);
    EXPECT_TRUE(block.activeSelf());

    door.OnEnter(&wing1, &zone);
    door.OnEnter(&wing2, &zone);
    // The wing goes without an exit call, so a bare count of entries would stay at one after the
    // other leaves and keep the door open.
    engine::DestroyImmediate(wing1.gameObject());
    door.OnExit(&wing2, &zone);
    EXPECT_TRUE(block.activeSelf()) << "a destroyed opener holds nothing open";
    door.OnEnter(&wing2, nullptr);
    EXPECT_TRUE(block.activeSelf()) << "no own collider: no zone";
}

}  // namespace
}  // namespace game
