#pragma once
// Lets a scene document ask for its own reload (a panel's "next level" or "try again"), which
// otherwise only code can do.
#include "engine/scene/component.h"

namespace engine {

class SceneReloader : public Behaviour {
  public:
    // Loads the active scene again at the end of this frame; objects kept across loads stay.
    void ReloadActiveScene();
};

}  // namespace engine
