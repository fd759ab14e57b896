/*
 * Turns text into an int or a float by checking its form by hand first and converting only what
 * passed. Both parsers trim blanks, take the sign off themselves and demand that the number reach
 * the end of the text, so a partly numeric text such as "12px" gives nullopt.
 */
#include "engine/core/number_text.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <system_error>

namespace engine {
namespace {

bool IsBlank(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}
bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

// Skips a run of digits from `i`; returns how many there were.
size_t SkipDigits(std::string_view text, size_t& i) {
    const size_t start = i;
    while (i < text.size() && IsDigit(text[i])) ++i;
    return i - start;
}

}  // namespace

std::string_view TrimBlanks(std::string_view text) {
    while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
    while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
    return text;
}

std::optional<int> ParseInt32(std::string_view text) {
    text = TrimBlanks(text);
    bool negative = false;
    if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    if (text.empty()) return std::nullopt;
    for (char c : text)
        if (!IsDigit(c)) return std::nullopt;
    long long magnitude = 0;
    for (char c : text) {
        magnitude = magnitude * 10 + (c - '0');
        // Stopping as soon as the magnitude passes 2^31 keeps the next multiplication far inside
        // long long, however many digits follow.
        if (magnitude > 2147483648LL) return std::nullopt;
    }
    const long long value = negative ? -magnitude : magnitude;
    // 2147483648 gets this far because -2147483648 is a valid int; without the minus sign it is
    // refused here.
    if (value > 2147483647LL) return std::nullopt;
    return static_cast<int>(value);
}

std::optional<float> ParseFloat(std::string_view text) {
    text = TrimBlanks(text);
    size_t i = 0;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
    const size_t numberStart = i;
    size_t digits = SkipDigits(text, i);
    if (i < text.size() && text[i] == '.') {
        ++i;
        digits += SkipDigits(text, i);
    }
    // ".5" and "5." pass with one digit; a lone "." or sign does not. Words such as "inf" and
    // "nan", which from_chars would accept, stop here too.
    if (digits == 0) return std::nullopt;
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        ++i;
        if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
        if (SkipDigits(text, i) == 0) return std::nullopt;
    }
    if (i != text.size()) return std::nullopt;

    // from_chars takes no '+' and is locale-independent by definition.
    float value = 0;
    const char* first = text.data() + numberStart;
    const char* last = text.data() + text.size();
    const auto [end, error] = std::from_chars(first, last, value, std::chars_format::general);
    if (error != std::errc() || end != last || !std::isfinite(value)) return std::nullopt;
    return text.front() == '-' ? -value : value;
}

bool FitsFloat(double value) {
    // NaN fails as well, since any ordered comparison with it is false.
    return std::fabs(value) <= std::numeric_limits<float>::max();
}

}  // namespace engine
