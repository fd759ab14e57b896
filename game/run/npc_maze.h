#pragma once
// The computer racer of maze levels: it hops from tile to tile across the maze, to a tile known
// to be safe when there is one, and jumps now and then. It follows no navigation path.
#include <optional>

#include "engine/math/math.h"
#include "engine/scene/ref.h"
#include "game/run/maze_generator.h"
#include "game/run/npc.h"

namespace game {

class NPCMaze : public NPC {
  public:
    static constexpr float kFallDepth = 0.5f;
    static constexpr float kReached = 0.3f;
    static constexpr float kJumpEvery = 5;  // the longest wait for a random jump

    MazeGenerator* generator() const { return generator_.get(); }
    float startHeight() const { return startHeight_; }
    float jumpTimer() const { return jumpTimer_; }
    const std::optional<engine::Vector3>& targetPoint() const { return targetPoint_; }
    const std::optional<GridPos>& currentCell() const { return currentCell_; }
    const std::optional<GridPos>& previousCell() const { return previousCell_; }

    // Picks the next tile (sets targetPoint and currentCell), or leaves both as they are.
    void ChooseTargetPoint();
    // Sets the tiles it has chosen, with no target (tools and tests).
    void SetCells(std::optional<GridPos> current, std::optional<GridPos> previous) {
        targetPoint_.reset();
        currentCell_ = current;
        previousCell_ = previous;
    }

    void Start() override;
    // The base's repath routine is never started for a maze runner.
    void OnEnable() override {}
    void Update() override;

    template <class V>
    void Fields(V& v) {
        NPC::Fields(v);
    }

  private:
    // The row whose near edge lies ahead of the runner; -1 past the last.
    int NextRow(float z) const;
    // The column whose centre lies nearest the runner's x.
    int NearestColumn(float x, int row) const;

    engine::Ref<MazeGenerator> generator_;
    float startHeight_ = 0;
    float jumpTimer_ = 0;
    std::optional<engine::Vector3> targetPoint_;
    std::optional<GridPos> currentCell_;
    std::optional<GridPos> previousCell_;
    bool missingControllerLogged_ = false;
};

}  // namespace game
