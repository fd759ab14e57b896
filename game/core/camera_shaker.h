#pragma once
// Shakes its own node in the horizontal plane; scenes bind Shake to their callback lists.
#include <cstdint>

#include "engine/data/event.h"
#include "engine/scene/component.h"

namespace game {

// Each Shake is one fading position shake of (strength, 0, strength). Shakes that overlap add
// up around the node's un-shaken place, so the node ends where it would be without them; a
// controller that writes this node's position (a camera follow) belongs on a parent node.
class CameraShaker : public engine::Behaviour {
  public:
    float duration = 1;
    float strength = 1;
    int32_t vibrato = 10;
    float randomness = 90;
    bool snapping = false;
    engine::Event<> onStart;
    engine::Event<> onComplete;

    void Shake();

    template <class V>
    void Fields(V& v) {
        v("duration", duration);
        v("strength", strength);
        v("vibrato", vibrato);
        v("randomness", randomness);
        v("snapping", snapping);
        v("onStart", onStart);
        v("onComplete", onComplete);
    }
};

}  // namespace game
