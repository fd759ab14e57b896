/*
 * Shared plumbing for the harnesses: one-time process setup, turning input bytes into a JSON
 * document, file access in a scratch folder, and a check that aborts. What must exist once per
 * process sits in function-local statics, filled on the first call and reused by later inputs.
 * WithJsonDocument runs Setup itself, and ScratchContent builds its copy inside the folder that
 * Scratch has emptied.
 */
#include "fuzz_support.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>

#include "engine/core/json_text.h"
#include "engine/core/log.h"
#include "engine/core/paths.h"
#include "engine/scene/world.h"

namespace stash::fuzz {

namespace fs = std::filesystem;

void Setup() {
    static const bool done = [] {
        if (std::getenv("STASH_FUZZ_LOG") == nullptr) engine::Log::SetConsoleEnabled(false);
        engine::Paths::SetContentDir(STASH_CONTENT_DIR);
        // Static, so the world outlives this lambda and stays up for later inputs.
        static auto world = std::make_unique<engine::World>();
        return true;
    }();
    (void)done;
}

void WithJsonDocument(const uint8_t* data, size_t size, const std::function<void(const engine::Json&)>& use) {
    Setup();
    engine::Json document;
    try {
        document = engine::ParseJsonText(std::string_view(reinterpret_cast<const char*>(data), size));
    } catch (const engine::JsonTextError&) {
        return;
    }
    // Only DataError counts as a refusal; another exception type passes through to the caller.
    try {
        use(document);
    } catch (const engine::DataError&) {
    }
}

const fs::path& Scratch() {
    static const fs::path dir = [] {
        // Memory-backed where there is one: some harnesses write a file per input.
        const fs::path base = fs::exists("/dev/shm") ? fs::path("/dev/shm") : fs::temp_directory_path();
        // The process id keeps fuzzers running side by side out of each other's files.
        const fs::path d = base / ("stash-fuzz-" + std::to_string(::getpid()));
        fs::remove_all(d);
        fs::create_directories(d);
        return d;
    }();
    return dir;
}

void WriteFile(const fs::path& file, const uint8_t* data, size_t size) {
    fs::create_directories(file.parent_path());
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
}

std::string ReadFile(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void Check(bool ok, std::string_view what) {
    if (ok) return;
    // A string_view need not end in a null, so its length goes in as the precision.
    std::fprintf(stderr, "invariant broken: %.*s\n", static_cast<int>(what.size()), what.data());
    std::abort();
}

const fs::path& ScratchContent() {
    static const fs::path dir = [] {
        const fs::path d = Scratch() / "content";
        fs::create_directories(d);
        // Without an overwrite option fs::copy fails on an existing file, so this relies on
        // running once in an emptied folder.
        fs::copy(fs::path(STASH_CONTENT_DIR) / "ProjectSettings.json", d / "ProjectSettings.json");
        fs::copy(fs::path(STASH_CONTENT_DIR) / "Resources", d / "Resources", fs::copy_options::recursive);
        return d;
    }();
    return dir;
}

void UseShippedContent() {
    engine::Paths::SetContentDir(STASH_CONTENT_DIR);
}

}  // namespace stash::fuzz
