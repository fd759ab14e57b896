// Game after game of the shipped run scene, played by input: Start on the menu, the lobby, the
// runs the scripted runner steers through (qualifying or not), the win panel's award taken and the
// menu again. Every game must end within a bound, the menu come back the same each time, and
// resident memory stay flat. STASH_RUN_SOAK_SECONDS gives the game time to play (.ci/run gives a
// minute in the sanitizer build); unset, two games are played. STASH_SOAK_SEED seeds it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>

#include "engine/scene/world.h"
#include "engine/time/time.h"
#include "game/ui/win_panel.h"
#include "tests/e2e/run_session.h"
#include "tests/e2e/soak.h"
#include "tests/support/world_fixture.h"

namespace stash {
namespace {

constexpr uint32_t kDefaultSeed = 2027;
constexpr int kDefaultGames = 2;
// Game time bounds: the lobby takes at most 20 × 0.6 s, a run ends once its qualifiers are in,
// which the field does well within two minutes; the panels and reloads take a few seconds.
constexpr double kRunBound = 120;
constexpr double kGameBound = 3 * kRunBound + 60;

bool Active(const std::string& name) {
    for (auto* r : engine::FindObjectsOfType<engine::RectTransform>(true))
        if (r->gameObject().name == name) return r->gameObject().activeInHierarchy();
    return false;
}

// What the menu holds: the same objects after every game.
size_t ObjectsInTheWorld() {
    return engine::FindObjectsOfType<engine::Transform>(true).size();
}

struct GameResult {
    int runs = 0;  // the runs loaded
    bool won = false;
    double seconds = 0;
    double longestRun = 0;
};

// From the menu to the menu again, by input only; fails when a stage outlasts its bound.
::testing::AssertionResult PlayOneGame(RunPlayer& p, GameResult& result) {
    const double started = engine::Time::timeAsDouble();
    const auto frames = [](double seconds) { return static_cast<int>(seconds / RunPlayer::kDt); };
    const int menus = p.Raised(game::Events::OnMainMenu), wins = p.Raised(game::Events::OnWin);
    const int matches = p.Raised(game::Events::Matchmaking);
    // Start, tapped again after a while should something have been in the way.
    if (!p.Until(
            [&] {
                if (p.Raised(game::Events::Matchmaking) > matches) return true;
                if (Active("Start Button")) p.Click(Element("Start Button"));
                p.Tick(25);
                return p.Raised(game::Events::Matchmaking) > matches;
            },
            frames(10), "matchmaking after Start"))
        return ::testing::AssertionFailure() << "Start did nothing";

    // The runs: each load of a level starts one, and each must end within its bound.
    int loaded = p.Raised(game::Events::OnLevelLoaded);
    double runStarted = engine::Time::timeAsDouble();
    while (p.Raised(game::Events::OnWin) == wins) {
        if (p.Raised(game::Events::OnLevelLoaded) > loaded) {
            loaded = p.Raised(game::Events::OnLevelLoaded);
            runStarted = engine::Time::timeAsDouble();
            ++result.runs;
        }
        const double now = engine::Time::timeAsDouble();
        result.longestRun = std::max(result.longestRun, now - runStarted);
        if (now - runStarted > kRunBound)
            return ::testing::AssertionFailure()
                   << "run " << result.runs << " did not end within " << kRunBound << " s ("
                   << p.game().finishers().size() << " finished)";
        if (now - started > kGameBound)
            return ::testing::AssertionFailure() << "no end of the game within " << kGameBound << " s";
        auto controller = game::GameControllerMax::Instance();
        if (controller && controller->isLevelLoaded() && p.racer()) {
            p.RunForTheFinish();
            if (::testing::Test::HasFatalFailure()) return ::testing::AssertionFailure() << "no stick";
        }
        p.Tick();
    }
    result.won = p.state().playerWon;
    p.LetGo();
    engine::Input::Feed().SetKey(engine::KeyCode::Space, false);

    // The win panel: its award taken as soon as Collect shows, then the menu.
    if (!p.Until([] { return Active("Collect Button"); }, frames(5), "Collect shown"))
        return ::testing::AssertionFailure() << "the win panel offers no Collect";
    const int finishes = p.Raised(game::Events::OnWinPanelFinish);
    if (!p.Until(
            [&] {
                if (Active("Collect Button")) p.Click(Element("Collect Button"));
                return p.Raised(game::Events::OnWinPanelFinish) > finishes;
            },
            frames(5), "paid"))
        return ::testing::AssertionFailure() << "Collect did not finish the panel";
    if (!p.Until([&] { return p.Raised(game::Events::OnMainMenu) > menus && Active("Start Button"); },
                 frames(10), "at the menu"))
        return ::testing::AssertionFailure() << "the menu did not come back";
    result.seconds = engine::Time::timeAsDouble() - started;
    return ::testing::AssertionSuccess();
}

TEST(RunSoak, PlaysGameAfterGameWithFlatMemory) {
    const auto seconds = EnvNumber("STASH_RUN_SOAK_SECONDS");
    testing::TempDir data;
    GameSession session(RunSceneOptions(data.path(), SoakSeed().value_or(kDefaultSeed)));
    RunPlayer p(session);
    p.Tick();
    ASSERT_TRUE(p.Until([] { return Active("Start Button"); }, 50, "at the menu"));

    const double start = engine::Time::timeAsDouble();
    const double total = seconds.value_or(0);
    MemoryWindows memory(total > 0 ? total : 1);
    int games = 0, won = 0, runs = 0;
    double longest = 0, longestRun = 0;
    size_t objects = 0;
    for (; seconds ? engine::Time::timeAsDouble() - start < total : games < kDefaultGames; ++games) {
        SCOPED_TRACE("game " + std::to_string(games + 1));
        GameResult result;
        ASSERT_TRUE(PlayOneGame(p, result));
        won += result.won;
        runs += result.runs;
        longest = std::max(longest, result.seconds);
        longestRun = std::max(longestRun, result.longestRun);
        // The first game loads what later ones reuse; from then on the menu holds the same.
        const size_t now = ObjectsInTheWorld();
        if (games == 0) objects = now;
        EXPECT_EQ(now, objects) << "objects left behind at the menu";
        EXPECT_EQ(engine::FindObjectsOfType<game::GameState>(true).size(), 1u);
        if (games > 0) memory.Sample((engine::Time::timeAsDouble() - start) / std::max(total, 1.0));
    }
    std::printf(
        "run soak: %.0f s of game time, %d games (%d won), %d runs, longest game %.0f s, longest run %.0f s; "
        "%s\n",
        engine::Time::timeAsDouble() - start, games, won, runs, longest, longestRun, memory.Text().c_str());
    EXPECT_TRUE(memory.Flat()) << "memory grows: " << memory.Text();
}

}  // namespace
}  // namespace stash
