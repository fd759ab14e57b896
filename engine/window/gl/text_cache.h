#pragma once
// Text through SDL2_ttf: lines laid out (wrapped, aligned, spaced) and rasterised once per
// distinct request into a white image whose alpha is the glyphs', then tinted when drawn.
// Fonts: content/Fonts/<name>.ttf when the content ships one, else the system's DejaVu Sans.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/ui/text.h"
#include "engine/window/gl/gl_objects.h"

namespace engine::gl {

struct TextRequest {
    std::string text;
    std::string font;
    FontStyle style = FontStyle::Normal;
    int pixelSize = 14;
    float lineSpacing = 1.0f;
    int wrapWidth = 0;  // pixels; 0: lines break only at '\n'
    int maxHeight = 0;  // pixels; whole lines past it are dropped; 0: no limit
    int alignment = 0;  // of lines within the block: 0 left, 1 centre, 2 right
};

struct TextImage {
    int width = 0, height = 0;
    std::vector<uint8_t> pixels;  // RGBA, rows from the top
    mutable Object texture;       // made when first drawn
    int64_t lastUsed = 0;
};

class TextCache {
  public:
    TextCache();
    ~TextCache();
    TextCache(const TextCache&) = delete;
    TextCache& operator=(const TextCache&) = delete;

    // The laid-out text; nullptr when there is nothing to show or no font.
    const TextImage* Get(const TextRequest& request, int64_t frame);
    // The largest size from minSize to maxSize at which the text fits width x height (minSize
    // when none does).
    int BestFit(TextRequest request, int minSize, int maxSize, int width, int height, int64_t frame);
    // The image's texture, uploaded on first use.
    GLuint TextureOf(const TextImage& image);
    // Drops what nothing asked for in a while.
    void DropStale(int64_t frame);
    // The font file a name and style resolve to (empty when there is none).
    static std::filesystem::path FontFile(const std::string& name, FontStyle style);

  private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace engine::gl
