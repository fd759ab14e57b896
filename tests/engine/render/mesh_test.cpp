/*
 * Checks the shapes of the built-in meshes, the rebuilding of a mesh at run time and the life of a
 * one-shot particle effect. The first test reads primitives directly and needs no scene object;
 * the other two go through components on game objects. The particle test depends on ticks of a
 * fixed length, since its expectations follow from adding up durations.
 */
#include <gtest/gtest.h>

#include "engine/render/effects.h"
#include "engine/render/renderer.h"
#include "tests/support/world_fixture.h"

namespace stash::testing {
namespace {

using engine::Mesh;
using engine::PrimitiveType;
using engine::Vector3;

class MeshTest : public WorldTest {};

TEST_F(MeshTest, PrimitivesHaveTheirSizesAndSoundTriangles) {
    struct Case {
        PrimitiveType type;
        Vector3 size;
    };
    // A plane is flat in y and a quad is flat in z, so each has one size of exactly zero; capsules
    // and cylinders are twice as high as they are wide.
    const std::vector<Case> cases = {
        {PrimitiveType::Cube, {1, 1, 1}},    {PrimitiveType::Sphere, {1, 1, 1}},
        {PrimitiveType::Capsule, {1, 2, 1}}, {PrimitiveType::Cylinder, {1, 2, 1}},
        {PrimitiveType::Plane, {10, 0, 10}}, {PrimitiveType::Quad, {1, 1, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(engine::EnumToString(c.type));
        auto mesh = Mesh::CreatePrimitive(c.type);
        const Vector3 size = mesh->bounds().size();
        EXPECT_NEAR(size.x, c.size.x, 1e-4f);
        EXPECT_NEAR(size.y, c.size.y, 1e-4f);
        EXPECT_NEAR(size.z, c.size.z, 1e-4f);
        EXPECT_EQ(mesh->bounds().center, Vector3(0.0f));
        ASSERT_EQ(mesh->triangles().size() % 3, 0u);
        EXPECT_EQ(mesh->normals().size(), mesh->vertices().size());
        EXPECT_EQ(mesh->uv().size(), mesh->vertices().size());
        // Triangles wind so that their normals agree with the vertex normals.
        for (size_t i = 0; i < mesh->triangles().size(); i += 3) {
            const auto& v = mesh->vertices();
            const int a = mesh->triangles()[i], b = mesh->triangles()[i + 1], t = mesh->triangles()[i + 2];
            // The cross product of two edges points to the side given by the order of the indices,
            // so a triangle wound the wrong way yields a negative dot product with its vertex
            // normal.
            const Vector3 face = engine::Cross(v[size_t(b)] - v[size_t(a)], v[size_t(t)] - v[size_t(a)]);
            // A triangle squeezed to a line or a point has almost no area and so no usable
            // direction; its winding cannot be judged.
            if (engine::SqrMagnitude(face) < 1e-10f) continue;
            EXPECT_GT(engine::Dot(face, mesh->normals()[size_t(a)]), 0.0f) << "triangle " << i / 3;
        }
    }
}

TEST_F(MeshTest, ADynamicMeshIsRebuiltAndCheckedAndARendererBoundsFollowItsNode) {
    auto& o = engine::CreatePrimitive(PrimitiveType::Cube);
    o.transform().setPosition({5, 0, 0});
    o.transform().setLocalScale({2, 1, 1});
    auto* renderer = o.GetComponent<engine::Renderer>();
    // Renderer bounds are in world space: the unit cube scaled by 2 in x is 2 wide, and its centre
    // moves to x = 5 with the object.
    EXPECT_NEAR(renderer->bounds().size().x, 2.0f, 1e-5f);
    EXPECT_NEAR(renderer->bounds().center.x, 5.0f, 1e-5f);

    auto mesh = o.GetComponent<engine::MeshFilter>()->mesh();
    mesh->MarkDynamic();
    // Each round builds a fan around vertex 0. For frame = 2 there are 4 vertices and the
    // triangles (0, 1, 2) and (0, 2, 3), which makes 6 indices.
    for (int frame = 1; frame <= 3; ++frame) {
        const auto version = mesh->version();
        mesh->Clear();
        std::vector<Vector3> fan = {{0, 0, 0}};
        for (int i = 0; i <= frame; ++i) fan.push_back({float(i), 0, 1});
        std::vector<int> triangles;
        for (int i = 1; i <= frame; ++i) triangles.insert(triangles.end(), {0, i, i + 1});
        // Vertices go in before triangles because indices are checked against the vertices present
        // at that moment.
        mesh->SetVertices(fan);
        mesh->SetTriangles(triangles);
        EXPECT_GT(mesh->version(), version);
        EXPECT_EQ(mesh->triangles().size(), size_t(frame) * 3);
    }
    // The last round left 5 vertices, so index 99 is out of range; two indices do not make a whole
    // triangle and raise a different exception.
    EXPECT_THROW(mesh->SetTriangles({0, 1, 99}), std::out_of_range);
    EXPECT_THROW(mesh->SetTriangles({0, 1}), std::invalid_argument);
    EXPECT_EQ(Mesh::CreatePrimitive(PrimitiveType::Cube)->vertexCount(), 24)
        << "the shared cube is untouched";
}

TEST_F(MeshTest, AParticleEffectPlaysForItsDurationAndItsStopActionRuns) {
    struct Case {
        const char* name;
        engine::ParticleSystemStopAction action;
        bool activeAfter;
        bool aliveAfter;
    };
    const std::vector<Case> cases = {
        {"disable", engine::ParticleSystemStopAction::Disable, false, true},
        {"destroy", engine::ParticleSystemStopAction::Destroy, false, false},
        {"none", engine::ParticleSystemStopAction::None, true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto& o = Make("Splash");
        // The object is inactive while it is set up, so the effect starts with all its settings in
        // place and not with the defaults.
        o.SetActive(false);
        auto& p = o.AddComponent<engine::ParticleSystem>();
        p.loop = false;
        p.duration = 1.0f;
        p.startLifetime = 0.5f;
        p.stopAction = c.action;
        engine::Ref<engine::GameObject> ref(o);
        o.SetActive(true);  // plays on awake
        EXPECT_TRUE(p.IsPlaying());
        // After 1.2 s emission has ended at 1.0 s, but a particle born just before that lives
        // until nearly 1.5 s.
        Tick(12, 0.1f);
        EXPECT_TRUE(p.IsAlive()) << "its last particles live on";
        EXPECT_FALSE(p.IsEmitting());
        // At 1.6 s the last particle is gone too, and only then does the stop action run.
        Tick(4, 0.1f);
        EXPECT_EQ(bool(ref), c.aliveAfter);
        // After the destroy case o and p refer to a destroyed object, so they are read only while
        // the Ref still holds.
        if (ref) {
            EXPECT_EQ(o.activeSelf(), c.activeAfter);
            EXPECT_TRUE(p.IsStopped());
        }
    }
}

}  // namespace
}  // namespace stash::testing
