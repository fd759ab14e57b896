#include "game/run/npc.h"

#include <gtest/gtest.h>

#include <set>

#include "engine/scene/game_object.h"
#include "tests/support/world_fixture.h"

namespace game {
namespace {

class NPCTest : public stash::testing::WorldTest {
  public:
    void SetUp() override {
        WorldTest::SetUp();
        auto& o = Make("Runner");
        racer = &o.AddComponent<CharacterControllerMax>();
        racer->setCanMove(true);
        npc = &o.AddComponent<NPC>();
    }
    ChooseWay& Way(float x, float z) {
        auto& o = Make("Way " + std::to_string(x) + "," + std::to_string(z));
        o.transform().setPosition({x, 0, z});
        return o.AddComponent<ChooseWay>();
    }
    CharacterControllerMax* racer = nullptr;
    NPC* npc = nullptr;
};

TEST_F(NPCTest, WithoutMarkersItStandsStill) {
    Tick(5);
    EXPECT_EQ(npc->move(), engine::Vector2(0, 0));
    EXPECT_EQ(npc->target(), &npc->transform());
    EXPECT_EQ(npc->controller.get(), racer) << "the controller beside it";
}

// It runs straight at a marker drawn each frame among the three nearest of the first row ahead.
TEST_F(NPCTest, ItRunsAtOneOfTheNearestMarkersOfTheRowAhead) {
    std::set<const engine::Transform*> nearest, others;
    for (float x : {-3.f, -1.5f, 0.f, 1.5f, 3.f}) {
        auto& w = Way(x, 2);
        (std::abs(x) <= 1.5f ? nearest : others).insert(&w.transform());
    }
    others.insert(&Way(0, 6).transform());     // a row further on
    others.insert(&Way(0, 0.4f).transform());  // not ahead by half a unit
    std::set<const engine::Transform*> chosen;
    npc->forceJump = true;
    Tick();
    EXPECT_FALSE(npc->forceJump) << "requests last one frame";
    // Without a graph no path is complete: it chooses once per repath, about twice a second.
    for (int frame = 0; frame < 400; ++frame) {
        const engine::Transform* target = npc->target();  // what this frame steers at
        Tick();
        chosen.insert(npc->target());
        ASSERT_TRUE(nearest.count(npc->target())) << "frame " << frame;
        const engine::Vector3 to = target->position() - npc->transform().position();
        EXPECT_NEAR(npc->move().x, to.x / engine::Magnitude(to), 1e-4f);
        EXPECT_NEAR(npc->move().y, to.z / engine::Magnitude(to), 1e-4f);
    }
    EXPECT_LE(npc->choices(), npc->routineRepaths());
    EXPECT_GE(npc->choices(), 10);
    EXPECT_EQ(chosen, nearest);
}

}  // namespace
}  // namespace game
