/*
 * Checks which object serves as the logger and where its messages go, by running one table of
 * scene setups. Each case builds a new scene, logs three messages through the instance and
 * compares the host object, the captured log lines and the console text. The console holds only
 * what was logged once it existed, while the engine log receives all three messages in every case.
 */
#include "game/core/logger.h"

#include <gtest/gtest.h>

#include "engine/core/log.h"
#include "engine/scene/scene.h"
#include "game/core/event_listeners.h"
#include "tests/support/world_fixture.h"

namespace game {
namespace {

using Strings = std::vector<std::string>;

class LoggerTest : public stash::testing::WorldTest {
  public:
    static engine::Text& Console(const std::string& text = "") {
        auto& o = engine::GameObject::Create("Console");
        o.setTag("Console");
        auto& console = o.AddComponent<engine::Text>();
        console.setText(text);
        return console;
    }
    // Filters for the three test messages, so that other Info lines written in the meantime can't
    // upset the comparison of order and count.
    static Strings InfoLines(const engine::LogCapture& log) {
        Strings out;
        for (const auto& m : log.Messages(engine::LogLevel::Info))
            if (m == "one" || m == "two" || m == "three") out.push_back(m);
        return out;
    }
};

TEST_F(LoggerTest, InstanceAndConsoleInEveryScene) {
    struct Case {
        const char* name;
        bool consoleAtStart;
        bool receiverAtStart;
        bool reloadFirst;  // an instance is made and used in a scene that then goes
        bool consoleAfterFirst;
        const char* instanceObject;
        bool madeForIt;       // a plain Logger on a new object
        const char* console;  // expected console text; nullptr when there is none
    };
    const Case cases[] = {
        {"no logger and no console", false, false, false, false, "Logger", true, nullptr},
        {"an active receiver serves as the logger", false, true, false, false, "Receiver", false, nullptr},
        {"a console and three messages", true, false, false, false, "Logger", true,
         "ready\none\ntwo\nthree\n"},
        {"a new instance after a reload", true, false, true, false, "Logger", true,
         "ready\none\ntwo\nthree\n"},
        {"a console that appears after the first message", false, false, false, true, "Logger", true,
         "two\nthree\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        engine::SceneManager::CreateScene("first");
        // A Ref can still be tested after its target is destroyed, which a plain pointer could
        // not.
        engine::Ref<Logger> before;
        if (c.reloadFirst) {
            Console("old scene\n");
            before = &Logger::Instance();
            before->Log("gone");
            engine::SceneManager::CreateScene("second");
        }
        if (c.consoleAtStart) Console("ready\n");
        if (c.receiverAtStart) engine::GameObject::Create("Receiver").AddComponent<AnimationEventReceiver>();

        engine::LogCapture log;
        Logger& logger = Logger::Instance();
        if (c.reloadFirst) {
            EXPECT_FALSE(before) << "the old one went with its scene";
        }
        EXPECT_EQ(logger.gameObject().name, c.instanceObject);
        // typeid on a reference gives the dynamic type, so a receiver standing in as the logger
        // compares unequal to Logger.
        EXPECT_EQ(typeid(logger) == typeid(Logger), c.madeForIt);
        logger.Log("one");
        // The late console appears between "one" and "two" and starts empty. Its expected text
        // "two\nthree\n" shows that the earlier message is not replayed into it.
        engine::Text* late = c.consoleAfterFirst ? &Console() : nullptr;
        Logger::Instance().Log("two");
        Logger::Instance().Log("three");
        EXPECT_EQ(&Logger::Instance(), &logger) << "the instance is kept";

        EXPECT_EQ(InfoLines(log), (Strings{"one", "two", "three"})) << "every message reaches the log";
        auto* consoleObject = engine::GameObject::FindWithTag("Console");
        // With no console expected, logging must neither create an object with that tag nor leave
        // the logger holding one.
        if (!c.console) {
            EXPECT_EQ(consoleObject, nullptr);
            EXPECT_FALSE(logger.console);
        } else {
            ASSERT_NE(consoleObject, nullptr);
            EXPECT_EQ(consoleObject->GetComponent<engine::Text>()->text(), c.console);
            if (late) {
                EXPECT_EQ(logger.console.get(), late);
            }
        }
    }
}

}  // namespace
}  // namespace game
