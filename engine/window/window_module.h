#pragma once
// The window backend lives in a library of its own (libengine_window), opened when the first
// window is: the window, sound and display stacks it links (about ninety shared libraries) cost a
// headless run nothing. Programs that draw without the app (tests, benchmarks) may link it and
// use WindowBackend directly.
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/window/window.h"

namespace engine {

struct WindowBackendOptions {
    WindowOptions window;
    bool sound = true;  // open the sound device (the null backend stays when there is none)
};

// The app's window mode, as WindowBackend offers it.
class WindowHost {
  public:
    virtual ~WindowHost() = default;
    virtual void PollEvents() = 0;
    virtual void Draw() = 0;
    virtual void SaveScreenshot(const std::filesystem::path& file) const = 0;
    // Lines shown over the frame (an empty list clears them).
    virtual void ShowNotice(std::vector<std::string> lines) = 0;
};

// Loads the window library (once) and opens a window. Throws std::runtime_error saying what
// failed: the library missing, or the window itself.
std::unique_ptr<WindowHost> OpenWindowHost(const WindowBackendOptions& options);

}  // namespace engine
