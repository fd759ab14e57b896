/*
 * Carries the game's reports to outside services and holds events back until their service has
 * started. A report passes from the static facade to the manager, which invokes the matching
 * callback list; the progression provider's callbacks turn it into a variant event, and Queue
 * sends or holds it. The attribution wrapper has the same kind of queue, but its provider here
 * passes on resumes, not reports, so its events come from direct SendEvent calls. Initialize
 * starts a service and drains its queue, or, without consent or usable keys, empties the queue.
 * The state sits in the one object behind State(), which ResetAnalytics empties.
 */
#include "game/monetisation/publisher_analytics.h"

#include <atomic>
#include <cmath>
#include <deque>

#include "engine/core/log.h"
#include "engine/platform/analytics_config.h"
#include "engine/scene/game_object.h"
#include "engine/scene/scene.h"
#include "engine/scene/world.h"

namespace game {

namespace {

// A queue of events held until a service is initialised, capped so that a service that never
// starts cannot grow memory without bound.
template <class Event>
struct HeldEvents {
    // The query methods and Reset lock this mutex themselves, so they must not be called while it
    // is held; Hold does not lock and relies on its caller.
    std::mutex mutex;
    bool initialised = false;
    std::deque<Event> pending;
    size_t dropped = 0;

    // Under `mutex`: queues `event`, or drops it (with one warning per queue) when full.
    void Hold(Event event, const char* tag) {
        if (pending.size() < kMaxPendingAnalyticsEvents) {
            pending.push_back(std::move(event));
            return;
        }
        // Event 257 is the first to be dropped: the counter goes from 0 to 1 and the warning is
        // logged, while event 258 just raises it to 2. After Reset the next overflow warns again.
        if (dropped++ == 0)
            engine::Log::Warning(std::string(tag) + ": " + std::to_string(kMaxPendingAnalyticsEvents) +
                                 " events wait for initialisation; newer ones are dropped");
    }
    // Snapshots for the wrappers' queries.
    bool IsInitialised() {
        std::lock_guard lock(mutex);
        return initialised;
    }
    size_t Pending() {
        std::lock_guard lock(mutex);
        return pending.size();
    }
    size_t Dropped() {
        std::lock_guard lock(mutex);
        return dropped;
    }
    void Reset() {
        std::lock_guard lock(mutex);
        initialised = false;
        pending.clear();
        dropped = 0;
    }
};

// Locking is split by part: providersMutex covers making and clearing the providers, and each held
// queue has its own mutex, so a slow send to one service does not block events for the other.
struct AnalyticsState {
    PublisherAnalyticsManager::GameStartedList gameStarted;
    PublisherAnalyticsManager::GameFinishedList gameFinished;
    PublisherAnalyticsManager::CustomValueEventList customValueEvent;
    PublisherAnalyticsManager::CustomEventList customEvent;
    PublisherAnalyticsManager::ResumedList resumed;

    std::mutex providersMutex;
    std::atomic<bool> providersMade{false};
    // Declared after the lists and so destroyed before them: the providers' destructors take their
    // callbacks off lists that still exist.
    std::vector<std::unique_ptr<IAnalyticsProvider>> providers;

    HeldEvents<PendingAnalyticsEvent> progression;
    HeldEvents<std::string> attribution;
    bool attributionOptedOut = false;  // under attribution.mutex
};

// Created on the first call, which C++ makes safe when several threads arrive at once. Code that
// runs while providers are made or destroyed must use this and not Made(), which would lock the
// non-recursive providersMutex a second time.
AnalyticsState& State() {
    static AnalyticsState state;
    return state;
}

// Every entry of the manager makes the providers first, so a report made before Initialize
// already reaches the progression provider's wrapper, which holds it.
AnalyticsState& Made() {
    AnalyticsState& state = State();
    // The acquire load pairs with the release store below: a thread that reads true also sees the
    // filled vector and can skip the mutex. The second check, under the mutex, stops two threads
    // that both read false from making the providers twice.
    if (!state.providersMade.load(std::memory_order_acquire)) {
        std::lock_guard lock(state.providersMutex);
        if (!state.providersMade.load(std::memory_order_relaxed)) {
            state.providers.push_back(std::make_unique<ProgressionAnalyticsProvider>());
            state.providers.push_back(std::make_unique<AttributionAnalyticsProvider>());
            state.providersMade.store(true, std::memory_order_release);
        }
    }
    return state;
}

// Builds the text for the log lines; a design event "coins" with value 2.5 gives "design event
// coins value 2.500000", since std::to_string prints six decimals. A new alternative in the
// variant needs its own branch here and in Send, because std::get throws when the event holds
// another type.
std::string Describe(const PendingAnalyticsEvent& event) {
    if (const auto* p = std::get_if<PendingProgressionEvent>(&event))
        return std::string("progression event ") + engine::ProgressionStatusName(p->status) + " " + p->level +
               (p->score ? " score " + std::to_string(*p->score) : "");
    const auto& d = std::get<PendingDesignEvent>(event);
    return "design event " + d.name + (d.value ? " value " + std::to_string(*d.value) : "");
}

// A service's failure to take one event is logged; it never reaches the game's code that reported.
void Send(const PendingAnalyticsEvent& event) {
    try {
        if (const auto* p = std::get_if<PendingProgressionEvent>(&event))
            engine::GameAnalytics::NewProgressionEvent(p->status, p->level, p->score);
        else
            engine::GameAnalytics::NewDesignEvent(std::get<PendingDesignEvent>(event).name,
                                                  std::get<PendingDesignEvent>(event).value);
    } catch (const std::exception& e) {
        engine::Log::Error(std::string(ProgressionAnalyticsWrapper::kTag) + ": " + Describe(event) +
                           " not sent: " + e.what());
    }
}

// Both callers hold attribution.mutex. A failure ends here, so the drain loop goes on to the next
// event and the failed one is not tried again.
void SendAttribution(const std::string& name) {
    SaltmarshLogger::Log(AttributionWrapper::kTag, "Sending event " + name + " to Attribution");
    try {
        engine::Attribution::SharedInstance().SendEvent(name);
    } catch (const std::exception& e) {
        engine::Log::Error(std::string(AttributionWrapper::kTag) + ": event " + name +
                           " not sent: " + e.what());
    }
}

// The mutex stays locked through the check and the send. A report that arrives while Initialize
// drains the queue therefore waits, then goes out directly after the older events. Code reached
// from Send must not report through this wrapper again on the same thread, as the mutex is not
// recursive.
void Queue(PendingAnalyticsEvent event) {
    auto& held = State().progression;
    std::lock_guard lock(held.mutex);
    if (held.initialised) {
        SaltmarshLogger::Log(ProgressionAnalyticsWrapper::kTag, "Sending " + Describe(event));
        Send(event);
        return;
    }
    SaltmarshLogger::Log(ProgressionAnalyticsWrapper::kTag, "Queued " + Describe(event));
    held.Hold(std::move(event), ProgressionAnalyticsWrapper::kTag);
}

}  // namespace

// --- PublisherAnalytics ---

void PublisherAnalytics::ReportGameStarted(std::optional<std::string> levelName) {
    PublisherAnalyticsManager::GameStarted(std::move(levelName));
}
void PublisherAnalytics::ReportGameFinished(float score) {
    // The shorter forms fill in defaults step by step: a call with just the score 5 becomes no
    // level name, then completed = true, and reaches the manager with empty extra data. The
    // manager then replaces the missing name with "game".
    ReportGameFinished(std::nullopt, score);
}
void PublisherAnalytics::ReportGameFinished(std::optional<std::string> levelName, float score) {
    ReportGameFinished(std::move(levelName), true, score);
}
void PublisherAnalytics::ReportGameFinished(std::optional<std::string> levelName, bool levelCompleted,
                                            float score) {
    PublisherAnalyticsManager::GameFinished(levelCompleted, score, std::move(levelName), ExtraData{});
}
void PublisherAnalytics::ReportCustomEvent(const std::string& name) {
    PublisherAnalyticsManager::CustomEvent(name);
}
void PublisherAnalytics::ReportCustomEvent(const std::string& name, float value) {
    PublisherAnalyticsManager::CustomEvent(name, value);
}

// --- PublisherAnalyticsManager ---

PublisherAnalyticsManager::GameStartedList& PublisherAnalyticsManager::gameStarted() {
    // Going through Made() means the progression provider's callback has already been added by the
    // time a caller adds its own.
    return Made().gameStarted;
}
PublisherAnalyticsManager::GameFinishedList& PublisherAnalyticsManager::gameFinished() {
    return Made().gameFinished;
}
PublisherAnalyticsManager::CustomValueEventList& PublisherAnalyticsManager::customValueEvent() {
    return Made().customValueEvent;
}
PublisherAnalyticsManager::CustomEventList& PublisherAnalyticsManager::customEvent() {
    return Made().customEvent;
}
PublisherAnalyticsManager::ResumedList& PublisherAnalyticsManager::resumed() {
    return Made().resumed;
}
const std::vector<std::unique_ptr<IAnalyticsProvider>>& PublisherAnalyticsManager::providers() {
    // This is the live vector, not a copy; ResetAnalytics empties it, so a caller must not be
    // walking it at that moment.
    return Made().providers;
}

void PublisherAnalyticsManager::Initialize(const SaltmarshSettings*, bool consent) {
    // One service failing to start leaves the others running.
    for (const auto& provider : providers()) {
        try {
            provider->Initialize(consent);
        } catch (const std::exception& e) {
            engine::Log::Error(std::string("Analytics provider failed to initialise: ") + e.what());
        }
    }
    const engine::AnalyticsConfig& config = engine::AnalyticsConfig::Current();
    // Reached after the providers have had their turn, so returning here leaves out the app events
    // and nothing else. Consent is tested first in the message: with neither consent nor an
    // identifier the log gives consent as the reason.
    if (!consent || !config.appEventsOn()) {
        engine::Log::Info(!consent ? "App events are off: no consent"
                                   : "App events are off: no usable appId");
        return;
    }
    try {
        engine::AppEvents::Setup(config.appId());
    } catch (const std::exception& e) {
        engine::Log::Error(std::string("App events failed to set up: ") + e.what());
    }
}

void PublisherAnalyticsManager::GameStarted(std::optional<std::string> name) {
    // Only a missing name becomes "game"; an empty string counts as a given name and is passed on
    // unchanged.
    Made().gameStarted.Invoke(name ? *name : std::string(defaultLevelName));
}

void PublisherAnalyticsManager::GameFinished(bool completed, float score, std::optional<std::string> name,
                                             const ExtraData& data) {
    Made().gameFinished.Invoke(completed, score, name ? *name : std::string(defaultLevelName), data);
}

void PublisherAnalyticsManager::CustomEvent(const std::string& name) {
    Made().customEvent.Invoke(name);
}

void PublisherAnalyticsManager::CustomEvent(const std::string& name, float value) {
    // Events with a value have a list of their own, so a value of 0 still arrives as a value and
    // is not confused with an event that has none.
    Made().customValueEvent.Invoke(name, value);
}

void PublisherAnalyticsManager::Resumed() {
    // Before Initialize the attribution provider has no callback on this list, so an early resume
    // does not reach its service.
    Made().resumed.Invoke();
}

// --- ProgressionAnalyticsWrapper ---

bool ProgressionAnalyticsWrapper::Initialize(bool consent) {
    const engine::AnalyticsConfig& config = engine::AnalyticsConfig::Current();
    auto& held = State().progression;
    std::lock_guard lock(held.mutex);
    if (!consent || !config.gameAnalyticsOn()) {
        SaltmarshLogger::Log(kTag,
                             !consent ? "Service disabled: no consent" : "Service disabled: no usable keys");
        // Events discarded here are not added to the dropped count, which covers overflow alone.
        held.pending.clear();
        // False when the service has never started, which tells the provider to unsubscribe.
        return held.initialised;
    }
    // A component that already exists is reused, so a repeated call does not create a second
    // object.
    engine::GameAnalytics* component = engine::FindObjectOfType<engine::GameAnalytics>();
    if (!component) {
        engine::GameObject& object = engine::GameObject::Create("GameAnalytics");
        // The wrapper is static and outlives every scene; so does the service's component.
        engine::SceneManager::DontDestroyOnLoad(object);
        component = &object.AddComponent<engine::GameAnalytics>();
    }
    // If this throws, initialised stays false and the queue is untouched. The manager logs the
    // error, the provider stays subscribed, and later reports are held up to the cap.
    component->Initialize(config.gameKey(), config.secretKey());
    SaltmarshLogger::Log(kTag, "Initialized with " + std::to_string(held.pending.size()) + " pending events");
    // Send catches standard exceptions, so an event that fails is still popped and cannot stall
    // the ones behind it.
    while (!held.pending.empty()) {
        Send(held.pending.front());
        held.pending.pop_front();
    }
    held.initialised = true;
    return true;
}

void ProgressionAnalyticsWrapper::ProgressionEvent(engine::ProgressionStatus status,
                                                   const std::string& levelName, std::optional<int> score) {
    // Progression and design events share one queue, which keeps their order relative to each
    // other when it is drained.
    Queue(PendingProgressionEvent{status, levelName, score});
}

void ProgressionAnalyticsWrapper::DesignEvent(const std::string& name, std::optional<float> value) {
    Queue(PendingDesignEvent{name, value});
}

bool ProgressionAnalyticsWrapper::initialised() {
    // The three queries read State() directly, so asking for a count does not create the
    // providers.
    return State().progression.IsInitialised();
}
size_t ProgressionAnalyticsWrapper::pendingCount() {
    return State().progression.Pending();
}
size_t ProgressionAnalyticsWrapper::droppedCount() {
    return State().progression.Dropped();
}

// --- AttributionWrapper ---

void AttributionWrapper::Initialize(bool consent) {
    const engine::AnalyticsConfig& config = engine::AnalyticsConfig::Current();
    AnalyticsState& state = State();
    // Held for the whole start, so an event sent from another thread meanwhile waits and goes out
    // after the queued ones.
    std::lock_guard lock(state.attribution.mutex);
    engine::Attribution& sdk = engine::Attribution::SharedInstance();
    if (!consent || !config.attributionOn()) {
        // Opted out before anything could connect; nothing goes out, now or later.
        SaltmarshLogger::Log(kTag, !consent ? "Opted out: no consent" : "Opted out: no usable API key");
        state.attributionOptedOut = true;
        // Marked as initialised although the service was not started: SendEvent then no longer
        // queues, and the opt-out flag makes it discard the event instead.
        state.attribution.initialised = true;
        state.attribution.pending.clear();
        sdk.OptOut();
        return;
    }
    sdk.Init(config.attributionApiKey());
    sdk.Connect();
    sdk.OptIn();
    // Set after the three SDK calls, so if one of them throws, the queued events stay and new ones
    // go on being held.
    state.attribution.initialised = true;
    while (!state.attribution.pending.empty()) {
        SendAttribution(state.attribution.pending.front());
        state.attribution.pending.pop_front();
    }
}

void AttributionWrapper::Connect() {
    AnalyticsState& state = State();
    {
        // The lock covers just the check and is released before the SDK connects, so events from
        // other threads need not wait for the connection.
        std::lock_guard lock(state.attribution.mutex);
        // A resume before the start, or after an opt-out, must not open a connection.
        if (state.attributionOptedOut || !state.attribution.initialised) return;
    }
    try {
        engine::Attribution::SharedInstance().Connect();
    } catch (const std::exception& e) {
        engine::Log::Error(std::string(kTag) + ": connect failed: " + e.what());
    }
}

void AttributionWrapper::SendEvent(const std::string& name) {
    AnalyticsState& state = State();
    std::lock_guard lock(state.attribution.mutex);
    if (!state.attribution.initialised) {
        state.attribution.Hold(name, kTag);
        return;
    }
    // After an opt-out the event vanishes here without being queued, sent or counted as dropped.
    if (!state.attributionOptedOut) SendAttribution(name);
}

bool AttributionWrapper::initialised() {
    return State().attribution.IsInitialised();
}
size_t AttributionWrapper::pendingCount() {
    return State().attribution.Pending();
}
size_t AttributionWrapper::droppedCount() {
    return State().attribution.Dropped();
}

// --- Providers ---

ProgressionAnalyticsProvider::ProgressionAnalyticsProvider() {
    // The manager's lists directly: the provider is made while the manager makes its providers.
    AnalyticsState& state = State();
    // The callbacks capture this, so the tokens are kept for taking them off the lists before the
    // object dies.
    started_ = state.gameStarted.Add([this](const std::string& name) { OnGameStarted(name); });
    finished_ = state.gameFinished.Add(
        [this](bool completed, float score, const std::string& name, const ExtraData& data) {
            OnGameFinished(completed, score, name, data);
        });
    customValue_ = state.customValueEvent.Add(
        [this](const std::string& name, float value) { OnCustomValueEvent(name, value); });
    custom_ = state.customEvent.Add([this](const std::string& name) { OnCustomEvent(name); });
}

ProgressionAnalyticsProvider::~ProgressionAnalyticsProvider() {
    Unsubscribe();
}

// Can run twice with the same tokens, once after a refused start and again from the destructor, so
// Remove has to accept a token that is already gone.
void ProgressionAnalyticsProvider::Unsubscribe() {
    AnalyticsState& state = State();
    state.gameStarted.Remove(started_);
    state.gameFinished.Remove(finished_);
    state.customValueEvent.Remove(customValue_);
    state.customEvent.Remove(custom_);
}

void ProgressionAnalyticsProvider::Initialize(bool consent) {
    // After a refusal nothing would drain the queue, so the callbacks come off the lists and later
    // reports stop piling up in it.
    if (!ProgressionAnalyticsWrapper::Initialize(consent)) Unsubscribe();
}

void ProgressionAnalyticsProvider::OnGameStarted(const std::string& name) {
    ProgressionAnalyticsWrapper::ProgressionEvent(engine::ProgressionStatus::Start, name);
}

void ProgressionAnalyticsProvider::OnGameFinished(bool completed, float score, const std::string& name,
                                                  const ExtraData&) {
    // The score loses its fraction toward zero: 12.9 is sent as 12 and -3.7 as -3. A game that was
    // not completed is reported as Fail, with its score.
    ProgressionAnalyticsWrapper::ProgressionEvent(
        completed ? engine::ProgressionStatus::Complete : engine::ProgressionStatus::Fail, name,
        static_cast<int>(std::trunc(score)));
}

void ProgressionAnalyticsProvider::OnCustomValueEvent(const std::string& name, float value) {
    ProgressionAnalyticsWrapper::DesignEvent(name, value);
}

void ProgressionAnalyticsProvider::OnCustomEvent(const std::string& name) {
    ProgressionAnalyticsWrapper::DesignEvent(name);
}

AttributionAnalyticsProvider::~AttributionAnalyticsProvider() {
    // Token 0 means that Initialize never got as far as subscribing.
    if (resumed_) State().resumed.Remove(resumed_);
}

void AttributionAnalyticsProvider::Initialize(bool consent) {
    AttributionWrapper::Initialize(consent);
    // Subscribes once, however often Initialize runs. This happens after an opt-out too, where
    // Connect's own check makes each resume do nothing; if the wrapper throws, the line is not
    // reached.
    if (!resumed_) resumed_ = State().resumed.Add([this] { OnResumed(); });
}

void AttributionAnalyticsProvider::OnResumed() {
    AttributionWrapper::Connect();
}

// The providers go first, so their destructors remove their own callbacks before the lists are
// cleared of whatever others added. The services themselves are not stopped here.
void ResetAnalytics() {
    AnalyticsState& state = State();
    {
        std::lock_guard lock(state.providersMutex);
        state.providers.clear();
        // Makes the next call to Made() build new providers, which subscribe afresh.
        state.providersMade.store(false);
    }
    state.gameStarted.Clear();
    state.gameFinished.Clear();
    state.customValueEvent.Clear();
    state.customEvent.Clear();
    state.resumed.Clear();
    state.progression.Reset();
    state.attribution.Reset();
    {
        // The opt-out flag lies outside HeldEvents, so Reset does not touch it. Reset has released
        // the mutex by now, so it can be locked again.
        std::lock_guard lock(state.attribution.mutex);
        state.attributionOptedOut = false;
    }
    SaltmarshBehaviour::instance() = engine::Ref<SaltmarshBehaviour>();
    SaltmarshLogger::Setup(false);
}

}  // namespace game
