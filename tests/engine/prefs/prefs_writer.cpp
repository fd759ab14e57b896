// Saves a growing store as fast as it can until killed, reporting each saved index on stdout.
// Usage: prefs_writer <file> <first index>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "engine/prefs/player_prefs.h"

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s <file> <first index>\n", argv[0]);
        return 2;
    }
    engine::PlayerPrefs::Open(argv[1]);
    for (long i = std::atol(argv[2]);; ++i) {
        const std::string index = std::to_string(i);
        engine::PlayerPrefs::SetInt("k" + index, static_cast<int>(i));
        if (i % 3 == 0) engine::PlayerPrefs::SetString("s" + index, "v" + index);
        engine::PlayerPrefs::Save();
        if (engine::PlayerPrefs::IsDirty()) return 1;
        // One write per line, so the reader never sees half a number from a killed writer.
        const std::string line = index + "\n";
        if (::write(STDOUT_FILENO, line.data(), line.size()) != static_cast<ssize_t>(line.size())) return 1;
    }
}
