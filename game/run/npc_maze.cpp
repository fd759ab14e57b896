/*
 * Steers a racer through the maze one tile at a time. Update walks towards targetPoint_, drops it
 * on arrival, and asks ChooseTargetPoint for another in the next frame. That choice depends on the
 * row ahead, found from the racer's z, and on currentCell_ and previousCell_, which outlive the
 * target so that the racer does not turn straight back. A fall clears all three, and the search
 * then starts from the racer's position alone.
 */
#include "game/run/npc_maze.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <sstream>
#include <vector>

#include "engine/core/log.h"
#include "engine/data/registry.h"
#include "engine/time/random.h"
#include "engine/time/time.h"
#include "game/run/maze_cell.h"

namespace game {

namespace {

std::string CellText(const std::optional<GridPos>& p) {
    return p ? "(" + std::to_string(p->x) + ", " + std::to_string(p->y) + ")" : "none";
}

}  // namespace

void NPCMaze::Start() {
    if (!controller) controller = GetComponent<CharacterControllerMax>();
    generator_ = MazeGenerator::Instance();
    startHeight_ = Position().y;
    jumpTimer_ = engine::Random::Range(0.f, kJumpEvery);
}

void NPCMaze::Update() {
    if (log) engine::Log::Info(std::string("Update ") + (targetPoint_ ? "True" : "False"), this);
    jumpTimer_ -= engine::Time::deltaTime();
    if (!controller) {
        if (!missingControllerLogged_) {
            missingControllerLogged_ = true;
            engine::Log::Error("NPCMaze without a run controller: " + ToString() + " does not run", this);
        }
        forceJump = forceStop = false;
        return;
    }
    const engine::Vector3 at = Position();
    // The limit is relative to the height at Start: a racer that started at y 1 counts as fallen
    // below 0.5.
    if (at.y < startHeight_ - kFallDepth) {
        // Fallen: it stands still (the controller would keep its last steering) and forgets its way.
        targetPoint_.reset();
        currentCell_.reset();
        previousCell_.reset();
        setMove({0, 0});
        controller->Move(move(), false);
        forceJump = forceStop = false;
        return;
    }
    if (!targetPoint_) ChooseTargetPoint();
    if (targetPoint_) {
        const engine::Vector2 cellSize = generator_ ? generator_->cellSize : engine::Vector2(1, 1);
        engine::Vector3 d = *targetPoint_ - at;
        d.y = 0;
        // Measured before d.z may be zeroed below, so lining up with the column does not count as
        // reaching the tile.
        const float distance = engine::Magnitude(d);
        // Lines up sideways before going forward.
        if (std::abs(d.x) > 0.5f * cellSize.x && d.z < cellSize.y) d.z = 0;
        // With cells of 2 by 2 and an offset of (1.5, 1.5), x exceeds 1 and z is under 2, so z is
        // dropped and the direction is (1, 0).
        const engine::Vector3 direction = engine::Normalized(d);
        setMove({direction.x, direction.z});
        if (distance < kReached) targetPoint_.reset();
    } else {
        // No tile was found, as happens past the last row: it runs straight along z and the choice
        // is tried again next frame.
        setMove({0, 1});
    }
    controller->Move(move(), forceJump || jumpTimer_ <= 0);
    if (jumpTimer_ <= 0) jumpTimer_ = engine::Random::Range(0.f, kJumpEvery);
    // Zones set these for one frame; this step reads only the jump and never stops.
    forceJump = forceStop = false;
}

// With row centres at z 0, 2 and 4 and a depth of 2, a racer at 0.5 gets row 1, whose near edge is
// at 1. The row it stands in is therefore the result minus one. The caller must have checked
// generator_.
int NPCMaze::NextRow(float z) const {
    for (int y = 0; y < generator_->size.y; ++y)
        if (generator_->CellPos(0, y).z - generator_->cellSize.y / 2 > z) return y;
    return -1;
}

int NPCMaze::NearestColumn(float x, int row) const {
    int best = 0;
    float bestDistance = std::numeric_limits<float>::infinity();
    for (int c = 0; c < generator_->size.x; ++c) {
        const float d = std::abs(generator_->CellPos(c, row).x - x);
        // The strict comparison gives a tie to the lower column.
        if (d < bestDistance) {
            bestDistance = d;
            best = c;
        }
    }
    return best;
}

void NPCMaze::ChooseTargetPoint() {
    const engine::Vector3 at = Position();
    if (log) {
        std::ostringstream line;
        line << "ChooseTargetPoint " << (generator_ ? "True" : "False") << " (" << at.x << ", " << at.y
             << ", " << at.z << ")";
        engine::Log::Info(line.str(), this);
    }
    if (!generator_) generator_ = MazeGenerator::Instance();
    if (!generator_) return;
    const int a = NextRow(at.z);
    if (log) engine::Log::Info("NextLine " + std::to_string(a), this);
    if (a < 0) return;
    const MazeGenerator& maze = *generator_;
    auto holds = [&](int x, int y) {
        const MazeCell* cell = maze.Cell(x, y);
        return cell && cell->Holds();
    };
    std::vector<GridPos> candidates;
    // Still in front of the maze: a column of row 0 that holds is a candidate, but one known to be
    // true replaces them all.
    if (a == 0) {
        for (int x = 0; x < maze.size.x; ++x) {
            const MazeCell* cell = maze.Cell(x, 0);
            if (cell && cell->knownToBeTrue()) {
                if (log) engine::Log::Info("Found right way " + std::to_string(x) + " 0", this);
                candidates = {{x, 0}};
                break;
            }
            if (holds(x, 0)) candidates.push_back({x, 0});
        }
        if (candidates.empty()) return;
    } else {
        if (log)
            engine::Log::Error("Search from " + CellText(currentCell_) + " " + std::to_string(a) + " " +
                                   CellText(previousCell_),
                               this);
        // Put back past row 0 with no tile of its own: it goes on from the column it stands in.
        const int c = currentCell_ ? currentCell_->x : NearestColumn(at.x, a - 1);
        // Side steps stay in the row it stands in, a - 1. At the border c - 1 can be -1, so holds
        // has to cope with a null cell.
        for (const GridPos side : {GridPos{c - 1, a - 1}, GridPos{c + 1, a - 1}})
            if (holds(side.x, side.y)) candidates.push_back(side);
        if (holds(c, a)) {
            const MazeCell* ahead = maze.Cell(c, a);
            // A tile ahead that is known to be true leaves no choice; otherwise it competes with
            // the side tiles on equal terms.
            if (ahead->knownToBeTrue()) candidates.clear();
            candidates.push_back({c, a});
        }
        // From (1, 2) with previous (0, 2), the candidates (0, 2), (2, 2) and (1, 3) lose the
        // first. If the previous tile is the only candidate it stays, so a dead end can be left
        // backwards.
        if (candidates.size() > 1 && previousCell_) std::erase(candidates, *previousCell_);
        if (candidates.empty()) return;
        if (currentCell_) previousCell_ = currentCell_;
    }
    const GridPos pick = candidates[engine::Random::Range(0, static_cast<int>(candidates.size()))];
    currentCell_ = pick;
    targetPoint_ = maze.CellPos(pick.x, pick.y);
}

ENGINE_REGISTER(NPCMaze) {}

}  // namespace game
