/*
 * Joins the window, renderer, input, overlay and sound into the app's window mode. PollEvents
 * drains the SDL queue into the input feed and the application's state, and Draw renders and shows
 * one frame. Both rely on the sizes held by the window, which change only when PollEvents meets a
 * size event. At the end, a small host class and a C entry point offer the same backend across the
 * library boundary.
 */
#include "engine/window/window_backend.h"

#include <SDL.h>

#include "engine/audio/audio.h"
#include "engine/core/log.h"
#include "engine/platform/application.h"
#include "engine/prefs/player_prefs.h"
#include "engine/scene/world.h"
#include "engine/render/png_writer.h"
#include "engine/window/sdl_mixer_backend.h"

namespace engine {

WindowBackend::WindowBackend(const WindowBackendOptions& options)
    : window_(options.window), renderer_(std::make_unique<GLRenderer>()) {
    // Input needs both sizes, in window units and in pixels, which differ on high-DPI screens.
    input_.SetSizes(window_.width(), window_.height(), window_.pixelWidth(), window_.pixelHeight());
    Log::Info("Window " + std::to_string(window_.pixelWidth()) + " x " +
              std::to_string(window_.pixelHeight()) + " pixels (" + window_.videoDriver() + ", " +
              renderer_->driver() + ")");
    if (options.sound) {
        // A sound device that fails to open costs only the sound: the audio system keeps the
        // backend it had and the window stays.
        try {
            World::Current().Get<AudioSystem>().SetBackend(std::make_unique<SdlMixerBackend>());
        } catch (const std::runtime_error& e) {
            Log::Warning(std::string("playing without sound: ") + e.what());
        }
    }
}

WindowBackend::~WindowBackend() = default;

void WindowBackend::PollEvents() {
    SDL_Event event;
    IInputFeed& feed = Input::Feed();
    while (window_.Poll(event)) {
        // Key repeats are skipped, or holding F3 would flicker the overlay. The press is still
        // offered to the input below.
        if (event.type == SDL_KEYDOWN && event.key.keysym.sym == SDLK_F3 && !event.key.repeat)
            overlay_.Toggle();
        // Events the input takes end here; the rest are checked for quit and window changes.
        if (input_.Handle(event, feed)) continue;
        if (event.type == SDL_QUIT) {
            PlayerPrefs::Save();
            Application::Quit();
        } else if (event.type == SDL_WINDOWEVENT) {
            switch (event.window.event) {
                case SDL_WINDOWEVENT_SIZE_CHANGED:
                    // The window must read its new size first, since the next call passes on the
                    // stored values.
                    window_.RefreshSize();
                    input_.SetSizes(window_.width(), window_.height(), window_.pixelWidth(),
                                    window_.pixelHeight());
                    break;
                case SDL_WINDOWEVENT_FOCUS_GAINED:
                    Application::SetFocused(true);
                    break;
                case SDL_WINDOWEVENT_FOCUS_LOST:
                    // Keys and fingers held now may be released over another window, so they are
                    // let go here before focus is reported lost.
                    input_.ReleaseAll(feed);
                    Application::SetFocused(false);
                    break;
                case SDL_WINDOWEVENT_MINIMIZED:
                    Application::SetPaused(true);
                    break;
                case SDL_WINDOWEVENT_RESTORED:
                    Application::SetPaused(false);
                    break;
                default:
                    break;
            }
        }
    }
}

void WindowBackend::Draw() {
    // Milliseconds: a counter of 5000000 at a frequency of 1000000 per second gives 5000.0.
    const double now = double(SDL_GetPerformanceCounter()) / double(SDL_GetPerformanceFrequency()) * 1000.0;
    // The first frame has no earlier one to measure from, so the overlay gets its first time on
    // the second Draw.
    if (lastDraw_ > 0) overlay_.Update(now - lastDraw_);
    lastDraw_ = now;
    // Any positive count becomes 1, so a vSyncCount of 2 also waits for a single blank.
    window_.SetSwapInterval(Application::vSyncCount() > 0 ? 1 : 0);
    renderer_->SetOverlay(overlay_.Lines(renderer_->stats()));
    renderer_->Render(window_.pixelWidth(), window_.pixelHeight());
    renderer_->Present(window_.pixelWidth(), window_.pixelHeight());
    window_.Swap();
}

void WindowBackend::SaveScreenshot(const std::filesystem::path& file) const {
    WritePng(file, *renderer_->ReadPixels());
}

namespace {

// What the app holds when it opens a window through the library's entry.
class BackendHost final : public WindowHost {
  public:
    explicit BackendHost(const WindowBackendOptions& options) : backend_(options) {}
    void PollEvents() override { backend_.PollEvents(); }
    void Draw() override { backend_.Draw(); }
    void SaveScreenshot(const std::filesystem::path& file) const override { backend_.SaveScreenshot(file); }
    // Replaces the whole notice, so lines from an earlier call do not pile up.
    void ShowNotice(std::vector<std::string> lines) override { backend_.overlay().notice = std::move(lines); }

  private:
    WindowBackend backend_;
};

}  // namespace

}  // namespace engine

// Looked up by OpenWindowHost; throws as WindowBackend's constructor does.
extern "C" __attribute__((visibility("default"))) engine::WindowHost* stash_open_window_host(
    const engine::WindowBackendOptions* options) {
    // The caller owns the result; OpenWindowHost puts it in a unique_ptr. C linkage keeps the name
    // plain, so it can be found by its string.
    return new engine::BackendHost(*options);
}
