/*
 * Runs the end-of-game award from showing the result to announcing that it is finished. Activate
 * picks the picture and the amount for the result and starts the short wait that hides the take
 * button. The player then takes the plain award or asks for an advert, and both ways meet in Pay,
 * which runs once and reports back through a callback when the coins are done. Three flags steer
 * this: taken, waiting and advert pending. The take button is shown only while all three are
 * clear.
 */
#include "game/ui/win_panel.h"

#include <algorithm>
#include <string>

#include "engine/core/log.h"
#include "engine/data/registry.h"
#include "engine/platform/application.h"
#include "engine/time/time.h"
#include "game/core/audio_manager.h"
#include "game/core/event_manager.h"
#include "game/core/events.h"
#include "game/core/logger.h"
#include "game/monetisation/ads_controller.h"
#include "game/monetisation/coins_for_ads_manager.h"
#include "game/run/game_controller_max.h"
#include "game/run/game_state.h"

namespace game {

ENGINE_REGISTER(WinPanel) {
    type.Op("Activate", &WinPanel::Activate);
    // GetAward is overloaded, so its address alone would be ambiguous; the lambdas pick the
    // version with or without an amount.
    type.Op("GetAward", [](WinPanel& p) { p.GetAward(); });
    type.Op("GetAward", [](WinPanel& p, int amount) { p.GetAward(amount); });
    type.Op("GetForAds", &WinPanel::GetForAds);
}

namespace {

// The run mode's state; the mission scene has no run controller and so no state to read.
GameState* RunState() {
    if (!GameControllerMax::Instance()) return nullptr;
    return GameState::Instance().get();
}

// The entry of `list` for `index`; past its end the last one, with an error line.
template <class T>
const T& EntryFor(const std::vector<T>& list, int index, const char* name, const WinPanel* panel) {
    // A negative index is raised to 0. The list must not be empty, as both returns read an
    // element; Activate checks that before each call.
    if (index < static_cast<int>(list.size())) return list[std::max(index, 0)];
    engine::Log::Error("WinPanel: result index " + std::to_string(index) + " is past " + name +
                           " of length " + std::to_string(list.size()) + "; its last entry is used",
                       panel);
    return list.back();
}

}  // namespace

int WinPanel::ResultIndex() {
    GameState* state = RunState();
    if (!state) return 0;
    // A win counts the run just finished: with runNum 3 a win gives index 4 and a loss gives 3.
    return state->playerWon ? state->runNum + 1 : state->runNum;
}

void WinPanel::Activate() {
    if (taken_) {
        engine::Log::Warning("WinPanel: the award was already taken; Activate is ignored", this);
        return;
    }
    // A second Activate before the payment must stop the first wait, or that older routine would
    // show the button too early.
    StopAllCoroutines();
    waiting_ = false;
    if (auto audio = AudioManager::Instance()) {
        audio->PlaySound(levelDoneSound);
        audio->PlayVibration(engine::HapticTypes::Success);
    }
    GameState* state = RunState();
    engine::Log::Error("GameOver " + std::to_string(state ? state->runNum : 0));

    const int index = ResultIndex();
    if (!statuses.empty() && status) status->sprite = EntryFor(statuses, index, "statuses", this);
    // With no rewards listed, `award` keeps the value set in its field.
    if (!rewards.empty()) {
        const int reward = EntryFor(rewards, index, "rewards", this);
        if (reward < 0)
            engine::Log::Error("WinPanel: the reward for result " + std::to_string(index) + " is " +
                                   std::to_string(reward) + "; 0 is paid",
                               this);
        // The clamped amount is stored in `award`, which the plain take pays and the advert
        // multiplies.
        award = std::max(reward, 0);
    }
    if (awardText) awardText->SetValue(std::to_string(award));
    StartCoroutine(WaitRoutine());
}

engine::Routine WinPanel::WaitRoutine() {
    waiting_ = true;
    ShowContinue(false);
    co_await engine::WaitForSeconds{continueWaitTime};
    waiting_ = false;
    // If an advert is still pending when the wait ends, this shows nothing; the advert's answer or
    // its timeout tries again.
    GiveTakeBack();
}

void WinPanel::GiveTakeBack() {
    if (!taken_ && !waiting_ && !advertPending_) ShowContinue(true);
}

void WinPanel::ShowContinue(bool shown) {
    if (continueHandler) continueHandler->SetActive(shown);
}

void WinPanel::GetAward(int amount) {
    if (taken_) {
        engine::Log::Warning(
            "WinPanel: the award was already taken; a take of " + std::to_string(amount) + " is ignored",
            this);
        return;
    }
    if (advertPending_) {
        engine::Log::Warning("WinPanel: the advert has not answered yet; the plain take waits", this);
        return;
    }
    Pay(amount);
}

void WinPanel::Pay(int amount) {
    // Set before anything else, so that a take or an advert answer arriving during the payment is
    // refused.
    taken_ = true;
    if (auto audio = AudioManager::Instance()) audio->PlaySound(audio->buttonClip);
    StopAllCoroutines();
    // The stopped wait can no longer clear its own flag, so it is cleared here.
    waiting_ = false;
    ShowContinue(false);
    if (awardText) awardText->SetValue(std::to_string(amount));

    engine::Ref<WinPanel> self(this);
    auto done = [self] {
        // A panel gone with its scene finishes nothing: the next scene has its own.
        if (!self) return;
        self->onGetAward.Invoke();
        if (auto bus = EventManager::Instance()) bus->InvokeEvent(Events::OnWinPanelFinish);
    };
    auto coins = CoinsForAdsManager::Instance();
    // The two flight points are checked before they are dereferenced. When GetCoins returns false,
    // control falls through to the payment without animation, with the same callback.
    if (coins && flyingFrom && flyingTo && coins->GetCoins(amount, coinsCount, *flyingFrom, *flyingTo, done))
        return;
    // Without the coin animation the award is still paid and the panel finishes, or the game
    // would wait on it for ever.
    engine::Log::Warning(
        "WinPanel: no coins can fly for an award of " + std::to_string(amount) + "; it is paid without them",
        this);
    CoinsForAdsManager::PayWithoutCoins(amount, done);
}

void WinPanel::GetForAds() {
    if (taken_) {
        engine::Log::Warning("WinPanel: the award was already taken; no advert is offered", this);
        return;
    }
    if (advertPending_) {
        engine::Log::Info("WinPanel: the advert asked for has not answered yet", this);
        return;
    }
    Logger::Instance().Log("Try to get award for ads");
    AdsController& ads = AdsController::Instance();
    if (!ads.IsAdReady(AdsController::AdKind::unskipablevideo)) {
        Logger::Instance().Log("No rewarded advert is ready; the plain award stays");
        return;
    }
    // Set before ShowAd, since OnAdvertAnswer drops an answer that finds no advert pending.
    advertPending_ = true;
    advertWaited_ = 0;
    // Each request has its own number, so an answer to an earlier one cannot settle the current
    // one: if request 1 timed out and request 2 is open, an answer carrying 1 is ignored.
    const uint32_t request = ++advertRequest_;
    ShowContinue(false);
    // Known now, so that an answer after this panel is gone still pays what was offered.
    const int multiplied = award * adsMult;
    engine::Ref<WinPanel> self(this);
    ads.ShowAd(AdsController::AdKind::unskipablevideo,
               AdsProvider::FirstOnMainThread([self, request, multiplied](bool watched) {
                   if (self) {
                       self->OnAdvertAnswer(request, watched);
                   } else if (watched) {
                       // A watched advert's reward is never lost, even to a reload.
                       CoinsForAdsManager::PayWithoutCoins(multiplied, {});
                       if (GameState* state = RunState()) state->showAd = false;
                   }
               }));
}

void WinPanel::OnAdvertAnswer(uint32_t request, bool watched) {
    if (request != advertRequest_ || !advertPending_ || taken_) {
        engine::Log::Warning(std::string("WinPanel: a late advert answer (") +
                                 (watched ? "watched" : "not watched") + ") is ignored",
                             this);
        return;
    }
    advertPending_ = false;
    if (!watched) {
        // The button returns at once, unless the opening wait is still running; then WaitRoutine
        // shows it.
        GiveTakeBack();
        return;
    }
    // With the default award of 50 and multiplier of 3 this pays 150.
    Pay(award * adsMult);
    if (GameState* state = RunState()) state->showAd = false;
}

void WinPanel::Update() {
    if (!advertPending_ || engine::Application::IsPaused()) return;
    // Unscaled time keeps the timeout running when the game's time scale is zero; time spent with
    // the application paused is not counted.
    advertWaited_ += engine::Time::unscaledDeltaTime();
    if (advertWaited_ < kAdvertTimeout) return;
    // Clearing the flag also makes a late answer to this request be ignored, and lets the player
    // ask for another advert.
    advertPending_ = false;
    engine::Log::Warning("WinPanel: the advert did not answer; the plain award is offered again", this);
    GiveTakeBack();
}

}  // namespace game
