#pragma once
// Module game/mission: the mission mode (level templates, the level store, the game controller);
// builds on game/world, game/ui and game/core.
//
// The spine of the mission mode: builds the running level from its template, keeps the mission
// bookkeeping (the empty slots of each kind, the current step), decides the win, counts the
// player's lives and decides the fail, shows and tints slots, and once a frame hands dropped
// objects to the nearest idle guard to carry back.
#include <memory>
#include <utility>
#include <vector>

#include "engine/data/event.h"
#include "engine/render/material.h"
#include "engine/time/routine.h"
#include "engine/ui/joystick.h"
#include "engine/ui/text.h"
#include "game/core/singleton.h"
#include "game/mission/level.h"
#include "game/world/ai/character_ai.h"
#include "game/world/character/character_mover.h"
#include "game/world/holding/holdable_object.h"
#include "game/world/holding/holder.h"

namespace game {

enum class GameControllerState : int32_t { Menu = 0, Game = 1, GameFinish = 2 };

class GameController : public Singleton<GameController> {
  public:
    // Slots of one kind that are still empty; kinds in the order their first slot was found.
    using MissionList =
        std::vector<std::pair<std::shared_ptr<HoldableObjectType>, std::vector<engine::Ref<HoldableObject>>>>;

    engine::Ref<engine::Text> debugText;
    engine::Ref<engine::GameObject> loadingPanel;
    std::shared_ptr<engine::Material> missionMaterial;
    engine::Ref<engine::Joystick> joystick;
    bool alwaysShowMission = false;
    bool useColorsMissionTypeColor = false;
    engine::Color missionColorNotSelected{0, 1, 0, 1};
    engine::Color missionColorSelected{1, 0.9215686f, 0.01568628f, 1};
    int maxLivesCount = 3;
    // Invoked by SetInstall with (slot, installed); the mission step icons listen.
    engine::Event<HoldableObject*, bool> onSetInstall;

    GameControllerState GameState() const { return gameState_; }
    Level* LoadedLevel() const { return loadedLevel_.get(); }
    const MissionList& MissionDict() const { return missionDict_; }
    const std::vector<engine::Ref<HoldableObject>>& AllHoldableObjects() const { return allHoldableObjects_; }
    const std::vector<engine::Ref<HoldableObject>>& FreeObjects() const { return freeObjects_; }
    const std::vector<engine::Ref<CharacterAI>>& AICharaters() const { return aiCharacters_; }
    CharacterMover* CurrentCharacterMover() const { return currentCharacterMover_.get(); }
    int LivesCount() const { return livesCount_; }
    int MaxLivesCount() const { return maxLivesCount; }
    bool showColors() const { return alwaysShowMission && useColorsMissionTypeColor; }
    bool isLevelLoaded() const { return isLevelLoaded_; }

    void LoadLevel();
    void OnGetObject(HolderObjectPair pair);
    void OnLoseObject(HolderObjectPair pair);
    void SetInstall(HoldableObject* object, bool installed);
    void UpdateInfo();
    void UpdateVisibility(HoldableObject* object, bool selected);
    HoldableObjectType* GetCurrentStep() const;
    void LoseLife();
    void AddLife();

    void Awake() override;
    void Start() override;
    void Update() override;

    template <class V>
    void Fields(V& v) {
        v("debugText", debugText);
        v("loadingPanel", loadingPanel);
        v("missionMaterial", missionMaterial);
        v("joystick", joystick);
        v("alwaysShowMission", alwaysShowMission);
        v("useColorsMissionTypeColor", useColorsMissionTypeColor);
        v("missionColorNotSelected", missionColorNotSelected);
        v("missionColorSelected", missionColorSelected);
        v("maxLivesCount", maxLivesCount);
    }

  private:
    engine::Routine LoadLevelRoutine(Level* level);
    void LoadNavigationGraph(const Level& level);
    // The mission slots by kind, with their install callbacks and the mission material.
    void CollectMissionSlots(const std::vector<engine::Ref<HoldableObject>>& holdables);
    void GiveMissionLook(HoldableObject& slot);
    void DropStepsWithoutSlots();
    std::vector<engine::Ref<HoldableObject>>* SlotsOf(const HoldableObjectType* kind);
    void ApplySlotRule(HoldableObject& slot, bool selected);
    void SetLives(int count);
    void Win();
    void CarryObjectsBack();
    bool SeesObject(const CharacterAI& ai, const HoldableObject& object) const;

    GameControllerState gameState_ = GameControllerState::Menu;
    engine::Ref<Level> loadedLevel_;
    MissionList missionDict_;
    std::vector<engine::Ref<HoldableObject>> allHoldableObjects_;
    std::vector<engine::Ref<HoldableObject>> freeObjects_;
    std::vector<engine::Ref<CharacterAI>> aiCharacters_;
    engine::Ref<CharacterMover> currentCharacterMover_;
    std::vector<std::shared_ptr<engine::Material>> missionMaterials_;
    int livesCount_ = 0;
    bool isLevelLoaded_ = false;
};

ENGINE_ENUM_NAMES(GameControllerState, {GameControllerState::Menu, "Menu"},
                  {GameControllerState::Game, "Game"}, {GameControllerState::GameFinish, "GameFinish"})

}  // namespace game
