/*
 * Sends the game's events to analytics and reports a won level. The handler notes the level index
 * and reports the game start when it starts, then listens for wins on the event bus until it is
 * destroyed. A win becomes a "LevelComplete" event sent through the manager's static SendEvent, so
 * no manager object is needed for it.
 */
#include "game/monetisation/analytics_event_manager.h"

#include <typeinfo>

#include "engine/core/log.h"
#include "engine/data/registry.h"
#include "engine/platform/analytics_config.h"
#include "engine/prefs/player_prefs.h"
#include "game/core/events.h"
#include "game/core/prefs_keys.h"
#include "game/mission/level_controller.h"
#include "game/monetisation/publisher_analytics.h"
#include "game/ui/shop_panel.h"

namespace game {

namespace {

// The shop's balance; a scene without a shop (tests, a mode without one) reports the balance the
// shop stored.
int CoinBalance() {
    if (auto shop = ShopPanel::Instance()) return shop->Coins();
    return engine::PlayerPrefs::GetInt(PrefsKeys::Coins, PrefsKeys::CoinsDefault);
}

}  // namespace

ParameterDictionary AnalyticsEventManager::GetParameterDictionary(const std::string& name,
                                                                  engine::Payload value) {
    ParameterDictionary parameters;
    parameters.Set(name, std::move(value));
    return parameters;
}

void AnalyticsEventManager::SendEvent(const std::string& eventName, std::optional<float> valueToSum,
                                      const ParameterDictionary& parameters) {
    engine::Log::Info("SEND EVENT " + eventName);
    const engine::AnalyticsConfig& config = engine::AnalyticsConfig::Current();
    if (!config.consent || !config.appEventsOn()) {
        engine::Log::Info("App events are off: " + eventName + " not logged");
    } else {
        // Just the not-set-up case is handled here; another exception leaves SendEvent at once and
        // skips the forwarding below.
        try {
            engine::AppEvents::LogEvent(eventName, valueToSum, parameters);
        } catch (const engine::AppEventsNotSetUp& e) {
            engine::Log::Error(std::string("Cant send event cause") + e.what());
        }
    }
    const ParameterDictionary::Pair* first = parameters.First();
    if (first) {
        try {
            // The type must be exactly float: an int, such as the "LevelIndex" that OnWin sends,
            // is not forwarded.
            if (first->second.type() == typeid(float))
                PublisherAnalytics::ReportCustomEvent(first->first, first->second.Convert<float>());
        } catch (...) {
            // Forwarding is a bonus; the app event above has gone out either way.
        }
    }
    engine::Log::Info("Sent " + eventName + (first ? first->second.ToString() : std::string()));
}

// Without an event bus unsubscribe_ stays empty, and wins are not reported.
void AnalyticsEventHandler::Start() {
    levelIndex_ = LevelController::CurrentLevelIndex();
    PublisherAnalytics::ReportGameStarted();
    if (auto bus = EventManager::Instance())
        unsubscribe_ = bus->AddListener(Events::OnWin, Action::Of(*this, &AnalyticsEventHandler::OnWin));
}

// The listener is bound to this object, so it has to leave the bus before the object goes.
// Clearing the function makes a second call do nothing.
void AnalyticsEventHandler::OnDestroy() {
    if (unsubscribe_) unsubscribe_();
    unsubscribe_ = nullptr;
}

void AnalyticsEventHandler::OnWin() {
    // Reading the balance lies inside the try as well, so its standard exceptions are logged too.
    // A balance of 250 goes out as the value 250.0.
    try {
        AnalyticsEventManager::SendEvent(
            "LevelComplete", static_cast<float>(CoinBalance()),
            AnalyticsEventManager::GetParameterDictionary("LevelIndex", levelIndex_));
    } catch (const std::exception& e) {
        engine::Log::Error(std::string("The level-complete event failed: ") + e.what(), &gameObject());
    }
}

ENGINE_REGISTER(AnalyticsEventManager) {}
ENGINE_REGISTER(AnalyticsEventHandler) {}

}  // namespace game
