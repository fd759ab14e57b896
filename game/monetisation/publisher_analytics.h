#pragma once
// The publisher SDK's analytics layer: the facade the game reports through, the manager that fans
// each report out to the providers' callback lists, and the two providers with their wrappers,
// which hold events back until their service is initialised.
//
// The static classes keep their state in one object (AnalyticsState) that the application owns;
// ResetAnalytics forgets it (the end of a session, tests).
#include <cstddef>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "engine/platform/analytics_services.h"
#include "game/monetisation/callback_list.h"
#include "game/monetisation/saltmarsh.h"

namespace game {

// Extra data of a finished game (not sent by any provider).
using ExtraData = engine::EventParameters;

class PublisherAnalytics {
  public:
    static constexpr const char* Version = "3.2.0";

    static void ReportGameStarted(std::optional<std::string> levelName = std::nullopt);
    static void ReportGameFinished(float score);
    static void ReportGameFinished(std::optional<std::string> levelName, float score);
    static void ReportGameFinished(std::optional<std::string> levelName, bool levelCompleted, float score);
    static void ReportCustomEvent(const std::string& name);
    static void ReportCustomEvent(const std::string& name, float value);
};

class PublisherAnalyticsManager {
  public:
    static constexpr const char* defaultLevelName = "game";

    using GameStartedList = CallbackList<const std::string&>;
    using GameFinishedList = CallbackList<bool, float, const std::string&, const ExtraData&>;
    using CustomValueEventList = CallbackList<const std::string&, float>;
    using CustomEventList = CallbackList<const std::string&>;
    using ResumedList = CallbackList<>;

    // The five lists; Add and Remove on each are safe from any thread.
    static GameStartedList& gameStarted();
    static GameFinishedList& gameFinished();
    static CustomValueEventList& customValueEvent();
    static CustomEventList& customEvent();
    static ResumedList& resumed();

    // Made on first use: a progression provider, then an attribution provider.
    static const std::vector<std::unique_ptr<IAnalyticsProvider>>& providers();

    // Initialises every provider in list order, then sets up the app-event SDK (with consent and
    // an identifier only). The settings are not read here.
    static void Initialize(const SaltmarshSettings* settings, bool consent);
    static void GameStarted(std::optional<std::string> name = std::nullopt);
    static void GameFinished(bool completed, float score, std::optional<std::string> name,
                             const ExtraData& data);
    static void CustomEvent(const std::string& name);
    static void CustomEvent(const std::string& name, float value);
    static void Resumed();
};

// An event the progression wrapper holds until its service is initialised.
struct PendingProgressionEvent {
    engine::ProgressionStatus status;
    std::string level;
    std::optional<int> score;
};
struct PendingDesignEvent {
    std::string name;
    std::optional<float> value;
};
using PendingAnalyticsEvent = std::variant<PendingProgressionEvent, PendingDesignEvent>;

class ProgressionAnalyticsWrapper {
  public:
    static constexpr const char* kTag = "ProgressionAnalytics";

    // With consent (and usable keys): finds or makes the service's component, initialises it and
    // sends the queue, oldest first. Without: drops the queue. Returns whether it is initialised.
    static bool Initialize(bool consent);
    static void ProgressionEvent(engine::ProgressionStatus status, const std::string& levelName,
                                 std::optional<int> score = std::nullopt);
    static void DesignEvent(const std::string& name, std::optional<float> value = std::nullopt);

    static bool initialised();
    static size_t pendingCount();
    static size_t droppedCount();
};

class AttributionWrapper {
  public:
    static constexpr const char* kTag = "Attribution";

    // Starts the service with the configured API key, connects and opts in (with consent); without
    // consent, or without a usable key, it only opts out and sends nothing, now or later.
    static void Initialize(bool consent);
    static void Connect();
    static void SendEvent(const std::string& name);

    static bool initialised();
    static size_t pendingCount();
    static size_t droppedCount();
};

class ProgressionAnalyticsProvider : public IAnalyticsProvider {
  public:
    ProgressionAnalyticsProvider();
    ~ProgressionAnalyticsProvider() override;
    void Initialize(bool consent) override;

    void OnGameStarted(const std::string& name);
    void OnGameFinished(bool completed, float score, const std::string& name, const ExtraData& data);
    void OnCustomValueEvent(const std::string& name, float value);
    void OnCustomEvent(const std::string& name);

  private:
    void Unsubscribe();
    CallbackToken started_ = 0, finished_ = 0, customValue_ = 0, custom_ = 0;
};

class AttributionAnalyticsProvider : public IAnalyticsProvider {
  public:
    ~AttributionAnalyticsProvider() override;
    void Initialize(bool consent) override;
    void OnResumed();

  private:
    CallbackToken resumed_ = 0;
};

// Events a wrapper holds before its service is initialised; newer ones beyond this are dropped.
inline constexpr size_t kMaxPendingAnalyticsEvents = 256;

// Forgets the publisher layer's state: lists, providers, queues, the start-up instance.
void ResetAnalytics();

}  // namespace game
