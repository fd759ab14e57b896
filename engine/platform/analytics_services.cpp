/*
 * Stands in for three analytics SDKs by recording their calls in one static Hub and throwing the
 * failures a script asks for. An SDK call goes through FailIfScripted and then Receive, so a call
 * that is made to fail leaves no record. AppEvents::Setup and GameAnalytics::Initialize set flags
 * in the Hub, and the event calls of those two throw until their flag is set. The Hub's mutex is
 * not recursive, so callbacks and joins happen with it released. A delayed app-event set-up runs
 * on a thread the Hub owns, which Reset wakes and joins.
 */
#include "engine/platform/analytics_services.h"

#include <chrono>
#include <condition_variable>
#include <fstream>
#include <mutex>
#include <sstream>
#include <thread>

#include "engine/core/log.h"
#include "engine/data/registry.h"
#include "engine/platform/data_files.h"
#include "engine/platform/json_object.h"

namespace engine {

// Searches the pairs one by one, which keeps insertion order without an index. Setting a, b and
// then a again leaves a first, with its new value.
void EventParameters::Set(std::string key, Payload value) {
    for (auto& pair : pairs_)
        if (pair.first == key) {
            pair.second = std::move(value);
            return;
        }
    pairs_.emplace_back(std::move(key), std::move(value));
}

const char* ProgressionStatusName(ProgressionStatus status) {
    switch (status) {
        case ProgressionStatus::Undefined:
            return "Undefined";
        case ProgressionStatus::Start:
            return "Start";
        case ProgressionStatus::Complete:
            return "Complete";
        case ProgressionStatus::Fail:
            return "Fail";
    }
    // Reached only by a value outside the enumerators, such as one cast from an integer.
    return "Undefined";
}

namespace {

// `mutex` guards the data fields after it. Destroying a joinable std::thread ends the process, and
// a thread that has finished but was not joined still counts as joinable, so after a set-up on a
// thread Reset has to run before the static Hub is destroyed.
struct Hub {
    std::mutex mutex;
    std::vector<ServiceCall> record;
    AnalyticsServicesScript script;
    bool fileFailed = false;  // the record file could not be written: memory only from then on
    bool appEventsSetUp = false;
    bool gameAnalyticsInitialized = false;
    // The app-event set-up running late on its own thread; Reset cuts its wait short.
    std::thread setUpThread;
    std::condition_variable wake;
    // Tells the waiting set-up thread to give up; true only while Reset is joining it.
    bool stopping = false;
};

Hub& State() {
    static Hub hub;
    return hub;
}

// Keeps numbers and booleans as JSON values of their own type, turns Empty into null and writes
// the remaining kinds as text.
nlohmann::ordered_json ToJson(const Payload& value) {
    switch (value.kind()) {
        case Payload::Kind::Empty:
            return nullptr;
        case Payload::Kind::Integer:
            return value.Convert<int64_t>();
        case Payload::Kind::Real:
            return value.Convert<double>();
        case Payload::Kind::Bool:
            return value.Convert<bool>();
        default:
            return value.ToString();
    }
}

// Receive calls this with the mutex held, so the lines stand in the same order as the record and
// do not mix between threads.
void AppendToFile(Hub& hub, const ServiceCall& call) {
    // Declared outside the try so that the error message can name the path; it is still empty if
    // creating the folder or resolving the name threw.
    std::filesystem::path file;
    try {
        DataFiles::CreateFolder("standins");
        file = DataFiles::Resolve(AnalyticsServices::kRecordFile);
        std::ofstream out(file, std::ios::app | std::ios::binary);
        nlohmann::ordered_json line{{"service", call.service}, {"call", call.call}, {"args", call.args}};
        // dump() throws on text that is not valid UTF-8; the catch below then treats it like a
        // failed write.
        out << line.dump() << '\n';
        // Flushes before the test, since a buffered write may fail only when it reaches the file.
        out.flush();
        if (out) return;
    } catch (const std::exception&) {
    }
    // Stops further attempts, so the error is logged once and not for each call. SetScript and
    // Reset clear the flag.
    hub.fileFailed = true;
    Log::Error("Analytics stand-ins: cannot write " +
               (file.empty() ? std::string(AnalyticsServices::kRecordFile) : file.string()) +
               "; recording in memory only");
}

// Every name but the first two yields the attribution part, so a name from outside has to be
// checked before it comes here, as ParseScript does. The reference points into `script` and lives
// no longer than it.
StandInScript& ScriptOf(AnalyticsServicesScript& script, const std::string& service) {
    if (service == "appEvents") return script.appEvents;
    if (service == "gameAnalytics") return script.gameAnalytics;
    return script.attribution;
}

}  // namespace

std::vector<ServiceCall> AnalyticsServices::Record() {
    Hub& hub = State();
    std::lock_guard lock(hub.mutex);
    return hub.record;
}

std::vector<std::string> AnalyticsServices::Calls(const std::string& service) {
    std::vector<std::string> calls;
    // Walks a copy, so the lock is not held while the lines are built. A call with empty args
    // gives "Connect"; one with args gives the name, a space and the JSON.
    for (const ServiceCall& call : Record())
        if (call.service == service)
            calls.push_back(call.args.empty() ? call.call : call.call + " " + call.args.dump());
    return calls;
}

void AnalyticsServices::ClearRecord() {
    Hub& hub = State();
    std::lock_guard lock(hub.mutex);
    hub.record.clear();
}

AnalyticsServicesScript AnalyticsServices::Script() {
    Hub& hub = State();
    std::lock_guard lock(hub.mutex);
    return hub.script;
}

void AnalyticsServices::SetScript(AnalyticsServicesScript script) {
    Hub& hub = State();
    std::lock_guard lock(hub.mutex);
    hub.script = std::move(script);
    // A new script gives the record file another chance after an earlier write failure.
    hub.fileFailed = false;
}

std::optional<AnalyticsServicesScript> AnalyticsServices::ParseScript(const std::string& text,
                                                                      const std::string& display) {
    const auto fail = [&](const std::string& path, const std::string& message) {
        Log::Error("Analytics services script " + display + ": " + path + ": " + message +
                   "; the stand-ins record in memory only");
        return std::optional<AnalyticsServicesScript>();
    };
    std::string problem;
    const std::optional<nlohmann::json> json = ParseJsonObject(text, problem);
    if (!json) return fail("/", problem);
    AnalyticsServicesScript script;
    for (const auto& [key, value] : json->items()) {
        const std::string path = "/" + key;
        if (key == "record") {
            if (!value.is_boolean()) return fail(path, "expected true or false");
            script.record = value.get<bool>();
            continue;
        }
        // Has to come before ScriptOf, which would take an unknown name for attribution.
        if (key != "appEvents" && key != "gameAnalytics" && key != "attribution")
            return fail(path, "unknown key");
        if (!value.is_object()) return fail(path, "expected an object");
        StandInScript& standIn = ScriptOf(script, key);
        for (const auto& [field, entry] : value.items()) {
            const std::string at = path + "/" + field;
            if (field == "failures") {
                if (!entry.is_object()) return fail(at, "expected an object of call names to messages");
                for (const auto& [call, message] : entry.items()) {
                    if (!message.is_string()) return fail(at + "/" + call, "expected a string");
                    standIn.failures[call] = message.get<std::string>();
                }
            } else if (field == "setUpDelaySeconds" && key == "appEvents") {
                // The type is tested first because get<double>() throws on a value that is not a
                // number. Both ends are allowed: 0 and 60 pass, 60.5 is refused.
                if (!entry.is_number() || entry.get<double>() < 0 || entry.get<double>() > 60)
                    return fail(at, "expected a number of seconds from 0 to 60");
                standIn.setUpDelaySeconds = entry.get<double>();
            } else if (field == "setUpOnThread" && key == "appEvents") {
                if (!entry.is_boolean()) return fail(at, "expected true or false");
                standIn.setUpOnThread = entry.get<bool>();
            } else {
                // The two set-up fields also end here under gameAnalytics or attribution, as the
                // branches above accept them for appEvents only.
                return fail(at, "unknown key");
            }
        }
    }
    return script;
}

void AnalyticsServices::LoadScript(const std::filesystem::path& file) {
    AnalyticsServicesScript script;
    if (std::filesystem::exists(file)) {
        std::ifstream in(file, std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        if (!in && !in.eof()) {
            Log::Error("Analytics services script '" + file.string() +
                       "' cannot be read; the stand-ins record in memory only");
        } else if (auto parsed = ParseScript(text.str(), "'" + file.string() + "'")) {
            script = std::move(*parsed);
        }
    }
    // Runs on every path, so a missing or rejected file replaces an earlier script with the
    // defaults instead of leaving it in force.
    SetScript(std::move(script));
}

// Takes the thread out of the Hub under the lock but joins it with the lock released, because the
// thread needs the mutex to wake and leave its wait. If the thread is already in its callback, the
// join lasts until the callback returns. Must not be called from that callback, since a thread
// cannot join itself.
void AnalyticsServices::Reset() {
    Hub& hub = State();
    std::thread running;
    {
        std::lock_guard lock(hub.mutex);
        hub.stopping = true;
        running = std::move(hub.setUpThread);
    }
    hub.wake.notify_all();
    if (running.joinable()) running.join();
    std::lock_guard lock(hub.mutex);
    // Cleared only after the join: cleared earlier, the thread could find it false again and sleep
    // through its whole delay.
    hub.stopping = false;
    hub.record.clear();
    hub.script = {};
    hub.fileFailed = false;
    hub.appEventsSetUp = false;
    hub.gameAnalyticsInitialized = false;
}

void AnalyticsServices::FailIfScripted(const std::string& service, const std::string& call) {
    Hub& hub = State();
    std::string message;
    {
        std::lock_guard lock(hub.mutex);
        const auto& failures = ScriptOf(hub.script, service).failures;
        const auto it = failures.find(call);
        if (it == failures.end()) return;
        // Copied under the lock, because the script may be replaced by another thread once the
        // lock is gone.
        message = it->second;
    }
    throw std::runtime_error(message);
}

void AnalyticsServices::Receive(const std::string& service, const std::string& call,
                                nlohmann::ordered_json args) {
    Hub& hub = State();
    std::lock_guard lock(hub.mutex);
    // The call enters memory before the file is tried, so a write failure does not lose it.
    hub.record.push_back({service, call, std::move(args)});
    if (hub.script.record && !hub.fileFailed) AppendToFile(hub, hub.record.back());
}

void AppEvents::Setup(const std::string& appId, std::function<void()> onSetUp) {
    AnalyticsServices::FailIfScripted("appEvents", "Setup");
    AnalyticsServices::Receive("appEvents", "Setup", {{"appId", AnalyticsServices::Given(appId)}});
    Hub& hub = State();
    std::unique_lock lock(hub.mutex);
    // A copy, so a script set later does not change a set-up already under way.
    const StandInScript script = hub.script.appEvents;
    if (script.setUpDelaySeconds <= 0 && !script.setUpOnThread) {
        hub.appEventsSetUp = true;
        lock.unlock();
        if (onSetUp) onSetUp();
        return;
    }
    // One set-up at a time: a second one waits for the first.
    std::thread previous = std::move(hub.setUpThread);
    // Released before the join because the earlier thread needs the mutex to finish. The caller is
    // blocked meanwhile: with 5 seconds left on the first set-up, a second Setup waits those 5
    // seconds.
    lock.unlock();
    if (previous.joinable()) previous.join();
    auto finish = [&hub, script, onSetUp = std::move(onSetUp)] {
        {
            std::unique_lock wait(hub.mutex);
            const auto delay = std::chrono::duration<double>(script.setUpDelaySeconds);
            // wait_for gives the mutex up while it sleeps and returns the predicate's value. True
            // means Reset is stopping the set-up, so neither the flag nor the callback follows;
            // false means the delay has run out. With a delay of 0 and setUpOnThread it does not
            // sleep for any time worth counting.
            if (hub.wake.wait_for(wait, delay, [&hub] { return hub.stopping; })) return;
            hub.appEventsSetUp = true;
        }
        // Outside the inner block, so the mutex is free while the callback runs.
        if (onSetUp) onSetUp();
    };
    lock.lock();
    // Assigning to a joinable std::thread would end the process; the move into `previous` emptied
    // this one. The new thread cannot pass its first lock until Setup returns and releases the
    // mutex.
    hub.setUpThread = std::thread(std::move(finish));
}

bool AppEvents::IsSetUp() {
    Hub& hub = State();
    std::lock_guard lock(hub.mutex);
    return hub.appEventsSetUp;
}

void AppEvents::LogEvent(const std::string& name, std::optional<float> valueToSum,
                         const EventParameters& parameters) {
    // Tested before the script, so an event logged too early throws AppEventsNotSetUp even when a
    // failure is scripted for LogEvent.
    if (!IsSetUp()) throw AppEventsNotSetUp();
    AnalyticsServices::FailIfScripted("appEvents", "LogEvent");
    nlohmann::ordered_json params = nlohmann::ordered_json::object();
    for (const auto& [key, value] : parameters) params[key] = ToJson(value);
    nlohmann::ordered_json args{{"name", name}};
    // A missing value is recorded as null, while the game-analytics events leave their optional
    // entry out. Both branches are wrapped so that the conditional has one type.
    args["valueToSum"] = valueToSum ? nlohmann::ordered_json(*valueToSum) : nlohmann::ordered_json(nullptr);
    args["parameters"] = std::move(params);
    AnalyticsServices::Receive("appEvents", "LogEvent", std::move(args));
}

void GameAnalytics::Initialize(const std::string& gameKey, const std::string& secretKey) {
    AnalyticsServices::FailIfScripted("gameAnalytics", "Initialize");
    AnalyticsServices::Receive(
        "gameAnalytics", "Initialize",
        {{"gameKey", AnalyticsServices::Given(gameKey)}, {"secretKey", AnalyticsServices::Given(secretKey)}});
    Hub& hub = State();
    std::lock_guard lock(hub.mutex);
    // Set last, so a scripted failure of Initialize leaves the SDK uninitialised and its events
    // refused.
    hub.gameAnalyticsInitialized = true;
}

bool GameAnalytics::IsInitialized() {
    Hub& hub = State();
    std::lock_guard lock(hub.mutex);
    return hub.gameAnalyticsInitialized;
}

void GameAnalytics::NewProgressionEvent(ProgressionStatus status, const std::string& level,
                                        std::optional<int> score) {
    if (!IsInitialized()) throw std::logic_error("the game-analytics SDK is not initialised");
    AnalyticsServices::FailIfScripted("gameAnalytics", "NewProgressionEvent");
    nlohmann::ordered_json args{{"status", ProgressionStatusName(status)}, {"level", level}};
    // Complete on level "3" with score 120 gives {"status":"Complete","level":"3","score":120};
    // without a score the entry is absent.
    if (score) args["score"] = *score;
    AnalyticsServices::Receive("gameAnalytics", "NewProgressionEvent", std::move(args));
}

void GameAnalytics::NewDesignEvent(const std::string& name, std::optional<float> value) {
    if (!IsInitialized()) throw std::logic_error("the game-analytics SDK is not initialised");
    AnalyticsServices::FailIfScripted("gameAnalytics", "NewDesignEvent");
    nlohmann::ordered_json args{{"name", name}};
    if (value) args["value"] = *value;
    AnalyticsServices::Receive("gameAnalytics", "NewDesignEvent", std::move(args));
}

// The instance holds no state: its methods write to the shared Hub. No order is enforced, so
// Connect before Init is recorded as it came.
Attribution& Attribution::SharedInstance() {
    static Attribution instance;
    return instance;
}

void Attribution::Init(const std::string& apiKey) {
    AnalyticsServices::FailIfScripted("attribution", "Init");
    AnalyticsServices::Receive("attribution", "Init", {{"apiKey", AnalyticsServices::Given(apiKey)}});
}

void Attribution::Connect() {
    AnalyticsServices::FailIfScripted("attribution", "Connect");
    // The empty object makes Calls print the bare name "Connect".
    AnalyticsServices::Receive("attribution", "Connect", nlohmann::ordered_json::object());
}

void Attribution::OptIn() {
    AnalyticsServices::FailIfScripted("attribution", "OptIn");
    AnalyticsServices::Receive("attribution", "OptIn", nlohmann::ordered_json::object());
}

void Attribution::OptOut() {
    AnalyticsServices::FailIfScripted("attribution", "OptOut");
    AnalyticsServices::Receive("attribution", "OptOut", nlohmann::ordered_json::object());
}

void Attribution::SendEvent(const std::string& name) {
    AnalyticsServices::FailIfScripted("attribution", "SendEvent");
    AnalyticsServices::Receive("attribution", "SendEvent", {{"name", name}});
}

ENGINE_REGISTER(GameAnalytics) {}

}  // namespace engine
