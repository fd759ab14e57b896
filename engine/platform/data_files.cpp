/*
 * Turns names relative to the data folder into absolute paths and runs file operations on them.
 * Every operation calls Resolve first, so a refused name throws before the disk is touched. The
 * functions keep no state between calls.
 */
#include "engine/platform/data_files.h"

#include <stdexcept>
#include <system_error>

#include "engine/core/files.h"
#include "engine/core/paths.h"

namespace engine {

namespace fs = std::filesystem;

fs::path DataFiles::Resolve(std::string_view name) {
    // Folding comes before the check: "a/../b" becomes "b" and passes, while "a/../../b" becomes
    // "../b" and is refused.
    const fs::path relative = fs::path(name).lexically_normal();
    const bool escapes = relative.empty() || relative == "." || relative.has_root_path() ||
                         relative.has_root_name() || *relative.begin() == "..";
    if (escapes || name.find('\0') != std::string_view::npos)
        throw std::invalid_argument("Data file name '" + std::string(name) + "' leaves the data folder");
    return fs::absolute(Paths::DataDir()) / relative;
}

bool DataFiles::Exists(std::string_view name) {
    // The error code makes a failed lookup count as false; a refused name still throws.
    std::error_code error;
    return fs::is_regular_file(Resolve(name), error);
}

std::optional<std::string> DataFiles::Read(std::string_view name) {
    return ReadIfPresent(Resolve(name));
}

void DataFiles::WriteAtomically(std::string_view name, std::string_view contents) {
    engine::WriteAtomically(Resolve(name), contents);
}

bool DataFiles::Delete(std::string_view name) {
    const fs::path file = Resolve(name);
    std::error_code error;
    // A missing file gives false without an error, so it does not reach the throw.
    const bool removed = fs::remove(file, error);
    if (error) throw std::system_error(error, "cannot delete '" + file.string() + "'");
    return removed;
}

void DataFiles::CreateFolder(std::string_view name) {
    const fs::path folder = Resolve(name);
    std::error_code error;
    fs::create_directories(folder, error);
    if (error) throw std::system_error(error, "cannot create folder '" + folder.string() + "'");
}

}  // namespace engine
