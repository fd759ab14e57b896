#include "engine/render/texture.h"

#include <png.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <stdexcept>

#include "engine/core/input_limits.h"
#include "engine/data/registry.h"

namespace engine {

namespace {

uint8_t ToByte(float channel) {
    return static_cast<uint8_t>(std::lround(Clamp01(channel) * 255.0f));
}

void CheckSize(int width, int height) {
    if (width < 1 || height < 1)
        throw std::invalid_argument("texture size must be at least 1 x 1, not " + std::to_string(width) +
                                    " x " + std::to_string(height));
}

}  // namespace

Texture::Texture(int width, int height, TextureFormat format, bool mipChain)
    : format_(format), mipChain_(mipChain) {
    Reinitialize(width, height);
}

void Texture::Reinitialize(int width, int height) {
    CheckSize(width, height);
    width_ = width;
    height_ = height;
    pixels_.assign(size_t(width) * size_t(height) * 4, 0);
    Apply();
}

size_t Texture::Offset(int x, int y) const {
    if (pixels_.empty()) throw std::out_of_range("texture " + name + " has no pixels");
    if (x < 0 || y < 0 || x >= width_ || y >= height_)
        throw std::out_of_range("pixel (" + std::to_string(x) + ", " + std::to_string(y) +
                                ") is outside texture " + name);
    return (size_t(y) * size_t(width_) + size_t(x)) * 4;
}

Color Texture::GetPixel(int x, int y) const {
    const uint8_t* p = &pixels_[Offset(x, y)];
    return Color(p[0] / 255.0f, p[1] / 255.0f, p[2] / 255.0f, p[3] / 255.0f);
}

void Texture::SetPixel(int x, int y, const Color& color) {
    uint8_t* p = &pixels_[Offset(x, y)];
    p[0] = ToByte(color.r);
    p[1] = ToByte(color.g);
    p[2] = ToByte(color.b);
    // Formats without alpha read back opaque.
    p[3] = format_ == TextureFormat::RGB24 ? 255 : ToByte(color.a);
}

std::vector<Color> Texture::GetPixels() const {
    std::vector<Color> out;
    if (pixels_.empty()) return out;
    out.reserve(size_t(width_) * size_t(height_));
    for (int y = 0; y < height_; ++y)
        for (int x = 0; x < width_; ++x) out.push_back(GetPixel(x, y));
    return out;
}

void Texture::SetPixels(std::span<const Color> colors) {
    if (pixels_.empty()) pixels_.assign(size_t(width_) * size_t(height_) * 4, 0);
    if (colors.size() != size_t(width_) * size_t(height_))
        throw std::invalid_argument("SetPixels needs " + std::to_string(width_ * height_) + " colours, got " +
                                    std::to_string(colors.size()));
    for (int y = 0; y < height_; ++y)
        for (int x = 0; x < width_; ++x) SetPixel(x, y, colors[size_t(y) * size_t(width_) + size_t(x)]);
}

bool Texture::LoadImage(std::span<const uint8_t> bytes) {
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, bytes.data(), bytes.size())) return false;
    // The header's size is checked before a pixel is allocated: a few bytes can claim gigabytes.
    const auto cap = static_cast<png_uint_32>(InputLimits::Current().maxImageSide);
    if (image.width > cap || image.height > cap) {
        png_image_free(&image);
        throw std::runtime_error("the image is " + std::to_string(image.width) + " x " +
                                 std::to_string(image.height) + " pixels, more than the " +
                                 std::to_string(cap) +
                                 " a side may have (\"limits\" in the project settings)");
    }
    image.format = PNG_FORMAT_RGBA;
    std::vector<uint8_t> decoded(PNG_IMAGE_SIZE(image));
    const size_t stride = PNG_IMAGE_ROW_STRIDE(image);
    if (!png_image_finish_read(&image, nullptr, decoded.data(), static_cast<png_int_32>(stride), nullptr)) {
        png_image_free(&image);
        return false;
    }
    // The file stores the top row first; row 0 of a texture is the bottom one.
    const size_t rows = image.height;
    for (size_t y = 0; y < rows / 2; ++y)
        std::swap_ranges(decoded.begin() + std::ptrdiff_t(y * stride),
                         decoded.begin() + std::ptrdiff_t((y + 1) * stride),
                         decoded.begin() + std::ptrdiff_t((rows - 1 - y) * stride));
    width_ = static_cast<int>(image.width);
    height_ = static_cast<int>(image.height);
    pixels_ = std::move(decoded);
    if (format_ == TextureFormat::RGB24)
        for (size_t i = 3; i < pixels_.size(); i += 4) pixels_[i] = 255;
    Apply();
    return true;
}

std::shared_ptr<Texture> Texture::LoadFromFile(const std::filesystem::path& file) {
    auto texture = std::make_shared<Texture>();
    try {
        const std::string text = ReadWholeFile(file);
        if (!texture->LoadImage(std::span(reinterpret_cast<const uint8_t*>(text.data()), text.size())))
            throw std::runtime_error("not a readable PNG image");
    } catch (const std::exception& e) {
        throw std::runtime_error("image " + file.string() + ": " + e.what());
    }
    texture->name = file.stem().string();
    return texture;
}

namespace {
const bool kPngLoader = [] {
    Resources::RegisterLoader(typeid(Texture), ".png",
                              [](const std::filesystem::path& file, const std::string&) {
                                  return std::static_pointer_cast<Asset>(Texture::LoadFromFile(file));
                              });
    return true;
}();
}  // namespace

}  // namespace engine

ENGINE_REGISTER(engine::Texture) {}
