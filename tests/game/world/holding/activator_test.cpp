// Activators on a level loaded as the game loads one: the activator wakes with the level, before
// the slots' Init empties them, and shows only while every watched slot is filled and no watched
// carriable has been picked up since it came back.
#include "game/world/holding/activator.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "engine/core/log.h"
#include "engine/core/paths.h"
#include "engine/data/document.h"
#include "engine/data/resources.h"
#include "engine/prefs/player_prefs.h"
#include "game/core/event_manager.h"
#include "game/mission/game_controller.h"
#include "game/mission/level_controller.h"
#include "tests/game/world/holding/holding_fixture.h"
#include "tests/support/world_fixture.h"

namespace game {
namespace {

using engine::GameObject;
using engine::Json;
using engine::Vector3;

// Writes a one-level content folder, lets the game controller load it, and then drives slots and
// carriables by hand while reading the gate's active flag and a count of its show and hide
// changes. A level test calls Load first: it fills game and gate, which Find and Shown rely on,
// and hooks the counter that the steps are checked against. The last two tests need no level; they
// build objects in code and call the activator's list-filling operations directly, comparing the
// resulting activationObjects, the error raised or the lines logged.
class ActivatorLevelTest : public stash::testing::ContentFolderTest {
  public:
    // Ids in the level: 1..3 slots A1..A3, 4 the carriable X, 5 the slot filled from the start,
    // 6 the slot of the step nothing fills (so that no row wins the level), 7.. free objects of A.
    static Json Holdable(const std::string& name, int id, const std::string& kind, bool mission, float x,
                         bool installedOnStart = false) {
        return {{"name", name},
                {"id", id},
                {"transform", {{"position", {x, 0, 0}}}},
                {"components", Json::array({{{"type", "HoldableObject"},
                                             {"holdableType", "Kinds/" + kind},
                                             {"isMission", mission},
                                             {"installedOnStart", installedOnStart}},
                                            {{"type", "Rigidbody"}},
                                            {{"type", "BoxCollider"}}})}};
    }

    void SetUp() override {
        // The base fixture is set up first here and torn down last in TearDown, so the work of
        // this class happens while the content folder exists. Preferences are wiped at both ends
        // so that nothing saved passes from one test to another.
        ContentFolderTest::SetUp();
        engine::PlayerPrefs::DeleteAll();
        for (const char* kind : {"A", "B"})
            WriteResourceFile(std::string("Kinds/") + kind + ".json", R"({"type": "HoldableObjectType"})");
    }
    void TearDown() override {
        engine::PlayerPrefs::DeleteAll();
        ContentFolderTest::TearDown();
    }

    // Loads a level whose activator "Gate" watches `watched` (ids, 0 for an empty entry).
    void Load(const std::vector<int>& watched) {
        Json list = Json::array();
        // An id becomes a reference object and 0 becomes a JSON null, so {4, 0} is written as
        // [{"ref": 4}, null]. Repeated ids stay repeated.
        for (int id : watched) list.push_back(id ? Json{{"ref", id}} : Json(nullptr));
        Json children = Json::array({Holdable("A1", 1, "A", true, 0), Holdable("A2", 2, "A", true, 2),
                                     Holdable("A3", 3, "A", true, 4), Holdable("X", 4, "A", false, 6),
                                     Holdable("S", 5, "A", true, 8, true), Holdable("SB", 6, "B", true, 10),
                                     Holdable("F1", 7, "A", false, 12), Holdable("F2", 8, "A", false, 14),
                                     Holdable("F3", 9, "A", false, 16)});
        children.push_back(
            {{"name", "Gate"}, {"components", {{{"type", "Activator"}, {"activationObjects", list}}}}});
        // One test calls Load once per row and writes the same level path each time, so the
        // resources are cleared before the file is replaced.
        engine::Resources::Clear();
        const Json level = {
            {"name", "Level"},
            {"components", Json::array({{{"type", "Level"}, {"steps", {"Kinds/A", "Kinds/B"}}}})},
            {"children", children}};
        WriteResourceFile("Levels/Level1 Variant.json", level.dump(2));
        engine::GameObject::Create("Bus").AddComponent<EventManager>();
        engine::GameObject::Create("Levels").AddComponent<LevelController>();
        game = &engine::GameObject::Create("Game").AddComponent<GameController>();
        // The level is not there as soon as the controllers are created; three frames pass before
        // it is expected to be loaded.
        Tick(3);
        ASSERT_TRUE(game->isLevelLoaded());
        ASSERT_NE(game->LoadedLevel(), nullptr);
        // The gate may already be hidden by now, so the search has to reach inactive objects too;
        // hence the true.
        gate = game->LoadedLevel()->gameObject().GetComponentInChildren<Activator>(true);
        ASSERT_NE(gate, nullptr);
        // Hooked after loading, so the hiding that happens while the level wakes is not counted.
        // Both events raise the same counter: for a gate that starts hidden, an odd count means
        // shown, and for one that starts shown, an even count does.
        gate->IsShow().onAllow.AddListener([this] { ++transitions; });
        gate->IsShow().onDisallow.AddListener([this] { ++transitions; });
    }

    // Returns the first holdable of that name, skipping empty entries. An unknown name throws, so
    // a misspelt step fails the test instead of passing unnoticed.
    HoldableObject& Find(const std::string& name) {
        for (auto& h : game->AllHoldableObjects())
            if (h && h->gameObject().name == name) return *h;
        throw std::out_of_range(name);
    }
    // Reads the gate's own flag, so the state of its parents plays no part.
    bool Shown() const { return gate->gameObject().activeSelf(); }

    GameController* game = nullptr;
    Activator* gate = nullptr;
    int transitions = 0;
};

TEST_F(ActivatorLevelTest, SlotsFilledAndEmptiedShowAndHideItAndIgnoredEntriesChangeNothing) {
    // A1 twice, A2, A3, the carriable X, the slot filled from the start and an empty entry.
    const std::vector<int> watched = {1, 1, 2, 3, 4, 5, 0};
    struct Step {
        const char* action;  // "install SLOT OBJECT", "empty SLOT", "raise S", "hold X"
        bool shown;
        // Running total since the row began, not the change made by this step: an unchanged number
        // means the step neither showed nor hid the gate.
        int transitions;
    };
    const struct {
        const char* what;
        std::vector<Step> steps;
    } rows[] = {
        {"all filled, A1 counting twice",
         {{"install A1 F1", false, 0}, {"install A2 F2", false, 0}, {"install A3 F3", true, 1}}},
        {"filled, then one emptied and filled again",
         {{"install A1 F1", false, 0},
          {"install A2 F2", false, 0},
          {"install A3 F3", true, 1},
          {"empty A2", false, 2},
          {"empty A3", false, 2},
          {"install A3 F3", false, 2},
          {"install A2 F2", true, 3}}},
        {"the ignored slot's events and an extra empty",
         {{"raise S", false, 0}, {"empty SB", false, 0}, {"install A1 F1", false, 0}}},
        {"the carriable picked up once everything is in",
         {{"install A1 F1", false, 0},
          {"install A2 F2", false, 0},
          {"install A3 F3", true, 1},
          {"hold X", false, 2}}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        engine::SceneManager::CreateScene(row.what);
        // The fixture's members outlive a row, so the count restarts, and the pointer into the
        // previous row's level is dropped before the next one loads.
        transitions = 0;
        gate = nullptr;
        Load(watched);
        // Awake subscribed before Init emptied the slots: A1 twice, A2 and A3 forbid.
        EXPECT_FALSE(Shown());
        // Seven entries give four forbidders: the doubled A1 counts for two, A2 and A3 for one
        // each, while X, the slot filled from the start and the empty entry add none.
        EXPECT_EQ(gate->IsShow().forbidders().size(), 4u);
        int n = 0;
        for (const Step& step : row.steps) {
            SCOPED_TRACE(std::string("step ") + std::to_string(++n) + ": " + step.action);
            std::istringstream words(step.action);
            std::string verb, a, b;
            // Verbs with one operand leave b empty, which is harmless because only "install" reads
            // it.
            words >> verb >> a >> b;
            if (verb == "install") {
                Find(a).SetInstalledObject(&Find(b));
            } else if (verb == "empty") {
                Find(a).SetNullInstalledObject();
            } else if (verb == "raise") {
                // Raises the two events directly, without changing what the slot holds, so an
                // activator listening to this slot would be exposed by the events alone.
                Find(a).onInstallObject.Invoke();
                Find(a).onRemoveObject.Invoke();
            } else if (verb == "hold") {
                Find(a).Hold();
            }
            // No frame passes between the action and these checks, so the gate has to react within
            // the call itself.
            EXPECT_EQ(Shown(), step.shown);
            EXPECT_EQ(transitions, step.transitions);
        }
    }
}

TEST_F(ActivatorLevelTest, ACarriableHidesItAtItsFirstPickUpAndOnlyItsReturnShowsItAgain) {
    Load({4});
    HoldableObject& x = Find("X");
    EXPECT_TRUE(Shown());  // nothing forbids until X is picked up
    // Releasing first makes the Hold a fresh pick-up on every call, including when X is already
    // held.
    auto pickUp = [&x] {
        x.Release();
        x.Hold();
    };
    pickUp();
    EXPECT_FALSE(Shown());
    pickUp();
    pickUp();
    EXPECT_EQ(gate->IsShow().forbidders().size(), 1u);  // later pick-ups are not heard
    // Two returns without a pick-up between: the second adds no second listener.
    x.onInstallObject.Invoke();
    EXPECT_TRUE(Shown());
    x.onInstallObject.Invoke();
    EXPECT_TRUE(Shown());
    pickUp();
    EXPECT_FALSE(Shown());
    EXPECT_EQ(gate->IsShow().forbidders().size(), 1u);
    x.onInstallObject.Invoke();
    EXPECT_TRUE(Shown());
    // The four changes are: hidden by the first pick-up, shown by the first return, hidden by the
    // next pick-up, shown by the last return. The repeated pick-ups and the second return add
    // nothing.
    EXPECT_EQ(transitions, 4);
    // An install of X into a slot is its onWasInstalled, which the activator does not watch.
    pickUp();
    Find("A1").SetInstalledObject(&x);
    EXPECT_FALSE(Shown());
}

TEST_F(ActivatorLevelTest, ADestroyedActivatorIsNeverCalledAgain) {
    Load({1, 4});
    engine::LogCapture log;
    // From here on gate must not be used, which is why the outcome is read from the fixture's
    // counter and the log. The Tick lets the destruction take effect before any event is raised.
    engine::Destroy(gate->gameObject());
    Tick();
    // These four calls cover what the activator listened to: a slot filled and emptied, a
    // carriable picked up and returned. Were it still subscribed, filling A1 would show it and
    // emptying A1 would hide it, leaving the counter at 2.
    Find("A1").SetInstalledObject(&Find("F1"));
    Find("A1").SetNullInstalledObject();
    Find("X").Hold();
    Find("X").onInstallObject.Invoke();
    Tick();
    EXPECT_EQ(transitions, 0);
    EXPECT_EQ(log.Count(engine::LogLevel::Error), 0u);
}

// The editor operations, on objects built in code and never woken.
using ActivatorToolTest = testing::HoldingTest;

TEST_F(ActivatorToolTest, FromTheParentTakesEveryHoldableUnderItTheParentAndItsOwnIncluded) {
    auto kind = Kind("A");
    HoldableObject& parent = Object("Parent", kind, {0, 0, 0}, 0.7f, false);
    HoldableObject& first = Object("First", kind, {1, 0, 0}, 0.7f, false);
    first.transform().SetParent(&parent.transform());
    engine::GameObject& gateObject = Child("Gate", &parent.transform());
    auto& gate = gateObject.AddComponent<Activator>();
    auto& own = gateObject.AddComponent<HoldableObject>();
    HoldableObject& deeper = Object("Deeper", kind, {2, 0, 0}, 0.7f, false);
    deeper.transform().SetParent(&gateObject.transform());
    // Has no parent in common with the gate, so it must be missing from the result.
    Object("Elsewhere", kind, {3, 0, 0}, 0.7f, false);

    gate.GetActivationObjectsFromParent();
    std::vector<HoldableObject*> got;
    for (auto& r : gate.activationObjects) got.push_back(r.get());
    // The order matters as well: parent before children, siblings as they were attached, and the
    // gate's own holdable before the one beneath it.
    EXPECT_EQ(got, (std::vector<HoldableObject*>{&parent, &first, &own, &deeper}));

    // Without a parent: an error naming it, the list as it was.
    auto& lone = GameObject::Create("Lone Gate").AddComponent<Activator>();
    // Starts with one entry so that a list cleared before the error was raised would be noticed.
    lone.activationObjects = {&first};
    try {
        lone.GetActivationObjectsFromParent();
        ADD_FAILURE() << "no error";
    } catch (const std::runtime_error& e) {
        EXPECT_NE(std::string(e.what()).find("Lone Gate"), std::string::npos) << e.what();
    }
    ASSERT_EQ(lone.activationObjects.size(), 1u);
    EXPECT_EQ(lone.activationObjects[0].get(), &first);
}

TEST_F(ActivatorToolTest, ClothestByTypeTakesTheNearestAcrossTheGroundOrLeavesTheListWhenTooFew) {
    const struct {
        const char* what;
        int count;
        std::vector<std::string> expected;  // empty: unchanged
        // The number of candidates of the wanted type, not the number asked for: it stays 4
        // whether 2, 4 or 5 are requested.
        const char* logged;
    } cases[] = {
        {"enough", 2, {"High", "Near"}, "4"},
        {"all of them, ties in document order", 4, {"High", "Near", "TieFirst", "TieSecond"}, "4"},
        {"too few", 5, {}, "4"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        engine::SceneManager::CreateScene(c.what);
        auto a = Kind("A"), b = Kind("B");
        GameObject& root = GameObject::Create("Level");
        auto place = [&](const char* name, const std::shared_ptr<HoldableObjectType>& kind,
                         const Vector3& at) {
            HoldableObject& h = Object(name, kind, at, 0.7f, false);
            h.transform().SetParent(&root.transform());
            return &h;
        };
        // Ground distances from the origin, where the gate stands: High 0.5, Near 2, TieFirst and
        // TieSecond 4 each. Other is as close as High but of the wrong type. Measured with height,
        // High would be about 50 away and come last, so a count of 2 would give Near and TieFirst.
        place("TieFirst", a, {0, 0, 4});
        place("Other", b, {0, 0, 0.5f});
        // Far above, but nearest across the ground: height does not count.
        place("High", a, {0.5f, 50, 0});
        place("Near", a, {0, 0, 2});
        place("TieSecond", a, {4, 0, 0});
        GameObject& gateObject = Child("Gate", &root.transform());
        auto& gate = gateObject.AddComponent<Activator>();
        gate.findType = a;
        gate.clothestCount = c.count;
        // Being of type B, it is never a candidate, so finding it in the list afterwards shows
        // that the list was left alone.
        HoldableObject* before = place("Before", b, {9, 0, 9});
        gate.activationObjects = {before};

        // Capturing starts right before the call because the messages are compared as a complete
        // list, and anything logged while building the scene would break the match.
        engine::LogCapture log;
        gate.GetClothestByType();
        EXPECT_EQ(log.Messages(engine::LogLevel::Info),
                  (std::vector<std::string>{"Get clothest by type A", c.logged}));
        std::vector<std::string> got;
        for (auto& r : gate.activationObjects) got.push_back(r ? r->gameObject().name : "null");
        EXPECT_EQ(got, c.expected.empty() ? std::vector<std::string>{"Before"} : c.expected);
    }
}

}  // namespace
}  // namespace game
