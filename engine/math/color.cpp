/*
 * Converts colours to and from hex text. Parsing validates the shape first, then reads one digit
 * pair per channel; writing reduces each channel to a byte and emits its two digits.
 */
#include "engine/math/color.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <stdexcept>

namespace engine {
namespace {

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// NaN reads as 0, so a broken colour still prints.
int ToByte(float channel) {
    const float clamped = channel > 0.0f ? std::min(channel, 1.0f) : 0.0f;
    // Rounds to the nearest byte with halves going up: 0.5 becomes 127.5, then 128, which prints
    // as 80.
    return static_cast<int>(std::lround(clamped * 255.0f));
}

}  // namespace

Color Color::FromHex(std::string_view text) {
    const auto fail = [&] {
        throw std::invalid_argument("Color::FromHex: expected #RRGGBB or #RRGGBBAA, got \"" +
                                    std::string(text) + "\"");
    };
    // Only these two lengths pass, which keeps both digit reads in the loop inside the text.
    if (text.empty() || text.front() != '#' || (text.size() != 7 && text.size() != 9)) fail();
    std::array<float, 4> channels{0.0f, 0.0f, 0.0f, 1.0f};
    // Six digits fill three channels and leave alpha at its preset 1; eight replace it too.
    for (size_t i = 0; 1 + 2 * i < text.size(); ++i) {
        const int high = HexDigit(text[1 + 2 * i]);
        const int low = HexDigit(text[2 + 2 * i]);
        if (high < 0 || low < 0) fail();
        channels[i] = static_cast<float>(high * 16 + low) / 255.0f;
    }
    return Color(channels[0], channels[1], channels[2], channels[3]);
}

std::string Color::ToHex() const {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    std::string hex = "#";
    for (const float channel : {r, g, b, a}) {
        const int byte = ToByte(channel);
        hex += kDigits[byte / 16];
        hex += kDigits[byte % 16];
    }
    return hex;
}

}  // namespace engine
