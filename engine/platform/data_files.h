#pragma once
// Files in the user's data folder, named relative to it ("Files/AdsSettings.xml"). A name that is
// empty, absolute, or climbs out of the folder is refused with std::invalid_argument, so a name
// taken from outside input never reaches another place. Failures of the file system throw
// std::system_error naming the file.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace engine {

class DataFiles {
  public:
    DataFiles() = delete;

    // The absolute path of `name` inside the data folder, or std::invalid_argument.
    static std::filesystem::path Resolve(std::string_view name);

    static bool Exists(std::string_view name);
    // The whole file, or nullopt when there is none.
    static std::optional<std::string> Read(std::string_view name);
    // Replaces the file in one step; its folder must exist. On failure the old file is untouched.
    static void WriteAtomically(std::string_view name, std::string_view contents);
    // Returns whether there was a file to delete.
    static bool Delete(std::string_view name);
    // Creates the folder and its parents when missing.
    static void CreateFolder(std::string_view name);
};

}  // namespace engine
