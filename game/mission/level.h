#pragma once
// The component at the root of every mission level template: the ordered mission steps and the
// level's navigation graph.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/scene/component.h"
#include "game/world/holding/holdable_object_type.h"

namespace game {

class Level : public engine::Behaviour {
  public:
    std::vector<std::shared_ptr<HoldableObjectType>> steps;
    std::string bytes;  // the navigation graph as Base64 text

    // The decoded graph; empty when `bytes` is empty. Throws std::invalid_argument on bad text.
    std::vector<uint8_t> Data() const;

    template <class V>
    void Fields(V& v) {
        v("steps", steps);
        v("bytes", bytes);
    }
};

}  // namespace game
