#pragma once
// A player's thumb on the mission scene's shop, for end-to-end tests: taps only, at the centre of
// what it taps; the shop's bus events are counted. The test reads state.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include "app/runner.h"
#include "engine/input/input.h"
#include "engine/ui/rect_transform.h"
#include "game/core/event_manager.h"
#include "game/core/events.h"
#include "game/mission/game_controller.h"
#include "game/ui/shop_panel.h"
#include "tests/e2e/mission_session.h"
#include "tests/e2e/stick_driver.h"

namespace stash {

inline constexpr float kShopDt = 0.02f;

class ShopPlayer {
  public:
    explicit ShopPlayer(GameSession& session) : session_(session), game_(LoadedGame(session)) {
        for (const char* name : {game::Events::OnShopOpen, game::Events::OnShopClose,
                                 game::Events::StartRoulette, game::Events::FinishRoulette})
            unsubscribe_.push_back(game::EventManager::Instance()->AddListener<engine::Payload>(
                name,
                std::function<void(engine::Payload)>([this, name](engine::Payload) { ++raised_[name]; })));
    }
    ~ShopPlayer() {
        if (game::EventManager::Instance())
            for (auto& unsubscribe : unsubscribe_) unsubscribe();
    }

    void Tick(int frames = 1) {
        for (int i = 0; i < frames; ++i) session_.Tick(kShopDt);
    }
    void Tap(const engine::Component& element) {
        const auto* rect = dynamic_cast<const engine::RectTransform*>(&element.transform());
        ASSERT_NE(rect, nullptr) << element.gameObject().name;
        engine::Input::Feed().BeginTouch(0, ScreenCentre(*rect));
        Tick();
        engine::Input::Feed().EndTouch(0);
        Tick(2);
    }
    // The scene's object of that name (below the canvas).
    static engine::GameObject& Named(const std::string& name) {
        for (engine::Transform* t : engine::FindObjectsOfType<engine::Transform>())
            if (t->gameObject().name == name) return t->gameObject();
        throw std::out_of_range("no object " + name);
    }
    static game::ShopPanel& Shop() { return *game::ShopPanel::Instance(); }
    static game::ShopItem& Card(const std::string& record) {
        for (const auto& card : Shop().merch[0].items)
            if (card && card->ItemName() == record) return *card;
        throw std::out_of_range("no card " + record);
    }
    // The outfits the player's figure shows.
    std::string Worn() const {
        auto* skins = game::GameController::Instance()
                          ->CurrentCharacterMover()
                          ->GetComponentInChildren<game::ScinController>();
        std::string worn;
        for (const auto& element : skins->scins)
            if (element->gameObject().activeSelf())
                worn += (worn.empty() ? "" : " ") + element->gameObject().name;
        return worn;
    }
    int Raised(const char* name) const {
        auto it = raised_.find(name);
        return it == raised_.end() ? 0 : it->second;
    }
    static std::string CoinsShown() { return Shop().coinsText->text(); }
    static engine::Button& BuyButton() { return *Shop().buyButton; }

  private:
    GameSession& session_;
    game::GameController& game_;
    std::vector<game::Unsubscribe> unsubscribe_;
    std::map<std::string, int> raised_;
};

}  // namespace stash
