/*
 * Checks which objects a trigger volume reports as inside, and that each arrival and departure
 * raises one event. The fixture places a sensor at the origin and logs its events as "+name" and
 * "-name", while Names() reads the current list. Tests add or change objects and then run two
 * frames before looking, so that physics and the sensor can catch up.
 */
#include "engine/sensors/volume_sensor.h"

#include <gtest/gtest.h>

#include "engine/physics/collider.h"
#include "engine/physics/rigidbody.h"
#include "tests/support/world_fixture.h"

namespace stash::testing {
namespace {

using engine::GameObject;
using engine::Vector3;
using Strings = std::vector<std::string>;

class VolumeSensorTest : public WorldTest {
  public:
    void SetUp() override {
        WorldTest::SetUp();
        auto& o = GameObject::Create("Sensor");
        auto& box = o.AddComponent<engine::BoxCollider>();
        // Centred on the origin, the box reaches 2 units each way, so things placed 1 unit off are
        // inside and one at 20 is far outside.
        box.setSize({4, 4, 4});
        box.setIsTrigger(true);
        // A kinematic body is not moved by gravity or contacts, so the volume stays where the
        // tests expect it.
        o.AddComponent<engine::Rigidbody>().setIsKinematic(true);
        sensor = &o.AddComponent<engine::VolumeSensor>();
        sensor->onObjectDetected.AddListener([this](GameObject* g) { events.push_back("+" + g->name); });
        sensor->onObjectLost.AddListener([this](GameObject* g) { events.push_back("-" + g->name); });
    }
    GameObject& Thing(const std::string& name, Vector3 at, int colliders = 1) {
        auto& o = GameObject::Create(name);
        o.transform().setPosition(at);
        // Extra colliders are shifted by 0.1 each, so with two of them both still lie inside the
        // sensor.
        for (int i = 0; i < colliders; ++i) o.AddComponent<engine::BoxCollider>().setCenter({0.1f * i, 0, 0});
        return o;
    }
    Strings Names() const {
        Strings out;
        for (auto* o : sensor->Detected()) out.push_back(o->name);
        return out;
    }
    engine::VolumeSensor* sensor = nullptr;
    Strings events;
};

TEST_F(VolumeSensorTest, DetectsInOrderAndCountsAnObjectOnce) {
    Thing("A", {1, 0, 0}, 2);
    // A is detected before B exists, which fixes the order expected below.
    Tick(2);
    Thing("B", {-1, 0, 0});
    Thing("Far", {20, 0, 0});
    Tick(2);
    EXPECT_EQ(Names(), (Strings{"A", "B"}));
    EXPECT_EQ(events, (Strings{"+A", "+B"})) << "two colliders of A, one detection";
}

TEST_F(VolumeSensorTest, LosesObjectsForEveryReasonTheyStopTouching) {
    auto& a = Thing("A", {1, 0, 0});
    auto& b = Thing("B", {-1, 0, 0});
    auto& c = Thing("C", {0, 1, 0});
    auto& d = Thing("D", {0, -1, 0}, 2);
    auto& e = Thing("E", {0, 0, 1});
    Tick(2);
    ASSERT_EQ(Names().size(), 5u);
    events.clear();

    // Each cause gets its own pair of frames, so the order of the lost events shows which change
    // produced which event.
    a.SetActive(false);  // deactivated
    Tick(2);
    engine::Destroy(b);  // destroyed
    Tick(2);
    c.GetComponent<engine::BoxCollider>()->setEnabled(false);  // its only collider disabled
    Tick(2);
    d.GetComponents<engine::BoxCollider>()[0]->setEnabled(false);  // one of two: still inside
    Tick(2);
    // The mask accepts every layer except 7, so only E, moved there on the next line, drops out
    // while D stays.
    sensor->detectionMask = engine::LayerMask(~(1 << 7));
    e.setLayer(7);  // its layer left the mask
    Tick(2);
    EXPECT_EQ(events, (Strings{"-A", "-B", "-C", "-E"}));
    EXPECT_EQ(Names(), (Strings{"D"}));
    e.setLayer(0);  // back in the mask
    Tick(2);
    EXPECT_EQ(Names(), (Strings{"D", "E"}));

    events.clear();
    sensor->setEnabled(false);
    // No Tick comes between: disabling the sensor reports the loss of everything it still holds,
    // in list order, before the call returns.
    EXPECT_EQ(events, (Strings{"-D", "-E"}));
    EXPECT_TRUE(Names().empty());
}

TEST_F(VolumeSensorTest, AListenerMayUnsubscribeWhileEventsRun) {
    // Declared first so that the lambda can capture it by reference; it gets its value before any
    // frame can raise the event.
    engine::Event<GameObject*>::ListenerId id = 0;
    int calls = 0;
    id = sensor->onObjectDetected.AddListener([&](GameObject*) {
        ++calls;
        sensor->onObjectDetected.RemoveListener(id);
    });
    Thing("A", {1, 0, 0});
    Thing("B", {-1, 0, 0});
    Tick(2);
    // Two objects arrive but the listener removed itself during the first event, so the second no
    // longer reaches it.
    EXPECT_EQ(calls, 1);
}

}  // namespace
}  // namespace stash::testing
