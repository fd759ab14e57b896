#pragma once
// Every key the game keeps in the stored preferences, with the value read when it is absent.
// Flags are integers, on only when equal to 1. Built keys join their parts with no separator.
#include <string>
#include <string_view>

namespace game::PrefsKeys {

inline constexpr const char* LevelIndex = "LevelIndex";  // default 1
inline constexpr int LevelIndexDefault = 1;
inline constexpr const char* PassLevelsInteration = "PassLevelsInteration";  // default 0
inline constexpr int PassLevelsInterationDefault = 0;
inline constexpr const char* PlayerName = "PlayerName";
inline constexpr const char* PlayerNameDefault = "Player";
inline constexpr const char* NumPlayers = "NumPlayers";
inline constexpr int NumPlayersDefault = 10;
inline constexpr const char* Coins = "Coins";
inline constexpr int CoinsDefault = 0;
inline constexpr const char* IsSoundsOn = "isSoundsOn";
inline constexpr const char* IsMusicOn = "isMusicOn";
inline constexpr const char* IsVibrationOn = "isVibrationOn";
inline constexpr int SwitchDefault = 1;
inline constexpr const char* TutorialWasShown = "TutorialWasShown";
inline constexpr int TutorialWasShownDefault = 0;
inline constexpr const char* AdsControllerFirstLaunch = "AdsControllerFirstLaunch";

// "Level" + run number (0, 1 or 2): the run-mode template of that run.
inline std::string RunLevel(int runNumber) {
    return "Level" + std::to_string(runNumber);
}
// "Merch" + page index: the page's prefix, also the key of its selected item's name.
inline std::string MerchPage(int pageIndex) {
    return "Merch" + std::to_string(pageIndex);
}
// page prefix + "IsItemOpened" + item asset name: the item is bought.
inline std::string MerchItemOpened(std::string_view pagePrefix, std::string_view itemName) {
    return std::string(pagePrefix) + "IsItemOpened" + std::string(itemName);
}
// "IAP" + product name + "Buyed": the non-consumable product was bought.
inline std::string IapBought(std::string_view product) {
    return "IAP" + std::string(product) + "Buyed";
}
inline std::string AdsShowAds(int index) {
    return "Ads.showAds" + std::to_string(index);
}
inline std::string AdsShowTopBanner(int index) {
    return "Ads.showTopBanner" + std::to_string(index);
}

// A flag reads as on only when it holds exactly 1.
inline bool IsOn(int stored) {
    return stored == 1;
}

}  // namespace game::PrefsKeys
