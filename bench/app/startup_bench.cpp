// Start-up of the game as a process: `stashdash --help` (the dynamic loader and the command line)
// and a headless run of one frame, beside starting a program that links nothing but the C library
// (/bin/true), timed in the same run. Goal: one headless frame in at most 10 ms.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "common/baseline.h"

extern char** environ;

namespace {

// Runs the program to its end; false when it could not start or failed.
bool Run(std::vector<std::string> args) {
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    const int rc = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) return false;
    int status = 0;
    if (waitpid(pid, &status, 0) != pid) return false;
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

void Startup(benchmark::State& state, std::vector<std::string> args) {
    bench::LoopTimer timer;
    for (auto _ : state)
        if (!Run(args)) {
            state.SkipWithError("the game did not run");
            return;
        }
    const double ours = timer.NanosPer(state);
    bench::Ratio(state, "x_true", ours, bench::NanosPerCall([] { Run({"/bin/true"}); }, 0.3));
    state.counters["ms"] = ours / 1e6;
}

void BM_GameHelp(benchmark::State& state) {
    Startup(state, {STASH_GAME, "--help"});
}
BENCHMARK(BM_GameHelp)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_HeadlessFrame(benchmark::State& state) {
    const auto data =
        std::filesystem::temp_directory_path() / ("stash-startup-bench-" + std::to_string(::getpid()));
    Startup(state, {STASH_GAME, "--headless", "--no-sound", "--frames", "1", "--fixed-dt", "0.02",
                    "--data-dir", data.string()});
    std::error_code ec;
    std::filesystem::remove_all(data, ec);
}
BENCHMARK(BM_HeadlessFrame)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
