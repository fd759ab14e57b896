#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <map>
#include <set>
#include <string>
#include <utility>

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

// The solid way through the loaded maze, as a player who has learnt it would run it: in front of
// its entry tile, over each of its tiles, then on past the last row. Empty without a maze.
std::deque<engine::Vector3> MazeWay() {
    std::deque<engine::Vector3> way;
    auto* maze = engine::FindObjectOfType<game::MazeGenerator>();
    if (!maze) return way;
    const int w = maze->size.x, h = maze->size.y;
    auto solid = [&](int x, int y) { return maze->Cell(x, y) && !maze->Cell(x, y)->falseCell; };
    std::map<std::pair<int, int>, std::pair<int, int>> from;
    std::deque<std::pair<int, int>> open;
    for (int x = 0; x < w; ++x)
        if (solid(x, 0)) open.emplace_back(x, 0), from[{x, 0}] = {-1, -1};
    std::pair<int, int> end{-1, -1};
    while (!open.empty() && end.first < 0) {
        auto [x, y] = open.front();
        open.pop_front();
        if (y == h - 1) end = {x, y};
        for (auto [dx, dy] : {std::pair{1, 0}, {-1, 0}, {0, 1}, {0, -1}})
            if (solid(x + dx, y + dy) && !from.count({x + dx, y + dy})) {
                from[{x + dx, y + dy}] = {x, y};
                open.emplace_back(x + dx, y + dy);
            }
    }
    for (auto at = end; at.first >= 0; at = from[at]) way.push_front(maze->CellPos(at.first, at.second));
    if (way.empty()) return way;
    way.push_front(way.front() - engine::Vector3(0, 0, 3));
    way.push_back(way.back() + engine::Vector3(0, 0, 4));
    return way;
}

// Runs the course by the stick until the run ends or the scene reloads: forward, or along the
// maze's solid way.
::testing::AssertionResult RunForward(RunPlayer& p, int limit = 3000) {
    const int loads = p.loads();
    const int wins = p.Raised(game::Events::OnWin);
    std::deque<engine::Vector3> way = MazeWay();
    for (int i = 0; i < limit; ++i) {
        if (p.loads() > loads || p.Raised(game::Events::OnWin) > wins) return ::testing::AssertionSuccess();
        if (p.game().isLevelLoaded() && p.racer()) {
            const engine::Vector3 at = p.racer()->transform().position();
            engine::Vector2 stick{0, 1};
            while (!way.empty() && engine::Distance(engine::Vector2(way.front().x, way.front().z),
                                                    engine::Vector2(at.x, at.z)) < 0.4f)
                way.pop_front();
            if (!way.empty()) {
                // Toward the tile, checking the drift across it, so a turn does not carry it off.
                const engine::Vector3 d = way.front() - at;
                const engine::Vector3 v = p.racer()->GetComponent<engine::Rigidbody>()->velocity();
                stick = engine::ClampMagnitude(
                    engine::Vector2(d.x, d.z) * 2.f - engine::Vector2(v.x, v.z) * 0.3f, 1);
            }
            p.Hold(stick);
            if (::testing::Test::HasFatalFailure()) return ::testing::AssertionFailure() << "no stick";
        }
        p.Tick();
    }
    return ::testing::AssertionFailure() << "the run did not end within " << limit << " frames";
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

    // 3. Three runs, each on its drawn template, the player finishing first in each.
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
        // Belts, shuttles and the maze's falls can put computer racers ahead; the player qualifies.
        const auto lines = log.Messages(engine::LogLevel::Error);
        EXPECT_TRUE(std::find(lines.begin(), lines.end(),
                              "Finished Player Racer (CharacterControllerMax) True") != lines.end())
            << "the player finished";
        if (run < 2) {
            EXPECT_GE(p.Raised(game::Events::Blink), blinks + 1);
        }
    }

    // 4. Won: one "OnWin", the mission level advanced; home goes back to the menu.
    EXPECT_TRUE(p.state().playerWon);
    EXPECT_EQ(p.Raised(game::Events::OnWin), 1);
    EXPECT_EQ(engine::PlayerPrefs::GetInt(game::PrefsKeys::LevelIndex, 0), 2);
    log.Clear();
    p.LetGo();
    testing::GamesFinished finished;
    p.Click(Element("Home Button"));
    ASSERT_TRUE(p.Until([&] { return p.Raised(game::Events::OnMainMenu) == 2; }, 10, "at the menu"));
    EXPECT_EQ(p.state().runNum, 0);
    EXPECT_FALSE(p.state().playerWon);
    EXPECT_EQ(finished.scores, std::vector<float>{0});
    EXPECT_EQ(GameStates(), 1);

    // 5. A second game: into the water, put back, then the field finishes without the player.
    p.Click(Element("Start Button"));
    const int loads = p.loads();
    ASSERT_TRUE(p.Until([&] { return p.loads() > loads && p.game().isLevelLoaded(); }, 1000, "in run 0"));
    p.Hold({0, 0});
    p.Tick(160);  // the countdown
    engine::CameraFollow& camera = *engine::FindObjectOfType<engine::CameraFollow>(true);
    const int blinks = p.Raised(game::Events::Blink);
    // Along the course to the gap in the right wall, then right into the channel.
    p.Hold({0, 1});
    ASSERT_TRUE(p.Until([&] { return p.racer()->transform().position().z > 7.5f; }, 400, "at the gap"));
    p.Hold({1, 0});
    const int splashes = SoundStarts("Splash");
    const int entries = p.Raised(game::Events::OnWaterEnter);
    // Runners shoved through the gap splash too; the player's own splash stops the camera at once.
    ASSERT_TRUE(p.Until([&] { return p.racer()->transform().position().x > 11.5f; }, 600, "through the gap"));
    ASSERT_TRUE(p.Until([&] { return !camera.enabled(); }, 60, "in the water"));
    EXPECT_GE(p.Raised(game::Events::OnWaterEnter) - entries, 2) << "raised twice for the player's entry";
    const game::Water& water = *engine::FindObjectOfType<game::Water>(true);
    ASSERT_TRUE(water.waterEffect);
    const engine::ParticleSystem& splash = *water.waterEffect;
    EXPECT_TRUE(splash.IsPlaying());
    EXPECT_LE(splash.time(), 0.021f) << "started in this frame";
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
    EXPECT_NEAR(back.z, 5, 0.01f) << "at the marker row passed last";
    p.LetGo();
    ASSERT_TRUE(p.Until([&] { return p.Raised(game::Events::OnWin) == 2; }, 3000, "the run over"));
    EXPECT_FALSE(p.state().playerWon);
    EXPECT_EQ(static_cast<int>(p.game().finishers().size()), 10);
    EXPECT_EQ(engine::PlayerPrefs::GetInt(game::PrefsKeys::LevelIndex, 0), 3)
        << "a lost game advances it too";
    EXPECT_EQ(GameStates(), 1);
}

}  // namespace
}  // namespace stash
