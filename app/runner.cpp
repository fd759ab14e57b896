#include "app/runner.h"

#include <atomic>
#include <chrono>
#include <cmath>
#include <csignal>
#include <sstream>
#include <stdexcept>
#include <thread>

#include "engine/core/log.h"
#include "engine/core/paths.h"
#include "engine/core/quote.h"
#include "engine/data/project_settings.h"
#include "engine/data/resources.h"
#include "engine/platform/ad_networks.h"
#include "engine/platform/analytics_config.h"
#include "engine/platform/analytics_services.h"
#include "engine/platform/application.h"
#include "engine/platform/store.h"
#include "engine/prefs/player_prefs.h"
#include "engine/scene/scene.h"
#include "engine/scene/world.h"
#include "engine/time/random.h"
#include "engine/window/window_module.h"
#include "game/mission/game_controller.h"
#include "game/monetisation/ads_config.h"
#include "game/monetisation/publisher_analytics.h"
#include "game/monetisation/raz_downloader.h"

namespace stash {
namespace {

std::atomic<bool> g_stop{false};

extern "C" void OnSignal(int) {
    g_stop = true;
}

}  // namespace

std::filesystem::path FindContentDir(const std::filesystem::path& executable) {
    std::error_code ec;
    const auto exeDir = std::filesystem::weakly_canonical(executable, ec).parent_path();
    for (const auto& candidate : {exeDir / "content", exeDir.parent_path() / "content",
                                  exeDir.parent_path().parent_path() / "content"})
        if (std::filesystem::is_directory(candidate / "scenes", ec)) return candidate;
#ifdef STASH_CONTENT_DIR
    if (std::filesystem::is_directory(std::filesystem::path(STASH_CONTENT_DIR) / "scenes", ec))
        return STASH_CONTENT_DIR;
#endif
    return "content";
}

struct GameSession::State {
    engine::World world;
    std::unique_ptr<engine::WindowHost> window;  // none when headless
    // The errors of the start, until the level is known to be in place or not.
    std::unique_ptr<engine::LogCapture> startLog = std::make_unique<engine::LogCapture>();
};

namespace {

// The level load spans two frames; a third gives a margin.
constexpr int64_t kFramesToLoad = 3;

// Lines of at most `width` characters, broken between words where there are any.
std::vector<std::string> Wrapped(const std::string& text, size_t width) {
    std::vector<std::string> lines;
    std::string line;
    std::istringstream words(text);
    for (std::string word; words >> word;) {
        while (word.size() > width) {
            if (!line.empty()) lines.push_back(std::move(line)), line.clear();
            lines.push_back(word.substr(0, width));
            word.erase(0, width);
        }
        if (!line.empty() && line.size() + 1 + word.size() > width)
            lines.push_back(std::move(line)), line.clear();
        line += (line.empty() ? "" : " ") + word;
    }
    if (!line.empty()) lines.push_back(std::move(line));
    return lines;
}

// A config named on the command line must be there; the one in the content folder is optional.
// A config that cannot be used is reported and the defaults stay.
void UseAdsConfig(const std::filesystem::path& named) {
    std::filesystem::path file = named;
    if (!named.empty()) {
        if (!std::filesystem::is_regular_file(named))
            throw std::runtime_error("the advert config " + named.string() + " does not exist");
    } else {
        file = engine::Paths::ContentDir() / "settings" / "ads.json";
        if (!std::filesystem::exists(file)) file.clear();
    }
    game::AdsConfig config;
    if (!file.empty())
        if (auto read = game::AdsConfig::Read(file)) config = std::move(*read);
    game::AdsConfig::Use(std::move(config));
}

// The stand-in advert networks follow the shipped script; a script that cannot be used is
// reported and they fill nothing.
void UseAdNetworks() {
    const auto file = engine::Paths::ContentDir() / "settings" / "ad-networks.json";
    engine::AdNetworkScript script;
    if (std::filesystem::exists(file))
        script = engine::AdNetworkScript::Read(file.string()).value_or(engine::AdNetworkScript::NoFill());
    engine::AdNetworks::UseStandIns(script);
}

}  // namespace

GameSession::GameSession(const RunOptions& options) : options_(options) {
    if (!options_.contentDir.empty()) engine::Paths::SetContentDir(options_.contentDir);
    if (!std::filesystem::is_directory(engine::Paths::ContentDir() / "scenes"))
        throw std::runtime_error("no content folder with scenes at " + engine::Paths::ContentDir().string() +
                                 " (use --content DIR)");
    if (!options_.dataDir.empty()) engine::Paths::SetDataDir(options_.dataDir);
    engine::ProjectSettings::Reload();
    if (options_.seed) engine::Random::InitState(*options_.seed);
    UseAdsConfig(options_.adsConfig);
    game::ResetAnalytics();
    engine::AnalyticsServices::Reset();
    engine::AnalyticsConfig::Use(engine::AnalyticsConfig::Load(
        options_.analyticsConfig, engine::Paths::ContentDir() / "settings" / "analytics.json"));
    engine::AnalyticsServices::LoadScript(engine::Paths::ContentDir() / "settings" /
                                          "analytics-services.json");
    UseAdNetworks();
    engine::Store::Reset();
    engine::Store::LoadScript(options_.storeScript.empty()
                                  ? engine::Paths::ContentDir() / "settings" / "store.json"
                                  : options_.storeScript);
    engine::PlayerPrefs::Open(engine::Paths::DataDir() / "prefs.json");
    state_ = std::make_unique<State>();
    try {
        if (!options_.headless) {
            engine::WindowBackendOptions window;
            window.window.width = options_.windowWidth;
            window.window.height = options_.windowHeight;
            window.window.visible = options_.windowVisible;
            window.sound = options_.sound;
            state_->window = engine::OpenWindowHost(window);
        }
        engine::SceneManager::LoadSceneImmediate(options_.scene);
    } catch (...) {
        engine::AdNetworks::Shutdown();
        state_.reset();
        engine::PlayerPrefs::Close();
        throw;
    }
    engine::Log::Info("Scene '" + options_.scene + "' loaded");
}

GameSession::~GameSession() {
    EndRun();
    // The networks' thread ends before the world it posts to.
    engine::AdNetworks::Shutdown();
    state_.reset();
    game::RAZDownloader::pending().Clear();
    game::AdsConfig::Use({});
    game::ResetAnalytics();
    engine::AnalyticsServices::Reset();
    engine::Store::Reset();
    engine::AnalyticsConfig::Use({});
    engine::Resources::Clear();
    engine::PlayerPrefs::Close();
}

void GameSession::Tick(float deltaTime) {
    state_->world.Tick(deltaTime);
    // Whoever drives the frames, the start is looked at once and its log let go.
    if (++frames_ == kFramesToLoad) CheckStart(false);
}

bool GameSession::quitRequested() const {
    return state_->world.quitRequested();
}

int64_t GameSession::Run() {
    g_stop = false;
    std::signal(SIGINT, OnSignal);
    std::signal(SIGTERM, OnSignal);
    using Clock = std::chrono::steady_clock;
    const auto frameBudget = std::chrono::duration<double>(1.0 / std::max(1.0f, options_.targetFrameRate));
    auto last = Clock::now();
    int64_t frames = 0;
    double gameSeconds = 0;
    engine::WindowHost* window = state_->window.get();
    // In fixed steps the seconds are a count of frames. A float step is off its decimal by up to
    // a part in 1.6e7 (0.02 is a little short), which summed would add a frame to 600 s.
    std::optional<int64_t> stepsFor;
    if (options_.seconds && options_.fixedDelta) {
        const double steps = *options_.seconds / *options_.fixedDelta;
        stepsFor = static_cast<int64_t>(std::ceil(steps - 1e-3 - steps * 1e-7));
    }
    while (!g_stop && !quitRequested()) {
        if (options_.frames && frames >= *options_.frames) break;
        if (stepsFor && frames >= *stepsFor) break;
        if (!stepsFor && options_.seconds && gameSeconds >= *options_.seconds - 1e-6) break;
        if (window) window->PollEvents();
        float dt;
        if (options_.fixedDelta) {
            dt = *options_.fixedDelta;
        } else {
            // A window follows the game's own frame-rate target when it sets one.
            const int target = engine::Application::targetFrameRate();
            const auto budget =
                window && target > 0 ? std::chrono::duration<double>(1.0 / target) : frameBudget;
            std::this_thread::sleep_until(last + budget);
            const auto now = Clock::now();
            dt = static_cast<float>(std::chrono::duration<double>(now - last).count());
            last = now;
        }
        Tick(dt);
        ++frames;
        if (window) window->Draw();
        gameSeconds += dt;
    }
    if (frames_ < kFramesToLoad) CheckStart(true);
    if (window && !options_.screenshot.empty()) {
        window->SaveScreenshot(options_.screenshot);
        engine::Log::Info("Screenshot written to " + options_.screenshot.string());
    }
    std::signal(SIGINT, SIG_DFL);
    std::signal(SIGTERM, SIG_DFL);
    EndRun();
    return frames;
}

void GameSession::EndRun() {
    if (ended_ || !state_) return;
    ended_ = true;
    engine::Application::NotifyQuitting();
    engine::PlayerPrefs::FlushIfDirty();
}

void GameSession::CheckStart(bool final) {
    auto capture = std::move(state_->startLog);
    if (!capture) return;
    const game::GameController* game = engine::FindObjectOfType<game::GameController>();
    if (!game || game->isLevelLoaded()) return;
    // The controller's own error says why; other errors of the start come next.
    std::optional<std::string> why, other;
    for (const engine::LogLine& line : capture->Lines()) {
        if (line.level != engine::LogLevel::Error) continue;
        if (line.context == game->gameObject().name && !why) why = line.message;
        if (!other) other = line.message;
    }
    // Cut short before the load could finish, a level still loading is no failure.
    if (final && !why && !other) return;
    startFailure_ = why ? *why : other ? *other : "the level did not load";
    if (engine::WindowHost* window = state_->window.get()) {
        std::vector<std::string> notice{"The level did not start:"};
        for (std::string& line : Wrapped(engine::QuoteFragment(*startFailure_, 240), 50))
            notice.push_back(std::move(line));
        window->ShowNotice(std::move(notice));
    }
}

}  // namespace stash
