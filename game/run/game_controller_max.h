#pragma once
// The run mode's controller: the menu, the simulated matchmaking, and a game of runs, each on its
// own level with its own field and number of qualifiers; racers that fall into water are put back
// behind where they fell. The scene reloads between runs; GameState carries the game across.
#include <functional>
#include <string>
#include <vector>

#include "engine/data/payload.h"
#include "engine/scene/ref.h"
#include "engine/time/routine.h"
#include "engine/ui/input_field.h"
#include "engine/ui/joystick.h"
#include "engine/ui/text.h"
#include "game/core/singleton.h"
#include "game/run/game_state.h"
#include "game/run/run_level.h"
#include "game/world/character/character_controller_max.h"

namespace game {

class GameControllerMax : public Singleton<GameControllerMax> {
  public:
    static constexpr int kLobbySize = 20;
    static constexpr float kCountdown = 3;

    engine::Ref<engine::GameObject> loadingPanel;
    engine::Ref<engine::Joystick> joystick;
    int maxLivesCount = 3;
    int level = 1;
    std::vector<RunSettings> runSettings;
    engine::Ref<engine::Text> lblTask;
    engine::Ref<engine::Text> lblEliminated;
    engine::Ref<engine::InputField> lblPlayerName;
    engine::Ref<engine::Text> lblMatched;
    engine::Ref<engine::Text> lblCountdown;

    CharacterControllerMax* player() const { return player_.get(); }
    MaxLevel* LoadedLevel() const { return loadedLevel_.get(); }
    int MaxLivesCount() const { return maxLivesCount; }
    bool isLevelLoaded() const { return isLevelLoaded_; }
    const std::vector<engine::Ref<CharacterControllerMax>>& racers() const { return racers_; }
    const std::vector<engine::Ref<CharacterControllerMax>>& finishers() const { return finishers_; }

    void StartGame();
    void Home();
    void SetPlayerName(const std::string& name);
    // Bound to "OnWaterEnter": only a racer's collider as payload counts.
    void OnWaterEnter(const engine::Payload& payload);
    void PlaceBack(CharacterControllerMax* racer);
    void UpdateInfo() {}
    void StartLevel(MaxLevel* level);
    void OnCharacterFinished(CharacterControllerMax* racer);
    void OnWinPanelFinished();

    void Awake() override;
    void Start() override;

    template <class V>
    void Fields(V& v) {
        v("loadingPanel", loadingPanel);
        v("joystick", joystick);
        v("maxLivesCount", maxLivesCount);
        v("level", level);
        v("runSettings", runSettings);
        v("lblTask", lblTask);
        v("lblEliminated", lblEliminated);
        v("lblPlayerName", lblPlayerName);
        v("lblMatched", lblMatched);
        v("lblCountdown", lblCountdown);
    }

  private:
    GameState& State();
    void StartMenu();
    void StartRun();
    void FindPlayer();
    void PrepareShop();
    engine::Routine Matchmaking();
    engine::Routine LoadRoutine(engine::Ref<MaxLevel> level);
    void Spawn(int count);
    engine::Routine Countdown();
    // Runs `action` after `seconds` of game time, unless this scene goes first.
    void After(float seconds, std::function<void()> action);
    engine::Routine Delayed(float seconds, std::function<void()> action);
    void Win();
    static void ReloadScene();
    void SetCameraFollowing(bool on);

    engine::Ref<CharacterControllerMax> player_;
    engine::Ref<MaxLevel> loadedLevel_;
    std::vector<engine::Ref<CharacterControllerMax>> racers_;
    std::vector<engine::Ref<CharacterControllerMax>> finishers_;
    std::vector<engine::Ref<engine::Component>> respawnPoints_;
    bool isLevelLoaded_ = false;
};

}  // namespace game
