#pragma once
// Running the shipped mission scene the way the executable does, on a data folder of the test's.
#include <filesystem>
#include <stdexcept>

#include "app/runner.h"
#include "game/mission/game_controller.h"

namespace stash {

inline RunOptions MissionOptions(const std::filesystem::path& data) {
    RunOptions o;
    o.scene = "mission";
    o.contentDir = STASH_CONTENT_DIR;
    o.dataDir = data;
    o.fixedDelta = 0.02f;
    return o;
}

// Ticks until the level is in place (the load spans two frames).
inline game::GameController& LoadedGame(GameSession& session) {
    for (int i = 0; i < 10; ++i) {
        auto game = game::GameController::Instance();
        if (game && game->isLevelLoaded()) return *game;
        session.Tick(0.02f);
    }
    throw std::runtime_error("the level did not load");
}

}  // namespace stash
