#pragma once
// Module game/run: the run mode (its controller and game state, the run level's parts, the AI
// runners and the player's racer); builds on game/world, game/ui, game/monetisation and game/core.
//
// What carries a game of runs across the scene reloads between them. One lives for the whole app
// run; a copy a reloaded scene brings destroys its own object at creation, so the state sits alone
// on a root object of its own.
#include <cstdint>
#include <string>

#include "game/core/singleton.h"

namespace game {

enum class GameStateType : int32_t { Menu = 0, Game = 1 };

inline std::string ToString(GameStateType state) {
    return state == GameStateType::Game ? "Game" : "Menu";
}

class GameState : public Singleton<GameState> {
  public:
    GameStateType state = GameStateType::Menu;
    int runNum = 0;
    bool playing = false;
    bool playerWon = false;
    bool showAd = false;

    void Awake() override;
};

}  // namespace game
