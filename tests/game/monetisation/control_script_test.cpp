/*
 * Tests a control panel that picks an advert kind and a provider from two drop-downs, shows the
 * chosen kind and loads scenes by index. The fixture puts two always-ready interstitial providers
 * under an adverts controller, waits until that is ready and only then opens the panel. The tests
 * change the drop-downs without raising their events, then tick or call the panel directly, and
 * read the result from the providers' enabled flags and counters.
 */
#include "game/monetisation/control_script.h"

#include <gtest/gtest.h>

#include "engine/core/log.h"
#include "engine/time/time.h"
#include "tests/game/monetisation/adverts_fixture.h"

namespace stash::testing {
namespace {

using game::ControlScript;

// A provider always ready for interstitials that counts its shows and its enable changes.
class CountingProvider : public game::AdsProvider {
  public:
    int shows = 0;
    int enableChanges = 0;
    bool IsAdReady(AdKind kind) override { return kind == AdKind::interstitial; }
    void ShowAd(AdKind, Callback callback) override {
        ++shows;
        Answer(callback, true);
    }
    // Enabling and disabling share one counter, so a provider switched off and on again within a
    // frame still shows up as two changes.
    void OnEnable() override { ++enableChanges; }
    void OnDisable() override { ++enableChanges; }
};

class ControlScriptTest : public AdvertTest {
  public:
    void SetUp() override {
        AdvertTest::SetUp();
        engine::GameObject& root = Make("AdsController");
        // Stays inactive until the provider list is filled, so that the controller does not start
        // with an empty one.
        root.SetActive(false);
        for (const char* name : {"First", "Second"}) {
            engine::GameObject& child = Make(name);
            child.transform().SetParent(&root.transform());
            auto& p = child.AddComponent<CountingProvider>();
            p.chance = 100;
            p.onOdd = p.onEven = true;
            counting.push_back(&p);
        }
        controller = &root.AddComponent<game::AdsController>();
        controller->providers = {counting[0], counting[1]};
        root.SetActive(true);
        ASSERT_TRUE(TickUntil([&] { return controller->IsReady(); }));

        panel = &Make("Panel");
        engine::GameObject& kinds = Make("AdType");
        engine::GameObject& choice = Make("AdsProvider");
        engine::GameObject& label = Make("lblReady");
        // The panel gets its drop-downs and label while inactive, so they are in place when it
        // opens.
        panel->SetActive(false);
        script = &panel->AddComponent<ControlScript>();
        script->adType = &kinds.AddComponent<engine::Dropdown>();
        script->adsProvider = &choice.AddComponent<engine::Dropdown>();
        script->lblReady = &label.AddComponent<engine::Text>();
        // Time is stopped before the panel opens so that the first test can see that opening it
        // sets the scale back to 1.
        engine::Time::setTimeScale(0);
        panel->SetActive(true);
        Tick();
    }
    void TearDown() override {
        EndController();
        AdvertTest::TearDown();
    }
    int EnableChanges() const { return counting[0]->enableChanges + counting[1]->enableChanges; }

    std::vector<CountingProvider*> counting;
    engine::GameObject* panel = nullptr;
    ControlScript* script = nullptr;
};

TEST_F(ControlScriptTest, FillsTheDropDownsAndStartsAtAll) {
    EXPECT_EQ(engine::Time::timeScale(), 1.0f);
    ASSERT_EQ(script->adType->options.size(), 4u);
    EXPECT_EQ(script->adType->options[1].text, "interstitial");
    // Two providers and the closing "All" entry make three, which puts "All" at index 2.
    ASSERT_EQ(script->adsProvider->options.size(), 3u);
    EXPECT_EQ(script->adsProvider->options[0].text, "First");
    EXPECT_EQ(script->adsProvider->options[2].text, "All");
    EXPECT_EQ(script->adsProvider->value(), 2);
    EXPECT_TRUE(counting[0]->enabled());
    EXPECT_TRUE(counting[1]->enabled());
    // No change event is raised, so the label can only follow because the panel reads the
    // drop-down in its frame update.
    script->adType->SetValueWithoutNotify(1);
    Tick();
    EXPECT_EQ(script->lblReady->text(), "Ready");
    script->adType->SetValueWithoutNotify(0);
    Tick();
    EXPECT_EQ(script->lblReady->text(), "Not ready");
}

TEST_F(ControlScriptTest, OneChosenProviderAloneServesAndIsKeptSo) {
    script->adType->SetValueWithoutNotify(1);
    script->adsProvider->SetValueWithoutNotify(1);
    // Called by hand because the value was set without notifying the panel.
    script->AdsProviderSelected();
    EXPECT_FALSE(counting[0]->enabled());
    EXPECT_TRUE(counting[1]->enabled());
    // Four shows in a row, since a single one could reach the second provider merely by its turn.
    for (int i = 0; i < 4; ++i) {
        script->ShowAd();
        Tick();
    }
    EXPECT_EQ(counting[0]->shows, 0);
    EXPECT_EQ(counting[1]->shows, 4);

    counting[0]->setEnabled(true);
    Tick();
    EXPECT_FALSE(counting[0]->enabled()) << "set back within a frame";

    const int before = EnableChanges();
    Tick(10);
    EXPECT_EQ(EnableChanges(), before) << "quiet frames change no flag";
}

TEST_F(ControlScriptTest, LeavingPutsBackTheFlagsItFound) {
    // Unlike the previous test, nothing calls the panel here; the frame alone must apply the
    // choice.
    script->adsProvider->SetValueWithoutNotify(0);
    Tick();
    EXPECT_FALSE(counting[1]->enabled());
    // Destroys at once, so the flags have to be restored during the destruction itself, with no
    // later frame to do it.
    engine::DestroyImmediate(*panel);
    EXPECT_TRUE(counting[0]->enabled());
    EXPECT_TRUE(counting[1]->enabled());
}

TEST_F(ControlScriptTest, ASceneIndexOutsideTheListLoadsNothing) {
    for (int index : {-1, 99}) {
        engine::LogCapture log;
        script->LoadScene(index);
        EXPECT_TRUE(
            log.Contains(engine::LogLevel::Error, "no scene has build index " + std::to_string(index)));
        EXPECT_FALSE(engine::SceneManager::IsLoadPending());
    }
    const auto scenes = engine::SceneManager::BuildScenes();
    ASSERT_GE(scenes.size(), 2u);
    EXPECT_EQ(scenes[0], "mission");
    // Only the request is checked: no frame runs afterwards.
    script->LoadScene(1);
    EXPECT_TRUE(engine::SceneManager::IsLoadPending()) << "the project's second scene, by its index";
}

}  // namespace
}  // namespace stash::testing
