#pragma once
// Writes pixels as a PNG file (screenshots, baked lightmaps).
#include <filesystem>

#include "engine/render/texture.h"

namespace engine {

// Writes the texture's pixels, its bottom row last in the file as images are read; throws
// std::runtime_error naming the file when it cannot be written, std::invalid_argument for a
// texture without pixels.
void WritePng(const std::filesystem::path& file, const Texture& image);

}  // namespace engine
