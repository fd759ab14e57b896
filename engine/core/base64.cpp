/*
 * Converts bytes to Base64 text and back, three bytes to four characters at a time. Both
 * directions pack a group into one 24-bit number and cut it up again, and the decoder's lookup
 * table is derived from the encoder's alphabet at compile time, so the two cannot disagree.
 */
#include "engine/core/base64.h"

#include <array>
#include <stdexcept>

namespace engine {
namespace {

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// Characters outside the alphabet stay at -1, which the decoder takes as invalid; 'A' maps to 0
// and '/' to 63.
constexpr std::array<int8_t, 256> MakeReverse() {
    std::array<int8_t, 256> table{};
    for (auto& v : table) v = -1;
    for (int i = 0; i < 64; ++i) table[static_cast<unsigned char>(kAlphabet[i])] = static_cast<int8_t>(i);
    return table;
}
constexpr auto kReverse = MakeReverse();

}  // namespace

std::string Base64Encode(const std::vector<uint8_t>& bytes) {
    std::string out;
    // Rounds up to whole groups: 4 bytes give (4 + 2) / 3 * 4 = 8 characters.
    out.reserve((bytes.size() + 2) / 3 * 4);
    size_t i = 0;
    for (; i + 2 < bytes.size(); i += 3) {
        // "Man" is 77, 97, 110, which splits into 19, 22, 5, 46 and comes out as "TWFu".
        const uint32_t n = (uint32_t(bytes[i]) << 16) | (uint32_t(bytes[i + 1]) << 8) | bytes[i + 2];
        out += kAlphabet[(n >> 18) & 63];
        out += kAlphabet[(n >> 12) & 63];
        out += kAlphabet[(n >> 6) & 63];
        out += kAlphabet[n & 63];
    }
    // One byte left over, such as "M", becomes "TQ=="; two, such as "Ma", become "TWE=".
    if (i + 1 == bytes.size()) {
        const uint32_t n = uint32_t(bytes[i]) << 16;
        out += kAlphabet[(n >> 18) & 63];
        out += kAlphabet[(n >> 12) & 63];
        out += "==";
    } else if (i + 2 == bytes.size()) {
        const uint32_t n = (uint32_t(bytes[i]) << 16) | (uint32_t(bytes[i + 1]) << 8);
        out += kAlphabet[(n >> 18) & 63];
        out += kAlphabet[(n >> 12) & 63];
        out += kAlphabet[(n >> 6) & 63];
        out += '=';
    }
    return out;
}

std::vector<uint8_t> Base64Decode(std::string_view text) {
    std::string clean;
    clean.reserve(text.size());
    for (char c : text)
        if (c != ' ' && c != '\n' && c != '\r' && c != '\t') clean += c;
    if (clean.size() % 4 != 0) throw std::invalid_argument("Base64: the length is not a multiple of 4");
    std::vector<uint8_t> out;
    out.reserve(clean.size() / 4 * 3);
    for (size_t i = 0; i < clean.size(); i += 4) {
        int v[4];
        int padding = 0;
        for (int k = 0; k < 4; ++k) {
            const char c = clean[i + k];
            if (c == '=') {
                // Padding only at the very end, in the last one or two places.
                if (i + 4 != clean.size() || k < 2) throw std::invalid_argument("Base64: misplaced padding");
                // Zero bits keep the shifts below the same for each group; the count tells how
                // many bytes to leave out.
                v[k] = 0;
                ++padding;
                continue;
            }
            if (padding) throw std::invalid_argument("Base64: data after padding");
            // The cast keeps characters above 127 from becoming a negative index where char is
            // signed.
            v[k] = kReverse[static_cast<unsigned char>(c)];
            if (v[k] < 0) throw std::invalid_argument(std::string("Base64: invalid character '") + c + "'");
        }
        const uint32_t n =
            (uint32_t(v[0]) << 18) | (uint32_t(v[1]) << 12) | (uint32_t(v[2]) << 6) | uint32_t(v[3]);
        // For "TQ==" the padding is 2, so just this byte, 77, is stored.
        out.push_back(static_cast<uint8_t>(n >> 16));
        if (padding < 2) out.push_back(static_cast<uint8_t>(n >> 8));
        if (padding < 1) out.push_back(static_cast<uint8_t>(n));
    }
    return out;
}

}  // namespace engine
