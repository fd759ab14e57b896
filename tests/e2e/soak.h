#pragma once
// What the long runs share: their length and seed from the environment, and the peak resident
// memory per window of game time, compared first to last.
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

namespace stash {

inline long ResidentKb() {
    long pages = 0, resident = 0;
    std::ifstream statm("/proc/self/statm");
    statm >> pages >> resident;
    return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

// A number from the environment; nothing when the variable is unset or empty.
inline std::optional<double> EnvNumber(const char* name) {
    const char* text = std::getenv(name);
    if (!text || !*text) return std::nullopt;
    return std::atof(text);
}

// STASH_SOAK_SEED seeds the game's generator, so that a failing long run can be played again.
inline std::optional<uint32_t> SoakSeed() {
    if (auto seed = EnvNumber("STASH_SOAK_SEED")) return static_cast<uint32_t>(*seed);
    return std::nullopt;
}

// Peak resident memory per minute of game time; a run shorter than two minutes (CI's) compares
// tenths, and its first tenth is still warming up (each level's first load), so it allows more.
class MemoryWindows {
  public:
    explicit MemoryWindows(double total)
        : minutes_(total >= 120), peaks_(minutes_ ? static_cast<size_t>(total / 60) : 10, 0) {}

    // Notes the resident memory `done` (0..1) of the way through the run.
    void Sample(double done) {
        const size_t windows = peaks_.size();
        long& peak = peaks_[std::min(windows - 1, static_cast<size_t>(std::max(0.0, done) * windows))];
        peak = std::max(peak, ResidentKb());
    }
    // The first and last windows that have a sample (a window may pass between two samples).
    long first() const {
        auto it = std::find_if(peaks_.begin(), peaks_.end(), [](long p) { return p > 0; });
        return it == peaks_.end() ? 0 : *it;
    }
    long last() const {
        auto it = std::find_if(peaks_.rbegin(), peaks_.rend(), [](long p) { return p > 0; });
        return it == peaks_.rend() ? 0 : *it;
    }
    // Whether two windows were sampled, so that there is something to compare.
    bool Compared() const {
        return std::count_if(peaks_.begin(), peaks_.end(), [](long p) { return p > 0; }) > 1;
    }
    long allowedPercent() const { return minutes_ ? 10 : 25; }
    bool Flat() const { return !Compared() || last() <= first() * (100 + allowedPercent()) / 100; }
    std::string Text() const {
        return "peak resident memory first window " + std::to_string(first()) + " KB, last window " +
               std::to_string(last()) + " KB (windows of " + (minutes_ ? "a minute" : "a tenth of the run") +
               ")";
    }

  private:
    bool minutes_;
    std::vector<long> peaks_;
};

}  // namespace stash
