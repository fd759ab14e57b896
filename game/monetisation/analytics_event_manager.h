#pragma once
// The game's own analytics layer: named app events with parameters, and the scene component that
// turns the bus's game events into analytics reports.
#include <optional>
#include <string>

#include "engine/platform/analytics_services.h"
#include "game/core/event_manager.h"
#include "game/core/singleton.h"

namespace game {

// Parameters of an app event, in adding order (the first pair is the first added).
using ParameterDictionary = engine::EventParameters;

class AnalyticsEventManager : public Singleton<AnalyticsEventManager> {
  public:
    static ParameterDictionary GetParameterDictionary(const std::string& name, engine::Payload value);
    // Logs the app event with the social network's SDK; a first parameter holding a float also
    // goes out as a custom event with that value. The SDK not being set up is logged and the rest
    // runs; any other failure of the SDK propagates.
    static void SendEvent(const std::string& eventName, std::optional<float> valueToSum,
                          const ParameterDictionary& parameters);

    template <class V>
    void Fields(V&) {}
};

class AnalyticsEventHandler : public engine::Behaviour {
  public:
    void Start() override;
    void OnDestroy() override;
    // Sends "LevelComplete" with the coin balance and the level played; a failure is logged here
    // so that the win's other listeners still run.
    void OnWin();

    template <class V>
    void Fields(V&) {}

  private:
    int levelIndex_ = 0;  // the level in play, read before a win moves the counter on
    Unsubscribe unsubscribe_;
};

}  // namespace game
