/*
 * Checks the mazes and moving parts of a level tree and hands each finding as a sentence to the
 * problem callback. CheckMazesAndMovers walks the tree by component type; conveyors, springs and
 * shuttles are tested in place, while a maze goes through CheckMaze. That one settles the grid
 * size first, because Area measures from the first cell to the last, and then looks at pose, tile
 * template, water and respawn points. The last two are searched under the level root, not under
 * the maze.
 */
#include "tools/levelcheck/movers_check.h"

#include <cmath>

#include "engine/physics/collider.h"
#include "engine/render/renderer.h"
#include "game/run/maze_cell.h"
#include "game/run/maze_generator.h"
#include "game/run/run_level.h"
#include "game/world/props/accelerator.h"
#include "game/world/props/rail_bit.h"
#include "game/world/props/spring.h"
#include "game/world/props/water.h"

namespace stash {

namespace {

constexpr float kTolerance = 1e-4f;
// How far below the tiles a respawn point may lie, as the runners count a fall.
constexpr float kFallDepth = 0.5f;

// Both directions are compared, since forward alone would miss a roll about z.
bool Upright(const engine::Transform& t) {
    const engine::Vector3 s = t.lossyScale();
    return std::abs(s.x - 1) < kTolerance && std::abs(s.y - 1) < kTolerance &&
           std::abs(s.z - 1) < kTolerance && engine::Distance(t.forward(), {0, 0, 1}) < kTolerance &&
           engine::Distance(t.up(), {0, 1, 0}) < kTolerance;
}

void CheckTileTemplate(const game::MazeGenerator& maze, const std::function<void(std::string)>& problem) {
    const std::string who = "the maze " + maze.gameObject().name;
    const game::MazeCell* tile = maze.cellTemplate.get();
    // The later checks read through tile, so a missing template is reported alone, while several
    // missing parts of an existing one can be reported together.
    if (!tile) {
        problem(who + " has no cellTemplate");
        return;
    }
    if (!tile->rb) problem(who + ": its tile template has no body (rb)");
    if (!tile->col) problem(who + ": its tile template has no collider (col)");
    if (!tile->rend || !tile->activeMat || !tile->inactiveMat)
        problem(who + ": its tile template needs rend, activeMat and inactiveMat");
}

// The maze's floor area in world space, at its tiles' height.
engine::Bounds Area(const game::MazeGenerator& maze) {
    engine::Bounds area(maze.CellPos(0, 0), {0, 0, 0});
    // CellPos is taken as a tile's centre, so half a cell on either side reaches the outer edges:
    // tiles 2 wide with centres at x 0, 2 and 4 cover -1 to 5. cellSize.y runs along z.
    const engine::Vector3 half(maze.cellSize.x / 2, 0, maze.cellSize.y / 2);
    area.Encapsulate(maze.CellPos(0, 0) - half);
    area.Encapsulate(maze.CellPos(maze.size.x - 1, maze.size.y - 1) + half);
    return area;
}

// One trigger must cover the whole area on its own; two that cover half each do not add up. Solid
// colliders are passed over.
bool WaterBelow(const engine::GameObject& root, const engine::Bounds& area) {
    for (const auto* water : root.GetComponentsInChildren<game::Water>(true))
        for (const auto* c : water->gameObject().GetComponents<engine::Collider>()) {
            if (!c->isTrigger()) continue;
            const engine::Bounds b = c->bounds();
            if (b.min().x <= area.min().x + kTolerance && b.max().x >= area.max().x - kTolerance &&
                b.min().z <= area.min().z + kTolerance && b.max().z >= area.max().z - kTolerance &&
                b.max().y <= area.min().y + kTolerance)
                return true;
        }
    return false;
}

bool RespawnBefore(const engine::GameObject& root, const game::MazeGenerator& maze) {
    for (const auto* point : root.GetComponentsInChildren<game::IRespawnPoint>(true)) {
        const auto* c = dynamic_cast<const engine::Component*>(point);
        if (!c) continue;
        // The test takes the first row as centred on local z 0, so its front edge is at
        // -cellSize.y / 2: with cells 2 deep, a point at z -1.5 lies before the maze and one at
        // -0.5 lies on it. x is not looked at.
        const engine::Vector3 at = maze.transform().InverseTransformPoint(c->transform().position());
        if (at.z < -maze.cellSize.y / 2 && at.y >= -kFallDepth) return true;
    }
    return false;
}

void CheckMaze(const engine::GameObject& root, const game::MazeGenerator& maze,
               const std::function<void(std::string)>& problem) {
    const std::string who = "the maze " + maze.gameObject().name;
    if (maze.size.x < 2 || maze.size.y < 2) {
        problem(who + " is " + std::to_string(maze.size.x) + " x " + std::to_string(maze.size.y) +
                ", below 2 x 2");
        return;
    }
    if (!Upright(maze.transform()))
        problem(who + " is rotated or scaled (its runners run along +z over unscaled tiles)");
    CheckTileTemplate(maze, problem);
    if (!WaterBelow(root, Area(maze))) problem(who + " has no water trigger below the whole maze");
    if (!RespawnBefore(root, maze)) problem(who + " has no respawn point before its first row");
}

}  // namespace

void CheckMazesAndMovers(const engine::GameObject& root, const std::function<void(std::string)>& problem) {
    for (const auto* maze : root.GetComponentsInChildren<game::MazeGenerator>(true))
        CheckMaze(root, *maze, problem);
    for (const auto* belt : root.GetComponentsInChildren<game::Accelerator>(true)) {
        const std::string who = "the conveyor " + belt->gameObject().name;
        // Written as a negation so that a NaN speed is reported too, which maxSpeed <= 0 would let
        // through.
        if (!(belt->maxSpeed > 0))
            problem(who + " has maxSpeed " + std::to_string(belt->maxSpeed) + ", not above 0");
        if (!belt->rend)
            problem(who + " has no renderer (rend)");
        else if (belt->materialIndex >= static_cast<int>(belt->rend->sharedMaterials().size()))
            problem(who + ": materialIndex " + std::to_string(belt->materialIndex) +
                    " is beyond its renderer's " + std::to_string(belt->rend->sharedMaterials().size()) +
                    " materials");
    }
    for (const auto* spring : root.GetComponentsInChildren<game::Spring>(true))
        if (spring->pushForce == 0) problem("the spring " + spring->gameObject().name + " has pushForce 0");
    for (const auto* rail : root.GetComponentsInChildren<game::RailBit>(true)) {
        const std::string who = "the shuttle " + rail->gameObject().name;
        if (!rail->point1 || !rail->point2) problem(who + " needs both point1 and point2");
        if (rail->speed == 0) problem(who + " has speed 0");
    }
}

}  // namespace stash
