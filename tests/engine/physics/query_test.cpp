/*
 * Checks the physics queries: raycasts, sphere casts, overlaps, checks and closest points. Each
 * test places colliders at round coordinates so that the expected distance, point and normal can
 * be worked out by hand, then queries them directly, without running a step first. Where several
 * colliders answer, Names turns the result into a list of object names, and comparing the lists
 * checks the order as well as the members. Distances run from the query's start, and for a swept
 * sphere from its centre.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "physics_fixture.h"

namespace stash::testing {
namespace {

using engine::Collider;
using engine::GameObject;
using engine::Physics;
using engine::QueryTriggerInteraction;
using engine::RaycastHit;
using engine::Vector3;

class QueryTest : public PhysicsTest {
  protected:
    // Keeps the order of the hits, so a comparison fails when the right colliders come back in the
    // wrong order.
    static std::vector<std::string> Names(const std::vector<RaycastHit>& hits) {
        std::vector<std::string> out;
        for (const auto& h : hits) out.push_back(h.collider->gameObject().name);
        return out;
    }
    static std::vector<std::string> Names(const std::vector<Collider*>& colliders) {
        std::vector<std::string> out;
        for (const auto* c : colliders) out.push_back(c->gameObject().name);
        return out;
    }
};

TEST_F(QueryTest, RaycastFindsTheClosestHitWithPointNormalAndDistance) {
    Box("Near", {0, 0, 5}, {2, 2, 1});
    Box("Far", {0, 0, 9}, {2, 2, 1});
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast({0, 0, 0}, {0, 0, 1}, hit));
    EXPECT_EQ(hit.collider->gameObject().name, "Near");
    // The near box is 1 deep and centred at z 5, so its front face lies at 4.5. The later cast
    // with a maximum of 4 stops short of that face.
    EXPECT_NEAR(hit.distance, 4.5f, 1e-3f);
    EXPECT_NEAR(hit.point.z, 4.5f, 1e-3f);
    EXPECT_NEAR(hit.normal.z, -1, 1e-3f);
    // The box has a collider but no body, so the hit names no rigidbody.
    EXPECT_FALSE(hit.rigidbody);
    EXPECT_FALSE(Physics::Raycast({0, 0, 0}, {0, 0, 1}, 4.0f)) << "beyond the maximum distance";
    EXPECT_FALSE(Physics::Raycast({0, 0, 0}, {0, 0, -1}));
    EXPECT_EQ(Names(Physics::RaycastAll({0, 0, 0}, {0, 0, 1})), (std::vector<std::string>{"Near", "Far"}));
}

TEST_F(QueryTest, ARayFromInsideAColliderDoesNotHitIt) {
    Box("Around", {0, 0, 0}, {2, 2, 2});
    Box("Ahead", {0, 0, 5}, {1, 1, 1});
    // The origin is the centre of Around, whose far face lies ahead at z 1; that exit is not
    // reported either.
    EXPECT_EQ(Names(Physics::RaycastAll({0, 0, 0}, {0, 0, 1})), (std::vector<std::string>{"Ahead"}));
}

// Rays are solved in closed form for boxes, spheres and capsules, alone or as a body's children:
// each shape is hit on its surface with its outward normal, and not at all from inside.
TEST_F(QueryTest, RaysHitEachPrimitiveShapeOnItsSurface) {
    enum Shape { Cube, Ball, Capsule, ChildBall };
    struct Case {
        const char* name;
        Shape shape;
        Vector3 at;
        int axisOrYaw;  // a capsule's axis, a cube's turn in degrees
        Vector3 origin, direction;
        // Zero doubles as the mark for a miss, so a row with a real hit needs a distance above 0.
        float distance;  // 0: no hit
        Vector3 normal;
    };
    const float diagonal = std::sqrt(2.0f);
    // The turned box shows an edge to the ray, at x = 5 - sqrt(2). The ray runs 0.3 beside that
    // edge and meets the slanted face 0.3 later, at 5.3 - sqrt(2), about 3.886. A capsule of
    // height 3 reaches 1.5 from its centre, caps included, so one centred 5 away is hit end on at
    // 3.5, while its side is only the radius 0.5 from the axis: 4 - 0.5 = 3.5. Normals may be
    // given unnormalized, as the check normalizes them.
    const std::vector<Case> cases = {
        {"box", Cube, {0, 0, 5}, 0, {0, 0, 0}, {0, 0, 1}, 4, {0, 0, -1}},
        {"box turned", Cube, {5, 0, 0}, 45, {0, 0, -0.3f}, {1, 0, 0}, 5.3f - diagonal, {-1, 0, -1}},
        {"box missed beside it", Cube, {0, 0, 5}, 0, {1.5f, 0, 0}, {0, 0, 1}, 0, {}},
        {"sphere", Ball, {0, 3, 0}, 0, {0, 0, 0}, {0, 1, 0}, 2, {0, -1, 0}},
        {"sphere from inside", Ball, {0, 0, 0}, 0, {0, 0.5f, 0}, {0, 1, 0}, 0, {}},
        {"upright capsule, side", Capsule, {4, 0, 0}, 1, {0, 0.5f, 0}, {1, 0, 0}, 3.5f, {-1, 0, 0}},
        {"upright capsule, from above", Capsule, {0, -5, 0}, 1, {0, 0, 0}, {0, -1, 0}, 3.5f, {0, 1, 0}},
        {"capsule along x, end on", Capsule, {5, 0, 0}, 0, {0, 0, 0}, {1, 0, 0}, 3.5f, {-1, 0, 0}},
        {"capsule from inside", Capsule, {0, 0, 0}, 1, {0, 1, 0}, {1, 0, 0}, 0, {}},
        {"a body's child sphere", ChildBall, {0, 0, 6}, 0, {0, 0, 0}, {0, 0, 1}, 3.5f, {0, 0, -1}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Every row gets an empty world, so the shape of the row before cannot be hit.
        world.reset();
        world = std::make_unique<engine::World>();
        auto& o = Make("Shape");
        o.transform().setPosition(c.at);
        switch (c.shape) {
            case Cube:
                o.AddComponent<engine::BoxCollider>().setSize({2, 2, 2});
                o.transform().setRotation(engine::Euler(0, static_cast<float>(c.axisOrYaw), 0));
                break;
            case Ball:
                o.AddComponent<engine::SphereCollider>().setRadius(1);
                break;
            case Capsule: {
                auto& capsule = o.AddComponent<engine::CapsuleCollider>();
                capsule.setRadius(0.5f);
                capsule.setHeight(3);
                capsule.setDirection(c.axisOrYaw);
                break;
            }
            case ChildBall: {
                // The parent gives up the name "Shape" to its child, so the name check below
                // proves that the hit reports the child that holds the collider and not the body.
                o.name = "Body";
                Body(o, true);
                auto& child = Make("Shape");
                child.transform().SetParent(&o.transform(), false);
                // The body stands at z 6, which puts the child at 4 and the front of its 0.5
                // sphere at 3.5.
                child.transform().setLocalPosition({0, 0, -2});
                child.AddComponent<engine::SphereCollider>().setRadius(0.5f);
                break;
            }
        }
        RaycastHit hit;
        const bool found = Physics::Raycast(c.origin, c.direction, hit, 20);
        // Stops the test on a mismatch, since a missed hit would leave nothing to read the
        // collider from.
        ASSERT_EQ(found, c.distance > 0);
        if (!found) continue;
        EXPECT_EQ(hit.collider->gameObject().name, "Shape");
        EXPECT_NEAR(hit.distance, c.distance, 1e-3f);
        // Works because the directions in the table have length 1; otherwise origin plus direction
        // times distance would not be the hit point.
        EXPECT_NEAR(engine::Distance(hit.point, c.origin + c.direction * c.distance), 0, 1e-3f);
        EXPECT_NEAR(engine::Distance(hit.normal, engine::Normalized(c.normal)), 0, 1e-3f);
    }
}

TEST_F(QueryTest, EqualDistancesComeBackInCreationOrder) {
    // Three boxes in one place, created in the order C, A, B.
    Box("C", {0, 0, 3}, {1, 1, 1});
    Box("A", {0, 0, 3}, {1, 1, 1});
    Box("B", {0, 0, 3}, {1, 1, 1});
    // The order is neither alphabetical nor its reverse, so sorting by name could not pass. Asking
    // three times also catches an order that changes between queries.
    const std::vector<std::string> order{"C", "A", "B"};
    for (int repeat = 0; repeat < 3; ++repeat) {
        EXPECT_EQ(Names(Physics::RaycastAll({0, 0, 0}, {0, 0, 1})), order);
        EXPECT_EQ(Names(Physics::SphereCastAll({0, 0, 0}, 0.5f, {0, 0, 1}, 10)), order);
        EXPECT_EQ(Names(Physics::OverlapSphere({0, 0, 3}, 2)), order);
        RaycastHit first;
        ASSERT_TRUE(Physics::Raycast({0, 0, 0}, {0, 0, 1}, first));
        EXPECT_EQ(first.collider->gameObject().name, "C");
    }
}

TEST_F(QueryTest, QueriesFollowTheLayerMaskAndTheTriggerOption) {
    auto& wall = Box("Wall", {0, 0, 3}, {4, 4, 1});
    wall.setLayer(8);
    // The zone spans z 1 to 2 and the wall begins at 2.5, so the zone comes first wherever
    // triggers count.
    Box("Zone", {0, 0, 1.5f}, {4, 4, 1}, true);
    Box("Ignored", {0, 0, 6}, {4, 4, 1}).setLayer(2);
    struct Case {
        const char* name;
        int32_t mask;
        QueryTriggerInteraction triggers;
        std::vector<std::string> expected;
    };
    // The mask and the trigger option filter separately: AllLayers brings layer 2 back but still
    // leaves out the trigger, and a mask of 0 finds nothing even when triggers are asked for.
    const Case cases[] = {
        {"default: triggers count, Ignore Raycast does not",
         Physics::DefaultRaycastLayers,
         QueryTriggerInteraction::UseGlobal,
         {"Zone", "Wall"}},
        {"triggers ignored", Physics::DefaultRaycastLayers, QueryTriggerInteraction::Ignore, {"Wall"}},
        {"layer 8 only", 1 << 8, QueryTriggerInteraction::Collide, {"Wall"}},
        {"every layer", Physics::AllLayers, QueryTriggerInteraction::Ignore, {"Wall", "Ignored"}},
        {"nothing", 0, QueryTriggerInteraction::Collide, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Names(Physics::RaycastAll({0, 0, 0}, {0, 0, 1}, 20, c.mask, c.triggers)), c.expected);
    }
    // Changes what UseGlobal means, which the call without options follows. An explicit Collide
    // still finds the zone.
    Physics::setQueriesHitTriggers(false);
    EXPECT_EQ(Names(Physics::RaycastAll({0, 0, 0}, {0, 0, 1})), (std::vector<std::string>{"Wall"}));
    EXPECT_EQ(Names(Physics::RaycastAll({0, 0, 0}, {0, 0, 1}, 20, Physics::DefaultRaycastLayers,
                                        QueryTriggerInteraction::Collide)),
              (std::vector<std::string>{"Zone", "Wall"}));
}

TEST_F(QueryTest, SphereCastWithAnInitialOverlapHitsAtDistanceZeroFacingBack) {
    Box("Floor", {0, -0.5f, 0}, {10, 1, 10});
    Box("Wall", {0, 0, 2.5f}, {10, 10, 1});
    // From a point on the floor, a sphere swept straight up overlaps the floor at once.
    const auto up = Physics::SphereCastAll({0, 0, 0}, 0.55f, {0, 1, 0}, 2);
    ASSERT_EQ(Names(up), (std::vector<std::string>{"Floor"}));
    // A sphere that overlaps at the start has not travelled, so the distance is 0. The normal is
    // the sweep direction turned round, (0, -1, 0), and not the floor's own upward normal.
    EXPECT_FLOAT_EQ(up[0].distance, 0);
    EXPECT_EQ(up[0].normal, Vector3(0, -1, 0));
    EXPECT_EQ(up[0].point, Vector3(0, 0, 0));
    // Swept forward from the same point, it meets the wall too.
    RaycastHit hit;
    // Starts one unit up, where a sphere of radius 0.5 is clear of the floor. The wall's face is
    // at z 2, so the centre stops at 1.5 while the contact point lies on the face.
    ASSERT_TRUE(Physics::SphereCast({0, 1, 0}, 0.5f, {0, 0, 1}, hit, 5));
    EXPECT_EQ(hit.collider->gameObject().name, "Wall");
    EXPECT_NEAR(hit.distance, 1.5f, 2e-3f);
    EXPECT_NEAR(hit.normal.z, -1, 1e-3f);
    EXPECT_NEAR(hit.point.z, 2.0f, 2e-3f);
}

TEST_F(QueryTest, OverlapsAndChecks) {
    Box("Box", {0, 0, 0}, {1, 1, 1});
    Sphere("Ball", {3, 0, 0}, 0.5f);
    auto& capsule = Make("Capsule");
    capsule.transform().setPosition({0, 0, 3});
    capsule.AddComponent<engine::CapsuleCollider>().setDirection(0);  // lying along x, 2 long
    // The box ends at x 0.5 and the ball begins at 2.5, each 1.0 from the centre at 1.5. A radius
    // of 1.05 reaches both and 0.9 reaches neither.
    EXPECT_EQ(Names(Physics::OverlapSphere({1.5f, 0, 0}, 1.05f)), (std::vector<std::string>{"Box", "Ball"}));
    EXPECT_EQ(Names(Physics::OverlapSphere({1.5f, 0, 0}, 0.9f)), (std::vector<std::string>{}));
    // The box covers x 0.7 to 1.1, which only the tip of a capsule lying along x reaches. Standing
    // upright, it would end at 0.5.
    EXPECT_EQ(Names(Physics::OverlapBox({0.9f, 0, 3}, {0.2f, 0.2f, 0.2f})),
              (std::vector<std::string>{"Capsule"}));
    // The sizes are half extents. Unturned, the box would span z -0.1 to 3.1 and touch both Box
    // and Capsule; turned by 90 degrees its long side lies along x and it covers only z 1.4 to
    // 1.6.
    EXPECT_EQ(Names(Physics::OverlapBox({0, 0, 1.5f}, {0.1f, 0.1f, 1.6f}, engine::Euler(0, 90, 0))),
              (std::vector<std::string>{}))
        << "turned across, the box misses both";
    // The box's top is at y 0.5. The sphere's lowest point is at 0.4 in the first check and at 0.7
    // in the second.
    EXPECT_TRUE(Physics::CheckSphere({0, 0.9f, 0}, 0.5f));
    EXPECT_FALSE(Physics::CheckSphere({0, 1.2f, 0}, 0.5f));
}

TEST_F(QueryTest, ClosestPointAndBoundsOfEachShape) {
    auto& box = Box("Box", {0, 0, 0}, {2, 2, 2});
    box.transform().setRotation(engine::Euler(0, 45, 0));
    auto& ball = Sphere("Ball", {10, 0, 0}, 1);
    // A sphere stays a sphere under uneven scale and takes the largest factor: radius 1 * 2 = 2.
    // That gives the closest point x 12 seen from x 20, and a vertical extent of 2 although y is
    // scaled by 1.
    ball.transform().setLocalScale({2, 1, 1});
    auto& cap = Make("Capsule");
    cap.transform().setPosition({0, 0, 10});
    auto& capsule = cap.AddComponent<engine::CapsuleCollider>();
    capsule.setHeight(4);
    struct Case {
        const char* name;
        const Collider* collider;
        Vector3 query, expected;
    };
    const float diagonal = std::sqrt(2.0f);
    // The capsule is 4 high, so its top is at y 2, and at height 1 the nearest point is on the
    // straight side, 0.5 from the axis.
    const Case cases[] = {
        {"box corner seen from afar", box.GetComponent<Collider>(), {5, 0, 0}, {diagonal, 0, 0}},
        {"inside the box: the point itself", box.GetComponent<Collider>(), {0.2f, 0.3f, 0}, {0.2f, 0.3f, 0}},
        {"scaled sphere", ball.GetComponent<Collider>(), {20, 0, 0}, {12, 0, 0}},
        {"capsule side", &capsule, {3, 1, 10}, {0.5f, 1, 10}},
        {"capsule cap", &capsule, {0, 9, 10}, {0, 2, 10}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Vector3 got = c.collider->ClosestPoint(c.query);
        EXPECT_NEAR(got.x, c.expected.x, 1e-4f);
        EXPECT_NEAR(got.y, c.expected.y, 1e-4f);
        EXPECT_NEAR(got.z, c.expected.z, 1e-4f);
    }
    // Bounds stay aligned to the world axes: turned by 45 degrees, the box reaches sqrt(2) along
    // x, while its height is unchanged.
    EXPECT_NEAR(box.GetComponent<Collider>()->bounds().extents.x, diagonal, 1e-4f);
    EXPECT_NEAR(box.GetComponent<Collider>()->bounds().extents.y, 1, 1e-4f);
    EXPECT_NEAR(ball.GetComponent<Collider>()->bounds().extents.y, 2, 1e-4f);
    EXPECT_NEAR(capsule.bounds().extents.y, 2, 1e-4f);
}

TEST_F(QueryTest, QueriesSeeBodiesTheirChildCollidersAndFreshPoses) {
    auto& crate = Box("Crate", {0, 0, 4}, {1, 1, 1});
    auto& rb = Body(crate, false, false);
    auto& handle = GameObject::Create("Handle", crate.transform());
    handle.transform().setLocalPosition({0, 2, 0});
    handle.AddComponent<engine::SphereCollider>();
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast({0, 2, 0}, {0, 0, 1}, hit));
    EXPECT_EQ(hit.collider->gameObject().name, "Handle");
    // The collider sits on the child, but the hit names the body of the parent it belongs to.
    EXPECT_EQ(hit.rigidbody.get(), &rb);
    // The query has to pick up the moved transform by itself. A stale pose would give 3.5 where 8
    // - 0.5 = 7.5 is expected.
    crate.transform().setPosition({0, 0, 8});  // no step in between
    ASSERT_TRUE(Physics::Raycast({0, 0, 0}, {0, 0, 1}, hit));
    EXPECT_NEAR(hit.distance, 7.5f, 1e-3f);
    handle.GetComponent<Collider>()->setEnabled(false);
    // The crate ends at y 0.5, so with the handle disabled nothing is left at height 2.
    EXPECT_FALSE(Physics::Raycast({0, 2, 0}, {0, 0, 1}));
}

TEST_F(QueryTest, MeshColliderIsHitOnItsTriangles) {
    auto& ground = Make("Ground");
    auto& mesh = ground.AddComponent<engine::MeshCollider>();
    // Two triangles form a flat square, sharing the edge from (-5, 0, -5) to (5, 0, 5). The ray at
    // x 1, z 1 comes down exactly on that edge and must not slip through between them.
    mesh.SetMesh({{-5, 0, -5}, {5, 0, -5}, {5, 0, 5}, {-5, 0, 5}}, {0, 2, 1, 0, 3, 2});
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast({1, 3, 1}, {0, -1, 0}, hit));
    EXPECT_NEAR(hit.distance, 3, 1e-3f);
    // Either facing is accepted, so the check does not depend on the winding of the indices.
    EXPECT_NEAR(std::abs(hit.normal.y), 1, 1e-3f);
    EXPECT_EQ(mesh.ClosestPoint({1, 3, 1}), Vector3(1, 0, 1));
    // One vertex cannot satisfy indices 1 and 2, and the mesh is refused when it is set.
    EXPECT_THROW(mesh.SetMesh({{0, 0, 0}}, {0, 1, 2}), std::invalid_argument);
}

TEST_F(QueryTest, ARayStartingJustOffASurfaceHitsItAndNothingBehindItsStart) {
    Box("Floor", {0, -0.5f, 0}, {10, 1, 10});
    Box("Ceiling", {0, 0.55f, 0}, {10, 0.1f, 10});  // its underside 0.5 above the floor
    auto& ground = Make("Ground");
    ground.transform().setPosition({20, 0, 0});
    ground.AddComponent<engine::MeshCollider>().SetMesh({{-5, 0, -5}, {5, 0, -5}, {5, 0, 5}, {-5, 0, 5}},
                                                        {0, 2, 1, 0, 3, 2});
    // The boxes reach x 5 and the mesh square spans 15 to 25, so x 0 tries the box floor and x 20
    // the triangles.
    for (const float x : {0.0f, 20.0f}) {
        for (const float above : {0.001f, 0.01f, 0.03f}) {
            SCOPED_TRACE(std::to_string(x) + " " + std::to_string(above));
            const auto hits = Physics::RaycastAll({x, above, 0}, {0, -1, 0}, 1);
            // At x 0 the ceiling is above the start of the downward ray, so a second hit would
            // mean something behind the start was reported.
            ASSERT_EQ(hits.size(), 1u);
            EXPECT_NEAR(hits[0].distance, above, 1e-4f);
        }
    }
    // Upward from just under the ceiling: only the ceiling, never the floor behind the start.
    const auto up = Physics::RaycastAll({0, 0.49f, 0}, {0, 1, 0}, 1);
    ASSERT_EQ(up.size(), 1u);
    EXPECT_EQ(up[0].collider->gameObject().name, "Ceiling");
    EXPECT_NEAR(up[0].distance, 0.01f, 1e-4f);
}

}  // namespace
}  // namespace stash::testing
