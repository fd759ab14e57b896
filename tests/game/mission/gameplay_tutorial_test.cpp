/*
 * Tests a tutorial that listens on the event bus and shows one of two arrows, depending on whether
 * the player has just picked something up. The fixture raises pick-up and install events itself,
 * then reads which arrows are active and which of the tutorial's own events fired, in order. The
 * later tests cover the tutorial's lifetime: its listeners must leave the bus with it, and either
 * of the two may be destroyed first. The bus has to exist before a tutorial is activated, because
 * the listeners are added at that point.
 */
#include "game/mission/gameplay_tutorial.h"

#include <gtest/gtest.h>

#include "engine/scene/scene.h"
#include "game/core/event_manager.h"
#include "game/core/events.h"
#include "game/world/character/character.h"
#include "tests/support/world_fixture.h"

namespace game {
namespace {

using Strings = std::vector<std::string>;

// A bus, two arrows and the tutorial; holders of the player, of a guard and of nobody. The
// holding events are raised on the bus as the holders raise them.
class GamePlayTutorialTest : public stash::testing::WorldTest {
  public:
    // The base SetUp runs first because Make needs its world. No tutorial is made here, so a test
    // can arrange the arrows or count listeners beforehand.
    void SetUp() override {
        WorldTest::SetUp();
        bus = &Make("EventManager").AddComponent<EventManager>();
        arrowFrom = &Make("Arrow From");
        arrowTo = &Make("Arrow To");
        object = &Make("Crate").AddComponent<HoldableObject>();
        player = &HolderOf(Character::ControlType::player);
        guard = &HolderOf(Character::ControlType::AI);
        nobody = &Make("Nobody").AddComponent<Holder>();
    }
    // Builds a figure with a character and a holder on the same object. The holder reaches the
    // control type through its character pointer; the nobody holder is made without this method
    // and has none.
    Holder& HolderOf(Character::ControlType type) {
        engine::GameObject& figure = Make(type == Character::ControlType::player ? "Player" : "Guard");
        auto& character = figure.AddComponent<Character>();
        character.SetControlType(type);
        auto& holder = figure.AddComponent<Holder>();
        holder.character = &character;
        return holder;
    }
    GamePlayTutorial& Tutorial() {
        engine::GameObject& o = Make("Tutorial");
        // Kept inactive until the arrows and both listeners are set, since the tutorial switches
        // the arrows as soon as it comes alive.
        o.SetActive(false);
        auto& t = o.AddComponent<GamePlayTutorial>();
        t.arrowFrom = arrowFrom;
        t.arrowTo = arrowTo;
        t.onGetObject.AddListener([this] { fired.push_back("onGetObject"); });
        t.onInstallObject.AddListener([this] { fired.push_back("onInstallObject"); });
        o.SetActive(true);
        return t;
    }
    void PickUp(Holder* holder) { bus->InvokeEvent(Events::OnGetObject, HolderObjectPair{holder, object}); }
    void Install() { bus->InvokeEvent(Events::OnWasInstalled, object); }
    // Which arrows show: "from", "to", both or none.
    Strings Arrows() const {
        Strings shown;
        if (arrowFrom->activeSelf()) shown.push_back("from");
        if (arrowTo->activeSelf()) shown.push_back("to");
        return shown;
    }
    // Gives 0 for an event name the bus has no entry for, so a count can be taken before anyone
    // has subscribed.
    size_t Listeners(const char* name) const {
        auto it = bus->EventsDict().find(name);
        return it == bus->EventsDict().end() ? 0 : it->second.size();
    }

    EventManager* bus = nullptr;
    engine::GameObject* arrowFrom = nullptr;
    engine::GameObject* arrowTo = nullptr;
    HoldableObject* object = nullptr;
    Holder* player = nullptr;
    Holder* guard = nullptr;
    Holder* nobody = nullptr;
    Strings fired;
};

TEST_F(GamePlayTutorialTest, TheArrowsFollowThePlayersPickUpsAndEveryInstall) {
    // The reverse of the expected starting state, so the check below proves that the tutorial sets
    // both arrows itself.
    arrowFrom->SetActive(false);
    arrowTo->SetActive(true);
    Tutorial();
    EXPECT_EQ(Arrows(), Strings{"from"}) << "at creation";

    PickUp(guard);
    PickUp(nobody);
    EXPECT_EQ(Arrows(), Strings{"from"}) << "a guard and a holder without a figure are not the player";
    EXPECT_TRUE(fired.empty());

    PickUp(player);
    EXPECT_EQ(Arrows(), Strings{"to"});
    EXPECT_EQ(fired, Strings{"onGetObject"});

    Install();  // whoever installed it
    EXPECT_EQ(Arrows(), Strings{});
    EXPECT_EQ(fired, (Strings{"onGetObject", "onInstallObject"}));

    PickUp(player);
    EXPECT_EQ(Arrows(), Strings{"to"}) << "a second pick-up points at the slot again, never at the object";
    EXPECT_EQ(fired, (Strings{"onGetObject", "onInstallObject", "onGetObject"}));

    PickUp(guard);
    // The cast keeps the payload type at HoldableObject*, as in Install(); a bare nullptr has a
    // type of its own. The null object still counts as an install, so both arrows go off.
    bus->InvokeEvent(Events::OnWasInstalled, static_cast<HoldableObject*>(nullptr));  // the guard's install
    EXPECT_EQ(Arrows(), Strings{});
    EXPECT_EQ(fired, (Strings{"onGetObject", "onInstallObject", "onGetObject", "onInstallObject"}));
}

TEST_F(GamePlayTutorialTest, AHolderWhoseFigureIsGoneIsNotThePlayer) {
    Tutorial();
    // Destroys just the character component. The holder lives on with a reference to something
    // gone, which must read as not being the player.
    engine::DestroyImmediate(*player->character);
    PickUp(player);
    EXPECT_EQ(Arrows(), Strings{"from"});
    EXPECT_TRUE(fired.empty());
    EXPECT_FALSE(IsPlayersHolder(nullptr));
}

TEST_F(GamePlayTutorialTest, OnceDestroyedItLeavesNoListenerOnTheBus) {
    // Counts are compared with this baseline and not with fixed numbers, so other listeners on the
    // bus would not upset the test.
    const size_t got = Listeners(Events::OnGetObject), installed = Listeners(Events::OnWasInstalled);
    GamePlayTutorial& tutorial = Tutorial();
    EXPECT_EQ(Listeners(Events::OnGetObject), got + 1);
    EXPECT_EQ(Listeners(Events::OnWasInstalled), installed + 1);
    engine::Destroy(tutorial.gameObject());
    // Destroy takes effect with the frame, unlike DestroyImmediate, so the listeners are counted
    // after a Tick.
    Tick();
    EXPECT_EQ(Listeners(Events::OnGetObject), got);
    EXPECT_EQ(Listeners(Events::OnWasInstalled), installed);
    // Raised with no tutorial left: the arrow it showed at creation stays on and nothing more is
    // recorded.
    PickUp(player);
    Install();
    EXPECT_EQ(Arrows(), Strings{"from"});
    EXPECT_TRUE(fired.empty());
}

TEST_F(GamePlayTutorialTest, DestroyingItAfterTheBusIsSafe) {
    GamePlayTutorial& tutorial = Tutorial();
    // With the bus gone first, the tutorial has nothing left to unsubscribe from. There is no
    // expectation to check; the test passes if the teardown and the following frame run through.
    engine::DestroyImmediate(bus->gameObject());
    engine::DestroyImmediate(tutorial.gameObject());
    Tick();
}

// A scene unload destroys bus and tutorial in the order of the scene's objects.
TEST_F(GamePlayTutorialTest, ASceneUnloadIsSafeWhicheverGoesFirst) {
    for (const bool tutorialFirst : {true, false}) {
        SCOPED_TRACE(tutorialFirst ? "tutorial first" : "bus first");
        engine::SceneManager::CreateScene("unload");
        engine::GameObject* first = &Make("First");
        engine::GameObject* second = &Make("Second");
        // The names follow the order of creation, and the roles are swapped between the two
        // rounds, so each of them comes first once.
        engine::GameObject& busObject = tutorialFirst ? *second : *first;
        engine::GameObject& tutorialObject = tutorialFirst ? *first : *second;
        busObject.AddComponent<EventManager>();
        // Added without arrows, so the tutorial also has to come alive and be torn down with both
        // of them null.
        tutorialObject.AddComponent<GamePlayTutorial>();
        Tick();
        // Creating the next scene is what unloads the one holding the bus and the tutorial; the
        // Tick after it lets the destruction finish.
        engine::SceneManager::CreateScene("next");
        Tick();
    }
}

}  // namespace
}  // namespace game
