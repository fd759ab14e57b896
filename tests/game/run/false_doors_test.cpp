/*
 * Tests rows of doors of which a set number are real, the revealing of a door by a racer, and a
 * runner's choice among the doors. The fixture assembles doors, levels, racers and a path probe
 * from bare components and keeps the doors in creation order, so rows and expected choices refer
 * to them by index. Doors must therefore exist before a row names them, and a level gets its rows
 * before it is activated. The path tests bake the graph first and add the doors afterwards, so
 * that only a revealed door's obstacle can close a way.
 */
#include "game/run/false_doors.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "engine/nav/nav_obstacle.h"
#include "game/core/path_probe.h"
#include "game/run/npc_false_doors.h"
#include "tests/engine/nav/nav_fixture.h"

namespace game {
namespace {

using engine::Vector3;

// The doors list holds plain pointers to components living in the world, so a test that replaces
// the world must clear the list too.
class FalseDoorsTest : public stash::testing::NavTest {
  public:
    // A door facing +z with one piece on a body (asleep until hit) carrying a disabled obstacle.
    FalseDoor& Door(const Vector3& at) {
        auto& o = Make("Door " + std::to_string(doors.size()));
        o.transform().setPosition(at);
        auto& door = o.AddComponent<FalseDoor>();
        auto& piece = Make("Piece");
        // Raised by half its height of 2, so the piece spans y 0 to 2 and stands on the floor.
        piece.transform().setPosition(at + Vector3(0, 1, -1));
        piece.AddComponent<engine::BoxCollider>().setSize({1.5f, 2, 0.3f});
        auto& body = piece.AddComponent<engine::Rigidbody>();
        // A real door's piece is on a body free to move; with gravity on it could shift before
        // anything hit it.
        body.setUseGravity(false);
        auto& obstacle = piece.AddComponent<engine::NavObstacle>();
        obstacle.size = {1.5f, 2, 0.3f};
        obstacle.setEnabled(false);
        door.rbs.emplace_back(&body);
        doors.push_back(&door);
        return door;
    }
    // The level is made inactive and woken with its rows, as a loaded one is.
    FalseDoorsLevel& Level(std::vector<DoorsSettings> rows) {
        auto& o = Make("Level");
        o.SetActive(false);
        auto& level = o.AddComponent<FalseDoorsLevel>();
        level.settings = std::move(rows);
        o.SetActive(true);
        return level;
    }
    // Lists doors from..from+count-1, which must already have been made: Row(2, 0, 4) asks for two
    // real ones among doors 0 to 3.
    DoorsSettings Row(int numTrue, size_t from, size_t count) {
        DoorsSettings row;
        row.numTrue = numTrue;
        for (size_t i = from; i < from + count; ++i) row.doors.emplace_back(doors[i]);
        return row;
    }
    // Returns the collider because that is what a door's OnEnter takes. The body is kinematic, so
    // the racer stays where the test puts it.
    engine::Collider& RacerCollider(const Vector3& at) {
        auto& o = Make("Racer");
        o.transform().setPosition(at);
        auto& body = o.AddComponent<engine::Rigidbody>();
        body.setIsKinematic(true);
        o.AddComponent<CharacterControllerMax>().setCanMove(true);
        return o.AddComponent<engine::CapsuleCollider>();
    }
    NPCFalseDoors& Runner(const Vector3& at) {
        auto& c = RacerCollider(at);
        return c.gameObject().AddComponent<NPCFalseDoors>();
    }
    void Probe() {
        auto& p = Make("PathProbe");
        auto& agent = p.AddComponent<engine::NavAgent>();
        p.AddComponent<PathProbe>().agent = &agent;
    }
    std::vector<FalseDoor*> doors;
};

TEST_F(FalseDoorsTest, TheDrawOfTheRealDoors) {
    struct Case {
        int numTrue;
        size_t count;
        int real;
    };
    // The number is held to 0..count: 5 asked of 4 doors gives 4 real ones, and -1 of 3 gives
    // none.
    for (const Case c : {Case{0, 4, 0}, Case{2, 4, 2}, Case{5, 4, 4}, Case{-1, 3, 0}}) {
        std::string draws[2];
        for (std::string& draw : draws) {
            // The old world is destroyed before the new one is built; assigning the new one
            // directly would have both alive for a moment.
            world.reset();
            doors.clear();
            // Seeded before anything is built, so random numbers taken during set-up repeat as
            // well.
            engine::Random::InitState(7);
            world = std::make_unique<engine::World>();
            for (size_t i = 0; i < c.count; ++i) Door({2.f * i, 0, 0});
            Level({Row(c.numTrue, 0, c.count)});
            Tick();
            int real = 0;
            for (FalseDoor* d : doors) {
                real += d->isFalse ? 0 : 1;
                draw += d->isFalse ? 'F' : 'T';
                EXPECT_EQ(d->rbs[0]->isKinematic(), d->isFalse) << "a solid door's pieces do not move";
            }
            EXPECT_EQ(real, c.real) << "numTrue " << c.numTrue << " of " << c.count;
        }
        EXPECT_EQ(draws[0], draws[1]) << "a seeded draw repeats";
    }
}

TEST_F(FalseDoorsTest, ARacerRevealsADoorAndAFalseOneBlocksTheNextPaths) {
    Floor("Floor", 0, 0, 12, 20);
    Box("WallLeft", {-3.75f, 1, 0}, {4.5f, 2, 0.3f});
    Box("WallRight", {3.75f, 1, 0}, {4.5f, 2, 0.3f});
    BakeGraph();
    Probe();
    FalseDoor& door = Door({0, 0, 1});  // its piece fills the gap x -0.75..0.75 at z 0
    // Set by hand, since no level draws the doors in this test.
    door.isFalse = true;
    Tick();
    auto& stranger = Make("Crate").AddComponent<engine::BoxCollider>();
    door.OnEnter(&stranger, nullptr);
    EXPECT_FALSE(door.knownToBeFalse()) << "only racers reveal";
    // The door is false but not yet revealed, so its obstacle is still off and the path runs
    // straight through it.
    const auto before = PathProbe::Instance()->GetPath({0, 0, -5}, {0, 0, 5});
    EXPECT_EQ(before.status, engine::NavPathStatus::PathComplete);

    auto& racer = RacerCollider({0, 0, -1});
    door.OnEnter(&racer, nullptr);
    EXPECT_TRUE(door.knownToBeFalse());
    EXPECT_FALSE(door.knownToBeTrue());
    EXPECT_TRUE(door.rbs[0]->GetComponent<engine::NavObstacle>()->enabled());
    Tick();
    const auto after = PathProbe::Instance()->GetPath({0, 0, -5}, {0, 0, 5});
    EXPECT_NE(after.status, engine::NavPathStatus::PathComplete) << "the only gap is shut";

    // isFalse keeps its default here, which must mean a real door for the checks below to hold.
    FalseDoor& real = Door({0, 0, 8});
    Tick();
    real.OnEnter(&racer, nullptr);
    EXPECT_TRUE(real.knownToBeTrue());
    EXPECT_FALSE(real.rbs[0]->GetComponent<engine::NavObstacle>()->enabled());
}

// Which door a runner standing at the origin chooses, drawn many times.
TEST_F(FalseDoorsTest, ChooseDoorTable) {
    struct Case {
        std::string name;
        std::vector<Vector3> at;
        std::string known;  // per door: 'T' known real, 'F' known false, '.' unknown
        std::set<size_t> allowed;
    };
    // In the first case door 1 is nearer (5 against 5.83), yet the known real door 2 wins. In the
    // fourth the second door is 7.52 away, 2.52 more than the first. In the last the distances are
    // 5, 5.10, 5.10 and 6.40: the fourth door is within 2 of the first, so only the limit of three
    // keeps it out.
    const std::vector<Case> cases = {
        {"the nearest known real", {{-3, 0, 5}, {0, 0, 5}, {3, 0, 5}, {6, 0, 5}}, "..TT", {2}},
        {"known false gone", {{0, 0, 5}, {1, 0, 5}}, "F.", {1}},
        {"less than half a unit ahead", {{0, 0, 0.4f}, {0, 0, 5}}, "..", {1}},
        {"beyond 2 of the first", {{0, 0, 5}, {0.5f, 0, 7.5f}}, "..", {0}},
        {"at most the nearest 3", {{0, 0, 5}, {1, 0, 5}, {-1, 0, 5}, {4, 0, 5}}, "....", {0, 1, 2}},
    };
    for (const Case& c : cases) {
        world.reset();
        doors.clear();
        world = std::make_unique<engine::World>();
        for (size_t i = 0; i < c.at.size(); ++i) {
            FalseDoor& d = Door(c.at[i]);
            d.setKnownToBeTrue(c.known[i] == 'T');
            d.setKnownToBeFalse(c.known[i] == 'F');
        }
        NPCFalseDoors& npc = Runner({0, 0, 0});
        std::set<size_t> chosen;
        // Each allowed door has to turn up at least once. With three equally likely doors, the
        // chance that 40 draws miss one is below one in a million.
        for (int i = 0; i < 40; ++i) {
            npc.transform().setPosition({0, 0, 0});
            ASSERT_TRUE(npc.ChooseDoor()) << c.name;
            for (size_t k = 0; k < doors.size(); ++k)
                if (npc.currentDoor() == doors[k]) chosen.insert(k);
        }
        // Equality works both ways: a door outside the allowed set fails, and so does an allowed
        // one that was never drawn.
        EXPECT_EQ(chosen, c.allowed) << c.name;
        EXPECT_EQ(npc.target(), &npc.currentDoor()->transform()) << c.name;
    }
}

// A door revealed false by the player: the runner heading for it turns to another within 0.6 s;
// after the last row it runs for the way markers.
TEST_F(FalseDoorsTest, ARunnerReplansAfterARevealAndTakesTheMarkersAfterTheLastRow) {
    Floor("Floor", 0, 10, 20, 40);
    BakeGraph();
    Probe();
    FalseDoor& left = Door({-2, 0, 5});
    FalseDoor& right = Door({2, 0, 5});
    // Both are false, so that revealing the two of them leaves the runner no door at all.
    left.isFalse = right.isFalse = true;
    auto& way = Make("Way");
    way.transform().setPosition({0, 0, 12});
    way.AddComponent<ChooseWay>();
    NPCFalseDoors& npc = Runner({0, 0, 0});
    Tick(3);
    FalseDoor* first = npc.currentDoor();
    ASSERT_TRUE(first == &left || first == &right);
    auto& player = RacerCollider({0, 0, -3});
    first->OnEnter(&player, nullptr);
    // 31 frames of 0.02 s are 0.62 s, just over the time allowed.
    const bool replanned = TickUntil([&] { return npc.currentDoor() != first; }, 31);
    EXPECT_TRUE(replanned) << "within 0.6 s";
    FalseDoor* second = npc.currentDoor();
    ASSERT_NE(second, nullptr);
    second->OnEnter(&player, nullptr);
    EXPECT_TRUE(TickUntil([&] { return npc.target() == &way.transform(); }, 31))
        << "no door left: the way marker";
}

}  // namespace
}  // namespace game
