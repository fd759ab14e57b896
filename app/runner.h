#pragma once
// The game's start-up and frame loop, shared by the stashdash executable and the end-to-end tests.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

namespace stash {

struct RunOptions {
    std::string scene = "mission";
    bool headless = true;
    std::optional<int64_t> frames;  // stop after this many frames
    std::optional<double> seconds;  // stop after this much game time
    std::optional<uint32_t> seed;
    std::filesystem::path dataDir;     // empty: the user's data folder
    std::filesystem::path contentDir;  // empty: found next to the executable
    // The advert config; empty: settings/ads.json of the content folder when there is one. A file
    // named here must exist.
    std::filesystem::path adsConfig;
    // The analytics config (consent and the services' keys); empty: settings/analytics.json of
    // the content folder when there is one. A file named here must exist.
    std::filesystem::path analyticsConfig;
    // The store stand-in's script; empty: settings/store.json of the content folder.
    std::filesystem::path storeScript;
    std::optional<float> fixedDelta;  // tick with this step, as fast as possible (deterministic)
    float targetFrameRate = 60;
    // The window (when not headless): its size in the desktop's units, whether it shows (a hidden
    // one serves screenshots), whether it plays sound.
    int windowWidth = 540;
    int windowHeight = 960;
    bool windowVisible = true;
    bool sound = true;
    std::filesystem::path screenshot;  // with a window: the last frame is written here as PNG
};

// Finds the content folder: next to the executable, one or two folders up, or the source tree's.
std::filesystem::path FindContentDir(const std::filesystem::path& executable);

// Sets up the content and data folders, the stored preferences and the generator, and loads the
// first scene. Throws with a readable message when something cannot start.
class GameSession {
  public:
    explicit GameSession(const RunOptions& options);
    ~GameSession();
    GameSession(const GameSession&) = delete;
    GameSession& operator=(const GameSession&) = delete;

    void Tick(float deltaTime);
    bool quitRequested() const;
    // Runs frames until the options' limits, a quit request or a signal; returns frames run.
    int64_t Run();
    // Why the start scene has no level, once an error kept it from loading one (its first error
    // line); nothing while the level is in place or still loading. In a window it is also shown
    // on screen.
    const std::optional<std::string>& startFailure() const { return startFailure_; }

  private:
    struct State;
    // Looks at the start scene once its level should be in place (`final`: the run is over).
    void CheckStart(bool final);
    // Tells the behaviours the run ends (once), then writes the preferences.
    void EndRun();

    RunOptions options_;
    std::unique_ptr<State> state_;
    std::optional<std::string> startFailure_;
    int64_t frames_ = 0;  // ticked so far
    bool ended_ = false;
};

}  // namespace stash
