/*
 * Runs a countdown, an advert request and the end of the game through one phase field, which the
 * entry points check before they act. Activate starts the countdown coroutine or goes straight to
 * GameOver. ContinueForADS trades the countdown for an advert, whose answer leads to Continue or
 * to GameOver. Meanwhile Update measures the wait, and only OnLevelLoaded takes the panel out of
 * the GameOver phase.
 */
#include "game/ui/fail_panel.h"

#include <string>

#include "engine/core/log.h"
#include "engine/data/registry.h"
#include "engine/platform/application.h"
#include "engine/time/time.h"
#include "game/core/event_manager.h"
#include "game/core/events.h"
#include "game/core/logger.h"
#include "game/mission/game_controller.h"
#include "game/monetisation/ads_controller.h"

namespace game {

ENGINE_REGISTER(FailPanel) {
    type.Op("Activate", &FailPanel::Activate);
    type.Op("ContinueForADS", &FailPanel::ContinueForADS);
    type.Op("Continue", &FailPanel::Continue);
}

namespace {

// Without an event manager in the scene the event is dropped silently.
void Raise(const char* event) {
    if (auto bus = EventManager::Instance()) bus->InvokeEvent(event);
}

}  // namespace

void FailPanel::Awake() {
    if (auto bus = EventManager::Instance())
        bus->AddListener(Events::OnLevelLoaded, Action::Of(*this, &FailPanel::OnLevelLoaded));
    else
        engine::Log::Error("FailPanel: the scene has no EventManager; a new level will not restore continues",
                           this);
}

void FailPanel::OnLevelLoaded() {
    continueCount = 0;
    // A new level is a fresh start: whatever this panel was doing for the old one is over.
    if (phase_ == Phase::CountingDown) StopAllCoroutines();
    // Leaving AwaitingAdvert this way also makes OnAdvertAnswer turn down the old level's advert.
    phase_ = Phase::Idle;
}

void FailPanel::Activate() {
    if (phase_ != Phase::Idle) {
        engine::Log::Warning(
            "FailPanel: Activate is ignored while the panel is counting down, waiting for an "
            "advert or past a game over",
            this);
        return;
    }
    // With maxContinueCount 1, the first call counts down; once a Continue has raised the count to
    // 1, the next call in that level ends the game.
    if (continueCount < maxContinueCount) {
        phase_ = Phase::CountingDown;
        StartCoroutine(CountDownRoutine());
    } else {
        GameOver();
    }
}

engine::Routine FailPanel::CountDownRoutine() {
    float t = countDownTime;
    while (t > 0) {
        t -= engine::Time::deltaTime();
        // The test on countDownTime matters if the field is set to 0 mid-run, because t began from
        // the earlier value.
        if (countDownProgressImage)
            countDownProgressImage->setFillAmount(countDownTime > 0 ? t / countDownTime : 0);
        // Truncating and adding 1 shows whole seconds left: 4.98 reads 5 and 0.3 reads 1. A last
        // step slightly below zero still reads 1.
        if (countDownProgressText) countDownProgressText->setText(std::to_string(static_cast<int>(t) + 1));
        co_await engine::NextFrame{};
    }
    if (countDownProgressImage) countDownProgressImage->setFillAmount(0);
    onCountDown.Invoke();
    GameOver();
}

void FailPanel::ContinueForADS() {
    if (phase_ == Phase::AwaitingAdvert) {
        engine::Log::Info("FailPanel: the advert asked for has not answered yet", this);
        return;
    }
    if (phase_ != Phase::CountingDown) {
        engine::Log::Warning("FailPanel: no countdown runs; the advert button is ignored", this);
        return;
    }
    AdsController& ads = AdsController::Instance();
    // Nothing has changed up to here, so without a ready advert the player keeps the remaining
    // countdown.
    if (!ads.IsAdReady(AdsController::AdKind::unskipablevideo)) {
        Logger::Instance().Log("No rewarded advert is ready; the countdown runs on");
        return;
    }
    // The countdown has to stop first, or it could reach GameOver while the advert plays. The
    // phase is set before ShowAd so that an answer finds the panel waiting.
    StopAllCoroutines();
    phase_ = Phase::AwaitingAdvert;
    advertWaited_ = 0;
    // The number ties an answer to its request. If request 1 times out and request 2 is pending
    // after a new level, a late answer to 1 fails the comparison and cannot decide 2.
    const uint32_t request = ++advertRequest_;
    engine::Ref<FailPanel> self(this);
    ads.ShowAd(AdsController::AdKind::unskipablevideo,
               AdsProvider::FirstOnMainThread([self, request](bool watched) {
                   // A panel gone with its scene takes no answer.
                   if (self) self->OnAdvertAnswer(request, watched);
               }));
}

void FailPanel::OnAdvertAnswer(uint32_t request, bool watched) {
    if (request != advertRequest_ || phase_ != Phase::AwaitingAdvert) {
        engine::Log::Warning(std::string("FailPanel: a late advert answer (") +
                                 (watched ? "watched" : "not watched") + ") is ignored",
                             this);
        return;
    }
    if (watched)
        Continue();
    else
        GameOver();
}

void FailPanel::Continue() {
    if (phase_ != Phase::CountingDown && phase_ != Phase::AwaitingAdvert) {
        engine::Log::Warning("FailPanel: Continue is ignored outside a countdown or an advert", this);
        return;
    }
    // When called during the countdown, this keeps the routine from ending the game after the life
    // was given.
    StopAllCoroutines();
    phase_ = Phase::Idle;
    if (auto controller = GameController::Instance())
        controller->AddLife();
    else
        engine::Log::Error("FailPanel: the scene has no GameController to give a life back", this);
    Raise(Events::OnContinue);
    // Only this path spends a continue; an advert that fails leaves the count alone.
    continueCount += 1;
}

void FailPanel::GameOver() {
    phase_ = Phase::GameOver;
    Raise(Events::OnGameOver);
}

void FailPanel::Update() {
    if (phase_ != Phase::AwaitingAdvert || engine::Application::IsPaused()) return;
    // Unscaled time keeps the wait running even when the game's time scale is 0.
    advertWaited_ += engine::Time::unscaledDeltaTime();
    if (advertWaited_ < kAdvertTimeout) return;
    engine::Log::Warning("FailPanel: the advert did not answer; the game is over", this);
    GameOver();
}

void FailPanel::OnDisable() {
    // An advert wait survives being hidden, so its answer is still accepted, and a game over stays
    // in force.
    if (phase_ == Phase::CountingDown) phase_ = Phase::Idle;
}

}  // namespace game
