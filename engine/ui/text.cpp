/*
 * Works out the size a label asks of the layout system. The width comes from the longest line once
 * rich-text tags are stripped, the height from the number of line breaks. A new string or font
 * size marks the layout for rebuild, while an equal value changes nothing.
 */
#include "engine/ui/text.h"

#include <algorithm>
#include <array>
#include <string_view>

#include "engine/scene/game_object.h"

namespace engine {

namespace {

constexpr std::array<std::string_view, 6> kRichTags = {"b", "i", "color", "size", "material", "quad"};

}  // namespace

size_t CharacterCount(std::string_view s) {
    return static_cast<size_t>(
        std::count_if(s.begin(), s.end(), [](char c) { return !IsUtf8Continuation(c); }));
}

void Text::setText(std::string value) {
    if (text_ == value) return;
    text_ = std::move(value);
    LayoutRebuilder::MarkLayoutForRebuild(*this);
}

void Text::setFontSize(int value) {
    if (fontSize_ == value) return;
    fontSize_ = value;
    LayoutRebuilder::MarkLayoutForRebuild(*this);
}

std::string Text::plainText() const {
    if (!supportRichText) return text_;
    std::string out;
    out.reserve(text_.size());
    for (size_t i = 0; i < text_.size();) {
        if (text_[i] == '<') {
            // A '<' with no '>' after it, or around an unknown name, stays as text: "a < b" is
            // kept whole, while "<b>hi</b>" gives "hi".
            const size_t close = text_.find('>', i);
            if (close != std::string::npos) {
                std::string_view tag(text_.data() + i + 1, close - i - 1);
                if (!tag.empty() && tag.front() == '/') tag.remove_prefix(1);
                // Both "/color" and "color=red" come down to "color" before the lookup.
                tag = tag.substr(0, tag.find('='));
                if (std::find(kRichTags.begin(), kRichTags.end(), tag) != kRichTags.end()) {
                    i = close + 1;
                    continue;
                }
            }
        }
        out += text_[i++];
    }
    return out;
}

float Text::preferredWidth() const {
    const std::string plain = plainText();
    size_t widest = 0;
    size_t start = 0;
    // With <=, empty text and an empty last line still get a pass; the last line's end is the
    // text's size, so start moves past it and the loop stops.
    while (start <= plain.size()) {
        const size_t end = std::min(plain.find('\n', start), plain.size());
        widest = std::max(widest, CharacterCount(std::string_view(plain).substr(start, end - start)));
        start = end + 1;
    }
    // "ab\nabcd" at size 14: the widest line has 4 characters, so 4 * 14 * 0.5 = 28.
    return float(widest) * float(fontSize_) * 0.5f;
}

float Text::preferredHeight() const {
    // Without this, empty text would count as one line.
    if (text_.empty()) return 0.0f;
    const auto lines = std::count(text_.begin(), text_.end(), '\n') + 1;
    return float(lines) * float(fontSize_) * lineSpacing;
}

}  // namespace engine
