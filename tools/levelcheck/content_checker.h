#pragma once
// Checks the shipped content: every mission level template loads and can be won, every racer
// template can run and fall, every scene loads, the advert settings document is sound and the
// shipped analytics settings hold no key. Used by
// the levelcheck tool and by the content tests.
#include <string>
#include <string_view>
#include <vector>

namespace stash {

struct ContentProblem {
    std::string where;  // "Levels/Level2 Variant" or "scenes/mission"
    std::string message;
};

// Mission level templates "Levels/Level{n} Variant", n = 1, 2, ... until the first missing one.
std::vector<ContentProblem> CheckMissionLevels(int* levelsChecked = nullptr);
// One level template by resource path. Its skins name records of the scenes' shops, of the skin
// type of their controller.
std::vector<ContentProblem> CheckMissionLevel(const std::string& resourcePath);
// The racer templates the run mode instantiates.
inline constexpr const char* kRacerTemplates[] = {"Racers/AIRacer", "Racers/AIRacerFalseDoors",
                                                  "Racers/AIRacerMaze"};
// One racer template by resource path: the racers and players in it.
std::vector<ContentProblem> CheckRacerTemplate(const std::string& resourcePath);
std::vector<ContentProblem> CheckRacerTemplates(int* templatesChecked = nullptr);
// The run levels "RunLevels/Level{n} Variant", n = 1..3 (a game draws one for each of its runs):
// a MaxLevel root with an aiTemplate, spawn points for `racers`, a Finish, a respawn point and a
// baked navigation graph.
inline constexpr int kRunLevelCount = 3;
std::vector<ContentProblem> CheckRunLevel(const std::string& resourcePath, int racers);
// Every run level, for the largest run of the run scene.
std::vector<ContentProblem> CheckRunLevels(int* levelsChecked = nullptr);
// Every scene document under content/scenes. A shop needs a default record on every page, unique
// record names within a page, and every record under its folder loading and sold by a page; a run scene needs
// one Player racer, a run, and GameState alone on its root object.
std::vector<ContentProblem> CheckScenes(int* scenesChecked = nullptr);
// An advert settings document: well-formed, no key twice, and "SHOWADS" and "SHOWTOPBANNER" lists
// of 0 and 1 only.
std::vector<ContentProblem> CheckAdsSettingsDocument(std::string_view text, const std::string& where);
// content/settings/ads-settings.xml, the document the studio publishes.
std::vector<ContentProblem> CheckAdsSettings(int* documentsChecked = nullptr);
// The analytics config's example: JSON, `consent` a bool, each key entry a placeholder.
std::vector<ContentProblem> CheckAnalyticsExampleConfig(std::string_view text, const std::string& where);
// The publisher SDK's settings record (loads, so holds no key) and the analytics config's example.
std::vector<ContentProblem> CheckAnalyticsSettings(int* documentsChecked = nullptr);
// content/settings/ad-networks.json, the stand-in advert networks' script.
std::vector<ContentProblem> CheckAdNetworkScript(int* documentsChecked = nullptr);
// content/settings/store.json and analytics-services.json, the stand-in store's and analytics
// services' scripts: a broken one would leave the store or the record off in the shipped game.
std::vector<ContentProblem> CheckStoreAndAnalyticsScripts(int* documentsChecked = nullptr);

}  // namespace stash
