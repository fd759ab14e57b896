#pragma once
// Animation clips as the headless engine knows them: a name, a length and the events placed on
// the clip's timeline. Poses are content for the drawing backend; the game only relies on
// lengths and event moments.
#include <optional>
#include <string>
#include <vector>

#include "engine/data/fields.h"
#include "engine/data/payload.h"

namespace engine {

// At `time` seconds into the clip, call the operation `function` (by its registered name) on
// every component of the animator's object that has one, with the fixed argument if one is set.
struct AnimationEvent {
    float time = 0.0f;
    std::string function;
    std::optional<std::string> stringParameter;
    std::optional<float> floatParameter;
    std::optional<int> intParameter;
    std::optional<bool> boolParameter;

    // The fixed argument, or an empty payload when the event has none.
    Payload argument() const;

    template <class V>
    void Fields(V& v) {
        v("time", time);
        v("function", function);
        v("stringParameter", stringParameter);
        v("floatParameter", floatParameter);
        v("intParameter", intParameter);
        v("boolParameter", boolParameter);
    }
};

struct AnimationClip {
    std::string name;
    float length = 1.0f;  // seconds
    bool loop = false;
    std::vector<AnimationEvent> events;  // kept sorted by time

    void SortEvents();

    template <class V>
    void Fields(V& v) {
        v("name", name);
        v("length", length);
        v("loop", loop);
        v("events", events);
    }
};

}  // namespace engine
