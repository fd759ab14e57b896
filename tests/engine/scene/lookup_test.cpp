/*
 * Checks which component or object a search returns when several qualify. Tests build a small
 * hierarchy in the fixture's world, keep references to what they added and compare addresses, so a
 * hit on the wrong instance fails even if its type fits. Steps within a test build on each other:
 * a component disabled or hidden early stays so for the later searches.
 */
#include <gtest/gtest.h>

#include "engine/scene/scene.h"
#include "recorder.h"
#include "tests/support/world_fixture.h"

namespace stash::testing {
namespace {

using engine::GameObject;

// A Derived is also a Base, so a search for Base can hit either; Other shares only Behaviour with
// them and serves as the type that must not match.
struct Base : engine::Behaviour {};
struct Derived : Base {};
struct Other : engine::Behaviour {};

class LookupTest : public WorldTest {};

TEST_F(LookupTest, FindObjectOfTypeFollowsSceneThenHierarchyOrderAndMatchesDerived) {
    auto& a = GameObject::Create("A");
    auto& a1 = GameObject::Create("A1", a.transform());
    auto& b = GameObject::Create("B");
    auto& derivedInChild = a1.AddComponent<Derived>();
    auto& baseOnB = b.AddComponent<Base>();
    EXPECT_EQ(engine::FindObjectOfType<Base>(), &derivedInChild) << "A's child comes before the next root";
    EXPECT_EQ(engine::FindObjectsOfType<Base>(), (std::vector<Base*>{&derivedInChild, &baseOnB}));
    EXPECT_EQ(engine::FindObjectOfType<Other>(), nullptr);

    // A disabled behaviour is still found; an inactive object is not (unless asked).
    derivedInChild.setEnabled(false);
    EXPECT_EQ(engine::FindObjectOfType<Base>(), &derivedInChild);
    // Deactivating the root is enough, because derivedInChild sits on A1 below it. Passing true
    // finds it again although it is also still disabled.
    a.SetActive(false);
    EXPECT_EQ(engine::FindObjectOfType<Base>(), &baseOnB);
    EXPECT_EQ(engine::FindObjectOfType<Base>(true), &derivedInChild);

    // One being destroyed is not found.
    engine::Destroy(baseOnB);
    // No Tick runs after Destroy, so the component drops out of searches at the call itself. The
    // result is null only because derivedInChild is still hidden under the inactive A.
    EXPECT_EQ(engine::FindObjectOfType<Base>(), nullptr);

    // Survivors are found like any other.
    auto& keep = GameObject::Create("Keep");
    auto& kept = keep.AddComponent<Other>();
    engine::SceneManager::DontDestroyOnLoad(keep);
    engine::SceneManager::CreateScene("fresh");
    EXPECT_EQ(engine::FindObjectOfType<Other>(), &kept);
}

TEST_F(LookupTest, ComponentLookupsInChildrenAndParents) {
    auto& root = GameObject::Create("Root");
    auto& mid = GameObject::Create("Mid", root.transform());
    auto& leaf = GameObject::Create("Leaf", mid.transform());
    auto& onRoot = root.AddComponent<Base>();
    auto& onLeaf = leaf.AddComponent<Derived>();
    EXPECT_EQ(leaf.GetComponentInParent<Base>(), &onLeaf) << "itself first";
    EXPECT_EQ(mid.GetComponentInParent<Base>(), &onRoot);
    EXPECT_EQ(mid.GetComponentInChildren<Derived>(), &onLeaf);
    EXPECT_EQ(root.GetComponentsInChildren<Base>(), (std::vector<Base*>{&onRoot, &onLeaf}));
    leaf.SetActive(false);
    EXPECT_EQ(mid.GetComponentInChildren<Derived>(), nullptr);
    EXPECT_EQ(mid.GetComponentInChildren<Derived>(true), &onLeaf);
    EXPECT_EQ(GameObject::Find("Mid"), &mid);
    root.setTag("Player");
    EXPECT_EQ(GameObject::FindWithTag("Player"), &root);
}

}  // namespace
}  // namespace stash::testing
