/*
 * Drives the run scene's controls with simulated touches and keys and checks both ends of the
 * path: the axis or button state in InputManager, and the racer's motion that follows from it.
 * Input is fed first and shows only after a tick, so each check comes after the frames it needs.
 * The jump and menu tests use the controls already in the scene, while the arrow, slider and key
 * tests go through RaceWithTemplate, which swaps the stick for one control prefab during the
 * countdown.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "engine/data/document.h"
#include "engine/data/resources.h"
#include "engine/input/input.h"
#include "engine/physics/rigidbody.h"
#include "engine/ui/slider.h"
#include "game/core/input_manager.h"
#include "game/ui/axis_controllers.h"
#include "game/ui/ui_button.h"
#include "tests/e2e/run_session.h"
#include "tests/support/world_fixture.h"

namespace stash {
namespace {

// One fixed seed for every session here, so that what is drawn from it repeats between runs.
constexpr uint32_t kSeed = 2027;

TEST(RunControlsEndToEnd, ATapOnJumpReportsItAFrameLaterAndTheRacerLeavesTheGround) {
    testing::TempDir data;
    GameSession session(RunSceneOptions(data.path(), kSeed));
    RunPlayer p(session);
    ASSERT_TRUE(RaceStarted(p));
    auto& input = game::InputManager::Instance();
    auto* racer = p.racer();
    // The jump is judged by leaving the ground and by vertical speed, so the racer must first
    // stand on it with almost no vertical speed of its own.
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
    // Keeps the highest speed seen over 15 frames, because gravity is already pulling it down
    // again by the last of them. The finger stays down throughout, which shows that the down state
    // is tied to the press and not to the hold.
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

// In the menu the stick steers the racer over the practice ground; a finger held on the options
// gear or on a switch keeps it still, as one on the Jump button does in a race.
TEST(RunControlsEndToEnd, AFingerOnAnOptionsButtonHoldsTheMenuStickStill) {
    testing::TempDir data;
    GameSession session(RunSceneOptions(data.path(), kSeed));
    RunPlayer p(session);
    p.Tick(2);
    auto& input = game::InputManager::Instance();
    auto* stick = engine::FindObjectOfType<game::Joystick2>();
    ASSERT_NE(stick, nullptr);
    auto& feed = engine::Input::Feed();
    const engine::Vector2 at = ScreenCentre(stick->rectTransform());
    feed.BeginTouch(0, at);
    p.Tick();
    // A drag of 100 to the right gives the full axis value of 1, and the later drag of 50 gives
    // 0.5.
    feed.MoveTouch(0, at + engine::Vector2(100, 0));
    p.Tick();
    ASSERT_NEAR(input.GetAxis("Horizontal"), 1, 1e-3f) << "the menu's stick steers";

    // Clicked while finger 0 still holds the stick; this opens the switches, so that the Music
    // Button can be pressed in the loop.
    p.Click(Element("Gear Button"));
    ASSERT_TRUE(Element("Switches").gameObject().activeSelf()) << "the gear shows the switches";
    for (const char* button : {"Gear Button", "Music Button"}) {
        SCOPED_TRACE(button);
        const engine::Vector2 on = ScreenCentre(Element(button));
        feed.BeginTouch(1, on);
        p.Tick();
        // Would read 0.6 if the stick were still steering, so an axis of 0 shows that the held
        // button blocks it.
        feed.MoveTouch(0, at + engine::Vector2(60, 0));
        p.Tick();
        EXPECT_NEAR(input.GetAxis("Horizontal"), 0, 1e-3f) << "held still while the button is down";
        // Slid off before it lifts: no click.
        feed.MoveTouch(1, on + engine::Vector2(-400, -300));
        p.Tick();
        feed.EndTouch(1);
        p.Tick();
        feed.MoveTouch(0, at + engine::Vector2(50, 0));
        p.Tick();
        EXPECT_NEAR(input.GetAxis("Horizontal"), 0.5f, 1e-3f) << "steering again once it lifts";
    }
    EXPECT_TRUE(Element("Switches").gameObject().activeSelf()) << "no click on the gear";
    feed.EndTouch(0);
    p.Tick();
}

// Run 0 after its countdown with one control template on the HUD in place of the stick. Setup,
// not progress: both happen in the countdown, so that the axes have one writer; then only input
// steers.
game::CharacterControllerMax* RaceWithTemplate(RunPlayer& p, const char* path) {
    p.Tick();
    p.Click(Element("Start Button"));
    // Taken before the wait, so that a higher count means the scene has reloaded since the menu.
    const int menuLoads = p.loads();
    // All three conditions are needed: the reload has happened, the level is in, and there is a
    // racer for the code below to dereference.
    if (!p.Until([&] { return p.loads() > menuLoads && p.game().isLevelLoaded() && p.racer(); }, 1500,
                 "in run 0"))
        return nullptr;
    // Swapping controls after the countdown would let the stick steer first, so the helper gives
    // up; callers must check for null.
    if (p.racer()->canMove()) return nullptr;  // past the countdown already
    auto prefab = engine::Resources::Load<engine::Prefab>(path);
    if (!prefab) return nullptr;
    engine::Instantiate(*prefab, &Element("HUD"));
    // With the stick left active, two controls would write the same axis.
    engine::FindObjectOfType<game::Joystick2>()->gameObject().SetActive(false);
    if (!p.Until([&] { return p.racer()->canMove(); }, 400, "past the countdown")) return nullptr;
    return p.racer();
}

TEST(RunControlsEndToEnd, ARightArrowHeldHalfASecondSteersTheRacerRight) {
    testing::TempDir data;
    GameSession session(RunSceneOptions(data.path(), kSeed));
    RunPlayer p(session);
    auto* racer = RaceWithTemplate(p, "UI/Controls/ArrowButtons");
    ASSERT_NE(racer, nullptr);
    auto& input = game::InputManager::Instance();
    const float startX = racer->transform().position().x;
    EXPECT_NEAR(input.GetAxis("Horizontal"), 0, 1e-4f);
    auto& feed = engine::Input::Feed();
    feed.BeginTouch(1, ScreenCentre(Element("Right Arrow")));
    // The axis climbs by about 1 a second while the arrow is held, so half a second brings it to
    // about 0.5. The cast drops any part frame.
    p.Tick(int(0.5f / RunPlayer::kDt));
    EXPECT_NEAR(input.GetAxis("Horizontal"), 0.5f, 0.03f);
    // Further frames with the arrow still held, giving the racer time to cover the 0.3 checked
    // next.
    p.Tick(10);
    EXPECT_GT(racer->transform().position().x, startX + 0.3f) << "the racer moves along +x";
    feed.EndTouch(1);
    p.Tick(20);
    EXPECT_LT(std::abs(input.GetAxis("Horizontal")), 0.05f) << "released, it decays";
}

TEST(RunControlsEndToEnd, ATouchNearTheSlidersRightEndSteersRightAndTintsItRed) {
    testing::TempDir data;
    GameSession session(RunSceneOptions(data.path(), kSeed));
    RunPlayer p(session);
    auto* racer = RaceWithTemplate(p, "UI/Controls/AxisSlider");
    ASSERT_NE(racer, nullptr);
    auto* slider = engine::FindObjectOfType<engine::Slider>();
    auto* bar = engine::FindObjectOfType<game::AxisControllerScrollbar>();
    ASSERT_NE(slider, nullptr);
    ASSERT_NE(bar, nullptr);
    ASSERT_TRUE(bar->bg);
    // Corners 0 and 2 are opposite ones, bottom left and top right, so they give the slider's
    // width and, averaged, its middle height.
    const auto corners = slider->rectTransform().GetWorldCorners();
    const engine::Vector2 left = engine::RectTransformUtility::WorldToScreenPoint(corners[0]);
    const engine::Vector2 right = engine::RectTransformUtility::WorldToScreenPoint(corners[2]);
    const float startX = racer->transform().position().x;
    auto& feed = engine::Input::Feed();
    // Nine tenths of the way along. A slider value of 0.9 makes out 0.8, and the axis (0.8 - 0.2)
    // / 0.8 = 0.75.
    feed.BeginTouch(1, {left.x + 0.9f * (right.x - left.x), (left.y + right.y) / 2});
    p.Tick(2);
    // Past the dead zone (0.2 of the way out from the middle), scaled into what is left.
    const float out = 2 * slider->value() - 1;
    // The expected axis is worked out from the value the slider really took, not from the touch
    // point. This bound, a value above 0.8, keeps that from passing on a slider that never moved.
    ASSERT_GT(out, 0.6f) << "the slider took the touch";
    auto& input = game::InputManager::Instance();
    EXPECT_NEAR(input.GetAxis("Horizontal"), (out - 0.2f) / 0.8f, 1e-3f);
    EXPECT_GT(bar->bg->color.r, bar->bg->color.b) << "red to the right";
    p.Tick(30);
    EXPECT_GT(racer->transform().position().x, startX + 0.5f) << "the racer moves along +x";
    feed.EndTouch(1);
    p.Tick();
}

TEST(RunControlsEndToEnd, TheDKeyThroughKeyAxesSteersRight) {
    testing::TempDir data;
    GameSession session(RunSceneOptions(data.path(), kSeed));
    RunPlayer p(session);
    auto* racer = RaceWithTemplate(p, "UI/Controls/KeyAxes");
    ASSERT_NE(racer, nullptr);
    auto& input = game::InputManager::Instance();
    const float startX = racer->transform().position().x;
    auto& feed = engine::Input::Feed();
    // The arrow pair, unheld, decays the axis after the D pair's step in every frame: D keeps it
    // a little short of 1.
    feed.SetKey(engine::KeyCode::D, true);
    // The range checked afterwards is wide because the axis settles just under 1 instead of
    // reaching it.
    p.Tick(int(0.4f / RunPlayer::kDt));
    EXPECT_GT(input.GetAxis("Horizontal"), 0.85f);
    EXPECT_LE(input.GetAxis("Horizontal"), 1);
    p.Tick(10);
    EXPECT_GT(racer->transform().position().x, startX + 0.5f) << "the racer moves along +x";
    feed.SetKey(engine::KeyCode::D, false);
    // With neither pair held, half a second is enough for the axis to fall from near 1 to almost
    // 0.
    p.Tick(int(0.5f / RunPlayer::kDt));
    EXPECT_LT(std::abs(input.GetAxis("Horizontal")), 0.05f) << "released, it decays";
}

}  // namespace
}  // namespace stash
