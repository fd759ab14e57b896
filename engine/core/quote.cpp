/*
 * Walks text one UTF-8 sequence at a time and rewrites what could break a log line. SequenceLength
 * decides whether the bytes at a position form a sequence, and both public functions work from its
 * answer. A bad byte advances by one, so reading resumes at the very next byte.
 */
#include "engine/core/quote.h"

#include <cstdio>

namespace engine {
namespace {

// The length of the UTF-8 sequence starting at `i`, or 0 when the bytes there are not one.
size_t SequenceLength(std::string_view s, size_t i) {
    const auto byte = [&](size_t k) { return static_cast<unsigned char>(s[k]); };
    // `i` must be below the size of the text: the first byte is read without a check.
    const unsigned char lead = byte(i);
    if (lead < 0x80) return 1;
    size_t length;
    unsigned minimum;
    unsigned code;
    if ((lead & 0xE0) == 0xC0) {
        length = 2, minimum = 0x80, code = lead & 0x1F;
    } else if ((lead & 0xF0) == 0xE0) {
        length = 3, minimum = 0x800, code = lead & 0x0F;
    } else if ((lead & 0xF8) == 0xF0) {
        length = 4, minimum = 0x10000, code = lead & 0x07;
    } else {
        return 0;
    }
    if (i + length > s.size()) return 0;
    for (size_t k = 1; k < length; ++k) {
        if ((byte(i + k) & 0xC0) != 0x80) return 0;
        // Each following byte adds six bits: C3 A9 starts as 3 and becomes 3 * 64 + 0x29 = 0xE9.
        // C0 AF would give 0x2F, which is below the two-byte minimum of 0x80 and so is refused
        // after the loop.
        code = (code << 6) | (byte(i + k) & 0x3F);
    }
    // Overlong forms, surrogates and values past the last code point are not UTF-8.
    if (code < minimum || (code >= 0xD800 && code <= 0xDFFF) || code > 0x10FFFF) return 0;
    return length;
}

void AppendHex(std::string& out, unsigned char c) {
    // Room for a backslash, an x, two digits and the ending zero.
    char buffer[5];
    std::snprintf(buffer, sizeof buffer, "\\x%02X", c);
    out += buffer;
}

std::string Escape(std::string_view text, bool oneLine, size_t maxChars) {
    std::string out;
    size_t chars = 0;
    for (size_t i = 0; i < text.size();) {
        // Tested only while text remains, so a text of exactly maxChars gets no dots. A whole
        // sequence or an escaped byte counts as one, so the cut never splits either.
        if (chars == maxChars) {
            out += "...";
            break;
        }
        const unsigned char c = static_cast<unsigned char>(text[i]);
        const size_t length = SequenceLength(text, i);
        if (length == 0) {
            AppendHex(out, c);
            ++i;
        } else if (length == 1 && (c < 0x20 || c == 0x7F) && (oneLine || (c != '\n' && c != '\t'))) {
            if (c == '\n')
                out += "\\n";
            else if (c == '\t')
                out += "\\t";
            else if (c == '\r')
                out += "\\r";
            else
                AppendHex(out, c);
            ++i;
        } else {
            out.append(text.substr(i, length));
            i += length;
        }
        ++chars;
    }
    return out;
}

}  // namespace

std::string EscapeNonUtf8(std::string_view text) {
    // Text that needs no change is only scanned and copied. The test must stay the same as the one
    // Escape applies with oneLine false, or bytes that Escape would rewrite pass here unchanged.
    for (size_t i = 0; i < text.size();) {
        const size_t length = SequenceLength(text, i);
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if (length == 0 || (length == 1 && ((c < 0x20 && c != '\n' && c != '\t') || c == 0x7F)))
            return Escape(text, false, std::string_view::npos);
        i += length;
    }
    return std::string(text);
}

std::string QuoteFragment(std::string_view text, size_t maxChars) {
    return Escape(text, true, maxChars);
}

}  // namespace engine
