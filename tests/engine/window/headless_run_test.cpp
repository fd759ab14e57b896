// Without a display the game runs headless just as with --headless; a screenshot is still
// possible through an offscreen window.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "tests/engine/window/run_support.h"
#include "tests/support/world_fixture.h"

namespace stash::testing {
namespace {

// Builds the start of a shell command; callers append options or put a wrapper such as timeout in
// front. The env call removes both display variables, so the child finds neither X11 nor Wayland
// even when the tests run on a desktop.
std::string Game(const TempDir& data) {
    // Quoted keeps each path one shell word, which matters when a folder name has a space in it.
    return "env -u DISPLAY -u WAYLAND_DISPLAY " + std::string(STASHDASH_EXE) +
           " --scene mission --fixed-dt 0.02 --data-dir " + Quoted(data.path().string()) + " --content " +
           Quoted(STASH_CONTENT_DIR);
}

TEST(HeadlessRun, WithoutADisplayTheGameRunsHeadless) {
    TempDir data;
    // The frame count gives this run an end of its own; the later checks on run read this output.
    const RunResult run = RunCommand(Game(data) + " --frames 30");
    EXPECT_EQ(run.exitCode, 0) << run.output;
    EXPECT_NE(run.output.find("No display: running headless"), std::string::npos) << run.output;
    // Neither --frames nor --seconds is given, so only the signal ends this run: timeout sends INT
    // after 1 second. With --preserve-status, timeout hands back the game's own exit code instead
    // of its 124, so the 0 expected below comes from the game.
    const RunResult endless = RunCommand("timeout --preserve-status -s INT 1 " + Game(data));
    EXPECT_EQ(endless.exitCode, 0) << "Ctrl-C ends a run as done: " << endless.output;
    // Comparing with 0 rather than npos demands the notice at the very start of the output, before
    // any other line.
    EXPECT_EQ(endless.output.find("No display: running headless until Ctrl-C (or give --seconds S)"), 0u)
        << "said in the first line: " << endless.output;
    EXPECT_NE(run.output.find("Current level index = 1"), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("Stopped after 30 frames"), std::string::npos) << run.output;
    EXPECT_EQ(run.output.find("Window "), std::string::npos) << run.output;
}

// Game time in fixed steps: the frames that make up the seconds asked for, no more, however long.
TEST(HeadlessRun, SecondsInFixedStepsRunTheirWholeFramesOnly) {
    TempDir data;
    const std::string game = "env -u DISPLAY -u WAYLAND_DISPLAY " + std::string(STASHDASH_EXE) +
                             " --scene run --headless --data-dir " + Quoted(data.path().string()) +
                             " --content " + Quoted(STASH_CONTENT_DIR);
    struct Case {
        const char* arguments;
        const char* frames;
    };
    // Frames are seconds divided by step: 1 / 0.02 = 50 and 0.5 / 0.1 = 5. In the last case 0.55 /
    // 0.1 = 5.5, and the begun step counts as a whole frame, so 6. The 6000-frame case is long
    // enough for rounding errors in a running sum of 0.02 to show up as a frame too many or too
    // few.
    for (const Case& c :
         {Case{"--seconds 1 --fixed-dt 0.02", "50"}, Case{"--seconds 120 --fixed-dt 0.02", "6000"},
          Case{"--seconds 0.5 --fixed-dt 0.1", "5"}, Case{"--seconds 0.55 --fixed-dt 0.1", "6"}}) {
        SCOPED_TRACE(c.arguments);
        const RunResult run = RunCommand(game + " " + c.arguments);
        EXPECT_EQ(run.exitCode, 0) << run.output;
        // The words on both sides pin the number: a run of 50 frames does not match "Stopped after
        // 5 frames".
        EXPECT_NE(run.output.find("Stopped after " + std::string(c.frames) + " frames"), std::string::npos)
            << run.output;
    }
}

// The window, sound and network stacks load on first use only: a headless run (and --help)
// maps none of them.
TEST(HeadlessRun, LoadsNeitherTheWindowNorTheNetworkLibraries) {
    TempDir data;
    // Each string starts with a space because it is joined straight onto the end of the command.
    for (const std::string arguments : {" --frames 2", " --help"}) {
        SCOPED_TRACE(arguments);
        // LD_DEBUG=files makes the glibc loader report each library it handles. The variable
        // passes through env to the game, and the report lands in the captured output.
        const RunResult run = RunCommand("LD_DEBUG=files " + Game(data) + arguments);
        EXPECT_EQ(run.exitCode, 0) << run.output;
        // Proves that the loader's report was captured; with an empty report the absence checks
        // below would pass without testing anything.
        EXPECT_NE(run.output.find("libengine.so"), std::string::npos)
            << "the loader said nothing: " << run.output;
        // The names stop before ".so" so that a library matches whatever version suffix it
        // carries.
        for (const char* library : {"libengine_window", "libSDL2", "libepoxy", "libengine_net", "libcurl"})
            EXPECT_EQ(run.output.find(library), std::string::npos) << library << " was loaded";
    }
}

TEST(HeadlessRun, UsageErrorsExitWithTwoAndAPlainMessageBeforeRunning) {
    TempDir data;
    // The space in the name also puts the quoting to the test. The stream is a temporary, so the
    // file is written and closed before any command runs.
    const std::string file = (data.path() / "a file").string();
    std::ofstream(file) << "x";
    struct Case {
        std::string arguments;
        std::string message;
    };
    // Each entry pairs the options with a part of the message they must produce. The number cases
    // sit at or past a limit, such as 0 where 1 is the least. In the last one the shell's printf
    // turns octal 377 into the single byte 0xFF, which is not valid UTF-8, so the message has to
    // spell it as \xFF.
    const Case cases[] = {
        {"--frames -1", "--frames wants a whole number of at least 1, not -1"},
        {"--frames 0", "--frames wants a whole number of at least 1, not 0"},
        {"--frames 2.5", "--frames wants a whole number of at least 1, not 2.5"},
        {"--seconds -2", "--seconds wants a number of seconds above 0, not -2"},
        {"--fixed-dt 0", "--fixed-dt wants a step in seconds above 0, not 0"},
        {"--seed -3", "--seed wants a whole number from 0 to 4294967295, not -3"},
        {"--window-size 540", "--window-size wants WIDTHxHEIGHT such as 540x960, not 540"},
        {"--no-such-option", "--no-such-option"},
        {"--headless --screenshot " + Quoted((data.path() / "x.png").string()),
         "--screenshot needs a window"},
        {"--screenshot " + Quoted((data.path() / "x.jpg").string()), "give a name ending in .png"},
        {"--content " + Quoted(data.path().string()), "has no scenes/ folder"},
        {"--frames \"$(printf '1\\377')\"", "not 1\\xFF"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.arguments);
        const RunResult run = RunCommand(Game(data) + " " + c.arguments);
        EXPECT_EQ(run.exitCode, 2) << run.output;
        EXPECT_NE(run.output.find(c.message), std::string::npos) << run.output;
        // The scene's load message must be missing: the exit code alone would not show that the
        // refusal came first.
        EXPECT_EQ(run.output.find("Scene 'mission' loaded"), std::string::npos) << "refused before running";
    }
    // Named twice on purpose: the last --data-dir is the one that counts.
    const RunResult run = RunCommand(Game(data) + " --data-dir " + Quoted(file) + " --frames 1");
    EXPECT_EQ(run.exitCode, 2) << run.output;
    EXPECT_NE(run.output.find("is a file; it wants a folder"), std::string::npos) << run.output;
    EXPECT_EQ(run.output.find("corrupt"), std::string::npos) << "one message, not a second about the store";
}

TEST(HeadlessRun, AStartSceneWithoutItsLevelRunsTheFramesAskedForThenExitsWithOne) {
    TempDir data, content;
    // Works on a copy, because the next step deletes a level and the shipped content is shared
    // with the other tests.
    std::filesystem::copy(STASH_CONTENT_DIR, content.path(), std::filesystem::copy_options::recursive);
    std::filesystem::remove(content.path() / "Resources/Levels/Level1 Variant.json");
    const std::string game = "env -u DISPLAY -u WAYLAND_DISPLAY " + std::string(STASHDASH_EXE) +
                             " --fixed-dt 0.02 --data-dir " + Quoted(data.path().string()) + " --content " +
                             Quoted(content.path().string());
    // One frame and ten: the missing level must neither cut the run short nor go unreported when
    // the run is as short as it can be.
    for (const char* frames : {"1", "10"}) {
        SCOPED_TRACE(frames);
        const RunResult run = RunCommand(game + " --frames " + frames);
        // 1 stands for a run that took place but failed, as against 2 for a command line that was
        // refused.
        EXPECT_EQ(run.exitCode, 1) << run.output;
        EXPECT_NE(run.output.find("Stopped after " + std::string(frames) + " frames"), std::string::npos)
            << run.output;
        EXPECT_NE(run.output.find("started without its level"), std::string::npos) << run.output;
        EXPECT_NE(run.output.find("Levels/Level1 Variant"), std::string::npos) << run.output;
    }
}

}  // namespace
}  // namespace stash::testing
