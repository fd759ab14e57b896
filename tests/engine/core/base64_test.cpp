/*
 * Checks Base64 in both directions against known pairs, all 256 byte values, line breaks and
 * malformed text.
 */
#include "engine/core/base64.h"

#include <gtest/gtest.h>

namespace {

TEST(Base64Test, RoundTripsAndRejectsInvalidText) {
    const std::vector<std::pair<std::string, std::string>> known = {
        {"", ""}, {"f", "Zg=="}, {"fo", "Zm8="}, {"foo", "Zm9v"}, {"foobar", "Zm9vYmFy"}};
    for (const auto& [plain, encoded] : known) {
        const std::vector<uint8_t> bytes(plain.begin(), plain.end());
        EXPECT_EQ(engine::Base64Encode(bytes), encoded);
        EXPECT_EQ(engine::Base64Decode(encoded), bytes);
    }
    std::vector<uint8_t> all;
    for (int i = 0; i < 256; ++i) all.push_back(static_cast<uint8_t>(i));
    EXPECT_EQ(engine::Base64Decode(engine::Base64Encode(all)), all);
    EXPECT_EQ(engine::Base64Decode("Zm9v\nYmFy"), engine::Base64Decode("Zm9vYmFy"))
        << "line breaks are ignored";
    // The bad inputs include a length that is no multiple of four, a character outside the
    // alphabet, too much padding, and data after the padding, as in "Zg==Zg==".
    for (const char* bad : {"Zm9", "Zm9v!A==", "Z===", "Zg==Zg==", "Zm=v", "not base64"})
        EXPECT_THROW(engine::Base64Decode(bad), std::invalid_argument) << bad;
}

}  // namespace
