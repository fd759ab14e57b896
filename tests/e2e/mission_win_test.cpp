#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "app/runner.h"
#include "engine/input/input.h"
#include "engine/platform/screen.h"
#include "engine/prefs/player_prefs.h"
#include "game/core/event_manager.h"
#include "game/core/events.h"
#include "game/core/game_controller.h"
#include "game/core/level_controller.h"
#include "game/core/prefs_keys.h"
#include "game/world/character.h"
#include "game/world/holder.h"
#include "tests/e2e/mission_session.h"
#include "tests/support/world_fixture.h"

namespace stash {
namespace {

constexpr float kDt = 0.02f;
constexpr float kObjectReach = 1.1f;  // ground distance to stand from what the figure picks up
constexpr float kSlotReach = 1.2f;    // and from a slot it fills

// Plays the shipped mission scene as a player would: the figure is brought before an object or a
// slot, and a release of the pointer does the rest. Holders and slots are only looked at.
class ScriptedPlayer {
public:
    explicit ScriptedPlayer(GameSession& session) : session_(session), game_(LoadedGame(session)) {
        auto& bus = *game::EventManager::Instance();
        for (const char* name : {game::Events::OnGetObject, game::Events::OnWasInstalled, game::Events::OnWin})
            bus.AddListener<engine::Payload>(name, std::function<void(engine::Payload)>([this, name](engine::Payload) { ++raised_[name]; }));
        figure_ = dynamic_cast<game::Character*>(game_.CurrentCharacterMover()->GetCharacter());
    }

    game::GameController& game() const { return game_; }
    game::Character* figure() const { return figure_; }
    int Raised(const char* name) const {
        auto it = raised_.find(name);
        return it == raised_.end() ? 0 : it->second;
    }

    void Tick(int frames = 1) {
        for (int i = 0; i < frames; ++i) session_.Tick(kDt);
    }

    // Brings the figure to stand `reach` from `point` on the ground, facing it, coming from where
    // it stands. It is placed there for now; walking there by the stick can take this over.
    void BringToFace(const engine::Vector3& point, float reach) {
        engine::Transform& t = figure_->transform();
        engine::Vector3 from = t.position() - point;
        from.y = 0;
        if (engine::SqrMagnitude(from) < 1e-6f) from = {0, 0, -1};
        const engine::Vector3 away = engine::Normalized(from);
        t.SetPositionAndRotation({point.x + away.x * reach, t.position().y, point.z + away.z * reach},
                                 engine::LookRotation(-away, engine::Vec3::up));
        Tick(2);  // the sensors see what is before it now
    }

    // A tap at the top of the screen, clear of the stick: down in one frame, up in the next.
    void Tap() {
        auto& feed = engine::Input::Feed();
        feed.MoveMouse({engine::Screen::width() * 0.5f, engine::Screen::height() * 0.8f});
        feed.SetMouseButton(0, true);
        feed.SetMouseButton(0, false);
    }

    // Ticks until `name` has been raised once more; false when it is not within `limit` frames.
    bool Await(const char* name, int limit = 200) {
        const int before = Raised(name);
        for (int i = 0; i < limit; ++i) {
            Tick();
            if (Raised(name) > before) return true;
        }
        return false;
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
            if (!h || h->IsMission() || h->IsInstalledOnStart() || h->IsHolding() || h->holdableType.get() != kind) continue;
            if (std::find(used_.begin(), used_.end(), h) != used_.end()) continue;
            used_.push_back(h);
            return h;
        }
        return nullptr;
    }

private:
    GameSession& session_;
    game::GameController& game_;
    game::Character* figure_ = nullptr;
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
        SCOPED_TRACE(object->gameObject().name + " into " + slot->gameObject().name);

        player.BringToFace(object->transform().position(), kObjectReach);
        player.Tap();
        ASSERT_TRUE(player.Await(game::Events::OnGetObject)) << "nothing picked up";
        ASSERT_EQ(holder->HoldingObject(), object) << "picked up something else";

        player.BringToFace(slot->transform().position(), kSlotReach);
        player.Tap();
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
        ASSERT_EQ(player.game().LoadedLevel()->gameObject().name, "Level" + std::to_string(level) + "(Clone)");
        ASSERT_NE(player.figure(), nullptr);

        WinByPlay(player);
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
