/*
 * Walks kinematic boxes onto a trigger pad and checks whom the trap catches, how it turns and
 * whether it stays armed. MakeTrap builds the pad and counts its catches, MakeWalker builds a box
 * with or without a Character, and Walk shifts the walkers before each tick so that the physics
 * step sees the new overlap. A catch shows up in three places: the counter, the figure's
 * knocked-down state and the trap's own rotation and enabled flag. The counter belongs to the
 * fixture and not to a trap, so tests that build several traps reset it for each.
 */
#include "game/world/props/trap.h"

#include <gtest/gtest.h>

#include <vector>

#include "engine/anim/animator.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigidbody.h"
#include "game/world/character/character.h"
#include "game/world/holding/holder.h"
#include "tests/game/world/character/figure_controller.h"
#include "tests/support/world_fixture.h"

namespace game {
namespace {

using engine::GameObject;
using engine::Vector3;

// Layers are bit positions, not masks: the trap's mask is 1 << 8, which leaves out layer 9.
constexpr int kFigureLayer = 8;
constexpr int kOtherLayer = 9;

struct Walker {
    GameObject* object = nullptr;
    Character* character = nullptr;  // null for a plain box
    Vector3 step{0, 0, 0};
};

// A trap pad at the origin and figures (kinematic boxes) that walk onto it frame by frame.
class TrapTest : public stash::testing::WorldTest {
  protected:
    Trap& MakeTrap() {
        GameObject& o = Make("Trap");
        // Turned by 30 degrees, so that both a kept rotation and a turn toward a figure's path can
        // be told from the default.
        o.transform().setRotation(engine::Euler(0, 30, 0));
        auto& box = o.AddComponent<engine::BoxCollider>();
        box.setSize({1, 0.4f, 1});
        box.setIsTrigger(true);
        auto& t = o.AddComponent<Trap>();
        t.layerMask = 1 << kFigureLayer;
        t.onCatch.AddListener([this] { ++catches; });
        return t;
    }

    Walker MakeWalker(const Vector3& from, const Vector3& step, int layer = kFigureLayer,
                      bool character = true) {
        GameObject& root = Make("Figure");
        root.setLayer(layer);
        root.transform().setPosition(from);
        root.AddComponent<engine::BoxCollider>().setSize({0.5f, 1, 0.5f});
        root.AddComponent<engine::Rigidbody>().setIsKinematic(true);
        Walker w{&root, nullptr, step};
        if (character) {
            GameObject& body = Make("Body");
            body.transform().SetParent(&root.transform(), false);
            body.AddComponent<engine::Animator>().setRuntimeAnimatorController(FigureController(1.2f));
            GameObject& hand = Make("Hand");
            hand.transform().SetParent(&root.transform(), false);
            auto& holder = hand.AddComponent<Holder>();
            // The Character is added once the Animator and the Holder exist below the root, so a
            // search of the children made while it is being added would find them.
            w.character = &root.AddComponent<Character>();
            holder.character = w.character;
        }
        return w;
    }

    // Moves every walker by its step each frame.
    void Walk(std::vector<Walker>& walkers, int frames) {
        for (int i = 0; i < frames; ++i) {
            for (auto& w : walkers)
                w.object->transform().setPosition(w.object->transform().position() + w.step);
            Tick();
        }
    }

    int catches = 0;
};

TEST_F(TrapTest, WhoIsCaughtAndHow) {
    struct Case {
        const char* what;
        int layer;
        bool character;
        bool knockedDownBefore;
        bool fall;
        Vector3 step;
        bool caught;
    };
    const Case cases[] = {
        {"a figure of another layer", kOtherLayer, true, false, true, {0.1f, 0, 0}, false},
        {"a box without a figure", kFigureLayer, false, false, true, {0.1f, 0, 0}, false},
        {"a figure already down", kFigureLayer, true, true, true, {0.1f, 0, 0}, false},
        {"a figure walking in, falling", kFigureLayer, true, false, true, {0.1f, 0, 0}, true},
        {"a figure walking in, stumbling", kFigureLayer, true, false, false, {0, 0, -0.1f}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        catches = 0;
        Trap& trap = MakeTrap();
        trap.isCharacterFall = c.fall;
        // The start lies 20 steps or 2 units before the centre. The turned pad reaches about 0.68
        // along the path and the figure 0.25, so they meet after about 11 of the 25 steps, and the
        // walk ends 0.5 past the centre.
        const Vector3 from = Vector3(0, 0.5f, 0) - c.step * 20.0f;
        std::vector<Walker> walkers{MakeWalker(from, c.step, c.layer, c.character)};
        Tick();
        // The figure is knocked down after its first tick and before it reaches the pad, so the
        // trap meets it already down.
        if (c.knockedDownBefore) walkers[0].character->Hit(true);
        Walk(walkers, 25);
        EXPECT_EQ(catches, c.caught ? 1 : 0);
        // A catch switches the trap off here because disactivateAfterWork keeps its default.
        EXPECT_EQ(trap.enabled(), !c.caught) << "a miss leaves it armed";
        if (c.caught) {
            Character& f = *walkers[0].character;
            EXPECT_TRUE(f.IsKnockDown());
            // Both kinds of hit count as knocked down, so IsKnockDown cannot tell them apart. Only
            // the fall takes away the permission to move.
            EXPECT_EQ(f.IsCanMove().IsAllow(), !c.fall) << "the fall flag reached the hit";
            const Vector3 facing = trap.transform().forward();
            const Vector3 heading = engine::Normalized(c.step);
            EXPECT_NEAR(engine::Dot(facing, heading), 1, 1e-4f) << "turned the way the figure went";
        } else {
            EXPECT_NEAR(engine::Angle(trap.transform().rotation(), engine::Euler(0, 30, 0)), 0, 1e-3f);
        }
        // Trap and figure are removed before the next row, as both would otherwise still stand at
        // the same spot and take part in its catch.
        engine::DestroyImmediate(trap.gameObject());
        engine::DestroyImmediate(*walkers[0].object);
        Tick();
    }
}

TEST_F(TrapTest, AFigurePlacedOntoItKeepsTheTrapsRotation) {
    Trap& trap = MakeTrap();
    std::vector<Walker> walkers{MakeWalker({-3, 0.5f, 0}, {0, 0, 0})};
    Tick(3);
    // The figure gets there in a single jump and then stands still, in contrast to the steady walk
    // of the other tests. It is caught all the same, but the trap does not turn.
    walkers[0].object->transform().setPosition({0, 0.5f, 0});
    Tick(2);
    EXPECT_EQ(catches, 1);
    EXPECT_TRUE(walkers[0].character->IsKnockDown());
    EXPECT_NEAR(engine::Angle(trap.transform().rotation(), engine::Euler(0, 30, 0)), 0, 1e-3f);
}

TEST_F(TrapTest, SwitchingOffAfterACatchDecidesTheNextFigure) {
    for (const bool switchOff : {true, false}) {
        SCOPED_TRACE(switchOff);
        catches = 0;
        Trap& trap = MakeTrap();
        trap.disactivateAfterWork = switchOff;
        std::vector<Walker> first{MakeWalker({-2, 0.5f, 0}, {0.1f, 0, 0})};
        Walk(first, 25);
        ASSERT_EQ(catches, 1);
        EXPECT_EQ(trap.enabled(), !switchOff);
        std::vector<Walker> second{MakeWalker({0, 0.5f, -2}, {0, 0, 0.1f})};
        Walk(second, 25);
        // The first figure stops at x = 0.5, still on the pad. A count of exactly 2 therefore also
        // shows that a figure left lying there is not caught again.
        EXPECT_EQ(catches, switchOff ? 1 : 2);
        EXPECT_EQ(second[0].character->IsKnockDown(), !switchOff);
        engine::DestroyImmediate(trap.gameObject());
        engine::DestroyImmediate(*first[0].object);
        engine::DestroyImmediate(*second[0].object);
        Tick();
    }
}

TEST_F(TrapTest, TwoFiguresInOneStepOnlyTheFirstIsCaught) {
    MakeTrap();
    std::vector<Walker> walkers{MakeWalker({-2, 0.5f, 0.2f}, {0.1f, 0, 0}),
                                MakeWalker({-2, 0.5f, -0.2f}, {0.1f, 0, 0})};
    Walk(walkers, 25);
    EXPECT_EQ(catches, 1);
    // Which of the two is caught is left open. The two flags differ only if exactly one figure is
    // down.
    EXPECT_NE(walkers[0].character->IsKnockDown(), walkers[1].character->IsKnockDown());
}

}  // namespace
}  // namespace game
