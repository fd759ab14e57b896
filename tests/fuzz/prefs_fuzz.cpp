// The stored preferences file: read, or set aside (the game goes on with an empty store); a store
// that was read, saved and reopened saves the same file.
#include <filesystem>

#include "engine/prefs/player_prefs.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    stash::fuzz::Setup();
    namespace fs = std::filesystem;
    const fs::path dir = stash::fuzz::Scratch() / "prefs";
    fs::remove_all(dir);
    const fs::path file = dir / "prefs.json";
    stash::fuzz::WriteFile(file, data, size);
    engine::PlayerPrefs::Open(file);
    const bool read = fs::exists(file);  // else it was set aside
    stash::fuzz::Check(read || engine::PlayerPrefs::FilePath() == fs::absolute(file).lexically_normal(),
                       "a set-aside store lost its file");
    engine::PlayerPrefs::Save();
    const std::string saved = stash::fuzz::ReadFile(file);
    engine::PlayerPrefs::Close();
    engine::PlayerPrefs::Open(file);
    stash::fuzz::Check(fs::exists(file), "a saved store was set aside");
    engine::PlayerPrefs::Save();
    stash::fuzz::Check(stash::fuzz::ReadFile(file) == saved, "reopening changed the store");
    engine::PlayerPrefs::Close();
    return 0;
}
