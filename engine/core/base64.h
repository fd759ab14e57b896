#pragma once
// Base64 with the standard alphabet and '=' padding.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

std::string Base64Encode(const std::vector<uint8_t>& bytes);
// Rejects text that is not valid Base64 (a foreign character, a bad length or misplaced padding)
// with std::invalid_argument. Whitespace between groups is ignored.
std::vector<uint8_t> Base64Decode(std::string_view text);

}  // namespace engine
