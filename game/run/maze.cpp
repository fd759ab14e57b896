/*
 * Draws a random walk over a grid of marks, then builds a tile for each grid position and lets the
 * tiles react to runners. Generate calls DrawPath first, which fills pathGrid_ through Walk and
 * Step, and then makes marked positions solid and the rest false. From there the tiles work on
 * their own: contacts drop a false tile or record the runners on a solid one, and Update turns
 * those records into the glow.
 */
#include <algorithm>
#include <stdexcept>

#include "engine/core/log.h"
#include "engine/data/document.h"
#include "engine/data/registry.h"
#include "engine/scene/world.h"
#include "engine/time/random.h"
#include "engine/time/time.h"
#include "game/run/maze_cell.h"
#include "game/run/maze_generator.h"

namespace game {

void MazeGenerator::DrawPath() {
    if (size.x < 2 || size.y < 2)
        throw std::invalid_argument("MazeGenerator " + gameObject().name + ": a maze of " +
                                    std::to_string(size.x) + " x " + std::to_string(size.y) +
                                    " needs at least 2 columns and 2 rows");
    pathGrid_.assign(size.x, std::vector<int>(size.y, 0));
    // Resetting the tile lookup here means Cell returns null after a bare DrawPath, even while
    // older tiles still stand.
    field_.assign(size.x, std::vector<engine::Ref<MazeCell>>(size.y));
    walker = {engine::Random::Range(0, size.x), 0};
    Mark();
    Walk();
    // The path enters straight below its first tile of row 1 (the lowest column).
    for (int x = 0; x < size.x; ++x) pathGrid_[x][0] = 0;
    // The walk leaves row 0 only by going up, so row 1 holds at least one mark and this search
    // finds it.
    for (int x = 0; x < size.x; ++x)
        if (pathGrid_[x][1] == 1) {
            pathGrid_[x][0] = 1;
            break;
        }
}

void MazeGenerator::Walk() {
    steps_ = 0;
    cut_ = false;
    // The loop ends on entering the last row, so that row gets exactly one path tile. The step
    // limit is needed because the walk can go back over its own tiles, in row 0 for instance.
    while (walker.y < size.y - 1 && steps_ < kMaxSteps) {
        Step();
        ++steps_;
    }
    if (walker.y < size.y - 1) {
        // A walk cut short would leave the last rows without a path: finish it straight up.
        cut_ = true;
        engine::Log::Warning("MazeGenerator " + gameObject().name + ": the walk was cut at " +
                                 std::to_string(kMaxSteps) + " steps in row " + std::to_string(walker.y) +
                                 "; the path goes straight up to the last row",
                             this);
        while (walker.y < size.y - 1) {
            ++walker.y;
            Mark();
        }
    }
}

// Expects the grid and walker that DrawPath sets up. In the last row it changes nothing.
void MazeGenerator::Step() {
    const int x = walker.x, y = walker.y;
    if (y >= size.y - 1) return;
    freeDirections = {Direction::up, Direction::right, Direction::left};
    auto remove = [&](Direction d) { std::erase(freeDirections, d); };
    if (x == 0) {
        remove(Direction::left);
    } else if (x == size.x - 1) {
        remove(Direction::right);
    } else if (y == 0) {
    } else if (y == 1) {
        if (IsPath(x - 1, 1) || IsPath(x - 1, 0)) remove(Direction::left);
        if (IsPath(x + 1, 1) || IsPath(x + 1, 0)) remove(Direction::right);
    } else {
        // A sideways move is barred if the column beside holds path in this row or the two below,
        // which keeps the path from folding back against itself.
        if (IsPath(x - 1, y) || IsPath(x - 1, y - 1) || IsPath(x - 1, y - 2)) remove(Direction::left);
        if (IsPath(x + 1, y) || IsPath(x + 1, y - 1) || IsPath(x + 1, y - 2)) remove(Direction::right);
    }
    // Favours sideways moves: with all three directions open, up is taken with a chance of 0.3 ×
    // 1/3, about 0.1. If up was the only one left, removing it empties the list and the branch
    // below still goes up.
    if (!freeDirections.empty() && engine::Random::value() < 0.7f) remove(Direction::up);
    if (freeDirections.empty()) {
        ++walker.y;
    } else {
        switch (freeDirections[engine::Random::Range(0, static_cast<int>(freeDirections.size()))]) {
            case Direction::left:
                --walker.x;
                break;
            case Direction::right:
                ++walker.x;
                break;
            default:
                ++walker.y;
                break;
        }
    }
    Mark();
}

void MazeGenerator::DestroyTiles() {
    for (auto& cell : cells_)
        if (cell) engine::DestroyImmediate(cell->gameObject());
    cells_.clear();
}

void MazeGenerator::Generate() {
    // Drawing comes before destroying, so a size that throws leaves the old tiles standing.
    DrawPath();
    DestroyTiles();
    if (!cellTemplate) {
        engine::Log::Error("MazeGenerator " + gameObject().name + ": no cellTemplate; no tiles are built",
                           this);
        return;
    }
    for (int x = 0; x < size.x; ++x)
        for (int y = 0; y < size.y; ++y) {
            MazeCell& cell = engine::Instantiate(*cellTemplate, &transform());
            // Column 3, row 2 with a cellSize of (2, 1.5) lands at local (6, 0, 3). CellPos
            // repeats this formula and must change with it.
            cell.transform().setLocalPosition({cellSize.x * x, 0, cellSize.y * y});
            cell.gameObject().SetActive(true);
            cells_.emplace_back(&cell);
            // MazeCell::Start reads this flag to set up the collider, so it must be set before the
            // tile starts.
            cell.falseCell = pathGrid_[x][y] != 1;
            field_[x][y] = &cell;
            if (y == size.y - 1 && !cell.falseCell && lastJumper) {
                engine::GameObject& exit = engine::Instantiate(*lastJumper, &cell.transform());
                exit.transform().setLocalPosition({0, -1, 0});
                exit.SetActive(true);
            }
        }
}

engine::Vector3 MazeGenerator::CellPos(int x, int y) const {
    return transform().TransformPoint({cellSize.x * x, 0, cellSize.y * y});
}

MazeCell* MazeGenerator::Cell(int x, int y) const {
    // The bounds test uses the current size, while field_ keeps the dimensions of the last draw; a
    // changed size needs a new draw first.
    if (!Inside(x, y) || field_.empty()) return nullptr;
    return field_[x][y].get();
}

void MazeCell::Start() {
    // As a trigger the tile no longer blocks runners, and its touches arrive in OnTriggerEnter
    // instead of OnCollisionEnter.
    if (falseCell && col) col->setIsTrigger(true);
}

void MazeCell::Drop() {
    if (rb) rb->setIsKinematic(false);
}

void MazeCell::Show(const std::shared_ptr<engine::Material>& material) {
    if (rend && material) rend->setSharedMaterial(material);
}

void MazeCell::OnTriggerEnter(engine::Collider& other) {
    if (falseCell && other.GetComponent<CharacterControllerMax>()) Drop();
}

void MazeCell::OnCollisionEnter(const engine::Collision& collision) {
    auto* runner = collision.collider ? collision.collider->GetComponent<CharacterControllerMax>() : nullptr;
    if (!runner) return;
    // Runners destroyed while standing here may send no exit, so dead references are cleared on
    // enter, on exit and in Update.
    std::erase_if(standingRunners_, [](const auto& r) { return !r; });
    if (std::any_of(standingRunners_.begin(), standingRunners_.end(),
                    [&](const auto& r) { return r.get() == runner; }))
        return;
    if (falseCell)
        Drop();
    else
        knownToBeTrue_ = true;
    standingRunners_.emplace_back(runner);
}

void MazeCell::OnCollisionExit(const engine::Collision& collision) {
    auto* runner = collision.collider ? collision.collider->GetComponent<CharacterControllerMax>() : nullptr;
    std::erase_if(standingRunners_, [&](const auto& r) { return !r || r.get() == runner; });
}

void MazeCell::Update() {
    if (falseCell) return;
    std::erase_if(standingRunners_, [](const auto& r) { return !r; });
    if (!standingRunners_.empty()) {
        // Runs once per visit. The timer stays full while someone stands here and starts to fall
        // when the last runner leaves; stepping back on with 0.8 s left refills it to 2.
        if (!isLit_) {
            Show(activeMat);
            glowTimer_ = kGlowTime;
            isLit_ = true;
        }
        return;
    }
    isLit_ = false;
    if (glowTimer_ > 0) {
        glowTimer_ -= engine::Time::deltaTime();
        if (glowTimer_ <= 0) Show(inactiveMat);
    }
}

ENGINE_REGISTER(MazeGenerator) {
    type.Op("Generate", &MazeGenerator::Generate);
}
ENGINE_REGISTER(MazeCell) {}

}  // namespace game
