#pragma once
// A figure's sight: the targets it currently sees.
#include <vector>

#include "engine/scene/component.h"
#include "engine/scene/transform.h"

namespace game {

class FieldOfView : public engine::Behaviour {
  public:
    // The targets in sight, nearest last seen first; destroyed ones read as empty.
    std::vector<engine::Ref<engine::Transform>> visibleTargets;
};

}  // namespace game
