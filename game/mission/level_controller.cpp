/*
 * Maps a growing stored level index onto a finite set of templates. A win raises the index by one;
 * GetCurrentLevel subtracts a stored number of passes, each worth repeatLastCount levels, and
 * loads the template at the result. When that one does not exist, the passes are raised just
 * enough to land back among the templates, so play goes through the last ones again. Index and
 * passes belong together: changing one alone shifts which template is chosen.
 */
#include "game/mission/level_controller.h"

#include <algorithm>
#include <limits>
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
    // Both counters go back together: a leftover count of 3 passes at 20 levels each would keep
    // indexes 1 to 61 on template 1.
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
    const int index = CurrentLevelIndex();
    const int storedPasses = PassLevelInterationsCount();
    auto loadIndexAt = [&](long long passes) {
        // The product is taken in long long because it can exceed int. The floor of 1 serves a
        // store smaller than one pass, where index 6 less 20 would give -14.
        return static_cast<int>(std::max<long long>(1, index - passes * repeat));
    };
    auto tryPasses = [&](int passes) -> Level* {
        engine::Resources::UnloadUnusedAssets();
        engine::Log::Info("Current level index = " + std::to_string(index));
        engine::Log::Info("Load level index = " + std::to_string(loadIndexAt(passes)));
        engine::Log::Info("Pass level iterations = " + std::to_string(passes));
        return GetLevel(loadIndexAt(passes));
    };
    int passes = storedPasses;
    Level* level = tryPasses(passes);
    if (!level) {
        // Trying one more pass at a time until a template exists can take 10^8 tries for a huge
        // stored index. The templates are numbered 1..count, so the pass that first lands in
        // that range is computed instead.
        const int count = TemplateCount();
        if (count == 0)
            throw std::runtime_error("the level store has no first level (no template at \"" + LevelPath(1) +
                                     "\")");
        const long long over = static_cast<long long>(index) - count;
        // Rounds the excess up to whole passes. With 50 templates, 20 levels a pass and index 95,
        // over is 45 and needed is (45 + 19) / 20 = 3, which loads 95 - 60 = 35; index 111 later
        // needs 4 and loads 31.
        const long long needed = over <= 0 ? passes : (over + repeat - 1) / repeat;
        passes = static_cast<int>(std::max<long long>(passes, needed));
        level = tryPasses(passes);
        if (!level)
            throw std::runtime_error("the level template \"" + LevelPath(loadIndexAt(passes)) +
                                     "\" vanished while the level store was read");
    }
    if (passes != storedPasses) OverridePassLevelInterationsCount(passes);
    // The text shows the running index, 111 in that case, not the template number 31.
    if (levelIndexText) levelIndexText->SetValue(std::to_string(index));
    return level;
}

int LevelController::TemplateCount() const {
    int count = 0;
    // Counting ends at the first missing number, so a template beyond a gap is not counted; the
    // store is probed once for each number tried.
    while (count < std::numeric_limits<int>::max() && engine::Resources::Exists(LevelPath(count + 1)))
        ++count;
    return count;
}

ENGINE_REGISTER(LevelController) {
    type.Op("IterateLevel", &LevelController::IterateLevel);
    type.Op("ResetPrefs", [](LevelController&) { LevelController::ResetPrefs(); });
}

}  // namespace game
