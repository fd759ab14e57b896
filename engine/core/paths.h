#pragma once
// Where the game's content is read from and where the player's data (stored preferences,
// downloaded files) is written to.
#include <filesystem>
#include <string>

namespace engine {

class Paths {
  public:
    // The content folder (scenes/, Resources/, settings documents). Default: "content" in the
    // working folder, until the application or a test sets it.
    static std::filesystem::path ContentDir();
    static void SetContentDir(const std::filesystem::path& dir);

    // The user's data folder: $XDG_DATA_HOME/<app>, else ~/.local/share/<app>, unless set.
    static std::filesystem::path DataDir();
    static void SetDataDir(const std::filesystem::path& dir);
    static std::filesystem::path DefaultDataDir(const std::string& appFolder);

    // A content file as shown in messages: "content/scenes/mission.json".
    static std::string Display(const std::filesystem::path& file);
};

}  // namespace engine
