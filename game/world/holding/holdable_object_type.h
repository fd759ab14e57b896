#pragma once
// A kind of carriable object. Two objects are of the same kind when they refer to the same record,
// and the mission steps of a level are such records.
#include <memory>

#include "engine/data/resources.h"
#include "engine/render/sprite.h"

namespace game {

class HoldableObjectType : public engine::Asset {
  public:
    std::shared_ptr<engine::Sprite> icon;

    template <class V>
    void Fields(V& v) {
        v("icon", icon);
    }
};

}  // namespace game
