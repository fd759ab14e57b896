/*
 * Checks where messages sent through the static logging calls end up: in the engine log, in an
 * on-screen text, or nowhere. The calls go through one shared instance, so the outcome depends on
 * whether a logger exists, is disabled or has a console. One table drives the cases, each starting
 * from an emptied world, and some replace or duplicate the logger before the messages are written.
 */
#include "game/monetisation/raz_logger.h"

#include <gtest/gtest.h>

#include "engine/core/log.h"
#include "tests/support/world_fixture.h"

namespace stash::testing {
namespace {

using game::RAZLogger;
using Lines = std::vector<std::pair<engine::LogLevel, std::string>>;

class RAZLoggerTest : public WorldTest {
  public:
    static Lines Written(const engine::LogCapture& log) {
        Lines out;
        // The capture may also hold messages from other code, so only the three texts sent by
        // WriteAll are kept, in their order.
        for (const auto& line : log.Lines())
            if (line.message == "a" || line.message == "b" || line.message == "c")
                out.emplace_back(line.level, line.message);
        return out;
    }
    static void WriteAll() {
        RAZLogger::Log("a");
        RAZLogger::LogWarning("b");
        RAZLogger::LogError("c");
    }
};

TEST_F(RAZLoggerTest, InstanceDisableConsoleAndLifetimes) {
    using L = engine::LogLevel;
    // The log receives the bare text and its level; the prefixes belong to the console, where "b"
    // becomes "!!!!!b".
    const Lines all = {{L::Info, "a"}, {L::Warning, "b"}, {L::Error, "c"}};
    struct Case {
        const char* name;
        bool logger;
        bool disable;
        bool console;
        const char* setup;  // "", "clear", "second destroyed", "first destroyed, new one"
        Lines lines;
        // A null pointer means that the case has no console to compare.
        const char* consoleText;
    };
    const Case cases[] = {
        {"no logger", false, false, false, "", {}, nullptr},
        {"disabled", true, true, true, "", {}, "before\n"},
        {"the three prefixes", true, false, true, "", all, "before\na\n!!!!!b\n?????c\n"},
        {"no console: the log only", true, false, false, "", all, nullptr},
        {"Clear empties the console", true, false, true, "clear", all, "a\n!!!!!b\n?????c\n"},
        {"a second logger's object destroyed", true, false, true, "second destroyed", all,
         "before\na\n!!!!!b\n?????c\n"},
        {"a new one after the first is destroyed", true, false, true, "first destroyed, new one", all,
         "a\n!!!!!b\n?????c\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Removes the previous case's logger, which would otherwise still be the shared instance.
        world->UnloadAll();
        engine::Text* console = nullptr;
        if (c.console) {
            console = &Make("Console").AddComponent<engine::Text>();
            // Existing text shows whether messages are appended, as in "before\na\n", or the
            // console was cleared first.
            console->setText("before\n");
        }
        engine::Ref<RAZLogger> first;
        if (c.logger) {
            first = &Make("RAZLogger").AddComponent<RAZLogger>();
            first->console = console;
            first->disable = c.disable;
        }
        const std::string setup = c.setup;
        if (setup == "clear") RAZLogger::Clear();
        if (setup == "second destroyed") {
            // A Ref tests false once its object is destroyed, which lets the check after the tick
            // see the removal.
            engine::Ref<engine::GameObject> second(Make("Second"));
            second->AddComponent<RAZLogger>();
            Tick();
            EXPECT_FALSE(second) << "a second logger removes its object";
            // The duplicate's destruction must not clear or replace the shared instance.
            EXPECT_EQ(RAZLogger::instance, first);
        }
        if (setup == "first destroyed, new one") {
            engine::Destroy(first->gameObject());
            // Destroy takes effect during the tick, so the absence of a logger can be checked only
            // afterwards.
            Tick();
            engine::LogCapture silent;
            WriteAll();
            EXPECT_TRUE(Written(silent).empty()) << "a destroyed logger counts as absent";
            auto& replacement = Make("New").AddComponent<RAZLogger>();
            replacement.console = console;
            // Drops "before\n", so the expected text of this case holds only what the replacement
            // writes.
            console->setText("");
            EXPECT_EQ(RAZLogger::instance.get(), &replacement);
        }
        // Starts after the setup, so messages written there don't count towards the expected
        // lines.
        engine::LogCapture log;
        WriteAll();
        EXPECT_EQ(Written(log), c.lines);
        if (c.consoleText) {
            EXPECT_EQ(console->text(), c.consoleText);
        }
    }
}

}  // namespace
}  // namespace stash::testing
