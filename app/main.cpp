// stashdash: runs the game, in a window when there is a display, else (or with --headless)
// without one.
#include <CLI/CLI.hpp>
#include <iostream>
#include <sstream>

#include "app/runner.h"
#include "engine/core/log.h"
#include "engine/window/window.h"

int main(int argc, char** argv) {
    stash::RunOptions options;
    CLI::App cli{"Stash Dash"};
    std::string dataDir, contentDir, screenshot, windowSize;
    bool headless = false, noSound = false;
    int64_t frames = 0;
    double seconds = 0;
    uint32_t seed = 0;
    float fixedDelta = 0;
    cli.add_option("--scene", options.scene, "Scene to start with")->capture_default_str();
    cli.add_flag("--headless", headless, "Run without a window");
    auto* framesOpt = cli.add_option("--frames", frames, "Stop after N frames")->check(CLI::PositiveNumber);
    auto* secondsOpt =
        cli.add_option("--seconds", seconds, "Stop after S seconds of game time")->check(CLI::PositiveNumber);
    auto* seedOpt = cli.add_option("--seed", seed, "Seed of the random generator");
    cli.add_option("--data-dir", dataDir, "Folder for stored preferences and downloads");
    cli.add_option("--content", contentDir, "The game's content folder");
    auto* fixedOpt =
        cli.add_option("--fixed-dt", fixedDelta, "Tick with this step as fast as possible (deterministic)")
            ->check(CLI::PositiveNumber);
    auto* screenshotOpt =
        cli.add_option("--screenshot", screenshot,
                       "Write the last frame to FILE.png and exit (after --frames N or --seconds S; "
                       "60 frames when neither is given)");
    cli.add_option("--window-size", windowSize,
                   "Window size in the desktop's units, WIDTHxHEIGHT (default 540x960)");
    cli.add_flag("--no-sound", noSound, "Do not open the sound device");
    CLI11_PARSE(cli, argc, argv);

    if (*framesOpt) options.frames = frames;
    if (*secondsOpt) options.seconds = seconds;
    if (*seedOpt) options.seed = seed;
    if (*fixedOpt) options.fixedDelta = fixedDelta;
    options.dataDir = dataDir;
    options.contentDir =
        contentDir.empty() ? stash::FindContentDir(argv[0]) : std::filesystem::path(contentDir);
    if (!windowSize.empty()) {
        int w = 0, h = 0;
        char x = 0;
        std::istringstream in(windowSize);
        if (!(in >> w >> x >> h) || (x != 'x' && x != 'X') || w < 1 || h < 1) {
            std::cerr << "stashdash: --window-size wants WIDTHxHEIGHT, not " << windowSize << "\n";
            return 2;
        }
        options.windowWidth = w;
        options.windowHeight = h;
    }

    if (*screenshotOpt) {
        if (headless) {
            std::cerr << "stashdash: --screenshot needs a window; leave out --headless\n";
            return 2;
        }
        // A hidden window draws the same frames; without a display it is an offscreen one.
        options.headless = false;
        options.windowVisible = false;
        options.sound = false;
        options.screenshot = screenshot;
        if (!options.frames && !options.seconds) options.frames = 60;
    } else {
        options.headless = headless || !engine::Window::DisplayAvailable();
        if (!headless && options.headless) engine::Log::Info("No display: running headless");
        options.sound = !noSound;
    }

    try {
        stash::GameSession session(options);
        const auto ran = session.Run();
        engine::Log::Info("Stopped after " + std::to_string(ran) + " frames");
    } catch (const std::exception& e) {
        std::cerr << "stashdash: " << e.what() << "\n";
        return 1;
    }
    return 0;
}
