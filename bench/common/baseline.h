#pragma once
// Figures as ratios: each benchmark times its baseline in the same run, so that a busy machine
// moves both sides alike.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <ctime>
#include <functional>

namespace bench {

using Clock = std::chrono::steady_clock;

inline double SecondsSince(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// Nanoseconds per call of `body`, run in batches until `minSeconds` have passed.
template <class F>
double NanosPerCall(F&& body, double minSeconds = 0.1) {
    for (int i = 0; i < 16; ++i) body();  // warm caches
    int64_t calls = 0;
    int64_t batch = 16;
    const auto start = Clock::now();
    double elapsed = 0;
    while (elapsed < minSeconds) {
        for (int64_t i = 0; i < batch; ++i) body();
        calls += batch;
        batch *= 2;
        elapsed = SecondsSince(start);
    }
    return elapsed * 1e9 / static_cast<double>(calls);
}

// Wall time of the timed loop, per iteration, in nanoseconds (the paused parts excluded when the
// benchmark pauses around its set-up: pass the paused seconds).
class LoopTimer {
  public:
    LoopTimer() : start_(Clock::now()) {}
    double NanosPer(const benchmark::State& state, double pausedSeconds = 0) const {
        const double n = static_cast<double>(state.iterations());
        return n > 0 ? (SecondsSince(start_) - pausedSeconds) * 1e9 / n : 0;
    }

  private:
    Clock::time_point start_;
};

// Nanoseconds per call of `body`: as the benchmark's timed loop when `state` is given, else on its
// own (as the baseline of another figure).
template <class F>
double NanosPerCall(benchmark::State* state, F&& body) {
    if (!state) return NanosPerCall(body, 0.2);
    LoopTimer timer;
    for (auto _ : *state) body();
    return timer.NanosPer(*state);
}

// Sets "<name>" to ours / baseline, and the two figures beside it.
inline void Ratio(benchmark::State& state, const char* name, double oursNs, double baselineNs) {
    state.counters[name] = baselineNs > 0 ? oursNs / baselineNs : 0;
    state.counters["ns"] = oursNs;
    state.counters["baseline_ns"] = baselineNs;
}

// The calling thread's own processor time in milliseconds, so that other work on a shared machine
// does not count.
inline double ThreadMs() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) * 1e-6;
}

// A benchmark program's main: runs the benchmarks asked for, then `report` prints the figures
// (it checks that the ones it needs were measured).
inline int RunThenReport(int argc, char** argv, const std::function<void()>& report) {
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    report();
    return 0;
}

}  // namespace bench
