// stashdash: runs the game, in a window when there is a display, else (or with --headless)
// without one. Exit codes: 0 done, 1 a failure while running, 2 a usage error.
#include <CLI/CLI.hpp>
#include <algorithm>
#include <charconv>
#include <cmath>
#include <iostream>
#include <limits>
#include <optional>
#include <sstream>

#include "app/runner.h"
#include "engine/core/log.h"
#include "engine/core/quote.h"
#include "engine/window/window.h"

namespace {

// The codes reach the shell from three places in main: kUsage for command lines turned down before
// a session exists, kFailed for errors once the session is being built or run, and kDone at the
// end.
constexpr int kDone = 0, kFailed = 1, kUsage = 2;

// A usage error: the message, and the exit code that says so.
struct Usage {
    // It does not derive from std::exception, so only the handler for Usage in main takes it.
    // Throw it inside the block that checks the options; from the block that runs the session it
    // would pass the std::exception handler by.
    std::string message;
};

std::string Shown(const std::string& text) {
    return engine::QuoteFragment(text);
}

// Both bounds are inclusive, and `wanted` completes the message "<option> wants <wanted>, not
// <text>", so it has to describe the same range as `least` and `most`.
int64_t WholeNumber(const std::string& option, const std::string& text, int64_t least, int64_t most,
                    const std::string& wanted) {
    int64_t value = 0;
    const char* end = text.data() + text.size();
    const auto [at, error] = std::from_chars(text.data(), end, value);
    // std::from_chars stops at the first character it cannot use and still reports success: "12x"
    // gives 12 with `at` on the x, so the comparison with `end` is what refuses it. A number too
    // large for int64_t comes back as an error, not as a wrapped value.
    if (text.empty() || error != std::errc() || at != end || value < least || value > most)
        throw Usage{option + " wants " + wanted + ", not " + Shown(text)};
    return value;
}

double PositiveNumber(const std::string& option, const std::string& text, const std::string& wanted) {
    double value = 0;
    const char* end = text.data() + text.size();
    const auto [at, error] = std::from_chars(text.data(), end, value);
    // std::from_chars also reads "inf" and "nan". NaN compares false with everything, so `value <=
    // 0` alone would let it through; std::isfinite stops both. An exponent is fine: "1e3" is 1000.
    if (text.empty() || error != std::errc() || at != end || !std::isfinite(value) || value <= 0)
        throw Usage{option + " wants " + wanted + ", not " + Shown(text)};
    return value;
}

// The path's own idea of an extension is used, so "shot.PNG" passes, while a file called just
// ".png" counts as a name without an extension and does not.
bool EndsWithPng(const std::string& file) {
    std::string extension = std::filesystem::path(file).extension().string();
    // std::tolower is undefined for negative values, which a plain char can hold for bytes outside
    // ASCII, hence the unsigned char parameter.
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return char(std::tolower(c)); });
    return extension == ".png";
}

}  // namespace

// Works in three stages: CLI11 collects the options as text, the text is checked and moved into
// RunOptions, then a GameSession is built from them and run. Nothing of the game is set up before
// the last stage, so a usage error leaves without opening a window or touching the stored
// preferences.
int main(int argc, char** argv) {
    stash::RunOptions options;
    CLI::App cli{"Stash Dash. Exit codes: 0 done, 1 a failure while running, 2 a usage error."};
    // Numbers are taken as text too, so that they are converted below with messages of the
    // program's own. An empty string stands for an option that was not given.
    std::string dataDir, contentDir, screenshot, windowSize, frames, seconds, seed, fixedDelta, adsConfig,
        analyticsConfig;
    bool headless = false, noSound = false;
    cli.add_option("--scene", options.scene, "Scene to start with")->capture_default_str();
    cli.add_flag("--headless", headless, "Run without a window");
    cli.add_option("--frames", frames, "Stop after N frames");
    cli.add_option("--seconds", seconds, "Stop after S seconds of game time");
    cli.add_option("--seed", seed, "Seed of the random generator");
    cli.add_option("--data-dir", dataDir, "Folder for stored preferences and downloads");
    cli.add_option("--content", contentDir, "The game's content folder");
    cli.add_option("--ads-config", adsConfig,
                   "Advert config (JSON); default: settings/ads.json of the content folder, when present");
    cli.add_option(
        "--analytics-config", analyticsConfig,
        "Analytics config (JSON: consent and the services' keys); default: settings/analytics.json "
        "of the content folder, when present");
    cli.add_option("--fixed-dt", fixedDelta, "Tick with this step as fast as possible (deterministic)");
    cli.add_option("--screenshot", screenshot,
                   "Write the last frame to FILE.png and exit (after --frames N or --seconds S; "
                   "60 frames when neither is given)");
    cli.add_option("--window-size", windowSize,
                   "Window size in the desktop's units, WIDTHxHEIGHT (default 540x960)");
    cli.add_flag("--no-sound", noSound, "Do not open the sound device");
    // An option given twice takes its last value, so a script's defaults can be overridden.
    for (CLI::Option* option : cli.get_options())
        if (option->get_expected_min() > 0) option->multi_option_policy(CLI::MultiOptionPolicy::TakeLast);
    try {
        cli.parse(argc, argv);
    } catch (const CLI::CallForHelp& e) {
        // CallForHelp derives from ParseError, so its handler has to come first; otherwise --help
        // would end as a usage error. Here cli.exit prints the help and returns 0.
        return cli.exit(e);
    } catch (const CLI::ParseError& e) {
        std::cerr << "stashdash: " << engine::EscapeNonUtf8(e.what())
                  << "\nRun with --help for the options.\n";
        return kUsage;
    }

    try {
        // Limits that were not given stay unset in RunOptions. With both --frames and --seconds
        // the run ends at whichever is reached first: 5 frames and 1 second at a step of 0.02 stop
        // after 5 frames, not 50.
        if (!frames.empty())
            options.frames = WholeNumber("--frames", frames, 1, std::numeric_limits<int64_t>::max(),
                                         "a whole number of at least 1");
        if (!seconds.empty())
            options.seconds = PositiveNumber("--seconds", seconds, "a number of seconds above 0");
        if (!fixedDelta.empty())
            options.fixedDelta =
                static_cast<float>(PositiveNumber("--fixed-dt", fixedDelta, "a step in seconds above 0"));
        // The upper bound is the largest uint32_t, so the cast cannot change the number.
        if (!seed.empty())
            options.seed =
                static_cast<uint32_t>(WholeNumber("--seed", seed, 0, std::numeric_limits<uint32_t>::max(),
                                                  "a whole number from 0 to 4294967295"));
        if (!windowSize.empty()) {
            int w = 0, h = 0;
            char x = 0;
            std::istringstream in(windowSize);
            // For "540x960" the three reads give 540, 'x' and 960, and the last one runs into the
            // end of the text, which sets eof. "540x960px" stops before the p, leaves eof unset
            // and is refused.
            if (!(in >> w >> x >> h) || !in.eof() || (x != 'x' && x != 'X') || w < 1 || h < 1)
                throw Usage{"--window-size wants WIDTHxHEIGHT such as 540x960, not " + Shown(windowSize)};
            options.windowWidth = w;
            options.windowHeight = h;
        }
        std::error_code ec;
        if (!dataDir.empty() && std::filesystem::exists(dataDir, ec) &&
            !std::filesystem::is_directory(dataDir, ec))
            throw Usage{"--data-dir " + Shown(dataDir) + " is a file; it wants a folder (made when missing)"};
        options.dataDir = dataDir;
        options.adsConfig = adsConfig;
        options.analyticsConfig = analyticsConfig;
        // GameSession makes the same check on the folder it ends up with, but by throwing an
        // exception that ends in kFailed. Testing a folder named by the user here makes it a usage
        // error.
        if (!contentDir.empty() &&
            !std::filesystem::is_directory(std::filesystem::path(contentDir) / "scenes", ec))
            throw Usage{
                "--content " + Shown(contentDir) +
                " has no scenes/ folder; it wants the game's content folder (content/ in the repository)"};
        options.contentDir =
            contentDir.empty() ? stash::FindContentDir(argv[0]) : std::filesystem::path(contentDir);
        if (!screenshot.empty()) {
            if (headless) throw Usage{"--screenshot needs a window; leave out --headless"};
            if (!EndsWithPng(screenshot))
                throw Usage{"--screenshot writes PNG files: give a name ending in .png, not " +
                            Shown(screenshot)};
        }
    } catch (const Usage& usage) {
        std::cerr << "stashdash: " << usage.message << "\nRun with --help for the options.\n";
        return kUsage;
    }

    if (!screenshot.empty()) {
        // A hidden window draws the same frames; without a display it is an offscreen one.
        options.headless = false;
        options.windowVisible = false;
        options.sound = false;
        options.screenshot = screenshot;
        // Without a limit the loop would run on until a quit request or a signal, and the picture
        // is written only after the loop.
        if (!options.frames && !options.seconds) options.frames = 60;
    } else {
        options.headless = headless || !engine::Window::DisplayAvailable();
        // Said first, before the log's lines: a run without a window shows nothing else.
        if (options.headless) {
            const char* why = headless ? "Running headless" : "No display: running headless";
            const bool endless = !options.frames && !options.seconds;
            std::cerr << why << (endless ? " until Ctrl-C (or give --seconds S)" : "") << std::endl;
        }
        options.sound = !noSound;
    }

    try {
        stash::GameSession session(options);
        const auto ran = session.Run();
        engine::Log::Info("Stopped after " + std::to_string(ran) + " frames");
        // Ask only after Run: the start is judged on the third frame, or at the end of a shorter
        // run. A level that failed to load throws nothing, so without this test the program would
        // report success.
        if (const auto failure = session.startFailure()) {
            std::cerr << "stashdash: the scene '" << Shown(options.scene)
                      << "' started without its level: " << *failure << "\n";
            return kFailed;
        }
    } catch (const std::exception& e) {
        std::cerr << "stashdash: " << engine::EscapeNonUtf8(e.what()) << "\n";
        return kFailed;
    }
    return kDone;
}
