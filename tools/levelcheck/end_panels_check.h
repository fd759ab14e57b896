#pragma once
// The end-of-level panels of a scene: their fields set, a status picture and a reward for every
// result the scene can produce (the runs + 1 in a run scene, 1 in the mission scene), no negative
// reward, a listener of "OnWin" or "OnFail" that shows and activates each panel, and the reloads
// that follow (the mission scene reloads on "OnGameOver" and "OnWinPanelFinish"; the run scene
// leaves "OnWinPanelFinish" to its controller).
#include <string>
#include <vector>

#include "engine/scene/game_object.h"

namespace stash {

void CheckEndPanels(const std::vector<engine::GameObject*>& roots, std::vector<std::string>& problems);

}  // namespace stash
