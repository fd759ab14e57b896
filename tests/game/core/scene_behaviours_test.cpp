/*
 * Drives small scene components frame by frame and checks the state they leave: a moving UI
 * element, a spinner, a text cycler, an object attached to a bone, a collision layer setting and a
 * path query. Fixed frame lengths make the expected positions computable by hand as speed times
 * elapsed time. Fields are set before the tick or activation that starts a component, because its
 * first values are taken then. The failure cases check that bad setups leave objects where they
 * were or give an empty path.
 */
#include "game/core/scene_behaviours.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/anim/animator.h"
#include "engine/core/log.h"
#include "engine/physics/physics.h"
#include "engine/physics/rigidbody.h"
#include "engine/scene/scene.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "game/core/path_probe.h"
#include "tests/engine/nav/nav_fixture.h"
#include "tests/support/near.h"
#include "tests/support/world_fixture.h"

namespace game {
namespace {

using engine::Vector3;

class SceneBehavioursTest : public stash::testing::NavTest {
  public:
    // Replaces the plain transform with a RectTransform, which the component needs in order to
    // move. The x of 7 is a marker: the test reads it again later to show that only the height
    // changed.
    FallingClouds& Cloud(float y1, float y2, float velocity, bool pingpong) {
        auto& o = Make("Cloud");
        auto& rect = o.ReplaceTransform<engine::RectTransform>();
        rect.setAnchoredPosition({7, 0});
        auto& c = o.AddComponent<FallingClouds>();
        c.y1 = y1;
        c.y2 = y2;
        c.velocity = velocity;
        c.pingpong = pingpong;
        return c;
    }
    static float Height(const FallingClouds& c) {
        return dynamic_cast<const engine::RectTransform&>(c.transform()).anchoredPosition().y;
    }
};

// Heights after each half second of 0.1 s frames (the first frame starts it and moves it).
TEST_F(SceneBehavioursTest, FallingCloudsRestartsOrTurnsAtItsEnds) {
    // At speed 50 each half second moves the cloud 25 units, so it covers the 100 units in 2 s.
    // The fourth sample tells the modes apart: without pingpong the cloud is already back at y1 in
    // the frame that reaches the end, while with pingpong it stands exactly on y2 and turns.
    struct Case {
        const char* name;
        float y1, y2;
        bool pingpong;
        std::vector<float> heights;  // at 0.5 s, 1 s, ... 4 s
    };
    const Case cases[] = {
        {"rising restarts at y1", 0, 100, false, {25, 50, 75, 0, 25, 50, 75, 0}},
        {"pingpong turns at each end", 0, 100, true, {25, 50, 75, 100, 75, 50, 25, 0}},
        {"falling without pingpong restarts at y1", 100, 0, false, {75, 50, 25, 100, 75, 50, 25, 100}},
        {"falling with pingpong turns", 100, 0, true, {75, 50, 25, 0, 25, 50, 75, 100}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto& cloud = Cloud(c.y1, c.y2, 50, c.pingpong);
        for (size_t i = 0; i < c.heights.size(); ++i) {
            Tick(5, 0.1f);
            EXPECT_NEAR(Height(cloud), c.heights[i], 1e-3f) << "at " << 0.5 * double(i + 1) << " s";
        }
        EXPECT_FLOAT_EQ(dynamic_cast<engine::RectTransform&>(cloud.transform()).anchoredPosition().x, 7);
        // Removes this cloud before the next case creates its own in the same scene.
        engine::DestroyImmediate(cloud.gameObject());
    }
}

TEST_F(SceneBehavioursTest, FallingCloudsDrawsItsRandomValuesAtEachRestartWithinTheirRanges) {
    auto& cloud = Cloud(0, 10, 50, false);
    // The starting x of 7, scale of 1 and velocity of 50 all lie inside the ranges set below, so
    // the checks hold in every frame, including those before the first draw.
    cloud.randomXPos = cloud.randomSize = cloud.randomSpeed = true;
    cloud.x1 = -100;
    cloud.x2 = 100;
    cloud.s1 = 0.5f;
    cloud.s2 = 2;
    cloud.v1 = 40;
    cloud.v2 = 60;
    auto& rect = dynamic_cast<engine::RectTransform&>(cloud.transform());
    std::vector<float> xs;
    for (int frame = 0; frame < 300; ++frame) {
        Tick(1, 0.05f);
        const float x = rect.anchoredPosition().x;
        // Records x only when it changes, so the list's length counts the draws. At 40 to 60 units
        // a second the 10 units take four or five frames of 0.05 s, which gives at least about 60
        // trips in 300 frames, well above the 40 demanded.
        if (xs.empty() || xs.back() != x) xs.push_back(x);
        EXPECT_GE(x, -100);
        EXPECT_LE(x, 100);
        EXPECT_GE(rect.localScale().x, 0.5f);
        EXPECT_LE(rect.localScale().x, 2);
        // One random factor has to scale the axes alike, so x and z must match exactly.
        EXPECT_EQ(rect.localScale().x, rect.localScale().z);
        EXPECT_GE(cloud.velocity, 40);
        EXPECT_LE(cloud.velocity, 60);
    }
    // About 0.2 s a trip: a new position for each of the 15 s's restarts.
    EXPECT_GT(xs.size(), 40u);
}

TEST_F(SceneBehavioursTest, FallingCloudsOnAPlainNodeLogsOnceAndStaysStill) {
    auto& o = Make("Plain");
    auto& c = o.AddComponent<FallingClouds>();
    c.y2 = 100;
    c.velocity = 50;
    engine::LogCapture log;
    Tick(10);
    // Ten frames but a single error: the fault is reported once and not in each update.
    EXPECT_EQ(log.Count(engine::LogLevel::Error), 1u);
    EXPECT_EQ(o.transform().position(), Vector3(0, 0, 0));
}

TEST_F(SceneBehavioursTest, RotateTurnsAboutItsOwnAxes) {
    auto& o = Make("Star");
    o.transform().setRotation(engine::Euler(90, 0, 0));
    auto& r = o.AddComponent<Rotate>();
    r.speed = 45;
    // Ten frames of 0.1 s at 45 degrees a second give a 45 degree turn. It is multiplied on the
    // right of the starting rotation, which makes it a turn about the object's own axis.
    Tick(10, 0.1f);
    // About its own z, which the parent turn laid along world -y: the world's up stays its up.
    EXPECT_TRUE(
        stash::testing::Near(o.transform().rotation(), engine::Euler(90, 0, 0) * engine::Euler(0, 0, 45)));
}

TEST_F(SceneBehavioursTest, TextSwitcherShowsTheFirstTextAtCreationThenCycles) {
    auto& label = Make("Label").AddComponent<engine::Text>();
    auto& o = Make("Tips");
    // Keeps the object inactive while the label and list are filled in, so that the switcher sees
    // them when activation creates it and shows "a" without a call to Switch.
    o.SetActive(false);
    auto& s = o.AddComponent<TextSwitcher>();
    s.text = &label;
    s.textList = {"a", "b", "c"};
    o.SetActive(true);
    std::vector<std::string> shown = {label.text()};
    for (int i = 0; i < 3; ++i) {
        s.Switch();
        shown.push_back(label.text());
    }
    EXPECT_EQ(shown, (std::vector<std::string>{"a", "b", "c", "a"}));

    // An empty list shows nothing and changes nothing.
    label.setText("kept");
    s.textList.clear();
    s.Switch();
    EXPECT_EQ(label.text(), "kept");
    // The label last took "a", the text at 0, yet the index reads 1: it points at the text to show
    // next. The call with the empty list must not advance it.
    EXPECT_EQ(s.index(), 1);
}

class BoneChildTest : public SceneBehavioursTest {
  public:
    // The head ends up at (5, 2, 0) in the world and the cap starts at (5, 3, 1), so a kept pose
    // and a pose taken from the bone give clearly different positions. Only the Head bone is
    // mapped to a node, which leaves the other bones free for the failure test.
    void SetUp() override {
        SceneBehavioursTest::SetUp();
        figure = &Make("Figure");
        figure->transform().setPosition({5, 0, 0});
        head = &Make("Head");
        head->transform().SetParent(&figure->transform(), false);
        head->transform().setLocalPosition({0, 2, 0});
        anim = &figure->AddComponent<engine::Animator>();
        anim->humanBones["Head"] = "Head";
        cap = &Make("Cap");
        cap->transform().setPosition({5, 3, 1});
    }
    BoneChild& Add(bool setOnStart, bool useTRS) {
        auto& b = cap->AddComponent<BoneChild>();
        b.bone = engine::HumanBodyBones::Head;
        b.anim = anim;
        b.setOnStart = setOnStart;
        b.useTRSData = useTRS;
        // Takes effect only with useTRSData: under the head at (5, 2, 0) this offset gives the
        // world position (5, 2.2, 0).
        b.trsData.position = {0, 0.2f, 0};
        return b;
    }
    engine::GameObject* figure = nullptr;
    engine::GameObject* head = nullptr;
    engine::GameObject* cap = nullptr;
    engine::Animator* anim = nullptr;
};

TEST_F(BoneChildTest, OnStartTheObjectGoesUnderTheBoneKeepingItsPose) {
    Add(true, false);
    Tick();
    EXPECT_EQ(cap->transform().parent(), &head->transform());
    // The world position is unchanged, so the local one must have been recomputed against the bone
    // on reparenting.
    EXPECT_TRUE(stash::testing::Near(cap->transform().position(), Vector3(5, 3, 1), 1e-4f));
}

TEST_F(BoneChildTest, WithTRSDataItTakesThatLocalPose) {
    Add(true, true);
    Tick();
    EXPECT_EQ(cap->transform().parent(), &head->transform());
    EXPECT_TRUE(stash::testing::Near(cap->transform().position(), Vector3(5, 2.2f, 0), 1e-4f));
}

TEST_F(BoneChildTest, WithoutSetOnStartItWaitsForACall) {
    auto& b = Add(false, false);
    Tick(3);
    EXPECT_EQ(cap->transform().parent(), nullptr);
    b.SetToBoneChild();
    EXPECT_EQ(cap->transform().parent(), &head->transform());
}

TEST_F(BoneChildTest, NoControllerOrNoSuchBoneLogsOneErrorAndLeavesTheObject) {
    auto& b = Add(false, false);
    Tick();
    // Two failing inputs in turn: first a null controller with a mapped bone, then a valid
    // controller with a bone that has no mapping. The component's own anim is set throughout, so
    // the error in the first pass shows that an explicit null is not replaced by it.
    for (engine::Animator* controller : {static_cast<engine::Animator*>(nullptr), anim}) {
        if (controller) b.bone = engine::HumanBodyBones::LeftFoot;
        engine::LogCapture log;
        b.SetToBoneChild(controller);
        EXPECT_EQ(log.Count(engine::LogLevel::Error), 1u);
        EXPECT_EQ(cap->transform().parent(), nullptr);
        EXPECT_TRUE(stash::testing::Near(cap->transform().position(), Vector3(5, 3, 1), 1e-4f));
    }
}

// Two bodies on layer 2 fall through each other, also in a scene loaded after the component went.
TEST_F(SceneBehavioursTest, LayerTwoBodiesPassThroughEachOtherAfterAReload) {
    // Turns collisions between the layers on first, so that the component alone can account for
    // the ball falling through. The setting outlives the scene and the component, which is why it
    // is reset again at the end for later tests.
    engine::Physics::IgnoreLayerCollision(2, 2, false);
    Make("Settings").AddComponent<SetPhysicsLayersMatrix>();
    // Starts the component before its scene is replaced; its effect has to be in place by then.
    Tick();
    engine::SceneManager::CreateScene("next");
    auto& floor = Box("Floor", {0, -0.5f, 0}, {4, 1, 4});
    floor.setLayer(2);
    auto& ball = Box("Ball", {0, 1, 0}, {0.5f, 0.5f, 0.5f});
    ball.setLayer(2);
    ball.AddComponent<engine::Rigidbody>();
    Tick(50);
    EXPECT_LT(ball.transform().position().y, -1) << "it fell through the floor";
    engine::Physics::IgnoreLayerCollision(2, 2, false);
}

class PathProbeTest : public SceneBehavioursTest {
  public:
    // Agent and probe share one object, so destroying the agent's object takes the probe with it.
    PathProbe& Probe() {
        auto& o = Make("PathProbe");
        auto& agent = o.AddComponent<engine::NavAgent>();
        auto& probe = o.AddComponent<PathProbe>();
        probe.agent = &agent;
        return probe;
    }
};

TEST_F(PathProbeTest, APathFromNearTheMeshOrNoneFromFarOrWithoutAgentOrGraph) {
    Floor("Floor", 0, 0, 20, 20);
    PathProbe& probe = Probe();  // before the graph: a level's graph arrives later
    BakeGraph();
    Tick();
    const engine::NavPath path = probe.GetPath({-5, 0.5f, -5}, {5, 0, 5});
    EXPECT_EQ(path.status, engine::NavPathStatus::PathComplete);
    ASSERT_GE(path.corners.size(), 2u);
    EXPECT_LT(Flat(path.corners.front(), {-5, 0, -5}), 0.1f);
    EXPECT_LT(Flat(path.corners.back(), {5, 0, 5}), 0.1f);

    const Vector3 agentAt = probe.agent->transform().position();
    // The start point is now 2.5 up instead of 0.5, which is too far from the floor to be matched
    // to the mesh.
    const engine::NavPath far = probe.GetPath({-5, 2.5f, -5}, {5, 0, 5});
    EXPECT_EQ(far.status, engine::NavPathStatus::PathInvalid);
    EXPECT_TRUE(far.corners.empty());
    EXPECT_EQ(probe.agent->transform().position(), agentAt) << "the agent stays where it was";

    // From here on `probe` refers to a destroyed component and must not be used. The new probe has
    // no agent, while the graph is still there, so the missing agent is the only reason for its
    // empty path.
    engine::DestroyImmediate(probe.agent->gameObject().GetComponent<engine::NavAgent>()->gameObject());
    auto& bare = Make("Bare").AddComponent<PathProbe>();
    EXPECT_TRUE(bare.GetPath({-5, 0, -5}, {5, 0, 5}).corners.empty());
}

TEST_F(PathProbeTest, WithoutAGraphThePathIsEmpty) {
    // The opposite lack: the agent is set but no graph was baked.
    PathProbe& probe = Probe();
    Tick();
    EXPECT_TRUE(probe.GetPath({0, 0, 0}, {1, 0, 1}).corners.empty());
}

}  // namespace
}  // namespace game
