/*
 * Checks how a mission runs, from choosing a level to winning or losing it. The tests write
 * levels, shop items and materials as JSON resources and run the real controllers on them.
 * LevelController turns the stored level number into a template, and GameController clones that
 * template, gathers its holdable objects and tracks steps and lives. They are joined by the
 * EventManager, so the bus is created first, then the level controller, then the game controller,
 * and a few ticks let the load finish. PlayerPrefs and the resource cache outlive a scene, so
 * tests clear or rewrite them.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <map>

#include "engine/behaviour/behaviour_tree.h"
#include "engine/core/log.h"
#include "engine/data/document.h"
#include "engine/nav/nav_graph.h"
#include "engine/prefs/player_prefs.h"
#include "engine/render/material.h"
#include "engine/render/renderer.h"
#include "engine/render/texture.h"
#include "game/core/event_manager.h"
#include "game/core/events.h"
#include "game/core/prefs_keys.h"
#include "game/mission/game_controller.h"
#include "game/mission/level_controller.h"
#include "game/ui/library.h"
#include "game/ui/shop_panel.h"
#include "game/world/ai/character_ai.h"
#include "game/world/ai/shooter.h"
#include "tests/support/world_fixture.h"

namespace game {
namespace {

using engine::Json;
using Strings = std::vector<std::string>;

// The guards' own tree variables come with them; until then a variable that holds an object is
// the tests' own.
ENGINE_SHARED_VARIABLE(HoldableObject, "TestSharedHoldable");

// A content folder of its own, written by the test, with a level store of `count` templates.
class LevelStoreTest : public stash::testing::ContentFolderTest {
  public:
    void SetUp() override {
        ContentFolderTest::SetUp();
        std::filesystem::create_directories(dir.path() / "scenes");
        // Stored preferences outlive a test, so they are wiped here and again in TearDown. A level
        // number left behind would change which template the next test gets.
        engine::PlayerPrefs::DeleteAll();
    }
    void TearDown() override {
        engine::PlayerPrefs::DeleteAll();
        ContentFolderTest::TearDown();
    }
    // `resource` is the path the game loads by, without an extension, so a test can use the same
    // string for writing and for loading.
    void Write(const std::string& resource, const Json& doc) {
        WriteResourceFile(resource + ".json", doc.dump(2));
    }
    // Numbers the files from 1 without gaps. Each template gets a short name of its own, L1, L2
    // and so on, so a test can tell from the loaded object which file was picked.
    void WriteStore(int count) {
        for (int i = 1; i <= count; ++i)
            Write("Levels/Level" + std::to_string(i) + " Variant",
                  {{"name", "L" + std::to_string(i)}, {"components", Json::array({{{"type", "Level"}}})}});
    }
    // The level label as the mission scene ships it.
    static FormattedText& Label() {
        engine::GameObject& o = engine::GameObject::Create("Level Text");
        // Kept inactive while it is put together, so that the label does not wake before its text,
        // format and values are set.
        o.SetActive(false);
        auto& text = o.AddComponent<engine::Text>();
        auto& label = o.AddComponent<FormattedText>();
        label.text = &text;
        label.format = "Level {0}";
        label.values = {"1"};
        o.SetActive(true);
        return label;
    }
    // The bus comes first because the level controller advances the stored level on the bus's
    // OnWin event. A test that replaces the scene has to call this again for a new pair.
    LevelController& Controllers() {
        engine::GameObject::Create("Bus").AddComponent<EventManager>();
        return engine::GameObject::Create("Levels").AddComponent<LevelController>();
    }
};

// A number within the store picks the template of that number. Past the end, the pass count rises
// until the number less 20 per pass fits the store, and a result below 1 becomes template 1. The
// pass count is itself stored, so what an earlier load left there matters as much as the number.
TEST_F(LevelStoreTest, LevelChoiceRepeatsTheLastLevelsOncePastTheEnd) {
    // One row: the store's size and the two stored values before the call, then the template that
    // must come back and the pass count that must be stored afterwards.
    struct Case {
        int templates;
        int levelIndex;
        int storedPasses;
        int expectedTemplate;
        int expectedPasses;
    };
    // Level 31 of 30 needs one pass: 31 - 20 = 11. Level 51 with one pass stored gives 31, still
    // past 30, so a second pass brings it to 11. With 5 templates, level 6 gives 6 - 20 = -14 and
    // so template 1, and that same pass lasts up to level 25. In the last row 20 times 200000000
    // is more than a 32-bit int holds; the stored pass count has to stay as it was.
    const Case cases[] = {
        {30, 1, 0, 1, 0},
        {30, 30, 0, 30, 0},
        {30, 31, 0, 11, 1},
        {30, 50, 1, 30, 1},
        {30, 51, 1, 11, 2},
        {5, 5, 0, 5, 0},
        {5, 6, 0, 1, 1},
        {5, 21, 1, 1, 1},
        {5, 22, 1, 2, 1},
        {5, 25, 1, 5, 1},
        {5, 26, 1, 1, 2},
        // The largest stored index: found without one try per pass.
        {30, 2147483647, 0, 27, 107374181},
        {5, 2147483647, 0, 1, 107374183},
        {30, 2147483647, 200000000, 1, 200000000},
    };
    // The number of templates now on disk. No row has 0 templates, so the first row always writes
    // its store.
    int written = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE("templates " + std::to_string(c.templates) + ", LevelIndex " +
                     std::to_string(c.levelIndex));
        if (written != c.templates) {
            // Going from 30 templates to 5 would leave files 6 to 30 behind, and they would still
            // count as levels. The cache is cleared as well, or templates loaded for an earlier
            // row could still be found.
            std::filesystem::remove_all(dir.path() / "Resources");
            engine::Resources::Clear();
            WriteStore(c.templates);
            written = c.templates;
        }
        // A new scene for each row, so that the controllers and label of the row before take no
        // part in this one.
        engine::SceneManager::CreateScene("t");
        auto& levels = Controllers();
        levels.levelIndexText = &Label();
        // Both stored values are set before the call, because GetCurrentLevel reads the pair and
        // may raise the pass count.
        LevelController::OverrideCurrentPrefsIndex(c.levelIndex);
        LevelController::OverridePassLevelInterationsCount(c.storedPasses);
        engine::LogCapture log;
        Level* level = levels.GetCurrentLevel();
        ASSERT_NE(level, nullptr);
        // What comes back is the template itself, so the name has no "(Clone)" ending. The ending
        // appears once GameController has made the level's own copy.
        EXPECT_EQ(level->gameObject().name, "L" + std::to_string(c.expectedTemplate));
        EXPECT_EQ(LevelController::PassLevelInterationsCount(), c.expectedPasses);
        EXPECT_EQ(LevelController::CurrentLevelIndex(), c.levelIndex) << "the stored number never wraps";
        EXPECT_EQ(levels.levelIndexText->text->text(), "Level " + std::to_string(c.levelIndex))
            << "the label shows the stored number, not the template's";
        EXPECT_TRUE(
            log.Contains(engine::LogLevel::Info, "Current level index = " + std::to_string(c.levelIndex)));
        EXPECT_TRUE(
            log.Contains(engine::LogLevel::Info, "Load level index = " + std::to_string(c.expectedTemplate)));
        EXPECT_TRUE(log.Contains(engine::LogLevel::Info,
                                 "Pass level iterations = " + std::to_string(c.expectedPasses)));
        // With the largest index a line per pass would mean more than a hundred million lines, so
        // this limit also shows that the passes are computed rather than tried one by one.
        const auto lines = log.Lines();
        EXPECT_LE(std::count_if(
                      lines.begin(), lines.end(),
                      [](const engine::LogLine& l) { return l.message.starts_with("Load level index = "); }),
                  2)
            << "logged for the first try and the final one only";
    }
}

TEST_F(LevelStoreTest, AStoreWithoutTheFirstLevelFailsWithoutTouchingTheCounters) {
    // Level 2 exists but level 1 does not. The store is counted from 1, so this one has no usable
    // level at all.
    Write("Levels/Level2 Variant", {{"components", Json::array({{{"type", "Level"}}})}});
    auto& levels = Controllers();
    LevelController::OverrideCurrentPrefsIndex(5);
    try {
        levels.GetCurrentLevel();
        FAIL() << "no error";
    } catch (const std::runtime_error& e) {
        // The error has to name the resource that was looked for, so that whoever reads it knows
        // which file to supply.
        EXPECT_NE(std::string(e.what()).find("Levels/Level1 Variant"), std::string::npos) << e.what();
    }
    EXPECT_EQ(LevelController::PassLevelInterationsCount(), 0);
    // Checked apart from the value: a missing key also reads as 0, so the line above alone could
    // not tell an untouched counter from one written as 0.
    EXPECT_FALSE(engine::PlayerPrefs::HasKey(PrefsKeys::PassLevelsInteration));

    // A repeat count below 1 counts as 1, with a warning.
    WriteStore(3);
    // The files are new since the failed attempt, so the cache is dropped before asking again.
    engine::Resources::Clear();
    levels.repeatLastCount = 0;
    // Level 4 of 3 with a repeat of 1 takes one pass: 4 - 1 = 3, hence L3. A repeat of 0 used as
    // it stands would subtract nothing, and no number of passes would bring 4 back into the store.
    LevelController::OverrideCurrentPrefsIndex(4);
    engine::LogCapture log;
    EXPECT_EQ(levels.GetCurrentLevel()->gameObject().name, "L3");
    EXPECT_TRUE(log.Contains(engine::LogLevel::Warning, "repeatLastCount 0 is below 1"));
}

// With nothing stored the level is 1, so two wins lead to 3, and ResetPrefs leads back to 1. No
// GameController is needed: the level controller reacts to the event alone.
TEST_F(LevelStoreTest, EveryWinAdvancesTheStoredLevel) {
    Controllers();
    // Gives the controllers a frame to start before the first win is raised.
    Tick();
    EventManager::Instance()->InvokeEvent(Events::OnWin);
    EventManager::Instance()->InvokeEvent(Events::OnWin);
    EXPECT_EQ(LevelController::CurrentLevelIndex(), 3);
    LevelController::ResetPrefs();
    EXPECT_EQ(LevelController::CurrentLevelIndex(), 1);
}

// Both levels carry a library and a player of their own. After each load the global library must
// be the one inside the level in play, and its `character` reference, written as an id in the
// template, must point at the player of the clone and not at the template's.
TEST_F(LevelStoreTest, TheLibraryIsTheLoadedLevelsAndNamesItsPlayer) {
    for (int i = 1; i <= 2; ++i)
        Write("Levels/Level" + std::to_string(i) + " Variant",
              {{"name", "L" + std::to_string(i)},
               {"components", Json::array({{{"type", "Level"}}})},
               {"children",
                Json::parse(R"([{"name": "Player", "components": [{"type": "JoystickMover", "id": 2}]},
                   {"name": "Library", "components": [{"type": "Library", "character": {"ref": 2}}]}])")}});
    Controllers();
    auto& game = engine::GameObject::Create("Game").AddComponent<GameController>();
    // Creating the controller does not load anything yet; the level arrives during the ticks that
    // follow.
    EXPECT_FALSE(Library::Instance()) << "no level, no library";
    Tick(3);
    ASSERT_TRUE(game.isLevelLoaded());
    auto library = Library::Instance();
    ASSERT_TRUE(library);
    EXPECT_EQ(library->gameObject().transform().parent(), &game.LoadedLevel()->transform());
    EXPECT_EQ(library->character.get(), game.CurrentCharacterMover()) << "the player of the level in play";

    // LoadLevel reads the stored number again, so changing the number first is what makes it load
    // the second level.
    LevelController::OverrideCurrentPrefsIndex(2);
    game.LoadLevel();
    Tick(3);
    ASSERT_EQ(game.LoadedLevel()->gameObject().name, "L2(Clone)");
    // Fetched anew, since the pointer from before belongs to the level that was just replaced.
    library = Library::Instance();
    ASSERT_TRUE(library);
    EXPECT_EQ(library->gameObject().transform().parent(), &game.LoadedLevel()->transform());
    EXPECT_EQ(library->character.get(), game.CurrentCharacterMover());
}

// The shop lives outside the levels and outlasts them, while the figure and the sun come and go
// with each level. The test loads two levels in turn and checks that the shop lets go of the old
// figure and light and takes up the new ones.
TEST_F(LevelStoreTest, EachLevelLoadDressesTheNewFigureFromTheShopAndLightsItWithTheLevelsSun) {
    Write("Icons/Outfit", {{"type", "Sprite"}});
    // The only item of its type and marked as default, so it is the current outfit without
    // anything being bought. Its `scinType` has to match the one on the figure's controller.
    Write("Shop/Items/Red",
          Json::parse(R"({"type": "ShopItemScriptable", "isDefault": true, "scinType": "scin",
        "iconSprite": "Icons/Outfit"})"));
    Write("Shop/Card", Json::parse(R"({"name": "Card", "components": [{"type": "ShopItem"}]})"));
    for (int i = 1; i <= 2; ++i)
        Write("Levels/Level" + std::to_string(i) + " Variant",
              {{"name", "L" + std::to_string(i)},
               {"components", Json::array({{{"type", "Level"}}})},
               {"children", Json::parse(R"([{"name": "Player", "components": [{"type": "JoystickMover"}],
                    "children": [{"name": "Skins",
                        "components": [{"type": "ScinController", "scinType": "scin", "scins": [{"ref": 3}]}],
                        "children": [{"name": "Red", "active": false,
                            "components": [{"type": "ScinElement", "id": 3, "item": "Shop/Items/Red"}]}]}]},
                   {"name": "Sun", "components": [{"type": "Light"}]}])")}});
    Controllers();
    engine::GameObject& shopObject = engine::GameObject::Create("Shop");
    // The shop is filled in while inactive, so that it wakes with its card template, its resource
    // path and its page already set.
    shopObject.SetActive(false);
    auto& shop = shopObject.AddComponent<ShopPanel>();
    shop.itemTemplate = engine::Resources::Load<engine::Prefab>("Shop/Card");
    shop.resourcesPath = "Shop/Items";
    shop.merch.emplace_back().itemsPanel =
        &engine::GameObject::Create("Page", shopObject.transform()).AddComponent<ItemsPanel>();
    shopObject.SetActive(true);
    auto& game = engine::GameObject::Create("Game").AddComponent<GameController>();

    // The first round checks the load that the controller starts by itself, the second a load
    // asked for while a level is already in play.
    for (int level = 1; level <= 2; ++level) {
        SCOPED_TRACE(level);
        if (level == 2) {
            LevelController::OverrideCurrentPrefsIndex(2);
            game.LoadLevel();
        }
        Tick(3);
        ASSERT_TRUE(game.isLevelLoaded());
        auto* skins = game.CurrentCharacterMover()->GetComponentInChildren<ScinController>();
        ASSERT_TRUE(skins);
        // The template has this skin switched off, so it can be active only because the load
        // dressed the figure.
        EXPECT_TRUE(skins->scins[0]->gameObject().activeSelf()) << "the current outfit is worn";
        // If the first level's figure stayed bound, the count would be 2 in the second round, and
        // choosing an outfit would reach into a level that is gone.
        EXPECT_EQ(shop.merch[0].onActivate.listenerCount(), 1) << "only this level's figure is bound";
        ASSERT_TRUE(shop.sunLight);
        // The light must hang under the level now loaded; after the second load a light kept from
        // the first level would fail here.
        EXPECT_EQ(&shop.sunLight->transform().parent()->gameObject(), &game.LoadedLevel()->gameObject());
    }
}

// The graph's text can fail at two points: when it is decoded and when the decoded bytes are read
// as a graph. Either way the level must not count as loaded, and the error has to say which level
// it was.
TEST_F(LevelStoreTest, ABadNavigationGraphFailsTheLoadNamingTheLevel) {
    struct Case {
        const char* bytes;
        const char* message;
    };
    // The first text has characters Base64 does not allow, so it is refused while the template is
    // handled and the message has the plain name. The second decodes, so the failure comes later,
    // when the clone exists, and the name ends in "(Clone)".
    const Case cases[] = {{"not Base64!", "level Broken: its navigation graph is not valid Base64"},
                          {"AAAAAAAAAAAA", "level Broken(Clone): its navigation graph does not load"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.bytes);
        engine::SceneManager::CreateScene("t");
        // Both rows write the same resource path, so without this the second row could get the
        // first row's template from the cache.
        engine::Resources::Clear();
        Write("Levels/Level1 Variant",
              {{"name", "Broken"}, {"components", Json::array({{{"type", "Level"}, {"bytes", c.bytes}}})}});
        Controllers();
        // The scene needs a graph component for the level's data to be loaded into; the second
        // row's failure comes from that step.
        engine::GameObject::Create("Navigation").AddComponent<engine::NavGraph>();
        engine::LogCapture log;
        auto& game = engine::GameObject::Create("Game").AddComponent<GameController>();
        Tick(3);
        EXPECT_FALSE(game.isLevelLoaded());
        EXPECT_TRUE(log.Contains(engine::LogLevel::Error, c.message));
        EXPECT_FALSE(engine::PlayerPrefs::HasKey(PrefsKeys::LevelIndex)) << "nothing stored changes";
    }
}

// A mission slot is drawn with copies of the mission material, yet has to keep its own picture.
// The picture moves between property names on the way: it is read from "_MainTex" on the replaced
// material and found under "_MainTexture" on the copy.
TEST_F(LevelStoreTest, SlotMaterialCopiesKeepTheReplacedMaterialsMainTexture) {
    Write("Kinds/A", {{"type", "HoldableObjectType"}});
    Write("Textures/Crate", {{"type", "Texture"}, {"width", 2}, {"height", 2}});
    // The shipped slot materials keep their picture under the usual "_MainTex".
    Write("Materials/Crate", {{"type", "Material"},
                              {"shader", "Standard"},
                              {"textures", {{"_MainTex", {{"texture", "Textures/Crate"}}}}}});
    Write(
        "Levels/Level1 Variant",
        {{"name", "Level"},
         {"components", Json::array({{{"type", "Level"}, {"steps", {"Kinds/A"}}}})},
         {"children",
          Json::array(
              {{{"name", "Slot"},
                {"components",
                 Json::array({{{"type", "HoldableObject"}, {"holdableType", "Kinds/A"}, {"isMission", true}},
                              {{"type", "Rigidbody"}},
                              {{"type", "BoxCollider"}},
                              {{"type", "MeshRenderer"}, {"materials", {"Materials/Crate"}}}})}}})}});
    Controllers();
    auto& game = engine::GameObject::Create("Game").AddComponent<GameController>();
    // Set before the first tick, because the slots get their materials while the level loads.
    game.missionMaterial = std::make_shared<engine::Material>();
    game.missionMaterial->SetColor("_OutColor", engine::Color(0, 1, 0, 1));
    Tick(3);
    ASSERT_TRUE(game.isLevelLoaded());
    const auto texture = engine::Resources::Load<engine::Texture>("Textures/Crate");
    ASSERT_TRUE(texture);
    // The first step kind and its first slot, which here is the one object in the level.
    auto* renderer = game.MissionDict().at(0).second.at(0)->GetComponent<engine::Renderer>();
    ASSERT_NE(renderer, nullptr);
    ASSERT_EQ(renderer->sharedMaterials().size(), 1u);
    const auto& copy = renderer->sharedMaterials()[0];
    // The pointer must differ: slots sharing one material would also share one picture, and the
    // mission material itself would be changed.
    EXPECT_NE(copy, game.missionMaterial) << "a copy per material";
    EXPECT_TRUE(copy->HasColor("_OutColor")) << "the copy is of the mission material";
    EXPECT_EQ(copy->GetTexture("_MainTexture"), texture);
}

// A mission level with steps [A, B]: two A slots, one B slot, one C slot (C is not a step), and
// one carriable object of each kind.
class MissionFlowTest : public LevelStoreTest {
  public:
    // A slot and the object that goes into it are the same component and differ in `isMission`.
    // They are matched by `kind`, not by name.
    static Json Holdable(const std::string& name, const std::string& kind, bool mission, engine::Vector3 at) {
        return {{"name", name},
                {"transform", {{"position", {at.x, at.y, at.z}}}},
                {"components",
                 Json::array(
                     {{{"type", "HoldableObject"}, {"holdableType", "Kinds/" + kind}, {"isMission", mission}},
                      {{"type", "Rigidbody"}},
                      {{"type", "BoxCollider"}}})}};
    }
    void SetUp() override {
        LevelStoreTest::SetUp();
        for (const char* kind : {"A", "B", "C"})
            Write(std::string("Kinds/") + kind, {{"type", "HoldableObjectType"}});
        // SlotA1 starts 3 units up so that the load's placing on the ground can be seen. The
        // carriable objects lie 5 units away from the slots along z.
        Write(
            "Levels/Level1 Variant",
            {{"name", "Level"},
             {"components", Json::array({{{"type", "Level"}, {"steps", {"Kinds/A", "Kinds/B"}}}})},
             {"children",
              Json::array({Holdable("SlotA1", "A", true, {0, 3, 0}), Holdable("SlotA2", "A", true, {2, 0, 0}),
                           Holdable("SlotB", "B", true, {4, 0, 0}), Holdable("SlotC", "C", true, {6, 0, 0}),
                           Holdable("A1", "A", false, {0, 0, 5}), Holdable("A2", "A", false, {2, 0, 5}),
                           Holdable("B1", "B", false, {4, 0, 5}), Holdable("C1", "C", false, {6, 0, 5})})}});
        engine::GameObject::Create("Bus").AddComponent<EventManager>();
        engine::GameObject::Create("Levels").AddComponent<LevelController>();
        auto& bus = *EventManager::Instance();
        // The listeners are added before the GameController exists, so that what the first load
        // raises is recorded too. This event is added with a Payload and the lives event below
        // with an int, which is why they need separate calls.
        for (const char* e : {Events::OnWin, Events::OnLoseLife, Events::OnFail, Events::OnLevelLoaded})
            bus.AddListener<engine::Payload>(
                e, std::function<void(engine::Payload)>([this, e](engine::Payload) { raised.push_back(e); }));
        bus.AddListener<int>(Events::OnLivesCountChanged, std::function<void(int)>([this](int n) {
                                 // The count is written into the entry, so a test can compare both
                                 // the order of events and the numbers they carried in one list.
                                 raised.push_back("Lives " + std::to_string(n));
                             }));
        game = &engine::GameObject::Create("Game").AddComponent<GameController>();
        Tick(3);
    }
    HoldableObject& Find(const std::string& name) {
        // Searches the controller's own list and not the scene, so a slot that is hidden because
        // it is filled is still found. Entries whose object has been destroyed are skipped.
        for (auto& h : game->AllHoldableObjects())
            if (h && h->gameObject().name == name) return *h;
        // A misspelt name ends the test with that name as the error instead of handing back a null
        // reference.
        throw std::out_of_range(name);
    }
    // Takes the same path as the game would after the player puts an object in place: the slot is
    // told, and the controller works out steps and the win from there.
    void Install(const std::string& slot, const std::string& object) {
        Find(slot).SetInstalledObject(&Find(object));
    }
    int Count(const std::string& event) const {
        return static_cast<int>(std::count(raised.begin(), raised.end(), event));
    }

    GameController* game = nullptr;
    Strings raised;
};

TEST_F(MissionFlowTest, LoadBuildsTheBookkeepingAndRaisesLevelLoaded) {
    ASSERT_TRUE(game->isLevelLoaded());
    EXPECT_EQ(Count(Events::OnLevelLoaded), 1);
    EXPECT_EQ(game->LivesCount(), 3);
    // One entry for each kind that has a slot, so C is listed although it is no step. The two A
    // slots share the first entry.
    ASSERT_EQ(game->MissionDict().size(), 3u);
    EXPECT_EQ(game->MissionDict()[0].first->name, "A");
    EXPECT_EQ(game->MissionDict()[0].second.size(), 2u);
    EXPECT_EQ(game->GetCurrentStep()->name, "A");
    // Four slots and four carriable objects.
    EXPECT_EQ(game->AllHoldableObjects().size(), 8u);
    // Every holdable is a scene root on the ground, on its layer, tagged.
    auto& a1 = Find("SlotA1");
    EXPECT_EQ(a1.transform().parent(), nullptr);
    // Its template has it at height 3.
    EXPECT_FLOAT_EQ(a1.transform().position().y, 0);
    EXPECT_EQ(a1.GetComponent<engine::BoxCollider>()->gameObject().layer(),
              HoldableObject::kMissionSlotLayer);
    EXPECT_EQ(Find("A1").gameObject().layer(), HoldableObject::kHoldableLayer);
    EXPECT_EQ(Find("A1").gameObject().tag(), "Holding");
    // A carriable rests as a kinematic body until it has been picked up and let go; the guard test
    // relies on this to tell a loose object from one still in its place.
    EXPECT_TRUE(Find("A1").GetPhysicsBody()->isKinematic());
}

// The current step is the first kind in the level's list that still has an empty slot. Filling B
// early is remembered but does not move the step, so the win comes when A's second slot is filled,
// with B already done.
TEST_F(MissionFlowTest, StepsCompleteInOrderAndTheWinComesWithTheLastSlot) {
    Install("SlotC", "C1");  // not a step: counted, never needed
    EXPECT_EQ(game->GetCurrentStep()->name, "A");
    Install("SlotB", "B1");  // B is done early, but A is still the current step
    EXPECT_EQ(game->GetCurrentStep()->name, "A");
    EXPECT_EQ(Count(Events::OnWin), 0);
    Install("SlotA1", "A1");
    EXPECT_EQ(Count(Events::OnWin), 0);
    Install("SlotA2", "A2");
    EXPECT_EQ(Count(Events::OnWin), 1);
    EXPECT_EQ(game->GameState(), GameControllerState::GameFinish);
    EXPECT_EQ(LevelController::CurrentLevelIndex(), 2) << "the level controller advanced the stored level";
    EXPECT_FALSE(Find("SlotA2").gameObject().activeSelf()) << "a filled slot hides";

    // A slot emptied after the win is the current step again, and filling it raises a second win.
    Find("SlotA2").SetNullInstalledObject();
    EXPECT_EQ(game->GetCurrentStep()->name, "A");
    Install("SlotA2", "A2");
    EXPECT_EQ(Count(Events::OnWin), 2);
}

TEST_F(MissionFlowTest, LivesRunOutOnceAndALifeCanBeAddedBack) {
    // Drops what the first load recorded, so the comparison below covers just the calls made here.
    raised.clear();
    // Four calls for three lives. The fourth finds none left and raises nothing: no negative count
    // and no second OnFail.
    for (int i = 0; i < 4; ++i) game->LoseLife();
    // Each loss reports the new count before OnLoseLife, and OnFail follows the loss that reaches
    // 0.
    EXPECT_EQ(raised, (Strings{"Lives 2", Events::OnLoseLife, "Lives 1", Events::OnLoseLife, "Lives 0",
                               Events::OnLoseLife, Events::OnFail}));
    EXPECT_EQ(game->GameState(), GameControllerState::Menu) << "there is no fail state";
    game->AddLife();
    EXPECT_EQ(game->LivesCount(), 1);
}

TEST_F(MissionFlowTest, SlotsShowWhileTheirKindIsCarried) {
    auto slotShown = [&](const char* name) { return Find(name).gameObject().activeSelf(); };
    EXPECT_TRUE(slotShown("SlotA1") && slotShown("SlotB"));
    // Any object of the kind will do: the slots are found by A1's kind, so both A slots react
    // while B's stays as it is.
    game->UpdateVisibility(&Find("A1"), false);  // the player put an A down: A's slots hide
    EXPECT_FALSE(slotShown("SlotA1"));
    EXPECT_TRUE(slotShown("SlotB"));
    game->UpdateVisibility(&Find("A1"), true);
    EXPECT_TRUE(slotShown("SlotA1"));
}

// A guard is sent when it is the closest to a loose object, within reach, on patrol and not a
// shooter. The order travels through the tree variable ReturnObject, so the test reads that
// variable to see what each guard was told.
TEST_F(MissionFlowTest, TheNearestFreeGuardIsSentToCarryALooseObjectBack) {
    // The root does nothing that would touch the variable, so a change in it comes from the
    // controller.
    const auto tree = engine::TreeDocument::FromJson(
        {{"type", "TreeDocument"},
         {"name", "Patrol"},
         {"variables", {{{"name", "ReturnObject"}, {"type", "TestSharedHoldable"}}}},
         {"root", {{"type", "Forever"}}}});
    struct Guard {
        const char* name;
        engine::Vector3 at;
        const char* treeName;
        bool shoots;
    };
    // A1 lies at (0, 0, 5); a guard carries back what lies within 2 of it (or what it sees).
    const Guard guards[] = {
        {"Near", {0, 0, 6}, "Patrol", false},       {"Nearest", {0.5f, 0, 5}, "Patrol", false},
        {"Far", {0, 0, 10}, "Patrol", false},       {"Chasing", {0, 0, 5.2f}, "Chase", false},
        {"Shooting", {0, 0, 5.1f}, "Patrol", true},
    };
    std::map<std::string, engine::BehaviourTree*> trees;
    for (const auto& g : guards) {
        auto& o = engine::GameObject::Create(g.name);
        o.transform().setPosition(g.at);
        auto& behaviour = o.AddComponent<engine::BehaviourTree>();
        behaviour.tree = tree;
        // The tree's name is what marks a guard as patrolling or chasing; the tree document is the
        // same for the whole group.
        behaviour.setTreeName(g.treeName);
        o.AddComponent<CharacterAI>().behaviourTree = &behaviour;
        if (g.shoots) o.AddComponent<Shooter>();
        trees[g.name] = &behaviour;
    }
    game->LoadLevel();  // the guards are gathered as the level loads
    Tick(3);
    ASSERT_TRUE(game->isLevelLoaded());
    // Looked up after the reload, because the objects of the first load are gone.
    HoldableObject& b1 = Find("B1");
    // B1 serves as a marker. A guard still holding it was left alone, which can be told apart from
    // one that was set to null on purpose.
    for (auto& [name, t] : trees) t->SetVariable("ReturnObject", &b1);
    auto sentTo = [&](const std::string& name) {
        return trees[name]->Variable<HoldableObject*>("ReturnObject");
    };

    // Nothing lies loose yet.
    Tick();
    EXPECT_EQ(sentTo("Nearest"), &b1);

    // A1 put down (its body no longer kinematic) is loose.
    HoldableObject& a1 = Find("A1");
    // Hold followed by Release leaves the body moving freely. The event is then raised by hand,
    // since no holder took part.
    a1.Hold();
    a1.Release();
    EventManager::Instance()->InvokeEvent(Events::OnLoseObject, HolderObjectPair{nullptr, &a1});
    Tick();
    EXPECT_EQ(sentTo("Nearest"), &a1);
    EXPECT_EQ(sentTo("Near"), nullptr) << "in reach but farther: told to carry nothing";
    EXPECT_EQ(sentTo("Far"), &b1) << "out of reach: untouched";
    EXPECT_EQ(sentTo("Chasing"), &b1) << "a chasing guard is left to its chase";
    EXPECT_EQ(sentTo("Shooting"), &b1) << "a shooting guard never carries";

    // Picked up again, it is nobody's errand any more.
    EventManager::Instance()->InvokeEvent(Events::OnGetObject, HolderObjectPair{nullptr, &a1});
    // The marker is put back, so that an order given in the next tick would show.
    trees["Nearest"]->SetVariable("ReturnObject", &b1);
    Tick();
    EXPECT_EQ(sentTo("Nearest"), &b1);
}

}  // namespace
}  // namespace game
