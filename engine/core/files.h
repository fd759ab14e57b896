#pragma once
// Whole-file reads and atomic replaces, shared by the stored preferences and the data-folder files.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace engine {

// "<file>.tmp": where WriteAtomically stages the new contents.
std::filesystem::path TemporaryPath(const std::filesystem::path& file);

// Replaces `file` with `contents` through its temporary file in the same folder (write, flush,
// rename, flush the folder), so a crash or power cut leaves either the old file or the new one.
// Throws std::system_error naming the file that failed; the old file is then untouched.
void WriteAtomically(const std::filesystem::path& file, std::string_view contents);

// The whole file, or nullopt when there is none. Throws std::system_error when it cannot be read.
std::optional<std::string> ReadIfPresent(const std::filesystem::path& file);

}  // namespace engine
