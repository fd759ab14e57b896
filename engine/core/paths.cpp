/*
 * Keeps two process-wide folders and turns file names into the form shown in messages. Each folder
 * is a static behind a function, so it is set up on first use; the data folder starts empty, and
 * DataDir fills it in when first asked.
 */
#include "engine/core/paths.h"

#include <cstdlib>

namespace engine {
namespace {

std::filesystem::path& Content() {
    static std::filesystem::path dir = "content";
    return dir;
}

std::filesystem::path& Data() {
    static std::filesystem::path dir;
    return dir;
}

}  // namespace

std::filesystem::path Paths::ContentDir() {
    return Content();
}
void Paths::SetContentDir(const std::filesystem::path& dir) {
    Content() = dir;
}

// An unset and an empty variable count alike. For the folder demo, XDG_DATA_HOME=/x gives /x/demo;
// failing that, HOME=/h gives /h/.local/share/demo; failing both, the system's temporary folder is
// used.
std::filesystem::path Paths::DefaultDataDir(const std::string& appFolder) {
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg)
        return std::filesystem::path(xdg) / appFolder;
    if (const char* home = std::getenv("HOME"); home && *home)
        return std::filesystem::path(home) / ".local" / "share" / appFolder;
    return std::filesystem::temp_directory_path() / appFolder;
}

std::filesystem::path Paths::DataDir() {
    // The default is kept once worked out, so later changes to the environment have no effect
    // unless SetDataDir is given an empty path.
    if (Data().empty()) Data() = DefaultDataDir("stashdash");
    return Data();
}

void Paths::SetDataDir(const std::filesystem::path& dir) {
    Data() = dir;
}

std::string Paths::Display(const std::filesystem::path& file) {
    // A file named through the content folder (as loaders name them) needs no trip to the file
    // system: loading asks this for every file it reads.
    const auto lexical = file.lexically_normal().lexically_relative(ContentDir().lexically_normal());
    if (!lexical.empty() && *lexical.begin() != ".." && *lexical.begin() != ".")
        return (std::filesystem::path("content") / lexical).generic_string();
    std::error_code ec;
    // Resolving links and relative names finds a file of the content folder that was named another
    // way. The last parts of either path need not exist.
    const auto content = std::filesystem::weakly_canonical(ContentDir(), ec);
    const auto full = std::filesystem::weakly_canonical(file, ec);
    if (!ec) {
        const auto rel = full.lexically_relative(content);
        if (!rel.empty() && *rel.begin() != "..")
            return (std::filesystem::path("content") / rel).generic_string();
    }
    return file.generic_string();
}

}  // namespace engine
