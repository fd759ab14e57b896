/*
 * Encodes a texture's pixels as an 8-bit PNG through libpng: RGB for an RGB24 texture, RGBA for
 * the others.
 */
#include "engine/render/png_writer.h"

#include <png.h>

#include <cstdio>
#include <memory>
#include <stdexcept>
#include <vector>

namespace engine {

void WritePng(const std::filesystem::path& file, const Texture& image) {
    if (!image.HasPixels()) throw std::invalid_argument("texture " + image.name + " has no pixels to write");
    if (file.has_parent_path()) std::filesystem::create_directories(file.parent_path());
    std::unique_ptr<FILE, int (*)(FILE*)> out(std::fopen(file.c_str(), "wb"), std::fclose);
    if (!out) throw std::runtime_error("cannot write image " + file.string());
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    // info is null too when png could not be made, so one test covers both failures; the destroy
    // call accepts a null png.
    if (!info) {
        png_destroy_write_struct(&png, nullptr);
        throw std::runtime_error("cannot write image " + file.string() + ": out of memory");
    }
    const int w = image.width(), h = image.height();
    const auto bytes = image.rawData();
    // Rows from the top, as the file stores them.
    std::vector<png_bytep> rows(static_cast<size_t>(h));
    // Texture rows start at the bottom: for h = 3, file row 0 points at pixel row 2. A pixel takes
    // four bytes in either case.
    for (int y = 0; y < h; ++y)
        rows[size_t(y)] = const_cast<png_bytep>(bytes.data() + size_t(h - 1 - y) * size_t(w) * 4);
    // libpng reports errors by jumping back here with a non-zero value. out and rows exist before
    // this point, so the jump passes over no destructor.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        throw std::runtime_error("cannot write image " + file.string());
    }
    png_init_io(png, out.get());
    const bool alpha = image.format() != TextureFormat::RGB24;
    png_set_IHDR(png, info, png_uint_32(w), png_uint_32(h), 8,
                 alpha ? PNG_COLOR_TYPE_RGBA : PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    if (!alpha) png_set_filler(png, 0, PNG_FILLER_AFTER);  // drops the fourth byte of each pixel
    png_write_image(png, rows.data());
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    // The fclose in out's deleter drops its result, so buffered bytes that cannot be stored are
    // noticed here.
    if (std::fflush(out.get()) != 0) throw std::runtime_error("cannot write image " + file.string());
}

}  // namespace engine
