#pragma once
// A scripted player for the shipped mission scene: it walks by the on-screen stick and toggles
// holding by lifting its thumb, as a player would, and only looks at holders and slots.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <numbers>
#include <optional>
#include <string>
#include <vector>

#include "engine/input/input.h"
#include "engine/nav/nav_graph.h"
#include "engine/physics/character_controller.h"
#include "engine/physics/collider.h"
#include "engine/scene/world.h"
#include "engine/ui/rect_transform.h"
#include "game/core/event_manager.h"
#include "game/core/events.h"
#include "game/mission/game_controller.h"
#include "game/world/ai/behaviour_tasks.h"
#include "game/world/ai/character_ai.h"
#include "game/world/character/character.h"
#include "game/world/character/character_mover.h"
#include "game/world/character/ground_plane.h"
#include "game/world/holding/holder.h"
#include "game/world/props/door.h"
#include "game/world/props/trap.h"
#include "tests/e2e/mission_session.h"
#include "tests/e2e/stick_driver.h"

namespace stash {

inline constexpr float kObjectReach = 1.1f;   // ground distance to stand from what the figure picks up
inline constexpr float kSlotReach = 1.2f;     // and from a slot it fills
inline constexpr float kCornerReach = 0.3f;   // a corner on the way counts as passed this near
inline constexpr float kCreep = 0.05f;        // stick deflection for turning on the spot
inline constexpr int kStandPlaces = 8;        // places around a goal tried as the path's end
inline constexpr float kKeepClear = 0.2f;     // room kept beyond the capsule from what it walks round
inline constexpr float kDetourStep = 0.5f;    // spacing of the places tried as a detour's midpoint
inline constexpr float kDetourReach = 10.0f;  // how far beyond both ends a detour may swing

// Plays the shipped mission scene as a player would, with one thumb: it walks the figure by the
// on-screen stick along a path of the level's navigation graph, and lifting the thumb (a release
// of the pointer) is the one toggle that picks up or puts down. The finger stays on the stick
// while walking so that no other release toggles. Holders and slots are only looked at.
class ScriptedPlayer {
  public:
    explicit ScriptedPlayer(GameSession& session) : game_(LoadedGame(session)) {
        auto& bus = *game::EventManager::Instance();
        for (const char* name : {game::Events::OnGetObject, game::Events::OnLoseObject,
                                 game::Events::OnWasInstalled, game::Events::OnWin, game::Events::OnLoseLife})
            unsubscribe_.push_back(bus.AddListener<engine::Payload>(
                name,
                std::function<void(engine::Payload)>([this, name](engine::Payload) { ++raised_[name]; })));
        mover_ = dynamic_cast<game::JoystickMover*>(game_.CurrentCharacterMover());
        if (mover_) {
            figure_ = dynamic_cast<game::Character*>(mover_->GetCharacter());
            stick_.emplace(session, *mover_->joystick, mover_->transform());
            start_ = Feet();
        }
    }

    // A session may outlive its players (the soak makes one per level load).
    ~ScriptedPlayer() {
        if (game::EventManager::Instance())
            for (auto& unsubscribe : unsubscribe_) unsubscribe();
    }
    ScriptedPlayer(const ScriptedPlayer&) = delete;
    ScriptedPlayer& operator=(const ScriptedPlayer&) = delete;

    game::GameController& game() const { return game_; }
    game::Character* figure() const { return figure_; }
    bool ready() const { return figure_ && mover_->joystick && engine::NavGraph::active(); }
    int Raised(const char* name) const {
        auto it = raised_.find(name);
        return it == raised_.end() ? 0 : it->second;
    }
    void Tick(int frames = 1) { stick_->Tick(frames); }
    // Called after every frame the player ticks, to read the state as it goes.
    void WatchEveryFrame(std::function<void()> watch) { stick_->afterFrame = std::move(watch); }

    // Walks by the stick to stand `reach` from `goal` on the ground, facing it, and stands still
    // there with the finger down on the stick's centre. As a player would, it goes round a door
    // leaf that cannot open (the graph runs through its doorway) and round an armed trap.
    ::testing::AssertionResult WalkBefore(const game::HoldableObject& goal, float reach) {
        const engine::Vector3 point = goal.transform().position();
        const std::string going =
            " going to stand before " + goal.gameObject().name + " at " + GroundText(point);
        engine::NavPath path;
        if (!PathBefore(point, reach, path))
            return ::testing::AssertionFailure() << "no path from " << GroundText(Feet()) << going;
        return WalkAlong(path, point, going);
    }

    // Walks by the stick to `place` along the graph's own path, whatever lies on it, then turns to
    // face `facing`.
    ::testing::AssertionResult WalkTo(const engine::Vector3& place, const engine::Vector3& facing) {
        const std::string going = " going to " + GroundText(place);
        engine::NavPath path;
        if (!Complete(*engine::NavGraph::active(), Feet(), place, path))
            return ::testing::AssertionFailure() << "no path from " << GroundText(Feet()) << going;
        return WalkAlong(path, facing, going);
    }

  private:
    // Along the path's corners, then turning to face `point`.
    ::testing::AssertionResult WalkAlong(const engine::NavPath& path, const engine::Vector3& point,
                                         const std::string& going) {
        if (!stick_->pressed()) stick_->Press();
        const size_t count = path.corners.size();
        for (size_t i = 1; i < count; ++i) {
            const engine::Vector3& corner = path.corners[i];
            const bool last = i + 1 == count;
            const auto walked = last ? stick_->WalkTo(corner, FramesFor(corner))
                                     : stick_->WalkTo(corner, FramesFor(corner), kCornerReach, kCornerReach);
            if (!walked)
                return ::testing::AssertionFailure()
                       << "corner " << i << " of " << count - 1 << going << ": " << walked.message();
        }
        if (stick_->stopWalking && stick_->stopWalking()) return ::testing::AssertionSuccess();
        if (auto faced = TurnToward(point); !faced)
            return ::testing::AssertionFailure() << faced.message() << going;
        stick_->Drag({0, 0});
        Tick(2);
        return ::testing::AssertionSuccess();
    }

  public:
    // The thumb leaves the stick: the release that toggles holding.
    void LetGo() { stick_->Lift(); }
    bool ThumbDown() const { return stick_ && stick_->pressed(); }

    // Ticks until `done` holds, at most `seconds` of game time; false when it never held.
    template <class F>
    bool Within(float seconds, F&& done) {
        const long frames = std::lround(seconds / StickDriver::kDt);
        for (long i = 0; i < frames; ++i) {
            if (done()) return true;
            Tick();
        }
        return done();
    }
    // Where the figure and `other` (a guard, by default) stand, for failure messages.
    std::string Places(const engine::Component& other, const std::string& who = "the guard") const {
        return " (the figure at " + GroundText(figure_->transform().position()) + ", " + who + " at " +
               GroundText(other.transform().position()) + ")";
    }

    // Picks `object` up and puts it into `slot`, by the stick and the thumb.
    ::testing::AssertionResult Install(game::HoldableObject& object, game::HoldableObject& slot) {
        const std::string what = " (" + object.gameObject().name + " into " + slot.gameObject().name + ")";
        if (auto walked = WalkBefore(object, kObjectReach); !walked)
            return ::testing::AssertionFailure() << "walking to pick up: " << walked.message() << what;
        LetGo();
        if (auto got = Await(game::Events::OnGetObject); !got)
            return ::testing::AssertionFailure() << "nothing picked up: " << got.message() << what;
        if (auto walked = WalkBefore(slot, kSlotReach); !walked)
            return ::testing::AssertionFailure() << "walking to the slot: " << walked.message() << what;
        LetGo();
        if (auto put = Await(game::Events::OnWasInstalled); !put)
            return ::testing::AssertionFailure() << "nothing installed: " << put.message() << what;
        if (slot.InstalledObject() != &object)
            return ::testing::AssertionFailure() << "another object installed" << what;
        return ::testing::AssertionSuccess();
    }

    // A tap at the centre of `element` with a second finger, the thumb first leaving the stick
    // (the stick follows one finger at a time; the next walk puts the thumb back).
    ::testing::AssertionResult Tap(const engine::Component& element) {
        const auto* rect = dynamic_cast<const engine::RectTransform*>(&element.transform());
        if (!rect || !element.gameObject().activeInHierarchy())
            return ::testing::AssertionFailure()
                   << element.gameObject().name << " is not a shown interface element";
        if (stick_->pressed()) {
            stick_->Lift();
            Tick();
        }
        engine::Input::Feed().BeginTouch(1, ScreenCentre(*rect));
        Tick();
        engine::Input::Feed().EndTouch(1);
        Tick(2);
        return ::testing::AssertionSuccess();
    }

    // Once `guard` is back on patrol, carries `object` to the patrol guard's wall on level 2 and
    // waits there until a blow costs a life (which may come on the way).
    ::testing::AssertionResult StruckCarrying(game::HoldableObject& object, const game::CharacterAI& guard) {
        const int before = game_.LivesCount();
        auto ready = [&] {
            return !guard.GetHolder()->IsHolding() && figure_->IsCanMove().IsAllow() &&
                   guard.behaviourTree->HasActiveTask<game::PatrolSpline>();
        };
        // A figure knocked between the guard and the drop it carries back stands in its way: after
        // a while it walks back to where it started.
        if (!Within(5, ready)) {
            if (auto back = WalkTo(start_, start_ + engine::Vector3(0, 0, 1)); !back)
                return ::testing::AssertionFailure() << "out of the guard's way: " << back.message();
            if (!Within(25, ready))
                return ::testing::AssertionFailure()
                       << "the guard is not back on patrol (tasks" << ActiveTasks(guard) << ", returning "
                       << ReturnText(guard) << ")" << Places(guard);
        }
        if (figure_->GetHolder()->HoldingObject() != &object) {
            if (auto walked = WalkBefore(object, kObjectReach); !walked)
                return ::testing::AssertionFailure() << "to the object: " << walked.message();
            LetGo();
            if (auto got = Await(game::Events::OnGetObject); !got)
                return ::testing::AssertionFailure() << "not picked up: " << got.message();
        }
        // The guard may strike on the way; by the wall, a figure that cannot turn is still in view.
        stick_->stopWalking = [&] { return game_.LivesCount() < before; };
        auto walked = WalkTo({-4.5f, 0, -5.6f}, {-4.5f, 0, -7.45f});
        stick_->stopWalking = {};
        if (!Within(20, [&] { return game_.LivesCount() < before; }))
            return ::testing::AssertionFailure() << "no blow landed" << Places(guard)
                                                 << (walked ? "" : "; to the wall: ") << walked.message();
        return ::testing::AssertionSuccess();
    }

    static std::string ReturnText(const game::CharacterAI& guard) {
        auto r = guard.behaviourTree->Variable<engine::Ref<game::HoldableObject>>("ReturnObject");
        return r ? r->gameObject().name + " at " + GroundText(r->transform().position())
                 : std::string("nothing");
    }
    static std::string ActiveTasks(const game::CharacterAI& guard) {
        std::string names;
        for (const engine::Task* task : guard.behaviourTree->ActiveTasks()) names += " " + task->ToString();
        return names;
    }

    // Ticks until `name` has been raised once more, at most `limit` frames.
    ::testing::AssertionResult Await(const char* name, int limit = 200) {
        const int before = Raised(name);
        for (int i = 0; i < limit; ++i) {
            Tick();
            if (Raised(name) > before) return ::testing::AssertionSuccess();
        }
        return ::testing::AssertionFailure() << "no \"" << name << "\" within " << limit
                                             << " frames; the figure stands at " << GroundText(Feet());
    }

    // The level's free object of that name, and its slot of that kind.
    game::HoldableObject* Free(const std::string& name) const {
        for (const auto& ref : game_.AllHoldableObjects())
            if (ref && !ref->IsMission() && ref->gameObject().name == name) return ref.get();
        return nullptr;
    }
    game::HoldableObject* SlotOf(const std::string& kind) const {
        for (const auto& ref : game_.AllHoldableObjects())
            if (ref && ref->IsMission() && ref->holdableType && ref->holdableType->name == kind)
                return ref.get();
        return nullptr;
    }

    // The first empty slot of the current step, and a free object of its kind not used yet.
    game::HoldableObject* NextSlot() const {
        const game::HoldableObjectType* step = game_.GetCurrentStep();
        for (const auto& [kind, slots] : game_.MissionDict())
            if (kind.get() == step)
                for (const auto& s : slots)
                    if (s) return s.get();
        return nullptr;
    }
    game::HoldableObject* FreeObjectOf(const game::HoldableObjectType* kind) {
        for (const auto& ref : game_.AllHoldableObjects()) {
            game::HoldableObject* h = ref.get();
            if (!h || h->IsMission() || h->IsInstalledOnStart() || h->IsHolding() ||
                h->holdableType.get() != kind)
                continue;
            if (std::find(used_.begin(), used_.end(), h) != used_.end()) continue;
            used_.push_back(h);
            return h;
        }
        return nullptr;
    }

  private:
    engine::Vector3 Feet() const { return stick_->Feet(); }

    // A box on the ground the figure keeps out of: its centre, its axes and half sizes there.
    struct Keepout {
        engine::Vector3 centre, right, forward;
        float halfX = 0, halfZ = 0;
    };

    // What the graph does not know of but a player sees and walks round: the leaves of doors that
    // cannot open and the traps still armed, grown by the capsule's radius and some room.
    std::vector<Keepout> Keepouts() const {
        std::vector<Keepout> out;
        const auto* capsule = figure_->gameObject().GetComponent<engine::CharacterController>();
        const float grow = (capsule ? capsule->radius() : 0.5f) + kKeepClear;
        auto add = [&](const engine::GameObject& owner) {
            for (auto* box : owner.GetComponents<engine::BoxCollider>()) {
                const engine::Transform& t = box->transform();
                const engine::Vector3 half = box->WorldHalfExtents();
                out.push_back({t.TransformPoint(box->center()), game::Flatten(t.right()),
                               game::Flatten(t.forward()), half.x + grow, half.z + grow});
            }
        };
        for (game::Door* door : engine::FindObjectsOfType<game::Door>())
            if (!door->IsCanOpen.IsAllow() && door->collider) add(door->collider->gameObject());
        for (game::Trap* trap : engine::FindObjectsOfType<game::Trap>())
            if (trap->IsActiveAndEnabled()) add(trap->gameObject());
        // One the figure already stands in, it can only walk out of.
        const engine::Vector3 feet = Feet();
        std::erase_if(out, [&feet](const Keepout& box) { return Meets(box, feet, feet); });
        return out;
    }

    // Whether the ground segment a-b meets the box (clipped against it in the box's axes).
    static bool Meets(const Keepout& box, const engine::Vector3& a, const engine::Vector3& b) {
        const engine::Vector3 from = game::Flatten(a - box.centre), step = game::Flatten(b - a);
        float enter = 0, leave = 1;
        for (const auto& [axis, half] :
             {std::pair{box.right, box.halfX}, std::pair{box.forward, box.halfZ}}) {
            const float start = engine::Dot(from, axis), rate = engine::Dot(step, axis);
            if (std::abs(rate) < 1e-6f) {
                if (std::abs(start) > half) return false;
                continue;
            }
            float t0 = (-half - start) / rate, t1 = (half - start) / rate;
            if (t0 > t1) std::swap(t0, t1);
            enter = std::max(enter, t0);
            leave = std::min(leave, t1);
            if (enter > leave) return false;
        }
        return true;
    }

    static bool Clear(const engine::NavPath& path, const std::vector<Keepout>& keepouts) {
        for (size_t i = 1; i < path.corners.size(); ++i)
            for (const Keepout& box : keepouts)
                if (Meets(box, path.corners[i - 1], path.corners[i])) return false;
        return true;
    }

    static bool Complete(engine::NavGraph& graph, const engine::Vector3& from, const engine::Vector3& to,
                         engine::NavPath& path) {
        return graph.CalculatePath(from, to, path) && path.status == engine::NavPathStatus::PathComplete;
    }

    // The graph's path from the feet to `to` when it keeps clear of `keepouts`; else the shortest
    // clear path by way of one place of the graph on a grid around both ends.
    bool PathAround(const engine::Vector3& to, const std::vector<Keepout>& keepouts,
                    engine::NavPath& best) const {
        engine::NavGraph& graph = *engine::NavGraph::active();
        best.Clear();
        if (!Complete(graph, Feet(), to, best)) return false;
        if (Clear(best, keepouts)) return true;
        best.Clear();
        const engine::Vector3 feet = Feet();
        const float west = std::min(feet.x, to.x) - kDetourReach,
                    east = std::max(feet.x, to.x) + kDetourReach;
        const float south = std::min(feet.z, to.z) - kDetourReach,
                    north = std::max(feet.z, to.z) + kDetourReach;
        for (float x = std::floor(west); x <= east; x += kDetourStep)
            for (float z = std::floor(south); z <= north; z += kDetourStep) {
                engine::NavHit hit;
                if (!graph.SamplePosition({x, feet.y, z}, hit, kDetourStep / 2)) continue;
                engine::NavPath first, second;
                if (!Complete(graph, feet, hit.position, first) || !Clear(first, keepouts)) continue;
                const float length = first.Length();
                if (!best.corners.empty() && length + game::GroundDistance(hit.position, to) >= best.Length())
                    continue;
                if (!Complete(graph, hit.position, to, second) || !Clear(second, keepouts)) continue;
                if (!best.corners.empty() && length + second.Length() >= best.Length()) continue;
                best = first;
                best.corners.insert(best.corners.end(), second.corners.begin() + 1, second.corners.end());
            }
        return !best.corners.empty();
    }

    // The shortest complete path, clear of what the figure walks round, to one of the places around
    // `point`, `reach` away, that lie on the graph: free objects cut it, so their centres are off it.
    bool PathBefore(const engine::Vector3& point, float reach, engine::NavPath& best) const {
        engine::NavGraph& graph = *engine::NavGraph::active();
        const std::vector<Keepout> keepouts = Keepouts();
        best.Clear();
        for (int i = 0; i < kStandPlaces; ++i) {
            const float angle = 2 * std::numbers::pi_v<float> * static_cast<float>(i) / kStandPlaces;
            const engine::Vector3 place =
                point + engine::Vector3(std::sin(angle), 0, std::cos(angle)) * reach;
            engine::NavHit hit;
            if (!graph.SamplePosition(place, hit, 0.5f) || game::GroundDistance(hit.position, place) > 0.05f)
                continue;
            engine::NavPath path;
            if (!PathAround(hit.position, keepouts, path)) continue;
            if (best.corners.empty() || path.Length() < best.Length()) best = path;
        }
        return !best.corners.empty();
    }

    // A frame budget for walking straight to `point`: twice the time at full speed, and a second.
    int FramesFor(const engine::Vector3& point) const {
        return 50 + static_cast<int>(2 * game::GroundDistance(Feet(), point) /
                                     (figure_->MoveSpeed() * StickDriver::kDt));
    }

    // Creeps toward `point` until the figure faces it within 10 degrees.
    ::testing::AssertionResult TurnToward(const engine::Vector3& point, int limit = 60) {
        for (int frame = 0; frame < limit; ++frame) {
            const engine::Vector3 toward = game::Flatten(point - Feet());
            const engine::Vector3 facing = game::Flatten(mover_->transform().forward());
            if (engine::Dot(engine::Normalized(toward), engine::Normalized(facing)) >
                std::cos(engine::Deg2Rad * 10)) {
                return ::testing::AssertionSuccess();
            }
            stick_->Drag(engine::Normalized(engine::Vector2(toward.x, toward.z)) * kCreep);
            Tick();
        }
        return ::testing::AssertionFailure() << "not facing " << GroundText(point) << " after " << limit
                                             << " frames of turning at " << GroundText(Feet());
    }

    game::GameController& game_;
    game::JoystickMover* mover_ = nullptr;
    game::Character* figure_ = nullptr;
    std::optional<StickDriver> stick_;
    engine::Vector3 start_{0, 0, 0};
    std::map<std::string, int> raised_;
    std::vector<const game::HoldableObject*> used_;
    std::vector<game::Unsubscribe> unsubscribe_;
};

// Every step of the level, in order, carried out by play; then the level is won.
inline void WinByPlay(ScriptedPlayer& player) {
    game::Holder* holder = player.figure()->GetHolder();
    ASSERT_NE(holder, nullptr);
    int installs = 0;
    while (player.game().GetCurrentStep()) {
        game::HoldableObject* slot = player.NextSlot();
        ASSERT_NE(slot, nullptr);
        game::HoldableObject* object = player.FreeObjectOf(slot->holdableType.get());
        ASSERT_NE(object, nullptr) << "no free object for the step " << slot->holdableType->name;
        SCOPED_TRACE(object->gameObject().name + " at " + GroundText(object->transform().position()) +
                     " into " + slot->gameObject().name + " at " + GroundText(slot->transform().position()));

        ASSERT_TRUE(player.WalkBefore(*object, kObjectReach)) << "walking to pick up";
        player.LetGo();
        ASSERT_TRUE(player.Await(game::Events::OnGetObject)) << "nothing picked up";
        ASSERT_EQ(holder->HoldingObject(), object) << "picked up something else";

        ASSERT_TRUE(player.WalkBefore(*slot, kSlotReach)) << "walking to the slot";
        player.LetGo();
        ASSERT_TRUE(player.Await(game::Events::OnWasInstalled)) << "nothing installed";
        EXPECT_EQ(slot->InstalledObject(), object);
        EXPECT_FALSE(holder->IsHolding());
        ASSERT_LT(++installs, 20) << "the steps do not end";
    }
    player.Tick(5);
}

}  // namespace stash
