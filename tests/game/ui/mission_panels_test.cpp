/*
 * Runs the lives panel and the mission step panel against a real game controller and a small
 * level. The fixture writes the level, animator controllers and panel templates as JSON into a
 * temporary content folder, from which the engine loads them. Changes then go through the game
 * itself, by losing lives or filling slots, and reach the panels as events. The tests read the
 * markers' animator flags, the icons' text and mode, and the number of sounds started. Several
 * also count listeners, because icons are replaced while the controller that they listen to lives
 * on.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "engine/anim/animator.h"
#include "engine/core/log.h"
#include "engine/data/document.h"
#include "engine/data/resources.h"
#include "engine/prefs/player_prefs.h"
#include "game/core/event_manager.h"
#include "game/core/events.h"
#include "game/mission/game_controller.h"
#include "game/mission/level_controller.h"
#include "game/ui/lives_panel.h"
#include "game/ui/mission_step_panel.h"
#include "tests/support/sound_library.h"
#include "tests/support/world_fixture.h"

namespace game {
namespace {

using engine::Json;
using Strings = std::vector<std::string>;

// A mission level with steps [A, B], two slots and two carriable objects of each kind, and the
// two panels' templates: a marker with the bool "Active" and an icon whose triggers stay set
// until read (its controller has no transitions).
class MissionPanelsTest : public stash::testing::WorldTest {
  public:
    // The same components serve for both roles: with mission true the object is a slot of the
    // level, otherwise one that can be carried to a slot.
    static Json Holdable(const std::string& name, const std::string& kind, bool mission, float x, float z) {
        return {{"name", name},
                {"transform", {{"position", {x, 0, z}}}},
                {"components",
                 Json::array(
                     {{{"type", "HoldableObject"}, {"holdableType", "Kinds/" + kind}, {"isMission", mission}},
                      {{"type", "Rigidbody"}},
                      {{"type", "BoxCollider"}}})}};
    }
    // Resource names such as "Kinds/A" contain folders, so the parent directories are created
    // before the file is opened.
    void Write(const std::string& resource, const Json& doc) {
        const auto file = dir.path() / "Resources" / (resource + ".json");
        std::filesystem::create_directories(file.parent_path());
        std::ofstream(file) << doc.dump(2);
    }
    void SetUp() override {
        WorldTest::SetUp();
        // The content folder has to be set before the first resource is loaded, or the lookups
        // would not reach the files written below.
        engine::Paths::SetContentDir(dir.path());
        std::filesystem::create_directories(dir.path() / "scenes");
        // Preferences outlive a single test, so they are cleared here and again in TearDown;
        // otherwise one test could start from what another saved.
        engine::PlayerPrefs::DeleteAll();
        for (const char* kind : {"A", "B"})
            Write(std::string("Kinds/") + kind, {{"type", "HoldableObjectType"}});
        // The order of the steps matters: A comes first, so it is the current step until both of
        // its slots are filled.
        Write("Levels/Level1 Variant",
              {{"name", "Level"},
               {"components", Json::array({{{"type", "Level"}, {"steps", {"Kinds/A", "Kinds/B"}}}})},
               {"children",
                Json::array({Holdable("SlotA1", "A", true, 0, 0), Holdable("SlotA2", "A", true, 2, 0),
                             Holdable("SlotB1", "B", true, 4, 0), Holdable("SlotB2", "B", true, 6, 0),
                             Holdable("A1", "A", false, 0, 5), Holdable("A2", "A", false, 2, 5),
                             Holdable("B1", "B", false, 4, 5), Holdable("B2", "B", false, 6, 5)})}});
        Write("Anim/Marker",
              {{"type", "AnimatorController"},
               {"parameters", Json::array({{{"name", "Active"}, {"type", "Bool"}}})},
               {"clips", Json::array({{{"name", "Idle"}, {"length", 1}}})},
               {"layers", Json::array({{{"name", "Base Layer"},
                                        {"defaultState", "Idle"},
                                        {"states", Json::array({{{"name", "Idle"}, {"clip", "Idle"}}})}}})}});
        Write("Anim/Icon",
              {{"type", "AnimatorController"},
               {"parameters", Json::array({{{"name", "Activate"}, {"type", "Trigger"}},
                                           {{"name", "Disactivate"}, {"type", "Trigger"}}})},
               {"clips", Json::array({{{"name", "Idle"}, {"length", 1}}})},
               {"layers", Json::array({{{"name", "Base Layer"},
                                        {"defaultState", "Idle"},
                                        {"states", Json::array({{{"name", "Idle"}, {"clip", "Idle"}}})}}})}});
        Write("UI/Marker",
              {{"name", "Marker"},
               {"components", Json::array({{{"type", "Animator"}, {"id", 1}, {"controller", "Anim/Marker"}},
                                           {{"type", "LivePanel"}, {"anim", {{"ref", 1}}}}})}});
        // The numbers under "ref" point to the components with the same "id". The icon on the root
        // refers to a text and an image that are declared later, in its children.
        Write("UI/Icon",
              {{"name", "Icon"},
               {"components", Json::array({{{"type", "Animator"}, {"id", 1}, {"controller", "Anim/Icon"}},
                                           {{"type", "MissionStepIcon"},
                                            {"countText", {{"ref", 2}}},
                                            {"iconImage", {{"ref", 3}}},
                                            {"iconAnimation", {{"ref", 1}}}}})},
               {"children", Json::array({{{"name", "Count"},
                                          {"transform", {{"type", "RectTransform"}}},
                                          {"components", Json::array({{{"type", "Text"}, {"id", 2}}})}},
                                         {{"name", "Picture"},
                                          {"transform", {{"type", "RectTransform"}}},
                                          {"components", Json::array({{{"type", "Image"}, {"id", 3}}})}}})}});
        engine::GameObject::Create("Bus").AddComponent<EventManager>();
        engine::GameObject::Create("Levels").AddComponent<LevelController>();
        stash::testing::MakeSoundLibrary();
        // The clip's name is what Sounds() counts by, so the two have to match.
        stepSound = engine::AudioClip::Create("Step", 0.2f);
        pictureA = std::make_shared<engine::Sprite>();
        kindA = engine::Resources::Load<HoldableObjectType>("Kinds/A");
        // Only kind A gets a picture, which lets a test compare an icon with one against an icon
        // without.
        kindA->icon = pictureA;
    }
    void TearDown() override {
        engine::PlayerPrefs::DeleteAll();
        WorldTest::TearDown();
    }

    // Creates the controller without letting a frame pass, so a test can still change its settings
    // or build a panel before the level is loaded.
    GameController& MakeGame() {
        game = &engine::GameObject::Create("Game").AddComponent<GameController>();
        return *game;
    }
    // A failed ASSERT leaves only this helper and not the calling test, which then goes on with a
    // level that is not loaded.
    void LoadGame() {
        MakeGame();
        Tick(3);
        ASSERT_TRUE(game->isLevelLoaded());
    }

    // Built inactive so that its fields are set before it wakes.
    LivesPanel& MakeLives(int strayChildren = 0) {
        auto& o = Make("Lives");
        o.SetActive(false);
        for (int i = 0; i < strayChildren; ++i) Make("Stray").transform().SetParent(&o.transform());
        auto& panel = o.AddComponent<LivesPanel>();
        panel.livePanelTemplate = Template<LivePanel>("UI/Marker");
        o.SetActive(true);
        return panel;
    }
    // The icons go into a row of their own below the panel. As with the lives panel, the object is
    // activated only after its fields are set.
    MissionStepPanel& MakeSteps() {
        auto& o = Make("Steps");
        o.SetActive(false);
        auto& row = Make("Row");
        row.transform().SetParent(&o.transform());
        auto& panel = o.AddComponent<MissionStepPanel>();
        panel.stepsContainer = &row.transform();
        panel.missionStepIconTemplate = Template<MissionStepIcon>("UI/Icon");
        panel.newStepSound = stepSound;
        o.SetActive(true);
        return panel;
    }
    template <class T>
    static T* Template(const std::string& path) {
        // This is the component on the prefab's own root and not on a copy, so a change made
        // through it would show in later copies.
        return engine::Resources::Load<engine::Prefab>(path)->root().GetComponent<T>();
    }

    static int Lit(const LivesPanel& panel) {
        return static_cast<int>(std::count_if(panel.markers.begin(), panel.markers.end(),
                                              [](const auto& m) { return m->anim->GetBool("Active"); }));
    }
    // The icon as the player reads it: count, mode and the triggers set since the last look.
    static std::string Look(MissionStepIcon& icon) {
        std::string s = icon.countText->text() + " ";
        // The mode is used as an index here, so the names have to stay in the order of the enum's
        // values.
        static const char* const names[] = {"future", "now", "finish"};
        s += icon.mode ? names[static_cast<int>(*icon.mode)] : "-";
        for (const char* t : {"Activate", "Disactivate"})
            if (icon.iconAnimation->GetBool(t)) {
                // Resetting the trigger makes the next look report only what was set after this
                // one.
                s += std::string(" ") + t;
                icon.iconAnimation->ResetTrigger(t);
            }
        return s;
    }
    // Empty entries are skipped, and an unknown name throws, which fails the test at the wrong
    // name and not at a later use.
    HoldableObject& Find(const std::string& name) {
        for (auto& h : game->AllHoldableObjects())
            if (h && h->gameObject().name == name) return *h;
        throw std::out_of_range(name);
    }
    void Install(const std::string& slot, const std::string& object) {
        Find(slot).SetInstalledObject(&Find(object));
    }
    static int Sounds() { return stash::testing::SoundStarts("Step"); }

    stash::testing::TempDir dir;
    GameController* game = nullptr;
    std::shared_ptr<engine::AudioClip> stepSound;
    std::shared_ptr<engine::Sprite> pictureA;
    std::shared_ptr<HoldableObjectType> kindA;  // held, so the level finds this one with its picture
};

// ---- LivesPanel ----------------------------------------------------------------------------------

TEST_F(MissionPanelsTest, MarkersFollowTheLivesAndAContinueLightsTheFirstAgain) {
    LoadGame();
    auto& panel = MakeLives();
    ASSERT_EQ(panel.markers.size(), 3u);
    // The list starts with the 3 markers lit after the load, drops by one for each life lost, and
    // ends with the one lit again by the added life.
    std::vector<int> lit{Lit(panel)};
    for (int i = 0; i < 3; ++i) {
        game->LoseLife();
        lit.push_back(Lit(panel));
    }
    game->AddLife();  // the continue
    lit.push_back(Lit(panel));
    EXPECT_EQ(lit, (std::vector<int>{3, 2, 1, 0, 1}));
    EXPECT_TRUE(panel.markers[0]->anim->GetBool("Active")) << "the first marker is the one lit";

    // The number lit is held between 0 and the 3 markers, so 5 lights 3 and -1 lights none. The
    // step from 0 to 2 checks that markers come back on.
    const struct {
        int count;
        int lit;
    } counts[] = {{5, 3}, {3, 3}, {0, 0}, {-1, 0}, {2, 2}};
    for (const auto& c : counts) {
        panel.UpdateLives(c.count);
        EXPECT_EQ(Lit(panel), c.lit) << "count " << c.count;
    }
}

TEST_F(MissionPanelsTest, StrayChildrenGoAndTheMarkersAreBuiltFromTheMaximum) {
    // The maximum is changed before the panel exists, because the panel reads it when it builds
    // its markers.
    MakeGame().maxLivesCount = 4;
    auto& panel = MakeLives(2);
    // Destroyed children leave at the end of the frame. Before that, the two strays could still be
    // counted beside the four markers.
    Tick();
    EXPECT_EQ(panel.transform().childCount(), 4);
    EXPECT_EQ(panel.markers.size(), 4u);
    for (const auto& m : panel.markers)
        EXPECT_EQ(&m->transform().parent()->gameObject(), &panel.gameObject());
}

TEST_F(MissionPanelsTest, APanelBeforeTheLoadWaitsForTheFirstCountAndOneAfterShowsItAtOnce) {
    MakeGame();
    auto& early = MakeLives();
    EXPECT_EQ(Lit(early), 0) << "no level yet";
    Tick(3);
    ASSERT_TRUE(game->isLevelLoaded());
    EXPECT_EQ(Lit(early), 3);
    // The lost life makes the current count differ from the maximum, so 2 lit markers prove that
    // the late panel read the count and did not just light them all.
    game->LoseLife();
    auto& late = MakeLives();
    EXPECT_EQ(Lit(late), 2);
}

// Each panel logs one error, in the order in which they were made. The lives panel still removes
// its stray child although it builds nothing in its place.
TEST_F(MissionPanelsTest, WithoutAGameControllerThePanelsBuildNothingAndSaySo) {
    engine::LogCapture log;
    auto& lives = MakeLives(1);
    auto& steps = MakeSteps();
    Tick();
    EXPECT_TRUE(lives.markers.empty());
    EXPECT_EQ(lives.transform().childCount(), 0);
    EXPECT_TRUE(steps.Icons().empty());
    const auto errors = log.Messages(engine::LogLevel::Error);
    ASSERT_EQ(errors.size(), 2u);
    EXPECT_NE(errors[0].find("LivesPanel"), std::string::npos);
    EXPECT_NE(errors[1].find("MissionStepPanel"), std::string::npos);
    // The lives panel still listens: a count raised later reaches it without failing.
    EXPECT_EQ(EventManager::Instance()->EventsDict().at(Events::OnLivesCountChanged).size(), 1u);
    EventManager::Instance()->InvokeEvent(Events::OnLivesCountChanged, 2);
}

// Both panels clear their old children before they build. A template that is itself such a child
// is gone by then, so the panels must notice the dead reference and report it instead of copying
// from it.
TEST_F(MissionPanelsTest, ATemplateKeptUnderItsPanelIsDestroyedFirstAndNothingIsBuilt) {
    LoadGame();
    engine::LogCapture log;
    auto& o = Make("Lives");
    o.SetActive(false);
    auto& marker = engine::Instantiate(*Template<LivePanel>("UI/Marker"), &o.transform());
    auto& lives = o.AddComponent<LivesPanel>();
    lives.livePanelTemplate = &marker;
    o.SetActive(true);

    // The panel first builds normally from the prefab. Only then is its template replaced by a
    // copy inside the container, so the second Init destroys the copy along with the old icons.
    auto& steps = MakeSteps();
    auto& icon = engine::Instantiate(*Template<MissionStepIcon>("UI/Icon"), steps.stepsContainer.get());
    steps.missionStepIconTemplate = &icon;
    steps.Init(game->MissionDict());
    Tick();
    EXPECT_TRUE(lives.markers.empty());
    EXPECT_TRUE(steps.Icons().empty());
    EXPECT_EQ(steps.stepsContainer->childCount(), 0);
    EXPECT_TRUE(
        log.Contains(engine::LogLevel::Error,
                     "LivesPanel: livePanelTemplate is empty or destroyed; no life markers are built"));
    EXPECT_TRUE(log.Contains(
        engine::LogLevel::Error,
        "MissionStepPanel: missionStepIconTemplate is empty or destroyed; no step icons are built"));
}

// ---- MissionStepPanel ----------------------------------------------------------------------------

TEST_F(MissionPanelsTest, IconsFollowTheSlotsAndTheSoundPlaysOncePerStepDone) {
    LoadGame();
    auto& panel = MakeSteps();
    ASSERT_EQ(panel.Icons().size(), 2u);
    MissionStepIcon& a = *panel.Icons()[0];
    MissionStepIcon& b = *panel.Icons()[1];
    EXPECT_EQ(a.iconImage->sprite, pictureA) << "the kind's picture";
    EXPECT_EQ(b.iconImage->sprite, nullptr) << "a kind without a picture leaves the template's";
    int finishes = 0;
    // Added after the panel has set up its icons, so the counter covers only what the slot changes
    // below cause.
    a.onFinish.AddListener([&] { ++finishes; });

    // The number is the count of slots still to fill. Each look also clears the triggers, so the
    // next line shows only newly set ones.
    EXPECT_EQ(Look(a), "2 now Activate");
    EXPECT_EQ(Look(b), "2 future");

    // Filling one of two slots changes the count but not the mode, so no trigger is set.
    Install("SlotA1", "A1");
    EXPECT_EQ(Look(a), "1 now");
    Install("SlotA2", "A2");
    EXPECT_EQ(Look(a), "0 finish Disactivate");
    EXPECT_EQ(Look(b), "2 now Activate");
    EXPECT_EQ(Sounds(), 1);
    EXPECT_EQ(finishes, 1);

    Install("SlotB1", "B1");
    EXPECT_EQ(finishes, 2) << "a finished icon hears its finish at every slot change";
    EXPECT_EQ(Sounds(), 1) << "and the sound does not stack";
    EXPECT_EQ(Look(b), "1 now");

    // Emptying a slot of A makes it the current step again and sends B back to waiting. B keeps
    // its count of 1, because its own slot is still filled.
    Find("SlotA2").SetNullInstalledObject();
    EXPECT_EQ(Look(a), "1 now Activate") << "a step reopened is the one to do again";
    EXPECT_EQ(Look(b), "1 future");
    Install("SlotA2", "A2");
    EXPECT_EQ(Look(a), "0 finish Disactivate");
    EXPECT_EQ(Sounds(), 2) << "done again, heard again";
}

// An icon built for a step that is already done takes its final state without the trigger or the
// sound that mark a change. A later slot change elsewhere must not play the sound belatedly.
TEST_F(MissionPanelsTest, AnIconThatStartsFinishedIsQuietAndAKindTheMapLacksStaysUntouched) {
    LoadGame();
    Install("SlotA1", "A1");
    Install("SlotA2", "A2");
    auto& panel = MakeSteps();
    ASSERT_EQ(panel.Icons().size(), 2u);
    EXPECT_EQ(Look(*panel.Icons()[0]), "0 finish");
    EXPECT_EQ(Look(*panel.Icons()[1]), "2 now Activate");
    Install("SlotB1", "B1");
    EXPECT_EQ(Sounds(), 0);

    // A map without B: B's icon is a plain copy of the template.
    GameController::MissionList onlyA{game->MissionDict()[0]};
    panel.Init(onlyA);
    Tick();
    ASSERT_EQ(panel.Icons().size(), 2u);
    MissionStepIcon& b = *panel.Icons()[1];
    EXPECT_EQ(b.stepType, nullptr);
    EXPECT_FALSE(b.mode.has_value());
    EXPECT_EQ(b.countText->text(), Template<MissionStepIcon>("UI/Icon")->countText->text());
    EXPECT_EQ(game->onSetInstall.listenerCount(), 1);
}

// The old icons are destroyed only at the end of the frame, but they must stop listening as soon
// as the rebuild starts. Otherwise the slot filled in between would reach both the old icons and
// the new ones.
TEST_F(MissionPanelsTest, ALevelLoadRebuildsTheIconsAndLeavesOneListenerPerLiveIcon) {
    LoadGame();
    auto& panel = MakeSteps();
    std::vector<engine::Ref<MissionStepIcon>> old = panel.Icons();
    int oldCalls = 0;
    for (auto& icon : old) {
        icon->onNow.AddListener([&] { ++oldCalls; });
        icon->onFuture.AddListener([&] { ++oldCalls; });
        icon->onFinish.AddListener([&] { ++oldCalls; });
    }
    oldCalls = 0;
    EventManager::Instance()->InvokeEvent(Events::OnLevelLoaded);
    Install("SlotA1", "A1");  // in the same frame, before the old icons go
    EXPECT_EQ(oldCalls, 0);
    EXPECT_EQ(game->onSetInstall.listenerCount(), 2);
    Tick();
    for (auto& icon : old) EXPECT_FALSE(icon) << "destroyed with the rebuild";
    ASSERT_EQ(panel.Icons().size(), 2u);
    // The new icon was activated with 2 slots open, and the slot filled afterwards lowered its
    // count to 1. The trigger is still set because nobody has looked since the rebuild.
    EXPECT_EQ(Look(*panel.Icons()[0]), "1 now Activate");
    EXPECT_EQ(game->onSetInstall.listenerCount(), 2);
}

TEST_F(MissionPanelsTest, UnloadingIsSafeWhicheverGoesFirst) {
    for (bool controllerFirst : {true, false}) {
        SCOPED_TRACE(controllerFirst ? "controller first" : "icons first");
        // Each round works in a scene of its own, so the event manager and level controller that
        // the game relies on are created again there.
        engine::SceneManager::CreateScene(controllerFirst ? "a" : "b");
        engine::GameObject::Create("Bus").AddComponent<EventManager>();
        engine::GameObject::Create("Levels").AddComponent<LevelController>();
        LoadGame();
        auto& panel = MakeSteps();
        engine::LogCapture log;
        if (controllerFirst) {
            engine::Destroy(game->gameObject());
            // Destroy takes effect at the end of the frame, so the Tick makes sure that one side
            // is really gone before the other is destroyed.
            Tick();
            engine::Destroy(panel.gameObject());
            Tick();
        } else {
            engine::Destroy(panel.gameObject());
            Tick();
            // With the icons gone first, they must have removed their listeners, or the controller
            // would keep calling destroyed objects.
            EXPECT_EQ(game->onSetInstall.listenerCount(), 0);
            engine::Destroy(game->gameObject());
            Tick();
        }
        EXPECT_TRUE(log.Messages(engine::LogLevel::Error).empty());
    }
}

}  // namespace
}  // namespace game
