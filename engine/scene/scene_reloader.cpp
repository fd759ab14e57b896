/*
 * Reloads the active scene by passing its name to SceneManager::LoadScene.
 */
#include "engine/scene/scene_reloader.h"

#include "engine/scene/scene.h"

namespace engine {

void SceneReloader::ReloadActiveScene() {
    SceneManager::LoadScene(SceneManager::GetActiveScene().name());
}

}  // namespace engine
