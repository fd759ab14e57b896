/*
 * Encodes flat pictures in memory and returns the file's bytes as a string, so that decoder tests
 * need no image files. Both functions take a size in pixels, fill 8-bit RGB samples with one grey
 * value and keep no state between calls.
 */
#pragma once
// Small encoded pictures for tests and benchmarks of image decoding: one flat colour, encoded
// by libpng or libjpeg (link PNG::PNG or JPEG::JPEG).
#include <jpeglib.h>
#include <png.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <string>
#include <vector>

namespace stash::testing {

inline std::string Png(int width, int height) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = png_uint_32(width);
    image.height = png_uint_32(height);
    image.format = PNG_FORMAT_RGB;
    std::vector<uint8_t> pixels(size_t(width) * size_t(height) * 3, 200);
    png_alloc_size_t size = 0;
    // With a null buffer libpng only reports how many bytes the result may need; the second call
    // writes into a string of that size and sets size to the bytes used, to which the string is
    // then cut.
    png_image_write_to_memory(&image, nullptr, &size, 0, pixels.data(), 0, nullptr);
    std::string out(size, '\0');
    if (!png_image_write_to_memory(&image, out.data(), &size, 0, pixels.data(), 0, nullptr))
        throw std::runtime_error("cannot encode the test PNG");
    out.resize(size);
    return out;
}

inline std::string Jpeg(int width, int height) {
    jpeg_compress_struct info;
    jpeg_error_mgr error;
    info.err = jpeg_std_error(&error);
    jpeg_create_compress(&info);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&info, &buffer, &size);
    info.image_width = JDIMENSION(width);
    info.image_height = JDIMENSION(height);
    info.input_components = 3;
    info.in_color_space = JCS_RGB;
    jpeg_set_defaults(&info);
    jpeg_start_compress(&info, TRUE);
    std::vector<uint8_t> row(size_t(width) * 3, 90);
    while (info.next_scanline < info.image_height) {
        JSAMPROW line = row.data();
        jpeg_write_scanlines(&info, &line, 1);
    }
    jpeg_finish_compress(&info);
    std::string out(reinterpret_cast<char*>(buffer), size);
    jpeg_destroy_compress(&info);
    // jpeg_mem_dest leaves the buffer to the caller, so it is freed here, after its bytes were
    // copied.
    std::free(buffer);
    return out;
}

}  // namespace stash::testing
