// The maze course and run level 3's movers, raced by the computer field with the player idle.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <deque>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <utility>

#include "engine/physics/rigidbody.h"
#include "engine/prefs/player_prefs.h"
#include "engine/scene/world.h"
#include "game/core/prefs_keys.h"
#include "game/run/maze_cell.h"
#include "game/run/maze_generator.h"
#include "game/run/npc_maze.h"
#include "game/world/props/accelerator.h"
#include "game/world/props/rail_bit.h"
#include "tests/e2e/run_session.h"
#include "tests/support/world_fixture.h"

namespace stash {
namespace {

constexpr float kDt = RunPlayer::kDt;

// A game whose first run is on run level `level`: seeds are tried in order until one draws it.
struct Race {
    // Members are destroyed in reverse order: the player, which refers to the session, goes first,
    // then the session, then the directory it was given.
    std::unique_ptr<testing::TempDir> data;
    std::unique_ptr<GameSession> session;
    std::unique_ptr<RunPlayer> player;
    uint32_t seed = 0;
};

::testing::AssertionResult RaceOnLevel(int level, Race& race) {
    for (uint32_t seed = 1; seed <= 24; ++seed) {
        // The old player and session are dropped before the directory is replaced. Assigning a new
        // session directly would build it while the old one was still alive.
        race.player.reset();
        race.session.reset();
        race.data = std::make_unique<testing::TempDir>();
        race.session = std::make_unique<GameSession>(RunSceneOptions(race.data->path(), seed));
        race.player = std::make_unique<RunPlayer>(*race.session);
        // A race that fails to start is reported at once; only a wrong level moves on to the next
        // seed.
        if (auto started = RaceStarted(*race.player); !started) return started;
        if (engine::PlayerPrefs::GetInt(game::PrefsKeys::RunLevel(0), 0) == level) {
            race.seed = seed;
            return ::testing::AssertionSuccess();
        }
    }
    return ::testing::AssertionFailure() << "no seed up to 24 draws run level " << level << " first";
}

bool Finite(const engine::Vector3& v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

// Whether solid tiles lead, side by side or row to row, from row 0 to the last row.
bool SolidWay(const game::MazeGenerator& maze) {
    // Searches breadth first from all solid tiles of row 0 and succeeds when a tile of the last
    // row, h - 1, leaves the queue.
    const int w = maze.size.x, h = maze.size.y;
    // The search also asks for neighbours past the edges, such as x = -1, and counts on Cell
    // giving null there.
    auto solid = [&](int x, int y) { return maze.Cell(x, y) && !maze.Cell(x, y)->falseCell; };
    std::set<std::pair<int, int>> seen;
    std::deque<std::pair<int, int>> open;
    for (int x = 0; x < w; ++x)
        if (solid(x, 0)) open.emplace_back(x, 0), seen.insert({x, 0});
    while (!open.empty()) {
        auto [x, y] = open.front();
        open.pop_front();
        if (y == h - 1) return true;
        // The insert reports true only the first time a tile is met, so no tile is queued twice
        // and the search ends even where solid tiles form a loop.
        for (auto [dx, dy] : {std::pair{1, 0}, {-1, 0}, {0, 1}, {0, -1}})
            if (solid(x + dx, y + dy) && seen.insert({x + dx, y + dy}).second)
                open.emplace_back(x + dx, y + dy);
    }
    return false;
}

// The computer racers that finish, in order, heard from the run's bus.
struct Finishers {
    explicit Finishers(RunPlayer& p) {
        p.game();  // the run is loaded
        auto bus = game::EventManager::Instance();
        // The listener keeps this object's address, so a Finishers must stay where it was built
        // while the bus can still call it.
        bus->AddListener<engine::Payload>(
            game::Events::OnFinished,
            std::function<void(engine::Payload)>([this, &p](engine::Payload payload) {
                // The cast gives null for a payload that is no racer, and such an event is passed
                // over along with the player's own finish.
                auto* racer = dynamic_cast<game::CharacterControllerMax*>(payload.object());
                if (racer && racer != p.racer()) order.emplace_back(racer);
            }));
    }
    std::vector<engine::Ref<game::CharacterControllerMax>> order;
};

TEST(RunMazeEndToEnd, AMazeRunnerFindsTheWayAndAFallenOneSteersAgain) {
    Race race;
    ASSERT_TRUE(RaceOnLevel(2, race));
    RunPlayer& p = *race.player;
    SCOPED_TRACE("seed " + std::to_string(race.seed));
    EXPECT_EQ(p.game().LoadedLevel()->gameObject().name, "RunLevel2(Clone)");
    engine::Ref<game::MazeGenerator> maze = game::MazeGenerator::Instance();
    ASSERT_TRUE(maze);
    EXPECT_EQ(maze->cells().size(), 60u);
    EXPECT_TRUE(SolidWay(*maze));

    // These pointers are gathered once and read on every frame, so the test counts on a fallen
    // runner coming back as the same object.
    std::vector<game::NPCMaze*> runners = engine::FindObjectsOfType<game::NPCMaze>();
    ASSERT_EQ(runners.size(), 19u);
    Finishers finishers(p);
    // A runner's fall, its placing back before the maze and its next choice of a tile.
    enum class Phase { running, fallen, placedBack, steering };
    // A runner's first lookup creates a zero value, which is Phase::running, so running must stay
    // the first enumerator.
    std::map<game::NPCMaze*, Phase> phase;
    // Tiles are placed by their centres, so half a tile's depth is taken off: a first row centred
    // at z 10 with tiles 2 deep begins at z 9.
    const float firstRowEdge = maze->CellPos(0, 0).z - maze->cellSize.y / 2;
    bool steeredAgain = false;
    const int limit = static_cast<int>(150 / kDt);
    int frame = 0;
    for (; frame < limit && finishers.order.empty(); ++frame) {
        p.Tick();
        for (game::NPCMaze* npc : runners) {
            const engine::Vector3 at = npc->transform().position();
            Phase& ph = phase[npc];
            // The gap between this height and the -0.1 needed below keeps a runner that merely
            // dips from counting as fallen and put back. Each phase is entered only from the one
            // before, and steering is the last, so one recovery per runner is followed.
            if (ph == Phase::running && at.y < -0.5f) ph = Phase::fallen;
            if (ph == Phase::fallen && npc->gameObject().activeInHierarchy() && at.y > -0.1f &&
                at.z < firstRowEdge)
                ph = Phase::placedBack;
            // Both are needed: a tile chosen by the maze runner and a stick that is not at rest,
            // so merely standing at the placing point does not count.
            if (ph == Phase::placedBack && npc->currentCell() && npc->move() != engine::Vector2(0, 0)) {
                ph = Phase::steering;
                steeredAgain = true;
            }
        }
    }
    // This must stop the test on failure, because the last check reads the first finisher from the
    // list.
    ASSERT_FALSE(finishers.order.empty()) << "no maze runner finished within 150 s";
    EXPECT_TRUE(steeredAgain) << "no fallen runner was seen placed back and choosing again";
    // It came through the maze: past the last row, on its solid way.
    EXPECT_GT(finishers.order[0]->transform().position().z, maze->CellPos(0, maze->size.y - 1).z);
}

TEST(RunMazeEndToEnd, OnLevelThreeARacerFinishesAfterRidingABelt) {
    Race race;
    ASSERT_TRUE(RaceOnLevel(3, race));
    RunPlayer& p = *race.player;
    SCOPED_TRACE("seed " + std::to_string(race.seed));
    EXPECT_EQ(p.game().LoadedLevel()->gameObject().name, "RunLevel3(Clone)");
    const auto belts = engine::FindObjectsOfType<game::Accelerator>();
    ASSERT_EQ(belts.size(), 2u);
    const auto shuttles = engine::FindObjectsOfType<game::RailBit>();
    ASSERT_EQ(shuttles.size(), 2u);
    std::map<const game::RailBit*, int> turns;
    std::map<const game::RailBit*, const engine::Transform*> heading;
    float closest = 1e9f;
    float highest = 0;  // of a racer over the spring pad
    Finishers finishers(p);
    // Riders are collected during the race because a belt's list is read frame by frame, and the
    // finisher may have left it long before the end.
    std::set<const game::CharacterControllerMax*> rode;
    bool finite = true;
    const int limit = static_cast<int>(90 / kDt);
    for (int frame = 0; frame < limit && finishers.order.empty(); ++frame) {
        p.Tick();
        for (const auto* belt : belts)
            for (const auto& [id, rider] : belt->riders())
                if (rider.racer) rode.insert(rider.racer.get());
        for (const auto* shuttle : shuttles) {
            // The first sight of a shuttle only records its target. Targets seen as A, A, B, A
            // therefore make two turns.
            if (heading.count(shuttle) && heading[shuttle] != shuttle->target()) ++turns[shuttle];
            heading[shuttle] = shuttle->target();
        }
        closest = std::min(closest, engine::Distance(shuttles[0]->transform().position(),
                                                     shuttles[1]->transform().position()));
        for (const auto& racer : p.game().racers()) {
            if (!racer) continue;
            auto* body = racer->GetComponent<engine::Rigidbody>();
            const engine::Vector3 at = racer->transform().position();
            if (!Finite(at) || (body && !Finite(body->velocity()))) finite = false;
            // Heights count only in a box around the pad, z 22.5 to 26.5 and x within 2.5 of the
            // middle, so a racer thrown up elsewhere does not satisfy the check.
            if (std::abs(at.z - 24.5f) < 2 && std::abs(at.x) < 2.5f) highest = std::max(highest, at.y);
        }
    }
    ASSERT_FALSE(finishers.order.empty()) << "no computer racer finished within 90 s";
    EXPECT_TRUE(rode.count(finishers.order[0].get())) << "the first finisher rode no belt";
    EXPECT_TRUE(finite) << "a racer's position or velocity was not finite";
    EXPECT_GT(highest, 0.3f) << "the spring pad threw no racer up";
    // The shuttles turned at their ends and where they met.
    EXPECT_LT(closest, 1.7f);
    // A shuttle that never changed its target has no entry, and indexing gives it 0, which fails
    // the check by name.
    for (const auto* shuttle : shuttles) EXPECT_GE(turns[shuttle], 2) << shuttle->gameObject().name;
}

}  // namespace
}  // namespace stash
