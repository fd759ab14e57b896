/*
 * Chooses which advert provider serves a request and passes the caller's callback on to it. One
 * controller is kept across scene loads; its Start runs InitRoutine, which waits for the settings,
 * prepares the providers and then sets initialized. Banners go through the bannerRequested flag,
 * raised after that and at scene loads unless adverts are disabled, and served by Update once a
 * provider is ready. AutoBanner instead waits for initialized and calls ShowAd directly, at its
 * start and at each scene load.
 */
#include "game/monetisation/ads_controller.h"

#include <cstdio>

#include "engine/core/log.h"
#include "engine/data/registry.h"
#include "engine/platform/screen.h"
#include "engine/scene/scene.h"
#include "engine/scene/world.h"
#include "engine/time/random.h"
#include "engine/time/time.h"
#include "game/core/logger.h"

namespace game {

namespace {
// The shortest text that reads back as the same float.
std::string FloatText(float value) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%g", static_cast<double>(value));
    return buffer;
}

// Adverts are chosen when a network answers, after wall-clock time on its own thread: their draws
// come from a stream of their own so that a seeded game plays the same however fast it runs.
engine::RandomStream& AdvertDraws() {
    static engine::RandomStream draws("adverts");
    return draws;
}
}  // namespace

AdsController& AdsController::Instance() {
    if (AdsController* existing = instance_.get()) return *existing;
    engine::GameObject& object = engine::GameObject::Create("AdsController");
    AdsController& created = object.AddComponent<AdsController>();
    // Awake has made it the instance unless the object is inactive.
    instance_ = &created;
    return created;
}

void AdsController::Awake() {
    if (AdsController* existing = instance_.get(); existing && existing != this) {
        // Destroyed before anything on it starts: its settings, downloader and banner would
        // otherwise run a second time.
        duplicate_ = true;
        engine::Destroy(gameObject());
        return;
    }
    instance_ = this;
    engine::SceneManager::AddSceneLoadedListener(*this, [this](engine::Scene&) { OnSceneLoaded(); });
    engine::SceneManager::DontDestroyOnLoad(gameObject());
}

void AdsController::Start() {
    if (duplicate_) return;
    engine::Screen::setSleepTimeout(engine::SleepTimeout::NeverSleep);
    if (!initialized) StartCoroutine(InitRoutine());
}

engine::Routine AdsController::InitRoutine() {
    // At most 30 seconds, counted in unscaled time so that a paused game does not stretch the
    // wait; after that the providers get the settings as they are. With no adsSettings there is no
    // wait.
    float waitingTime = 30;
    while (adsSettings && !adsSettings->ready() && waitingTime > 0) {
        waitingTime -= engine::Time::unscaledDeltaTime();
        co_await engine::NextFrame{};
    }
    // A loop of its own, so that each provider has been given the settings before the first Init
    // runs.
    for (const auto& p : providers)
        if (AdsProvider* provider = p.get()) provider->SetSettings(adsSettings.get());
    for (const auto& p : providers)
        if (AdsProvider* provider = p.get()) provider->Init();
    if (disabled)
        HideBanner();
    else
        bannerRequested = true;
    initialized = true;
}

void AdsController::Update() {
    if (!initialized) return;
    if (bannerRequested && IsAdReady(AdKind::banner)) {
        // Lowered before the call, so one request makes one attempt; while no provider is ready it
        // stays raised and is tried again next frame.
        bannerRequested = false;
        ShowAd(AdKind::banner);
    }
    for (const auto& p : providers) {
        AdsProvider* provider = p.get();
        if (provider && provider->enabled() && provider->update.listenerCount() > 0)
            provider->update.Invoke();
    }
}

void AdsController::OnSceneLoaded() {
    if (disabled)
        HideBanner();
    else
        bannerRequested = true;
}

void AdsController::LogIf(const std::string& line) const {
    if (enableLogs) Logger::Instance().Log(line);
}

bool AdsController::Enabled(const engine::Ref<AdsProvider>& provider) {
    return provider && provider->enabled();
}

// Goes through the list up to twice. The first pass considers providers marked for the parity of
// shownCount, each with its own draw: with chances 40 and 70, draws of 55 and 20 skip the first
// and take the second if it is ready. The second pass ignores parity and chance, so a provider
// with chance 0 can still serve when the first pass picks none.
AdsProvider* AdsController::Choose(AdKind kind) {
    const bool odd = shownCount % 2 != 0;
    for (const auto& p : providers) {
        if (!Enabled(p) || !(odd ? p->onOdd : p->onEven)) continue;
        if (AdvertDraws().Range(0.0f, 100.0f) < p->chance && p->IsAdReady(kind)) return p.get();
    }
    for (const auto& p : providers)
        if (Enabled(p) && p->IsAdReady(kind)) return p.get();
    return nullptr;
}

void AdsController::ShowAd(AdKind kind, Callback callback) {
    // At most one answer reaches the caller, whatever a provider does.
    Callback answer = AdsProvider::OnceOnly(std::move(callback), std::string("request ") + AdKindName(kind));
    // Switched-off adverts count as success, so a caller waiting for true goes on. noAds still
    // lets unskipablevideo through. This test precedes the one of initialized, so the answer is
    // true even during start-up.
    if (disabled || (noAds && kind != AdKind::unskipablevideo)) return AdsProvider::Answer(answer, true);
    Logger::Instance().Log(std::string("Show ad ") + AdKindName(kind) + " " + TrueFalse(initialized));
    if (!initialized) return AdsProvider::Answer(answer, false);
    LogIf(std::string("ShowAd ") + AdKindName(kind) + "  " + TrueFalse(!answer));
    AdsProvider* chosen = Choose(kind);
    if (!chosen) {
        LogIf(std::string("Failed ") + TrueFalse(IsAdReady(kind)));
        return AdsProvider::Answer(answer, false);
    }
    LogIf("Show " + chosen->provider);
    // Counted before the provider runs, so a request made from inside its ShowAd already sees the
    // other parity.
    ++shownCount;
    chosen->ShowAd(kind, std::move(answer));
}

bool AdsController::IsAdReady(AdKind kind) {
    if (!initialized) return false;
    // Ready although nothing will show: callers that ask first then reach ShowAd, which answers
    // true at once.
    if (disabled) return true;
    for (const auto& p : providers)
        if (Enabled(p) && p->IsAdReady(kind)) return true;
    return false;
}

void AdsController::HideBanner() {
    for (const auto& p : providers)
        if (AdsProvider* provider = p.get()) provider->HideBanner();
    // Without this a pending request would bring the banner back in a later Update.
    bannerRequested = false;
}

bool AdsController::IsBannerShowing() {
    for (const auto& p : providers)
        if (AdsProvider* provider = p.get(); provider && provider->IsBannerShowing()) return true;
    return false;
}

void AdsController::TryToShowLargeBanner(bool) {
    const float r = AdvertDraws().value();
    LogIf("Rnd " + FloatText(r));
    // A draw of 0.2 tries the interstitial first, one of 0.7 the skippable video; either falls
    // back to the other kind when its first choice is not ready.
    if (r < 0.3f && IsAdReady(AdKind::interstitial))
        ShowAd(AdKind::interstitial);
    else if (IsAdReady(AdKind::skipablevideo))
        ShowAd(AdKind::skipablevideo);
    else if (IsAdReady(AdKind::interstitial))
        ShowAd(AdKind::interstitial);
}

void AdsController::TryToShowVideoBanner() {
    if (IsAdReady(AdKind::unskipablevideo))
        ShowAd(AdKind::unskipablevideo, [self = engine::Ref<AdsController>(this)](bool result) {
            if (AdsController* c = self.get()) c->HandleVideoFinished(result);
        });
}

void AdsController::HandleVideoFinished(bool result) {
    engine::Log::Info(std::string("VideoFinished ") + TrueFalse(result));
    if (result) onVideoFinished.Invoke();
}

void AdsController::TryToShowVideoBannerSkippable(bool) {
    if (IsAdReady(AdKind::skipablevideo)) ShowAd(AdKind::skipablevideo);
}

void AdsController::NoAds() {
    noAds = true;
    HideBanner();
}

void AdsController::DummyAdClosed(bool value) {
    if (pendingDummyCallback) pendingDummyCallback(value);
}

// ---- AutoBanner -------------------------------------------------------------------------------------

void AutoBanner::Awake() {
    engine::SceneManager::DontDestroyOnLoad(gameObject());
}

void AutoBanner::Start() {
    StartCoroutine(ShowWhenReady());
    engine::SceneManager::AddSceneLoadedListener(*this,
                                                 [this](engine::Scene&) { StartCoroutine(ShowWhenReady()); });
}

engine::Routine AutoBanner::ShowWhenReady() {
    while (!AdsController::Instance().initialized) co_await engine::NextFrame{};
    // Fetched again after the wait, since a reference kept across frames could outlive its
    // controller; Instance also creates one when there is none.
    AdsController& controller = AdsController::Instance();
    if (!controller.noAds) controller.ShowAd(AdsProvider::AdKind::banner);
}

ENGINE_REGISTER(AdsController) {
    type.Op("ShowTopBanner", &AdsController::ShowTopBanner);
    type.Op("HideBanner", &AdsController::HideBanner);
    type.Op("TryToShowLargeBanner", [](AdsController& c, bool value) { c.TryToShowLargeBanner(value); });
    type.Op("TryToShowVideoBanner", &AdsController::TryToShowVideoBanner);
    type.Op("TryToShowVideoBannerSkippable",
            [](AdsController& c, bool value) { c.TryToShowVideoBannerSkippable(value); });
    type.Op("NoAds", &AdsController::NoAds);
    type.Op("Disable", &AdsController::Disable);
    type.Op("DummyAdClosed", &AdsController::DummyAdClosed);
}

ENGINE_REGISTER(AutoBanner) {}

}  // namespace game
