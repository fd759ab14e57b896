/*
 * Checks a view cone in two ways: which colliders its search reports, and what fan mesh it draws.
 * The fixture builds one cone at the origin, puts targets and walls on layers of their own, and
 * records the add and remove callbacks by name. Some tests call FindVisibleTargets directly to get
 * a search at a known moment, while others tick the world to check the cone's own timing. The mesh
 * tests need at least one tick before they read the mesh.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/physics/collider.h"
#include "engine/render/renderer.h"
#include "game/world/ai/field_of_view_visualization.h"
#include "tests/support/world_fixture.h"

namespace game {
namespace {

using engine::GameObject;
using engine::Vector3;

constexpr int kTargetLayer = 8;
constexpr int kWallLayer = 9;

// A cone at the origin looking along +z, with the defaults: 5 units, 90 degrees.
class SightTest : public stash::testing::WorldTest {
  public:
    void SetUp() override {
        WorldTest::SetUp();
        GameObject& o = Make("Cone");
        auto& filter = o.AddComponent<engine::MeshFilter>();
        o.AddComponent<engine::MeshRenderer>();
        fov = &o.AddComponent<FieldOfViewVisualization>();
        // A mask holds one bit per layer, so layer 8 becomes 1 << 8 = 256. The bare layer number
        // would select other layers.
        fov->targetMask = 1 << kTargetLayer;
        fov->obstacleMask = 1 << kWallLayer;
        fov->viewMeshFilter = &filter;
        // The name is copied while the callback runs, so the lists stay readable after a test
        // destroys the object.
        fov->onAddTarget.AddListener([this](engine::Transform* t) { added.push_back(Name(t)); });
        fov->onRemoveTarget.AddListener([this](engine::Transform* t) { removed.push_back(Name(t)); });
    }
    static std::string Name(const engine::Transform* t) { return t ? t->gameObject().name : "(empty)"; }
    GameObject& Target(const std::string& name, const Vector3& at) {
        GameObject& o = Make(name);
        o.setLayer(kTargetLayer);
        o.transform().setPosition(at);
        o.AddComponent<engine::SphereCollider>().setRadius(0.3f);
        return o;
    }
    GameObject& Wall(const Vector3& at, const Vector3& size) {
        GameObject& o = Make("Wall");
        o.setLayer(kWallLayer);
        o.transform().setPosition(at);
        o.AddComponent<engine::BoxCollider>().setSize(size);
        return o;
    }
    std::vector<std::string> Visible() const {
        std::vector<std::string> names;
        for (const auto& t : fov->visibleTargets) names.push_back(Name(t.get()));
        return names;
    }
    FieldOfViewVisualization* fov = nullptr;
    std::vector<std::string> added, removed;
};

TEST_F(SightTest, ATargetIsSeenAheadOrTheWallInFrontOfItNeverAtHalfTheAngleOrBeyondTheRadius) {
    const float half = std::sqrt(0.5f);
    struct Case {
        const char* name;
        Vector3 at;
        bool wall;  // a wall across the line of sight, 2 units ahead
        std::vector<std::string> seen;
    };
    // With a radius of 5 and 45 degrees to each side: (0.5, 0, 3) lies about 9 degrees off the
    // axis and is seen, while a target at exactly 45 degrees is not. At 5.5 units even the near
    // side of the 0.3 sphere is 5.2 away, out of reach.
    const std::vector<Case> cases = {
        {"ahead", {0.5f, 0, 3}, false, {"Target"}},
        {"behind a wall: the wall is reported", {0, 0, 4}, true, {"Wall"}},
        {"exactly at half the angle", Vector3(half, 0, half) * 3.0f, false, {}},
        {"beyond the radius", {0, 0, 5.5f}, false, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Cleared after the closing search of the case before, which raises a removal of its own.
        added.clear();
        removed.clear();
        GameObject& target = Target("Target", c.at);
        GameObject* wall = c.wall ? &Wall({0, 0, 2}, {3, 2, 0.2f}) : nullptr;
        fov->FindVisibleTargets();
        EXPECT_EQ(Visible(), c.seen);
        EXPECT_EQ(added, c.seen);
        EXPECT_TRUE(removed.empty());
        // Destroyed at once and not at the end of a frame, since the next search runs without a
        // tick and must not find the colliders any more.
        engine::DestroyImmediate(target);
        if (wall) engine::DestroyImmediate(*wall);
        fov->FindVisibleTargets();  // back to nothing seen
    }
}

TEST_F(SightTest, StayingInSightRaisesNothingAndLeavingRaisesOneRemoval) {
    GameObject& a = Target("A", {-1, 0, 3});
    Target("B", {1, 0, 3});
    fov->FindVisibleTargets();
    ASSERT_EQ(added, (std::vector<std::string>{"A", "B"}));
    fov->FindVisibleTargets();
    EXPECT_EQ(added.size(), 2u) << "no callback for what stays";
    EXPECT_TRUE(removed.empty());
    // Still 3 units away and so within the radius; the angle alone puts it out of sight. The
    // second search after it would show a removal raised twice.
    a.transform().setPosition({0, 0, -3});  // behind the cone
    fov->FindVisibleTargets();
    fov->FindVisibleTargets();
    EXPECT_EQ(removed, (std::vector<std::string>{"A"}));
    EXPECT_EQ(Visible(), (std::vector<std::string>{"B"}));
}

TEST_F(SightTest, TheFirstSearchComesAFifthOfASecondAfterStartThenFiveTimesASecond) {
    Target("A", {0, 0, 3});
    Tick(1);  // starts
    int frames = 0;
    // The limit of 100 frames ends the loop with a failed check if no search ever comes.
    while (added.empty() && frames < 100) {
        Tick();
        ++frames;
    }
    EXPECT_EQ(frames, 10) << "0.2 s of 0.02 s frames";
    GameObject& b = Target("B", {1, 0, 3});
    (void)b;
    // Nine frames are 0.18 s, so B must still be unknown. The tenth completes the next 0.2 s.
    Tick(9);
    EXPECT_EQ(added.size(), 1u);
    Tick(1);
    EXPECT_EQ(added.size(), 2u);
}

TEST_F(SightTest, SightGoesOnAfterTheConeIsSwitchedOffAndOn) {
    Tick(1);
    // Off and on again within one frame, without a tick between. The repeated search has to be
    // started anew, and its next turn must come within 10 frames.
    fov->gameObject().SetActive(false);
    fov->gameObject().SetActive(true);
    Target("A", {0, 0, 3});
    Tick(10);
    EXPECT_EQ(added, (std::vector<std::string>{"A"}));
}

TEST_F(SightTest, TheDefaultFanHas91RaysAndATriangleBetweenEachNeighbouringPair) {
    Tick(1);
    const engine::Mesh& mesh = *fov->viewMesh();
    EXPECT_EQ(mesh.name, "View Mesh");
    EXPECT_TRUE(mesh.IsDynamic());
    EXPECT_EQ(fov->viewMeshFilter->sharedMesh().get(), &mesh);
    ASSERT_EQ(mesh.vertexCount(), 92) << "the origin and 91 ray ends";
    // The 90-degree fan has 90 steps of one degree and 91 rays. Each step gives one triangle of
    // three indices, 270 in all.
    EXPECT_EQ(mesh.triangles().size(), 3u * 90);
    EXPECT_EQ(mesh.vertices()[0], Vector3(0, 0, 0));
    // The first ray runs at -45 degrees, radius 5, pushed forward by the cut-away.
    const Vector3 first = mesh.vertices()[1];
    EXPECT_NEAR(first.x, -5 * std::sqrt(0.5f), 1e-4f);
    EXPECT_NEAR(first.z, 5 * std::sqrt(0.5f) + 0.1f, 1e-4f);
    // Every triangle starts at the origin and joins two neighbouring ray ends, so its indices are
    // 0, n and n + 1.
    for (size_t k = 0; k + 2 < mesh.triangles().size(); k += 3) {
        EXPECT_EQ(mesh.triangles()[k], 0);
        EXPECT_EQ(mesh.triangles()[k + 2], mesh.triangles()[k + 1] + 1);
    }
}

TEST_F(SightTest, AWallCutsTheFanWithEdgePointsAndATinyFanStillHasOneStep) {
    // The wall spans x from 1 to 4, so rays on the left miss it and some on the right meet it. The
    // extra points change the vertex count, but the triangles stay two fewer than the vertices.
    Wall({2.5f, 0, 3}, {3, 2, 0.2f});  // covers the right part of the sector
    Tick(1);
    const int withWall = fov->viewMesh()->vertexCount();
    EXPECT_GT(withWall, 92) << "edge points added where the rays start meeting the wall";
    EXPECT_EQ(fov->viewMesh()->triangles().size(), size_t(3 * (withWall - 2)));

    // One step means two rays, hence three vertices and one triangle. With no steps the angle per
    // step would be a division by zero, which the check for finite points would catch.
    for (float angle : {0.4f, 0.0f}) {
        SCOPED_TRACE(angle);
        fov->viewAngle = angle;  // below half a step: rounds to 0 steps
        EXPECT_EQ(fov->StepCount(), 1);
        Tick(1);
        EXPECT_EQ(fov->viewMesh()->vertexCount(), 3);
        EXPECT_EQ(fov->viewMesh()->triangles().size(), 3u);
        for (const Vector3& v : fov->viewMesh()->vertices())
            EXPECT_TRUE(std::isfinite(v.x) && std::isfinite(v.z));
    }
    // No tick is needed, as StepCount works from the current angle: 2.5 steps round to 2, not to
    // 3.
    fov->viewAngle = 2.5f;  // a half goes to the even neighbour
    EXPECT_EQ(fov->StepCount(), 2);
}

}  // namespace
}  // namespace game
