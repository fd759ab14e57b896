#include <gtest/gtest.h>

#include <algorithm>

#include "engine/input/input.h"
#include "engine/physics/rigidbody.h"
#include "game/core/input_manager.h"
#include "game/ui/ui_button.h"
#include "tests/e2e/run_session.h"
#include "tests/support/world_fixture.h"

namespace stash {
namespace {

constexpr uint32_t kSeed = 2027;

TEST(RunControlsEndToEnd, ATapOnJumpReportsItAFrameLaterAndTheRacerLeavesTheGround) {
    testing::TempDir data;
    GameSession session(RunSceneOptions(data.path(), kSeed));
    RunPlayer p(session);
    ASSERT_TRUE(RaceStarted(p));
    auto& input = game::InputManager::Instance();
    auto* racer = p.racer();
    ASSERT_TRUE(p.Until([&] { return racer->isGrounded(); }, 100, "on the ground"));
    auto& body = *racer->GetComponent<engine::Rigidbody>();
    ASSERT_LT(std::abs(body.velocity().y), 0.5f);

    auto& feed = engine::Input::Feed();
    feed.BeginTouch(1, ScreenCentre(Element("Jump Button")));
    // The press frame reports it; the racer reads it in the next frame.
    p.Tick();
    EXPECT_TRUE(input.GetButtonDown("Jump"));
    EXPECT_TRUE(input.GetButton("Jump"));
    EXPECT_TRUE(racer->isGrounded()) << "not yet jumped";
    float rise = 0;
    for (int i = 0; i < 15; ++i) {
        p.Tick();
        rise = std::max(rise, body.velocity().y);
        EXPECT_FALSE(input.GetButtonDown("Jump")) << "down for one frame only";
    }
    EXPECT_GT(rise, 3.5f) << "the racer's vertical speed rises towards 4.5";
    EXPECT_LT(rise, 5.0f);
    EXPECT_FALSE(racer->isGrounded());
    feed.EndTouch(1);
    p.Tick(2);
    EXPECT_FALSE(input.GetButton("Jump"));
    EXPECT_TRUE(p.game().isLevelLoaded()) << "still in run 0";
}

}  // namespace
}  // namespace stash
