/*
 * Decides whether a desktop is present and opens the window backend through its library's entry
 * point.
 */
#include "engine/window/window_module.h"

#include <cstdlib>

#include "engine/core/plugin.h"

namespace engine {

namespace {

bool Set(const char* variable) {
    const char* value = std::getenv(variable);
    // A variable set to an empty string counts as unset.
    return value && *value;
}

}  // namespace

bool Window::DisplayAvailable() {
    return Set("DISPLAY") || Set("WAYLAND_DISPLAY");
}

std::unique_ptr<WindowHost> OpenWindowHost(const WindowBackendOptions& options) {
    using Open = WindowHost* (*)(const WindowBackendOptions*);
    // Both the name and the signature must match the exported function, as the cast checks
    // neither.
    const auto open =
        reinterpret_cast<Open>(detail::PluginEntry("libengine_window.so", "stash_open_window_host"));
    return std::unique_ptr<WindowHost>(open(&options));
}

}  // namespace engine
