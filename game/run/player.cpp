/*
 * Each frame turns the player's input into a single Move call on the racer, carrying one steering
 * vector and the jump flag.
 */
#include "game/run/player.h"

#include "engine/core/log.h"
#include "engine/data/registry.h"
#include "engine/input/input.h"
#include "game/core/audio_manager.h"
#include "game/core/input_manager.h"

namespace game {

void Player::Update() {
    CharacterControllerMax* racer = controller.get();
    if (!racer) {
        if (!reported_) engine::Log::Error("The Player has no racer controller to drive", &gameObject());
        reported_ = true;
        return;
    }
    InputManager& input = InputManager::Instance();
    // Stored even when moveVector steers, so input() still reports the stick.
    input_ = {input.GetAxis("Horizontal"), input.GetAxis("Vertical")};
    const bool jump = engine::Input::GetKeyDown(engine::KeyCode::Space) || input.GetButtonDown("Jump");
    // The sound follows the press itself, whatever Move makes of it.
    if (jump) PlayLibrarySound(&SFXLibrary::jump);
    if (engine::Magnitude(moveVector) == 0) {
        racer->Move(input_, jump);
    } else {
        racer->Move({moveVector.x, moveVector.y}, jump);
    }
}

ENGINE_REGISTER(Player) {}

}  // namespace game
