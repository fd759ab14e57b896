/*
 * Turns text requests into white images whose alpha holds the glyphs, and keeps them under a
 * string key built from the request. Get lays the text out, renders it line by line and merges the
 * lines into one pixel buffer; BestFit runs the same layout at several sizes without drawing.
 * TextureOf sends the pixels to OpenGL when an image is first drawn. Images and fitted sizes carry
 * the frame of their last use, and DropStale erases old ones, so a pointer from Get holds only
 * while its entry survives.
 */
#include "engine/window/gl/text_cache.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <map>

#include "engine/core/log.h"
#include "engine/core/paths.h"

namespace engine::gl {

namespace {

// An entry last used in frame 100 survives DropStale(220) and goes at DropStale(221), because the
// comparison there is strict.
constexpr int64_t kStaleFrames = 120;
const char* const kSystemFontDir = "/usr/share/fonts/truetype/dejavu";

// The suffixes follow the naming of the DejaVu files, as in DejaVuSans-BoldOblique.ttf. FontFile
// builds paths with them, and Font compares them with the file found to see whether it already has
// the style.
const char* StyleSuffix(FontStyle style) {
    switch (style) {
        case FontStyle::Bold:
            return "-Bold";
        case FontStyle::Italic:
            return "-Oblique";
        case FontStyle::BoldAndItalic:
            return "-BoldOblique";
        default:
            return "";
    }
}

struct FontCloser {
    void operator()(TTF_Font* font) const { TTF_CloseFont(font); }
};
struct SurfaceFreer {
    void operator()(SDL_Surface* surface) const { SDL_FreeSurface(surface); }
};
using SurfacePtr = std::unique_ptr<SDL_Surface, SurfaceFreer>;

// A failed measurement also gives 0, so such a line counts as fitting a positive wrap width and
// adds nothing to the layout's width.
int Width(TTF_Font* font, const std::string& text) {
    int w = 0, h = 0;
    if (text.empty() || TTF_SizeUTF8(font, text.c_str(), &w, &h) != 0) return 0;
    return w;
}

// Lines of the text: its own line breaks, then greedy breaks between words to fit `wrapWidth`.
// A word wider than the line keeps a line of its own.
std::vector<std::string> Lines(TTF_Font* font, const std::string& text, int wrapWidth) {
    std::vector<std::string> out;
    size_t start = 0;
    // The `<=` gives text that ends in a line break its last, empty line: "a\n" yields "a" and
    // then "", because start equals the size on the second round.
    while (start <= text.size()) {
        const size_t end = std::min(text.find('\n', start), text.size());
        const std::string paragraph = text.substr(start, end - start);
        start = end + 1;
        if (wrapWidth <= 0 || Width(font, paragraph) <= wrapWidth) {
            out.push_back(paragraph);
            continue;
        }
        std::string line;
        size_t at = 0;
        // Words are cut at single spaces, so a double space inside a line gives an empty word and
        // is kept. The space at a break is dropped, and so are leading spaces once a paragraph has
        // to be wrapped.
        while (at < paragraph.size()) {
            size_t next = paragraph.find(' ', at);
            if (next == std::string::npos) next = paragraph.size();
            const std::string word = paragraph.substr(at, next - at);
            const std::string candidate = line.empty() ? word : line + " " + word;
            if (!line.empty() && Width(font, candidate) > wrapWidth) {
                out.push_back(line);
                line = word;
            } else {
                line = candidate;
            }
            at = next + 1;
        }
        out.push_back(line);
    }
    return out;
}

// `widths` runs parallel to `lines`, measured after the height limit has removed lines, so a
// dropped line can't widen the block. `step` is the distance from one line's top to the next.
struct Layout {
    std::vector<std::string> lines;
    std::vector<int> widths;
    int width = 0, height = 0, step = 0;
};

Layout LayOut(TTF_Font* font, const TextRequest& r) {
    Layout l;
    l.lines = Lines(font, r.text, r.wrapWidth);
    // At least 1, because the height limit below divides by the step, and a tiny or negative
    // spacing would otherwise make it zero or less.
    l.step = std::max(1, int(std::lround(float(TTF_FontLineSkip(font)) * r.lineSpacing)));
    const int glyphHeight = TTF_FontHeight(font);
    if (r.maxHeight > 0) {
        // The first line needs the full glyph height and each further one a step. With maxHeight
        // 50, glyph height 17 and step 20, (50 - 17) / 20 + 1 gives 2 lines, 37 pixels high; a
        // third would need 57.
        const size_t fit = r.maxHeight < glyphHeight ? 0 : size_t((r.maxHeight - glyphHeight) / l.step + 1);
        if (l.lines.size() > fit) l.lines.resize(fit);
    }
    for (const auto& line : l.lines) {
        l.widths.push_back(Width(font, line));
        l.width = std::max(l.width, l.widths.back());
    }
    l.height = l.lines.empty() ? 0 : l.step * int(l.lines.size() - 1) + glyphHeight;
    return l;
}

// A field added to TextRequest that changes the picture must be added here too, or different
// requests would share one image. The text comes last, so its characters can't be taken for one of
// the numbers.
std::string Key(const TextRequest& r) {
    return r.font + '\x1f' + std::to_string(int(r.style)) + '\x1f' + std::to_string(r.pixelSize) + '\x1f' +
           std::to_string(r.lineSpacing) + '\x1f' + std::to_string(r.wrapWidth) + '\x1f' +
           std::to_string(r.maxHeight) + '\x1f' + std::to_string(r.alignment) + '\x1f' + r.text;
}

}  // namespace

struct TextCache::Impl {
    bool ttf = false;
    // Shared by the missing file and the failed open, so one cache logs a single font warning
    // rather than one per frame.
    bool warned = false;
    std::map<std::pair<std::string, int>, std::unique_ptr<TTF_Font, FontCloser>> fonts;
    std::unordered_map<std::string, std::unique_ptr<TextImage>> images;
    std::unordered_map<std::string, std::pair<int, int64_t>> fits;  // size and last use

    TTF_Font* Font(const std::string& name, FontStyle style, int size) {
        // A larger request is opened at 512, while the image's key keeps the size that was asked
        // for.
        size = std::clamp(size, 1, 512);
        const auto file = FontFile(name, style);
        if (file.empty()) {
            if (!warned)
                Log::Warning(
                    "no font found (install fonts-dejavu-core or put one under content/Fonts); texts are not "
                    "drawn");
            warned = true;
            return nullptr;
        }
        // The style is part of the key because TTF_SetFontStyle changes the font object itself:
        // bold and italic drawn from one plain file need two objects. Names that resolve to the
        // same file share one.
        auto key = std::make_pair(file.string() + "#" + std::to_string(int(style)), size);
        auto it = fonts.find(key);
        if (it != fonts.end()) return it->second.get();
        TTF_Font* font = TTF_OpenFont(file.c_str(), size);
        if (!font) {
            if (!warned) Log::Warning("cannot open font " + file.string() + ": " + TTF_GetError());
            warned = true;
            return nullptr;
        }
        // A file without the style's own face gets it drawn by the library.
        const std::string stem = file.stem().string();
        const std::string suffix = StyleSuffix(style);
        // Bold that resolved to DejaVuSans.ttf doesn't end in "-Bold" and gets the style flag;
        // DejaVuSans-Bold.ttf does, and flagging it as well would embolden it twice.
        if (!suffix.empty() && (stem.size() < suffix.size() ||
                                stem.compare(stem.size() - suffix.size(), suffix.size(), suffix) != 0)) {
            int flags = TTF_STYLE_NORMAL;
            if (style == FontStyle::Bold || style == FontStyle::BoldAndItalic) flags |= TTF_STYLE_BOLD;
            if (style == FontStyle::Italic || style == FontStyle::BoldAndItalic) flags |= TTF_STYLE_ITALIC;
            TTF_SetFontStyle(font, flags);
        }
        return fonts.emplace(key, std::unique_ptr<TTF_Font, FontCloser>(font)).first->second.get();
    }
};

// A failed start isn't fatal: Get then returns nullptr and BestFit the smallest size.
TextCache::TextCache() : impl_(std::make_unique<Impl>()) {
    impl_->ttf = TTF_Init() == 0;
    if (!impl_->ttf) Log::Warning(std::string("the font library does not start: ") + TTF_GetError());
}

TextCache::~TextCache() {
    // Fonts must be closed while the library still runs. Left to the destruction of `impl_`, they
    // would be closed after TTF_Quit.
    impl_->fonts.clear();
    if (impl_->ttf) TTF_Quit();
}

// Candidates go from specific to general. For "Title" in bold: Title-Bold.ttf and Title.ttf in the
// content, the same two in the system directory, then DejaVuSans-Bold.ttf and DejaVuSans.ttf. A
// plain face from the content thus wins over a bold one from the system.
std::filesystem::path TextCache::FontFile(const std::string& name, FontStyle style) {
    namespace fs = std::filesystem;
    // With an error code, the checks below answer false for a missing path or directory instead of
    // throwing.
    std::error_code ec;
    const fs::path content = Paths::ContentDir() / "Fonts";
    const std::string suffix = StyleSuffix(style);
    std::vector<fs::path> candidates;
    if (!name.empty()) {
        candidates.push_back(content / (name + suffix + ".ttf"));
        candidates.push_back(content / (name + ".ttf"));
        candidates.push_back(fs::path(kSystemFontDir) / (name + suffix + ".ttf"));
        candidates.push_back(fs::path(kSystemFontDir) / (name + ".ttf"));
    }
    candidates.push_back(fs::path(kSystemFontDir) / ("DejaVuSans" + suffix + ".ttf"));
    candidates.push_back(fs::path(kSystemFontDir) / "DejaVuSans.ttf");
    for (const auto& c : candidates)
        if (fs::is_regular_file(c, ec)) return c;
    // Any font the content ships.
    std::vector<fs::path> shipped;
    if (fs::is_directory(content, ec))
        for (const auto& entry : fs::directory_iterator(content, ec))
            if (entry.path().extension() == ".ttf") shipped.push_back(entry.path());
    // Directory iteration has no fixed order; sorting makes the fallback the same on each run.
    std::sort(shipped.begin(), shipped.end());
    return shipped.empty() ? fs::path() : shipped.front();
}

const TextImage* TextCache::Get(const TextRequest& request, int64_t frame) {
    if (!impl_->ttf || request.text.empty() || request.pixelSize < 1) return nullptr;
    const std::string key = Key(request);
    auto it = impl_->images.find(key);
    if (it != impl_->images.end()) {
        it->second->lastUsed = frame;
        // An entry of zero width records that the request gave no picture. It is refreshed like
        // the others, so a request repeated each frame isn't laid out again.
        return it->second->width > 0 ? it->second.get() : nullptr;
    }
    auto image = std::make_unique<TextImage>();
    image->lastUsed = frame;
    if (TTF_Font* font = impl_->Font(request.font, request.style, request.pixelSize)) {
        const Layout layout = LayOut(font, request);
        if (layout.width > 0 && layout.height > 0) {
            image->width = layout.width;
            image->height = layout.height;
            image->pixels.assign(size_t(layout.width) * size_t(layout.height) * 4, 0);
            // Transparent pixels are white as well, since linear filtering mixes neighbours and
            // black ones would darken the glyph edges.
            for (size_t i = 0; i < image->pixels.size(); i += 4)
                image->pixels[i] = image->pixels[i + 1] = image->pixels[i + 2] = 255;
            for (size_t i = 0; i < layout.lines.size(); ++i) {
                if (layout.lines[i].empty()) continue;
                SurfacePtr rendered(
                    TTF_RenderUTF8_Blended(font, layout.lines[i].c_str(), SDL_Color{255, 255, 255, 255}));
                if (!rendered) continue;
                // RGBA32 names a byte order rather than a packed integer, so alpha is the fourth
                // byte on every platform, as the copy below expects.
                SurfacePtr line(SDL_ConvertSurfaceFormat(rendered.get(), SDL_PIXELFORMAT_RGBA32, 0));
                if (!line) continue;
                // In a block 100 wide, a line of 40 starts at 0, 30 or 60 for left, centre and
                // right.
                const int x0 = request.alignment == 0   ? 0
                               : request.alignment == 1 ? (layout.width - layout.widths[i]) / 2
                                                        : layout.width - layout.widths[i];
                const int y0 = int(i) * layout.step;
                const auto* src = static_cast<const uint8_t*>(line->pixels);
                // The rendered surface may be larger than the measured size, so both loops also
                // stop at the edges of the image buffer.
                for (int y = 0; y < line->h && y0 + y < layout.height; ++y)
                    for (int x = 0; x < line->w && x0 + x < layout.width; ++x) {
                        if (x0 + x < 0) continue;
                        // Rows are found by the pitch, which can exceed four bytes times the
                        // width.
                        const uint8_t a = src[size_t(y) * size_t(line->pitch) + size_t(x) * 4 + 3];
                        uint8_t& dst =
                            image->pixels[(size_t(y0 + y) * size_t(layout.width) + size_t(x0 + x)) * 4 + 3];
                        // With tight spacing, lines overlap. Keeping the larger alpha stops the
                        // empty part of a later line from erasing glyphs of the one above.
                        dst = std::max(dst, a);
                    }
            }
        }
    }
    // Taken before the move; the image itself stays where it is when its unique_ptr changes hands.
    const TextImage* result = image->width > 0 ? image.get() : nullptr;
    impl_->images.emplace(key, std::move(image));
    return result;
}

int TextCache::BestFit(TextRequest request, int minSize, int maxSize, int width, int height, int64_t frame) {
    minSize = std::max(1, minSize);
    maxSize = std::max(minSize, maxSize);
    if (!impl_->ttf || request.text.empty()) return minSize;
    // Built before the search changes the request, so the next call with the same arguments finds
    // the entry.
    const std::string key = Key(request) + '\x1f' + std::to_string(minSize) + ',' + std::to_string(maxSize) +
                            ',' + std::to_string(width) + ',' + std::to_string(height);
    auto it = impl_->fits.find(key);
    if (it != impl_->fits.end()) {
        it->second.second = frame;
        return it->second.first;
    }
    // Larger sizes never fit better, so the largest that fits is found by halving.
    int lo = minSize, hi = maxSize, best = minSize;
    // A height limit would drop lines and make an oversized text seem to fit.
    request.maxHeight = 0;
    while (lo <= hi) {
        // From 10 to 40 with 18 the largest that fits: 25 fails, 17 fits, 21 and 19 fail, 18 fits,
        // and the range is empty.
        const int mid = (lo + hi) / 2;
        TTF_Font* font = impl_->Font(request.font, request.style, mid);
        if (!font) break;
        request.pixelSize = mid;
        const Layout layout = LayOut(font, request);
        const bool fits = layout.width <= width && layout.height <= height;
        if (fits) {
            best = mid;
            lo = mid + 1;
        } else {
            hi = mid - 1;
        }
    }
    impl_->fits.emplace(key, std::make_pair(best, frame));
    return best;
}

// `texture` is mutable, so a const image can be uploaded late. The texture is bound only during
// the upload; a caller that wants to draw with it must bind the returned id itself.
GLuint TextCache::TextureOf(const TextImage& image) {
    if (!image.texture) {
        image.texture = Object(ObjectKind::Texture);
        glBindTexture(GL_TEXTURE_2D, image.texture.id());
        glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, image.width, image.height, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                     image.pixels.data());
        // The default minifying filter expects mipmaps, and with level 0 alone the texture would
        // be incomplete.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    }
    return image.texture.id();
}

// Erasing an image destroys its pixels and texture object, so pointers to it must be gone by then.
// Opened fonts are kept until the cache is destroyed.
void TextCache::DropStale(int64_t frame) {
    std::erase_if(impl_->images,
                  [frame](const auto& e) { return e.second->lastUsed < frame - kStaleFrames; });
    std::erase_if(impl_->fits, [frame](const auto& e) { return e.second.second < frame - kStaleFrames; });
}

}  // namespace engine::gl
