/*
 * Checks transform arithmetic and hierarchy rules against values small enough to work out by hand.
 * Poses are set through one space, local or world, and read back through the other, with a
 * tolerance of 1e-4 because rotations go through floating point. Later expectations in a test
 * depend on the pose or child order that earlier lines left behind. Rotations follow one
 * convention throughout: +90 degrees about y takes +z to +x, and +90 about z takes +x to +y.
 */
#include <gtest/gtest.h>

#include "engine/math/math.h"
#include "engine/scene/game_object.h"
#include "tests/support/near.h"
#include "tests/support/world_fixture.h"

namespace stash::testing {
namespace {

using engine::GameObject;
using engine::Vector3;

class TransformTest : public WorldTest {};

TEST_F(TransformTest, WorldAndLocalPosesThroughAParentChain) {
    auto& parent = GameObject::Create("Parent");
    auto& child = GameObject::Create("Child", parent.transform());
    auto& p = parent.transform();
    auto& c = child.transform();
    p.setPosition({10, 0, 0});
    p.setRotation(engine::Euler(0, 90, 0));  // forward turns to +x
    p.setLocalScale({2, 2, 2});
    c.setLocalPosition({0, 0, 1});
    // Scale applies first, then rotation, then translation: (0,0,1) becomes (0,0,2), turns to
    // (2,0,0), and adding the parent's (10,0,0) gives (12,0,0).
    ExpectNear(c.position(), {12, 0, 0}, 1e-4f);
    ExpectNear(c.forward(), {1, 0, 0}, 1e-4f);
    ExpectNear(p.InverseTransformPoint(c.position()), {0, 0, 1}, 1e-4f);
    // A direction is only rotated and keeps its length, while a vector is scaled too, hence 1 here
    // and 2 on the next line.
    ExpectNear(p.TransformDirection({0, 0, 1}), {1, 0, 0}, 1e-4f);
    ExpectNear(p.TransformVector({0, 0, 1}), {2, 0, 0}, 1e-4f);

    c.setPosition({0, 5, 0});
    ExpectNear(c.position(), {0, 5, 0}, 1e-4f);
    ExpectNear(c.lossyScale(), {2, 2, 2}, 1e-4f);
}

TEST_F(TransformTest, InverseTransformVectorUndoesRotationAndScaleButNotTranslation) {
    auto& parent = GameObject::Create("Parent");
    auto& child = GameObject::Create("Child", parent.transform());
    parent.transform().setPosition({10, -4, 3});
    parent.transform().setRotation(engine::Euler(0, 0, 90));  // +x turns to +y
    parent.transform().setLocalScale({2, 4, 1});
    auto& c = child.transform();
    c.setLocalPosition({7, 7, 7});
    c.setLocalRotation(engine::Euler(0, 90, 0));
    c.setLocalScale({0.5f, 1, 1});
    // The steps are undone in reverse: turning (0,2,0) back by 90 degrees gives (2,0,0), and
    // dividing x by 2 gives 1. Below, (-4,0,0) turns back to (0,4,0), and y divided by 4 gives 1.
    // The unequal scales expose a division done before the rotation.
    ExpectNear(parent.transform().InverseTransformVector({0, 2, 0}), {1, 0, 0}, 1e-4f);
    ExpectNear(parent.transform().InverseTransformVector({-4, 0, 0}), {0, 1, 0}, 1e-4f);
    const Vector3 v(0.3f, -1.2f, 2.5f);
    // The child adds its own rotation and scale, so both levels must be undone in the right order.
    // Checking both directions shows that each call inverts the other.
    ExpectNear(c.InverseTransformVector(c.TransformVector(v)), v, 1e-4f);
    ExpectNear(c.TransformVector(c.InverseTransformVector(v)), v, 1e-4f);
}

TEST_F(TransformTest, SetParentKeepsOrReplacesTheWorldPose) {
    auto& a = GameObject::Create("A");
    auto& b = GameObject::Create("B");
    a.transform().setPosition({1, 2, 3});
    b.transform().setPosition({5, 0, 0});
    b.transform().setRotation(engine::Euler(0, 180, 0));

    // Keeping the world pose means new local values: the offset from b is (-4,2,3), which b's half
    // turn about y makes (4,2,-3) locally.
    a.transform().SetParent(&b.transform(), true);
    ExpectNear(a.transform().position(), {1, 2, 3}, 1e-4f);
    EXPECT_EQ(a.transform().parent(), &b.transform());
    EXPECT_TRUE(a.transform().IsChildOf(b.transform()));
    EXPECT_EQ(&a.transform().root(), &b.transform());

    a.transform().SetParent(nullptr, false);
    // Without a parent, local and world position are the same thing.
    ExpectNear(a.transform().position(), a.transform().localPosition(), 1e-4f);
    // A transform as its own parent would make a loop that a walk up to the root could not leave.
    EXPECT_THROW(b.transform().SetParent(&b.transform()), std::invalid_argument);
}

TEST_F(TransformTest, RotateTranslateAndSiblingOrder) {
    auto& o = GameObject::Create("O");
    auto& t = o.transform();
    t.Rotate({0, 90, 0});
    t.Translate({0, 0, 2});  // in its own space: along its forward, now +x
    ExpectNear(t.position(), {2, 0, 0}, 1e-4f);
    // This moves the position around the origin: a quarter turn about y takes +x to -z, so (2,0,0)
    // becomes (0,0,-2). From there the origin lies towards +z, which LookAt must then face.
    t.RotateAround({0, 0, 0}, {0, 1, 0}, 90);
    ExpectNear(t.position(), {0, 0, -2}, 1e-4f);
    t.LookAt(Vector3{0, 0, 0});
    ExpectNear(t.forward(), {0, 0, 1}, 1e-4f);

    auto& parent = GameObject::Create("Parent");
    auto& x = GameObject::Create("X", parent.transform());
    auto& y = GameObject::Create("Y", parent.transform());
    auto& z = GameObject::Create("Z", parent.transform());
    // The order goes from X, Y, Z to Z, X, Y, which puts Y at index 2. Moving X to index 2 then
    // gives Z, Y, X.
    z.transform().SetAsFirstSibling();
    EXPECT_EQ(&parent.transform().GetChild(0), &z.transform());
    EXPECT_EQ(y.transform().GetSiblingIndex(), 2);
    x.transform().SetSiblingIndex(2);
    EXPECT_EQ(&parent.transform().GetChild(2), &x.transform());
    EXPECT_EQ(parent.transform().Find("Y"), &y.transform());
    EXPECT_THROW(parent.transform().GetChild(3), std::out_of_range);
}

TEST_F(TransformTest, ReparentingUnderAnInactiveParentDeactivates) {
    auto& hidden = GameObject::Create("Hidden");
    hidden.SetActive(false);
    auto& o = GameObject::Create("O");
    o.transform().SetParent(&hidden.transform());
    // The object's own flag is untouched; only the state derived from its ancestors changes, which
    // is why detaching it makes it active again.
    EXPECT_TRUE(o.activeSelf());
    EXPECT_FALSE(o.activeInHierarchy());
    o.transform().SetParent(nullptr);
    EXPECT_TRUE(o.activeInHierarchy());
}

}  // namespace
}  // namespace stash::testing
