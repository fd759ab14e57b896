/*
 * Checks the two helpers that make foreign text fit for messages, and that the log applies the
 * escaping itself. EscapeNonUtf8 rewrites bad bytes as \xNN, while QuoteFragment also flattens and
 * shortens the text.
 */
#include "engine/core/quote.h"

#include <gtest/gtest.h>

#include "engine/core/log.h"

namespace engine {
namespace {

TEST(QuoteTest, BytesThatAreNotUtf8AreEscapedAndTextThatIsPassesUnchanged) {
    struct Case {
        std::string in, out;
    };
    // Newlines and tabs pass unchanged, but other control bytes such as 0x07 and 0x1B are escaped
    // although they are valid UTF-8.
    const Case cases[] = {
        {"plain", "plain"},
        {"caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x8E\xB2", "caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x8E\xB2"},
        {"two\nlines\tand a tab", "two\nlines\tand a tab"},
        {"bad\xFF\xFE name", "bad\\xFF\\xFE name"},
        {"cut \xE2\x82", "cut \\xE2\\x82"},             // a sequence cut short
        {"over \xC0\xAF", "over \\xC0\\xAF"},           // an overlong form
        {"half \xED\xA0\x80", "half \\xED\\xA0\\x80"},  // a surrogate
        {"bell\x07 esc\x1B[2J", "bell\\x07 esc\\x1B[2J"},
    };
    for (const auto& c : cases) EXPECT_EQ(EscapeNonUtf8(c.in), c.out) << c.out;
}

TEST(QuoteTest, FragmentsAreOneLineAndCutToAboutEightyCharacters) {
    EXPECT_EQ(QuoteFragment("a\nb\r\tc"), "a\\nb\\r\\tc");
    const std::string base64(3000, 'Q');
    EXPECT_EQ(QuoteFragment(base64), std::string(80, 'Q') + "...");
    EXPECT_EQ(QuoteFragment(std::string(80, 'Q')), std::string(80, 'Q')) << "not cut at the limit";
    // Counted in characters, never splitting one.
    std::string euros;
    for (int i = 0; i < 100; ++i) euros += "\xE2\x82\xAC";
    // A euro sign takes three bytes, so a limit of 3 keeps nine bytes before the dots.
    EXPECT_EQ(QuoteFragment(euros, 3), "\xE2\x82\xAC\xE2\x82\xAC\xE2\x82\xAC...");
}

TEST(QuoteTest, LogLinesCarryNoBytesThatAreNotUtf8) {
    LogCapture log;
    Log::Error("no file named \"x\xFFy\"");
    EXPECT_EQ(log.Messages(LogLevel::Error), std::vector<std::string>{"no file named \"x\\xFFy\""});
}

}  // namespace
}  // namespace engine
