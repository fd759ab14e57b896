/*
 * Checks how a label fills its format with values, writes the result into the text element on the
 * same object and raises an event with it. Labels are built inactive, so the first update comes
 * when a test activates the object, and later ones come from SetValue or a new localization key. A
 * recording listener on every label collects the raised strings, which lets the tests tell a shown
 * text from an announced one.
 */
#include "game/ui/formatted_text.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include "engine/core/log.h"
#include "tests/support/world_fixture.h"

namespace game {
namespace {

using Strings = std::vector<std::string>;

class FormattedTextTest : public stash::testing::WorldTest {
  public:
    // A label on an inactive object, so that nothing is formatted before the test says so.
    FormattedText& Label(const std::string& format, Strings values, const std::string& previous = "old",
                         bool withText = true) {
        engine::GameObject& o = Make("Label");
        o.SetActive(false);
        if (withText) o.AddComponent<engine::Text>().setText(previous);
        auto& label = o.AddComponent<FormattedText>();
        label.format = format;
        label.values = std::move(values);
        // This listener is registered before any that a test adds, so it has already recorded the
        // string when a later listener throws.
        label.onTextChanged.AddListener([this](std::string shown) { raised.push_back(shown); });
        return label;
    }
    // Needs a text element on the label's object, since the result of the lookup is dereferenced
    // at once.
    static std::string Shown(const FormattedText& label) {
        return label.GetComponent<engine::Text>()->text();
    }
    Strings raised;
};

TEST_F(FormattedTextTest, FormatsTheValuesOrKeepsTheTextWhenTheFormatFails) {
    // In "{{{0}}}" the doubled braces are literal ones around the placeholder, which gives "{7}".
    // The accented word in "[{0,6}]" has 4 characters, so it gets 2 spaces; counting its 5 UTF-8
    // bytes would give only 1.
    const struct {
        const char* format;
        Strings values;
        std::vector<bool> upperCase;
        const char* shown;  // the previous text is "old"
        bool raised;
        bool warning;
    } cases[] = {
        {"{0}", {"7"}, {}, "7", true, false},
        {"Level {0}", {"1"}, {}, "Level 1", true, false},
        // A flag applies to its own index only; a value past the flags is shown as it is.
        {"{0} {1}", {"ab", "cd"}, {true}, "AB cd", true, false},
        {"{0} {1}", {"ab", "cd"}, {false, true}, "ab CD", true, false},
        {"[{0,5}]", {"ab"}, {}, "[   ab]", true, false},
        {"[{0,-5}]", {"ab"}, {}, "[ab   ]", true, false},
        {"{0:N0} coins", {"120"}, {}, "120 coins", true, false},
        {"{{{0}}}", {"7"}, {}, "{7}", true, false},
        // Padded by characters, not bytes; upper-casing leaves a letter it cannot map whole.
        {"[{0,6}]", {"caf\u00e9"}, {true}, "[  CAF\u00e9]", true, false},
        {"[{0,-6}]", {"\u00e9t\u00e9"}, {true}, "[\u00e9T\u00e9   ]", true, false},
        // A placeholder without a value and unbalanced braces leave the text as it was.
        {"Level {1}", {"1"}, {}, "old", false, true},
        {"Level {0", {"1"}, {}, "old", false, true},
        {"Level 0}", {"1"}, {}, "old", false, true},
        {"{0}", {}, {}, "old", false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.format);
        raised.clear();
        FormattedText& label = Label(c.format, c.values);
        for (bool upper : c.upperCase) label.additionalParametres.push_back({upper});
        // The capture starts after the label is built and ends with the pass, so it counts the
        // warnings of this one update.
        engine::LogCapture log;
        label.gameObject().SetActive(true);  // enabling updates the text
        EXPECT_EQ(Shown(label), c.shown);
        EXPECT_EQ(raised, c.raised ? Strings{c.shown} : Strings{});
        const auto warnings = log.Lines();
        const bool warned = log.Count(engine::LogLevel::Warning) > 0;
        EXPECT_EQ(warned, c.warning);
        if (c.warning) {
            ASSERT_EQ(log.Count(engine::LogLevel::Warning), 1u);
            EXPECT_TRUE(log.Contains(engine::LogLevel::Warning, std::string("\"") + c.format + "\""))
                << "the warning names the format";
            EXPECT_EQ(warnings.back().context, "Label") << "and the object";
        }
    }
}

// The list has one value, so index 1 lies just past the end and -1 before the start. SetValue
// without an index replaces the first value.
TEST_F(FormattedTextTest, SetValueReplacesOnlyExistingValuesAndTheKeyUpdatesTheText) {
    FormattedText& label = Label("Level {0}", {"1"});
    label.gameObject().SetActive(true);
    // Drops the "Level 1" raised when the label was enabled, so that the list holds later updates
    // only.
    raised.clear();
    label.SetValue(1, "9");
    label.SetValue(-1, "9");
    EXPECT_EQ(label.values, Strings{"1"}) << "the list never grows";
    EXPECT_TRUE(raised.empty()) << "nor is the text updated";
    label.SetValue("4");
    EXPECT_EQ(Shown(label), "Level 4");
    // Overwriting the text from outside shows that a new key formats again from the format and the
    // values. The event is raised even though "Level 4" was the last string announced.
    label.GetComponent<engine::Text>()->setText("changed");
    label.LocalizationKey("level_label");
    EXPECT_EQ(label.localizationKey(), "level_label");
    EXPECT_EQ(Shown(label), "Level 4");
    EXPECT_EQ(raised, (Strings{"Level 4", "Level 4"}));
}

// The exception stays inside the update: enabling and SetValue both return normally, and the
// second update raises the event again.
TEST_F(FormattedTextTest, AFailingListenerIsLoggedAndTheTextStillShows) {
    FormattedText& label = Label("{0} coins", {"5"});
    label.onTextChanged.AddListener([](std::string) { throw std::runtime_error("listener broke"); });
    engine::LogCapture log;
    label.gameObject().SetActive(true);
    label.SetValue("6");
    EXPECT_EQ(Shown(label), "6 coins");
    EXPECT_EQ(raised, (Strings{"5 coins", "6 coins"})) << "the listener before it still ran";
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "listener broke"));
}

// Enabling and SetValue each try an update, which makes the two errors. The value is stored
// although it cannot be shown, and the format is applied once a text element exists.
TEST_F(FormattedTextTest, WithoutATextElementItLogsAnErrorRaisesNothingAndKeepsTheValues) {
    FormattedText& label = Label("Level {0}", {"1"}, "", false);
    engine::LogCapture log;
    label.gameObject().SetActive(true);
    label.SetValue("2");
    EXPECT_EQ(label.values, Strings{"2"});
    EXPECT_TRUE(raised.empty());
    ASSERT_EQ(log.Count(engine::LogLevel::Error), 2u) << "once per update";
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "no text element"));
    EXPECT_EQ(log.Lines().back().context, "Label");
    // A text element added later is found at the next update.
    label.gameObject().AddComponent<engine::Text>();
    label.SetValue("3");
    EXPECT_EQ(Shown(label), "Level 3");
    EXPECT_EQ(raised, Strings{"Level 3"});
}

}  // namespace
}  // namespace game
