#pragma once
// Decides which mission level comes next from the stored counters and loads its template from
// the level store.
#include <string>

#include "engine/data/resources.h"
#include "game/core/singleton.h"
#include "game/mission/level.h"
#include "game/ui/formatted_text.h"

namespace game {

class LevelController : public Singleton<LevelController> {
  public:
    engine::Ref<FormattedText> levelIndexText;
    std::string pathToLevel = "Levels/Level{0} Variant";
    int repeatLastCount = 20;
    // Designer test options; the level always comes from the stored counters.
    bool notLoadLevel = false;
    bool alwaysLoadLevelIndex = false;
    int loadLevelIndex = 1;

    static int CurrentLevelIndex();
    static int PassLevelInterationsCount();
    static void OverrideCurrentPrefsIndex(int index);
    static void OverridePassLevelInterationsCount(int count);
    static void ResetPrefs();

    // "LevelIndex" + 1; runs at every "OnWin".
    void IterateLevel();
    // The template to play. Throws std::runtime_error when the store has no template 1.
    Level* GetCurrentLevel();
    // The template at `index`, or nullptr; no fallback and no counter change.
    Level* GetLevel(int index) { return GetLevel<Level>(index); }
    template <class T>
    T* GetLevel(int index) {
        engine::Resources::UnloadUnusedAssets();
        auto prefab = engine::Resources::Load<engine::Prefab>(LevelPath(index));
        if (!prefab) return nullptr;
        held_ = prefab;
        return prefab->root().GetComponent<T>();
    }
    std::string LevelPath(int index) const;
    // How many templates the store holds, numbered from 1 without gaps.
    int TemplateCount() const;

    void Awake() override;

    template <class V>
    void Fields(V& v) {
        v("levelIndexText", levelIndexText);
        v("pathToLevel", pathToLevel);
        v("repeatLastCount", repeatLastCount);
        v("notLoadLevel", notLoadLevel);
        v("alwaysLoadLevelIndex", alwaysLoadLevelIndex);
        v("loadLevelIndex", loadLevelIndex);
    }

  private:
    std::shared_ptr<engine::Prefab> held_;  // keeps the returned template loaded
};

}  // namespace game
