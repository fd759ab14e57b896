/*
 * Keeps the application-wide settings and status in one static State and passes application events
 * on to the running scene. SetPaused and SetFocused store a change and then call the active
 * behaviours, while Quit and RunOnMainThread go through the current World. OpenURL filters and
 * records links before handing them to whichever opener SetUrlOpener installed. State has no lock
 * of its own.
 */
#include "engine/platform/application.h"

#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <cctype>
#include <thread>

#include "engine/core/log.h"
#include "engine/core/paths.h"
#include "engine/data/project_settings.h"
#include "engine/scene/game_object.h"
#include "engine/scene/world.h"

// POSIX leaves this declaration to the program. It is handed to posix_spawnp so that the child
// gets this process's environment.
extern char** environ;

namespace engine {

namespace {

struct State {
    std::vector<std::string> openedURLs;
    std::function<void(const std::string&)> opener;
    int exitCode = 0;
    int targetFrameRate = -1;
    int vSyncCount = 0;
    bool runInBackground = false;
    bool paused = false;
    bool focused = true;
    NetworkReachability reachability = NetworkReachability::ReachableViaLocalAreaNetwork;
    RuntimePlatform platform = RuntimePlatform::LinuxPlayer;
};

// Built on first use, so it is ready even for a call made during another file's static
// initialisation.
State& S() {
    static State state;
    return state;
}

// The thread that loaded the engine runs the game.
const std::thread::id kMainThread = std::this_thread::get_id();

template <class F>
void ForEachBehaviour(const char* what, F&& f) {
    // The list is gathered before the first callback runs, so each behaviour is tested again just
    // before its turn; one that an earlier callback disabled is skipped.
    for (Behaviour* b : FindObjectsOfType<Behaviour>()) {
        Ref<Behaviour> ref(b);
        if (!ref || !b->IsActiveAndEnabled()) continue;
        World::Guard(b, what, [&] { f(*b); });
    }
}

bool HasScheme(const std::string& url, std::string_view scheme) {
    if (url.size() <= scheme.size() + 3) return false;
    for (size_t i = 0; i < scheme.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(url[i])) != scheme[i]) return false;
    return url.compare(scheme.size(), 3, "://") == 0;
}

}  // namespace

std::string Application::identifier() {
    return ProjectSettings::Get().identifier;
}
std::string Application::version() {
    return ProjectSettings::Get().version;
}
std::string Application::productName() {
    return ProjectSettings::Get().productName;
}
RuntimePlatform Application::platform() {
    return S().platform;
}

std::string Application::platformName() {
    switch (S().platform) {
        case RuntimePlatform::LinuxPlayer:
            return "LinuxPlayer";
        case RuntimePlatform::WindowsPlayer:
            return "WindowsPlayer";
        case RuntimePlatform::OSXPlayer:
            return "OSXPlayer";
        case RuntimePlatform::Android:
            return "Android";
        case RuntimePlatform::IPhonePlayer:
            return "IPhonePlayer";
    }
    return "LinuxPlayer";
}

bool Application::IsMobilePlatform() {
    return S().platform == RuntimePlatform::Android || S().platform == RuntimePlatform::IPhonePlayer;
}

std::string Application::persistentDataPath() {
    return Paths::DataDir().string();
}
std::string Application::dataPath() {
    return Paths::ContentDir().string();
}

bool Application::OpenURL(const std::string& url) {
    const bool web = HasScheme(url, "http") || HasScheme(url, "https");
    const bool clean = url.find_first_of(" \t\r\n\"'`") == std::string::npos;
    if (!web || !clean) {
        Log::Error("OpenURL: refused \"" + url + "\": only http and https links are opened");
        return false;
    }
    // Recorded even when no opener is set. The result true means the link was accepted, not that a
    // browser showed it.
    S().openedURLs.push_back(url);
    if (S().opener) S().opener(url);
    return true;
}

const std::vector<std::string>& Application::openedURLs() {
    return S().openedURLs;
}
void Application::SetUrlOpener(std::function<void(const std::string&)> opener) {
    S().opener = std::move(opener);
}

std::function<void(const std::string&)> Application::SystemUrlOpener() {
    return [](const std::string& url) {
        std::string program = "xdg-open";
        // The URL is one argument of its own and no shell parses it. The list has to end with a
        // null pointer; the cast is needed because the spawn interface takes char*, though it
        // leaves the strings unchanged.
        std::vector<char*> argv{program.data(), const_cast<char*>(url.c_str()), nullptr};
        pid_t pid = 0;
        // Returns an error number directly instead of setting errno; 0 means the child was
        // started.
        if (posix_spawnp(&pid, program.c_str(), nullptr, nullptr, argv.data(), environ) != 0) {
            Log::Error("OpenURL: could not start xdg-open");
            return;
        }
        // Reap it in the background so no zombie is left behind.
        std::thread([pid] {
            int status = 0;
            // Blocks until the child exits, hence the separate thread. It outlives this call, so
            // it holds `pid` by value.
            waitpid(pid, &status, 0);
        }).detach();
    };
}

void Application::Quit(int exitCode) {
    S().exitCode = exitCode;
    // The exit code is kept even with no world to stop; a later Quit overwrites it.
    if (World* w = World::TryCurrent()) w->RequestQuit();
}
int Application::exitCode() {
    return S().exitCode;
}

int Application::targetFrameRate() {
    return S().targetFrameRate;
}
void Application::setTargetFrameRate(int fps) {
    // Zero and negative rates are all stored as -1; 60 stays 60.
    S().targetFrameRate = fps <= 0 ? -1 : fps;
}
int Application::vSyncCount() {
    return S().vSyncCount;
}
void Application::setVSyncCount(int count) {
    // Out-of-range counts are pulled to the nearest end: 7 becomes 4, -1 becomes 0.
    S().vSyncCount = std::clamp(count, 0, 4);
}
bool Application::runInBackground() {
    return S().runInBackground;
}
void Application::setRunInBackground(bool run) {
    S().runInBackground = run;
}

bool Application::IsPaused() {
    return S().paused;
}
bool Application::IsFocused() {
    return S().focused;
}

void Application::SetPaused(bool paused) {
    if (S().paused == paused) return;
    // Stored before the callbacks, so a behaviour that asks IsPaused sees the new value, and a
    // nested SetPaused with the same value returns at once.
    S().paused = paused;
    ForEachBehaviour("OnApplicationPause", [paused](Behaviour& b) { b.OnApplicationPause(paused); });
}

void Application::SetFocused(bool focused) {
    if (S().focused == focused) return;
    // Stored first for the same reason as in SetPaused.
    S().focused = focused;
    ForEachBehaviour("OnApplicationFocus", [focused](Behaviour& b) { b.OnApplicationFocus(focused); });
}

void Application::NotifyQuitting() {
    ForEachBehaviour("OnApplicationQuit", [](Behaviour& b) { b.OnApplicationQuit(); });
}

NetworkReachability Application::internetReachability() {
    return S().reachability;
}
void Application::SetInternetReachability(NetworkReachability r) {
    S().reachability = r;
}
void Application::SetPlatform(RuntimePlatform platform) {
    S().platform = platform;
}

void Application::RunOnMainThread(std::function<void()> callback) {
    // The callback is moved into the call, so it cannot be tried again when no world takes it.
    if (!World::PostToCurrent(std::move(callback)))
        Log::Warning("RunOnMainThread: no world is running; the callback is dropped");
}

bool Application::IsMainThread() {
    return std::this_thread::get_id() == kMainThread;
}

void Application::Reset() {
    // Also drops the URL opener and the recorded links, and tells no behaviour that pause or focus
    // went back to the default.
    S() = State{};
}

}  // namespace engine
