/*
 * Checks how engine::Event delivers a call, through persistent bindings that name a method on a
 * target and through listeners added in code. Target records the methods run on it as text in
 * calls, and the binding tests read that list back. Bindings come either from a JSON document that
 * is built and then instantiated, or from AddPersistentCall. The later tests cover receivers that
 * are destroyed, listeners that change during a dispatch, and one that throws.
 */
#include "engine/data/event.h"

#include <gtest/gtest.h>

#include "engine/core/log.h"
#include "engine/data/document.h"
#include "test_types.h"
#include "tests/support/world_fixture.h"

namespace stash::testing {
namespace {

using engine::Json;
using Strings = std::vector<std::string>;

class EventTest : public WorldTest {};

TEST_F(EventTest, PersistentBindingsWithEachFixedArgumentKindAndOverloads) {
    struct Case {
        const char* binding;  // the binding's JSON, with the target filled in
        Strings expected;
    };
    // The JSON kind of arg picks the overload: 3 reaches Set as an int, 2.5 as a float. {"ref": 1}
    // names the holder object itself, and null arrives as an empty reference.
    const std::vector<Case> cases = {
        {R"({"method": "Ping"})", {"Ping()"}},
        {R"({"method": "Set", "arg": 3})", {"Set(int 3)"}},
        {R"({"method": "Set", "arg": 2.5})", {"Set(float 2.500000)"}},
        {R"({"method": "Say", "arg": "hello"})", {"Say(hello)"}},
        {R"({"method": "Toggle", "arg": false})", {"Toggle(false)"}},
        {R"({"method": "Link", "arg": {"ref": 1}})", {"Link(Holder(Clone))"}},
        {R"({"method": "Link", "arg": null})", {"Link(null)"}},
        {R"({"method": "SetActive", "arg": false, "target": {"ref": 1}})", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.binding);
        Json binding = Json::parse(c.binding);
        // Cases without their own target call the Target component, id 2 below; the SetActive case
        // keeps ref 1, the game object.
        if (!binding.contains("target")) binding["target"] = Json{{"ref", 2}};
        const Json doc = {
            {"id", 1},
            {"name", "Holder"},
            {"components", Json::array({{{"type", "Target"}, {"id", 2}},
                                        {{"type", "Probe"}, {"onPoke", Json::array({binding})}}})}};
        auto built = engine::BuildTemplateObject(doc, "test");
        // Invoking on the copy proves that references follow it: a binding still aimed at the
        // template's Target would leave this holder's calls empty.
        auto& holder = engine::Instantiate(built->transform().gameObject());
        holder.GetComponent<Probe>()->onPoke.Invoke();
        EXPECT_EQ(holder.GetComponent<Target>()->calls, c.expected);
        // SetActive leaves nothing in calls, so its effect is read from the object itself.
        if (std::string(c.binding).find("SetActive") != std::string::npos) {
            EXPECT_FALSE(holder.activeSelf()) << "game objects are bindable targets";
        }
    }
}

TEST_F(EventTest, DynamicBindingsReceiveTheListsOwnArgument) {
    auto& o = engine::GameObject::Create("O");
    auto& target = o.AddComponent<Target>();
    engine::Event<int> onCount;
    // With no fixed argument and the last flag true, the value given to Invoke is passed on.
    onCount.AddPersistentCall(target, "Set", std::nullopt, true);
    onCount.Invoke(9);
    EXPECT_EQ(target.calls, Strings{"Set(int 9)"});
    // The mismatch is reported when the binding is added, before any Invoke.
    EXPECT_THROW(onCount.AddPersistentCall(target, "Toggle", engine::Payload(std::string("x"))),
                 std::invalid_argument);
}

TEST_F(EventTest, DestroyedReceiversAreSkippedAndCodeListenersAreSeparate) {
    auto& o = engine::GameObject::Create("O");
    auto& target = o.AddComponent<Target>();
    auto& other = engine::GameObject::Create("Other").AddComponent<Target>();
    engine::Event<> event;
    event.AddPersistentCall(target, "Ping");
    int plain = 0;
    event.AddListener([&] { ++plain; });
    event.AddListener(other, [&other] { other.Ping(); });
    event.Invoke();
    EXPECT_EQ(target.calls.size(), 1u);
    EXPECT_EQ(other.calls.size(), 1u);

    engine::Destroy(o);
    engine::Destroy(other.gameObject());
    Tick();  // both are freed now: a call would touch freed memory
    event.Invoke();
    EXPECT_EQ(plain, 2);
    // Of the two code listeners only the one without a receiver is left; the persistent binding is
    // not part of this count.
    EXPECT_EQ(event.listenerCount(), 1) << "the destroyed receiver's listener was dropped";

    event.RemoveAllListeners();
    EXPECT_EQ(event.listenerCount(), 0);
    EXPECT_EQ(event.GetPersistentEventCount(), 1) << "bindings stay";
}

TEST_F(EventTest, ChangesDuringADispatchTakeEffectAtTheNextOne) {
    engine::Event<> event;
    Strings order;
    // Declared ahead of the first listener, which captures it by reference; the real id is stored
    // below, before Invoke runs.
    engine::Event<>::ListenerId second = 0;
    event.AddListener([&] {
        order.push_back("first");
        event.RemoveListener(second);                          // still called in this dispatch
        event.AddListener([&] { order.push_back("added"); });  // first called at the next one
    });
    second = event.AddListener([&] { order.push_back("second"); });
    event.Invoke();
    EXPECT_EQ(order, (Strings{"first", "second"}));
    order.clear();
    // The first listener adds another "added" here too, but that one has to wait, so the word
    // appears once.
    event.Invoke();
    EXPECT_EQ(order, (Strings{"first", "added"}));

    // A member listener is found again by receiver and function.
    Target t;
    engine::Event<> ping;
    ping.AddListener(&t, &Target::Ping);
    EXPECT_TRUE(ping.RemoveListener(&t, &Target::Ping));
    EXPECT_FALSE(ping.RemoveListener(&t, &Target::Ping));
}

TEST_F(EventTest, AThrowingListenerIsLoggedAndTheOthersRun) {
    engine::LogCapture log;
    engine::Event<> event;
    int after = 0;
    // Added first, so the counter below moves only if the dispatch goes on past the exception.
    event.AddListener([] { throw std::runtime_error("listener broke"); });
    event.AddListener([&] { ++after; });
    event.Invoke();
    EXPECT_EQ(after, 1);
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "listener broke"));
}

}  // namespace
}  // namespace stash::testing
