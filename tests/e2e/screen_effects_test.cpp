/*
 * Plays the game through simulated input and checks what ends up on the screen: the camera shake
 * and overlay after a blow, the layout of step icons and shop cards at two resolutions, and an
 * overlay's response to a load in the run scene. Each test builds a session on its own temporary
 * directory, hands it to a scripted player and advances time through that player, reading scene
 * objects directly between ticks. Order matters in the setup: the resolution is set before the
 * session, and the level index after the session but before the player, whose constructor takes
 * hold of the loaded game.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/log.h"
#include "engine/platform/screen.h"
#include "engine/render/camera_follow.h"
#include "engine/scene/world.h"
#include "engine/ui/layout.h"
#include "engine/ui/rect_transform.h"
#include "game/core/camera_shaker.h"
#include "game/mission/level_controller.h"
#include "game/ui/layout_helpers.h"
#include "game/ui/mission_step_panel.h"
#include "game/ui/screen_adapters.h"
#include "game/ui/shop_panel.h"
#include "game/world/holding/holdable_object.h"
#include "tests/e2e/run_session.h"
#include "tests/e2e/scripted_player.h"
#include "tests/e2e/shop_player.h"
#include "tests/support/world_fixture.h"

namespace stash {
namespace {

using engine::Vector3;

// Turns seconds into ticks for the loops below: a wait of 20 s is 20 * 50 = 1000 frames.
constexpr int kFramesPerSecond = 50;

// Searches only below the loaded level's root, so a level must already be loaded. The callers
// assert that the result is not null before using it.
template <class T>
T* InLevel(game::GameController& game) {
    return game.LoadedLevel()->GetComponentInChildren<T>();
}

// The shipped second level: the figure carries the barrel into the patrol guard's view by the
// south wall until it is struck; the camera shakes and the overlay shows for the knock-down.
TEST(ScreenEffectsEndToEnd, AStrikeShakesTheCameraInTheGroundPlaneAndShowsTheOverlayForTheKnockDown) {
    // Declared before the session, so it is destroyed after it and the directory outlasts
    // everything the session does with it.
    testing::TempDir data;
    RunOptions options = MissionOptions(data.path());
    options.seed = 20;
    GameSession session(options);
    game::LevelController::OverrideCurrentPrefsIndex(2);
    ScriptedPlayer player(session);
    ASSERT_EQ(player.game().LoadedLevel()->gameObject().name, "Level2(Clone)");
    // False without a figure, a joystick or an active navigation graph; the walks below
    // dereference all three.
    ASSERT_TRUE(player.ready());

    auto* shaker = InLevel<game::CameraShaker>(player.game());
    auto* follow = InLevel<engine::CameraFollow>(player.game());
    auto* overlay = engine::FindObjectOfType<game::ScreenOverlay>();
    ASSERT_NE(shaker, nullptr);
    ASSERT_NE(follow, nullptr);
    ASSERT_NE(overlay, nullptr);
    // With the rig as parent, the shaker's local position holds the shake alone, however far the
    // rig travels. The offsets measured later depend on this.
    ASSERT_EQ(shaker->transform().parent(), &follow->transform()) << "the shake node sits under the rig";
    EXPECT_EQ(follow->target.get(), &player.figure()->transform()) << "the rig follows the player";
    int activations = 0;
    // Subscribed before the walk, so an activation on the way to the wall is counted too and shows
    // up in the zero check below.
    overlay->onActivate.AddListener([&] { ++activations; });
    const Vector3 rest = shaker->transform().localPosition();
    const Vector3 rigStart = follow->transform().position();

    game::HoldableObject* barrel = nullptr;
    for (const auto& ref : player.game().AllHoldableObjects())
        if (ref && !ref->IsMission() && ref->gameObject().name == "Barrel") barrel = ref.get();
    ASSERT_NE(barrel, nullptr);
    ASSERT_TRUE(player.WalkBefore(*barrel, kObjectReach));
    // This release picks the barrel up. The next walk puts the thumb back and leaves it down on
    // arrival, so the barrel stays in hand during the wait for the guard.
    player.LetGo();
    ASSERT_TRUE(player.Await(game::Events::OnGetObject));
    ASSERT_TRUE(player.WalkTo({-4.5f, 0, -5.6f}, {-4.5f, 0, -7.45f})) << "to the wall";
    EXPECT_EQ(activations, 0);
    bool struck = false;
    // Stops on the very tick that raises the event, so the checks after the loop see the frame of
    // the blow itself.
    for (int i = 0; i < 20 * kFramesPerSecond && !struck; ++i) {
        player.Tick();
        struck = player.Raised(game::Events::OnLoseLife) > 0;
    }
    ASSERT_TRUE(struck) << "no blow landed";

    // The knock-down: the overlay's flag is up and its event came once.
    EXPECT_TRUE(overlay->anim->GetBool("Active"));
    EXPECT_EQ(activations, 1);

    // The shake: the ground plane only, within its strength, while the rig goes on following. The
    // blow lands in the animation step, after the frame's tweens: the shake's time starts next frame.
    float widest = 0;
    // Rounded because the float product can fall just short of a whole number, which a bare cast
    // would cut down. A duration of 0.5 s gives 25 + 1 = 26 frames.
    const int shakeFrames = static_cast<int>(std::round(shaker->duration * kFramesPerSecond)) + 1;
    for (int i = 0; i < shakeFrames; ++i) {
        // Sampled before the tick, so the first sample is the frame of the blow, and the last tick
        // leaves the shaker ready for the exact rest check.
        const Vector3 offset = shaker->transform().localPosition() - rest;
        EXPECT_EQ(offset.y, 0.0f);
        // The bound holds for each axis separately, so a diagonal offset may be longer than the
        // strength. The small slack absorbs float error from the subtraction.
        EXPECT_LE(std::abs(offset.x), shaker->strength + 1e-5f);
        EXPECT_LE(std::abs(offset.z), shaker->strength + 1e-5f);
        // Keeps the largest offset on either axis. Without it, a camera that never moved would
        // pass every bound above.
        widest = std::max({widest, std::abs(offset.x), std::abs(offset.z)});
        player.Tick();
    }
    EXPECT_GT(widest, 0.0f) << "it shook";
    EXPECT_EQ(shaker->transform().localPosition(), rest) << "exactly at rest after the shake";
    EXPECT_GT(engine::Distance(follow->transform().position(), rigStart), 1.0f)
        << "the rig followed the walk";
    // The rig may trail the position it is heading for, so closeness is asked for, not equality.
    EXPECT_LT(engine::Distance(follow->transform().position(), follow->DesiredPosition()), 1.0f);

    // The overlay's flag falls when the knock-down ends, with no second activation.
    const float knockDown = player.figure()->knockDownTime;
    // Counted from the end of the shake loop, not from the blow, so it overshoots the knock-down;
    // the 5 extra frames also cover the truncating cast.
    for (int i = 0; i < static_cast<int>(knockDown * kFramesPerSecond) + 5; ++i) player.Tick();
    EXPECT_FALSE(player.figure()->IsKnockDown());
    EXPECT_FALSE(overlay->anim->GetBool("Active"));
    EXPECT_EQ(activations, 1);
}

// The corners of a rect on the screen, lower-left and upper-right.
std::pair<engine::Vector2, engine::Vector2> OnScreen(const engine::RectTransform& r) {
    // Corners 0 and 2 are diagonal opposites, enough to describe a rect that is not rotated.
    const auto corners = r.GetWorldCorners();
    return {{corners[0].x, corners[0].y}, {corners[2].x, corners[2].y}};
}

// Touching edges count as inside, with half a unit of slack for rounding: against an outer right
// edge at 100, an inner edge at 100.5 passes and one at 100.6 fails.
bool Inside(const engine::RectTransform& inner, const engine::RectTransform& outer) {
    const auto [lo, hi] = OnScreen(inner);
    const auto [olo, ohi] = OnScreen(outer);
    constexpr float slack = 0.5f;
    return lo.x >= olo.x - slack && lo.y >= olo.y - slack && hi.x <= ohi.x + slack && hi.y <= ohi.y + slack;
}

// Step icons and shop cards on a portrait and a landscape screen, set before the first frame.
TEST(ScreenEffectsEndToEnd, StepIconsAndShopCardsStaySquareAndInPlaceOnBothScreens) {
    for (const auto& [width, height] : {std::pair{1080, 1920}, std::pair{1920, 1080}}) {
        const std::string screen = std::to_string(width) + " x " + std::to_string(height);
        SCOPED_TRACE(screen);
        // A new directory for each resolution, so the second pass does not start from what the
        // first one saved.
        testing::TempDir data;
        engine::Screen::SetResolution(width, height);
        {
            GameSession session(MissionOptions(data.path()));
            game::LevelController::OverrideCurrentPrefsIndex(3);
            ShopPlayer player(session);
            player.Tick(3);

            auto* steps = engine::FindObjectOfType<game::MissionStepPanel>();
            ASSERT_NE(steps, nullptr);
            // A reference cast throws if the transform is not a RectTransform; the pointer cast
            // used for the icons yields null instead, which the loop asserts on.
            auto& row = dynamic_cast<engine::RectTransform&>(*steps->stepsContainer);
            auto& panel = dynamic_cast<engine::RectTransform&>(steps->transform());
            // The line is compared with the first and the last icon, which must be two different
            // ones for that to mean anything.
            ASSERT_GE(row.childCount(), 2);
            std::vector<engine::RectTransform*> icons;
            for (int i = 0; i < row.childCount(); ++i)
                icons.push_back(dynamic_cast<engine::RectTransform*>(&row.GetChild(i)));
            for (auto* icon : icons) {
                ASSERT_NE(icon, nullptr);
                EXPECT_NEAR(icon->rect().width, icon->rect().height, 0.01f) << "square";
                EXPECT_GT(icon->rect().width, 0.0f);
                EXPECT_TRUE(Inside(*icon, panel)) << "inside the step panel";
            }
            auto* line = engine::FindObjectOfType<game::LayoutGroupLine>();
            ASSERT_NE(line, nullptr);
            const auto [lineLo, lineHi] = OnScreen(dynamic_cast<engine::RectTransform&>(line->transform()));
            const auto firstCentre = ScreenCentre(*icons.front());
            const auto lastCentre = ScreenCentre(*icons.back());
            EXPECT_NEAR(lineLo.x, firstCentre.x, 1.0f) << "the line starts at the first icon";
            EXPECT_NEAR(lineHi.x, lastCentre.x, 1.0f) << "and ends at the last";

            player.Tap(*ShopPlayer::Named("Shop Button").GetComponent<engine::Button>());
            ASSERT_TRUE(ShopPlayer::Shop().IsActive()) << "opened by its button";
            auto* grid = engine::FindObjectOfType<game::GridScalar>();
            ASSERT_NE(grid, nullptr);
            // The grid's parent serves as the visible area, so a card that fits the grid but
            // spills out of this area still fails.
            auto& view = dynamic_cast<engine::RectTransform&>(*grid->transform().parent());
            // Holds one height for each distinct row, in the order met. Cards at heights 900, 900,
            // 900 and 700 leave {900, 700} here and a first-row count of 3.
            std::vector<float> rows;
            int inFirstRow = 0;
            for (const auto& card : ShopPlayer::Shop().merch[0].items) {
                ASSERT_TRUE(card);
                auto& rect = dynamic_cast<engine::RectTransform&>(card->transform());
                EXPECT_NEAR(rect.rect().width, rect.rect().height, 0.01f) << "a square card";
                EXPECT_GT(rect.rect().width, 0.0f);
                EXPECT_TRUE(Inside(rect, view)) << "inside the page's view";
                const float y = ScreenCentre(rect).y;
                if (rows.empty() || std::abs(y - rows.front()) < 0.5f) ++inFirstRow;
                if (std::none_of(rows.begin(), rows.end(), [&](float r) { return std::abs(r - y) < 0.5f; }))
                    rows.push_back(y);
            }
            EXPECT_EQ(inFirstRow, 3) << "three a row";
            // Integer division rounded up: 6 cards need (6 + 2) / 3 = 2 rows, and 7 need 9 / 3 =
            // 3.
            EXPECT_EQ(rows.size(), (ShopPlayer::Shop().merch[0].items.size() + 2) / 3);
        }
        engine::Screen::Reset();
    }
}

// The run scene raises "OnLevelLoaded" without a game controller of the mission mode: an overlay
// there warns and the listeners after it still hear the load.
TEST(ScreenEffectsEndToEnd, AnOverlayInTheRunSceneLetsTheRunsLoadReachLaterListeners) {
    testing::TempDir data;
    GameSession session(RunSceneOptions(data.path(), 2027));
    RunPlayer p(session);
    p.Tick();
    p.Click(Element("Start Button"));
    // The baseline for the wait that follows: only a load beyond those already counted ends it.
    const int menuLoads = p.loads();
    ASSERT_TRUE(p.Until([&] { return p.loads() > menuLoads; }, 1500, "reloaded into run 0"));
    // Guards the gap the test relies on: the scene has reloaded but its level has not, so
    // listeners added now can still hear the load.
    ASSERT_FALSE(p.game().isLevelLoaded()) << "the run's level comes at the next frame";
    // Setup after the reload: an overlay, then a listener behind it.
    engine::GameObject::Create("Added Overlay").AddComponent<game::ScreenOverlay>();
    int heard = 0;
    auto& listener = engine::GameObject::Create("Added Listener");
    game::EventManager::Instance()->AddListener(game::Events::OnLevelLoaded,
                                                game::Action::Of(listener, "count", [&] { ++heard; }));
    // Capturing starts once the overlay is in place, so a warning logged while it was being added
    // would not satisfy the check below.
    engine::LogCapture log;
    ASSERT_TRUE(p.Until([&] { return p.game().isLevelLoaded(); }, 10, "run 0 loaded"));
    // Exactly one call: the listener was neither cut off by the overlay ahead of it nor notified
    // twice.
    EXPECT_EQ(heard, 1) << "the run's load reached the listener after the overlay";
    EXPECT_TRUE(log.Contains(engine::LogLevel::Warning, "ScreenOverlay: no GameController"));
}

}  // namespace
}  // namespace stash
