/*
 * Checks how a bus component delivers string-named events: call order, duplicates, removal,
 * changes made during delivery, destroyed receivers and failures. The fixture puts a bus in the
 * scene before each test body runs, and its listeners append to one shared log, so a list of
 * strings shows both who was called and in what order. Tests subscribe, raise, then compare the
 * log, clearing it where a later raise is judged alone. Payload-less listeners are matched by
 * receiver and method or key, typed ones are removed through the handle AddListener returns.
 */
#include "game/core/event_manager.h"

#include <gtest/gtest.h>

#include "game/core/events.h"
#include "tests/support/world_fixture.h"

namespace game {
namespace {

using Strings = std::vector<std::string>;

// Give the reference payload test a derived type to pass where a listener takes the base; Listener
// shares only Behaviour with them and serves as the unrelated type.
struct Base : engine::Behaviour {};
struct Derived : Base {};

class Listener : public engine::Behaviour {
  public:
    // Borrowed from the fixture by NewListener; both methods dereference it unchecked, so it must
    // be set before the first delivery.
    Strings* log = nullptr;
    void Hear() { log->push_back(gameObject().name + ":Hear"); }
    void Count(int n) { log->push_back(gameObject().name + ":" + std::to_string(n)); }
};

class EventManagerTest : public stash::testing::WorldTest {
  public:
    void SetUp() override {
        WorldTest::SetUp();
        engine::GameObject::Create("Bus").AddComponent<EventManager>();
    }
    Listener& NewListener(const std::string& name) {
        auto& l = engine::GameObject::Create(name).AddComponent<Listener>();
        l.log = &log;
        return l;
    }
    // Looks the bus up on each call and dereferences it unchecked, so it may be used only while a
    // bus exists.
    EventManager& Bus() { return *EventManager::Instance(); }
    Strings log;
};

TEST_F(EventManagerTest, InstanceIsFoundLazilyAndAgainAfterTheSceneChanges) {
    auto first = EventManager::Instance();
    ASSERT_TRUE(first);
    // Replacing the scene takes the bus made in SetUp with it, so the next lookup has to come back
    // empty instead of returning the old one.
    engine::SceneManager::CreateScene("empty");
    EXPECT_FALSE(EventManager::Instance()) << "no bus in the new scene";
    auto& second = engine::GameObject::Create("Bus2").AddComponent<EventManager>();
    EXPECT_EQ(EventManager::Instance().get(), &second);
    engine::GameObject::Create("Bus3").AddComponent<EventManager>();
    EXPECT_EQ(EventManager::Instance().get(), &second) << "a second one is ignored";
}

TEST_F(EventManagerTest, DeliveryInOrderWithTypedAndPayloadLessListeners) {
    auto& a = NewListener("A");
    auto& b = NewListener("B");
    Bus().AddListener(Events::OnLivesCountChanged, Action::Of(a, &Listener::Hear));
    Bus().AddListener<int>(Events::OnLivesCountChanged, b, &Listener::Count);
    Bus().AddListener<int>(Events::OnLivesCountChanged, b,
                           &Listener::Count);  // typed: added twice, called twice
    // A subscribed first and ignores the payload, giving "A:Hear"; B's two typed entries then each
    // receive the 3.
    Bus().InvokeEvent(Events::OnLivesCountChanged, 3);
    EXPECT_EQ(log, (Strings{"A:Hear", "B:3", "B:3"}));
    log.clear();
    Bus().InvokeEvent("onLivesCountChanged", 3);  // names are case-sensitive
    Bus().InvokeEvent("Nobody");
    EXPECT_TRUE(log.empty());
}

TEST_F(EventManagerTest, PayloadLessIdentityDuplicatesAndRemoval) {
    auto& a = NewListener("A");
    Bus().AddListener("E", Action::Of(a, &Listener::Hear));
    EXPECT_THROW(Bus().AddListener("E", Action::Of(a, &Listener::Hear)), std::invalid_argument);
    Bus().AddListener("Other", Action::Of(a, &Listener::Hear));  // another name is fine
    // An unknown event name is ignored, but a known name without a matching listener throws
    // out_of_range.
    EXPECT_NO_THROW(Bus().RemoveListener("Unknown", Action::Of(a, &Listener::Hear)));
    EXPECT_THROW(Bus().RemoveListener("E", Action::Of(NewListener("B"), &Listener::Hear)), std::out_of_range);

    Bus().RemoveListener("E", Action::Of(a, &Listener::Hear));  // built again, found by identity
    Bus().InvokeEvent("E");
    EXPECT_TRUE(log.empty());
    // at() would throw if the key had been erased, so this also proves that the emptied entry is
    // still there.
    EXPECT_EQ(Bus().EventsDict().at("E").size(), 0u) << "an entry is never removed, only emptied";
    // Only the record under "Other" is left: the removal took the one for "E", and the rejected
    // duplicate added none.
    EXPECT_EQ(Bus().ExistingActionsDict().size(), 1u);
}

TEST_F(EventManagerTest, HandlesRemoveWhatTheyAddedAndAreSafeAfterTheBusIsGone) {
    auto& a = NewListener("A");
    auto keep = Bus().AddListener<int>("E", a, &Listener::Count);
    auto drop = Bus().AddListener<int>("E", a, &Listener::Count);
    auto action = Bus().AddListener("E", Action::Of(a, &Listener::Hear));
    // Both typed entries have the same receiver and method, so only the handle tells them apart;
    // one must survive and log "A:1".
    drop();
    action();
    Bus().InvokeEvent("E", 1);
    EXPECT_EQ(log, (Strings{"A:1"}));
    // Removed by its handle, its record stays: adding it again is still a duplicate.
    EXPECT_THROW(Bus().AddListener("E", Action::Of(a, &Listener::Hear)), std::invalid_argument);

    // With the bus destroyed at once, the remaining handle has nothing to remove from and must
    // still return normally.
    engine::DestroyImmediate(EventManager::Instance()->gameObject());
    EXPECT_NO_THROW(keep());
}

TEST_F(EventManagerTest, ChangesDuringDeliveryApplyFromTheNextRaise) {
    auto& a = NewListener("A");
    // Captured by reference in the first listener and assigned only after that listener is added,
    // so the raise must come after both subscriptions.
    Unsubscribe second;
    Bus().AddListener<engine::Payload>(
        "E", std::function<void(engine::Payload)>([&](engine::Payload) {
            log.push_back("first");
            second();  // removed now, still called in this raise
            Bus().AddListener<engine::Payload>(
                "E", std::function<void(engine::Payload)>([&](engine::Payload) { log.push_back("late"); }));
        }));
    second = Bus().AddListener<engine::Payload>(
        "E", std::function<void(engine::Payload)>([&](engine::Payload) { log.push_back("second"); }));
    Bus().InvokeEvent("E");
    EXPECT_EQ(log, (Strings{"first", "second"}));
    log.clear();
    // "second" is gone and the "late" added by the first raise is heard. The first listener also
    // runs its spent handle again and adds another "late", which would be heard only in a third
    // raise.
    Bus().InvokeEvent("E");
    EXPECT_EQ(log, (Strings{"first", "late"}));
    (void)a;
}

TEST_F(EventManagerTest, AListenerRemovingItselfDuringDeliveryCanSubscribeAgain) {
    auto& a = NewListener("A");
    auto& b = NewListener("B");
    Bus().AddListener("E", Action::Of(a, "once", [&] {
                          log.push_back("once");
                          // Matched by receiver and the key "once"; the empty lambda plays no part
                          // in the comparison.
                          Bus().RemoveListener("E", Action::Of(a, "once", [] {}));
                      }));
    Bus().AddListener("E", Action::Of(b, &Listener::Hear));
    Bus().InvokeEvent("E");
    Bus().InvokeEvent("E");
    EXPECT_EQ(log, (Strings{"once", "B:Hear", "B:Hear"}))
        << "removed for the next raise, the rest still hear";
    // RemoveListener frees the identity as well, unlike removal by handle, so this add is no
    // duplicate. It joins the end of the list, behind B.
    EXPECT_NO_THROW(Bus().AddListener("E", Action::Of(a, "once", [&] { log.push_back("again"); })));
    log.clear();
    Bus().InvokeEvent("E");
    EXPECT_EQ(log, (Strings{"B:Hear", "again"}));
}

TEST_F(EventManagerTest, ARecordWhoseReceiverIsGoneIsDroppedWithItsEntry) {
    auto& a = NewListener("A");
    Bus().AddListener("E", Action::Of(a, &Listener::Hear));
    engine::DestroyImmediate(a.gameObject());
    Bus().InvokeEvent("E");
    EXPECT_TRUE(Bus().EventsDict().at("E").empty());
    EXPECT_TRUE(Bus().ExistingActionsDict().empty()) << "no record outlives its receiver's entry";
}

TEST_F(EventManagerTest, FailuresReachTheRaiserAndSkipTheRest) {
    auto& a = NewListener("A");
    auto& b = NewListener("B");
    // A must subscribe before B: its failed conversion is what keeps B from being called.
    Bus().AddListener<int>(Events::OnLivesCountChanged, a, &Listener::Count);
    Bus().AddListener(Events::OnLivesCountChanged, Action::Of(b, &Listener::Hear));
    EXPECT_THROW(Bus().InvokeEvent(Events::OnLivesCountChanged), std::invalid_argument)
        << "an int from nothing";
    EXPECT_TRUE(log.empty()) << "the listener after the failure was skipped";

    // Reference types: an empty payload is an empty reference; a derived object passes as its base.
    Base* got = reinterpret_cast<Base*>(1);
    // The pointer starts as a non-null marker, so reading nullptr afterwards proves that the
    // listener ran with an empty reference.
    Bus().AddListener<Base*>("Ref", std::function<void(Base*)>([&](Base* p) { got = p; }));
    Bus().InvokeEvent("Ref");
    EXPECT_EQ(got, nullptr);
    auto& derived = engine::GameObject::Create("D").AddComponent<Derived>();
    Bus().InvokeEvent("Ref", &derived);
    EXPECT_EQ(got, &derived);
    EXPECT_THROW(Bus().InvokeEvent("Ref", &a), std::invalid_argument) << "an unrelated object";
}

TEST_F(EventManagerTest, ListenersOfDestroyedReceiversAreSkippedAndDropped) {
    auto& a = NewListener("A");
    auto& b = NewListener("B");
    Bus().AddListener(Events::OnWin, Action::Of(a, &Listener::Hear));
    Bus().AddListener(Events::OnWin, Action::Of(b, &Listener::Hear));
    engine::Destroy(a.gameObject());
    // The destruction has to take effect before the raise, hence a frame in between.
    Tick();
    Bus().InvokeEvent(Events::OnWin);
    EXPECT_EQ(log, (Strings{"B:Hear"}));
    // A size of 1 shows that A's entry was dropped from the list and not merely passed over.
    EXPECT_EQ(Bus().EventsDict().at(Events::OnWin).size(), 1u);
}

TEST_F(EventManagerTest, InvokeEventsRaisesItsListInOrder) {
    auto& a = NewListener("A");
    Bus().AddListener("X", Action::Of(a, "x", [&] { log.push_back("X"); }));
    Bus().AddListener("Y", Action::Of(a, "y", [&] { log.push_back("Y"); }));
    auto& raiser = engine::GameObject::Create("Raiser").AddComponent<EventManagerInvokeEvent>();
    raiser.InvokeEvents();
    EXPECT_TRUE(log.empty());
    // A repeated name is raised again at its place in the list, so "X" is heard twice.
    raiser.events = {"X", "Y", "X"};
    raiser.InvokeEvents();
    EXPECT_EQ(log, (Strings{"X", "Y", "X"}));
}

}  // namespace
}  // namespace game
