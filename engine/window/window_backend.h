#pragma once
// The app's window mode in one piece: the window, drawing, SDL input into the engine's feed,
// sound through SDL2_mixer, the debug overlay (F3), screenshots. The world must exist first
// (the sound device is handed to its audio system).
#include <filesystem>
#include <memory>

#include "engine/window/debug_overlay.h"
#include "engine/window/gl/gl_renderer.h"
#include "engine/window/sdl_input.h"
#include "engine/window/window.h"
#include "engine/window/window_module.h"

namespace engine {

class WindowBackend {
  public:
    explicit WindowBackend(const WindowBackendOptions& options);
    ~WindowBackend();
    WindowBackend(const WindowBackend&) = delete;
    WindowBackend& operator=(const WindowBackend&) = delete;

    // Takes the window's events: input into the world's feed, the close button as
    // Application::Quit (preferences saved), focus and minimising as the application's focus and
    // pause, resizing into Screen, F3 toggling the overlay.
    void PollEvents();
    // Draws the frame and shows it, with the swap interval Application::vSyncCount asks for.
    void Draw();
    // Writes the last frame drawn as a PNG file.
    void SaveScreenshot(const std::filesystem::path& file) const;

    Window& window() { return window_; }
    GLRenderer& renderer() { return *renderer_; }
    SdlInput& input() { return input_; }
    DebugOverlay& overlay() { return overlay_; }

  private:
    Window window_;
    std::unique_ptr<GLRenderer> renderer_;
    SdlInput input_;
    DebugOverlay overlay_;
    double lastDraw_ = 0;
};

}  // namespace engine
