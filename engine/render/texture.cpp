/*
 * Turns PNG and JPEG bytes into textures and gives checked access to their pixels. Pixels sit in
 * one RGBA byte buffer, 4 bytes each, bottom row first, while both decoders deliver the top row
 * first, so the loading methods flip the rows before storing them. LoadImage and DecodeImage build
 * the result in a local buffer and replace the members only once decoding has succeeded. Offset
 * does the bounds checks for GetPixel and SetPixel, on which the bulk versions are built. Writing
 * pixels leaves the version counter alone; a caller raises it with Apply when done.
 */
#include "engine/render/texture.h"

#include <png.h>
// libjpeg needs FILE and size_t declared first.
#include <jpeglib.h>

#include <algorithm>
#include <cmath>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <stdexcept>

#include "engine/core/input_limits.h"
#include "engine/data/registry.h"

namespace engine {

namespace {

// Rounds to the nearest byte instead of truncating: 0.5 gives 127.5 and so 128. A byte read by
// GetPixel and written back by SetPixel therefore keeps its value.
uint8_t ToByte(float channel) {
    return static_cast<uint8_t>(std::lround(Clamp01(channel) * 255.0f));
}

void CheckSize(int width, int height) {
    if (width < 1 || height < 1)
        throw std::invalid_argument("texture size must be at least 1 x 1, not " + std::to_string(width) +
                                    " x " + std::to_string(height));
}

// libjpeg reports a fatal error through this hook; it jumps back to the decoder's set point, so
// no C++ object with a destructor lives between the two.
struct JpegError {
    // Must stay the first member: libjpeg only knows this part, and OnJpegError casts its address
    // back to the whole JpegError.
    jpeg_error_mgr manager;
    std::jmp_buf jump;
    char message[JMSG_LENGTH_MAX];
};

void OnJpegError(j_common_ptr info) {
    auto* error = reinterpret_cast<JpegError*>(info->err);
    (*info->err->format_message)(info, error->message);
    // libjpeg requires that a fatal error hook does not return. The 1 becomes the result of
    // setjmp, which sends DecodeJpeg into its clean-up branch.
    std::longjmp(error->jump, 1);
}

// Replaces the default hook, which prints to stderr. Warnings are still counted in num_warnings,
// which DecodeJpeg reads at the end.
void QuietJpeg(j_common_ptr) {}

// An empty string means the size is accepted. With maxSide 4096, a side of 4096 passes; 0 and 4097
// do not.
std::string SideProblem(unsigned width, unsigned height, int maxSide) {
    if (width < 1 || height < 1 || width > unsigned(maxSide) || height > unsigned(maxSide))
        return "the image is " + std::to_string(width) + " x " + std::to_string(height) +
               " pixels; a side must be 1 to " + std::to_string(maxSide);
    return {};
}

// Decodes into RGBA rows, top row first. Empty on success, else the reason.
std::string DecodeJpeg(std::span<const uint8_t> bytes, int maxSide, unsigned& width, unsigned& height,
                       std::vector<uint8_t>& rgba) {
    jpeg_decompress_struct info;
    JpegError error;
    info.err = jpeg_std_error(&error.manager);
    error.manager.error_exit = OnJpegError;
    error.manager.output_message = QuietJpeg;
    error.message[0] = 0;
    if (setjmp(error.jump)) {
        jpeg_destroy_decompress(&info);
        return std::string("not a readable JPEG image (") + error.message + ")";
    }
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, bytes.data(), static_cast<unsigned long>(bytes.size()));
    jpeg_read_header(&info, TRUE);
    std::string problem = SideProblem(info.image_width, info.image_height, maxSide);
    if (!problem.empty()) {
        jpeg_destroy_decompress(&info);
        return problem;
    }
    // Has to come after jpeg_read_header, which sets the default output colour space, and before
    // jpeg_start_decompress, which acts on it. Greyscale files then also come out with three
    // channels, as the spreading loop below expects.
    info.out_color_space = JCS_RGB;
    jpeg_start_decompress(&info);
    width = info.output_width;
    height = info.output_height;
    rgba.assign(size_t(width) * size_t(height) * 4, 255);
    std::vector<uint8_t>& out = rgba;
    while (info.output_scanline < info.output_height) {
        // Taken before jpeg_read_scanlines, which advances output_scanline. libjpeg fills only the
        // first 3 * width bytes of the row.
        uint8_t* row = out.data() + size_t(info.output_scanline) * size_t(width) * 4;
        JSAMPROW line = row;
        jpeg_read_scanlines(&info, &line, 1);
        // Spread the three channels over four, from the end so nothing is overwritten early.
        for (size_t x = width; x-- > 0;) {
            // With width 2, x = 1 first moves bytes 3..5 to 4..6 and sets byte 7, then x = 0
            // leaves bytes 0..2 in place and sets byte 3. Within a pixel the highest channel moves
            // first, since at x = 1 the target of green is the source of blue.
            row[x * 4 + 3] = 255;
            row[x * 4 + 2] = row[x * 3 + 2];
            row[x * 4 + 1] = row[x * 3 + 1];
            row[x * 4 + 0] = row[x * 3 + 0];
        }
    }
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    // libjpeg carries on after corrupt data and only counts a warning, so the count decides here.
    // rgba is already filled by then, but DecodeImage drops it when a reason comes back.
    if (error.manager.num_warnings > 0) return "a damaged JPEG image";
    return {};
}

std::string DecodePng(std::span<const uint8_t> bytes, int maxSide, unsigned& width, unsigned& height,
                      std::vector<uint8_t>& rgba) {
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, bytes.data(), bytes.size()))
        return std::string("not a readable PNG image (") + image.message + ")";
    std::string problem = SideProblem(image.width, image.height, maxSide);
    if (!problem.empty()) {
        png_image_free(&image);
        return problem;
    }
    // Set after the header is read, because that step fills in the file's own format.
    // PNG_IMAGE_SIZE depends on it: with RGBA a 3 x 2 image needs 3 * 2 * 4 = 24 bytes.
    image.format = PNG_FORMAT_RGBA;
    rgba.assign(PNG_IMAGE_SIZE(image), 0);
    if (!png_image_finish_read(&image, nullptr, rgba.data(), 0, nullptr)) {
        std::string why = std::string("not a readable PNG image (") + image.message + ")";
        png_image_free(&image);
        return why;
    }
    width = image.width;
    height = image.height;
    return {};
}

}  // namespace

Texture::Texture(int width, int height, TextureFormat format, bool mipChain)
    : format_(format), mipChain_(mipChain) {
    Reinitialize(width, height);
}

void Texture::Reinitialize(int width, int height) {
    // Checked before any member changes, so a refused size leaves the texture as it was.
    CheckSize(width, height);
    width_ = width;
    height_ = height;
    pixels_.assign(size_t(width) * size_t(height) * 4, 0);
    Apply();
}

// Byte position of a pixel's red channel: with width 4, pixel (1, 2) is at (2 * 4 + 1) * 4 = 36.
// The empty test comes first because a texture that is only a description can have a size and no
// buffer, and would pass the range check.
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
    // A description gets its buffer here; otherwise SetPixel would throw from Offset.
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
    // A separate buffer, so a decoding error below still leaves the old pixels in place.
    std::vector<uint8_t> decoded(PNG_IMAGE_SIZE(image));
    const size_t stride = PNG_IMAGE_ROW_STRIDE(image);
    if (!png_image_finish_read(&image, nullptr, decoded.data(), static_cast<png_int_32>(stride), nullptr)) {
        png_image_free(&image);
        return false;
    }
    // The file stores the top row first; row 0 of a texture is the bottom one.
    const size_t rows = image.height;
    // With 5 rows this swaps 0 with 4 and 1 with 3; the middle row stays.
    for (size_t y = 0; y < rows / 2; ++y)
        std::swap_ranges(decoded.begin() + std::ptrdiff_t(y * stride),
                         decoded.begin() + std::ptrdiff_t((y + 1) * stride),
                         decoded.begin() + std::ptrdiff_t((rows - 1 - y) * stride));
    width_ = static_cast<int>(image.width);
    height_ = static_cast<int>(image.height);
    pixels_ = std::move(decoded);
    // Unlike DecodeImage, this method keeps the texture's format, so alpha is overwritten only for
    // RGB24.
    if (format_ == TextureFormat::RGB24)
        for (size_t i = 3; i < pixels_.size(); i += 4) pixels_[i] = 255;
    Apply();
    return true;
}

std::string Texture::DecodeImage(std::span<const uint8_t> bytes, const ImageLimits& limits) {
    const std::uint64_t maxBytes =
        std::min<std::uint64_t>(limits.maxBytes, InputLimits::Current().maxFileBytes);
    const int maxSide = std::min(limits.maxSide, InputLimits::Current().maxImageSide);
    if (bytes.empty()) return "no bytes";
    if (bytes.size() > maxBytes)
        return std::to_string(bytes.size()) + " bytes, more than the " + std::to_string(maxBytes) +
               " allowed";
    static constexpr uint8_t kPng[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    static constexpr uint8_t kJpeg[] = {0xff, 0xd8, 0xff};
    unsigned width = 0, height = 0;
    std::vector<uint8_t> rgba;
    std::string problem;
    // The length is tested first, so the comparison does not read past the end of a shorter input.
    if (bytes.size() >= sizeof kPng && std::equal(std::begin(kPng), std::end(kPng), bytes.begin()))
        problem = DecodePng(bytes, maxSide, width, height, rgba);
    else if (bytes.size() >= sizeof kJpeg && std::equal(std::begin(kJpeg), std::end(kJpeg), bytes.begin()))
        problem = DecodeJpeg(bytes, maxSide, width, height, rgba);
    else
        return "neither a PNG nor a JPEG image";
    if (!problem.empty()) return problem;
    const size_t stride = size_t(width) * 4;
    for (size_t y = 0; y < height / 2; ++y)
        std::swap_ranges(rgba.begin() + std::ptrdiff_t(y * stride),
                         rgba.begin() + std::ptrdiff_t((y + 1) * stride),
                         rgba.begin() + std::ptrdiff_t((height - 1 - y) * stride));
    // The texture becomes RGB24, so any transparency from a PNG is dropped and its pixels turn
    // opaque.
    for (size_t i = 3; i < rgba.size(); i += 4) rgba[i] = 255;
    width_ = static_cast<int>(width);
    height_ = static_cast<int>(height);
    format_ = TextureFormat::RGB24;
    mipChain_ = false;
    pixels_ = std::move(rgba);
    Apply();
    return {};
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
// The constant exists for its initialiser, which runs during static initialisation and registers
// the loader for .png files without an explicit call.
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
