/*
 * Checks that a Ref reads as empty as soon as its target is destroyed, replaced along with its
 * scene, or gone with the whole world. Tests take refs to live objects, end the target's life in
 * one of these ways, and then only ask the refs, since the plain pointers and references may
 * dangle by then.
 */
#include "engine/scene/ref.h"

#include <gtest/gtest.h>

#include "engine/scene/scene.h"
#include "recorder.h"
#include "tests/support/world_fixture.h"

namespace stash::testing {
namespace {

using engine::GameObject;
using engine::Ref;

class RefTest : public WorldTest {};

TEST_F(RefTest, EmptiesOnDestroyAtOnceAndStaysEmptyAfterSlotReuse) {
    auto& o = GameObject::Create("Target");
    auto& r = o.AddComponent<Recorder>();
    r.quiet = true;
    Ref<GameObject> objectRef = &o;
    Ref<Recorder> componentRef = &r;
    const Ref<Recorder> copy = componentRef;
    ASSERT_TRUE(objectRef && componentRef);
    EXPECT_EQ(copy, componentRef);

    engine::Destroy(o);
    EXPECT_FALSE(objectRef) << "reads as absent from the call on";
    EXPECT_FALSE(componentRef);
    EXPECT_TRUE(objectRef == nullptr);
    Tick();  // freed at the end of the frame

    // New objects reuse the freed slots; the old refs must not see them.
    std::vector<GameObject*> fresh;
    // Eight creations give the allocator several chances to hand out the freed slot again, which
    // is when a ref that knew only the slot would wrongly come back to life.
    for (int i = 0; i < 8; ++i) fresh.push_back(&GameObject::Create("Fresh"));
    EXPECT_FALSE(objectRef);
    EXPECT_FALSE(copy);
    EXPECT_EQ(copy, Ref<Recorder>()) << "two empty refs are equal";
}

TEST_F(RefTest, ThroughAnEmptyRefThrowsNamingTheType) {
    Ref<Recorder> never;
    EXPECT_THROW(never->Record("x"), std::runtime_error);
    try {
        (void)*never;
        // Reached only if dereferencing the empty ref did not throw.
        FAIL();
    } catch (const std::runtime_error& e) {
        EXPECT_NE(std::string(e.what()).find("Ref<Recorder>"), std::string::npos) << e.what();
    }
}

TEST_F(RefTest, EmptiesWhenTheSceneIsReplacedAndOutlivesTheWorld) {
    Ref<GameObject> ref = &GameObject::Create("Old");
    engine::SceneManager::CreateScene("next");
    EXPECT_FALSE(ref);
    Ref<GameObject> late = &GameObject::Create("Late");
    world.reset();
    EXPECT_FALSE(late) << "a ref may outlive the world that held its object";
    // The test ends with a live world in the fixture again, as it was on entry.
    world = std::make_unique<engine::World>();
}

// Speaker has no tie to Behaviour, so a Ref<Speaker> must learn from the Parrot behind it that the
// component is gone.
struct Speaker {
    virtual ~Speaker() = default;
    virtual int Say() const = 0;
};
class Parrot : public engine::Behaviour, public Speaker {
  public:
    int Say() const override { return 7; }
};

TEST_F(RefTest, RefToAnInterfaceFollowsItsComponent) {
    auto& o = GameObject::Create("Bird");
    o.AddComponent<Parrot>();
    Ref<Speaker> speaker = o.GetComponent<Speaker>();
    ASSERT_TRUE(speaker);
    EXPECT_EQ(speaker->Say(), 7);
    engine::Destroy(*o.GetComponent<Parrot>());
    EXPECT_FALSE(speaker);
}

}  // namespace
}  // namespace stash::testing
