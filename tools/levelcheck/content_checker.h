#pragma once
// Checks the shipped content: every mission level template loads and can be won, every racer
// template can run and fall, and every scene loads. Used by the levelcheck tool and by the content tests.
#include <string>
#include <vector>

namespace stash {

struct ContentProblem {
    std::string where;  // "Levels/Level2 Variant" or "scenes/mission"
    std::string message;
};

// Mission level templates "Levels/Level{n} Variant", n = 1, 2, ... until the first missing one.
std::vector<ContentProblem> CheckMissionLevels(int* levelsChecked = nullptr);
// One level template by resource path.
std::vector<ContentProblem> CheckMissionLevel(const std::string& resourcePath);
// The racer templates the run mode instantiates.
inline constexpr const char* kRacerTemplates[] = {"Racers/AIRacer"};
// One racer template by resource path: the racers and players in it.
std::vector<ContentProblem> CheckRacerTemplate(const std::string& resourcePath);
std::vector<ContentProblem> CheckRacerTemplates(int* templatesChecked = nullptr);
// Every scene document under content/scenes.
std::vector<ContentProblem> CheckScenes(int* scenesChecked = nullptr);

}  // namespace stash
