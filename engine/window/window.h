#pragma once
// Module window: the app's window, drawing, sound device and input; builds on ui, render, audio, prefs.
// The game's window: SDL2 with an OpenGL 3.3 core context (functions loaded through libepoxy),
// resizable and high-DPI aware; its drawable size in pixels is what Screen reports.
#include <memory>
#include <string>

union SDL_Event;

namespace engine {

struct WindowOptions {
    std::string title = "Stash Dash";
    int width = 540;  // in the desktop's units; pixels may be more on high-DPI screens
    int height = 960;
    bool visible = true;  // false for screenshots and benchmarks
    bool resizable = true;
};

class Window {
  public:
    // Whether there is a desktop to open windows on (an X11 or Wayland display).
    static bool DisplayAvailable();

    // Opens the window and makes its context current; Screen takes its pixel size. Without a
    // display a hidden window is still possible through SDL's offscreen driver (screenshots,
    // benchmarks). Throws std::runtime_error saying what failed.
    explicit Window(const WindowOptions& options);
    ~Window();
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    int width() const;
    int height() const;
    int pixelWidth() const;
    int pixelHeight() const;
    // Reads the size again (after a resize event) and hands it to Screen.
    void RefreshSize();

    // 0 shows frames at once, 1 waits for the vertical blank.
    void SetSwapInterval(int interval);
    int swapInterval() const;
    void Swap();

    // The next pending event; false when there is none.
    bool Poll(SDL_Event& event);

    // "x11", "wayland", "offscreen"...
    std::string videoDriver() const;

  private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace engine
