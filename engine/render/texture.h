#pragma once
// Textures: an image asset with a size and, when it was loaded from an image or filled in code,
// its pixels. Headless runs often know only the size (a JSON description), which is enough for
// layout and sprites; drawing backends upload the pixels when there are some.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "engine/data/fields.h"
#include "engine/data/resources.h"
#include "engine/math/math.h"

namespace engine {

enum class TextureFormat { RGBA32, RGB24, Alpha8 };
enum class FilterMode { Point, Bilinear, Trilinear };
enum class TextureWrapMode { Repeat, Clamp, Mirror };

ENGINE_ENUM_NAMES(TextureFormat, {TextureFormat::RGBA32, "RGBA32"}, {TextureFormat::RGB24, "RGB24"},
                  {TextureFormat::Alpha8, "Alpha8"})
ENGINE_ENUM_NAMES(FilterMode, {FilterMode::Point, "Point"}, {FilterMode::Bilinear, "Bilinear"},
                  {FilterMode::Trilinear, "Trilinear"})
ENGINE_ENUM_NAMES(TextureWrapMode, {TextureWrapMode::Repeat, "Repeat"}, {TextureWrapMode::Clamp, "Clamp"},
                  {TextureWrapMode::Mirror, "Mirror"})

class Texture : public Asset {
  public:
    Texture() = default;
    // A texture of that size with every pixel clear; throws std::invalid_argument for a size
    // below 1.
    Texture(int width, int height, TextureFormat format = TextureFormat::RGBA32, bool mipChain = false);

    int width() const { return width_; }
    int height() const { return height_; }
    Vector2 size() const { return Vector2(float(width_), float(height_)); }
    TextureFormat format() const { return format_; }
    bool mipChain() const { return mipChain_; }
    // Whether the texture carries pixels (a description-only texture has none).
    bool HasPixels() const { return !pixels_.empty(); }

    FilterMode filterMode = FilterMode::Bilinear;
    TextureWrapMode wrapMode = TextureWrapMode::Repeat;

    // Pixel (x, y), y counted from the bottom row. Out-of-range coordinates throw
    // std::out_of_range, as does a texture without pixels.
    Color GetPixel(int x, int y) const;
    void SetPixel(int x, int y, const Color& color);
    // All pixels, row by row from the bottom; SetPixels takes exactly width * height colours.
    std::vector<Color> GetPixels() const;
    void SetPixels(std::span<const Color> colors);
    // Raw RGBA bytes, 4 per pixel, rows from the bottom (whatever the format: the format says
    // which channels a backend keeps).
    std::span<const uint8_t> rawData() const { return pixels_; }

    // Changes the size; the pixels become clear.
    void Reinitialize(int width, int height);
    // Marks the pixels as changed so that a drawing backend uploads them again.
    void Apply() { ++version_; }
    uint64_t version() const { return version_; }

    // Decodes a PNG image into this texture, taking the image's size. False (and the texture
    // untouched) when the bytes are no image it can read; throws std::runtime_error, before
    // decoding, for an image larger than InputLimits::maxImageSide.
    bool LoadImage(std::span<const uint8_t> bytes);
    // A texture from a PNG file, named after the file; throws std::runtime_error when it cannot
    // be read.
    static std::shared_ptr<Texture> LoadFromFile(const std::filesystem::path& file);

    // What a caller accepts from outside; each bound also stays under InputLimits.
    struct ImageLimits {
        std::uint64_t maxBytes = 8u << 20;
        int maxSide = 4096;
    };
    // Decodes a PNG or JPEG image, told by its first bytes, into this texture as RGB24 and takes
    // the image's size. The size is checked before any pixel is allocated. Empty on success;
    // otherwise the reason, and the texture is untouched.
    std::string DecodeImage(std::span<const uint8_t> bytes, const ImageLimits& limits);

    // A description: {"width": 256, "height": 64, "format": "RGBA32", "filterMode": ..., "wrapMode": ...}.
    template <class V>
    void Fields(V& v) {
        v("width", width_);
        v("height", height_);
        v("format", format_);
        v("mipChain", mipChain_);
        v("filterMode", filterMode);
        v("wrapMode", wrapMode);
    }

  private:
    size_t Offset(int x, int y) const;

    int width_ = 0;
    int height_ = 0;
    TextureFormat format_ = TextureFormat::RGBA32;
    bool mipChain_ = false;
    std::vector<uint8_t> pixels_;
    uint64_t version_ = 0;
};

// Most textures the game touches are plain 2D images.
using Texture2D = Texture;

}  // namespace engine
