/*
 * Starts the publisher's analytics from a scene component that outlives scene loads. Awake checks
 * its place in the hierarchy, loads the settings, claims the instance, switches the debug log on
 * and hands settings and consent to the analytics manager. A later return from pause goes to the
 * same manager.
 */
#include "game/monetisation/saltmarsh.h"

#include <atomic>
#include <chrono>
#include <ctime>
#include <stdexcept>

#include "engine/core/log.h"
#include "engine/data/registry.h"
#include "engine/platform/analytics_config.h"
#include "engine/scene/game_object.h"
#include "engine/scene/scene.h"
#include "engine/scene/world.h"
#include "game/monetisation/publisher_analytics.h"

namespace game {

namespace {
// Atomic, so a thread may log while another calls Setup.
std::atomic<bool> g_loggerEnabled{false};

// The stamp is in UTC. Its 19 characters and terminator fit the buffer of 32.
std::string Now() {
    const std::time_t now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
    std::tm parts{};
    gmtime_r(&now, &parts);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &parts);
    return text;
}
}  // namespace

void SaltmarshLogger::Setup(bool enabled) {
    g_loggerEnabled = enabled;
}

bool SaltmarshLogger::enabled() {
    return g_loggerEnabled;
}

void SaltmarshLogger::Log(std::string_view tag, std::string_view message) {
    // Tested first, so a disabled logger builds no strings.
    if (!g_loggerEnabled) return;
    engine::Log::Info(Now() + " - Saltmarsh/" + std::string(tag) + ": " + std::string(message));
}

engine::Ref<SaltmarshBehaviour>& SaltmarshBehaviour::instance() {
    static engine::Ref<SaltmarshBehaviour> current;
    return current;
}

void SaltmarshBehaviour::Awake() {
    // This and the settings check come before the duplicate test, so a second copy must pass them
    // too.
    if (transform().parent())
        throw std::runtime_error("SaltmarshBehaviour has to sit at the root level of the scene hierarchy");
    settings = engine::Resources::Load<SaltmarshSettings>(SaltmarshSettings::kResourcePath);
    if (!settings)
        throw std::runtime_error(
            std::string("The Saltmarsh SDK's settings file cannot be found (Resources/") +
            SaltmarshSettings::kResourcePath + ")");
    if (instance() && instance().get() != this) {
        engine::Destroy(gameObject());
        return;
    }
    instance() = this;
    engine::SceneManager::DontDestroyOnLoad(gameObject());
    SaltmarshLogger::Setup(true);
    // Setup has to come first, or this line would be dropped.
    SaltmarshLogger::Log("SaltmarshBehaviour", "Initializing Analytics");
    PublisherAnalyticsManager::Initialize(settings.get(), engine::AnalyticsConfig::Current().consent);
}

void SaltmarshBehaviour::OnApplicationPause(bool paused) {
    // The instance test keeps a duplicate awaiting destruction from reporting a second resume.
    if (!paused && instance().get() == this) PublisherAnalyticsManager::Resumed();
}

ENGINE_REGISTER(SaltmarshSettings) {}
ENGINE_REGISTER(SaltmarshBehaviour) {}

}  // namespace game
