#pragma once
// Bounds on data that comes from outside (content files, stored preferences, downloads), so a
// hostile or broken file is refused before it can exhaust the machine. The project settings set
// the sizes ("limits" section); the defaults hold until then.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>

namespace engine {

struct InputLimits {
    // The largest document (JSON text) or media file read whole.
    std::uint64_t maxFileBytes = 16u << 20;
    // The largest image side, in pixels, checked before any pixel is allocated.
    int maxImageSide = 8192;

    static InputLimits& Current();
};

// Deeper nesting is refused: content needs a few levels, and the readers of a parsed document
// recurse over it.
inline constexpr int kMaxNestingDepth = 256;

// The whole file. Throws std::runtime_error saying why (the caller names the file) when it cannot
// be read or is larger than InputLimits::maxFileBytes.
std::string ReadWholeFile(const std::filesystem::path& file);

}  // namespace engine
