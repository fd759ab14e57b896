// The scripted runner over many draws: run 0 played by the stick on each seed, reporting per run
// level how often the player qualified and, for a failure, where it was held up longest. Slow, so
// it runs only when RUN_SWEEP_SEEDS asks for it (that many seeds per run level). RUN_SWEEP_FIRST
// sets the first seed tried (1), RUN_SWEEP_LEVEL plays one run level only; RUN_SWEEP_TRACE prints
// the racer's way, falls and put-backs, RUN_SWEEP_PUSHES each shove it takes and from whom.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "engine/prefs/player_prefs.h"
#include "game/core/prefs_keys.h"
#include "tests/e2e/run_session.h"
#include "tests/support/world_fixture.h"

namespace stash {
namespace {

struct Outcome {
    bool qualified = false;
    int place = 0;         // 0 if it never finished
    float seconds = 0;     // from the end of the countdown to the end of the run
    int falls = 0;         // the player's own drops off the course
    engine::Vector3 held;  // where it stood still longest
    engine::Vector3 last;  // where the run's end found it
    float heldSeconds = 0;
    std::vector<float> splits;  // when it first passed z = 5, 10, 15, ...
};

// Plays run 0 of `seed` with the runner; `level` is the run level it drew.
Outcome PlayRunZero(uint32_t seed, int& level) {
    testing::TempDir data;
    GameSession session(RunSceneOptions(data.path(), seed));
    RunPlayer p(session);
    Outcome out;
    if (!RaceStarted(p)) return out;
    level = engine::PlayerPrefs::GetInt(game::PrefsKeys::RunLevel(0), 0);
    const int loads = p.loads();
    const int wins = p.Raised(game::Events::OnWin);
    const int winners = p.game().runSettings[0].numWinners;
    game::CharacterControllerMax* me = p.racer();
    engine::Vector3 anchor = me->transform().position();
    int anchorFrame = 0, frame = 0;
    bool under = false;
    float lastTimer = 0, lastNear = 9;
    const game::CharacterControllerMax* lastNearest = nullptr;
    auto checkHeld = [&](const engine::Vector3& at) {
        if (engine::Distance(at, anchor) < 0.5f) return;
        if ((frame - anchorFrame) * RunPlayer::kDt > out.heldSeconds) {
            out.heldSeconds = (frame - anchorFrame) * RunPlayer::kDt;
            out.held = anchor;
        }
        anchor = at;
        anchorFrame = frame;
    };
    for (; frame < 6000 && p.loads() == loads && p.Raised(game::Events::OnWin) == wins; ++frame) {
        if (p.game().isLevelLoaded() && p.racer()) {
            p.RunForTheFinish();
            const engine::Vector3 at = p.racer()->transform().position();
            checkHeld(at);
            if (frame > 0 && engine::Distance(at, out.last) > 1.5f && std::getenv("RUN_SWEEP_TRACE"))
                std::printf("  put back at %.1f s\n", frame * RunPlayer::kDt);
            out.last = at;
            while (at.z > 5.f * (out.splits.size() + 1)) out.splits.push_back(frame * RunPlayer::kDt);
            if (std::getenv("RUN_SWEEP_TRACE") && frame % 10 == 0)
                std::printf("  %.1f s (%.2f, %.2f, %.2f)\n", frame * RunPlayer::kDt, at.x, at.y, at.z);
            if (std::getenv("RUN_SWEEP_PUSHES")) {
                // Each fresh shove on the player, with the racer nearest it and how near it was a
                // frame before.
                const game::CharacterControllerMax* nearest = nullptr;
                float near = 9;
                for (const auto& o : p.game().racers())
                    if (o && o.get() != me && engine::Distance(o->transform().position(), at) < near)
                        near = engine::Distance(o->transform().position(), at), nearest = o.get();
                if (me->pushTimer() > lastTimer + 0.01f)
                    std::printf("   shove %d at (%.2f, %.2f) by %s at %.2f, %s, %.2f before\n", frame, at.x,
                                at.z, nearest ? nearest->gameObject().name.c_str() : "-", near,
                                nearest == lastNearest ? "same" : "other", lastNear);
                lastTimer = me->pushTimer();
                lastNearest = nearest;
                lastNear = near;
            }
            if (at.y < -0.1f && !under) {
                ++out.falls;
                if (std::getenv("RUN_SWEEP_TRACE")) {
                    std::printf("  fell at %.1f s at (%.2f, %.2f, %.2f)", frame * RunPlayer::kDt, at.x, at.y,
                                at.z);
                    if (auto* maze = game::MazeGenerator::Instance().get())
                        if (auto tile = MazeTile(*maze, at))
                            std::printf(" over tile (%d, %d), %s", tile->first, tile->second,
                                        maze->Cell(tile->first, tile->second)->falseCell ? "false" : "solid");
                    std::printf("; pushed %d, down %d\n", me->isPushed(), me->IsKnockDown());
                }
            }
            under = at.y < -0.1f;
            const auto& f = p.game().finishers();
            for (size_t i = 0; i < f.size(); ++i)
                if (f[i].get() == me && !out.place) {
                    out.place = static_cast<int>(i) + 1;
                    out.qualified = out.place <= winners;
                }
        }
        p.Tick();
    }
    anchor = engine::Vector3(1e9f, 0, 0);
    checkHeld(anchor);
    out.seconds = frame * RunPlayer::kDt;
    return out;
}

TEST(RunSweep, TheRunnerQualifiesInRunZeroOnEverySeed) {
    const char* asked = std::getenv("RUN_SWEEP_SEEDS");
    if (!asked) GTEST_SKIP() << "set RUN_SWEEP_SEEDS to the number of seeds per run level";
    const int perLevel = std::atoi(asked);
    const uint32_t first = std::getenv("RUN_SWEEP_FIRST") ? std::atoi(std::getenv("RUN_SWEEP_FIRST")) : 1;
    const int only = std::getenv("RUN_SWEEP_LEVEL") ? std::atoi(std::getenv("RUN_SWEEP_LEVEL")) : 0;
    std::map<int, int> played, qualified;
    auto done = [&] {
        for (int level = 1; level <= 3; ++level)
            if ((!only || only == level) && played[level] < perLevel) return false;
        return true;
    };
    for (uint32_t seed = first; !done() && seed < first + 20 * perLevel + 20; ++seed) {
        // The draw is known at the Start click; a seed of a level done or not asked for is skipped.
        int level = 0;
        {
            testing::TempDir data;
            GameSession session(RunSceneOptions(data.path(), seed));
            RunPlayer p(session);
            p.Tick();
            p.Click(Element("Start Button"));
            level = engine::PlayerPrefs::GetInt(game::PrefsKeys::RunLevel(0), 0);
        }
        if ((only && level != only) || played[level] >= perLevel) continue;
        const Outcome o = PlayRunZero(seed, level);
        ++played[level];
        qualified[level] += o.qualified;
        std::printf(
            "level %d seed %u: %s place %d in %.1f s, %d falls; held %.1f s at (%.2f, %.2f, %.2f); "
            "at the end at (%.2f, %.2f, %.2f)\n",
            level, seed, o.qualified ? "qualified" : "FAILED", o.place, o.seconds, o.falls, o.heldSeconds,
            o.held.x, o.held.y, o.held.z, o.last.x, o.last.y, o.last.z);
        std::printf("  splits");
        for (float t : o.splits) std::printf(" %.1f", t);
        std::printf("\n");
        std::fflush(stdout);
        EXPECT_TRUE(o.qualified) << "run level " << level << ", seed " << seed;
    }
    for (const auto& [level, n] : played)
        std::printf("level %d: %d of %d qualified\n", level, qualified[level], n);
}

}  // namespace
}  // namespace stash
