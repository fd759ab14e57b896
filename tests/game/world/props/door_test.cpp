/*
 * Drives a hinged Door through real physics steps and checks when it locks. A leaf touched at
 * either end of its limits is blocked: its rotation freezes, IsCanOpen forbids opening, and this
 * lasts until the last contact recorded in collidedObjects is gone. A door tied to a
 * HoldableObject also locks in its start pose when that object is picked up, and is freed when it
 * is installed or carried back. DoorTest supplies the leaf and a kinematic pusher; TiedDoorTest
 * adds the tied object. MakeDoor and MakePusher set the pointers the other helpers use, so they
 * come first.
 */
#include "game/world/props/door.h"

#include <gtest/gtest.h>

#include <functional>

#include "engine/core/log.h"
#include "engine/physics/character_controller.h"
#include "engine/physics/hinge_joint.h"
#include "game/world/holding/holdable_object.h"
#include "tests/engine/physics/physics_fixture.h"

namespace game {
namespace {

using engine::GameObject;
using engine::RigidbodyConstraints;
using engine::Vector3;

bool Frozen(const engine::Rigidbody& body) {
    return (body.constraints() & RigidbodyConstraints::FreezeRotation) ==
           RigidbodyConstraints::FreezeRotation;
}

// A leaf 1.5 wide hinged at the origin about the vertical (its free end along +x at rest), and a
// kinematic box that sweeps round the hinge behind it, pushing it toward its positive end.
class DoorTest : public stash::testing::PhysicsTest {
  protected:
    // Builds the leaf and wires the door's fields before the single step at the end, so that the
    // door finds them when it starts up. A test can check its start state right after this
    // returns.
    Door& MakeDoor(float min = -90, float max = 90, HoldableObject* tied = nullptr) {
        GameObject& leaf = Box("Leaf", {0.75f, 1, 0}, {1.5f, 2, 0.1f});
        body = &Body(leaf, false, false);
        body->setMass(10);
        body->setAngularDrag(2);
        hinge = &leaf.AddComponent<engine::HingeJoint>();
        // The leaf is centred at x 0.75 and is 1.5 wide, so -0.75 puts the anchor on its edge at
        // the origin.
        hinge->setAnchor({-0.75f, 0, 0});
        hinge->setAxis({0, 1, 0});
        hinge->setLimits({min, max});
        hinge->setUseLimits(true);
        door = &leaf.AddComponent<Door>();
        door->joint = hinge;
        door->rigid = body;
        door->collider = leaf.GetComponent<engine::BoxCollider>();
        door->holdable = tied;
        Steps(1);
        return *door;
    }

    // Behind the leaf at `degrees` round the hinge, 1 out from it.
    void PlacePusher(float degrees) {
        const engine::Quaternion turn = engine::Euler(0, degrees, 0);
        // Half the leaf's 0.1 thickness and half the box's 0.2 depth make 0.15; the offset of 0.16
        // leaves a gap of 0.01 to a leaf at the same angle.
        const Vector3 at = turn * Vector3(1.0f, 1, 0.16f);
        // MovePosition takes a kinematic body there during the next step, so the box pushes the
        // leaf; writing the transform would teleport it.
        pusherBody->MovePosition(at);
        pusherBody->MoveRotation(turn);
    }
    // With `second`, a second box on the same object, nearer the hinge.
    GameObject& MakePusher(float degrees = -10, bool second = false) {
        pusher = &Box("Pusher", engine::Euler(0, degrees, 0) * Vector3(1.0f, 1, 0.16f), {0.2f, 0.6f, 0.2f});
        pusherBody = &Body(*pusher, true, false);
        pusher->transform().setRotation(engine::Euler(0, degrees, 0));
        if (second) {
            auto& box = pusher->AddComponent<engine::BoxCollider>();
            box.setSize({0.2f, 0.6f, 0.2f});
            box.setCenter({-0.5f, 0, -0.008f});
        }
        return *pusher;
    }

    // Sweeps the pusher from where it stands to `to` degrees, slowly enough that the leaf stays against it.
    void SweepTo(float from, float to) {
        // At 1 out from the hinge, half a degree is about 0.009 units a step.
        for (float a = from; a < to; a += 0.5f) {
            PlacePusher(a);
            Steps(1);
        }
    }

    // Holds the pusher still where it is.
    void Press(int steps) { Steps(steps); }

    // Swings the leaf to its positive end with the pusher and leaves the pusher pressing there.
    void PushToTheEnd(bool twoBoxes = false) {
        MakePusher(-10, twoBoxes);
        Steps(1);
        // The end value is excluded and the step is 0.5, so for a limit of 90 the loop runs to
        // below 90.5 and last places the box at 90.
        SweepTo(-10, hinge->limits().max + 0.5f);
        Press(5);
    }

    // Moves it well beyond the leaf's reach of 1.5; the steps after it let the lost contact arrive
    // at the door.
    void MovePusherAway() {
        pusherBody->MovePosition({5, 1, 5});
        Steps(3);
    }

    // These point at the door and pusher made last. A test that destroys them in a loop has to
    // make new ones before using the helpers again.
    engine::Rigidbody* body = nullptr;
    engine::HingeJoint* hinge = nullptr;
    Door* door = nullptr;
    GameObject* pusher = nullptr;
    engine::Rigidbody* pusherBody = nullptr;
};

TEST_F(DoorTest, PushedToItsEndItLocksWhileTouchedAndFreesWhenLeft) {
    Door& d = MakeDoor();
    EXPECT_EQ(d.gameObject().layer(), Door::kDoorLayer);
    EXPECT_FALSE(Frozen(*body));
    PushToTheEnd();
    // The listeners are added once the door has locked, so offs shows repeated locks and ons the
    // one release.
    int offs = 0, ons = 0;
    d.IsCanOpen.onDisallow.AddListener([&] { ++offs; });
    d.IsCanOpen.onAllow.AddListener([&] { ++ons; });
    EXPECT_GE(hinge->angle(), 90.0f);
    ASSERT_TRUE(d.IsDoorBlock());
    EXPECT_TRUE(Frozen(*body));
    EXPECT_FALSE(d.IsCanOpen.IsAllow());
    // Switched off (11) and back (14) inside the frame: the contact goes on untouched.
    EXPECT_EQ(d.gameObject().layer(), Door::kDoorLayer);
    EXPECT_EQ(d.collidedObjects, std::vector<const GameObject*>{pusher});

    const float locked = hinge->angle();
    Press(20);
    EXPECT_NEAR(hinge->angle(), locked, 0.5f) << "a frozen leaf does not move";
    EXPECT_TRUE(d.IsDoorBlock());
    EXPECT_EQ(offs, 0) << "nothing changes while it stays pressed";

    MovePusherAway();
    EXPECT_FALSE(d.IsDoorBlock());
    EXPECT_TRUE(d.collidedObjects.empty());
    EXPECT_TRUE(d.IsCanOpen.IsAllow());
    EXPECT_FALSE(Frozen(*body));
    EXPECT_EQ(d.gameObject().layer(), Door::kDoorLayer);
    EXPECT_EQ(ons, 1);
}

TEST_F(DoorTest, EveryWayTheLastContactEndsUnlocks) {
    struct Case {
        const char* what;
        std::function<void(GameObject&)> end;
    };
    // After the first row the pusher does not move: the contact ends because its object or
    // collider drops out of the simulation or stops colliding, and the door has to notice that as
    // well.
    const Case cases[] = {
        {"separation",
         [](GameObject& p) {
             p.GetComponent<engine::Rigidbody>()->MovePosition({5, 1, 5});
         }},
        {"the pusher deactivated", [](GameObject& p) { p.SetActive(false); }},
        {"the pusher destroyed", [](GameObject& p) { engine::Destroy(p); }},
        {"its collider disabled",
         [](GameObject& p) { p.GetComponent<engine::BoxCollider>()->setEnabled(false); }},
        {"its collider made a trigger",
         [](GameObject& p) { p.GetComponent<engine::BoxCollider>()->setIsTrigger(true); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Door& d = MakeDoor();
        PushToTheEnd();
        ASSERT_TRUE(d.IsDoorBlock());
        const engine::Ref<GameObject> alive = pusher;  // goes null once the pusher is freed
        c.end(*pusher);
        Steps(3);
        EXPECT_FALSE(d.IsDoorBlock());
        EXPECT_TRUE(d.collidedObjects.empty());
        EXPECT_FALSE(Frozen(*body));
        engine::DestroyImmediate(d.gameObject());
        if (alive) engine::DestroyImmediate(*alive);
        Steps(1);
    }
}

TEST_F(DoorTest, ALeafStandingAtAnEndLocksAtTheFirstTouch) {
    // With a lower limit of 0 the leaf at rest already stands at an end.
    Door& d = MakeDoor(0, 90);
    EXPECT_FALSE(d.IsDoorBlock()) << "nothing touches it yet";
    // A box laid against the face the leaf would swing into.
    GameObject& toucher = Box("Toucher", {0.8f, 1, -0.14f}, {0.3f, 0.6f, 0.2f});
    Body(toucher, true, false);
    Steps(2);
    EXPECT_TRUE(d.IsDoorBlock());
    EXPECT_TRUE(Frozen(*body));
}

TEST_F(DoorTest, TwoCollidersOfOneObjectNeedTwoEnds) {
    Door& d = MakeDoor();
    PushToTheEnd(true);
    ASSERT_TRUE(d.IsDoorBlock());
    // One entry per touching collider, not per object. Losing one contact must therefore take out
    // a single entry, or the door would unlock with the other box still on it.
    ASSERT_EQ(d.collidedObjects.size(), 2u);
    EXPECT_EQ(d.collidedObjects[0], pusher);
    EXPECT_EQ(d.collidedObjects[1], pusher);
    const auto boxes = pusher->GetComponents<engine::BoxCollider>();
    boxes[0]->setEnabled(false);
    Steps(3);
    EXPECT_TRUE(d.IsDoorBlock()) << "one contact is left";
    boxes[1]->setEnabled(false);
    Steps(3);
    EXPECT_FALSE(d.IsDoorBlock());
}

// The player's own capsule: it stops at its skin from the leaf, yet the door hears it.
TEST_F(DoorTest, APlayerWalkingIntoTheLeafSwingsItLocksItAtItsEndAndFreesItOnce) {
    Door& d = MakeDoor(-80, 80);
    GameObject& player = Make("Player");
    player.transform().setPosition({0.6f, 0.1f, -1.5f});
    auto& cc = player.AddComponent<engine::CharacterController>();
    cc.setCenter({0, 0.9f, 0});
    cc.setRadius(0.4f);
    cc.setHeight(1.8f);
    cc.setSkinWidth(0.02f);
    int lockedFrames = 0, locks = 0;
    bool wasLocked = false;
    float lockedAngle = 0;
    // Unhindered, 120 moves of 0.04 cover 4.8 and bring the player from z -1.5 to 3.3; reaching 2
    // leaves 1.3 to be lost against the leaf.
    for (int i = 0; i < 120; ++i) {
        cc.Move({0, 0, 0.04f});
        Steps(1);
        if (d.IsDoorBlock()) {
            ++lockedFrames;
            // Counts changes from free to locked, not locked frames, and takes the angle at that
            // moment.
            if (!wasLocked) {
                ++locks;
                lockedAngle = hinge->angle();
                EXPECT_EQ(d.collidedObjects, std::vector<const GameObject*>{&player});
                EXPECT_TRUE(Frozen(*body));
            }
        }
        wasLocked = d.IsDoorBlock();
    }
    ASSERT_GT(player.transform().position().z, 2.0f) << "the player got past the leaf";
    EXPECT_EQ(locks, 1) << "locked once, at its end";
    // The player comes from the side opposite the pusher, so the leaf may end at -80; the size of
    // the angle is what counts.
    EXPECT_EQ(std::abs(lockedAngle), 80.0f);
    EXPECT_GT(lockedFrames, 3) << "while the player still pressed it";
    EXPECT_FALSE(d.IsDoorBlock()) << "freed once the player walked on";
    EXPECT_TRUE(d.collidedObjects.empty());
    EXPECT_FALSE(Frozen(*body));
}

class TiedDoorTest : public DoorTest {
  protected:
    // Init comes last: it needs the Rigidbody and collects the child's collider. At (4, 0, 4) the
    // object is out of the leaf's reach.
    HoldableObject& Loot(bool slot = false) {
        GameObject& o = Make(slot ? "Slot" : "Loot");
        o.transform().setPosition({4, 0, 4});
        o.AddComponent<engine::Rigidbody>();
        GameObject& model = Make("Loot Model");
        model.transform().SetParent(&o.transform(), false);
        model.transform().setLocalPosition({0, 0.3f, 0});
        model.AddComponent<engine::BoxCollider>().setSize({0.5f, 0.5f, 0.5f});
        auto& h = o.AddComponent<HoldableObject>();
        h.holdableType = std::make_shared<HoldableObjectType>();
        h.isMission = slot;
        h.Init();
        return h;
    }

    // Swings the leaf a little off its rest pose and lets it settle there.
    void Swing(float turn = 3) {
        body->AddTorque({0, turn, 0}, engine::ForceMode::VelocityChange);
        Steps(15);
    }
};

TEST_F(TiedDoorTest, PickUpsAndInstallsLockAndFreeIt) {
    struct Case {
        const char* what;
        int pickUps;
        std::function<void(HoldableObject&)> free;
    };
    const Case cases[] = {
        {"one pick-up, an install", 1, [](HoldableObject& h) { h.WasInstalled(); }},
        {"two pick-ups, one install", 2, [](HoldableObject& h) { h.WasInstalled(); }},
        {"a carry-back", 1, [](HoldableObject& h) { h.ReturnToStartPos(); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        HoldableObject& loot = Loot();
        Door& d = MakeDoor(-90, 90, &loot);
        Swing();
        ASSERT_GT(std::abs(hinge->angle()), 5.0f);
        for (int i = 0; i < c.pickUps; ++i) {
            loot.Hold();
            loot.Release();
        }
        // Neither Release nor a second pick-up alters the lock: one forbidder stays, which a
        // single install then clears.
        EXPECT_EQ(d.IsCanOpen.forbidders().size(), 1u) << "locked once";
        EXPECT_FALSE(d.canLockOnHold);
        // Read before any further step, so the lock itself must have moved the transform; the
        // joint's angle is checked after two steps.
        EXPECT_NEAR(d.transform().position().x, 0.75f, 1e-4f) << "back at its start pose";
        EXPECT_NEAR(d.transform().position().z, 0, 1e-4f);
        Steps(2);
        EXPECT_NEAR(hinge->angle(), 0, 1.0f);
        EXPECT_TRUE(Frozen(*body));
        EXPECT_EQ(d.gameObject().layer(), Door::kOffLayer);
        Swing();
        EXPECT_NEAR(hinge->angle(), 0, 1.0f) << "a switched-off leaf does not turn";

        c.free(loot);
        EXPECT_TRUE(d.IsCanOpen.IsAllow());
        EXPECT_TRUE(d.canLockOnHold);
        EXPECT_FALSE(Frozen(*body));
        EXPECT_EQ(d.gameObject().layer(), Door::kDoorLayer);
        Swing();
        EXPECT_GT(std::abs(hinge->angle()), 5.0f) << "free again";
        engine::DestroyImmediate(d.gameObject());
        engine::DestroyImmediate(loot.gameObject());
        Steps(1);
    }
}

TEST_F(TiedDoorTest, WhileTheObjectIsHeldATouchAtAnEndNeverBlocks) {
    HoldableObject& loot = Loot();
    Door& d = MakeDoor(0, 90, &loot);
    loot.Hold();
    d.IsCanOpen.Allow(&d);  // free the leaf by hand: only the held check is left to stop the lock
    // A box that keeps pressing the leaf into its end.
    GameObject& toucher = Box("Toucher", {0.8f, 1, -0.16f}, {0.3f, 0.6f, 0.2f});
    auto& toucherBody = Body(toucher, true, false);
    auto press = [&](int steps) {
        for (int i = 0; i < steps; ++i) {
            toucherBody.MovePosition(toucher.transform().position() + Vector3(0, 0, 0.004f));
            Steps(1);
        }
    };
    press(8);
    EXPECT_FALSE(d.collidedObjects.empty());
    EXPECT_FALSE(d.IsDoorBlock());
    loot.Release();
    press(2);
    EXPECT_TRUE(d.IsDoorBlock()) << "once put down the touch locks it";
}

TEST_F(TiedDoorTest, TiedToASlotItIsSwitchedOffForGood) {
    HoldableObject& slot = Loot(true);
    Door& d = MakeDoor(-90, 90, &slot);
    EXPECT_TRUE(Frozen(*body));
    EXPECT_TRUE(body->isKinematic());
    EXPECT_FALSE(d.collider->enabled());
    EXPECT_FALSE(d.enabled());
    EXPECT_EQ(d.gameObject().layer(), Door::kOffLayer);
    MakePusher(-10);
    SweepTo(-10, 40);
    EXPECT_TRUE(d.collidedObjects.empty()) << "no contacts reach it";
    EXPECT_NEAR(hinge->angle(), 0, 0.5f);
}

TEST_F(TiedDoorTest, WithoutJointBodyOrColliderItLogsOnceAndSwitchesOff) {
    for (const char* missing : {"joint", "rigid", "collider"}) {
        SCOPED_TRACE(missing);
        engine::LogCapture log;
        // Built by hand instead of by MakeDoor because one field has to be null before the first
        // step.
        GameObject& leaf = Box("Broken Leaf", {0.75f, 1, 0}, {1.5f, 2, 0.1f});
        auto& rb = Body(leaf, false, false);
        auto& joint = leaf.AddComponent<engine::HingeJoint>();
        auto& d = leaf.AddComponent<Door>();
        d.joint = &joint;
        d.rigid = &rb;
        d.collider = leaf.GetComponent<engine::BoxCollider>();
        if (std::string(missing) == "joint") d.joint = nullptr;
        if (std::string(missing) == "rigid") d.rigid = nullptr;
        if (std::string(missing) == "collider") d.collider = nullptr;
        MakePusher(-10);
        // Runs 80 steps against the leaf, so an error logged per step or per contact would push
        // the count above 1.
        SweepTo(-10, 30);
        EXPECT_EQ(log.Count(engine::LogLevel::Error), 1u);
        ASSERT_FALSE(log.Lines().empty());
        EXPECT_EQ(log.Lines()[0].context, "Broken Leaf");
        EXPECT_FALSE(d.enabled());
        engine::DestroyImmediate(leaf);
        engine::DestroyImmediate(*pusher);
        Steps(1);
    }
}

TEST_F(TiedDoorTest, ADestroyedDoorHearsNoMorePickUps) {
    HoldableObject& loot = Loot();
    MakeDoor(-90, 90, &loot);
    engine::DestroyImmediate(door->gameObject());
    // Both calls notify listeners the door had registered; one left behind would run on a
    // destroyed object.
    loot.Hold();
    loot.WasInstalled();
    SUCCEED() << "nothing reached the destroyed door";
}

TEST_F(TiedDoorTest, ADestroyedObjectCountsAsNotSet) {
    HoldableObject& loot = Loot();
    Door& d = MakeDoor(0, 90, &loot);
    loot.Hold();
    d.IsCanOpen.Allow(&d);
    // Destroyed while held, so no Release ever comes; the door has to treat the dead reference as
    // no object.
    engine::DestroyImmediate(loot.gameObject());
    GameObject& toucher = Box("Toucher", {0.8f, 1, -0.14f}, {0.3f, 0.6f, 0.2f});
    Body(toucher, true, false);
    Steps(3);
    EXPECT_TRUE(d.IsDoorBlock()) << "no held object stands in the way of the lock";
}

}  // namespace
}  // namespace game
