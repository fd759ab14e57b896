#include "game/mission/level_controller.h"

#include <algorithm>
#include <stdexcept>

#include "engine/core/log.h"
#include "engine/data/registry.h"
#include "engine/prefs/player_prefs.h"
#include "game/core/composite_format.h"
#include "game/core/event_manager.h"
#include "game/core/events.h"
#include "game/core/prefs_keys.h"

namespace game {

int LevelController::CurrentLevelIndex() {
    return engine::PlayerPrefs::GetInt(PrefsKeys::LevelIndex, PrefsKeys::LevelIndexDefault);
}

int LevelController::PassLevelInterationsCount() {
    return engine::PlayerPrefs::GetInt(PrefsKeys::PassLevelsInteration,
                                       PrefsKeys::PassLevelsInterationDefault);
}

void LevelController::OverrideCurrentPrefsIndex(int index) {
    engine::PlayerPrefs::SetInt(PrefsKeys::LevelIndex, index);
}

void LevelController::OverridePassLevelInterationsCount(int count) {
    engine::PlayerPrefs::SetInt(PrefsKeys::PassLevelsInteration, count);
}

void LevelController::ResetPrefs() {
    OverrideCurrentPrefsIndex(1);
    OverridePassLevelInterationsCount(0);
}

void LevelController::IterateLevel() {
    OverrideCurrentPrefsIndex(CurrentLevelIndex() + 1);
}

void LevelController::Awake() {
    if (auto bus = EventManager::Instance())
        bus->AddListener(Events::OnWin, Action::Of(*this, &LevelController::IterateLevel));
}

std::string LevelController::LevelPath(int index) const {
    const std::string argument = std::to_string(index);
    return CompositeFormat(pathToLevel, std::span<const std::string>(&argument, 1));
}

Level* LevelController::GetCurrentLevel() {
    notLoadLevel = false;
    // Fewer than one repeated level would never reach the first template again.
    int repeat = repeatLastCount;
    if (repeat < 1) {
        engine::Log::Warning("repeatLastCount " + std::to_string(repeatLastCount) + " is below 1; 1 is used",
                             this);
        repeat = 1;
    }
    // The pass counter is stored only once a template is found, so a store that cannot serve a
    // level is left as it was.
    const int storedPasses = PassLevelInterationsCount();
    int passes = storedPasses;
    for (;;) {
        engine::Resources::UnloadUnusedAssets();
        const int index = CurrentLevelIndex();
        const long long raw = static_cast<long long>(index) - static_cast<long long>(passes) * repeat;
        const int loadIndex = static_cast<int>(std::max<long long>(1, raw));
        engine::Log::Info("Current level index = " + std::to_string(index));
        engine::Log::Info("Load level index = " + std::to_string(loadIndex));
        engine::Log::Info("Pass level iterations = " + std::to_string(passes));
        if (Level* level = GetLevel(loadIndex)) {
            if (passes != storedPasses) OverridePassLevelInterationsCount(passes);
            if (levelIndexText) levelIndexText->SetValue(std::to_string(index));
            return level;
        }
        // Past the first template every lookup would run past the end again.
        if (loadIndex == 1)
            throw std::runtime_error("the level store has no first level (no template at \"" + LevelPath(1) +
                                     "\")");
        ++passes;
    }
}

ENGINE_REGISTER(LevelController) {
    type.Op("IterateLevel", &LevelController::IterateLevel);
    type.Op("ResetPrefs", [](LevelController&) { LevelController::ResetPrefs(); });
}

}  // namespace game
