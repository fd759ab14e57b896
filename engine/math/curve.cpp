/*
 * Builds keyframe curves and samples them. The factories produce two keys and pass them through
 * the sorting constructor, and AddKey inserts in place, so the binary searches in AddKey and
 * Evaluate can rely on time order.
 */
#include "engine/math/curve.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <string>
#include <utility>

namespace engine {
namespace {

bool EarlierKey(const Keyframe& a, const Keyframe& b) {
    return a.time < b.time;
}

// Two keys at one time would make a span of no length.
void RequireSpan(const char* what, float timeStart, float timeEnd) {
    if (timeStart == timeEnd) {
        throw std::invalid_argument(std::string("AnimationCurve::") + what +
                                    ": start and end times are equal");
    }
}

}  // namespace

AnimationCurve::AnimationCurve(std::vector<Keyframe> keyframes) : keys(std::move(keyframes)) {
    // Stable, so keys that share a time stay in the order given; unlike AddKey, this drops no
    // duplicates.
    std::stable_sort(keys.begin(), keys.end(), EarlierKey);
}

AnimationCurve AnimationCurve::Linear(float timeStart, float valueStart, float timeEnd, float valueEnd) {
    RequireSpan("Linear", timeStart, timeEnd);
    // With both tangents equal to the slope, the cubic reduces to a line: from (0, 0) to (2, 4)
    // the slope is 2, and time 1 evaluates to 2.
    const float slope = (valueEnd - valueStart) / (timeEnd - timeStart);
    return AnimationCurve({{timeStart, valueStart, slope, slope}, {timeEnd, valueEnd, slope, slope}});
}

AnimationCurve AnimationCurve::EaseInOut(float timeStart, float valueStart, float timeEnd, float valueEnd) {
    RequireSpan("EaseInOut", timeStart, timeEnd);
    // Omitted tangents default to 0, which flattens both ends.
    return AnimationCurve({{timeStart, valueStart}, {timeEnd, valueEnd}});
}

AnimationCurve AnimationCurve::Constant(float timeStart, float timeEnd, float value) {
    RequireSpan("Constant", timeStart, timeEnd);
    return AnimationCurve({{timeStart, value}, {timeEnd, value}});
}

int AnimationCurve::AddKey(const Keyframe& key) {
    const auto at = std::lower_bound(keys.begin(), keys.end(), key, EarlierKey);
    // lower_bound finds the first key not earlier than the new one, so checking that single key is
    // enough to detect an equal time.
    if (at != keys.end() && at->time == key.time) return -1;
    const auto index = at - keys.begin();
    keys.insert(at, key);
    return static_cast<int>(index);
}

float AnimationCurve::Evaluate(float time) const {
    if (keys.empty()) return 0.0f;
    if (time <= keys.front().time) return keys.front().value;
    if (time >= keys.back().time) return keys.back().value;

    // First key strictly after time; the span starts at the one before it, so it has a length.
    const auto next = std::upper_bound(keys.begin(), keys.end(), time,
                                       [](float t, const Keyframe& key) { return t < key.time; });
    const Keyframe& k0 = *(next - 1);
    const Keyframe& k1 = *next;
    // Must precede the blend: an infinite tangent times a zero weight would be NaN.
    if (std::isinf(k0.outTangent) || std::isinf(k1.inTangent)) return k0.value;

    const float span = k1.time - k0.time;
    const float s = (time - k0.time) / span;
    const float s2 = s * s;
    const float s3 = s2 * s;
    const float h00 = 2.0f * s3 - 3.0f * s2 + 1.0f;
    const float h10 = s3 - 2.0f * s2 + s;
    const float h01 = -2.0f * s3 + 3.0f * s2;
    const float h11 = s3 - s2;
    // Tangents are slopes per unit of time while s runs from 0 to 1, so span rescales them.
    return h00 * k0.value + h10 * span * k0.outTangent + h01 * k1.value + h11 * span * k1.inTangent;
}

}  // namespace engine
