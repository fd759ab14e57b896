/*
 * Sells a random locked card of the shop's first page for a fixed price. StartRoulette takes the
 * coins and starts a coroutine that pulses the cards in shuffled rounds until `duration` has
 * passed; the last one pulsed is normally the prize. Finish hands it over through the shop's
 * BuyItem, whether the spin ran out or was cut short. The running_ flag lets a paid spin finish
 * only once, and spin_ tells an old coroutine that a newer spin has begun.
 */
#include "game/ui/unlock_roulette.h"

#include <exception>
#include <string>

#include "engine/core/log.h"
#include "engine/data/registry.h"
#include "engine/scene/scene.h"
#include "engine/time/random.h"
#include "engine/time/time.h"
#include "game/core/event_manager.h"
#include "game/core/events.h"
#include "game/ui/shop_panel.h"

namespace game {

ENGINE_REGISTER(UnlockRoulette) {
    type.Op("StartRoulette", &UnlockRoulette::StartRoulette);
    type.Op("UpdateButton", &UnlockRoulette::UpdateButton);
}

ShopPanel* UnlockRoulette::Shop() const {
    // A shop on the same object comes before the shared instance.
    if (auto* own = GetComponent<ShopPanel>()) return own;
    return ShopPanel::Instance().get();
}

void UnlockRoulette::Awake() {
    if (unlockButtonCostText) unlockButtonCostText->setText(std::to_string(unlockCost));
    ShopPanel* shop = Shop();
    if (!shop) {
        engine::Log::Error("No shop for the unlock roulette", this);
        return;
    }
    shop->onCoinsCountChanged.AddListener(this, &UnlockRoulette::OnCoinsChanged);
    shop->onActivate.AddListener(this, &UnlockRoulette::UpdateButton);
    // A reload destroys the shop and its cards; the spin is granted before that.
    engine::SceneManager::AddSceneUnloadingListener(*this, [this](engine::Scene&) { Finish(); });
}

void UnlockRoulette::OnDisable() {
    Finish();
}

void UnlockRoulette::OnDestroy() {
    Finish();
}

void UnlockRoulette::OnApplicationQuit() {
    Finish();
}

std::vector<ShopItem*> UnlockRoulette::GetLockedItems() const {
    std::vector<ShopItem*> locked;
    ShopPanel* shop = Shop();
    if (!shop || shop->merch.empty()) return locked;
    for (const auto& card : shop->merch[0].items)
        if (card && !card->isOpened) locked.push_back(card.get());
    return locked;
}

bool UnlockRoulette::ButtonLive(int coins) const {
    return !running_ && coins >= unlockCost && !GetLockedItems().empty();
}

void UnlockRoulette::UpdateButton() {
    ShopPanel* shop = Shop();
    if (unlockButton) unlockButton->setInteractable(shop && ButtonLive(shop->Coins()));
}

void UnlockRoulette::OnCoinsChanged(int coins) {
    if (unlockButton) unlockButton->setInteractable(ButtonLive(coins));
}

void UnlockRoulette::StartRoulette() {
    ShopPanel* shop = Shop();
    if (running_ || !shop) return;
    if (GetLockedItems().empty() || shop->Coins() < unlockCost) {
        UpdateButton();
        return;
    }
    // Running before paying, so the balance listeners keep the button off.
    running_ = true;
    ++spin_;
    selected_ = nullptr;
    candidates_.clear();
    order_.clear();
    shop->SetCoins(shop->Coins() - unlockCost);
    if (!running_) return;  // a balance listener cut the spin short; it is granted
    // If the coroutine can't start, the spin ends here; nothing has been pulsed yet, so Finish
    // draws a locked card itself.
    if (!StartCoroutine(RouletteRoutine())) Finish();
}

void UnlockRoulette::Shuffle() {
    std::vector<int> left;
    for (int i = 0; i < static_cast<int>(candidates_.size()); ++i) left.push_back(i);
    // Each index is drawn once. With three candidates, draws at 1, 1 and 0 give the order 1, 2, 0,
    // which Pulse uses from the back: 0, 2, 1.
    while (!left.empty()) {
        const int at = engine::Random::Range(0, static_cast<int>(left.size()));
        order_.push_back(left[at]);
        left.erase(left.begin() + at);
    }
}

void UnlockRoulette::Pulse() {
    if (order_.empty()) Shuffle();
    selected_ = candidates_[order_.back()];
    order_.pop_back();
    if (selected_ && selected_->anim) {
        selected_->anim->SetTrigger("Pulse");
        selected_->anim->SetFloat("PulseSpeed", pulseAnimationSpeed);
    }
    // The curve is read at the share of the spin already passed. At 2 of 4 seconds it is read at
    // 0.5; a value of 0.5 there with a selectElementTime of 0.4 waits 0.2 seconds.
    timer_ = curve.Evaluate(elapsed_ / duration) * selectElementTime;
}

engine::Routine UnlockRoulette::RouletteRoutine() {
    const int spin = spin_;
    engine::Log::Info("Start roulette", this);
    Raise(Events::StartRoulette);
    if (!running_ || spin != spin_) co_return;
    elapsed_ = 0;
    candidates_.clear();
    for (ShopItem* card : GetLockedItems()) candidates_.emplace_back(card);
    order_.clear();
    // This is the prize if no pulse happens: a single locked card skips the loop and wins at once.
    if (!candidates_.empty()) selected_ = candidates_.front();
    if (candidates_.size() >= 2) {
        timer_ = 0;
        while (elapsed_ < duration) {
            if (timer_ <= 0)
                Pulse();
            else
                timer_ -= engine::Time::deltaTime();
            elapsed_ += engine::Time::deltaTime();
            co_await engine::NextFrame{};
            if (!running_ || spin != spin_) co_return;  // cut short and granted meanwhile
        }
    }
    Finish();
}

void UnlockRoulette::Finish() {
    if (!running_) return;
    // Cleared before the card or refund is given, as their listeners may call back into Finish,
    // which then returns at once.
    running_ = false;
    ShopPanel* shop = Shop();
    if (!shop) {
        engine::Log::Error("The unlock roulette lost its shop; the spin grants nothing", this);
        return;
    }
    ShopItem* card = selected_.get();
    selected_ = nullptr;
    candidates_.clear();
    order_.clear();
    // A card bought meanwhile is not granted twice: another locked one is, or the price comes back.
    if (!card || card->isOpened) {
        const std::vector<ShopItem*> locked = GetLockedItems();
        card = locked.empty() ? nullptr : locked[engine::Random::Range(0, static_cast<int>(locked.size()))];
    }
    if (card)
        shop->BuyItem(*card);
    else
        shop->SetCoins(shop->Coins() + unlockCost);
    UpdateButton();
    Raise(Events::FinishRoulette);
    engine::Log::Info("Finish roulette", this);
}

void UnlockRoulette::Raise(const char* event) {
    // Exceptions stop here, so a failing listener can't break off a spin that is already paid for.
    try {
        if (auto bus = EventManager::Instance()) bus->InvokeEvent(event);
    } catch (const std::exception& e) {
        engine::Log::Error(std::string("A \"") + event + "\" listener failed: " + e.what(), this);
    } catch (...) {
        engine::Log::Error(std::string("A \"") + event + "\" listener failed", this);
    }
}

}  // namespace game
