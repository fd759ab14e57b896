#pragma once
// Stand-ins for the three analytics services the game reports to: the social network's app-event
// SDK, the game-analytics SDK (a component plus progression and design events) and the
// attribution SDK (a shared instance). Each records every call it receives, in order; when the
// services' script (settings/analytics-services.json) asks, the record also goes, as JSON lines,
// to standins/analytics.jsonl in the data folder. A key handed to a service is recorded as
// "given" (or "empty"), never as its text. The script can make calls fail and make the app-event
// set-up finish late, on a thread of its own.
#include <filesystem>
#include <functional>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "engine/data/payload.h"
#include "engine/scene/component.h"

namespace engine {

// The parameters of an app event, in the order they were added: the first pair is the first
// added. Setting a key again replaces its value in place.
class EventParameters {
  public:
    using Pair = std::pair<std::string, Payload>;
    void Set(std::string key, Payload value);
    const Pair* First() const { return pairs_.empty() ? nullptr : &pairs_.front(); }
    bool empty() const { return pairs_.empty(); }
    size_t size() const { return pairs_.size(); }
    auto begin() const { return pairs_.begin(); }
    auto end() const { return pairs_.end(); }

  private:
    std::vector<Pair> pairs_;
};

// The game-analytics SDK's progression statuses, by value.
enum class ProgressionStatus { Undefined = 0, Start = 1, Complete = 2, Fail = 3 };
const char* ProgressionStatusName(ProgressionStatus status);

// Thrown by the app-event SDK when an event is logged before its set-up has finished.
class AppEventsNotSetUp : public std::logic_error {
  public:
    AppEventsNotSetUp() : std::logic_error("the app-event SDK is not set up") {}
};

// What one stand-in is told to do.
struct StandInScript {
    // Call name ("LogEvent", "Connect"...) to the message of the std::runtime_error it throws.
    std::map<std::string, std::string> failures;
    // App events only: the set-up finishes this many seconds (real time) after it is asked...
    double setUpDelaySeconds = 0;
    // ...and, when set, on a thread of the stand-in's, where its callback then runs.
    bool setUpOnThread = false;
};

struct AnalyticsServicesScript {
    bool record = false;  // also write the record to standins/analytics.jsonl
    StandInScript appEvents, gameAnalytics, attribution;
};

struct ServiceCall {
    std::string service;  // "appEvents", "gameAnalytics" or "attribution"
    std::string call;     // the SDK call's name
    nlohmann::ordered_json args;
};

class AnalyticsServices {
  public:
    static constexpr const char* kRecordFile = "standins/analytics.jsonl";

    // A copy of the record, oldest first.
    static std::vector<ServiceCall> Record();
    // The record's calls of one service, as "call" or "call {args}" lines (for tests).
    static std::vector<std::string> Calls(const std::string& service);
    static void ClearRecord();

    static AnalyticsServicesScript Script();
    static void SetScript(AnalyticsServicesScript script);
    // Reads the script from `file`; a missing file gives the defaults. A file that does not parse
    // or holds an unknown key or a wrong kind of value gets an error line naming the file and the
    // JSON path, and the defaults (recording in memory only).
    static void LoadScript(const std::filesystem::path& file);
    static std::optional<AnalyticsServicesScript> ParseScript(const std::string& text,
                                                              const std::string& display);

    // Waits for a set-up running on the stand-in's thread, then forgets every state, the record
    // and the script (tests, the end of a session).
    static void Reset();

    // For the stand-ins: records a call, or throws the failure the script gives it.
    static void Receive(const std::string& service, const std::string& call, nlohmann::ordered_json args);
    static void FailIfScripted(const std::string& service, const std::string& call);
    // How a key is recorded.
    static const char* Given(const std::string& key) { return key.empty() ? "empty" : "given"; }
};

// The social network's app-event SDK.
class AppEvents {
  public:
    // Starts the set-up with the application's identifier; `onSetUp` runs once it has finished
    // (at once, or later on the stand-in's thread when the script says so).
    static void Setup(const std::string& appId, std::function<void()> onSetUp = {});
    static bool IsSetUp();
    // Throws AppEventsNotSetUp before the set-up has finished.
    static void LogEvent(const std::string& name, std::optional<float> valueToSum,
                         const EventParameters& parameters);
};

// The game-analytics SDK. Its component has to be in a scene for the SDK to initialise.
class GameAnalytics : public Behaviour {
  public:
    void Initialize(const std::string& gameKey, const std::string& secretKey);
    static bool IsInitialized();
    // Events before initialisation are refused with std::logic_error.
    static void NewProgressionEvent(ProgressionStatus status, const std::string& level,
                                    std::optional<int> score = std::nullopt);
    static void NewDesignEvent(const std::string& name, std::optional<float> value = std::nullopt);

    template <class V>
    void Fields(V&) {}
};

// The attribution SDK's shared instance.
class Attribution {
  public:
    static Attribution& SharedInstance();
    void Init(const std::string& apiKey);
    void Connect();
    void OptIn();
    void OptOut();
    void SendEvent(const std::string& name);
};

}  // namespace engine
