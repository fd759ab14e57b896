/*
 * Tests how a sensor's contacts become a list of HoldableObject entries, and how one of them is
 * picked. SensorTargetList follows a VolumeSensor: a physics tick reports gains and losses, each
 * collider is traced to the holdable it belongs to, and Rebuild takes the list anew from the
 * sensor. TargetGetter then chooses from the list, first by the look ray and otherwise by the
 * nearest collider surface, among entries a filter accepts. The first tests move a real probe
 * through a scene; the last fills the list by hand to control its order.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>

#include "game/world/holding/sensor_target_list.h"
#include "game/world/holding/target_getter.h"
#include "tests/game/world/holding/holding_fixture.h"

namespace game::testing {
namespace {

using Targets = std::vector<HoldableObject*>;

// Keeps the list order, and turns an entry whose object has been destroyed into a null pointer,
// which the destruction test relies on.
Targets Listed(const SensorTargetList<HoldableObject>& list) {
    Targets out;
    for (const auto& t : list.Targets()) out.push_back(t.get());
    return out;
}

class TargetListTest : public HoldingTest {
  public:
    // A sensor that moves with a kinematic body of its own, so that it meets static colliders too.
    engine::VolumeSensor& Probe(const Vector3& at, int mask = engine::LayerMask::Everything) {
        GameObject& o = Make("Probe");
        o.transform().setPosition(at);
        o.AddComponent<engine::Rigidbody>().setIsKinematic(true);
        auto& sphere = o.AddComponent<engine::SphereCollider>();
        sphere.setRadius(0.5f);
        // A trigger reports overlaps without pushing the objects it is meant to observe.
        sphere.setIsTrigger(true);
        auto& sensor = o.AddComponent<engine::VolumeSensor>();
        sensor.detectionMask = mask;
        return sensor;
    }
    // Shows up in a list after the next Tick, so each use is followed by one.
    static void MoveTo(engine::VolumeSensor& probe, const Vector3& at) { probe.transform().setPosition(at); }
};

TEST_F(TargetListTest, AChildColliderListsItsHoldableAndALossRemovesExactlyItsEntry) {
    auto kind = Kind("Crate");
    HoldableObject& near = Object("Near", kind, {0, 0, 0});
    HoldableObject& far = Object("Far", kind, {5, 0, 0});
    auto& probe = Probe({0, 0.35f, 0});
    SensorTargetList<HoldableObject> list(&probe);
    Tick();
    EXPECT_EQ(Listed(list), Targets{&near}) << "the collider is on a child of the holdable";

    MoveTo(probe, {5, 0.35f, 0});
    Tick();
    EXPECT_EQ(Listed(list), Targets{&far});

    // A slot hidden when filled is inactive by the time its loss arrives: it still leaves.
    HoldableObject& slot = Slot("Slot", kind, {5, 0, 1.3f});
    // Between Far at z 0 and the slot at z 1.3, so the sphere of radius 0.5 touches both.
    MoveTo(probe, {5, 0.4f, 0.6f});
    Tick();
    // The extra parentheses keep the macro from splitting its arguments at the comma inside the
    // braces.
    EXPECT_EQ(Listed(list), (Targets{&far, &slot}));
    slot.SetInstalledObject(&near);  // brings Near into the volume too
    ASSERT_FALSE(slot.gameObject().activeSelf());
    Tick();
    EXPECT_EQ(Listed(list), (Targets{&far, &near}));
}

TEST_F(TargetListTest, WallsFiguresAndLevelRootsMapToNothing) {
    // A level root holding a wall and a figure that carries X.
    auto kind = Kind("Crate");
    GameObject& level = Make("Level");
    // Wall and carrier share a root, so a search that climbed to Level and then down again would
    // find X for the wall.
    GameObject& wall = Child("Wall", &level.transform());
    wall.transform().setPosition({-5, 1, 0});
    wall.AddComponent<engine::BoxCollider>().setSize({0.5f, 2, 4});
    GameObject& figure = Child("Figure", &level.transform());
    figure.transform().setPosition({5, 0, 0});
    figure.AddComponent<engine::Rigidbody>().setIsKinematic(true);
    figure.AddComponent<engine::CapsuleCollider>().setCenter({0, 1, 0});
    HoldableObject& x = Object("X", kind, {5, 0, 0.8f}, 0.5f);
    x.transform().SetParent(&figure.transform(), true);
    x.transform().setPosition({5, 1, 0.8f});

    auto& probe = Probe({-4.5f, 1, 0});
    SensorTargetList<HoldableObject> list(&probe);
    Tick();
    // Without this an empty list could just mean that the probe missed the wall.
    ASSERT_TRUE(probe.IsDetected(wall));
    EXPECT_EQ(Listed(list), Targets{}) << "touching the wall";

    MoveTo(probe, {5, 1, 0.6f});
    Tick();
    ASSERT_TRUE(probe.IsDetected(figure));
    EXPECT_EQ(Listed(list), Targets{&x}) << "X by its own collider, the figure by none";

    // Dropped far away: no entry is left behind through the figure.
    x.transform().SetParent(nullptr, true);
    x.transform().setPosition({20, 0, 20});
    Tick();
    EXPECT_TRUE(probe.IsDetected(figure));
    EXPECT_EQ(Listed(list), Targets{});
    // Rebuild maps the colliders anew and has to agree with the list kept up by gains and losses.
    list.Rebuild();
    EXPECT_EQ(Listed(list), Targets{});
}

TEST_F(TargetListTest, ADestroyedMemberReadsEmptyAndRebuildMatchesTheVolume) {
    auto kind = Kind("Ball");
    HoldableObject& a = Object("A", kind, {0, 0, 0});
    HoldableObject& b = Object("B", kind, {0.6f, 0, 0});
    auto& probe = Probe({0.3f, 0.35f, 0});
    SensorTargetList<HoldableObject> list(&probe);
    Tick();
    ASSERT_EQ(Listed(list), (Targets{&a, &b}));

    // Destroy leaves the entry in place but makes it read null; it is removed with the next Tick.
    engine::Destroy(a.gameObject());
    EXPECT_EQ(Listed(list), (Targets{nullptr, &b})) << "empty at once, before the physics reports the loss";
    TargetGetter getter;
    GameObject& eye = Make("Eye");
    eye.transform().setPosition({0, 0.35f, -3});
    getter.fovCollider = &eye.AddComponent<engine::ViewCone>();
    // The empty entry has to be passed over, and the empty filter lets B through.
    EXPECT_EQ(getter.PickTarget(list, {}), &b);
    Tick();
    EXPECT_EQ(Listed(list), Targets{&b});

    // Rebuilt from what the sensor detects, whatever the list held.
    HoldableObject& c = Object("C", kind, {9, 0, 9});
    // C was never near the probe and is entered twice, so Rebuild must discard what was set
    // instead of adding to it.
    list.SetTargets({&c, &c});
    list.Rebuild();
    EXPECT_EQ(Listed(list), Targets{&b});
}

// Candidates set by hand, in a given order; the eye at the origin looks along +z.
class PickTargetTest : public HoldingTest {};

TEST_F(PickTargetTest, TheRayWinsElseTheNearestColliderSurface) {
    struct Placed {
        const char* name;
        Vector3 at;
        bool init = true;    // without Init an object has no colliders listed
        bool passes = true;  // through the filter
    };
    struct Case {
        const char* what;
        std::vector<Placed> objects;  // in list order
        const char* expected;         // nullptr: nothing
    };
    // Distances run from the eye. In the second row the ray meets Ahead, which the filter refuses;
    // Near, about 1.6 away, then beats Far at about 2.8. The two tie rows hold the same objects at
    // 1.5 and differ in order alone.
    const Case cases[] = {
        {"seen straight ahead beats a nearer one", {{"Near", {1, 0, 0.5f}}, {"Ahead", {0, 0, 3}}}, "Ahead"},
        {"a filtered-out ray hit falls back to the nearest",
         {{"Far", {-2, 0, 2}}, {"Ahead", {0, 0, 3}, true, false}, {"Near", {1.5f, 0, 0.5f}}},
         "Near"},
        {"one without colliders is never nearest", {{"Bare", {1, 0, 0}, false}, {"Far", {-3, 0, 1}}}, "Far"},
        {"at equal distance the earlier entry wins",
         {{"Right", {1.5f, 0, 0}}, {"Left", {-1.5f, 0, 0}}},
         "Right"},
        {"the same, the other way round", {{"Left", {-1.5f, 0, 0}}, {"Right", {1.5f, 0, 0}}}, "Left"},
        {"no candidates", {}, nullptr},
        {"none passes", {{"Ahead", {0, 0, 3}, true, false}}, nullptr},
    };
    auto kind = Kind("Crate");
    GameObject& eye = Make("Eye");
    eye.transform().setPosition({0, 0.35f, 0});
    TargetGetter getter;
    getter.fovCollider = &eye.AddComponent<engine::ViewCone>();
    getter.fovCollider->length = 5;
    getter.raycastLayers = kHoldableMask;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<engine::Ref<HoldableObject>> order;
        std::vector<const HoldableObject*> passing;
        for (const auto& p : c.objects) {
            HoldableObject& h = Object(p.name, kind, p.at, 0.7f, p.init);
            order.emplace_back(&h);
            if (p.passes) passing.push_back(&h);
        }
        // With no sensor behind it the list holds exactly what SetTargets is given, in that order.
        SensorTargetList<HoldableObject> list(nullptr);
        list.SetTargets(order);
        const HoldableObject* picked = getter.PickTarget(list, [&](const HoldableObject& h) {
            return std::find(passing.begin(), passing.end(), &h) != passing.end();
        });
        EXPECT_EQ(picked ? picked->gameObject().name : "nothing", c.expected ? c.expected : "nothing");
        for (auto& o : order) engine::DestroyImmediate(o->gameObject());
    }
}

}  // namespace
}  // namespace game::testing
