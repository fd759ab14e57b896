#pragma once
// A computer racer: runs its racer controller along navigation paths from one way marker to the
// next, choosing each next marker at random among the nearest ones ahead. A path is asked for
// again every half second or so, so the runner follows a changing course.
#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "engine/math/math.h"
#include "engine/nav/nav_types.h"
#include "engine/physics/rigidbody.h"
#include "engine/scene/component.h"
#include "engine/scene/ref.h"
#include "engine/scene/transform.h"
#include "engine/time/routine.h"
#include "game/run/run_level.h"
#include "game/world/character/character_controller_max.h"

namespace game {

class NPC : public engine::Behaviour {
  public:
    static constexpr float kAheadAtLeast = 0.5f;
    static constexpr float kRowDepth = 2;
    static constexpr size_t kChoices = 3;
    static constexpr float kCornerReached = 0.5f;
    static constexpr float kStepMargin = 0.1f;
    static constexpr int kJumpHoldAfter = 5;  // frames of jumping before it stops steering
    static constexpr float kRepathMin = 0.4f;
    static constexpr float kRepathMax = 0.6f;

    engine::Ref<CharacterControllerMax> controller;
    engine::Ref<engine::Rigidbody> rb;
    bool forceJump = false;
    bool forceStop = false;
    bool log = false;
    bool showPath = false;  // kept for the designers; nothing is drawn in the game

    engine::Transform* target() const { return target_.get(); }
    const engine::Vector2& move() const { return move_; }
    bool hold() const { return hold_; }
    void setHold(bool value) { hold_ = value; }
    int jumpFrames() const { return jumpFrames_; }
    int cornerIndex() const { return cornerIndex_; }
    // Empty before the first repath.
    const engine::NavPath* firstPath() const { return firstPath_.get(); }
    const engine::NavPath& latestPath() const { return *latestPath_; }
    const engine::NavPath& currentPath() const { return *currentPath_; }
    bool followingFirstPath() const { return firstPath_ && currentPath_ == firstPath_; }
    int repaths() const { return repaths_; }
    int routineRepaths() const { return routineRepaths_; }
    int choices() const { return choices_; }

    // A fresh path from the runner to its target.
    void Repath();

    void Start() override;
    void OnEnable() override;
    void Update() override;

    template <class V>
    void Fields(V& v) {
        v("controller", controller);
        v("rb", rb);
        v("forceJump", forceJump);
        v("forceStop", forceStop);
        v("log", log);
        v("showPath", showPath);
    }

  protected:
    // Called once the path is used up: picks the next target.
    virtual void ChooseNextWay();
    // Keeps the latest path fresh while the runner lives.
    virtual engine::Routine RepathRoutine();
    // The marker choice itself; false when no marker was chosen.
    bool ChooseAmongWays();
    // A new target, chosen: its path is asked for at once.
    void Choose(engine::Transform& t);
    void StartRepathRoutine();
    engine::Vector3 Position() const { return transform().position(); }
    void setMove(const engine::Vector2& value) { move_ = value; }
    // The routine's own repath (counted apart from those a choice makes).
    void RoutineRepath();

    // The row ahead: items sorted by how far ahead they stand along their own forward axis, those
    // less than half a unit ahead skipped, the walk ended 2 units beyond the first taken.
    template <class T>
    std::vector<T*> RowAhead(std::vector<T*> items) const;
    // The nearest few of `items`, nearest first.
    template <class T>
    void KeepNearest(std::vector<T*>& items) const;

  private:
    void LogCheck(const engine::Component& item, const engine::Vector3& offset, float ahead, float first,
                  size_t taken) const;
    void LogChoices(const std::vector<std::string>& names) const;
    void SwitchTo(const std::shared_ptr<engine::NavPath>& path);
    float Step() const;

    engine::Ref<engine::Transform> target_;
    engine::Vector2 move_{0, 0};
    bool hold_ = false;
    int jumpFrames_ = 0;
    int cornerIndex_ = 0;
    std::shared_ptr<engine::NavPath> firstPath_;
    std::shared_ptr<engine::NavPath> latestPath_ = std::make_shared<engine::NavPath>();
    std::shared_ptr<engine::NavPath> currentPath_ = latestPath_;
    // The incomplete latest path for which the runner last went back to its first path.
    const engine::NavPath* wentBackFor_ = nullptr;
    std::vector<engine::Ref<ChooseWay>> ways_;
    engine::RoutineHandle repathRoutine_;
    bool missingBodyLogged_ = false;
    int repaths_ = 0;
    int choices_ = 0;
    int routineRepaths_ = 0;
    int choseAt_ = -1;  // the routine repath of the last choice
};

template <class T>
std::vector<T*> NPC::RowAhead(std::vector<T*> items) const {
    const engine::Vector3 at = Position();
    std::vector<std::pair<float, T*>> sorted;
    for (T* item : items)
        sorted.emplace_back(engine::Dot(item->transform().forward(), item->transform().position() - at),
                            item);
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<T*> taken;
    float first = -1;
    for (const auto& [ahead, item] : sorted) {
        if (log) LogCheck(*item, item->transform().position() - at, ahead, first, taken.size());
        if (ahead < kAheadAtLeast) continue;
        if (taken.empty()) {
            first = ahead;
        } else if (ahead > first + kRowDepth) {
            break;
        }
        taken.push_back(item);
    }
    return taken;
}

template <class T>
void NPC::KeepNearest(std::vector<T*>& items) const {
    const engine::Vector3 at = Position();
    std::stable_sort(items.begin(), items.end(), [&](T* a, T* b) {
        return engine::Distance(a->transform().position(), at) <
               engine::Distance(b->transform().position(), at);
    });
    if (items.size() > kChoices) items.resize(kChoices);
    if (log) {
        std::vector<std::string> names;
        for (T* item : items) names.push_back(item->ToString());
        LogChoices(names);
    }
}

}  // namespace game
