// stashdash: runs the game. Headless for now (--headless is accepted for scripts that say so).
#include <CLI/CLI.hpp>

#include <iostream>

#include "app/runner.h"
#include "engine/core/log.h"

int main(int argc, char** argv) {
    stash::RunOptions options;
    CLI::App cli{"Stash Dash"};
    std::string dataDir, contentDir;
    int64_t frames = 0;
    double seconds = 0;
    uint32_t seed = 0;
    float fixedDelta = 0;
    cli.add_option("--scene", options.scene, "Scene to start with")->capture_default_str();
    cli.add_flag("--headless", options.headless, "Run without a window");
    auto* framesOpt = cli.add_option("--frames", frames, "Stop after N frames")->check(CLI::PositiveNumber);
    auto* secondsOpt = cli.add_option("--seconds", seconds, "Stop after S seconds of game time")->check(CLI::PositiveNumber);
    auto* seedOpt = cli.add_option("--seed", seed, "Seed of the random generator");
    cli.add_option("--data-dir", dataDir, "Folder for stored preferences and downloads");
    cli.add_option("--content", contentDir, "The game's content folder");
    auto* fixedOpt = cli.add_option("--fixed-dt", fixedDelta, "Tick with this step as fast as possible (deterministic)")
                         ->check(CLI::PositiveNumber);
    CLI11_PARSE(cli, argc, argv);

    if (*framesOpt) options.frames = frames;
    if (*secondsOpt) options.seconds = seconds;
    if (*seedOpt) options.seed = seed;
    if (*fixedOpt) options.fixedDelta = fixedDelta;
    options.dataDir = dataDir;
    options.contentDir = contentDir.empty() ? stash::FindContentDir(argv[0]) : std::filesystem::path(contentDir);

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
