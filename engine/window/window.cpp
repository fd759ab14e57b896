/*
 * Opens an SDL window with its OpenGL context and keeps Screen informed of the size and DPI.
 * Construction runs in a fixed order: hints, SDL video, context attributes, window, context, then
 * the sizes. After that the size getters return what RefreshSize last stored, so a resize shows
 * only once RefreshSize has run again. Swap ends a frame and also applies the sleep setting.
 */
#include "engine/window/window.h"

#include <SDL.h>

#include <stdexcept>

#include "engine/platform/screen.h"
#include "engine/window/sdl_library.h"

namespace engine {

namespace {

// Chosen before SDL's video starts: a real desktop when there is one, else the offscreen driver.
uint32_t PrepareVideo(bool visible) {
    if (!Window::DisplayAvailable()) {
        // Only a visible window needs a desktop; a hidden one goes on with the offscreen driver.
        if (visible) throw std::runtime_error("no display to open a window on (DISPLAY is not set)");
        SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
    }
    // Mouse clicks stay mouse events; fingers are read as fingers (their mouse echo is ignored).
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
    // Without this hint SDL asks X11 window managers to stop compositing while the window is open.
    SDL_SetHint(SDL_HINT_VIDEO_X11_NET_WM_BYPASS_COMPOSITOR, "0");
    return SDL_INIT_VIDEO;
}

}  // namespace

// Members are destroyed in reverse order: the context goes before its window, and both go before
// SDL's video shuts down. Keep the declarations in this order.
struct Window::Impl {
    detail::SdlSubsystem video;
    std::unique_ptr<SDL_Window, void (*)(SDL_Window*)> window{nullptr, SDL_DestroyWindow};
    std::unique_ptr<void, void (*)(SDL_GLContext)> context{nullptr, SDL_GL_DeleteContext};
    int width = 0, height = 0, pixelWidth = 0, pixelHeight = 0;
    // Matches none of the intervals SDL knows (-1, 0, 1), so the first real request differs from
    // it and reaches SDL.
    int interval = -2;
    bool keepAwake = false;

    // PrepareVideo runs while the argument is evaluated, which puts its hints in place before the
    // subsystem starts.
    explicit Impl(bool visible) : video(PrepareVideo(visible)) {}
};

Window::Window(const WindowOptions& options) : impl_(std::make_unique<Impl>(options.visible)) {
    // SDL reads these attributes while it creates the window and the context, so they must be set
    // before both.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    // Frames are drawn offscreen with their own depth buffer; the window only shows them.
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 0);
    uint32_t flags = SDL_WINDOW_OPENGL | SDL_WINDOW_ALLOW_HIGHDPI;
    flags |= options.visible ? SDL_WINDOW_SHOWN : SDL_WINDOW_HIDDEN;
    if (options.resizable) flags |= SDL_WINDOW_RESIZABLE;
    impl_->window.reset(SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED,
                                         SDL_WINDOWPOS_CENTERED, options.width, options.height, flags));
    if (!impl_->window) throw std::runtime_error(std::string("cannot open a window: ") + SDL_GetError());
    impl_->context.reset(SDL_GL_CreateContext(impl_->window.get()));
    // A throw from here on still closes the window, because impl_ is already complete and owns it.
    if (!impl_->context)
        throw std::runtime_error(std::string("cannot make an OpenGL 3.3 core context: ") + SDL_GetError());
    SDL_GL_MakeCurrent(impl_->window.get(), impl_->context.get());
    // When the display reports no DPI, Screen keeps the value it has.
    float dpi = 0;
    if (SDL_GetDisplayDPI(SDL_GetWindowDisplayIndex(impl_->window.get()), &dpi, nullptr, nullptr) == 0 &&
        dpi > 0)
        Screen::SetDpi(dpi);
    RefreshSize();
}

Window::~Window() = default;

void Window::RefreshSize() {
    SDL_GetWindowSize(impl_->window.get(), &impl_->width, &impl_->height);
    SDL_GL_GetDrawableSize(impl_->window.get(), &impl_->pixelWidth, &impl_->pixelHeight);
    // An empty drawable size falls back to the window's own units, one pixel per unit.
    if (impl_->pixelWidth < 1 || impl_->pixelHeight < 1) {
        impl_->pixelWidth = impl_->width;
        impl_->pixelHeight = impl_->height;
    }
    Screen::SetResolution(impl_->pixelWidth, impl_->pixelHeight);
}

int Window::width() const {
    return impl_->width;
}
int Window::height() const {
    return impl_->height;
}
int Window::pixelWidth() const {
    return impl_->pixelWidth;
}
int Window::pixelHeight() const {
    return impl_->pixelHeight;
}

void Window::SetSwapInterval(int interval) {
    // Callers may ask every frame; only a change goes to SDL.
    if (interval == impl_->interval) return;
    impl_->interval = interval;
    SDL_GL_SetSwapInterval(interval);
}

int Window::swapInterval() const {
    return impl_->interval;
}

void Window::Swap() {
    // The desktop's screen saver stands for the device's sleep.
    const bool keepAwake = Screen::sleepTimeout() == SleepTimeout::NeverSleep;
    if (keepAwake != impl_->keepAwake) {
        impl_->keepAwake = keepAwake;
        keepAwake ? SDL_DisableScreenSaver() : SDL_EnableScreenSaver();
    }
    SDL_GL_SwapWindow(impl_->window.get());
}

bool Window::Poll(SDL_Event& event) {
    return SDL_PollEvent(&event) != 0;
}

std::string Window::videoDriver() const {
    const char* name = SDL_GetCurrentVideoDriver();
    // SDL returns null while no video driver is running, and a std::string must not be built from
    // null.
    return name ? name : "";
}

}  // namespace engine
