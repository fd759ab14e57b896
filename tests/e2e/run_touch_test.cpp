/*
 * Drives the run scene with fed touches and keys, and reads back what the "Horizontal" and
 * "Vertical" axes give and where the racer goes. Each test builds its own GameSession and
 * RunPlayer on the same seed and waits for RaceStarted before it feeds anything. Fed input counts
 * from the next Tick on, so every change is followed by a tick before the axes are read. The
 * second test steers one run to its end and checks the blink and the fade's two log lines.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/log.h"
#include "engine/input/input.h"
#include "game/core/input_manager.h"
#include "game/core/touch_controls.h"
#include "tests/e2e/run_session.h"
#include "tests/support/world_fixture.h"

namespace stash {
namespace {

using engine::Vector2;
constexpr uint32_t kSeed = 2027;

Vector2 Axes() {
    auto& input = game::InputManager::Instance();
    return {input.GetAxis("Horizontal"), input.GetAxis("Vertical")};
}

std::string Text(const Vector2& v) {
    return "(" + std::to_string(v.x) + ", " + std::to_string(v.y) + ")";
}

::testing::AssertionResult AxesAre(const Vector2& expected) {
    const Vector2 a = Axes();
    if (engine::Distance(a, expected) < 1e-3f) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "the axes read " << Text(a) << ", not " << Text(expected);
}

TEST(RunStickEndToEnd, TheStickAndTheKeysSteerTheRacerAndAFingerOnAButtonHoldsTheStickStill) {
    testing::TempDir data;
    GameSession session(RunSceneOptions(data.path(), kSeed));
    RunPlayer p(session);
    ASSERT_TRUE(RaceStarted(p));
    auto* stick = engine::FindObjectOfType<game::Joystick2>();
    ASSERT_NE(stick, nullptr);
    EXPECT_FLOAT_EQ(stick->radius, 100) << "a 100-unit knob at the canvas's reference resolution";

    // A thumb in the lower half, dragged 150 px right and 50 up: full right, half forward.
    auto& feed = engine::Input::Feed();
    const Vector2 at = ScreenCentre(stick->rectTransform());
    feed.BeginTouch(0, at);
    p.Tick();
    // With a radius of 100, 150 / 100 is cut to 1 and 50 / 100 gives 0.5. Each axis is limited by
    // itself: a limit on the vector's length would read about (0.95, 0.32).
    feed.MoveTouch(0, at + Vector2(150, 50));
    p.Tick();
    EXPECT_TRUE(AxesAre({1, 0.5f}));
    const float x0 = p.racer()->transform().position().x;
    p.Tick(25);
    EXPECT_GT(p.racer()->transform().position().x, x0 + 0.5f) << "the racer moves toward +x";

    // A second finger holds the home button: the stick's drags write 0.
    const Vector2 home = ScreenCentre(Element("Home Button"));
    feed.BeginTouch(1, home);
    p.Tick();
    // Were the stick still steering, this drag would read (1, 0.8), so the zeros below can only
    // come from the held button.
    feed.MoveTouch(0, at + Vector2(100, 80));
    p.Tick();
    EXPECT_TRUE(AxesAre({0, 0}));
    // It slides off the button before it lifts (no click), and the stick steers again.
    feed.MoveTouch(1, home + Vector2(0, -400));
    p.Tick();
    feed.EndTouch(1);
    p.Tick(2);
    feed.MoveTouch(0, at + Vector2(-50, 100));
    p.Tick();
    EXPECT_TRUE(AxesAre({-0.5f, 1}));
    feed.EndTouch(0);
    p.Tick();
    EXPECT_TRUE(AxesAre({0, 0}));

    // The right arrow alone: full right while held, 0 the frame after.
    feed.SetKey(engine::KeyCode::RightArrow, true);
    p.Tick(2);
    EXPECT_TRUE(AxesAre({1, 0}));
    feed.SetKey(engine::KeyCode::RightArrow, false);
    p.Tick();
    EXPECT_TRUE(AxesAre({0, 0}));
    EXPECT_TRUE(p.game().isLevelLoaded()) << "still in run 0: the home button was never clicked";
}

TEST(RunStickEndToEnd, AQualifyingRunBlinksAndTheFadeReportsBothMoments) {
    testing::TempDir data;
    engine::LogCapture log;
    GameSession session(RunSceneOptions(data.path(), kSeed));
    RunPlayer p(session);
    ASSERT_TRUE(RaceStarted(p));
    const int loads = p.loads();
    // Drops whatever was logged while the scene loaded and the race started, so that the fades
    // counted below belong to the end of this run.
    log.Clear();
    ASSERT_TRUE(p.Until(
        [&] {
            // The load count is looked at first, so no steering goes into the run that follows.
            if (p.loads() > loads) return true;
            if (p.racer()) p.RunForTheFinish();
            return false;
        },
        3000, "in the next run"));
    EXPECT_EQ(p.Raised(game::Events::Blink), 1);
    std::vector<std::string> fades;
    for (const auto& line : log.Messages(engine::LogLevel::Error))
        if (line == "Fade in" || line == "Fade out") fades.push_back(line);
    EXPECT_EQ(fades, (std::vector<std::string>{"Fade in", "Fade out"}));
}

}  // namespace
}  // namespace stash
