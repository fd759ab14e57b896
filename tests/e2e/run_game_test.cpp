#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>

#include "engine/audio/audio.h"
#include "engine/core/log.h"
#include "engine/physics/rigidbody.h"
#include "engine/prefs/player_prefs.h"
#include "engine/render/camera_follow.h"
#include "engine/scene/world.h"
#include "engine/time/time.h"
#include "engine/ui/input_field.h"
#include "engine/ui/selectable.h"
#include "game/core/prefs_keys.h"
#include "game/run/maze_cell.h"
#include "game/run/maze_generator.h"
#include "game/run/run_level.h"
#include "game/ui/formatted_text.h"
#include "game/ui/win_panel.h"
#include "game/world/props/water.h"
#include "tests/e2e/run_session.h"
#include "tests/support/games_finished.h"
#include "tests/support/world_fixture.h"

namespace stash {
namespace {

int SoundStarts(const std::string& clip) {
    auto* recorder = engine::World::Current().Get<engine::AudioSystem>().recorder();
    return recorder ? recorder->CountStarts(clip) : -1;
}

constexpr uint32_t kSeed = 2027;

bool Shown(const std::string& name) {
    for (auto* r : engine::FindObjectsOfType<engine::RectTransform>())
        if (r->gameObject().name == name) return true;
    return false;
}

int GameStates() {
    return static_cast<int>(engine::FindObjectsOfType<game::GameState>(true).size());
}

// Runs the course by the stick until the run ends or the scene reloads.
::testing::AssertionResult RunForward(RunPlayer& p, int limit = 3000) {
    const int loads = p.loads();
    const int wins = p.Raised(game::Events::OnWin);
    for (int i = 0; i < limit; ++i) {
        if (p.loads() > loads || p.Raised(game::Events::OnWin) > wins) return ::testing::AssertionSuccess();
        if (p.game().isLevelLoaded() && p.racer()) {
            p.RunForTheFinish();
            if (::testing::Test::HasFatalFailure()) return ::testing::AssertionFailure() << "no stick";
        }
        p.Tick();
    }
    return ::testing::AssertionFailure() << "the run did not end within " << limit << " frames";
}

// The win panel after "OnWin": the status picture of `status` runs survived and `award`, then
// "Collect" after its 1 s wait, tapped: the balance stored becomes `balance`.
void TakeTheAward(RunPlayer& p, int status, const std::string& award, int balance) {
    auto* panel = engine::FindObjectOfType<game::WinPanel>();
    ASSERT_NE(panel, nullptr) << "the win panel shows";
    ASSERT_TRUE(panel->status);
    EXPECT_EQ(panel->status->sprite, panel->statuses.at(status)) << "the status of " << status << " runs";
    EXPECT_EQ(panel->awardText->text->text(), award);
    ASSERT_TRUE(p.Until([] { return Shown("Collect Button"); }, 60, "Collect shown"));
    const int finishes = p.Raised(game::Events::OnWinPanelFinish);
    p.Click(Element("Collect Button"));
    ASSERT_TRUE(p.Until([&] { return p.Raised(game::Events::OnWinPanelFinish) > finishes; }, 10, "paid"));
    EXPECT_EQ(engine::PlayerPrefs::GetInt(game::PrefsKeys::Coins, 0), balance);
}

TEST(RunGameEndToEnd, TwoGamesPlayedByInput) {
    testing::TempDir data;
    engine::LogCapture log;
    GameSession session(RunSceneOptions(data.path(), kSeed));
    RunPlayer p(session);
    p.Tick();

    // 1. The menu, with the stored name; a typed one is stored once editing ends.
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "Start Menu"));
    EXPECT_EQ(p.Raised(game::Events::OnMainMenu), 1);
    ASSERT_TRUE(Shown("Menu"));
    EXPECT_FALSE(Shown("Loading Panel"));
    auto* field = engine::FindObjectOfType<engine::InputField>();
    ASSERT_NE(field, nullptr);
    EXPECT_EQ(field->text(), "Player");
    p.Click(field->rectTransform());
    p.Type("Rex");
    p.Type("\n");
    EXPECT_EQ(engine::PlayerPrefs::GetString(game::PrefsKeys::PlayerName), "PlayerRex");

    // 2. Start: the lobby fills to 19/20, then run 0 loads the template drawn for it.
    p.Click(Element("Start Button"));
    EXPECT_EQ(p.Raised(game::Events::Matchmaking), 1);
    ASSERT_TRUE(Shown("Matchmaking"));
    std::set<std::string> lobby;
    auto& matched = *Element("Matched").GetComponent<engine::Text>();
    const int menuLoads = p.loads();
    ASSERT_TRUE(p.Until(
        [&] {
            if (p.loads() > menuLoads) return true;
            lobby.insert(matched.text());
            return false;
        },
        1000, "reloaded after matchmaking"));
    EXPECT_EQ(lobby.size(), 20u);
    EXPECT_TRUE(lobby.count("0/20") && lobby.count("19/20"));
    EXPECT_FALSE(lobby.count("20/20"));
    std::set<int> drawn;
    for (int run = 0; run < 3; ++run)
        drawn.insert(engine::PlayerPrefs::GetInt(game::PrefsKeys::RunLevel(run), 0));
    EXPECT_EQ(drawn, (std::set<int>{1, 2, 3}));

    // 3. Three runs, each on its drawn template, the player steering for the finish and qualifying in each.
    for (int run = 0; run < 3; ++run) {
        SCOPED_TRACE("run " + std::to_string(run));
        ASSERT_TRUE(p.Until([&] { return p.game().isLevelLoaded(); }, 10, "loaded"));
        EXPECT_EQ(p.state().runNum, run);
        const int level = engine::PlayerPrefs::GetInt(game::PrefsKeys::RunLevel(run), 0);
        EXPECT_EQ(p.game().LoadedLevel()->gameObject().name, "RunLevel" + std::to_string(level) + "(Clone)");
        const int field = p.game().runSettings[run].numPlayers;
        EXPECT_EQ(static_cast<int>(p.game().racers().size()), field);
        EXPECT_EQ(p.game().racers().front().get(), p.racer());
        // Held through the countdown, whatever the stick says.
        p.Hold({0, 1});
        const engine::Vector3 start = p.racer()->transform().position();
        p.Tick(100);
        EXPECT_LT(engine::Distance(p.racer()->transform().position(), start), 0.1f);
        for (auto& racer : p.game().racers()) EXPECT_FALSE(racer->canMove());
        const int blinks = p.Raised(game::Events::Blink);
        log.Clear();
        ASSERT_TRUE(RunForward(p));
        // Among the qualifiers: on the obstacle course a runner may get through first.
        int place = 0;
        bool qualified = false;
        for (const auto& line : log.Messages(engine::LogLevel::Error)) {
            if (!line.starts_with("Finished ")) continue;
            ++place;
            if (line == "Finished Player Racer (CharacterControllerMax) True")
                qualified = place <= p.game().runSettings[run].numWinners;
        }
        EXPECT_TRUE(qualified) << "the player finished among the qualifiers";
        if (run < 2) {
            EXPECT_GE(p.Raised(game::Events::Blink), blinks + 1);
        }
    }

    // 4. Won: one "OnWin", the mission level advanced; the win panel shows the status of three
    // runs survived and pays its reward on a tap of "Collect", and the menu returns.
    EXPECT_TRUE(p.state().playerWon);
    EXPECT_EQ(p.Raised(game::Events::OnWin), 1);
    EXPECT_EQ(engine::PlayerPrefs::GetInt(game::PrefsKeys::LevelIndex, 0), 2);
    log.Clear();
    p.LetGo();
    testing::GamesFinished finished;
    ASSERT_NO_FATAL_FAILURE(TakeTheAward(p, 3, "100", 100));
    ASSERT_TRUE(p.Until([&] { return p.Raised(game::Events::OnMainMenu) == 2; }, 50, "at the menu"));
    EXPECT_EQ(p.state().runNum, 0);
    EXPECT_FALSE(p.state().playerWon);
    EXPECT_EQ(finished.scores, std::vector<float>{1});
    EXPECT_EQ(GameStates(), 1);

    // 5. A second game: into the water, put back, then the field finishes without the player.
    p.Click(Element("Start Button"));
    const int loads = p.loads();
    ASSERT_TRUE(p.Until([&] { return p.loads() > loads && p.game().isLevelLoaded(); }, 1000, "in run 0"));
    p.Hold({0, 0});
    p.Tick(160);  // the countdown
    engine::CameraFollow& camera = *engine::FindObjectOfType<engine::CameraFollow>(true);
    const int blinks = p.Raised(game::Events::Blink);
    // Into the water: on a maze, onto a tile of its first row that gives way; elsewhere along the
    // course to the gap in the right wall, then right into the channel.
    auto* maze = engine::FindObjectOfType<game::MazeGenerator>();
    engine::Vector3 tile;
    if (maze) {
        int x = 0;
        while (x + 1 < maze->size.x && !(maze->Cell(x, 0) && maze->Cell(x, 0)->falseCell)) ++x;
        tile = maze->CellPos(x, 0);
        const float front = tile.z - 2.5f;
        ASSERT_TRUE(p.Until(
            [&] {
                const engine::Vector3 at = p.racer()->transform().position();
                p.Hold(engine::ClampMagnitude(engine::Vector2(tile.x - at.x, front - at.z), 1));
                return at.z > front - 0.3f;
            },
            600, "before the maze"));
    } else {
        // Over the hurdle on the way, where the course has one.
        p.Hold({0, 1});
        ASSERT_TRUE(p.Until(
            [&] {
                p.JumpOverHurdles();
                return p.racer()->transform().position().z > 7.5f;
            },
            400, "at the gap"));
        engine::Input::Feed().SetKey(engine::KeyCode::Space, false);
    }
    // The marker row the player passed last.
    float lastRow = -1;
    for (auto* way : engine::FindObjectsOfType<game::ChooseWay>())
        if (way->transform().position().z < p.racer()->transform().position().z - 0.5f)
            lastRow = std::max(lastRow, way->transform().position().z);
    const int splashes = SoundStarts("Splash");
    const int entries = p.Raised(game::Events::OnWaterEnter);
    // Runners shoved in splash too; the player's own splash stops the camera at once.
    if (maze) {
        ASSERT_TRUE(p.Until(
            [&] {
                const engine::Vector3 at = p.racer()->transform().position();
                p.Hold(engine::ClampMagnitude(engine::Vector2(tile.x - at.x, tile.z - at.z) * 2.f, 1));
                return !camera.enabled();
            },
            600, "through the tile"));
    } else {
        p.Hold({1, 0});
        ASSERT_TRUE(
            p.Until([&] { return p.racer()->transform().position().x > 11.5f; }, 600, "through the gap"));
    }
    ASSERT_TRUE(p.Until([&] { return !camera.enabled(); }, 60, "in the water"));
    EXPECT_GE(p.Raised(game::Events::OnWaterEnter) - entries, 2) << "raised twice for the player's entry";
    const game::Water& water = *engine::FindObjectOfType<game::Water>(true);
    ASSERT_TRUE(water.waterEffect);
    const engine::ParticleSystem& splash = *water.waterEffect;
    EXPECT_TRUE(splash.IsPlaying());
    // In a maze computer racers keep dropping through tiles, so the splash may be playing already.
    if (!maze) {
        EXPECT_LE(splash.time(), 0.021f) << "started in this frame";
    }
    const engine::Vector3 at = splash.transform().position();
    const engine::Vector3 racerAt = p.racer()->transform().position();
    EXPECT_NEAR(at.y, water.transform().position().y + 0.1f, 1e-3f) << "on the surface";
    EXPECT_NEAR(at.x, racerAt.x, 0.5f) << "below where the racer came in";
    EXPECT_NEAR(at.z, racerAt.z, 0.5f);
    EXPECT_GE(SoundStarts("Splash"), splashes + 1);
    const float inAt = engine::Time::time();
    p.Hold({0, 0});
    p.Tick();
    ASSERT_TRUE(p.Until([&] { return p.Raised(game::Events::Blink) > blinks; }, 40, "blinked"));
    ASSERT_TRUE(p.Until([&] { return camera.enabled(); }, 40, "put back"));
    EXPECT_NEAR(engine::Time::time() - inAt, 0.75f, 0.05f) << "put back after 0.75 s";
    EXPECT_GT(splash.time(), 0.5f) << "the one splash played on";
    const engine::Vector3 back = p.racer()->transform().position();
    EXPECT_LT(back.x, 11) << "back on the course";
    EXPECT_NEAR(back.z, lastRow, 0.01f) << "at the marker row passed last";
    p.LetGo();
    ASSERT_TRUE(p.Until([&] { return p.Raised(game::Events::OnWin) == 2; }, 3000, "the run over"));
    EXPECT_FALSE(p.state().playerWon);
    EXPECT_EQ(static_cast<int>(p.game().finishers().size()), 10);
    EXPECT_EQ(engine::PlayerPrefs::GetInt(game::PrefsKeys::LevelIndex, 0), 3)
        << "a lost game advances it too";
    EXPECT_EQ(GameStates(), 1);

    // Out in run 0: the first status and reward, added to the balance kept from the first game.
    ASSERT_NO_FATAL_FAILURE(TakeTheAward(p, 0, "10", 110));
    ASSERT_TRUE(p.Until([&] { return p.Raised(game::Events::OnMainMenu) == 3; }, 50, "at the menu again"));
    EXPECT_EQ(engine::PlayerPrefs::GetInt(game::PrefsKeys::Coins, 0), 110);
}

}  // namespace
}  // namespace stash
