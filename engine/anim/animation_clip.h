#pragma once
// Animation clips as the headless engine knows them: a name, a length, the events placed on the
// clip's timeline and curves that move nodes (local position or rotation of the animator's node or
// a descendant). Figure poses are content for the drawing backend; moving parts of a level (a
// press's plates) are driven by the curves, so that their bodies follow in the physics.
#include <optional>
#include <string>
#include <vector>

#include "engine/data/fields.h"
#include "engine/data/payload.h"
#include "engine/math/curve.h"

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

enum class ClipProperty { LocalPosition, LocalEulerAngles };
ENGINE_ENUM_NAMES(ClipProperty, {ClipProperty::LocalPosition, "localPosition"},
                  {ClipProperty::LocalEulerAngles, "localEulerAngles"})

// The curves of one node's property, by clip time; an axis without a curve keeps the node's own.
struct ClipCurve {
    std::string path;  // below the animator's node ("Plates/Left"); empty: that node itself
    ClipProperty property = ClipProperty::LocalPosition;
    std::optional<AnimationCurve> x, y, z;

    template <class V>
    void Fields(V& v) {
        v("path", path);
        v("property", property);
        v("x", x);
        v("y", y);
        v("z", z);
    }
};

struct AnimationClip {
    std::string name;
    float length = 1.0f;  // seconds
    bool loop = false;
    std::vector<AnimationEvent> events;  // kept sorted by time
    std::vector<ClipCurve> curves;

    void SortEvents();

    template <class V>
    void Fields(V& v) {
        v("name", name);
        v("length", length);
        v("loop", loop);
        v("events", events);
        v("curves", curves);
    }
};

}  // namespace engine
