#pragma once
// Module prefs: the stored preferences; builds on scene (a frame-end hook) and core.
// Stored preferences: the persistent key-value store holding the player's progress (level counters,
// coins, switches, bought items). Main thread only.
//
// Each key holds either an int or a string; writing one kind replaces the other, and reading the
// other kind gives the default. Keys and string values must be valid UTF-8 (std::invalid_argument
// otherwise), since the file is a UTF-8 JSON document.
//
// The file is replaced atomically through "<file>.tmp" in the same folder, so a crash or power cut
// leaves either the previous store or the new one. A file that cannot be read as a store is moved
// aside to "<file>.corrupt-<YYYYmmdd-HHMMSS>[-N]" and the game starts from an empty store. One that
// reads but holds bad entries (a wrong kind, a number out of range, a broken section) is moved aside
// the same way, and the entries that read are kept and saved at once.
#include <filesystem>
#include <string>
#include <string_view>

namespace engine {

class PlayerPrefs {
  public:
    PlayerPrefs() = delete;

    static int GetInt(std::string_view key, int defaultValue = 0);
    static void SetInt(std::string_view key, int value);
    static std::string GetString(std::string_view key, std::string_view defaultValue = "");
    static void SetString(std::string_view key, std::string_view value);
    static bool HasKey(std::string_view key);
    static void DeleteKey(std::string_view key);
    static void DeleteAll();

    // Writes the store to its file now; does nothing while in memory only. A failure is logged (a
    // failure identical to the previous one is not repeated) and leaves the store dirty.
    static void Save();

    // Managed by the application and the frame loop.
    // Loads the store from `file`, creating its folders; a store already open is closed first.
    static void Open(const std::filesystem::path& file);
    // Saves if changed, then detaches from the file and clears the store.
    static void Close();
    // True when the store holds changes its file does not have yet.
    static bool IsDirty();
    // Called at the end of every frame.
    static void FlushIfDirty();
    // Absolute path of the open file; empty while in memory only.
    static std::filesystem::path FilePath();
};

}  // namespace engine
