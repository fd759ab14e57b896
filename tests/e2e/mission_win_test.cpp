#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <numbers>
#include <optional>
#include <string>
#include <vector>

#include "app/runner.h"
#include "engine/nav/nav_graph.h"
#include "engine/prefs/player_prefs.h"
#include "game/core/event_manager.h"
#include "game/core/events.h"
#include "game/core/prefs_keys.h"
#include "game/mission/game_controller.h"
#include "game/mission/level_controller.h"
#include "game/world/character/character.h"
#include "game/world/character/character_mover.h"
#include "game/world/character/ground_plane.h"
#include "game/world/holding/holder.h"
#include "tests/e2e/mission_session.h"
#include "tests/e2e/stick_driver.h"
#include "tests/support/world_fixture.h"

namespace stash {
namespace {

constexpr float kObjectReach = 1.1f;  // ground distance to stand from what the figure picks up
constexpr float kSlotReach = 1.2f;    // and from a slot it fills
constexpr float kCornerReach = 0.3f;  // a corner on the way counts as passed this near
constexpr float kCreep = 0.05f;       // stick deflection for turning on the spot
constexpr int kStandPlaces = 8;       // places around a goal tried as the path's end

using engine::Vector2;
using engine::Vector3;

// Plays the shipped mission scene as a player would, with one thumb: it walks the figure by the
// on-screen stick along a path of the level's navigation graph, and lifting the thumb (a release
// of the pointer) is the one toggle that picks up or puts down. The finger stays on the stick
// while walking so that no other release toggles. Holders and slots are only looked at.
class ScriptedPlayer {
  public:
    explicit ScriptedPlayer(GameSession& session) : game_(LoadedGame(session)) {
        auto& bus = *game::EventManager::Instance();
        for (const char* name :
             {game::Events::OnGetObject, game::Events::OnWasInstalled, game::Events::OnWin})
            bus.AddListener<engine::Payload>(name, std::function<void(engine::Payload)>(
                                                       [this, name](engine::Payload) { ++raised_[name]; }));
        mover_ = dynamic_cast<game::JoystickMover*>(game_.CurrentCharacterMover());
        if (mover_) {
            figure_ = dynamic_cast<game::Character*>(mover_->GetCharacter());
            stick_.emplace(session, *mover_->joystick, mover_->transform());
        }
    }

    game::GameController& game() const { return game_; }
    game::Character* figure() const { return figure_; }
    bool ready() const { return figure_ && mover_->joystick && engine::NavGraph::active(); }
    int Raised(const char* name) const {
        auto it = raised_.find(name);
        return it == raised_.end() ? 0 : it->second;
    }
    void Tick(int frames = 1) { stick_->Tick(frames); }

    // Walks by the stick to stand `reach` from `goal` on the ground, facing it, and stands still
    // there with the finger down on the stick's centre.
    ::testing::AssertionResult WalkBefore(const game::HoldableObject& goal, float reach) {
        const Vector3 point = goal.transform().position();
        const std::string going =
            " going to stand before " + goal.gameObject().name + " at " + GroundText(point);
        engine::NavPath path;
        if (!PathBefore(point, reach, path))
            return ::testing::AssertionFailure() << "no path from " << GroundText(Feet()) << going;
        if (!stick_->pressed()) stick_->Press();
        const size_t count = path.corners.size();
        for (size_t i = 1; i < count; ++i) {
            const Vector3& corner = path.corners[i];
            const bool last = i + 1 == count;
            const auto walked = last ? stick_->WalkTo(corner, FramesFor(corner))
                                     : stick_->WalkTo(corner, FramesFor(corner), kCornerReach, kCornerReach);
            if (!walked)
                return ::testing::AssertionFailure()
                       << "corner " << i << " of " << count - 1 << going << ": " << walked.message();
        }
        if (auto faced = TurnToward(point); !faced)
            return ::testing::AssertionFailure() << faced.message() << going;
        stick_->Drag({0, 0});
        Tick(2);
        return ::testing::AssertionSuccess();
    }

    // The thumb leaves the stick: the release that toggles holding.
    void LetGo() { stick_->Lift(); }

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
    Vector3 Feet() const { return stick_->Feet(); }

    // The shortest complete path to one of the places around `point`, `reach` away, that lie on the
    // graph: free objects cut it, so their centres are off it.
    bool PathBefore(const Vector3& point, float reach, engine::NavPath& best) const {
        engine::NavGraph& graph = *engine::NavGraph::active();
        best.Clear();
        for (int i = 0; i < kStandPlaces; ++i) {
            const float angle = 2 * std::numbers::pi_v<float> * static_cast<float>(i) / kStandPlaces;
            const Vector3 place = point + Vector3(std::sin(angle), 0, std::cos(angle)) * reach;
            engine::NavHit hit;
            if (!graph.SamplePosition(place, hit, 0.5f) || game::GroundDistance(hit.position, place) > 0.05f)
                continue;
            engine::NavPath path;
            if (!graph.CalculatePath(Feet(), hit.position, path) ||
                path.status != engine::NavPathStatus::PathComplete)
                continue;
            if (best.corners.empty() || path.Length() < best.Length()) best = path;
        }
        return !best.corners.empty();
    }

    // A frame budget for walking straight to `point`: twice the time at full speed, and a second.
    int FramesFor(const Vector3& point) const {
        return 50 + static_cast<int>(2 * game::GroundDistance(Feet(), point) /
                                     (figure_->MoveSpeed() * StickDriver::kDt));
    }

    // Creeps toward `point` until the figure faces it within 10 degrees.
    ::testing::AssertionResult TurnToward(const Vector3& point, int limit = 60) {
        for (int frame = 0; frame < limit; ++frame) {
            const Vector3 toward = game::Flatten(point - Feet());
            const Vector3 facing = game::Flatten(mover_->transform().forward());
            if (engine::Dot(engine::Normalized(toward), engine::Normalized(facing)) >
                std::cos(engine::Deg2Rad * 10)) {
                return ::testing::AssertionSuccess();
            }
            stick_->Drag(engine::Normalized(Vector2(toward.x, toward.z)) * kCreep);
            Tick();
        }
        return ::testing::AssertionFailure() << "not facing " << GroundText(point) << " after " << limit
                                             << " frames of turning at " << GroundText(Feet());
    }

    game::GameController& game_;
    game::JoystickMover* mover_ = nullptr;
    game::Character* figure_ = nullptr;
    std::optional<StickDriver> stick_;
    std::map<std::string, int> raised_;
    std::vector<const game::HoldableObject*> used_;
};

// Every step of the level, in order, carried out by play; then the level is won.
void WinByPlay(ScriptedPlayer& player) {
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

TEST(MissionWinEndToEnd, EachShippedLevelIsWonByPlay) {
    for (const int level : {1, 2, 3}) {
        SCOPED_TRACE("level " + std::to_string(level));
        testing::TempDir data;
        GameSession session(MissionOptions(data.path()));
        game::LevelController::OverrideCurrentPrefsIndex(level);
        ScriptedPlayer player(session);
        ASSERT_EQ(player.game().LoadedLevel()->gameObject().name,
                  "Level" + std::to_string(level) + "(Clone)");
        ASSERT_TRUE(player.ready()) << "the figure, its stick and the navigation graph are in place";

        ASSERT_NO_FATAL_FAILURE(WinByPlay(player));
        EXPECT_EQ(player.Raised(game::Events::OnWin), 1);
        EXPECT_EQ(player.game().GameState(), game::GameControllerState::GameFinish);
        EXPECT_EQ(engine::PlayerPrefs::GetInt(game::PrefsKeys::LevelIndex, 0), level + 1);
        game::Character& figure = *player.figure();
        game::Holder& holder = *figure.GetHolder();
        EXPECT_TRUE(figure.IsCanMove().IsAllow());
        EXPECT_TRUE(figure.IsCanRotate().IsAllow());
        EXPECT_TRUE(holder.IsCanHold().IsAllow());
        EXPECT_TRUE(holder.IsCanRelease().IsAllow());
        EXPECT_TRUE(holder.IsCanSwing().IsAllow());
    }
}

}  // namespace
}  // namespace stash
