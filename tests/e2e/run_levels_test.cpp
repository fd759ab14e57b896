/*
 * Races run 0 on each run level with the player idle and checks that the race ends with finite
 * poses and velocities and no unexpected error lines. The level follows from the seed, so short
 * sessions first click Start for one seed after another and read back the level each one stored.
 * The resulting table is built once and shared by the test's three instances. Each instance then
 * replays its level's seeds in new sessions, ticking frame by frame through RunPlayer, which also
 * counts the bus events that show a finish.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "engine/core/log.h"
#include "engine/prefs/player_prefs.h"
#include "engine/scene/world.h"
#include "game/core/prefs_keys.h"
#include "game/run/ai_zones.h"
#include "game/run/false_doors.h"
#include "game/run/npc.h"
#include "game/run/spin_door.h"
#include "tests/e2e/run_session.h"
#include "tests/support/world_fixture.h"

namespace stash {
namespace {

constexpr int kRunLevels = 3;
constexpr int kSeedsPerLevel = 3;
// An AI racer must finish run 0 this long after the countdown.
constexpr int kFinishFrames = static_cast<int>(90 / RunPlayer::kDt);
constexpr int kPastTheHurdle = static_cast<int>(10 / RunPlayer::kDt);

// The level run 0 plays for `seed`: drawn at the Start click and stored.
int RunZeroLevel(uint32_t seed) {
    // A new directory for each probe keeps the level stored by one seed from being read for the
    // next. It is declared before the session, so it outlives it.
    testing::TempDir data;
    GameSession session(RunSceneOptions(data.path(), seed));
    RunPlayer p(session);
    p.Tick();
    p.Click(Element("Start Button"));
    return engine::PlayerPrefs::GetInt(game::PrefsKeys::RunLevel(0), 0);
}

// Seeds for each run level, found by quick starts.
const std::map<int, std::vector<uint32_t>>& SeedsByLevel() {
    // Every probe starts a whole game session, so the search runs on the first call only and later
    // calls get the same table.
    static const auto found = [] {
        std::map<int, std::vector<uint32_t>> seeds;
        auto complete = [&] {
            // Indexing inserts an empty list for a level not drawn yet, and the first level short
            // of seeds ends the check.
            for (int level = 1; level <= kRunLevels; ++level)
                if (seeds[level].size() < kSeedsPerLevel) return false;
            return true;
        };
        for (uint32_t seed = 1; seed < 200 && !complete(); ++seed) {
            auto& list = seeds[RunZeroLevel(seed)];
            if (list.size() < kSeedsPerLevel) list.push_back(seed);
        }
        return seeds;
    }();
    return found;
}

bool Finite(const engine::Vector3& v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

// The error lines the game itself writes from the menu to a finish (its reports of states, loads,
// sounds, prices, the pendulum's contacts, the win panel's end of a game and the own advert
// provider's image updates); anything else is a failure.
bool OwnLine(const std::string& line) {
    // Only the start of a line is compared. "Play " needs its trailing space, while "Destroy"
    // without one lets "Destroyed" through too.
    for (const char* start : {"Start ", "Finished ", "Enter ", "Get price ", "Play ", "Destroy", "Awake ",
                              "Load level ", "GameOver ", "!!!!!!!!!!!![OwnAdsProvider.Initialize] "})
        if (line.starts_with(start)) return true;
    return false;
}

class RunLevelsEndToEnd : public ::testing::TestWithParam<int> {};

TEST_P(RunLevelsEndToEnd, AnAIRacerFinishesRunZeroOnEachSeedWithThePlayerIdle) {
    const int level = GetParam();
    const auto& seeds = SeedsByLevel();
    ASSERT_EQ(seeds.at(level).size(), static_cast<size_t>(kSeedsPerLevel))
        << "seeds drawing run level " << level;
    for (const uint32_t seed : seeds.at(level)) {
        SCOPED_TRACE("run level " + std::to_string(level) + ", seed " + std::to_string(seed));
        testing::TempDir data;
        // Capturing begins before the session exists, so error lines from its start are checked as
        // well.
        engine::LogCapture log;
        GameSession session(RunSceneOptions(data.path(), seed));
        RunPlayer p(session);
        ASSERT_TRUE(RaceStarted(p));
        ASSERT_EQ(p.game().LoadedLevel()->gameObject().name, "RunLevel" + std::to_string(level) + "(Clone)");
        ASSERT_EQ(static_cast<int>(p.game().racers().size()), 20);
        // The finish count is compared with this starting value, so only a finish raised from here
        // on ends the loop.
        const int finished = p.Raised(game::Events::OnFinished);
        bool finite = true, gapOpened = false;
        int frames = 0;
        for (; frames < kFinishFrames && p.Raised(game::Events::OnFinished) == finished; ++frames) {
            p.Tick();
            for (const auto& racer : p.game().racers())
                if (racer &&
                    (!Finite(racer->transform().position()) || (racer->rb && !Finite(racer->rb->velocity()))))
                    finite = false;
            // Remembered from whichever frame shows an inactive obstacle, since the door may look
            // different once the race is over.
            for (auto* door : engine::FindObjectsOfType<game::SpinDoor>())
                for (const auto& o : door->obstacles)
                    if (o.obstacle && !o.obstacle->activeSelf()) gapOpened = true;
            if (frames % 600 == 0 && std::getenv("RUN_LEVELS_TRACE")) {
                for (const auto& racer : p.game().racers())
                    if (racer && racer.get() != p.racer()) {
                        const auto at = racer->transform().position();
                        std::printf("%d %s (%.1f %.1f %.1f)\n", frames, racer->gameObject().name.c_str(),
                                    at.x, at.y, at.z);
                    }
            }
        }
        EXPECT_GT(p.Raised(game::Events::OnFinished), finished) << "no AI racer finished within 90 s";
        // Over a hurdle the jump zone before it sends every runner on: none is left behind it.
        if (auto* jump = engine::FindObjectOfType<game::AIJump>()) {
            // The count carries on from the race: after a finish at 6 s it ticks 4 s more, after
            // one at 12 s none.
            for (; frames < kPastTheHurdle && p.game().isLevelLoaded(); ++frames) p.Tick();
            const float bar = jump->transform().position().z + 1;
            for (const auto& racer : p.game().racers()) {
                if (racer && racer.get() != p.racer() && racer->gameObject().activeSelf()) {
                    EXPECT_GT(racer->transform().position().z, bar) << racer->gameObject().name;
                }
            }
        }
        EXPECT_TRUE(finite) << "a racer's pose or velocity was not finite";
        for (const auto& line : log.Messages(engine::LogLevel::Error)) EXPECT_TRUE(OwnLine(line)) << line;
        if (level == 1) {
            int real = 0, fake = 0;
            for (auto* door : engine::FindObjectsOfType<game::FalseDoor>()) {
                real += door->knownToBeTrue();
                fake += door->knownToBeFalse();
            }
            EXPECT_GT(real, 0) << "no door became known real";
            EXPECT_GT(fake, 0) << "no door became known false";
            EXPECT_TRUE(gapOpened) << "the spin door never opened a gap";
        }
    }
}

// Range leaves out its end, so the + 1 is what brings in level 3: the values are 1, 2 and 3.
INSTANTIATE_TEST_SUITE_P(EachRunLevel, RunLevelsEndToEnd, ::testing::Range(1, kRunLevels + 1));

}  // namespace
}  // namespace stash
