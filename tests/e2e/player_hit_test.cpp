#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>

#include "app/runner.h"
#include "engine/anim/animator.h"
#include "game/core/event_manager.h"
#include "game/core/events.h"
#include "game/mission/game_controller.h"
#include "game/world/character/character.h"
#include "tests/e2e/mission_session.h"
#include "tests/support/world_fixture.h"

namespace stash {
namespace {

constexpr float kDt = 0.02f;

// The road from a hit on the player to a lost life, on the shipped mission scene.
class PlayerHitEndToEnd : public ::testing::Test {
  public:
    void SetUp() override {
        session = std::make_unique<GameSession>(MissionOptions(data.path()));
        game = &LoadedGame(*session);
        ASSERT_TRUE(game->isLevelLoaded());
        auto& bus = *game::EventManager::Instance();
        for (const char* e : {game::Events::OnLoseLife, game::Events::OnFail})
            bus.AddListener<engine::Payload>(
                e, std::function<void(engine::Payload)>([this, e](engine::Payload) { ++raised[e]; }));
    }
    void TearDown() override { session.reset(); }

    void Tick(int frames = 1) {
        for (int i = 0; i < frames; ++i) session->Tick(kDt);
    }
    // Frames until `done` holds, at most `limit`; -1 when it never does.
    template <class F>
    int FramesUntil(F&& done, int limit = 1000) {
        for (int n = 0; n <= limit; ++n) {
            if (done()) return n;
            Tick();
        }
        return -1;
    }

    testing::TempDir data;
    std::unique_ptr<GameSession> session;
    game::GameController* game = nullptr;
    std::map<std::string, int> raised;
};

TEST_F(PlayerHitEndToEnd, MotionFeedsTheAnimatorAndThreeAcceptedHitsEndTheMission) {
    // 1. The player's figure, through its mover.
    ASSERT_NE(game->CurrentCharacterMover(), nullptr);
    auto* player = dynamic_cast<game::Character*>(game->CurrentCharacterMover()->GetCharacter());
    ASSERT_NE(player, nullptr) << "the player's mover has no Character";
    EXPECT_EQ(player->GetControlType(), game::Character::ControlType::player);
    engine::Animator* animator = player->GetAnimationController();
    ASSERT_NE(animator, nullptr);
    ASSERT_NE(player->GetHolder(), nullptr);
    EXPECT_EQ(game->LivesCount(), 3);

    // 2. Walking 0.1 a frame is 5 units/s, the figure's full speed.
    Tick(2);
    EXPECT_FALSE(animator->GetBool("Move")) << "standing at its start, away from the origin";
    for (int i = 0; i < 10; ++i) {
        player->transform().Translate({0, 0, 0.1f}, engine::Space::World);
        Tick();
    }
    EXPECT_TRUE(animator->GetBool("Move"));
    EXPECT_NEAR(animator->GetFloat("MoveSpeed"), 1.0f, 1e-3f);
    Tick(2);
    EXPECT_FALSE(animator->GetBool("Move"));
    EXPECT_FLOAT_EQ(animator->GetFloat("MoveSpeed"), 0);

    // 3. A falling hit costs a life and holds the figure for the length of "FallFlat".
    const float fallFlat = game::Character::GetAnimationLength(*animator, "FallFlat");
    ASSERT_GT(fallFlat, 0);
    player->Hit(true);
    EXPECT_EQ(raised[game::Events::OnLoseLife], 1);
    EXPECT_EQ(game->LivesCount(), 2);
    EXPECT_FALSE(player->IsCanMove().IsAllow());
    Tick();
    EXPECT_TRUE(animator->GetCurrentAnimatorStateInfo(0).IsName("FallFlat"));

    // 4. Hit again during the knock-down: no life lost.
    Tick(20);
    player->Hit(true);
    EXPECT_EQ(game->LivesCount(), 2);
    EXPECT_EQ(raised[game::Events::OnLoseLife], 1);
    const int locked = 21 + FramesUntil([&] { return player->IsCanMove().IsAllow(); });
    EXPECT_NEAR(locked * kDt, fallFlat, kDt + 1e-3f) << "the second hit did not lengthen the lock";

    // 5. Two more hits, each once the knock-down before has ended.
    for (int lives : {1, 0}) {
        ASSERT_GE(FramesUntil([&] { return !player->IsKnockDown(); }), 0);
        player->Hit(true);
        EXPECT_EQ(game->LivesCount(), lives);
    }
    EXPECT_EQ(raised[game::Events::OnLoseLife], 3);
    EXPECT_EQ(raised[game::Events::OnFail], 1);
    Tick(200);
    EXPECT_TRUE(player->IsCanMove().IsAllow() && player->GetHolder()->IsCanHold().IsAllow());
}

}  // namespace
}  // namespace stash
