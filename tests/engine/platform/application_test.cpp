/*
 * Checks the Application calls the game uses to reach the platform: posting work to the main
 * thread, opening links, pause and focus, app facts, quitting and haptics. Posted callbacks wait
 * in a queue until a world's frame runs them, so the tests post first and then tick. Most tests
 * share a fixture world and reset Application afterwards; the last one creates and destroys its
 * own worlds while other threads keep posting.
 */
#include "engine/platform/application.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <thread>
#include <vector>

#include "engine/core/log.h"
#include "engine/core/paths.h"
#include "engine/data/project_settings.h"
#include "engine/platform/haptics.h"
#include "tests/support/world_fixture.h"

namespace stash::testing {
namespace {

using engine::Application;
using Strings = std::vector<std::string>;

// Application is reached through static calls, so what one test sets, such as a platform or a link
// opener, would otherwise carry into the next. It is reset while the world still exists.
class ApplicationTest : public WorldTest {
  protected:
    void TearDown() override {
        Application::Reset();
        WorldTest::TearDown();
    }
};

TEST_F(ApplicationTest, CallbacksPostedFromAnotherThreadRunOnTheMainThreadAtTheNextFrameInOrder) {
    std::vector<int> order;
    std::vector<std::thread::id> ranOn;
    std::thread::id poster;
    std::thread worker([&] {
        poster = std::this_thread::get_id();
        for (int i = 0; i < 100; ++i)
            Application::RunOnMainThread([&, i] {
                order.push_back(i);
                ranOn.push_back(std::this_thread::get_id());
            });
    });
    // Joining first means the poster id can be read without a race, and that all 100 callbacks are
    // queued before the frame.
    worker.join();
    EXPECT_TRUE(order.empty()) << "nothing runs before the next frame";
    Tick();
    ASSERT_EQ(order.size(), 100u);
    for (int i = 0; i < 100; ++i) EXPECT_EQ(order[size_t(i)], i);
    // The callbacks must run on the thread that ticks the world, not merely on some thread other
    // than the poster.
    for (const auto& id : ranOn) {
        EXPECT_EQ(id, std::this_thread::get_id());
        EXPECT_NE(id, poster);
    }
    EXPECT_TRUE(Application::IsMainThread());

    // Posted during a frame: the frame after.
    int late = 0;
    // The first tick runs the outer callback, which queues the inner one; late goes from 0 to 1
    // only on the second tick. A callback that posts itself again therefore can't keep a single
    // frame from ending.
    Application::RunOnMainThread([&] { Application::RunOnMainThread([&] { ++late; }); });
    Tick();
    EXPECT_EQ(late, 0);
    Tick();
    EXPECT_EQ(late, 1);
}

TEST_F(ApplicationTest, OnlyWebLinksAreOpenedAndEachIsRecorded) {
    struct Case {
        const char* url;
        bool opened;
    };
    // A link needs a web scheme, in capitals or not, something after the slashes and no spaces. Of
    // the ten cases three are opened.
    const std::vector<Case> cases = {
        {"https://example.com/privacy", true},
        {"http://example.com", true},
        {"HTTPS://EXAMPLE.COM", true},
        {"ftp://example.com", false},
        {"javascript:alert(1)", false},
        {"file:///etc/passwd", false},
        {"", false},
        {"https://", false},
        {"https://a b", false},
        {"market://details?id=x", false},
    };
    Strings handed;
    // The opener replaces the real one, so the test opens no browser and can see exactly what
    // would be handed over.
    Application::SetUrlOpener([&](const std::string& url) { handed.push_back(url); });
    Strings expected;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.url);
        engine::LogCapture log;
        EXPECT_EQ(Application::OpenURL(c.url), c.opened);
        // A refusal is both returned and logged, with one error for each refused link.
        EXPECT_EQ(log.Count(engine::LogLevel::Error), c.opened ? 0u : 1u);
        if (c.opened) expected.push_back(c.url);
    }
    // Links are passed on as written, so the one in capitals has to arrive in capitals.
    EXPECT_EQ(handed, expected);
    EXPECT_EQ(Application::openedURLs(), expected);
}

TEST_F(ApplicationTest, PauseAndFocusReachEnabledBehavioursOnce) {
    // Both callbacks write to one list, so the order between pause and focus calls is checked too.
    struct Listener : engine::Behaviour {
        void OnApplicationPause(bool paused) override {
            calls.push_back(std::string("pause:") + (paused ? "1" : "0"));
        }
        void OnApplicationFocus(bool focused) override {
            calls.push_back(std::string("focus:") + (focused ? "1" : "0"));
        }
        Strings calls;
    };
    auto& on = Make("On").AddComponent<Listener>();
    auto& off = Make("Off").AddComponent<Listener>();
    // Two ways of being silent: this component is disabled itself, while the next is enabled but
    // sits on an inactive object.
    off.setEnabled(false);
    auto& hidden = Make("Hidden").AddComponent<Listener>();
    hidden.gameObject().SetActive(false);

    Application::SetFocused(false);
    Application::SetPaused(true);
    Application::SetPaused(true);  // no change, no call
    Application::SetPaused(false);
    Application::SetFocused(true);
    EXPECT_EQ(on.calls, (Strings{"focus:0", "pause:1", "pause:0", "focus:1"}));
    EXPECT_TRUE(off.calls.empty());
    EXPECT_TRUE(hidden.calls.empty());
}

TEST_F(ApplicationTest, FactsComeFromTheProjectSettingsAndTheDataFolder) {
    TempDir content, data;
    std::ofstream(content.path() / "ProjectSettings.json")
        << R"({"identifier": "com.saltmarsh.stashdash", "productName": "Stash Dash", "version": "1.4.2"})";
    engine::Paths::SetContentDir(content.path());
    engine::Paths::SetDataDir(data.path());
    // The reload makes the settings come from the new content folder; changing the folder alone is
    // not relied on.
    engine::ProjectSettings::Reload();
    EXPECT_EQ(Application::identifier(), "com.saltmarsh.stashdash");
    EXPECT_EQ(Application::version(), "1.4.2");
    EXPECT_EQ(Application::productName(), "Stash Dash");
    EXPECT_EQ(Application::persistentDataPath(), data.path().string());
    EXPECT_EQ(Application::platformName(), "LinuxPlayer");
    EXPECT_FALSE(Application::IsMobilePlatform());
    Application::SetPlatform(engine::RuntimePlatform::Android);
    EXPECT_TRUE(Application::IsMobilePlatform());

    // Both values come back as set: -1 is not clamped to zero.
    Application::setTargetFrameRate(-1);
    Application::setVSyncCount(0);
    EXPECT_EQ(Application::targetFrameRate(), -1);
    EXPECT_EQ(Application::vSyncCount(), 0);
    EXPECT_FALSE(world->quitRequested());
    // Quit only raises a flag on the world, so the test carries on after it.
    Application::Quit();
    EXPECT_TRUE(world->quitRequested());

    // The temporary folder is deleted when the test returns, so the real content folder and its
    // settings are put back for later tests. The checks above are all EXPECT, which lets a failing
    // test still reach this.
    engine::Paths::SetContentDir(STASH_CONTENT_DIR);
    engine::ProjectSettings::Reload();
}

TEST_F(ApplicationTest, HapticRequestsAreRecordedByTheStandIn) {
    // With a null device the requests go to the recorder read below.
    engine::Haptics::SetDevice(nullptr);
    engine::Haptics::Haptic(engine::HapticTypes::HeavyImpact);
    Tick(1, 0.25f);
    engine::Haptics::Haptic(engine::HapticTypes::Success, true);
    auto* recorder = engine::Haptics::recorder();
    ASSERT_NE(recorder, nullptr);
    ASSERT_EQ(recorder->requests().size(), 2u);
    EXPECT_EQ(recorder->requests()[0].type, engine::HapticTypes::HeavyImpact);
    EXPECT_FALSE(recorder->requests()[0].defaultToRegularVibrate);
    EXPECT_EQ(recorder->requests()[1].type, engine::HapticTypes::Success);
    EXPECT_TRUE(recorder->requests()[1].defaultToRegularVibrate);
    // The first request came before the 0.25 second tick, so the second carries time 0.25.
    EXPECT_FLOAT_EQ(float(recorder->requests()[1].time), 0.25f);
    // None is 7 and not 0, so a zeroed haptic type does not mean no haptic.
    EXPECT_EQ(static_cast<int>(engine::HapticTypes::None), 7);
}

// A callback posted as its world was torn down could land in freed memory: posting and teardown
// now exclude each other, and a post with no world is dropped.
TEST(ApplicationPostTest, PostsFromThreadsWhileWorldsComeAndGo) {
    // Uses no fixture because the worlds have to come and go inside the test.
    engine::LogCapture quiet;
    std::atomic<bool> stop{false};
    std::atomic<int> ran{0};
    std::vector<std::thread> posters;
    for (int t = 0; t < 4; ++t)
        posters.emplace_back([&] {
            while (!stop)
                Application::RunOnMainThread(
                    [&ran, payload = std::vector<int>(16, 1)] { ran += payload[0]; });
        });
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    // Runs at least 200 worlds, and goes on for up to 10 seconds only while no callback has run,
    // so a slow machine does not fail the last check. Each world is destroyed at the end of its
    // pass with the posters still busy.
    for (int i = 0; i < 200 || (ran == 0 && std::chrono::steady_clock::now() < until); ++i) {
        engine::World world;
        world.Tick(0.01f);
        world.Tick(0.01f);
    }
    stop = true;
    // The posters refer to stop and ran, so they must finish before those locals go.
    for (auto& t : posters) t.join();
    EXPECT_GT(ran.load(), 0);
}

}  // namespace
}  // namespace stash::testing
