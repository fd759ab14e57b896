#pragma once
// The two advert networks the game shows adverts from: a mobile network (banners, interstitials,
// one shared rewarded-video object) and a video network (placements of skippable and rewarded
// videos). Their SDKs come with the app; until then (and in tests) stand-ins serve scripted
// adverts. Like the SDKs, the networks may answer inline, at a later frame or from a thread of
// their own: listeners must hand their work to the main thread (Application::RunOnMainThread).
//
// A stand-in's script (a JSON object, e.g. content/settings/ad-networks.json):
//   {"mobile": {...}, "video": {...}}, each with any of
//   "delivery"     "inline" (answer inside the call; times are not waited), "nextFrame" (main
//                  thread, after the times in unscaled game time), "thread" (the stand-in's own
//                  thread, after the times in wall-clock time)
//   "fill"         whether loads fill; "noFillMessage" the failure's message
//   "loadSeconds", "showSeconds"
//   "outcome"      mobile: "rewardedThenClosed", "closedWithoutReward", "failedToShow";
//                  video: "finished", "skipped", "failed", "errorWithoutFinish"
//   "repeatResult" how many times the reward (mobile) or the finish (video) is sent
#include <condition_variable>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace engine {

// The request a mobile-network unit loads with.
struct AdRequest {
    std::map<std::string, std::string> extras;
    // Asked for when the player has not agreed to personalised adverts.
    bool nonPersonalized = false;
};

enum class AdEventKind {
    Loaded,
    FailedToLoad,
    Opening,
    Started,
    Rewarded,
    Closed,
    LeavingApplication,
    FailedToShow
};
const char* AdEventName(AdEventKind kind);

struct AdEvent {
    AdEventKind kind;
    std::string message;  // for the failures
};
// Called on whatever thread the network answers from.
using AdListener = std::function<void(const AdEvent&)>;

enum class BannerSize { Standard, ScreenWide };
enum class AdPosition { Top, Bottom };

// A banner view or an interstitial of the mobile network.
class MobileAdUnit {
  public:
    virtual ~MobileAdUnit() = default;
    virtual void LoadAd(const AdRequest& request) = 0;
    virtual bool IsLoaded() const = 0;
    virtual void Show() = 0;
    virtual void Hide() = 0;  // banners
    // No event reaches the listener afterwards.
    virtual void Destroy() = 0;
};

class RewardedVideoAd {
  public:
    virtual ~RewardedVideoAd() = default;
    virtual void SetListener(AdListener listener) = 0;
    virtual void LoadAd(const AdRequest& request, const std::string& unit) = 0;
    virtual bool IsLoaded() const = 0;
    virtual void Show() = 0;
};

class MobileAdNetwork {
  public:
    virtual ~MobileAdNetwork() = default;
    virtual void Initialize(const std::string& appId) = 0;
    virtual std::shared_ptr<MobileAdUnit> CreateBannerView(const std::string& unit, BannerSize size,
                                                           AdPosition position, AdListener listener) = 0;
    virtual std::shared_ptr<MobileAdUnit> CreateInterstitial(const std::string& unit,
                                                             AdListener listener) = 0;
    // The network's one rewarded-video object.
    virtual std::shared_ptr<RewardedVideoAd> RewardedVideo() = 0;
};

enum class ShowResult { Failed, Skipped, Finished };
const char* ShowResultName(ShowResult result);

struct VideoAdListener {
    std::function<void(const std::string& placement)> OnReady;
    std::function<void(const std::string& placement)> OnStarted;
    std::function<void(const std::string& message)> OnError;
    std::function<void(const std::string& placement, ShowResult result)> OnFinished;
};

class VideoAdNetwork {
  public:
    virtual ~VideoAdNetwork() = default;
    // Returns an id for RemoveListener.
    virtual int AddListener(VideoAdListener listener) = 0;
    virtual void RemoveListener(int id) = 0;
    virtual void Initialize(const std::string& gameId, bool testMode) = 0;
    virtual bool IsReady(const std::string& placement) const = 0;
    virtual void Show(const std::string& placement) = 0;
};

// ---- stand-ins ------------------------------------------------------------------------------------

enum class AdDelivery { Inline, NextFrame, Thread };

struct MobileAdScript {
    AdDelivery delivery = AdDelivery::NextFrame;
    bool fill = true;
    std::string noFillMessage = "No fill";
    double loadSeconds = 0;
    double showSeconds = 0;
    enum class Outcome { RewardedThenClosed, ClosedWithoutReward, FailedToShow };
    Outcome outcome = Outcome::RewardedThenClosed;
    int repeatResult = 1;
};

struct VideoAdScript {
    AdDelivery delivery = AdDelivery::NextFrame;
    bool fill = true;
    std::string noFillMessage = "No fill";
    double loadSeconds = 0;
    double showSeconds = 0;
    enum class Outcome { Finished, Skipped, Failed, ErrorWithoutFinish };
    Outcome outcome = Outcome::Finished;
    int repeatResult = 1;
};

struct AdNetworkScript {
    MobileAdScript mobile;
    VideoAdScript video;
    // Reads a script; on a problem logs an error naming `display` and the JSON path and gives
    // nullopt.
    static std::optional<AdNetworkScript> Parse(const std::string& text, const std::string& display);
    static std::optional<AdNetworkScript> Read(const std::string& file);
    // Fills nothing: what the stand-ins serve after a script could not be read.
    static AdNetworkScript NoFill();
};

// Runs scheduled answers in order of their due time: inline, on the main thread at a later frame,
// or on a thread of its own, which the destructor (or Stop) joins.
class AdAnswerQueue {
  public:
    ~AdAnswerQueue();
    void Schedule(AdDelivery delivery, double delaySeconds, std::function<void()> answer);
    // Blocks until the thread has nothing due (answers waiting for their time stay).
    void WaitIdle();
    // Drops every answer not yet run and joins the thread.
    void Stop();

  private:
    struct Item {
        double due;
        uint64_t seq;
        std::function<void()> answer;
    };
    void PumpMainThread();
    void RunThread();
    std::mutex mutex_;
    std::condition_variable wake_;
    std::condition_variable idle_;
    std::vector<Item> threadItems_;
    std::vector<Item> frameItems_;
    bool pumpPosted_ = false;
    bool running_ = false;
    bool busy_ = false;
    bool stopping_ = false;
    uint64_t seq_ = 0;
    std::thread thread_;
    // Shared with posted pumps, which may outlive the queue.
    std::shared_ptr<AdAnswerQueue*> self_ = std::make_shared<AdAnswerQueue*>(this);
};

// What a stand-in was asked.
struct AdNetworkCall {
    std::string operation;  // "Initialize", "LoadBanner", "LoadInterstitial", "LoadRewardedVideo", "Show"...
    std::string unit;       // unit, placement, application or game id
    std::map<std::string, std::string> extras;
    bool nonPersonalized = false;
    bool testMode = false;
};

class StandInMobileAds : public MobileAdNetwork {
  public:
    // Test identifiers of the network's forms, with a prefix of the stand-in's own.
    static constexpr const char* kTestAppId = "standin-app-pub-0000000000000000~0000000000";
    static constexpr const char* kTestBannerId = "standin-pub-0000000000000000/0000000001";
    static constexpr const char* kTestInterstitialId = "standin-pub-0000000000000000/0000000002";
    static constexpr const char* kTestRewardedVideoId = "standin-pub-0000000000000000/0000000003";

    explicit StandInMobileAds(MobileAdScript script = {});
    ~StandInMobileAds() override;

    void Initialize(const std::string& appId) override;
    std::shared_ptr<MobileAdUnit> CreateBannerView(const std::string& unit, BannerSize size,
                                                   AdPosition position, AdListener listener) override;
    std::shared_ptr<MobileAdUnit> CreateInterstitial(const std::string& unit, AdListener listener) override;
    std::shared_ptr<RewardedVideoAd> RewardedVideo() override;

    // Scripting, at any time: later loads and shows follow the new script; whether a load fills
    // is decided when its answer comes.
    void SetScript(const MobileAdScript& script);
    MobileAdScript script() const;
    // Makes every loaded full-screen unit unloaded without telling anyone (an expired advert).
    void ExpireFullscreen();
    bool bannerShowing() const;
    std::vector<AdNetworkCall> calls() const;
    void WaitIdle() { answers_.WaitIdle(); }

    class Unit;
    class Rewarded;

  private:
    friend class Unit;
    friend class Rewarded;
    void Record(AdNetworkCall call);
    mutable std::recursive_mutex mutex_;
    MobileAdScript script_;
    std::vector<AdNetworkCall> calls_;
    std::vector<std::weak_ptr<Unit>> units_;
    std::shared_ptr<Rewarded> rewarded_;
    // Units ask it whether their network still exists.
    std::shared_ptr<int> alive_ = std::make_shared<int>(0);
    bool bannerShowing_ = false;
    AdAnswerQueue answers_;
};

class StandInVideoAds : public VideoAdNetwork {
  public:
    static constexpr const char* kTestGameId = "10000";
    static constexpr const char* kTestDefaultPlacement = "standinSkippable";
    static constexpr const char* kTestRewardedPlacement = "standinRewarded";

    explicit StandInVideoAds(VideoAdScript script = {});
    ~StandInVideoAds() override;

    int AddListener(VideoAdListener listener) override;
    void RemoveListener(int id) override;
    void Initialize(const std::string& gameId, bool testMode) override;
    bool IsReady(const std::string& placement) const override;
    void Show(const std::string& placement) override;

    void SetScript(const VideoAdScript& script);
    std::vector<AdNetworkCall> calls() const;
    int listenerCount() const;
    void WaitIdle() { answers_.WaitIdle(); }

  private:
    void Fill(double delay);
    template <class F>
    void Tell(F&& f);
    mutable std::recursive_mutex mutex_;
    VideoAdScript script_;
    std::vector<AdNetworkCall> calls_;
    std::map<int, VideoAdListener> listeners_;
    int nextListener_ = 1;
    bool initialized_ = false;
    bool ready_ = false;
    bool showing_ = false;
    AdAnswerQueue answers_;
};

// The networks in use: by default fresh stand-ins with the default script.
class AdNetworks {
  public:
    static MobileAdNetwork& mobile();
    static VideoAdNetwork& video();
    // nullptr goes back to a fresh stand-in.
    static void SetMobile(std::unique_ptr<MobileAdNetwork> network);
    static void SetVideo(std::unique_ptr<VideoAdNetwork> network);
    // Installs fresh stand-ins following `script`.
    static void UseStandIns(const AdNetworkScript& script);
    // The stand-ins when they are the networks in use, else nullptr.
    static StandInMobileAds* mobileStandIn();
    static StandInVideoAds* videoStandIn();
    // Ends the networks' threads (before the world ends).
    static void Shutdown();
};

}  // namespace engine
