/*
 * Checks the small UI panels by recording what they call and when: animator-driven markers, a fade
 * logger, the tutorial's start and finish events, and a blocker that reports whether a finger
 * holds a UI element. Listeners append to lists as they run, so the tests compare the order of
 * callback, flag, stored value and log line and not just the end state. The tutorial cases depend
 * on stored preferences, which outlive a world and are therefore cleared around each test. The
 * blocker is sampled twice a frame, late in the frame and after it.
 */
#include "game/core/simple_panels.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "engine/anim/animator.h"
#include "engine/anim/animator_controller.h"
#include "engine/core/log.h"
#include "engine/data/resources.h"
#include "engine/prefs/player_prefs.h"
#include "game/core/blocker.h"
#include "game/core/event_manager.h"
#include "game/core/events.h"
#include "game/core/prefs_keys.h"
#include "tests/engine/ui/ui_support.h"
#include "tests/support/world_fixture.h"

namespace game {
namespace {

using Strings = std::vector<std::string>;

// ---- LivePanel and FadePanel ---------------------------------------------------------------------

class LivePanelTest : public stash::testing::ContentFolderTest {
  public:
    // Builds a marker whose controller has the Active parameter but just one state and no
    // transitions. The tests therefore read the parameter itself, and no animation has to play.
    LivePanel& MakePanel() {
        WriteResourceFile("Anim/Marker.json", R"({"type": "AnimatorController",
            "parameters": [{"name": "Active", "type": "Bool"}],
            "clips": [{"name": "Dark", "length": 1, "loop": true}],
            "layers": [{"name": "Base Layer", "defaultState": "Dark", "states": [{"name": "Dark", "clip": "Dark"}]}]})");
        auto& o = Make("Marker");
        auto& animator = o.AddComponent<engine::Animator>();
        animator.setRuntimeAnimatorController(
            engine::Resources::Load<engine::RuntimeAnimatorController>("Anim/Marker"));
        auto& panel = o.AddComponent<LivePanel>();
        panel.anim = &animator;
        // Each callback notes the flag as it finds it: the callback runs first.
        panel.onActivate.AddListener([&] { seen.push_back(std::string("on, was ") + Flag(panel)); });
        panel.onDisactivate.AddListener([&] { seen.push_back(std::string("off, was ") + Flag(panel)); });
        return panel;
    }
    static const char* Flag(const LivePanel& p) { return p.anim->GetBool("Active") ? "lit" : "dark"; }
    Strings seen;
};

TEST_F(LivePanelTest, CallbacksRunBeforeTheFlagAndADarkMarkerStillHearsItsDisactivation) {
    auto& panel = MakePanel();
    panel.SetActive(false);
    panel.SetActive(true);
    panel.Activate();
    panel.Disactivate();
    // Traced from a dark marker: each call runs its callback first, so the text shows the flag
    // left by the call before. Repeated calls are not dropped, as "off, was dark" and "on, was
    // lit" show.
    EXPECT_EQ(seen, (Strings{"off, was dark", "on, was dark", "on, was lit", "off, was lit"}));
    EXPECT_STREQ(Flag(panel), "dark");
}

TEST_F(LivePanelTest, WithoutAnAnimatorTheCallbacksStillRunAndOneLineSaysWhy) {
    engine::LogCapture log;
    auto& panel = Make("Marker").AddComponent<LivePanel>();
    int calls = 0;
    panel.onActivate.AddListener([&] { ++calls; });
    panel.Activate();
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(log.Messages(engine::LogLevel::Error).size(), 1u);
}

TEST_F(LivePanelTest, TheFadePanelLogsEachMomentOnTheErrorLogBeforeItsCallback) {
    engine::LogCapture log;
    auto& fade = Make("Blink").AddComponent<FadePanel>();
    Strings order;
    // Counts the captured lines at the moment of the callback. "in after 1" means that the panel
    // had already logged its own line when the listener ran.
    fade.onFadeIn.AddListener([&] { order.push_back("in after " + std::to_string(log.Lines().size())); });
    fade.onFadeOut.AddListener([&] { order.push_back("out after " + std::to_string(log.Lines().size())); });
    fade.OnFadeIn();
    fade.OnFadeOut();
    EXPECT_EQ(log.Messages(engine::LogLevel::Error), (Strings{"Fade in", "Fade out"}));
    EXPECT_EQ(order, (Strings{"in after 1", "out after 2"}));
}

// ---- TutorialPanel -------------------------------------------------------------------------------

class TutorialPanelTest : public stash::testing::WorldTest {
  public:
    void SetUp() override {
        WorldTest::SetUp();
        engine::PlayerPrefs::DeleteAll();
    }
    void TearDown() override {
        engine::PlayerPrefs::DeleteAll();
        WorldTest::TearDown();
    }
    // The listeners must be on the bus, and showAlways set, before the tick, because the panel
    // raises its event when it starts there.
    TutorialPanel& Start(bool showAlways) {
        auto& bus = Make("Bus").AddComponent<EventManager>();
        for (const char* e : {Events::OnTutorialStart, Events::OnTutorialFinish})
            bus.AddListener(e,
                            Action::Of(bus, std::string("record ") + e, [this, e] { raised.push_back(e); }));
        auto& panel = Make("Tutorial").AddComponent<TutorialPanel>();
        panel.showAlways = showAlways;
        Tick();
        return panel;
    }
    Strings raised;
};

TEST_F(TutorialPanelTest, TheStoredFlagAndShowAlwaysDecideWhatTheStartRaises) {
    struct Case {
        std::optional<int> stored;
        bool showAlways;
        const char* raised;
    };
    // Only a stored 1 counts as shown; 0, 2 and a missing value all start the tutorial. With
    // showAlways even the stored 1 is ignored.
    const Case cases[] = {
        {std::nullopt, false, Events::OnTutorialStart},
        {1, false, Events::OnTutorialFinish},
        {2, false, Events::OnTutorialStart},
        {0, false, Events::OnTutorialStart},
        {std::nullopt, true, Events::OnTutorialStart},
        {1, true, Events::OnTutorialStart},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.stored.value_or(-1)) + (c.showAlways ? ", always" : ""));
        // Destroys the old world before making the next, so the two never exist together. The list
        // is cleared after that, so nothing raised while the old world goes can count towards the
        // new case.
        world.reset();
        world = std::make_unique<engine::World>();
        raised.clear();
        engine::PlayerPrefs::DeleteAll();
        if (c.stored) engine::PlayerPrefs::SetInt(PrefsKeys::TutorialWasShown, *c.stored);
        Start(c.showAlways);
        EXPECT_EQ(raised, Strings{c.raised});
    }
}

TEST_F(TutorialPanelTest, ActivateContinueInvokesThenStoresAndContinueFinishes) {
    auto& panel = Start(false);
    std::vector<int> storedWhenInvoked;
    panel.onShowOnce.AddListener(
        [&] { storedWhenInvoked.push_back(engine::PlayerPrefs::GetInt(PrefsKeys::TutorialWasShown, -1)); });
    panel.ActivateContinue();
    EXPECT_EQ(storedWhenInvoked, std::vector<int>{-1});
    EXPECT_EQ(engine::PlayerPrefs::GetInt(PrefsKeys::TutorialWasShown, -1), 1);
    EXPECT_EQ(raised, Strings{Events::OnTutorialStart}) << "storing raises nothing";
    panel.Continue();
    EXPECT_EQ(raised, (Strings{Events::OnTutorialStart, Events::OnTutorialFinish}));
}

// ---- UIBlocker -----------------------------------------------------------------------------------

// Notes the blocker's state after every update of each frame.
class BlockProbe : public engine::Behaviour {
  public:
    engine::Ref<UIBlocker> blocker;
    std::string seen;
    std::function<void()> duringUpdate;
    void Update() override {
        // Runs the action once, inside the frame's update phase, then drops it so that later
        // frames are unaffected.
        if (duringUpdate) duringUpdate();
        duringUpdate = {};
    }
    // LateUpdate comes after the Update calls of the frame, so this sees the state that other
    // behaviours would meet late in the same frame.
    void LateUpdate() override { seen += blocker->blocked() ? 'B' : '-'; }
};

class UIBlockerTest : public stash::testing::UITest {
  public:
    void SetUp() override {
        UITest::SetUp();
        auto& canvas = MakeCanvas();
        blocker = &MakeImage("Button", canvas.rectTransform(), {100, 100}, {300, 300})
                       .gameObject()
                       .AddComponent<UIBlocker>();
        probe = &Make("Probe").AddComponent<BlockProbe>();
        probe->blocker = blocker;
        Tick();
    }
    // Per frame: what the probe saw late in the frame, then the state after the frame.
    std::string Frame(const std::function<void()>& feed = {}) {
        // Input is fed before the tick, so the frame being sampled already sees it. A result of
        // "B-" means blocked during the frame and free once it ended.
        if (feed) feed();
        probe->seen.clear();
        Tick();
        return probe->seen + (blocker->blocked() ? 'B' : '-');
    }
    UIBlocker* blocker = nullptr;
    BlockProbe* probe = nullptr;
};

TEST_F(UIBlockerTest, APressBlocksUntilTheEndOfTheFrameInWhichTheFingerLifts) {
    auto& feed = engine::Input::Feed();
    EXPECT_EQ(Frame(), "--");
    EXPECT_EQ(Frame([&] { feed.BeginTouch(0, {200, 200}); }), "BB");
    EXPECT_EQ(Frame(), "BB");
    // The block has to last through the frame of the release, so that code running late in it
    // still treats the touch as belonging to the UI.
    EXPECT_EQ(Frame([&] { feed.EndTouch(0); }), "B-");
    EXPECT_EQ(Frame(), "--");
    // A press elsewhere blocks nothing.
    EXPECT_EQ(Frame([&] { feed.BeginTouch(0, {500, 500}); }), "--");
    EXPECT_EQ(Frame([&] { feed.EndTouch(0); }), "--");
}

TEST_F(UIBlockerTest, PressAndReleaseInOneFrameBlockToThatFramesEnd) {
    // With no finger on the screen the blocker releases itself, as the next test shows, and that
    // would hide the behaviour checked here.
    engine::Input::Feed().BeginTouch(1, {800, 800});  // another finger stays down
    Tick();
    engine::PointerEventData e;
    EXPECT_EQ(Frame([&] {
                  probe->duringUpdate = [&] {
                      blocker->OnPointerDown(e);
                      blocker->OnPointerUp(e);
                  };
              }),
              "B-");
}

TEST_F(UIBlockerTest, NoFingerOnTheScreenOrDisablingUnblocks) {
    engine::PointerEventData e;
    // Calls the handler directly without feeding a touch, which leaves a blocker that believes in
    // a press while the input has no finger down.
    blocker->OnPointerDown(e);
    EXPECT_TRUE(blocker->blocked());
    EXPECT_EQ(Frame(), "--") << "no finger touches the screen";

    engine::Input::Feed().BeginTouch(0, {200, 200});
    EXPECT_EQ(Frame(), "BB");
    blocker->setEnabled(false);
    EXPECT_FALSE(blocker->blocked());
    blocker->setEnabled(true);
    // Disabling forgets the press, and enabling again does not restore it from the finger still
    // held: blocking needs a new press.
    EXPECT_EQ(Frame(), "--") << "the held finger pressed before it was disabled";
}

TEST_F(UIBlockerTest, AHeldMouseButtonIsTheWindowsFirstFingerAndBlocks) {
    // The window feeds the left button as finger 0: press, drag and release.
    auto& feed = engine::Input::Feed();
    EXPECT_EQ(Frame([&] { feed.BeginTouch(0, {150, 150}); }), "BB");
    // The block follows the finger that pressed and not its position, so moving off the element
    // doesn't end it.
    EXPECT_EQ(Frame([&] { feed.MoveTouch(0, {700, 700}); }), "BB") << "dragged off the element, still held";
    EXPECT_EQ(Frame([&] { feed.EndTouch(0); }), "B-");
}

}  // namespace
}  // namespace game
