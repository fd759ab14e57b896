/*
 * Expands numbered placeholders in one pass from left to right, copying other characters as they
 * are. Each placeholder is cut at its closing brace, stripped of its suffix, split into number and
 * alignment, then replaced by the padded argument. Malformed input goes to Bad, which throws with
 * the whole format string in the message.
 */
#include "game/core/composite_format.h"

#include <cctype>
#include <stdexcept>

#include "engine/ui/text.h"

namespace game {
namespace {

[[noreturn]] void Bad(std::string_view format, const char* why) {
    throw std::invalid_argument("input string was not in a correct format (" + std::string(why) + "): \"" +
                                std::string(format) + "\"");
}

// Refuses the signs and blanks that std::stol and std::stoul would accept. Empty text passes, so
// callers check for that first.
void RequireDigits(std::string_view format, std::string_view text, const char* why) {
    for (char d : text)
        if (!std::isdigit(static_cast<unsigned char>(d))) Bad(format, why);
}

}  // namespace

std::string CompositeFormat(std::string_view format, std::span<const std::string> arguments) {
    std::string out;
    for (size_t i = 0; i < format.size(); ++i) {
        const char c = format[i];
        if (c == '}') {
            if (i + 1 < format.size() && format[i + 1] == '}') {
                out += '}';
                // Steps over the second brace of the pair, which would otherwise be read as a lone
                // one.
                ++i;
                continue;
            }
            Bad(format, "unbalanced '}'");
        }
        if (c != '{') {
            out += c;
            continue;
        }
        if (i + 1 < format.size() && format[i + 1] == '{') {
            out += '{';
            ++i;
            continue;
        }
        // The first '}' ends the placeholder, even inside a suffix.
        const size_t close = format.find('}', i);
        if (close == std::string_view::npos) Bad(format, "unbalanced '{'");
        std::string_view body = format.substr(i + 1, close - i - 1);
        // The suffix goes before the comma is looked for, so "{0:a,b}" is argument 0 without
        // alignment.
        if (const auto colon = body.find(':'); colon != std::string_view::npos) body = body.substr(0, colon);
        std::string_view number = body;
        long width = 0;
        if (const auto comma = body.find(','); comma != std::string_view::npos) {
            number = body.substr(0, comma);
            std::string_view w = body.substr(comma + 1);
            while (!w.empty() && w.front() == ' ') w.remove_prefix(1);
            bool negative = false;
            if (!w.empty() && w.front() == '-') {
                negative = true;
                w.remove_prefix(1);
            }
            if (w.empty()) Bad(format, "missing alignment");
            RequireDigits(format, w, "bad alignment");
            // For "{1,-5}" the digits give 5 and the sign makes it -5, which pads on the right.
            width = std::stol(std::string(w)) * (negative ? -1 : 1);
        }
        while (!number.empty() && number.back() == ' ') number.remove_suffix(1);
        if (number.empty()) Bad(format, "missing argument number");
        RequireDigits(format, number, "bad argument number");
        const size_t index = std::stoul(std::string(number));
        if (index >= arguments.size()) Bad(format, "no argument for a placeholder");
        std::string value = arguments[index];
        // Widths count what the reader sees: characters, not the bytes of their UTF-8 form.
        const size_t pad = static_cast<size_t>(width < 0 ? -width : width);
        const size_t count = engine::CharacterCount(value);
        // With width 5, "abc" counts 3 and gets two spaces. A value already as long as the width
        // stays whole.
        if (count < pad) {
            if (width > 0)
                value.insert(0, pad - count, ' ');
            else
                value.append(pad - count, ' ');
        }
        out += value;
        // Resumes after the closing brace. The inserted value is not scanned, so braces inside an
        // argument come out unchanged.
        i = close;
    }
    return out;
}

}  // namespace game
