/*
 * Expands a table of formats with one shared argument list and compares the text, then checks that
 * malformed formats throw std::invalid_argument.
 */
#include "game/core/composite_format.h"

#include <gtest/gtest.h>

namespace game {
namespace {

TEST(CompositeFormatTest, PlaceholdersAlignmentAndBraces) {
    const std::vector<std::string> args{"7", "ab", "\u00e9t\u00e9"};  // "été": 3 characters, 5 bytes
    struct Case {
        const char* format;
        const char* expected;
    };
    // Width counts characters, not bytes: {2,5} puts two spaces before the accented word although
    // it already takes five bytes. A negative width pads on the right, a width already reached
    // adds nothing, and text after a colon has no effect.
    const Case cases[] = {
        {"{0}", "7"},
        {"Levels/Level{0} Variant", "Levels/Level7 Variant"},
        {"{1}-{0}-{1}", "ab-7-ab"},
        {"[{1,4}]", "[  ab]"},
        {"[{1,-4}]", "[ab  ]"},
        {"{0:D3}", "7"},
        {"[{2,5}]", "[  \u00e9t\u00e9]"},
        {"[{2,-5}]", "[\u00e9t\u00e9  ]"},
        {"[{2,3}]", "[\u00e9t\u00e9]"},
        {"[{2,5:x}]", "[  \u00e9t\u00e9]"},
        {"{{{0}}}", "{7}"},
        {"plain", "plain"},
    };
    for (const auto& c : cases) EXPECT_EQ(CompositeFormat(c.format, args), c.expected) << c.format;
    // Three arguments end at index 2, so {3} is out of range.
    for (const char* bad : {"{3}", "{0", "0}", "{}", "{x}", "{0,}"})
        EXPECT_THROW(CompositeFormat(bad, args), std::invalid_argument) << bad;
}

}  // namespace
}  // namespace game
