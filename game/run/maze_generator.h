#pragma once
// The maze floor of a race level: a grid of tiles with one hidden path of solid tiles from the
// first row to the last; every other tile gives way under a runner. The path is a random walk
// drawn from the engine's generator, so a seed gives one maze.
#include <string>
#include <vector>

#include "engine/math/math.h"
#include "engine/scene/game_object.h"
#include "engine/scene/ref.h"
#include "game/core/singleton.h"

namespace game {

class MazeCell;

// A column and a row of the grid (or a width and a height).
struct GridPos {
    int x = 0;
    int y = 0;

    bool operator==(const GridPos&) const = default;

    template <class V>
    void Fields(V& v) {
        v("x", x);
        v("y", y);
    }
};

class MazeGenerator : public Singleton<MazeGenerator> {
  public:
    enum class Direction { up = 0, right = 1, down = 2, left = 3 };
    static constexpr int kMaxSteps = 10000;

    GridPos size;  // columns along local x, rows along local z
    engine::Ref<MazeCell> cellTemplate;
    engine::Vector2 cellSize{1, 1};
    engine::Ref<engine::GameObject> lastJumper;  // a template, placed under the last path tile

    GridPos walker;
    std::vector<Direction> freeDirections;

    // Draws the path and builds the tiles, replacing any built before. A grid below 2 × 2 throws
    // std::invalid_argument and builds nothing.
    void Generate();
    // The walk alone, without tiles (so a level's maze can be checked unbuilt); the same rules and
    // draws as Generate. Throws as Generate does.
    void DrawPath();
    // One move of the walk.
    void Step();
    // The world centre of a tile.
    engine::Vector3 CellPos(int x, int y) const;
    bool Inside(int x, int y) const { return x >= 0 && y >= 0 && x < size.x && y < size.y; }

    // 1 for a path tile; [column][row].
    const std::vector<std::vector<int>>& pathGrid() const { return pathGrid_; }
    // The tiles by [column][row]; empty before Generate.
    const std::vector<std::vector<engine::Ref<MazeCell>>>& field() const { return field_; }
    MazeCell* Cell(int x, int y) const;
    const std::vector<engine::Ref<MazeCell>>& cells() const { return cells_; }
    // Steps the last walk took, and whether it was cut at kMaxSteps.
    int steps() const { return steps_; }
    bool cut() const { return cut_; }

    void Awake() override { Generate(); }

    template <class V>
    void Fields(V& v) {
        v("size", size);
        v("cellTemplate", cellTemplate);
        v("cellSize", cellSize);
        v("lastJumper", lastJumper);
    }

  private:
    bool IsPath(int x, int y) const { return Inside(x, y) && pathGrid_[x][y] == 1; }
    void Mark() { pathGrid_[walker.x][walker.y] = 1; }
    void Walk();
    void DestroyTiles();

    std::vector<std::vector<int>> pathGrid_;
    std::vector<std::vector<engine::Ref<MazeCell>>> field_;
    std::vector<engine::Ref<MazeCell>> cells_;
    int steps_ = 0;
    bool cut_ = false;
};

}  // namespace game
