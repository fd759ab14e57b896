#pragma once
// The names of every bus event of the game. Raisers and listeners use these constants.
namespace game::Events {

inline constexpr const char* OnLevelLoaded = "OnLevelLoaded";
inline constexpr const char* OnGetObject = "OnGetObject";        // payload: HolderObjectPair
inline constexpr const char* OnLoseObject = "OnLoseObject";      // payload: HolderObjectPair
inline constexpr const char* OnWasInstalled = "OnWasInstalled";  // payload: HoldableObject*
inline constexpr const char* OnWin = "OnWin";
inline constexpr const char* OnLoseLife = "OnLoseLife";
inline constexpr const char* OnFail = "OnFail";
inline constexpr const char* OnLivesCountChanged = "OnLivesCountChanged";  // payload: int
inline constexpr const char* OnContinue = "OnContinue";
inline constexpr const char* OnGameOver = "OnGameOver";
inline constexpr const char* OnFinished = "OnFinished";      // payload: CharacterControllerMax*
inline constexpr const char* OnWaterEnter = "OnWaterEnter";  // raised twice: no payload, then the collider
inline constexpr const char* OnWinPanelFinish = "OnWinPanelFinish";
inline constexpr const char* Matchmaking = "Matchmaking";
inline constexpr const char* OnMainMenu = "OnMainMenu";
inline constexpr const char* Blink = "Blink";
inline constexpr const char* OnShopOpen = "OnShopOpen";
inline constexpr const char* OnShopClose = "OnShopClose";
inline constexpr const char* StartRoulette = "StartRoulette";
inline constexpr const char* FinishRoulette = "FinishRoulette";
inline constexpr const char* OnStartGetAward = "OnStartGetAward";
inline constexpr const char* OnFinishGetAward = "OnFinishGetAward";
inline constexpr const char* OnTutorialStart = "OnTutorialStart";
inline constexpr const char* OnTutorialFinish = "OnTutorialFinish";

}  // namespace game::Events
