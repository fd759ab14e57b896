// PNG images (textures): decoded or refused; a header claiming more than the image size limit is
// refused before any pixel is allocated.
#include <span>
#include <stdexcept>

#include "engine/core/input_limits.h"
#include "engine/render/texture.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    stash::fuzz::Setup();
    // Small enough that each input decodes quickly.
    engine::InputLimits::Current().maxImageSide = 1024;
    engine::Texture texture;
    try {
        if (texture.LoadImage(std::span(data, size))) {
            stash::fuzz::Check(texture.width() <= 1024 && texture.height() <= 1024,
                               "an image over the limit");
            texture.GetPixel(texture.width() - 1, texture.height() - 1);
        }
    } catch (const std::runtime_error&) {
    }
    return 0;
}
