// Without a display the game runs headless just as with --headless; a screenshot is still
// possible through an offscreen window.
#include <gtest/gtest.h>

#include "tests/engine/window/run_support.h"
#include "tests/support/world_fixture.h"

namespace stash::testing {
namespace {

std::string Game(const TempDir& data) {
    return "env -u DISPLAY -u WAYLAND_DISPLAY " + std::string(STASHDASH_EXE) +
           " --scene mission --fixed-dt 0.02 --data-dir " + Quoted(data.path().string()) + " --content " +
           Quoted(STASH_CONTENT_DIR);
}

TEST(HeadlessRun, WithoutADisplayTheGameRunsHeadless) {
    TempDir data;
    const RunResult run = RunCommand(Game(data) + " --frames 30");
    EXPECT_EQ(run.exitCode, 0) << run.output;
    EXPECT_NE(run.output.find("No display: running headless"), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("Current level index = 1"), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("Stopped after 30 frames"), std::string::npos) << run.output;
    EXPECT_EQ(run.output.find("Window "), std::string::npos) << run.output;
}

TEST(HeadlessRun, AScreenshotAsksForAWindowAndRefusesHeadless) {
    TempDir data;
    const RunResult run =
        RunCommand(Game(data) + " --headless --screenshot " + Quoted((data.path() / "x.png").string()));
    EXPECT_EQ(run.exitCode, 2) << run.output;
    EXPECT_NE(run.output.find("--screenshot needs a window"), std::string::npos) << run.output;
}

}  // namespace
}  // namespace stash::testing
