/*
 * Shows skippable and rewarded videos one at a time and answers the caller's callback with the
 * outcome. The constructor picks the identifiers, Init may replace them from the settings, then
 * registers a listener and starts the network. ShowAd stores the callback and sets `showing`; the
 * finish or error handler later clears both and answers. Listener calls are posted to the main
 * thread, where that shared state is used.
 */
#include "game/monetisation/video_ads_provider.h"

#include "engine/core/log.h"
#include "engine/data/registry.h"
#include "engine/platform/application.h"
#include "game/core/logger.h"
#include "game/monetisation/ads_config.h"

namespace game {

using engine::StandInVideoAds;

VideoAdsProvider::VideoAdsProvider() {
    // Each Configured call also gets missingIdentifiers_ to record a name the config lacks.
    const AdsConfig& config = AdsConfig::Current();
    videoGameId =
        Configured(config.videoGameId, StandInVideoAds::kTestGameId, "videoGameId", missingIdentifiers_);
    videoDefaultPlacement = Configured(config.videoDefaultPlacement, StandInVideoAds::kTestDefaultPlacement,
                                       "videoDefaultPlacement", missingIdentifiers_);
    videoRewardedPlacement =
        Configured(config.videoRewardedPlacement, StandInVideoAds::kTestRewardedPlacement,
                   "videoRewardedPlacement", missingIdentifiers_);
}

void VideoAdsProvider::Log(const std::string& line) {
    Logger::Instance().Log(line);
}

void VideoAdsProvider::Init() {
    WarnMissingIdentifiers();
    // Read before network.Initialize below, so the network starts with the final game identifier.
    if (settings) {
        ReadIdentifier("VIDEOADSGAMEID", videoGameId, &AdsConfig::IsGameId);
        ReadIdentifier("VADEFAULTZONE", videoDefaultPlacement, &AdsConfig::IsPlacement);
        ReadIdentifier("VAREWARDEDZONE", videoRewardedPlacement, &AdsConfig::IsPlacement);
        ReadChance();
    }
    engine::VideoAdNetwork& network = engine::AdNetworks::video();
    // Zero means no listener is registered, so a repeated Init does not add a second one and
    // deliver every event twice.
    if (listener_ == 0) {
        // Each call is handed to the main thread; it finds nothing once this provider is gone.
        const engine::Ref<VideoAdsProvider> self(this);
        // Both lambdas capture by value because they run after Init has returned; a captured local
        // reference would dangle.
        const auto post = [self](auto call) {
            engine::Application::RunOnMainThread([self, call] {
                if (VideoAdsProvider* p = self.get()) call(*p);
            });
        };
        engine::VideoAdListener listener;
        listener.OnReady = [post](const std::string& placement) {
            post([placement](VideoAdsProvider& p) { p.OnVideoReady(placement); });
        };
        listener.OnStarted = [post](const std::string& placement) {
            post([placement](VideoAdsProvider& p) { p.OnVideoStarted(placement); });
        };
        listener.OnError = [post](const std::string& message) {
            post([message](VideoAdsProvider& p) { p.OnVideoError(message); });
        };
        listener.OnFinished = [post](const std::string& placement, engine::ShowResult result) {
            post([placement, result](VideoAdsProvider& p) { p.OnVideoFinished(placement, result); });
        };
        // Registered before Initialize, so events raised during the network's start already have a
        // receiver.
        listener_ = network.AddListener(std::move(listener));
    }
    network.Initialize(videoGameId, false);
    initialized = true;
    Log("Video ads initialized | " + provider);
}

void VideoAdsProvider::OnDestroy() {
    // The provider's number is the handle for removal; resetting it to zero lets a later Init
    // register again.
    if (listener_ != 0) engine::AdNetworks::video().RemoveListener(listener_);
    listener_ = 0;
}

bool VideoAdsProvider::IsAdReady(AdKind kind) {
    // A running video blocks both kinds, since there is one pendingCallback for the two.
    if (showing) return false;
    if (kind == AdKind::unskipablevideo) return engine::AdNetworks::video().IsReady(videoRewardedPlacement);
    if (kind == AdKind::skipablevideo) return engine::AdNetworks::video().IsReady(videoDefaultPlacement);
    return false;
}

// Starts the provider on first use if nobody has called Init. A refusal answers false before
// returning; a started video answers later, through OnVideoFinished or OnVideoError.
void VideoAdsProvider::ShowAd(AdKind kind, Callback callback) {
    if (!initialized) Init();
    if (!initialized || showing) return Answer(callback, false);
    Log(std::string("Try show ") + AdKindName(kind) + " | " + provider);
    const bool rewarded = kind == AdKind::unskipablevideo;
    const std::string& placement = rewarded ? videoRewardedPlacement : videoDefaultPlacement;
    // The kind is tested again because any kind other than rewarded was given the default
    // placement above; an unsupported kind must not play it.
    if ((rewarded || kind == AdKind::skipablevideo) && engine::AdNetworks::video().IsReady(placement)) {
        Log("Ready");
        // Callback and flag are set before Show, so a result finds them however soon it comes.
        pendingCallback = std::move(callback);
        showing = true;
        engine::AdNetworks::video().Show(placement);
        return;
    }
    Log("Not ready");
    Answer(callback, false);
}

// A skipped rewarded video answers false, a skipped default one true.
void VideoAdsProvider::OnVideoFinished(const std::string& placement, engine::ShowResult result) {
    showing = false;
    // A skipped or failed skippable video still counts as completed.
    const bool outcome = result == engine::ShowResult::Finished || placement != videoRewardedPlacement;
    // Cleared before the call: the callback may ask for the next video.
    Callback callback = std::move(pendingCallback);
    pendingCallback = nullptr;
    Answer(callback, outcome);
}

void VideoAdsProvider::OnVideoReady(const std::string& placement) {
    Log("Ready: " + placement);
}

void VideoAdsProvider::OnVideoStarted(const std::string& placement) {
    Log("Did start: " + placement);
}

void VideoAdsProvider::OnVideoError(const std::string& message) {
    Log("Error: " + message);
    // An error while showing ends the show: no finish may follow.
    if (!showing) return;
    // The flag and callback are cleared before answering, as on a finish, so the callback can
    // start another video.
    showing = false;
    Callback callback = std::move(pendingCallback);
    pendingCallback = nullptr;
    Answer(callback, false);
}

ENGINE_REGISTER(VideoAdsProvider) {}

}  // namespace game
