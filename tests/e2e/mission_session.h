#pragma once
// Running the shipped mission scene the way the executable does, on a data folder of the test's.
#include <filesystem>
#include <stdexcept>

#include "app/runner.h"
#include "engine/platform/ad_networks.h"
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

// The stand-in video network answers on the main thread by frames: its rewarded videos load at
// once and reward 0.5 s into the show, or nothing fills. The other network fills nothing, so no
// banner is shown (whose choice of network would draw from the game's random numbers). Call once
// the session is made, before a frame.
inline void ScriptAdverts(bool fill) {
    engine::MobileAdScript mobile;
    mobile.fill = false;
    engine::AdNetworks::mobileStandIn()->SetScript(mobile);
    engine::VideoAdScript video;
    video.fill = fill;
    video.showSeconds = 0.5;
    engine::AdNetworks::videoStandIn()->SetScript(video);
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
