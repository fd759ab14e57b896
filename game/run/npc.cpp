/*
 * Steers a computer racer each frame along a navigation path and picks a new way marker when the
 * path is used up. A routine and each marker choice call Repath, which only replaces latestPath_;
 * Update decides whether to follow that path or the first one, and hands the resulting move to the
 * controller. Paths are told apart by pointer, not by content. Other code asks for a jump or a
 * stop through forceJump and forceStop, which Update clears every frame.
 */
#include "game/run/npc.h"

#include <algorithm>
#include <limits>
#include <sstream>

#include "engine/core/log.h"
#include "engine/data/registry.h"
#include "engine/scene/world.h"
#include "engine/time/random.h"
#include "engine/time/time.h"
#include "game/core/path_probe.h"

namespace game {

void NPC::Start() {
    if (!controller) controller = GetComponent<CharacterControllerMax>();
    if (!rb && controller)
        rb = controller->rb ? controller->rb.get() : controller->GetComponent<engine::Rigidbody>();
    latestPath_ = std::make_shared<engine::NavPath>();
    // Sharing one empty path keeps Update from switching until a repath delivers another.
    currentPath_ = latestPath_;
    // The runner is its own first target, so the first path leads nowhere and the first marker
    // choice follows once it is used up.
    target_ = &transform();
    StartRepathRoutine();
}

void NPC::OnEnable() {
    // Deactivation (a crushed racer) ends the routine; the racer placed back runs on.
    if (started() && !repathRoutine_.IsRunning()) StartRepathRoutine();
}

void NPC::StartRepathRoutine() {
    repathRoutine_ = StartCoroutine(RepathRoutine());
}

engine::Routine NPC::RepathRoutine() {
    for (;;) {
        RoutineRepath();
        co_await engine::WaitForSeconds{engine::Random::Range(kRepathMin, kRepathMax)};
    }
}

void NPC::RoutineRepath() {
    // Update compares this count with choseAt_ to limit choices, so only the routine may raise it.
    ++routineRepaths_;
    Repath();
}

void NPC::Repath() {
    ++repaths_;
    const engine::Vector3 to = target_ ? target_->position() : Position();
    engine::Ref<PathProbe> probe = PathProbe::Instance();
    auto path = std::make_shared<engine::NavPath>(probe ? probe->GetPath(Position(), to) : engine::NavPath{});
    // A separate copy, so that following the first path and following the latest one stay
    // distinguishable by pointer.
    if (!firstPath_) firstPath_ = std::make_shared<engine::NavPath>(*path);
    latestPath_ = std::move(path);
}

void NPC::SwitchTo(const std::shared_ptr<engine::NavPath>& path) {
    currentPath_ = path;
    cornerIndex_ = 0;
    // Joins the path at its nearest corner rather than its start: with corners 4, 1 and 3 units
    // away, it begins at index 1. An empty path leaves index 0, which counts as used up.
    float best = std::numeric_limits<float>::infinity();
    for (size_t i = 0; i < path->corners.size(); ++i) {
        const float d = engine::Distance(path->corners[i], Position());
        if (d < best) {
            best = d;
            cornerIndex_ = static_cast<int>(i);
        }
    }
}

// The distance covered this frame at the current speed; without a body it is 0, and only closeness
// can then finish a corner.
float NPC::Step() const {
    if (!rb) return 0;
    return engine::Magnitude(rb->velocity()) * engine::Time::deltaTime();
}

void NPC::Update() {
    if (!controller) {
        forceJump = forceStop = false;
        return;
    }
    if (!rb && !missingBodyLogged_) {
        missingBodyLogged_ = true;
        engine::Log::Error("NPC without a physics body: " + ToString() + " takes no step into account", this);
    }

    // A runner whose marker cannot be reached fully heads back along its first path, once per
    // such path, so it can use it up and choose anew.
    if (firstPath_ && latestPath_->status != engine::NavPathStatus::PathComplete) {
        if (currentPath_ != firstPath_ && wentBackFor_ != latestPath_.get()) {
            wentBackFor_ = latestPath_.get();
            SwitchTo(firstPath_);
        }
    } else if (currentPath_ != latestPath_) {
        SwitchTo(latestPath_);
    }

    const engine::NavPath& path = *currentPath_;
    const int count = static_cast<int>(path.corners.size());
    if (path.status != engine::NavPathStatus::PathInvalid && cornerIndex_ < count) {
        const engine::Vector3 at = Position();
        engine::Vector3 toCorner = path.corners[cornerIndex_] - at;
        toCorner.y = 0;
        if (cornerIndex_ + 1 < count) {
            const engine::Vector3 toNext = path.corners[cornerIndex_ + 1] - at;
            // A negative product means the runner is already between the two corners. At x = 5
            // with corners at 4 and 9 it is -1 × 4, so the nearer corner is skipped instead of
            // turned back for.
            if (engine::Dot(toCorner, toNext) < 0) {
                ++cornerIndex_;
                toCorner = toNext;
            }
        }
        const float distance = engine::Magnitude(toCorner);
        const float step = Step();
        const engine::Vector3 direction = engine::Normalized(toCorner);
        move_ = {direction.x, direction.z};

        bool counting = true;
        if (hold_) {
            // The hold counts down whatever is asked meanwhile: a runner kept jumping by a zone
            // would otherwise never steer again, and stay in the zone for good.
            counting = false;
            if (jumpFrames_-- <= 0) hold_ = false;
        } else if (jumpFrames_ > kJumpHoldAfter) {
            // With forceJump set every frame, the count reaches 6 after six frames and the seventh
            // starts the hold. It then runs down to 0, which gives seven frames without steering
            // before the runner steers again.
            hold_ = true;
            counting = false;
        }
        if (counting) jumpFrames_ = forceJump ? jumpFrames_ + 1 : 0;
        if (log)
            engine::Log::Info(
                std::string("Here ") + (forceJump ? "True" : "False") + " " + (hold_ ? "True" : "False"),
                this);
        // Only the steering is dropped; a requested jump still reaches the controller.
        if (hold_ || forceStop) move_ = {0, 0};
        controller->Move(move_, forceJump);
        // The second test catches a fast runner that would overshoot: at 0.65 units away, a step
        // of 0.8 passes 0.65 + 0.1 and moves on to the next corner.
        if (distance < kCornerReached || step >= distance + kStepMargin) ++cornerIndex_;
    } else {
        // With no usable corner left, the runner heads straight for its target, level with the
        // ground.
        engine::Vector3 to = (target_ ? target_->position() : Position()) - Position();
        to.y = 0;
        const engine::Vector3 direction = engine::Normalized(to);
        move_ = {direction.x, direction.z};
        controller->Move(move_, forceJump);
        // With no marker fully reachable the runner chooses once per repath, not every frame.
        const bool stuck = firstPath_ && latestPath_->status != engine::NavPathStatus::PathComplete;
        if (cornerIndex_ >= count && (!stuck || choseAt_ != routineRepaths_)) {
            choseAt_ = routineRepaths_;
            ChooseNextWay();
        }
    }
    // Requests last one frame, so whoever wants a longer jump or stop must set them again each
    // frame.
    forceJump = false;
    forceStop = false;
}

void NPC::ChooseNextWay() {
    ChooseAmongWays();
}

bool NPC::ChooseAmongWays() {
    std::erase_if(ways_, [](const auto& w) { return !w; });
    // The scene is searched only when no known marker is left; markers added later go unnoticed
    // while an older one exists.
    if (ways_.empty())
        for (ChooseWay* way : engine::FindObjectsOfType<ChooseWay>()) ways_.emplace_back(way);
    if (ways_.empty()) return false;
    std::vector<ChooseWay*> all;
    for (auto& w : ways_) all.push_back(w.get());
    // The row is cut before the nearest are kept. Markers 0.2, 1, 2.5 and 3.5 ahead leave those at
    // 1 and 2.5, since 3.5 lies beyond 1 + 2.
    std::vector<ChooseWay*> accepted = RowAhead(std::move(all));
    KeepNearest(accepted);
    if (accepted.empty()) return false;
    Choose(accepted[engine::Random::Range(0, static_cast<int>(accepted.size()))]->transform());
    return true;
}

void NPC::Choose(engine::Transform& t) {
    ++choices_;
    target_ = &t;
    // Asking at once spares the runner a wait of up to 0.6 s for the routine.
    Repath();
}

void NPC::LogCheck(const engine::Component& item, const engine::Vector3& offset, float ahead, float first,
                   size_t taken) const {
    std::ostringstream line;
    line << "Check " << item.ToString() << " (" << offset.x << ", " << offset.y << ", " << offset.z << ") "
         << ahead << " " << first << " " << taken;
    engine::Log::Info(line.str(), this);
}

void NPC::LogChoices(const std::vector<std::string>& names) const {
    engine::Log::Info("Choose from " + std::to_string(names.size()), this);
    // The printed index is the one the random draw in ChooseAmongWays uses.
    for (size_t i = 0; i < names.size(); ++i) engine::Log::Info(std::to_string(i) + " " + names[i], this);
}

ENGINE_REGISTER(NPC) {}

}  // namespace game
