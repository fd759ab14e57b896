/*
 * Plays two advert networks from a script, recording the calls made to them and sending back the
 * events the script asks for. A JSON text is parsed into one script per network; each network
 * hands its events to its own AdAnswerQueue, which runs them inline, on the main thread or on a
 * thread of its own. Answers look up listeners when they run, not when they are scheduled. Each
 * network guards its state with one mutex, and its destructor stops the queue before its members
 * go. AdNetworks holds the pair in use and keeps both slots filled.
 */
#include "engine/platform/ad_networks.h"

#include <algorithm>
#include <chrono>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "engine/core/log.h"
#include "engine/platform/application.h"
#include "engine/platform/json_object.h"
#include "engine/scene/world.h"
#include "engine/time/time.h"

namespace engine {

const char* AdEventName(AdEventKind kind) {
    switch (kind) {
        case AdEventKind::Loaded:
            return "Loaded";
        case AdEventKind::FailedToLoad:
            return "FailedToLoad";
        case AdEventKind::Opening:
            return "Opening";
        case AdEventKind::Started:
            return "Started";
        case AdEventKind::Rewarded:
            return "Rewarded";
        case AdEventKind::Closed:
            return "Closed";
        case AdEventKind::LeavingApplication:
            return "LeavingApplication";
        case AdEventKind::FailedToShow:
            return "FailedToShow";
    }
    // Reached only by a value outside the enum, such as a cast integer.
    return "?";
}

const char* ShowResultName(ShowResult result) {
    switch (result) {
        case ShowResult::Failed:
            return "Failed";
        case ShowResult::Skipped:
            return "Skipped";
        case ShowResult::Finished:
            return "Finished";
    }
    return "?";
}

// ---- the answer queue -------------------------------------------------------------------------------

namespace {

// A steady clock has an arbitrary starting point but does not jump when the system time is set, so
// only differences between its values mean anything.
double WallSeconds() {
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

// Takes out, in order, the items due by `now`.
template <class Item>
std::vector<Item> TakeDue(std::vector<Item>& items, double now) {
    std::vector<Item> due;
    for (auto it = items.begin(); it != items.end();) {
        if (it->due <= now) {
            due.push_back(std::move(*it));
            it = items.erase(it);
        } else {
            ++it;
        }
    }
    // Removal keeps the order of scheduling, which need not be the order of time: an item due at 5
    // and a later one due at 3 must swap. Equal times fall back to seq, so events stamped with the
    // same instant, such as Opening and Started, keep the order they were sent in.
    std::sort(due.begin(), due.end(),
              [](const Item& a, const Item& b) { return a.due != b.due ? a.due < b.due : a.seq < b.seq; });
    return due;
}

constexpr const char* kNoWorld = "Advert network: no world is running; its answers are dropped";

// Catches here so that one failing answer does not stop the others in its batch; on the queue's
// own thread an escaping exception would end the program.
void RunAnswer(const std::function<void()>& answer) {
    try {
        answer();
    } catch (const std::exception& e) {
        Log::Error(std::string("Advert network answer failed: ") + e.what());
    }
}

}  // namespace

// Stop joins the thread while the queue is still whole. Clearing the shared pointer cell
// afterwards turns tasks already posted to the world into no-ops, as they test it before use.
AdAnswerQueue::~AdAnswerQueue() {
    Stop();
    *self_ = nullptr;
}

// Chooses where an answer runs. Inline runs it before returning and ignores the delay; NextFrame
// times it by the game's real-time clock and needs a running world; Thread times it by the steady
// clock and needs none. A negative delay counts as zero.
void AdAnswerQueue::Schedule(AdDelivery delivery, double delaySeconds, std::function<void()> answer) {
    delaySeconds = std::max(0.0, delaySeconds);
    if (delivery == AdDelivery::Inline) {
        RunAnswer(answer);
        return;
    }
    if (delivery == AdDelivery::NextFrame && !Application::IsMainThread()) {
        // Asked from the network's own thread (its script changed meanwhile): the game clock that
        // times the answer belongs to the main thread, so it is scheduled from there.
        if (!World::PostToCurrent([self = self_, delaySeconds, answer = std::move(answer)]() mutable {
                // The task holds the shared cell, not the queue, so it may outlive the queue. The
                // delay starts when this runs on the main thread, not when the answer was first
                // asked for.
                if (*self) (*self)->Schedule(AdDelivery::NextFrame, delaySeconds, std::move(answer));
            }))
            Log::Warning(kNoWorld);
        return;
    }
    std::unique_lock lock(mutex_);
    if (delivery == AdDelivery::NextFrame) {
        frameItems_.push_back({Time::realtimeAsDouble() + delaySeconds, seq_++, std::move(answer)});
        // A pump already posted will find this item, so one task serves the whole list however
        // many answers are waiting.
        if (pumpPosted_) return;
        pumpPosted_ = true;
        // Released before posting because the failure branch below locks the mutex again.
        lock.unlock();
        if (!World::PostToCurrent([self = self_] {
                if (*self) (*self)->PumpMainThread();
            })) {
            std::lock_guard again(mutex_);
            // Resetting the flag lets the next call try to post again; left true, later items
            // would wait for a pump that does not exist.
            pumpPosted_ = false;
            frameItems_.clear();
            Log::Warning(kNoWorld);
        }
        return;
    }
    threadItems_.push_back({WallSeconds() + delaySeconds, seq_++, std::move(answer)});
    // The thread starts with the first item that needs it. The flag is tested and set under the
    // lock, so two callers cannot both start one.
    if (!running_) {
        running_ = true;
        thread_ = std::thread([this] { RunThread(); });
    }
    // The thread may be sleeping towards a later item: if it waits 5 seconds and this one is due
    // in 1, it has to work out its wait again.
    wake_.notify_all();
}

// Runs the due frame items on the main thread, then posts itself again while any remain, so a
// waiting answer is looked at on each round.
void AdAnswerQueue::PumpMainThread() {
    std::vector<Item> due;
    {
        std::lock_guard lock(mutex_);
        // The tolerance also takes items due very slightly after the present reading, rather than
        // leaving them for another round.
        due = TakeDue(frameItems_, Time::realtimeAsDouble() + Time::kWaitTolerance);
    }
    // The lock is not held here, so an answer can schedule more. pumpPosted_ is still true, so a
    // new frame item is just added to the list and the check below posts for it.
    for (const auto& item : due) RunAnswer(item.answer);
    std::lock_guard lock(mutex_);
    // With an empty list the second half is not evaluated: nothing is posted and the flag drops to
    // false, so the next Schedule starts a new pump.
    pumpPosted_ = !frameItems_.empty() && World::PostToCurrent([self = self_] {
        if (*self) (*self)->PumpMainThread();
    });
    // Matters when the post failed: what is left has no world to run in. After a normal finish the
    // list is already empty.
    if (!pumpPosted_) frameItems_.clear();
}

// The thread's loop holds the mutex except while it waits or runs answers. Each wake goes back to
// the top, so a new item, a stop or a spurious wake is handled by looking at the state afresh.
void AdAnswerQueue::RunThread() {
    std::unique_lock lock(mutex_);
    while (!stopping_) {
        if (threadItems_.empty()) {
            idle_.notify_all();
            wake_.wait(lock);
            continue;
        }
        // The list is in order of scheduling, so the next due time has to be searched for.
        const auto earliest = std::min_element(threadItems_.begin(), threadItems_.end(),
                                               [](const Item& a, const Item& b) { return a.due < b.due; });
        const double wait = earliest->due - WallSeconds();
        if (wait > 0) {
            // Only future items remain at this point, which WaitIdle counts as idle.
            idle_.notify_all();
            wake_.wait_for(lock, std::chrono::duration<double>(wait));
            continue;
        }
        // The clock is read again and cannot have gone back, so at least the earliest item is
        // taken.
        auto due = TakeDue(threadItems_, WallSeconds());
        // Set before unlocking: the items have left the list, and without this flag WaitIdle would
        // report idle while their answers were still running.
        busy_ = true;
        lock.unlock();
        for (const auto& item : due) RunAnswer(item.answer);
        lock.lock();
        busy_ = false;
    }
}

// Waits until no thread answer is running or overdue, for at most 10 seconds, and does not say
// which ended the wait. An item due in 3 seconds does not hold it up, and main-thread items are
// not considered.
void AdAnswerQueue::WaitIdle() {
    std::unique_lock lock(mutex_);
    idle_.wait_for(lock, std::chrono::seconds(10), [this] {
        const double now = WallSeconds();
        return !busy_ && std::none_of(threadItems_.begin(), threadItems_.end(),
                                      [now](const Item& i) { return i.due <= now; });
    });
}

// Drops everything waiting and ends the thread; an answer already running is finished first.
// Afterwards the queue can be used again.
void AdAnswerQueue::Stop() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
        threadItems_.clear();
        frameItems_.clear();
    }
    wake_.notify_all();
    // Joined without the lock, because the thread needs the mutex to see stopping_ and leave. With
    // no thread started, or after an earlier Stop, there is nothing to join.
    if (thread_.joinable()) thread_.join();
    std::lock_guard lock(mutex_);
    // Reset only after the join; sooner, the thread could miss the request and keep looping. With
    // running_ false, the next Thread item starts a new thread.
    stopping_ = false;
    running_ = false;
}

// ---- the script -------------------------------------------------------------------------------------

namespace {

// Thrown by the readers below and caught in Parse. The path names the place in the JSON, such as
// /mobile/loadSeconds.
struct ScriptError {
    std::string path;
    std::string message;
};

// Matches a string exactly, case included, so "Inline" is refused where "inline" is meant. Any
// other value or type throws an error listing the choices, as in: expected one of "inline",
// "nextFrame", "thread".
template <class E>
E ReadChoice(const nlohmann::json& value, const std::string& path,
             std::initializer_list<std::pair<const char*, E>> choices) {
    if (value.is_string())
        for (const auto& [name, choice] : choices)
            if (value.get<std::string>() == name) return choice;
    std::string names;
    for (const auto& [name, choice] : choices)
        names += std::string(names.empty() ? "" : ", ") + "\"" + name + "\"";
    throw ScriptError{path, "expected one of " + names};
}

double ReadSeconds(const nlohmann::json& value, const std::string& path) {
    // The type is tested first because get would throw the JSON library's own exception, which
    // Parse does not catch. Both 0 and 3600 are accepted.
    if (!value.is_number() || value.get<double>() < 0 || value.get<double>() > 3600)
        throw ScriptError{path, "expected seconds from 0 to 3600"};
    return value.get<double>();
}

// Nothing is converted: 1 and "true" are both refused.
bool ReadBool(const nlohmann::json& value, const std::string& path) {
    if (!value.is_boolean()) throw ScriptError{path, "expected true or false"};
    return value.get<bool>();
}

std::string ReadText(const nlohmann::json& value, const std::string& path) {
    if (!value.is_string()) throw ScriptError{path, "expected a string"};
    return value.get<std::string>();
}

int ReadRepeat(const nlohmann::json& value, const std::string& path) {
    // A value written 2.0 is a float to the JSON library and is refused. The range is tested on 64
    // bits before narrowing, so 4294967297 fails here instead of possibly turning into 1.
    if (!value.is_number_integer() || value.get<int64_t>() < 1 || value.get<int64_t>() > 100)
        throw ScriptError{path, "expected a whole number from 1 to 100"};
    return value.get<int>();
}

AdDelivery ReadDelivery(const nlohmann::json& value, const std::string& path) {
    return ReadChoice<AdDelivery>(value, path,
                                  {{"inline", AdDelivery::Inline},
                                   {"nextFrame", AdDelivery::NextFrame},
                                   {"thread", AdDelivery::Thread}});
}

// The keys both networks share; false for any other key.
template <class Script>
bool ReadCommon(Script& script, const std::string& key, const nlohmann::json& value,
                const std::string& path) {
    // Works for either script type because the field names match. A key that is absent leaves the
    // field at its default.
    if (key == "delivery")
        script.delivery = ReadDelivery(value, path);
    else if (key == "fill")
        script.fill = ReadBool(value, path);
    else if (key == "noFillMessage")
        script.noFillMessage = ReadText(value, path);
    else if (key == "loadSeconds")
        script.loadSeconds = ReadSeconds(value, path);
    else if (key == "showSeconds")
        script.showSeconds = ReadSeconds(value, path);
    else if (key == "repeatResult")
        script.repeatResult = ReadRepeat(value, path);
    else
        return false;
    return true;
}

// Offers each key to ReadCommon first, then accepts only "outcome". An unknown key is an error, so
// a misspelt "fil" is reported at /mobile/fil instead of leaving the default unnoticed.
void ReadMobile(MobileAdScript& script, const nlohmann::json& json, const std::string& path) {
    if (!json.is_object()) throw ScriptError{path, "expected an object"};
    using O = MobileAdScript::Outcome;
    for (const auto& [key, value] : json.items()) {
        const std::string at = path + "/" + key;
        if (ReadCommon(script, key, value, at)) continue;
        if (key != "outcome") throw ScriptError{at, "unknown key"};
        script.outcome = ReadChoice<O>(value, at,
                                       {{"rewardedThenClosed", O::RewardedThenClosed},
                                        {"closedWithoutReward", O::ClosedWithoutReward},
                                        {"failedToShow", O::FailedToShow}});
    }
}

// The same walk as ReadMobile, with the video network's own outcome names.
void ReadVideo(VideoAdScript& script, const nlohmann::json& json, const std::string& path) {
    if (!json.is_object()) throw ScriptError{path, "expected an object"};
    using O = VideoAdScript::Outcome;
    for (const auto& [key, value] : json.items()) {
        const std::string at = path + "/" + key;
        if (ReadCommon(script, key, value, at)) continue;
        if (key != "outcome") throw ScriptError{at, "unknown key"};
        script.outcome = ReadChoice<O>(value, at,
                                       {{"finished", O::Finished},
                                        {"skipped", O::Skipped},
                                        {"failed", O::Failed},
                                        {"errorWithoutFinish", O::ErrorWithoutFinish}});
    }
}

}  // namespace

// All or nothing: one bad key or value discards the whole script, logs where it was and returns
// nullopt. An absent "mobile" or "video" section keeps its defaults, so an empty object is a valid
// script.
std::optional<AdNetworkScript> AdNetworkScript::Parse(const std::string& text, const std::string& display) {
    try {
        std::string problem;
        const std::optional<nlohmann::json> json = ParseJsonObject(text, problem);
        if (!json) throw ScriptError{"/", problem};
        AdNetworkScript script;
        for (const auto& [key, value] : json->items()) {
            if (key == "mobile")
                ReadMobile(script.mobile, value, "/mobile");
            else if (key == "video")
                ReadVideo(script.video, value, "/video");
            else
                throw ScriptError{"/" + key, "unknown key"};
        }
        return script;
    } catch (const ScriptError& e) {
        Log::Error("Advert network script " + display + ": " + e.path + ": " + e.message +
                   "; the networks fill nothing");
        return std::nullopt;
    }
}

// Loads the whole file and leaves the checking to Parse; the quoted file name is there for its
// error messages. An unreadable file gives nullopt, as a bad script does.
std::optional<AdNetworkScript> AdNetworkScript::Read(const std::string& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        Log::Error("Advert network script '" + file + "' cannot be read; the networks fill nothing");
        return std::nullopt;
    }
    std::ostringstream text;
    text << in.rdbuf();
    return Parse(text.str(), "'" + file + "'");
}

// Only fill changes; delays and delivery keep their defaults, so loads are still answered, with a
// failure.
AdNetworkScript AdNetworkScript::NoFill() {
    AdNetworkScript script;
    script.mobile.fill = false;
    script.video.fill = false;
    return script;
}

// ---- the mobile network's stand-in ------------------------------------------------------------------

namespace {

// Builds a record entry. Extras and the non-personalized flag are copied only when there is a
// request; callers add other details, such as testMode, afterwards.
AdNetworkCall CallOf(std::string operation, std::string unit, const AdRequest* request = nullptr) {
    AdNetworkCall call{std::move(operation), std::move(unit), {}, false, false};
    if (request) {
        call.extras = request->extras;
        call.nonPersonalized = request->nonPersonalized;
    }
    return call;
}

}  // namespace

// What a banner view, an interstitial and the rewarded video share: the loaded state and the
// events to their one listener.
struct MobileUnitState {
    std::string unit;
    AdListener listener;
    // Set by the answer to a load and cleared by the next load. A full-screen advert also loses it
    // when shown or expired; a banner keeps it through both.
    bool loaded = false;
    // Set by Unit::Destroy and not cleared again; it silences answers still waiting in the queue.
    bool destroyed = false;
};

// One class serves both banners and interstitials, told apart by banner_. It has to be owned by a
// shared_ptr: queued answers hold weak_from_this, so they neither keep a dropped unit alive nor
// touch it.
class StandInMobileAds::Unit : public MobileAdUnit, public std::enable_shared_from_this<Unit> {
  public:
    Unit(StandInMobileAds& owner, bool banner, std::string unit, AdListener listener)
        : owner_(&owner), alive_(owner.alive_), banner_(banner) {
        state_.unit = std::move(unit);
        state_.listener = std::move(listener);
    }

    void LoadAd(const AdRequest& request) override {
        if (!Alive()) return;
        std::lock_guard lock(owner_->mutex_);
        owner_->Record(CallOf(banner_ ? "LoadBanner" : "LoadInterstitial", state_.unit, &request));
        // The old advert is given up at once, so IsLoaded is false until the new answer comes.
        state_.loaded = false;
        // Delivery and delay are fixed by this copy; the fill is read later, in Loaded, so a
        // script set in between still decides it.
        const MobileAdScript script = owner_->script_;
        std::weak_ptr<Unit> self = weak_from_this();
        owner_->answers_.Schedule(script.delivery, script.loadSeconds, [self] {
            if (auto unit = self.lock()) unit->Loaded();
        });
    }
    bool IsLoaded() const override {
        if (!Alive()) return false;
        std::lock_guard lock(owner_->mutex_);
        return state_.loaded && !state_.destroyed;
    }
    void Show() override {
        if (!Alive()) return;
        std::lock_guard lock(owner_->mutex_);
        owner_->Record(CallOf(banner_ ? "ShowBanner" : "ShowInterstitial", state_.unit));
        if (banner_) {
            // A banner shown before it has loaded stays hidden, and its later load does not show
            // it. No event is sent either way.
            if (state_.loaded) owner_->bannerShowing_ = true;
            return;
        }
        const MobileAdScript script = owner_->script_;
        if (!state_.loaded || script.outcome == MobileAdScript::Outcome::FailedToShow) {
            // The message is chosen before loaded is cleared below; swapping the two would make
            // every failure read "Not loaded".
            Send(script, 0, {AdEventKind::FailedToShow, state_.loaded ? "Show failed" : "Not loaded"});
            state_.loaded = false;
            return;
        }
        // One load pays for one show, so a second Show without a new LoadAd fails.
        state_.loaded = false;
        Send(script, 0, {AdEventKind::Opening, ""});
        // With showSeconds at 2, Opening is due now and Closed two seconds later. The two outcomes
        // that differ only in the reward look the same here.
        Send(script, script.showSeconds, {AdEventKind::Closed, ""});
    }
    void Hide() override {
        if (!Alive()) return;
        std::lock_guard lock(owner_->mutex_);
        owner_->Record(CallOf(banner_ ? "HideBanner" : "Hide", state_.unit));
        if (banner_) owner_->bannerShowing_ = false;
    }
    void Destroy() override {
        if (!Alive()) return;
        std::lock_guard lock(owner_->mutex_);
        owner_->Record(CallOf(banner_ ? "DestroyBanner" : "DestroyInterstitial", state_.unit));
        state_.destroyed = true;
        state_.loaded = false;
        if (banner_) owner_->bannerShowing_ = false;
    }
    // Drops a loaded interstitial without telling its listener, so the game finds out from
    // IsLoaded or a failed Show. Banners are left alone.
    void Expire() {
        std::lock_guard lock(owner_->mutex_);
        if (!banner_) state_.loaded = false;
    }

  private:
    // alive_ watches a token held by the owner. Once the owner is gone, the public calls that test
    // this return before using the raw owner_ pointer.
    bool Alive() const { return !alive_.expired(); }
    void Loaded() {
        AdListener listener;
        AdEvent event{AdEventKind::Loaded, ""};
        {
            std::lock_guard lock(owner_->mutex_);
            if (state_.destroyed) return;
            // Whether it fills is the network's state when the answer comes.
            const MobileAdScript& script = owner_->script_;
            state_.loaded = script.fill;
            if (!script.fill) event = {AdEventKind::FailedToLoad, script.noFillMessage};
            // Copied under the lock and called after this block ends, so the listener does not run
            // inside this lock scope and may call back into the unit.
            listener = state_.listener;
        }
        if (listener) listener(event);
    }
    // Under the owner's lock.
    void Send(const MobileAdScript& script, double delay, AdEvent event) {
        // The event travels by value, while the unit and listener are looked up on delivery: a
        // unit destroyed in the meantime hears nothing.
        std::weak_ptr<Unit> self = weak_from_this();
        owner_->answers_.Schedule(script.delivery, delay, [self, event] {
            auto unit = self.lock();
            if (!unit) return;
            AdListener listener;
            {
                std::lock_guard lock(unit->owner_->mutex_);
                if (unit->state_.destroyed) return;
                listener = unit->state_.listener;
            }
            if (listener) listener(event);
        });
    }

    StandInMobileAds* owner_;
    std::weak_ptr<int> alive_;
    bool banner_;
    MobileUnitState state_;
};

// The rewarded video is one shared object, so its listener is set separately, the advert unit
// comes with each load, and there is no destroyed state. Like Unit, it must be owned by a
// shared_ptr for its queued answers.
class StandInMobileAds::Rewarded : public RewardedVideoAd, public std::enable_shared_from_this<Rewarded> {
  public:
    explicit Rewarded(StandInMobileAds& owner) : owner_(&owner), alive_(owner.alive_) {}

    void SetListener(AdListener listener) override {
        if (!Alive()) return;
        std::lock_guard lock(owner_->mutex_);
        // Replaces the previous listener. Answers already queued go to whichever listener is set
        // when they run.
        state_.listener = std::move(listener);
    }
    void LoadAd(const AdRequest& request, const std::string& unit) override {
        if (!Alive()) return;
        std::lock_guard lock(owner_->mutex_);
        owner_->Record(CallOf("LoadRewardedVideo", unit, &request));
        // Remembered so that the record of a later Show can name the unit.
        state_.unit = unit;
        state_.loaded = false;
        const MobileAdScript script = owner_->script_;
        std::weak_ptr<Rewarded> self = weak_from_this();
        owner_->answers_.Schedule(script.delivery, script.loadSeconds, [self] {
            auto rewarded = self.lock();
            if (!rewarded) return;
            AdListener listener;
            AdEvent event{AdEventKind::Loaded, ""};
            {
                std::lock_guard lock(rewarded->owner_->mutex_);
                // Read when the answer comes, as in Unit::Loaded, so a script changed during the
                // load decides the result.
                const MobileAdScript& now = rewarded->owner_->script_;
                rewarded->state_.loaded = now.fill;
                if (!now.fill) event = {AdEventKind::FailedToLoad, now.noFillMessage};
                listener = rewarded->state_.listener;
            }
            if (listener) listener(event);
        });
    }
    bool IsLoaded() const override {
        if (!Alive()) return false;
        std::lock_guard lock(owner_->mutex_);
        return state_.loaded;
    }
    void Show() override {
        if (!Alive()) return;
        std::lock_guard lock(owner_->mutex_);
        owner_->Record(CallOf("ShowRewardedVideo", state_.unit));
        const MobileAdScript script = owner_->script_;
        using O = MobileAdScript::Outcome;
        if (!state_.loaded || script.outcome == O::FailedToShow) {
            Send(script, 0, {AdEventKind::FailedToShow, state_.loaded ? "Show failed" : "Not loaded"});
            state_.loaded = false;
            return;
        }
        state_.loaded = false;
        Send(script, 0, {AdEventKind::Opening, ""});
        Send(script, 0, {AdEventKind::Started, ""});
        // Rewards share Closed's delay and are scheduled before it, so the queue's ordering
        // delivers them first. With repeatResult at 3 the listener gets Opening, Started, Rewarded
        // three times, then Closed; any other outcome reaching this point gives no reward.
        if (script.outcome == O::RewardedThenClosed)
            for (int i = 0; i < script.repeatResult; ++i)
                Send(script, script.showSeconds, {AdEventKind::Rewarded, ""});
        Send(script, script.showSeconds, {AdEventKind::Closed, ""});
    }
    void Expire() {
        std::lock_guard lock(owner_->mutex_);
        state_.loaded = false;
    }

  private:
    bool Alive() const { return !alive_.expired(); }
    void Send(const MobileAdScript& script, double delay, AdEvent event) {
        std::weak_ptr<Rewarded> self = weak_from_this();
        owner_->answers_.Schedule(script.delivery, delay, [self, event] {
            auto rewarded = self.lock();
            if (!rewarded) return;
            AdListener listener;
            {
                std::lock_guard lock(rewarded->owner_->mutex_);
                listener = rewarded->state_.listener;
            }
            if (listener) listener(event);
        });
    }

    StandInMobileAds* owner_;
    std::weak_ptr<int> alive_;
    MobileUnitState state_;
};

StandInMobileAds::StandInMobileAds(MobileAdScript script) : script_(std::move(script)) {}

// Joins the queue's thread in the body, while the mutex, script and units its answers use still
// exist.
StandInMobileAds::~StandInMobileAds() {
    answers_.Stop();
}

void StandInMobileAds::Initialize(const std::string& appId) {
    std::lock_guard lock(mutex_);
    Record(CallOf("Initialize", appId));
}

std::shared_ptr<MobileAdUnit> StandInMobileAds::CreateBannerView(const std::string& unit, BannerSize size,
                                                                 AdPosition position, AdListener listener) {
    std::lock_guard lock(mutex_);
    AdNetworkCall call = CallOf("CreateBannerView", unit);
    // Size and position go into the call record as text and have no other effect.
    call.extras["size"] = size == BannerSize::ScreenWide ? "screenWide" : "standard";
    call.extras["position"] = position == AdPosition::Top ? "top" : "bottom";
    Record(std::move(call));
    auto view = std::make_shared<Unit>(*this, true, unit, std::move(listener));
    // Kept as a weak reference: the caller owns the view, and the list is there for
    // ExpireFullscreen.
    units_.push_back(view);
    return view;
}

std::shared_ptr<MobileAdUnit> StandInMobileAds::CreateInterstitial(const std::string& unit,
                                                                   AdListener listener) {
    std::lock_guard lock(mutex_);
    Record(CallOf("CreateInterstitial", unit));
    auto interstitial = std::make_shared<Unit>(*this, false, unit, std::move(listener));
    units_.push_back(interstitial);
    return interstitial;
}

std::shared_ptr<RewardedVideoAd> StandInMobileAds::RewardedVideo() {
    std::lock_guard lock(mutex_);
    // Made on first request and kept, so every caller shares one loaded state and one listener.
    if (!rewarded_) rewarded_ = std::make_shared<Rewarded>(*this);
    return rewarded_;
}

// Affects later calls and the fill of loads not yet answered. A show already begun keeps the copy
// it took.
void StandInMobileAds::SetScript(const MobileAdScript& script) {
    std::lock_guard lock(mutex_);
    script_ = script;
}

MobileAdScript StandInMobileAds::script() const {
    std::lock_guard lock(mutex_);
    return script_;
}

// Makes loaded full-screen adverts stale without sending an event; units already dropped by their
// owners are skipped.
void StandInMobileAds::ExpireFullscreen() {
    std::lock_guard lock(mutex_);
    for (auto& weak : units_)
        if (auto unit = weak.lock()) unit->Expire();
    if (rewarded_) rewarded_->Expire();
}

bool StandInMobileAds::bannerShowing() const {
    std::lock_guard lock(mutex_);
    return bannerShowing_;
}

std::vector<AdNetworkCall> StandInMobileAds::calls() const {
    std::lock_guard lock(mutex_);
    return calls_;
}

// Called with mutex_ held. It also clears out expired units, which keeps the list from growing as
// units come and go.
void StandInMobileAds::Record(AdNetworkCall call) {
    std::erase_if(units_, [](const auto& w) { return w.expired(); });
    calls_.push_back(std::move(call));
}

// ---- the video network's stand-in -------------------------------------------------------------------

StandInVideoAds::StandInVideoAds(VideoAdScript script) : script_(std::move(script)) {}

// As with the mobile network, the thread must end before the members go; here the answers capture
// this directly.
StandInVideoAds::~StandInVideoAds() {
    answers_.Stop();
}

int StandInVideoAds::AddListener(VideoAdListener listener) {
    std::lock_guard lock(mutex_);
    listeners_[nextListener_] = std::move(listener);
    // Returns the key just used, then advances, so a removed listener's id is not given out again.
    return nextListener_++;
}

void StandInVideoAds::RemoveListener(int id) {
    std::lock_guard lock(mutex_);
    listeners_.erase(id);
}

int StandInVideoAds::listenerCount() const {
    std::lock_guard lock(mutex_);
    return static_cast<int>(listeners_.size());
}

// Calls f for each listener from a copy taken under the lock, so a listener may add or remove
// listeners without disturbing the loop. One removed during a round can still hear that round.
template <class F>
void StandInVideoAds::Tell(F&& f) {
    std::vector<VideoAdListener> listeners;
    {
        std::lock_guard lock(mutex_);
        for (const auto& [id, l] : listeners_) listeners.push_back(l);
    }
    for (const auto& l : listeners) f(l);
}

// Schedules the answer to a load. Callers hold mutex_, since script_ is read here for the
// delivery.
void StandInVideoAds::Fill(double delay) {
    answers_.Schedule(script_.delivery, delay, [this] {
        VideoAdScript script;
        {
            std::lock_guard lock(mutex_);
            script = script_;
            // One flag covers all placements, taken from the script in force when the answer
            // comes.
            ready_ = script.fill;
        }
        Tell([&](const VideoAdListener& l) {
            if (!script.fill) {
                if (l.OnError) l.OnError(script.noFillMessage);
                return;
            }
            if (l.OnReady) {
                l.OnReady(kTestDefaultPlacement);
                l.OnReady(kTestRewardedPlacement);
            }
        });
    });
}

void StandInVideoAds::Initialize(const std::string& gameId, bool testMode) {
    std::lock_guard lock(mutex_);
    AdNetworkCall call = CallOf("Initialize", gameId);
    call.testMode = testMode;
    calls_.push_back(std::move(call));
    // Repeated calls are recorded, but only the first starts a load; later loads follow from
    // shows.
    if (initialized_) return;
    initialized_ = true;
    Fill(script_.loadSeconds);
}

bool StandInVideoAds::IsReady(const std::string& placement) const {
    std::lock_guard lock(mutex_);
    // Any placement name but an empty one gives the same answer.
    return ready_ && !showing_ && !placement.empty();
}

void StandInVideoAds::Show(const std::string& placement) {
    std::lock_guard lock(mutex_);
    calls_.push_back(CallOf("Show", placement));
    const VideoAdScript script = script_;
    // A refused show changes no state; each listener gets OnError, then OnFinished with Failed.
    if (!ready_ || showing_ || placement.empty()) {
        answers_.Schedule(script.delivery, 0, [this, placement] {
            Tell([&](const VideoAdListener& l) {
                if (l.OnError) l.OnError("Placement " + placement + " is not ready");
                if (l.OnFinished) l.OnFinished(placement, ShowResult::Failed);
            });
        });
        return;
    }
    showing_ = true;
    // Used up by this show; only a later Fill can set it again.
    ready_ = false;
    answers_.Schedule(script.delivery, 0, [this, placement] {
        Tell([&](const VideoAdListener& l) {
            if (l.OnStarted) l.OnStarted(placement);
        });
    });
    // The script is captured, so the outcome and repeat count are those in force when Show was
    // called.
    answers_.Schedule(script.delivery, script.showSeconds, [this, placement, script] {
        {
            std::lock_guard lock(mutex_);
            // Cleared before listeners are told, but ready_ stays false until the Fill below
            // answers, so another Show made from OnFinished is refused.
            showing_ = false;
        }
        using O = VideoAdScript::Outcome;
        Tell([&](const VideoAdListener& l) {
            // This outcome sends OnError and no OnFinished, so a game that waits only for
            // OnFinished gets nothing.
            if (script.outcome == O::ErrorWithoutFinish) {
                if (l.OnError) l.OnError("Video playback error");
                return;
            }
            const ShowResult result = script.outcome == O::Finished  ? ShowResult::Finished
                                      : script.outcome == O::Skipped ? ShowResult::Skipped
                                                                     : ShowResult::Failed;
            // The repeats go to one listener before the next is told: with repeatResult at 2, the
            // first hears OnFinished twice, then the second does.
            for (int i = 0; i < script.repeatResult; ++i)
                if (l.OnFinished) l.OnFinished(placement, result);
        });
        std::lock_guard lock(mutex_);
        // The next load starts after the listeners have been told, using the delay of the current
        // script, not the one captured by the show.
        Fill(script_.loadSeconds);
    });
}

void StandInVideoAds::SetScript(const VideoAdScript& script) {
    std::lock_guard lock(mutex_);
    script_ = script;
}

std::vector<AdNetworkCall> StandInVideoAds::calls() const {
    std::lock_guard lock(mutex_);
    return calls_;
}

// ---- the networks in use ----------------------------------------------------------------------------

namespace {

// Created on first use with a default script. Returning the pointer by reference lets SetMobile
// replace what it holds.
std::unique_ptr<MobileAdNetwork>& Mobile() {
    static std::unique_ptr<MobileAdNetwork> network = std::make_unique<StandInMobileAds>();
    return network;
}
std::unique_ptr<VideoAdNetwork>& Video() {
    static std::unique_ptr<VideoAdNetwork> network = std::make_unique<StandInVideoAds>();
    return network;
}

}  // namespace

MobileAdNetwork& AdNetworks::mobile() {
    return *Mobile();
}
VideoAdNetwork& AdNetworks::video() {
    return *Video();
}
// Null installs a fresh default network, which is why mobile() can dereference without a check.
// The previous network is destroyed here, so references obtained from mobile() must not be kept
// across this call.
void AdNetworks::SetMobile(std::unique_ptr<MobileAdNetwork> network) {
    Mobile() = network ? std::move(network) : std::make_unique<StandInMobileAds>();
}
void AdNetworks::SetVideo(std::unique_ptr<VideoAdNetwork> network) {
    Video() = network ? std::move(network) : std::make_unique<StandInVideoAds>();
}
void AdNetworks::UseStandIns(const AdNetworkScript& script) {
    SetMobile(std::make_unique<StandInMobileAds>(script.mobile));
    SetVideo(std::make_unique<StandInVideoAds>(script.video));
}
// Gives nullptr when a network of another type has been installed.
StandInMobileAds* AdNetworks::mobileStandIn() {
    return dynamic_cast<StandInMobileAds*>(Mobile().get());
}
StandInVideoAds* AdNetworks::videoStandIn() {
    return dynamic_cast<StandInVideoAds*>(Video().get());
}
// Destroys the networks in use now, so scripted ones join their threads here instead of during
// static destruction. The fresh defaults keep later calls working and start no thread until an
// answer needs one.
void AdNetworks::Shutdown() {
    SetMobile(nullptr);
    SetVideo(nullptr);
}

}  // namespace engine
