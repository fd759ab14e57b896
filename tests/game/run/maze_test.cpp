// The maze: its generation, its tiles and the maze runner.
#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <set>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/log.h"
#include "engine/physics/collider.h"
#include "engine/physics/collision.h"
#include "engine/physics/rigidbody.h"
#include "engine/render/material.h"
#include "engine/render/renderer.h"
#include "engine/scene/world.h"
#include "engine/time/random.h"
#include "game/run/maze_cell.h"
#include "game/run/maze_generator.h"
#include "game/run/npc_maze.h"
#include "tests/support/world_fixture.h"

namespace game {
namespace {

using engine::Vector3;

// Whether solid tiles lead, side by side or one row on, from row 0 to the last row.
bool Solvable(const std::vector<std::vector<int>>& grid) {
    // The grid is indexed [x][y], column first, so the outer size is the width. Reading grid[0]
    // means it needs at least one column.
    const int w = static_cast<int>(grid.size()), h = static_cast<int>(grid[0].size());
    std::vector<std::vector<bool>> seen(w, std::vector<bool>(h, false));
    std::deque<std::pair<int, int>> open;
    // Each solid tile of row 0 is a starting point, so a route from one of them is enough.
    for (int x = 0; x < w; ++x)
        if (grid[x][0] == 1) open.emplace_back(x, 0), seen[x][0] = true;
    while (!open.empty()) {
        auto [x, y] = open.front();
        open.pop_front();
        if (y == h - 1) return true;
        // The step back a row is searched too, so a route that dips toward row 0 before going on
        // still counts.
        for (auto [dx, dy] : {std::pair{1, 0}, {-1, 0}, {0, 1}, {0, -1}}) {
            const int nx = x + dx, ny = y + dy;
            // The range checks come first, so that the short circuit keeps seen and grid from
            // being indexed outside the maze.
            if (nx < 0 || ny < 0 || nx >= w || ny >= h || seen[nx][ny] || grid[nx][ny] != 1) continue;
            // Marked when queued, not when taken out, so a tile reached from two neighbours enters
            // the queue once and the search ends.
            seen[nx][ny] = true;
            open.emplace_back(nx, ny);
        }
    }
    return false;
}

// Adds up the column values instead of comparing them, so the sum is a tile count only while path
// tiles are 1 and the rest 0.
int PathTilesInRow(const std::vector<std::vector<int>>& grid, int y) {
    int n = 0;
    for (const auto& column : grid) n += column[y];
    return n;
}

// Fixture that puts an inactive tile and an inactive exit into the world and makes generators that
// refer to them. Derived fixtures add runners on top, so the templates must exist before a
// building maze is made.
class MazeTest : public stash::testing::WorldTest {
  public:
    void SetUp() override {
        WorldTest::SetUp();
        MakeTemplates();
    }
    // A fresh world with its templates, for each case of a table.
    void Fresh() {
        // The old world goes before the new one is made. The template pointers, and any maze or
        // runner a test still holds, dangle from here; MakeTemplates renews the templates, the
        // caller must renew the rest.
        world.reset();
        world = std::make_unique<engine::World>();
        MakeTemplates();
    }
    void MakeTemplates() {
        active = std::make_shared<engine::Material>();
        inactive = std::make_shared<engine::Material>();
        // The tile and exit templates, kept inactive in the scene.
        auto& tile = Make("Tile");
        tile.SetActive(false);
        auto& body = tile.AddComponent<engine::Rigidbody>();
        body.setIsKinematic(true);
        auto& box = tile.AddComponent<engine::BoxCollider>();
        box.setSize({2, 0.5f, 2});
        // Half the box's height is 0.25, so centred at -0.25 it spans y -0.5 to 0: the walking
        // surface lies at the tile's own origin. Its width of 2 equals the generator's cell size,
        // so neighbours meet without a gap.
        box.setCenter({0, -0.25f, 0});
        auto& rend = tile.AddComponent<engine::MeshRenderer>();
        rend.setSharedMaterial(inactive);
        cellTemplate = &tile.AddComponent<MazeCell>();
        // These point at the template's own components. The tests reach a built tile's body,
        // collider and renderer through the same three fields.
        cellTemplate->rb = &body;
        cellTemplate->col = &box;
        cellTemplate->rend = &rend;
        cellTemplate->activeMat = active;
        cellTemplate->inactiveMat = inactive;
        exitTemplate = &Make("Exit");
        exitTemplate->SetActive(false);
    }
    // A generator of w × h tiles 2 apart, at `at`; with `build`, it builds them at once.
    MazeGenerator& Maze(int w, int h, bool build = true, const Vector3& at = {0, 0, 0}) {
        auto& o = Make("Maze");
        // Switched off before the component is added, because activation is what runs the
        // generation: position, size and templates must all be set by the time SetActive(true) is
        // called below.
        o.SetActive(false);
        o.transform().setPosition(at);
        auto& g = o.AddComponent<MazeGenerator>();
        g.size = {w, h};
        g.cellSize = {2, 2};
        // Without the templates the path grid is still worked out, but no tiles are made, which
        // suits tests that read just the grid.
        if (build) {
            g.cellTemplate = cellTemplate;
            g.lastJumper = exitTemplate;
        }
        o.SetActive(true);
        return g;
    }
    // Matches names that begin with "Exit", so a copy whose name has something appended is found
    // as well. It looks at direct children, not deeper.
    static std::vector<engine::GameObject*> ExitsUnder(const MazeCell& cell) {
        std::vector<engine::GameObject*> found;
        for (engine::Transform* child : cell.transform().children())
            if (child->gameObject().name.rfind("Exit", 0) == 0) found.push_back(&child->gameObject());
        return found;
    }

    std::shared_ptr<engine::Material> active, inactive;
    // Both templates belong to the world, not to the fixture, and are valid until that world is
    // reset.
    MazeCell* cellTemplate = nullptr;
    engine::GameObject* exitTemplate = nullptr;
};

TEST_F(MazeTest, GenerationTable) {
    // From the smallest size allowed, 2 x 2, to one long and one wide maze; with four seeds each
    // that makes 16 mazes.
    const std::pair<int, int> sizes[] = {{2, 2}, {2, 5}, {6, 10}, {12, 3}};
    for (auto [w, h] : sizes)
        for (uint32_t seed : {1u, 7u, 42u, 2027u}) {
            SCOPED_TRACE(std::to_string(w) + " x " + std::to_string(h) + " seed " + std::to_string(seed));
            // Seeded before Maze is called, since the generator draws its random numbers while the
            // object is activated there.
            engine::Random::InitState(seed);
            MazeGenerator& maze = Maze(w, h);
            const auto& grid = maze.pathGrid();
            // A wrong width has to end the test here, because the loops below index the grid up to
            // column w - 1.
            ASSERT_EQ(static_cast<int>(grid.size()), w);
            EXPECT_EQ(PathTilesInRow(grid, 0), 1);
            EXPECT_EQ(PathTilesInRow(grid, h - 1), 1);
            // The entry lies under the lowest path column of row 1.
            int lowest = 0;
            while (grid[lowest][1] != 1) ++lowest;
            // If row 1 reads 0 1 1 0, the lowest path column is 1 and the entry must be at (1, 0).
            // The search above has no bound of its own and relies on row 1 holding a path tile.
            EXPECT_EQ(grid[lowest][0], 1);
            // Starts at row 1 because each tile is compared with the row before it. A path tile
            // must have another one beside it or in that previous row.
            for (int y = 1; y < h; ++y)
                for (int x = 0; x < w; ++x) {
                    if (grid[x][y] != 1) continue;
                    const bool side = (x > 0 && grid[x - 1][y]) || (x + 1 < w && grid[x + 1][y]);
                    const bool below = grid[x][y - 1] == 1;
                    EXPECT_TRUE(side || below) << x << ", " << y;
                }
            // The neighbour test alone is not enough: two tiles side by side vouch for each other
            // even when cut off from the rest. This search covers the whole route.
            EXPECT_TRUE(Solvable(grid));
            // Tiles: one per position, false exactly off the path, one exit under the last path tile.
            ASSERT_EQ(maze.cells().size(), static_cast<size_t>(w * h));
            int exits = 0;
            for (int x = 0; x < w; ++x)
                for (int y = 0; y < h; ++y) {
                    MazeCell* cell = maze.Cell(x, y);
                    ASSERT_NE(cell, nullptr);
                    EXPECT_EQ(cell->falseCell, grid[x][y] != 1);
                    EXPECT_NEAR(engine::Distance(cell->transform().position(), maze.CellPos(x, y)), 0, 1e-4f);
                    const auto under = ExitsUnder(*cell);
                    // Summed over all tiles, so a second exit anywhere would show in the total,
                    // while the checks inside the if tell whether an exit hangs under the right
                    // tile.
                    exits += static_cast<int>(under.size());
                    if (!under.empty()) {
                        EXPECT_EQ(y, h - 1);
                        EXPECT_EQ(grid[x][y], 1);
                        // The template is inactive, so a copy has to be switched on to pass.
                        EXPECT_TRUE(under[0]->activeSelf());
                        EXPECT_NEAR(under[0]->transform().localPosition().y, -1, 1e-5f);
                    }
                }
            EXPECT_EQ(exits, 1);
            // Removed at once, so the next maze, built at the same origin in the same world, does
            // not share its space with this one.
            engine::DestroyImmediate(maze.gameObject());
        }
}

TEST_F(MazeTest, GenerationRepeatsForASeed) {
    engine::Random::InitState(99);
    // Taken by value, so the comparison below does not depend on the first generator. Reseeding
    // before the second maze is essential, as the first has already used up draws.
    const auto first = Maze(6, 10, false).pathGrid();
    engine::Random::InitState(99);
    EXPECT_EQ(Maze(6, 10, false).pathGrid(), first);
}

TEST_F(MazeTest, GridsBelowTwoByTwoAreRejected) {
    // One column too few, one row too few, and no tiles at all.
    for (auto [w, h] : {std::pair{1, 5}, {5, 1}, {0, 0}}) {
        SCOPED_TRACE(std::to_string(w) + " x " + std::to_string(h));
        auto& o = Make("Small Maze");
        o.SetActive(false);
        auto& g = o.AddComponent<MazeGenerator>();
        g.size = {w, h};
        g.cellTemplate = cellTemplate;
        // Caught by hand instead of with a throw macro, because the message is examined too: it
        // must name the object and give the size as "1 x 5".
        try {
            g.Generate();
            ADD_FAILURE() << "no throw";
        } catch (const std::invalid_argument& e) {
            const std::string what = e.what();
            EXPECT_NE(what.find("MazeGenerator Small Maze"), std::string::npos) << what;
            EXPECT_NE(what.find(std::to_string(w) + " x " + std::to_string(h)), std::string::npos) << what;
        }
        // The refusal has to come before any tile is made, so a failed call leaves nothing behind.
        EXPECT_TRUE(g.cells().empty());
        // Created active, the throw is reported and nothing is built.
        engine::LogCapture log;
        o.SetActive(true);
        EXPECT_TRUE(g.cells().empty());
        EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "needs at least 2 columns and 2 rows"));
    }
}

TEST_F(MazeTest, AWalkCutAtTheCapStillReachesTheLastRow) {
    engine::LogCapture log;
    // The log capture is already open, since the walk and its warning happen inside this call. No
    // tiles are built; 2 x 3000 would mean 6000 objects.
    MazeGenerator& maze = Maze(2, 3000, false);
    EXPECT_TRUE(maze.cut());
    EXPECT_EQ(maze.steps(), MazeGenerator::kMaxSteps);
    EXPECT_TRUE(Solvable(maze.pathGrid()));
    // Row 2999 is the last one. Even a walk that was cut must end in a single path tile there, as
    // an ordinary one does.
    EXPECT_EQ(PathTilesInRow(maze.pathGrid(), 2999), 1);
    EXPECT_TRUE(log.Contains(engine::LogLevel::Warning, "MazeGenerator Maze: the walk was cut"));
    // An ordinary maze is not cut.
    EXPECT_FALSE(Maze(6, 10, false).cut());
}

TEST_F(MazeTest, CellPosFollowsTheGeneratorsPose) {
    MazeGenerator& maze = Maze(3, 3, false, {10, 1, 5});
    // Turned after the grid was generated, so CellPos must work from the current transform and not
    // from positions stored earlier. Tile (2, 1) with cells 2 apart is the local point (4, 0, 2).
    maze.transform().setRotation(engine::Euler(0, 90, 0));
    const Vector3 expected = maze.transform().TransformPoint({2 * 2, 0, 2 * 1});
    EXPECT_NEAR(engine::Distance(maze.CellPos(2, 1), expected), 0, 1e-4f);
    // Rotated a quarter turn, the rows run along world x.
    EXPECT_NEAR(std::abs(maze.CellPos(0, 1).x - maze.CellPos(0, 0).x), 2, 1e-4f);
    EXPECT_NEAR(maze.CellPos(0, 1).z, maze.CellPos(0, 0).z, 1e-4f);
}

TEST_F(MazeTest, ASecondGenerateReplacesTheTilesAtOnce) {
    MazeGenerator& maze = Maze(3, 4);
    // A copy of the references, not of the tiles. Each one must read as empty once its tile is
    // destroyed, which is what the check after the second Generate relies on.
    std::vector<engine::Ref<MazeCell>> old = maze.cells();
    maze.Generate();
    EXPECT_TRUE(std::none_of(old.begin(), old.end(), [](const auto& c) { return bool(c); }));
    EXPECT_EQ(maze.cells().size(), 12u);
    // 3 x 4 tiles are 12 children. Old tiles still awaiting removal would make it 24; the exit
    // does not count, as it hangs under a tile.
    EXPECT_EQ(maze.transform().childCount(), 12);
}

// Adds runners to the maze fixture, plus hand-made contacts that let a test call a tile's
// collision methods without waiting for physics.
class MazeTilesTest : public MazeTest {
  public:
    CharacterControllerMax& Runner(const std::string& name, const Vector3& at, bool kinematic = false) {
        auto& o = Make(name);
        o.transform().setPosition(at);
        auto& body = o.AddComponent<engine::Rigidbody>();
        body.setIsKinematic(kinematic);
        // Keeps a dynamic runner upright, so that it lands on its feet and does not tip off the
        // tile.
        body.setConstraints(engine::RigidbodyConstraints::FreezeRotation);
        auto& capsule = o.AddComponent<engine::CapsuleCollider>();
        capsule.setRadius(0.3f);
        capsule.setHeight(1.8f);
        // With height 1.8 and centre 0.9 the capsule spans y 0 to 1.8, which puts the runner's
        // position at its feet.
        capsule.setCenter({0, 0.9f, 0});
        return o.AddComponent<CharacterControllerMax>();
    }
    // The runner is identified by its collider. The single contact keeps its default point and
    // normal, so this suits callbacks that need to know who touched, not where.
    static engine::Collision Touch(CharacterControllerMax& runner) {
        engine::Collision c;
        c.collider = runner.GetComponent<engine::Collider>();
        c.contacts.push_back({});
        return c;
    }
};

TEST_F(MazeTilesTest, AFalseTileLetsARunnerThroughAndDropsASolidOneBecomesKnown) {
    MazeGenerator& maze = Maze(2, 2);
    Tick();
    // Row 0 holds exactly one path tile, so in a maze two columns wide one of (0, 0) and (1, 0) is
    // solid and the other false, whatever the seed.
    MazeCell* solid = maze.Cell(0, 0)->falseCell ? maze.Cell(1, 0) : maze.Cell(0, 0);
    MazeCell* falseTile = solid == maze.Cell(0, 0) ? maze.Cell(1, 0) : maze.Cell(0, 0);
    // A trigger holds nobody up: the runner falls through, and its passing is what drops the tile.
    EXPECT_TRUE(falseTile->col->isTrigger());
    EXPECT_FALSE(solid->col->isTrigger());
    // Both runners are dynamic and start half a unit up, so real physics brings about the contacts
    // this time.
    Runner("On Solid", solid->transform().position() + Vector3(0, 0.5f, 0));
    Runner("On False", falseTile->transform().position() + Vector3(0, 0.5f, 0));
    EXPECT_TRUE(TickUntil([&] { return !falseTile->Holds(); }, 50));
    EXPECT_TRUE(TickUntil([&] { return solid->knownToBeTrue(); }, 50));
    EXPECT_TRUE(solid->Holds());
    EXPECT_FALSE(falseTile->knownToBeTrue());
    // The dropped tile falls for good.
    const float y = falseTile->transform().position().y;
    Tick(20);
    EXPECT_LT(falseTile->transform().position().y, y - 0.1f);
}

TEST_F(MazeTilesTest, ASolidTileGlowsWhileStoodOnAndTwoSecondsAfter) {
    MazeGenerator& maze = Maze(2, 2);
    Tick();
    MazeCell& tile = maze.Cell(0, 0)->falseCell ? *maze.Cell(1, 0) : *maze.Cell(0, 0);
    auto& rend = *tile.rend;
    // Kinematic and parked far from the 2 x 2 maze, so no contact comes from physics and the tile
    // hears just the calls made below.
    CharacterControllerMax& a = Runner("A", {20, 0, 0}, true);
    CharacterControllerMax& b = Runner("B", {24, 0, 0}, true);
    tile.OnCollisionEnter(Touch(a));
    tile.OnCollisionEnter(Touch(a));  // a second contact of the same runner counts once
    Tick();
    EXPECT_TRUE(tile.isLit());
    EXPECT_EQ(rend.sharedMaterial(), active);
    EXPECT_EQ(tile.standingRunners().size(), 1u);
    tile.OnCollisionEnter(Touch(b));
    tile.OnCollisionExit(Touch(a));
    Tick(50);  // one still stands: lit, the timer held
    EXPECT_TRUE(tile.isLit());
    // 50 frames of 0.02 s are a full second. Had the timer been running since A left, it would
    // read about 1 by now.
    EXPECT_FLOAT_EQ(tile.glowTimer(), 2);
    tile.OnCollisionExit(Touch(b));
    Tick(1);
    // Being lit and glowing are separate: lit ends as soon as the last runner is gone, while the
    // material stays active until the timer runs out.
    EXPECT_FALSE(tile.isLit());
    Tick(95);  // 1.92 s of vacancy in all
    EXPECT_EQ(rend.sharedMaterial(), active);
    // 1 + 95 + 5 frames make 101, or 2.02 s, just past the two seconds.
    Tick(5);
    EXPECT_EQ(rend.sharedMaterial(), inactive);
    // A runner destroyed on the tile stops counting.
    tile.OnCollisionEnter(Touch(a));
    Tick();
    EXPECT_TRUE(tile.isLit());
    // No OnCollisionExit is sent for a destroyed runner, so the tile has to drop it by itself.
    engine::DestroyImmediate(a.gameObject());
    Tick();
    EXPECT_FALSE(tile.isLit());
    EXPECT_TRUE(tile.standingRunners().empty());
}

// The maze runner on a 4 × 4 maze at the origin, tiles 2 apart: rows at z = 0, 2, 4, 6.
class MazeRunnerTest : public MazeTilesTest {
  public:
    void SetUp() override {
        MazeTilesTest::SetUp();
        maze = &Maze(4, 4);
        Tick();
    }
    NPCMaze& MazeRunner(const Vector3& at) {
        // Kinematic, so it stays where the test puts it. The Tick lets it find its controller and
        // generator, and it may already choose a tile; tests that need a known state call SetCells
        // afterwards.
        CharacterControllerMax& racer = Runner("Maze Runner", at, true);
        auto& npc = racer.gameObject().AddComponent<NPCMaze>();
        Tick();
        return npc;
    }
    // Every tile it picks over many tries from the same state.
    std::set<std::pair<int, int>> Picks(NPCMaze& npc, std::optional<GridPos> current,
                                        std::optional<GridPos> previous) {
        std::set<std::pair<int, int>> picks;
        // The cells are set again for each try because choosing moves them on. With four equally
        // likely tiles, the odds of missing a given one in 60 tries are about 3 in 100 million.
        for (int i = 0; i < 60; ++i) {
            npc.SetCells(current, previous);
            npc.ChooseTargetPoint();
            // A try that leaves the current tile as it was adds nothing, so a runner with no
            // choice yields an empty set.
            if (npc.currentCell() && npc.currentCell() != current)
                picks.insert({npc.currentCell()->x, npc.currentCell()->y});
        }
        return picks;
    }
    // A tile whose body is no longer kinematic counts as dropped, so this has the effect of a fall
    // without needing a runner.
    void DropTile(int x, int y) { maze->Cell(x, y)->rb->setIsKinematic(false); }
    MazeGenerator* maze = nullptr;
};

TEST_F(MazeRunnerTest, ChoiceTable) {
    using Picked = std::set<std::pair<int, int>>;
    // Tiles are given as (column, row). An empty current means the runner has not stepped on a
    // tile yet, so its position decides where it begins.
    struct Case {
        const char* name;
        Vector3 at;
        std::optional<GridPos> current, previous;
        std::vector<std::pair<int, int>> dropped, known;
        Picked picks;
    };
    // In the "put back" case x 4.3 over a cell size of 2 is 2.15, nearest to column 2, and z 2 is
    // row 1. It therefore chooses as if from (2, 1): the sides (1, 1) and (3, 1), or (2, 2) ahead.
    const Case cases[] = {
        {"row 0, none known", {3, 0, -2}, {}, {}, {}, {}, {{0, 0}, {1, 0}, {2, 0}, {3, 0}}},
        {"row 0, a dropped tile is never chosen", {3, 0, -2}, {}, {}, {{1, 0}}, {}, {{0, 0}, {2, 0}, {3, 0}}},
        {"row 0, a known tile is the only choice", {3, 0, -2}, {}, {}, {{0, 0}}, {{2, 0}, {3, 0}}, {{2, 0}}},
        {"later row: the sides and ahead", {2, 0, 0}, GridPos{1, 0}, {}, {}, {}, {{0, 0}, {2, 0}, {1, 1}}},
        {"later row: a known tile ahead beats the sides",
         {2, 0, 0},
         GridPos{1, 0},
         {},
         {},
         {{1, 1}},
         {{1, 1}}},
        {"later row: dropped tiles are not chosen",
         {2, 0, 0},
         GridPos{1, 0},
         {},
         {{0, 0}, {1, 1}},
         {},
         {{2, 0}}},
        {"later row: the previous tile avoided",
         {2, 0, 2},
         GridPos{1, 1},
         GridPos{0, 1},
         {},
         {},
         {{2, 1}, {1, 2}}},
        {"later row: the previous tile when it is the only one",
         {0, 0, 2},
         GridPos{0, 1},
         GridPos{1, 1},
         {{0, 2}},
         {},
         {{1, 1}}},
        {"put back past row 0 without a tile: the nearest column",
         {4.3f, 0, 2},
         {},
         {},
         {},
         {},
         {{1, 1}, {3, 1}, {2, 2}}},
        {"beyond the last row: nothing", {2, 0, 7}, GridPos{1, 3}, {}, {}, {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Dropped and known marks stay on the tiles, so each case needs a new world and a new maze
        // pointer.
        Fresh();
        maze = &Maze(4, 4);
        Tick();
        // Set before the runner exists, because making it runs a frame in which it can already
        // choose.
        for (auto [x, y] : c.dropped) DropTile(x, y);
        for (auto [x, y] : c.known) maze->Cell(x, y)->setKnownToBeTrue(true);
        NPCMaze& npc = MazeRunner(c.at);
        // Compared as whole sets, so a tile that should be possible but was not picked fails just
        // like a forbidden one.
        EXPECT_EQ(Picks(npc, c.current, c.previous), c.picks);
        if (!c.picks.empty()) {
            EXPECT_TRUE(npc.targetPoint());
            // The state left by the last try: the tile it now heads for has become the current
            // one.
            const GridPos at = *npc.currentCell();
            EXPECT_NEAR(engine::Distance(*npc.targetPoint(), maze->CellPos(at.x, at.y)), 0, 1e-5f);
            // The tile it left must have become the previous one. Cases that start in row 0 are
            // not checked for this.
            if (c.current && c.current->y > 0) {
                EXPECT_EQ(npc.previousCell(), c.current);
            }
        }
    }
}

TEST_F(MazeRunnerTest, BeyondTheLastRowItRunsStraightAhead) {
    NPCMaze& npc = MazeRunner({2, 0, 7});
    Tick();
    EXPECT_FALSE(npc.targetPoint());
    EXPECT_EQ(npc.move(), engine::Vector2(0, 1));
    // With no tile to steer at, it still runs at full speed along z.
    EXPECT_FLOAT_EQ(npc.controller->desiredVelocity().z, npc.controller->moveSpeed);
}

TEST_F(MazeRunnerTest, ItLinesUpSidewaysBeforeGoingForward) {
    NPCMaze& npc = MazeRunner({0, 0, 0.5f});
    // Column 0 has no left neighbour and (0, 1) is dropped next, which leaves (1, 0) alone. From z
    // 0.5 a straight heading there would be about (0.97, -0.24); the expected move has no z part
    // at all.
    npc.SetCells(GridPos{0, 0}, {});
    DropTile(0, 1);
    // Its only choice is the tile beside it: sideways first.
    Tick();
    ASSERT_EQ(npc.currentCell(), (GridPos{1, 0}));
    EXPECT_NEAR(npc.move().x, 1, 1e-5f);
    EXPECT_NEAR(npc.move().y, 0, 1e-5f);
}

TEST_F(MazeRunnerTest, AFallenRunnerStandsStillAndForgetsItsTiles) {
    NPCMaze& npc = MazeRunner({2, 0, 0});
    npc.SetCells(GridPos{1, 0}, GridPos{0, 0});
    Tick();
    // Makes sure it was steering, as otherwise the empty target after the fall would prove
    // nothing.
    ASSERT_TRUE(npc.targetPoint());
    EXPECT_NE(npc.controller->desiredVelocity(), Vector3(0, 0, 0));
    npc.transform().setPosition({2, -0.6f, 0});
    Tick();
    EXPECT_FALSE(npc.targetPoint());
    EXPECT_FALSE(npc.currentCell());
    EXPECT_FALSE(npc.previousCell());
    EXPECT_EQ(npc.move(), engine::Vector2(0, 0));
    EXPECT_EQ(npc.controller->desiredVelocity(), Vector3(0, 0, 0));
    // Put back in front of the maze, it steers again from row 0.
    npc.transform().setPosition({2, 0, -2});
    Tick();
    ASSERT_TRUE(npc.currentCell());
    // With its tiles forgotten it starts over at row 0 and does not carry on from (1, 0).
    EXPECT_EQ(npc.currentCell()->y, 0);
}

TEST_F(MazeRunnerTest, AJumpZoneJumpsOnceAndNoStopIsHeard) {
    // Queued before the runner is made, since the delay is drawn as it starts. 4.5 s keeps the
    // random jump out of the few frames tested here.
    engine::Random::SetNextDraws({4.5f});  // its first random jump waits 4.5 s
    NPCMaze& npc = MazeRunner({2, 0, 7});
    CharacterControllerMax& racer = *npc.controller;
    npc.forceJump = true;
    npc.forceStop = true;
    Tick();
    EXPECT_FLOAT_EQ(racer.jumpTimer(), CharacterControllerMax::kJumpWindow);
    EXPECT_EQ(npc.move(), engine::Vector2(0, 1));  // a stop zone is ignored
    // Both requests are used up within the frame, including the stop that had no effect.
    EXPECT_FALSE(npc.forceJump);
    EXPECT_FALSE(npc.forceStop);
    Tick();
    // A lower timer shows that the request was not repeated; a second jump would have filled the
    // window again.
    EXPECT_LT(racer.jumpTimer(), CharacterControllerMax::kJumpWindow);
}

TEST_F(MazeRunnerTest, RandomJumpsComeAtMostFiveSecondsApartAndRepeatForASeed) {
    auto jumps = [&](uint32_t seed) {
        Fresh();
        maze = &Maze(4, 4);
        // Seeded after the maze is built, because its generation draws from the same source and
        // would shift the runner's numbers.
        engine::Random::InitState(seed);
        NPCMaze& npc = MazeRunner({2, 0, 7});
        std::vector<int> frames;
        for (int frame = 0; frame < 3000; ++frame) {  // 60 s
            Tick();
            // An exact comparison works because the timer holds the full window just in the frame
            // of a jump and is lower from the next one on.
            if (npc.controller->jumpTimer() == CharacterControllerMax::kJumpWindow) frames.push_back(frame);
        }
        return frames;
    };
    const auto first = jumps(5);
    // Gaps of at most 251 frames put at least 11 jumps into 3000 frames, so 8 leaves some room.
    ASSERT_GE(first.size(), 8u);
    // 5 s at 0.02 s are 250 frames, with one more for rounding up to a whole frame.
    for (size_t i = 1; i < first.size(); ++i) EXPECT_LE(first[i] - first[i - 1], 251);
    EXPECT_LE(first[0], 251);
    EXPECT_EQ(jumps(5), first);
    // Another seed must give other frames, which shows that the times really come from the random
    // draws.
    EXPECT_NE(jumps(6), first);
}

TEST_F(MazeRunnerTest, NoRepathRoutineEvenAfterAReenable) {
    NPCMaze& npc = MazeRunner({2, 0, -2});
    Tick(10);
    npc.gameObject().SetActive(false);
    Tick();
    npc.gameObject().SetActive(true);
    // 60 frames are 1.2 s, long enough for a repath routine running about twice a second to show
    // up in the counters, had switching the object back on started one.
    Tick(60);
    EXPECT_EQ(npc.repaths(), 0);
    EXPECT_EQ(npc.routineRepaths(), 0);
    EXPECT_FALSE(npc.firstPath());
}

TEST_F(MazeRunnerTest, ItTakesTheControllerOnItsObjectAndLogsItsLines) {
    NPCMaze& npc = MazeRunner({2, 0, 0});
    EXPECT_EQ(npc.controller.get(), npc.GetComponent<CharacterControllerMax>());
    EXPECT_EQ(npc.generator(), maze);
    npc.log = true;
    // The log flag and the cells are set after the runner's first frame, so the captured lines
    // stem from a known state at (1, 0).
    npc.SetCells(GridPos{1, 0}, {});
    engine::LogCapture log;
    Tick();
    EXPECT_TRUE(log.Contains(engine::LogLevel::Info, "Update False"));
    EXPECT_TRUE(log.Contains(engine::LogLevel::Info, "ChooseTargetPoint True (2, 0, 0)"));
    EXPECT_TRUE(log.Contains(engine::LogLevel::Info, "NextLine 1"));
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "Search from (1, 0) 1 none"));
    maze->Cell(2, 0)->setKnownToBeTrue(true);
    npc.transform().setPosition({4, 0, -2});
    // Without a current tile it chooses from row 0 again, where (2, 0) is now the known tile and
    // therefore the right way.
    npc.SetCells({}, {});
    Tick();
    EXPECT_TRUE(log.Contains(engine::LogLevel::Info, "Found right way 2 0"));
}

}  // namespace
}  // namespace game
