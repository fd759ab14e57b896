/*
 * Checks which enter, stay and exit callbacks reach the two sides of a touching pair, in what
 * order and with what contact data. Recorders on the objects write lines of the form
 * receiver:event:other to one log, while stays are only counted here. TakeLog returns the log and
 * empties it, so an expected list covers just what happened since the previous call. Tests move,
 * switch off or destroy one side, run steps, and compare the next log.
 */
#include <gtest/gtest.h>

#include <functional>

#include "physics_fixture.h"

namespace stash::testing {
namespace {

using engine::GameObject;
using engine::Vector3;
using Strings = std::vector<std::string>;

class ContactTest : public PhysicsTest {
  protected:
    // A static trigger zone with a kinematic ball resting inside it, both recording.
    struct Zone {
        GameObject* zone;
        GameObject* ball;
        ContactRecorder* zoneRec;
        ContactRecorder* ballRec;
    };
    // Runs no step, so the first enter is still to come when this returns. The ball needs its
    // kinematic body, because a trigger reports nothing when both sides are static. The pointers
    // refer to objects the scene holds and must not be used once those are destroyed.
    Zone MakeZone() {
        Zone z;
        z.zone = &Box("Zone", {0, 0, 0}, {4, 4, 4}, true);
        z.ball = &Sphere("Ball", {0, 0, 0}, 0.5f);
        Body(*z.ball, true);
        z.zoneRec = &Recorder(*z.zone);
        z.ballRec = &Recorder(*z.ball);
        return z;
    }
};

TEST_F(ContactTest, TriggerEnterStayExitOnSeparation) {
    auto z = MakeZone();
    // The zone reaches 2 units from its centre, so 10 is well outside. Moving the ball before the
    // first step means no pair has formed yet, and the log must be empty.
    z.ball->transform().setPosition({10, 0, 0});
    Steps(2);
    EXPECT_TRUE(TakeLog().empty());
    z.ball->transform().setPosition({0, 0, 0});
    Steps(1);
    // The comparison includes the order: the zone hears of the ball before the ball hears of the
    // zone, and the exit below keeps the same order.
    EXPECT_EQ(TakeLog(), (Strings{"Zone:TriggerEnter:Ball", "Ball:TriggerEnter:Zone"}));
    Steps(3);
    // TakeLog empties the log but leaves the stay counters alone, so they can still be read after
    // it.
    EXPECT_TRUE(TakeLog().empty());
    EXPECT_EQ(z.zoneRec->triggerStays, 3) << "one stay per step after the enter";
    EXPECT_EQ(z.ballRec->triggerStays, 3);
    z.ball->transform().setPosition({10, 0, 0});
    Steps(1);
    EXPECT_EQ(TakeLog(), (Strings{"Zone:TriggerExit:Ball", "Ball:TriggerExit:Zone"}));
    Steps(2);
    EXPECT_TRUE(TakeLog().empty());
}

TEST_F(ContactTest, ExitIsReportedForEveryWayAPairEnds) {
    struct Case {
        const char* name;
        std::function<void(Zone&)> end;
        Strings expected;  // the log of the ending, then of one more step
    };
    // A side that is deactivated or destroyed does not hear its own exit, so those cases list one
    // line. If both sides stay active, both hear it. Switching to a dynamic body ends the pair and
    // forms it anew, giving exits followed by enters.
    const std::vector<Case> cases = {
        {"the other object deactivated",
         [](Zone& z) { z.ball->SetActive(false); },
         {"Zone:TriggerExit:Ball"}},
        {"the zone deactivated", [](Zone& z) { z.zone->SetActive(false); }, {"Ball:TriggerExit:Zone"}},
        {"the other object destroyed", [](Zone& z) { engine::Destroy(*z.ball); }, {"Zone:TriggerExit:Ball"}},
        {"the collider disabled",
         [](Zone& z) { z.ball->GetComponent<engine::Collider>()->setEnabled(false); },
         {"Zone:TriggerExit:Ball", "Ball:TriggerExit:Zone"}},
        {"the trigger switched to solid",
         [](Zone& z) { z.zone->GetComponent<engine::Collider>()->setIsTrigger(false); },
         {"Zone:TriggerExit:Ball", "Ball:TriggerExit:Zone"}},
        {"the body switched to dynamic",
         [](Zone& z) {
             // Gravity goes off first, so the ball stays where it is once it becomes dynamic.
             z.ball->GetComponent<engine::Rigidbody>()->setUseGravity(false);
             z.ball->GetComponent<engine::Rigidbody>()->setIsKinematic(false);
         },
         {"Zone:TriggerExit:Ball", "Ball:TriggerExit:Zone", "Zone:TriggerEnter:Ball",
          "Ball:TriggerEnter:Zone"}},
        {"a layer that no longer collides",
         [](Zone& z) {
             engine::Physics::IgnoreLayerCollision(0, 4);
             z.ball->setLayer(4);
         },
         {"Zone:TriggerExit:Ball", "Ball:TriggerExit:Zone"}},
        {"a layer that still collides", [](Zone& z) { z.ball->setLayer(5); }, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        engine::SceneManager::CreateScene("exits");
        // Layer rules outlast the scene, so each case begins by letting layers 0 and 4 collide
        // again. This also cleans up after the case that ignores them, as long as that one is not
        // last in the table.
        engine::Physics::IgnoreLayerCollision(0, 4, false);
        auto z = MakeZone();
        Steps(2);
        ASSERT_EQ(TakeLog(), (Strings{"Zone:TriggerEnter:Ball", "Ball:TriggerEnter:Zone"}));
        c.end(z);
        Steps(1);  // destruction happens at the end of this frame
        // A further step, so that an exit reported twice or a late enter would show in the log.
        Steps(1);
        EXPECT_EQ(TakeLog(), c.expected);
    }
}

// The exit has to arrive in the same frame that destroys the ball, while the collider's object can
// still be read although IsAlive already returns false.
TEST_F(ContactTest, ExitForADestroyedColliderComesBeforeItIsFreed) {
    auto z = MakeZone();
    Steps(1);
    TakeLog();
    struct Watch : engine::Behaviour {
        // Copies what it needs during the call, since the collider is gone by the time the test
        // checks.
        void OnTriggerExit(engine::Collider& other) override {
            seen = other.gameObject().name;
            otherAlive = other.IsAlive();
            frame = engine::Time::frameCount();
        }
        std::string seen;
        // Starts as true, so the check for false passes only if the callback ran.
        bool otherAlive = true;
        int frame = 0;
    };
    auto& watch = z.zone->AddComponent<Watch>();
    engine::Destroy(*z.ball);
    // Taken before stepping, so it names the frame that the single step below will run.
    const int frame = engine::Time::frameCount() + 1;
    Steps(1);
    EXPECT_EQ(watch.seen, "Ball") << "the collider is still readable in the callback";
    EXPECT_FALSE(watch.otherAlive) << "while its refs already read empty";
    EXPECT_EQ(watch.frame, frame);
}

TEST_F(ContactTest, NoEventsToDisabledBehaviours) {
    auto z = MakeZone();
    z.zoneRec->setEnabled(false);
    Steps(2);
    EXPECT_EQ(TakeLog(), (Strings{"Ball:TriggerEnter:Zone"}));
    EXPECT_EQ(z.zoneRec->triggerStays, 0);
    z.zoneRec->setEnabled(true);
    // The pair was kept while the recorder was off, so the next step brings a stay straight away.
    Steps(1);
    EXPECT_EQ(z.zoneRec->triggerStays, 1) << "stays reach it again once enabled";
}

// Pairs that nobody hears are still kept: a receiver added while they touch hears the stays and
// the exit.
TEST_F(ContactTest, AReceiverAddedDuringAContactHearsTheRestOfIt) {
    auto& zone = Box("Zone", {0, 0, 0}, {4, 4, 4}, true);
    auto& ball = Sphere("Ball", {0, 0, 0}, 0.5f);
    Body(ball, true);
    // Two steps use up the enter and one stay with no receiver present. The recorder added next
    // counts just the two stays that follow.
    Steps(2);
    auto& rec = Recorder(zone);
    Steps(2);
    EXPECT_TRUE(TakeLog().empty()) << "its enter went by before it was there";
    EXPECT_EQ(rec.triggerStays, 2);
    ball.transform().setPosition({10, 0, 0});
    Steps(1);
    EXPECT_EQ(TakeLog(), (Strings{"Zone:TriggerExit:Ball"}));
}

TEST_F(ContactTest, WhichPairsReportWhat) {
    // The order must match the names array below, which is indexed by these values.
    enum Kind { Static, Kinematic, Dynamic, Capsule };
    struct Side {
        Kind kind;
        bool trigger;
    };
    struct Case {
        Side a, b;
        const char* expected;  // the first event A receives, or "" for none
    };
    // Two rules cover the table. With a trigger on either side, an event needs one side that is
    // not static. With two solid sides, it needs a dynamic body, so a capsule against a static box
    // reports nothing.
    const Case cases[] = {
        {{Static, true}, {Static, false}, ""},
        {{Static, true}, {Static, true}, ""},
        {{Kinematic, false}, {Static, false}, ""},
        {{Kinematic, false}, {Kinematic, false}, ""},
        {{Kinematic, false}, {Static, true}, "TriggerEnter"},
        {{Kinematic, true}, {Kinematic, false}, "TriggerEnter"},
        {{Kinematic, true}, {Static, true}, "TriggerEnter"},
        {{Dynamic, false}, {Static, false}, "CollisionEnter"},
        {{Dynamic, false}, {Kinematic, false}, "CollisionEnter"},
        {{Dynamic, true}, {Static, false}, "TriggerEnter"},
        {{Capsule, false}, {Static, true}, "TriggerEnter"},
        {{Capsule, false}, {Static, false}, ""},
        {{Capsule, false}, {Dynamic, false}, "CollisionEnter"},
    };
    const char* names[] = {"Static", "Kinematic", "Dynamic", "Capsule"};
    for (const Case& c : cases) {
        const std::string label = std::string(names[c.a.kind]) + (c.a.trigger ? " trigger" : "") + " vs " +
                                  names[c.b.kind] + (c.b.trigger ? " trigger" : "");
        SCOPED_TRACE(label);
        engine::SceneManager::CreateScene("pairs");
        auto build = [&](const Side& s, const char* name, float x) -> GameObject& {
            auto& o = Make(name);
            o.transform().setPosition({x, 0, 0});
            // A capsule takes no trigger flag and no body; the controller alone makes it count as
            // a moving side.
            if (s.kind == Capsule) {
                o.AddComponent<engine::CharacterController>();
            } else {
                auto& box = o.AddComponent<engine::BoxCollider>();
                box.setIsTrigger(s.trigger);
                if (s.kind != Static) Body(o, s.kind == Kinematic, false);
            }
            Recorder(o);
            return o;
        };
        build(c.a, "A", 0);
        // The offset of 0.9 keeps the two shapes in contact while giving solid pairs a clear
        // direction to separate in.
        build(c.b, "B", 0.9f);
        Steps(2);
        std::string first;
        // Cuts the event name out of the first line A received: in "A:TriggerEnter:B" the second
        // colon is at 14, so 12 characters from position 2 give "TriggerEnter".
        for (const auto& line : TakeLog())
            if (line.starts_with("A:") && first.empty()) first = line.substr(2, line.find(':', 2) - 2);
        EXPECT_EQ(first, c.expected);
    }
}

TEST_F(ContactTest, ContactNormalsPointTowardTheReceiverOnBothSides) {
    auto& floor = Box("Floor", {0, -0.5f, 0}, {10, 1, 10});
    auto& ball = Sphere("Ball", {0, 1, 0}, 0.5f);
    Body(ball);
    auto& floorRec = Recorder(floor);
    auto& ballRec = Recorder(ball);
    // Stops at the first frame with a collision. Reading the floor's front entry next relies on
    // both sides being told in the same step.
    ASSERT_TRUE(TickUntil([&] { return !ballRec.collisions.empty(); }, 100, 0.02f));
    const auto& onBall = ballRec.collisions.front();
    const auto& onFloor = floorRec.collisions.front();
    ASSERT_GT(onBall.contactCount(), 0);
    ASSERT_GT(onFloor.contactCount(), 0);
    EXPECT_NEAR(onBall.GetContact(0).normal.y, 1, 1e-3f) << "from the floor toward the ball";
    EXPECT_NEAR(onFloor.GetContact(0).normal.y, -1, 1e-3f) << "from the ball toward the floor";
    EXPECT_EQ(onBall.collider, floor.GetComponent<engine::Collider>());
    EXPECT_EQ(onBall.rigidbody, nullptr);
    EXPECT_EQ(onFloor.rigidbody, ball.GetComponent<engine::Rigidbody>());
    EXPECT_EQ(onBall.GetContact(0).thisCollider, ball.GetComponent<engine::Collider>());
    // The ball falls 0.5 before touching, reaching about 3.1 units/s downward. Subtracting that
    // from the still floor gives about +3.1, so 2.5 leaves a margin.
    EXPECT_GT(onBall.relativeVelocity.y, 2.5f)
        << "the other side's velocity minus the ball's: the floor came up";
    EXPECT_NEAR(engine::Magnitude(onBall.relativeVelocity), engine::Magnitude(onFloor.relativeVelocity),
                1e-4f);
}

TEST_F(ContactTest, EventsReachTheBodysObjectForAChildCollider) {
    auto& body = Make("Body");
    body.transform().setPosition({0, 0, 0});
    auto& part = GameObject::Create("Part", body.transform());
    part.AddComponent<engine::SphereCollider>();
    Body(body, true);
    Recorder(body);
    Recorder(part);
    Box("Zone", {0, 0, 0}, {2, 2, 2}, true);
    Steps(1);
    // One overlap gives two lines, as the collider's own object hears it first and the object with
    // the body second.
    EXPECT_EQ(TakeLog(), (Strings{"Part:TriggerEnter:Zone", "Body:TriggerEnter:Zone"}));
}

// The ball is destroyed inside the zone's enter callback, before its own turn comes, so no line
// has the ball as receiver. The zone must still get exactly one exit, with nothing added by the
// later steps.
TEST_F(ContactTest, ACallbackThatDestroysTheOtherSideEndsThePairCleanly) {
    auto z = MakeZone();
    struct Killer : engine::Behaviour {
        void OnTriggerEnter(engine::Collider& other) override {
            engine::DestroyImmediate(other.gameObject());
        }
    };
    z.zone->AddComponent<Killer>();
    Steps(3);
    EXPECT_EQ(TakeLog(), (Strings{"Zone:TriggerEnter:Ball", "Zone:TriggerExit:Ball"}));
    // Looked up by name, because z.ball no longer points to a live object.
    EXPECT_EQ(GameObject::Find("Ball"), nullptr);
}

}  // namespace
}  // namespace stash::testing
