#pragma once
// Text: a label. Headless, it measures itself with fixed metrics (each character advances half
// the font size, a line is the font size times lineSpacing) so layouts that fit text are
// deterministic; a drawing backend measures with the real font.
#include <string>
#include <string_view>

#include "engine/ui/graphic.h"

namespace engine {

// UTF-8: a byte that continues a character rather than starting one.
inline bool IsUtf8Continuation(char c) {
    return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
}
// The characters (code points) of UTF-8 text.
size_t CharacterCount(std::string_view s);

enum class FontStyle { Normal = 0, Bold = 1, Italic = 2, BoldAndItalic = 3 };
enum class HorizontalWrapMode { Wrap = 0, Overflow = 1 };
enum class VerticalWrapMode { Truncate = 0, Overflow = 1 };
ENGINE_ENUM_NAMES(FontStyle, {FontStyle::Normal, "Normal"}, {FontStyle::Bold, "Bold"},
                  {FontStyle::Italic, "Italic"}, {FontStyle::BoldAndItalic, "BoldAndItalic"})
ENGINE_ENUM_NAMES(HorizontalWrapMode, {HorizontalWrapMode::Wrap, "Wrap"},
                  {HorizontalWrapMode::Overflow, "Overflow"})
ENGINE_ENUM_NAMES(VerticalWrapMode, {VerticalWrapMode::Truncate, "Truncate"},
                  {VerticalWrapMode::Overflow, "Overflow"})

class Text : public MaskableGraphic, public ContentLayoutElement {
  public:
    Text() { color = Color(50.0f / 255.0f, 50.0f / 255.0f, 50.0f / 255.0f, 1.0f); }

    const std::string& text() const { return text_; }
    void setText(std::string value);
    int fontSize() const { return fontSize_; }
    void setFontSize(int value);

    std::string font;  // a font name; the drawing backend resolves it
    FontStyle fontStyle = FontStyle::Normal;
    float lineSpacing = 1.0f;
    bool supportRichText = true;
    TextAnchor alignment = TextAnchor::UpperLeft;
    bool alignByGeometry = false;
    HorizontalWrapMode horizontalOverflow = HorizontalWrapMode::Wrap;
    VerticalWrapMode verticalOverflow = VerticalWrapMode::Truncate;
    bool resizeTextForBestFit = false;
    int resizeTextMinSize = 10;
    int resizeTextMaxSize = 40;

    // The text without rich-text tags (when supported).
    std::string plainText() const;

    float preferredWidth() const override;
    float preferredHeight() const override;

    template <class V>
    void Fields(V& v) {
        MaskableGraphic::Fields(v);
        v("text", text_);
        v("font", font);
        v("fontSize", fontSize_);
        v("fontStyle", fontStyle);
        v("lineSpacing", lineSpacing);
        v("supportRichText", supportRichText);
        v("alignment", alignment);
        v("alignByGeometry", alignByGeometry);
        v("horizontalOverflow", horizontalOverflow);
        v("verticalOverflow", verticalOverflow);
        v("resizeTextForBestFit", resizeTextForBestFit);
        v("resizeTextMinSize", resizeTextMinSize);
        v("resizeTextMaxSize", resizeTextMaxSize);
    }

  private:
    std::string text_;
    int fontSize_ = 14;
};

}  // namespace engine
