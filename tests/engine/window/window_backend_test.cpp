// The window mode as the app runs it: the window's own events reach the application, the
// overlay toggles with F3, the frame drawn is what a screenshot writes.
#include "engine/window/window_backend.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include "engine/platform/application.h"
#include "engine/prefs/player_prefs.h"
#include "tests/engine/window/drawing_support.h"

namespace stash::testing {
namespace {

// Runs the whole backend on a hidden window without sound. Tests push events into SDL's own queue,
// and PollEvents takes them from there as it would in the app.
class WindowBackendTest : public WorldTest {
  protected:
    void SetUp() override {
        if (!VirtualDisplay::Ensure()) GTEST_SKIP() << "no display, and no Xvfb to start one";
        WorldTest::SetUp();
        engine::Application::Reset();
        // Kept in the test's temporary directory, so that saving on quit writes there.
        engine::PlayerPrefs::Open(data.path() / "prefs.json");
        engine::WindowBackendOptions options;
        options.window.visible = false;
        options.window.width = 160;
        options.window.height = 240;
        options.sound = false;
        backend = std::make_unique<engine::WindowBackend>(options);
    }
    void TearDown() override {
        // The backend goes first, while the world it was made in still exists.
        backend.reset();
        WorldTest::TearDown();
        engine::Application::Reset();
        engine::Screen::Reset();
    }
    // SDL copies the event into its queue, so a test may change its own copy and push it again.
    static void Push(SDL_Event event) { SDL_PushEvent(&event); }
    static SDL_Event WindowEvent(Uint8 what) {
        SDL_Event e{};
        e.type = SDL_WINDOWEVENT;
        e.window.event = what;
        return e;
    }

    TempDir data;
    std::unique_ptr<engine::WindowBackend> backend;
};

TEST_F(WindowBackendTest, TheScreenIsTheWindowsPixels) {
    EXPECT_EQ(engine::Screen::width(), backend->window().pixelWidth());
    EXPECT_EQ(engine::Screen::height(), backend->window().pixelHeight());
    EXPECT_EQ(engine::Screen::width(), 160);
}

TEST_F(WindowBackendTest, F3TogglesTheOverlayAndKeysStillReachTheGame) {
    SDL_Event key{};
    key.type = SDL_KEYDOWN;
    key.key.keysym.sym = SDLK_F3;
    Push(key);
    // The overlay reacts during the poll, while the game's key state needs the tick that follows.
    backend->PollEvents();
    Tick();
    EXPECT_TRUE(backend->overlay().visible);
    EXPECT_TRUE(engine::Input::GetKeyDown(engine::KeyCode::F3));
    backend->Draw();
    EXPECT_FALSE(backend->overlay().Lines(backend->renderer().stats()).empty());
    // The key must come up before it goes down again. The second press then toggles the overlay
    // back off.
    key.type = SDL_KEYUP;
    Push(key);
    key.type = SDL_KEYDOWN;
    Push(key);
    backend->PollEvents();
    EXPECT_FALSE(backend->overlay().visible);
}

TEST_F(WindowBackendTest, FocusAndMinimisingReachTheApplication) {
    Push(WindowEvent(SDL_WINDOWEVENT_FOCUS_LOST));
    backend->PollEvents();
    EXPECT_FALSE(engine::Application::IsFocused());
    Push(WindowEvent(SDL_WINDOWEVENT_FOCUS_GAINED));
    // Queued together with the regained focus and handled in one poll: focus and pause are
    // separate states, so the application ends up focused and paused at once.
    Push(WindowEvent(SDL_WINDOWEVENT_MINIMIZED));
    backend->PollEvents();
    EXPECT_TRUE(engine::Application::IsFocused());
    EXPECT_TRUE(engine::Application::IsPaused());
    Push(WindowEvent(SDL_WINDOWEVENT_RESTORED));
    backend->PollEvents();
    EXPECT_FALSE(engine::Application::IsPaused());
}

TEST_F(WindowBackendTest, TheCloseButtonQuitsWithThePreferencesSaved) {
    // Leaves a change that is not yet saved, so the checks below can tell whether quitting wrote
    // it.
    engine::PlayerPrefs::SetInt("Coins", 42);
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    Push(quit);
    backend->PollEvents();
    EXPECT_TRUE(world->quitRequested());
    // Polling the quit event is enough to save; the test itself never asks for it.
    EXPECT_FALSE(engine::PlayerPrefs::IsDirty());
    EXPECT_TRUE(std::filesystem::exists(engine::PlayerPrefs::FilePath()));
}

TEST_F(WindowBackendTest, AScreenshotWritesTheLastFrameDrawn) {
    auto& camera = Make("Camera").AddComponent<engine::Camera>();
    camera.clearFlags = engine::CameraClearFlags::SolidColor;
    camera.backgroundColor = Color(0.2f, 0.6f, 0.4f, 1);
    Tick();
    // A frame has to be drawn before the screenshot, which writes that frame and does not take a
    // new one.
    backend->Draw();
    const auto file = data.path() / "shot.png";
    backend->SaveScreenshot(file);
    const auto shot = engine::Texture::LoadFromFile(file);
    EXPECT_EQ(shot->width(), 160);
    EXPECT_EQ(shot->height(), 240);
    // The middle of the 160 x 240 image, where the camera's plain background is all there is to
    // see.
    EXPECT_TRUE(Near(shot->GetPixel(80, 120), Color(0.2f, 0.6f, 0.4f, 1)));
}

}  // namespace
}  // namespace stash::testing
