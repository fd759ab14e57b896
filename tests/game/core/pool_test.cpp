/*
 * Pins down the order in which an object pool hands out its elements, when it grows and which
 * elements it regards as free. A pool gets a template and a start size, and fills its list with
 * inactive elements when it is created, either by CreatePool or by the first Get. Get returns an
 * element without activating it, so a caller marks it as in use by activating its own game object
 * and frees it by deactivating that object. The tests identify elements by their place in the
 * pool's list, which also shows where the search stopped.
 */
#include "game/core/pool.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "engine/data/registry.h"
#include "tests/support/world_fixture.h"

namespace game {

// A pooled element type of the tests' own.
class Pellet : public engine::Behaviour {};
ENGINE_REGISTER(Pellet) {}

namespace {

using Pellets = Pool<Pellet>;

class PoolTest : public stash::testing::WorldTest {
  public:
    Pellet& Template() {
        engine::GameObject& o = Make("Pellet");
        return o.AddComponent<Pellet>();
    }
    // Compares addresses, so it finds this very element and not an equal one; -1 means the pool
    // doesn't list it.
    static int IndexOf(const Pellets& pool, const Pellet& p) {
        const auto& list = pool.PooledObjects();
        for (size_t i = 0; i < list.size(); ++i)
            if (list[i].get() == &p) return static_cast<int>(i);
        return -1;
    }
    static void SetActive(Pellets& pool, std::initializer_list<int> indices, bool active) {
        for (int i : indices) pool.PooledObjects()[size_t(i)]->gameObject().SetActive(active);
    }
};

TEST_F(PoolTest, GetHandsOutInListOrderAndGrowsByOneWhenEveryElementIsInUse) {
    struct Case {
        const char* name;
        int startSize;
        // Prepares a created pool; `then` runs after each Get with the element returned.
        std::function<void(Pellets&)> prepare;
        int expectedIndex;      // of the element Get returns
        int expectedPoolIndex;  // afterwards
        int expectedCount;      // elements afterwards
    };
    // A Get that finds a free element leaves PoolIndex one past it, while a Get that has to grow
    // leaves it at 0. With start size -3 the list begins empty, so the Get adds element 0, the
    // count becomes 1 and PoolIndex stays 0.
    const std::vector<Case> cases = {
        {"a fresh pool makes ten and hands out the first", 10, [](Pellets&) {}, 0, 1, 10},
        {"the second Get, the first in use, hands out the second", 10,
         [](Pellets& p) { p.Get().gameObject().SetActive(true); }, 1, 2, 10},
        {"all ten in use: an eleventh, and the search restarts at 0", 10,
         [](Pellets& p) {
             for (int i = 0; i < 10; ++i) p.Get().gameObject().SetActive(true);
         },
         10, 0, 11},
        {"then the first freed is the one handed out", 10,
         [](Pellets& p) {
             // The eleventh Get grows the list and sets PoolIndex to 0, so the next search meets
             // the freed element 0 at once and ends with PoolIndex 1.
             for (int i = 0; i < 11; ++i) p.Get().gameObject().SetActive(true);
             p.PooledObjects()[0]->gameObject().SetActive(false);
         },
         0, 1, 11},
        {"after element 3, only element 1 free: the scan wraps round to it", 10,
         [](Pellets& p) {
             for (int i = 0; i < 4; ++i) p.Get().gameObject().SetActive(true);  // PoolIndex 4
             // The search from 4 finds 4 to 9 in use, wraps to 0, which is in use too, and stops
             // at 1, leaving PoolIndex 2.
             SetActive(p, {4, 5, 6, 7, 8, 9}, true);
             p.PooledObjects()[1]->gameObject().SetActive(false);
         },
         1, 2, 10},
        {"start size 0 grows one at a time, only when all are in use", 0,
         [](Pellets& p) {
             p.Get().gameObject().SetActive(true);
             // Growing left PoolIndex at 0, so the tested Get passes the used element 0 and
             // returns this one again instead of adding a third.
             p.Get();  // the second, left free
         },
         1, 2, 2},
        {"a negative start size counts as 0", -3, [](Pellets&) {}, 0, 0, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Pellets pool;
        pool.pooledObject = &Template();
        pool.startPoolSize = c.startSize;
        // CreatePool is not called here: where the preparation does nothing, the Get below has to
        // create the pool itself.
        c.prepare(pool);
        Pellet& got = pool.Get();
        EXPECT_EQ(IndexOf(pool, got), c.expectedIndex);
        EXPECT_FALSE(got.gameObject().activeSelf()) << "handed out still inactive";
        EXPECT_EQ(pool.PoolIndex(), c.expectedPoolIndex);
        EXPECT_EQ(static_cast<int>(pool.PooledObjects().size()), c.expectedCount);
        EXPECT_TRUE(pool.IsCreated());
    }
}

TEST_F(PoolTest, CreatePoolRunsOnceAndNeedsATemplate) {
    Pellets empty;
    empty.CreatePool();
    EXPECT_FALSE(empty.IsCreated());

    Pellets pool;
    pool.pooledObject = &Template();
    pool.startPoolSize = 3;
    pool.CreatePool();
    // The second call must add nothing, so the count stays 3 rather than becoming 6.
    pool.CreatePool();
    EXPECT_TRUE(pool.IsCreated());
    EXPECT_EQ(pool.PooledObjects().size(), 3u);
    for (const auto& p : pool.PooledObjects()) EXPECT_FALSE(p->gameObject().activeSelf());

    Pellets none;
    none.startPoolSize = 0;
    none.CreatePool();
    EXPECT_FALSE(none.IsCreated()) << "created only once a template is found";
}

TEST_F(PoolTest, FreeIsTheElementsOwnFlagWhateverItsParents) {
    engine::GameObject& parent = Make("Parent");
    Pellets pool;
    pool.pooledObject = &Template();
    pool.objectsParent = &parent.transform();
    pool.startPoolSize = 2;
    pool.CreatePool();
    for (const auto& p : pool.PooledObjects()) EXPECT_EQ(p->transform().parent(), &parent.transform());
    parent.SetActive(false);
    pool.PooledObjects()[0]->gameObject().SetActive(true);  // in use, though its parent is off
    EXPECT_EQ(IndexOf(pool, pool.Get()), 1) << "own flag off under an inactive parent: free";
}

TEST_F(PoolTest, AnElementDestroyedFromOutsideStaysListedButIsNeverHandedOut) {
    Pellets pool;
    pool.pooledObject = &Template();
    pool.startPoolSize = 2;
    pool.CreatePool();
    // The slot of the destroyed element stays in the list, so the other indices don't shift: the
    // survivor is still 1 and the element added by growth becomes 2.
    engine::DestroyImmediate(pool.PooledObjects()[0]->gameObject());
    Pellet& first = pool.Get();
    EXPECT_EQ(IndexOf(pool, first), 1);
    first.gameObject().SetActive(true);
    Pellet& grown = pool.Get();
    EXPECT_EQ(IndexOf(pool, grown), 2);
    EXPECT_EQ(pool.PooledObjects().size(), 3u);
    EXPECT_FALSE(pool.PooledObjects()[0]) << "still listed, reading as empty";
}

TEST_F(PoolTest, GetWithoutATemplateThrowsNamingTheOwnerAndChangesNothing) {
    Pellets pool;
    engine::GameObject& owner = Make("Turret");
    pool.SetOwner(owner);
    // Catches by hand rather than with EXPECT_THROW, because the message has to be checked for the
    // owner's name as well.
    try {
        pool.Get();
        FAIL() << "no error";
    } catch (const std::logic_error& e) {
        EXPECT_NE(std::string(e.what()).find("Turret"), std::string::npos) << e.what();
    }
    EXPECT_TRUE(pool.PooledObjects().empty());
    EXPECT_FALSE(pool.IsCreated());
    EXPECT_EQ(pool.PoolIndex(), 0);
}

}  // namespace
}  // namespace game
