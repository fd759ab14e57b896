#pragma once
// Checks the shipped content: every mission level template loads and can be won, and every scene
// loads. Used by the levelcheck tool and by the content tests.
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
// Every scene document under content/scenes.
std::vector<ContentProblem> CheckScenes(int* scenesChecked = nullptr);

}  // namespace stash
