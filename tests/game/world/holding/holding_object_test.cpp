/*
 * Exercises HoldableObject: what Init makes of an authored object, what Hold, Release and
 * ReturnToStartPos switch, and how a slot and the object installed in it keep each other up to
 * date. The tests call these methods on objects built by the fixture, then read back the body,
 * colliders, transform and raised events. Object can leave Init out, for tests that must add or
 * set something first. The last test asks a baked navigation graph for paths while a crate is
 * picked up and dropped.
 */
#include <gtest/gtest.h>

#include "engine/nav/nav_obstacle.h"
#include "engine/render/renderer.h"
#include "tests/engine/nav/nav_fixture.h"
#include "tests/game/world/holding/holding_fixture.h"

namespace game::testing {
namespace {

using engine::RigidbodyConstraints;

// Compares with the whole mask, so a body with part of the FreezeRotation bits set does not count
// as frozen.
bool Frozen(const engine::Rigidbody& body) {
    return (body.constraints() & RigidbodyConstraints::FreezeRotation) ==
           RigidbodyConstraints::FreezeRotation;
}

TEST_F(HoldingTest, InitGroundsFreezesTagsAndLayersEveryHoldable) {
    struct Case {
        const char* what;
        bool isMission;
        bool installedOnStart;
        int layer;
        bool missionAfter;
        int removedEvents;
    };
    // Being a slot takes isMission without installedOnStart; with both set, Init clears the
    // mission flag, uses the ordinary layer and still raises onRemoveObject once.
    const Case cases[] = {
        {"a carriable object", false, false, HoldableObject::kHoldableLayer, false, 0},
        {"a slot shows and says it is empty", true, false, HoldableObject::kMissionSlotLayer, true, 1},
        {"a slot filled from the start is no slot", true, true, HoldableObject::kHoldableLayer, false, 1},
    };
    auto kind = Kind("Crate");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Authored in the air, under a turned parent, with a hidden slot.
        GameObject& parent = Make("Parent");
        parent.transform().SetPositionAndRotation({1, 2, 1}, engine::Euler(0, 90, 0));
        HoldableObject& h = Object("Object", kind, {3, 4, 5}, 0.7f, false);
        // Keeps the world pose, so the object still stands at (3, 4, 5) under the moved parent.
        // Init has to detach it and bring y to 0, hence (3, 0, 5) below.
        h.transform().SetParent(&parent.transform(), true);
        h.isMission = c.isMission;
        h.installedOnStart = c.installedOnStart;
        int removed = 0;
        // Registered before Init because Init itself raises the event for a mission object.
        h.onRemoveObject.AddListener([&] { ++removed; });
        if (c.isMission) h.gameObject().SetActive(false);

        h.Init();
        const engine::Transform& t = h.transform();
        EXPECT_EQ(t.parent(), nullptr);
        EXPECT_EQ(t.position(), Vector3(3, 0, 5));
        ASSERT_NE(h.GetPhysicsBody(), nullptr);
        EXPECT_TRUE(h.GetPhysicsBody()->isKinematic());
        EXPECT_TRUE(Frozen(*h.GetPhysicsBody()));
        EXPECT_EQ(h.gameObject().tag(), "Holding");
        ASSERT_EQ(h.Colliders().size(), 1u);
        const GameObject& model = h.Colliders()[0]->gameObject();
        EXPECT_NE(&model, &h.gameObject()) << "the collider is on a child";
        EXPECT_EQ(model.tag(), "Holding");
        EXPECT_EQ(model.layer(), c.layer);
        EXPECT_EQ(h.IsMission(), c.missionAfter);
        EXPECT_EQ(removed, c.removedEvents);
        EXPECT_TRUE(h.gameObject().activeSelf());
        EXPECT_EQ(h.StartTRSData().position, Vector3(3, 0, 5));
        EXPECT_TRUE(engine::Approximately(engine::Angle(h.StartTRSData().rotation, t.rotation()), 0));
        engine::DestroyImmediate(h.gameObject());
        engine::DestroyImmediate(parent);
    }
}

TEST_F(HoldingTest, InitWithoutAPhysicsBodyFailsNamingTheObject) {
    GameObject& o = Make("Lonely Crate");
    auto& h = o.AddComponent<HoldableObject>();
    try {
        h.Init();
        // FAIL returns from the test, so an Init that does not throw cannot pass unnoticed.
        FAIL() << "no error";
    } catch (const std::runtime_error& e) {
        EXPECT_NE(std::string(e.what()).find("Lonely Crate"), std::string::npos) << e.what();
    }
}

TEST_F(HoldingTest, HoldAndReleaseSwitchBodyCollidersAndCallbacksOnce) {
    HoldableObject& h = Object("Crate", Kind("Crate"), {0, 0, 0});
    GameObject& hand = Make("Hand");
    int holds = 0, releases = 0;
    h.onHold.AddListener([&] { ++holds; });
    h.onRelease.AddListener([&] { ++releases; });
    h.Hold();
    h.Hold();
    EXPECT_EQ(holds, 1);
    EXPECT_TRUE(h.IsHolding());
    EXPECT_TRUE(h.GetPhysicsBody()->isKinematic());
    EXPECT_TRUE(h.Colliders()[0]->isTrigger());

    h.transform().SetParent(&hand.transform(), true);
    // Moving the hand carries the parented crate from the origin to (2, 1, 0). Release then has to
    // detach it without changing its world position, including the height.
    hand.transform().setPosition({2, 1, 0});
    h.Release();
    h.Release();
    EXPECT_EQ(releases, 1);
    EXPECT_FALSE(h.IsHolding());
    EXPECT_EQ(h.transform().parent(), nullptr);
    EXPECT_EQ(h.transform().position(), Vector3(2, 1, 0)) << "dropped where the hand let go";
    EXPECT_FALSE(h.GetPhysicsBody()->isKinematic());
    EXPECT_FALSE(h.Colliders()[0]->isTrigger());
    EXPECT_EQ(h.GetPhysicsBody()->velocity(), Vector3(0, 0, 0));
}

TEST_F(HoldingTest, OutlinesTakeTheTintAndReturningToStartCountsAsInstalled) {
    HoldableObject& h = Object("Crate", Kind("Crate"), {1, 0, 2});
    GameObject& model = h.Colliders()[0]->gameObject();
    // Added after Object has run Init, so SetOutlineActive has to reach a renderer that was not
    // there at initialisation.
    auto& renderer = model.AddComponent<engine::MeshRenderer>();
    auto& outline = h.gameObject().AddComponent<engine::Outline>();
    outline.setEnabled(false);
    h.outlineRegisters = {&outline};
    h.SetOutlineActive(true, engine::Color::red);
    EXPECT_TRUE(outline.enabled());
    EXPECT_TRUE(renderer.outline.enabled);
    EXPECT_EQ(renderer.outline.color, engine::Color::red);
    h.SetOutlineActive(false);
    EXPECT_FALSE(renderer.outline.enabled);
    EXPECT_EQ(outline.outlineColor, engine::Color::white);

    // Leaves the body non-kinematic, so the kinematic check after ReturnToStartPos shows a real
    // change.
    h.Hold();
    h.Release();
    h.transform().SetPositionAndRotation({4, 0.5f, 4}, engine::Euler(0, 45, 0));
    h.ReturnToStartPos();
    EXPECT_EQ(h.transform().position(), Vector3(1, 0, 2));
    EXPECT_TRUE(h.GetPhysicsBody()->isKinematic());
    EXPECT_FALSE(h.Colliders()[0]->isTrigger());
    // Compares the full list: the return raises one event, and the Hold and Release before it
    // raise none.
    EXPECT_EQ(RaisedNames(), std::vector<std::string>{Events::OnWasInstalled});

    h.transform().setLocalPosition({0, 1, 0});
    h.SaveTRSData();
    EXPECT_TRUE(h.useSavedTRSData);
    EXPECT_EQ(h.savedTRSData.position, Vector3(0, 1, 0));
}

TEST_F(HoldingTest, AnInstalledObjectPickedUpReopensItsSlot) {
    auto kind = Kind("Crate");
    HoldableObject& slot = Slot("Slot", kind, {0, 0, 3});
    HoldableObject& other = Slot("Other Slot", kind, {3, 0, 3});
    HoldableObject& crate = Object("Crate", kind, {0, 0, -3});
    int installs = 0, removals = 0;
    slot.onInstallObject.AddListener([&] { ++installs; });
    slot.onRemoveObject.AddListener([&] { ++removals; });

    slot.SetInstalledObject(&crate);
    EXPECT_EQ(installs, 1);
    EXPECT_EQ(slot.InstalledObject(), &crate);
    EXPECT_FALSE(slot.gameObject().activeSelf());
    EXPECT_EQ(crate.transform().position(), slot.transform().position());
    EXPECT_TRUE(crate.GetPhysicsBody()->isKinematic());
    ASSERT_EQ(raised.size(), 1u);
    EXPECT_EQ(raised[0].name, Events::OnWasInstalled);
    EXPECT_EQ(raised[0].object.get(), &crate);

    Figure f = MakeFigure({0, 0, 2});
    Tick();
    PickUp(f, crate);
    EXPECT_TRUE(slot.gameObject().activeSelf());
    EXPECT_EQ(slot.InstalledObject(), nullptr);
    EXPECT_EQ(removals, 1);

    // Once moved to another slot, picking it up leaves the first one alone.
    PutDown(f);
    other.SetInstalledObject(&crate);
    // Empties the first slot by hand; the counter is reset afterwards so that it counts just what
    // the Hold below raises.
    slot.SetInstalledObject(nullptr);
    removals = 0;
    crate.Hold();
    EXPECT_EQ(removals, 0);
    EXPECT_EQ(other.InstalledObject(), nullptr);
    EXPECT_TRUE(other.gameObject().activeSelf());
}

using HoldableNavTest = HoldingScene<stash::testing::NavTest>;

TEST_F(HoldableNavTest, PathsGoAroundAFreeObjectButNotAHeldOne) {
    // Two rooms joined by a corridor 3 wide, with a crate across it.
    Floor("West", -7, 0, 10, 10);
    Floor("East", 7, 0, 10, 10);
    // Covers x from -2 to 2 and z from -1.5 to 1.5, so it meets both rooms, whose near edges lie
    // at x -2 and 2.
    Floor("Corridor", 0, 0, 4, 3);
    engine::NavGraph& graph = BakeGraph();
    HoldableObject& crate = Object("Crate", Kind("Crate"), {0, 0, 0}, 0.7f, false);
    // Has to exist before Init, which collects the cuts; that is why Object is told not to run it.
    auto& cut = crate.gameObject().AddComponent<engine::NavObstacle>();
    cut.center = {0, 0.35f, 0};
    // The 4 in z reaches from -2 to 2, past the corridor's 1.5 on either side, so no gap is left
    // to walk through.
    cut.size = {1, 0.7f, 4};
    crate.Init();
    ASSERT_EQ(crate.NavigationCuts().size(), 1u);
    // Asks the same graph afresh on each call without baking again, so a changed status comes from
    // the cut alone.
    auto through = [&] {
        engine::NavPath path;
        graph.CalculatePath({-7, 0, 0}, {7, 0, 0}, path);
        return path.status;
    };
    EXPECT_EQ(through(), engine::NavPathStatus::PathPartial);
    crate.Hold();
    EXPECT_EQ(through(), engine::NavPathStatus::PathComplete);
    crate.Release();
    EXPECT_EQ(through(), engine::NavPathStatus::PathPartial);
}

}  // namespace
}  // namespace game::testing
