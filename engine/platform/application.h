#pragma once
// Module platform: application facts, screen, data-folder files, vendor stand-ins; builds on scene,
// time, data, math, core.
// Application facts and services: identifier and version (from the project settings), the
// platform, the persistent data folder, opening links, quitting, frame-rate settings, pause and
// focus changes (delivered to behaviours), and a queue that runs callbacks posted from any thread
// on the main thread at the start of the next frame.
#include <functional>
#include <string>
#include <vector>

namespace engine {

enum class RuntimePlatform { LinuxPlayer, WindowsPlayer, OSXPlayer, Android, IPhonePlayer };
enum class NetworkReachability { NotReachable, ReachableViaCarrierDataNetwork, ReachableViaLocalAreaNetwork };

class Application {
  public:
    static std::string identifier();  // ProjectSettings "identifier"
    static std::string version();     // ProjectSettings "version"
    static std::string productName();
    static RuntimePlatform platform();
    static std::string platformName();  // "LinuxPlayer", "Android"...
    static bool IsMobilePlatform();
    static std::string persistentDataPath();  // the user's data folder
    static std::string dataPath();            // the content folder

    // Hands an http or https link to the opener and returns true; anything else is refused with
    // an error line and returns false. Every accepted link is recorded.
    static bool OpenURL(const std::string& url);
    static const std::vector<std::string>& openedURLs();
    // The opener the app uses for accepted links (by default none: links are only recorded).
    static void SetUrlOpener(std::function<void(const std::string&)> opener);
    // An opener that asks the desktop to open the link (xdg-open), without waiting for it.
    static std::function<void(const std::string&)> SystemUrlOpener();

    // Asks the running world to stop after the current frame.
    static void Quit(int exitCode = 0);
    static int exitCode();

    static int targetFrameRate();  // -1: the platform default
    static void setTargetFrameRate(int fps);
    static int vSyncCount();
    static void setVSyncCount(int count);
    static bool runInBackground();
    static void setRunInBackground(bool run);

    static bool IsPaused();
    static bool IsFocused();
    // Called by the window (or tests) when the app is paused or resumed, loses or gains focus:
    // every enabled behaviour on an active object gets OnApplicationPause / OnApplicationFocus.
    static void SetPaused(bool paused);
    static void SetFocused(bool focused);
    // Called once by whatever ends the run: every enabled behaviour on an active object gets
    // OnApplicationQuit.
    static void NotifyQuitting();

    static NetworkReachability internetReachability();
    static void SetInternetReachability(NetworkReachability reachability);
    // For tests: pretend to run on another platform.
    static void SetPlatform(RuntimePlatform platform);

    // Runs `callback` on the main thread at the start of the next frame, in posting order. Safe
    // from any thread; callbacks posted while no world runs are dropped with a warning.
    static void RunOnMainThread(std::function<void()> callback);
    static bool IsMainThread();

    // Back to the defaults (tests).
    static void Reset();
};

}  // namespace engine
