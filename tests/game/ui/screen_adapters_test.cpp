/*
 * Tests three screen helpers: one that fits a panel to its anchors or shifts its top edge, one
 * that shows an overlay while the player's figure is knocked down, and one that resets a
 * material's texture offset. The overlay tests are the most involved: a level file is written, a
 * level controller and a game controller bring it into the world, and the level-loaded event on
 * the bus lets the overlay find the figure whose hits it then follows. The raw pointers to the bus
 * and the game controller are valid only as long as the current world.
 */
#include "game/ui/screen_adapters.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "engine/anim/animator.h"
#include "engine/core/log.h"
#include "engine/data/document.h"
#include "engine/data/resources.h"
#include "engine/platform/screen.h"
#include "engine/prefs/player_prefs.h"
#include "engine/render/material.h"
#include "game/core/event_manager.h"
#include "game/core/events.h"
#include "game/mission/game_controller.h"
#include "game/mission/level_controller.h"
#include "game/world/character/character.h"
#include "tests/support/world_fixture.h"

namespace game {
namespace {

using engine::Vector2;
using Json = nlohmann::json;
using Strings = std::vector<std::string>;

// ---- AdaptSafeArea -------------------------------------------------------------------------------

class AdaptSafeAreaTest : public stash::testing::WorldTest {
  public:
    void TearDown() override {
        // The resolution is set per case and is not part of the world, so it is put back for later
        // tests.
        engine::Screen::Reset();
        WorldTest::TearDown();
    }
    // A panel stretched across the top of a 1000-high parent, 40 below its top anchor and 10
    // above its bottom one.
    // Asleep: not yet created until its object is shown.
    AdaptSafeArea& MakeAdapter(const std::string& name, bool awake = true) {
        auto& parent = Make(name + " Parent");
        auto& rect = engine::EnsureRectTransform(parent);
        rect.setSizeDelta({800, 1000});
        auto& o = Make(name);
        o.transform().SetParent(&parent.transform(), false);
        auto& panel = engine::EnsureRectTransform(o);
        // Measured from the bottom of the parent, the anchors lie at 800 and 1000, so the offsets
        // below make the panel reach from 810 to 960.
        panel.setAnchorMin({0, 0.8f});
        panel.setAnchorMax({1, 1});
        panel.setOffsetMin({5, 10});
        panel.setOffsetMax({-5, -40});
        o.SetActive(awake);
        return o.AddComponent<AdaptSafeArea>();
    }
    static engine::RectTransform& Rect(AdaptSafeArea& a) {
        return dynamic_cast<engine::RectTransform&>(a.transform());
    }
};

TEST_F(AdaptSafeAreaTest, OutsideDebugModeThePanelSpansItsAnchorsVertically) {
    auto& adapter = MakeAdapter("Top Bar", false);
    adapter.isDebug = true;  // before creation: cleared then
    adapter.gameObject().SetActive(true);
    Tick();
    EXPECT_FALSE(adapter.isDebug);
    EXPECT_EQ(Rect(adapter).offsetMin(), Vector2(5, 0));
    EXPECT_EQ(Rect(adapter).offsetMax(), Vector2(-5, 0));
    EXPECT_EQ(adapter.rectTransform.get(), &Rect(adapter));
}

TEST_F(AdaptSafeAreaTest, DebugModeAndCopiedSettingsPushTheTopEdgeDownByAShareOfTheScreen) {
    struct Case {
        const char* name;
        bool copy, inverse;
        int screenHeight;
        float expectedTop;
    };
    // With a share of 0.05, a height of 1920 moves the top edge by 96 units and a height of 1080
    // by 54; negative is downwards, and the inverted copy turns -96 into 96.
    const std::vector<Case> cases = {
        {"own share, tall screen", false, false, 1920, -0.05f * 1920},
        {"own share, short screen", false, false, 1080, -0.05f * 1080},
        {"copied, inverted", true, true, 1920, 0.05f * 1920},
        {"copied as it is", true, false, 1920, -0.05f * 1920},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        engine::Screen::SetResolution(1080, c.screenHeight);
        auto& informer = MakeAdapter("Informer");
        auto& adapter = MakeAdapter("Adapter");
        Tick();  // created and started: both outside debug mode
        AdaptSafeArea& debugged = c.copy ? informer : adapter;
        // Debug mode is switched on after the tick because creation clears it, and on one of the
        // two objects only: in the copy cases the adapter can get it, and the share, from the
        // informer alone.
        debugged.isDebug = true;
        debugged.monoBrov = 0.05f;
        if (c.copy) {
            adapter.getInfoFrom = &informer;
            adapter.inverseInformer = c.inverse;
        }
        adapter.Adapt();
        EXPECT_TRUE(adapter.isDebug);
        EXPECT_FLOAT_EQ(adapter.monoBrov, c.copy && c.inverse ? -0.05f : 0.05f);
        EXPECT_FLOAT_EQ(Rect(adapter).offsetMax().y, c.expectedTop);
        EXPECT_EQ(Rect(adapter).offsetMax().x, -5) << "x stays";
        EXPECT_EQ(Rect(adapter).offsetMin(), Vector2(5, 0)) << "the lower edge stays";
    }
}

// ---- ScreenOverlay -------------------------------------------------------------------------------

// A mission scene in small: a bus, a level controller, a level whose figure is the player's (or,
// per test, a mover without a Character), and an overlay whose animator has the bool "Active".
class ScreenOverlayTest : public stash::testing::ContentFolderTest {
  public:
    void Write(const std::string& resource, const Json& doc) {
        WriteResourceFile(resource + ".json", doc.dump(2));
    }
    void SetUp() override {
        ContentFolderTest::SetUp();
        std::filesystem::create_directories(dir.path() / "scenes");
        engine::PlayerPrefs::DeleteAll();
        Write("Anim/Overlay",
              {{"type", "AnimatorController"},
               {"parameters", Json::array({{{"name", "Active"}, {"type", "Bool"}}})},
               {"clips", Json::array({{{"name", "Idle"}, {"length", 1}}})},
               {"layers", Json::array({{{"name", "Base Layer"},
                                        {"defaultState", "Idle"},
                                        {"states", Json::array({{{"name", "Idle"}, {"clip", "Idle"}}})}}})}});
        bus = &engine::GameObject::Create("Bus").AddComponent<EventManager>();
    }
    void TearDown() override {
        engine::PlayerPrefs::DeleteAll();
        ContentFolderTest::TearDown();
    }
    void WriteLevel(bool withCharacter) {
        // Without a `Character` the figure still has a mover, so the game controller finds a
        // current mover but the overlay has nothing to follow.
        Json figure = Json::array();
        if (withCharacter) figure.push_back(Json{{"type", "Character"}, {"knockDownTime", 0.5}});
        figure.push_back(Json{{"type", "JoystickMover"}});
        Write("Levels/Level1 Variant",
              {{"name", "Level"},
               {"components", Json::array({{{"type", "Level"}, {"steps", Json::array()}}})},
               {"children", Json::array({{{"name", "Figure"}, {"components", figure}}})}});
        engine::GameObject::Create("Levels").AddComponent<LevelController>();
    }
    ScreenOverlay& MakeOverlay() {
        auto& o = Make("Overlay");
        auto& animator = o.AddComponent<engine::Animator>();
        animator.setRuntimeAnimatorController(
            engine::Resources::Load<engine::RuntimeAnimatorController>("Anim/Overlay"));
        auto& overlay = o.AddComponent<ScreenOverlay>();
        overlay.anim = &animator;
        // `seen` is the only thing the lambdas use, so `[&]` captures just the fixture pointer and
        // not the local references, which end with this method.
        overlay.onActivate.AddListener([&] { seen.push_back("activate"); });
        overlay.onDisable.AddListener([&] { seen.push_back("disable"); });
        return overlay;
    }
    // Raises "OnLevelLoaded" as a level load does, with a later listener noting that it ran.
    void RaiseLevelLoaded() { bus->InvokeEvent(Events::OnLevelLoaded); }
    // Call it after `MakeOverlay`: the note shows that the overlay's listener let the event go on
    // only if this listener was added later.
    void ListenAfter() {
        auto& later = Make("Later Listener");
        bus->AddListener(Events::OnLevelLoaded,
                         Action::Of(later, "note", [this] { seen.push_back("later listener"); }));
    }
    Character* Figure() const {
        return game && game->CurrentCharacterMover()
                   ? game->CurrentCharacterMover()->GetComponent<Character>()
                   : nullptr;
    }
    static bool Active(const ScreenOverlay& o) { return o.anim->GetBool("Active"); }

    EventManager* bus = nullptr;
    GameController* game = nullptr;
    Strings seen;
};

TEST_F(ScreenOverlayTest, AKnockDownShowsTheOverlayUntilItEndsAndRaisesOnActivateOnce) {
    WriteLevel(true);
    auto& overlay = MakeOverlay();
    game = &Make("Game").AddComponent<GameController>();
    Tick(3);
    ASSERT_TRUE(game->isLevelLoaded());
    ASSERT_NE(Figure(), nullptr);
    RaiseLevelLoaded();  // a second load of the same level: the figure is not hooked again
    Figure()->Hit();
    EXPECT_TRUE(Active(overlay));
    // A figure hooked twice would give two entries for this one hit.
    EXPECT_EQ(seen, Strings{"activate"});
    Figure()->Hit();  // during the knock-down: ignored by the figure
    // The knock-down lasts 0.5 seconds: ten ticks have to stay below that and thirty have to pass
    // it. A tick of 0.02 seconds would fit, with 0.2 and 0.6.
    Tick(10);
    EXPECT_TRUE(Active(overlay)) << "still knocked down";
    Tick(20);
    EXPECT_FALSE(Active(overlay));
    // A knock-down that runs out clears the bool without raising `onDisable`; only the call to
    // `Disable` further down adds that entry.
    EXPECT_EQ(seen, Strings{"activate"});
    Figure()->Hit();
    EXPECT_EQ(seen, (Strings{"activate", "activate"})) << "one per knock-down";
    overlay.Disable();
    EXPECT_FALSE(Active(overlay));
    EXPECT_EQ(seen, (Strings{"activate", "activate", "disable"}));
}

TEST_F(ScreenOverlayTest, AMissingLinkIsOneWarningAndTheLaterListenersStillRun) {
    struct Case {
        const char* name;
        bool controller, character;
    };
    for (const Case c :
         {Case{"no game controller", false, false}, Case{"a mover without Character", true, false}}) {
        SCOPED_TRACE(c.name);
        WriteLevel(c.character);
        auto& overlay = MakeOverlay();
        if (c.controller) {
            game = &Make("Game").AddComponent<GameController>();
            Tick(3);
            ASSERT_NE(game->CurrentCharacterMover(), nullptr);
        }
        ListenAfter();
        // Starts after the set-up, so the single warning counted below comes from this one raise.
        engine::LogCapture log;
        seen.clear();
        // In the row without a game controller no tick has passed since the overlay was made, so
        // it has to be listening from its creation on.
        RaiseLevelLoaded();
        EXPECT_EQ(seen, Strings{"later listener"});
        ASSERT_EQ(log.Messages(engine::LogLevel::Warning).size(), 1u);
        EXPECT_NE(
            log.Messages(engine::LogLevel::Warning)[0].find(c.controller ? "Character" : "GameController"),
            std::string::npos);
        EXPECT_FALSE(Active(overlay));
        // A fresh world for the next case.
        game = nullptr;
        // The old world is destroyed before the new one is built; assigning directly would have
        // both alive for a moment. The resources are cleared in between because the next case
        // writes a different level under the same name.
        world.reset();
        engine::Resources::Clear();
        world = std::make_unique<engine::World>();
        bus = &engine::GameObject::Create("Bus").AddComponent<EventManager>();
    }
}

// ---- AnimateTextireImage -------------------------------------------------------------------------

TEST(AnimateTextireImageTest, AtStartTheImagesSharedMaterialLosesItsOffset) {
    engine::World world;
    auto shared = std::make_shared<engine::Material>();
    shared->SetTextureOffset("_MainTex", {0.25f, 0.5f});
    auto& a = engine::GameObject::Create("Background");
    auto& image = a.AddComponent<engine::Image>();
    image.material = shared;
    auto& other = engine::GameObject::Create("Other").AddComponent<engine::Image>();
    // This image has no component that resets it, so a cleared offset seen through it can only
    // come by way of the shared material.
    other.material = shared;
    a.AddComponent<AnimateTextireImage>().image = &image;
    engine::LogCapture log;
    engine::GameObject::Create("Empty").AddComponent<AnimateTextireImage>();
    world.Tick(0.02f);
    EXPECT_EQ(shared->GetTextureOffset("_MainTex"), Vector2(0, 0));
    EXPECT_EQ(other.material->GetTextureOffset("_MainTex"), Vector2(0, 0)) << "shared, so reset for both";
    EXPECT_EQ(log.Messages(engine::LogLevel::Warning).size(), 1u) << "the one without an image";
}

}  // namespace
}  // namespace game
