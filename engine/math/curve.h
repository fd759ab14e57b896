#pragma once
// Designer curves: keys with in and out slopes, cubic Hermite in between.
#include <vector>

namespace engine {

struct Keyframe {
    float time = 0.0f;
    float value = 0.0f;
    float inTangent = 0.0f;   // slope (value per unit of time) arriving at the key
    float outTangent = 0.0f;  // slope leaving the key
};

class AnimationCurve {
  public:
    AnimationCurve() = default;
    // Sorts the keys by time.
    explicit AnimationCurve(std::vector<Keyframe> keyframes);

    // Straight line from (timeStart, valueStart) to (timeEnd, valueEnd).
    static AnimationCurve Linear(float timeStart, float valueStart, float timeEnd, float valueEnd);
    // S-shaped, flat at both ends.
    static AnimationCurve EaseInOut(float timeStart, float valueStart, float timeEnd, float valueEnd);
    static AnimationCurve Constant(float timeStart, float timeEnd, float value);

    // Inserts in time order and returns the key's index, or -1 (curve unchanged) when a key
    // already sits at that time.
    int AddKey(const Keyframe& key);
    int AddKey(float time, float value) { return AddKey(Keyframe{time, value}); }

    // Holds the first and last values outside the keys' range; 0 with no keys. An infinite
    // tangent on either side of a span holds the left key's value across it (a step).
    float Evaluate(float time) const;

    // Kept sorted by time; code that edits it directly keeps it so.
    std::vector<Keyframe> keys;
};

}  // namespace engine
