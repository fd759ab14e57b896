/*
 * Closest-point and bounds helpers on plain vectors, with no state; the capsule query builds on
 * the segment one.
 */
#pragma once
// Private to engine/physics: closest points and bounds of the primitive shapes.
#include "engine/math/math.h"

namespace engine::detail {

inline Vector3 ClosestPointOnSegment(const Vector3& p, const Vector3& a, const Vector3& b) {
    const Vector3 ab = b - a;
    const float len2 = Dot(ab, ab);
    // Ends closer than about 1e-6 count as one point, which avoids dividing by zero.
    if (len2 <= 1e-12f) return a;
    // For a = (0,0,0), b = (4,0,0), p = (1,3,0): 4 / 16 = 0.25, giving (1,0,0).
    return a + ab * Clamp01(Dot(p - a, ab) / len2);
}

// A capsule from cap centre a to cap centre b with radius r; the point itself when inside.
inline Vector3 CapsuleClosestPoint(const Vector3& p, const Vector3& a, const Vector3& b, float r) {
    const Vector3 c = ClosestPointOnSegment(p, a, b);
    const Vector3 d = p - c;
    const float len = Magnitude(d);
    // Past this test len exceeds r, so for a radius of zero or more the division below has a
    // nonzero divisor.
    if (len <= r) return p;
    return c + d * (r / len);
}

inline Bounds CapsuleBounds(const Vector3& a, const Vector3& b, float r) {
    Bounds out;
    out.SetMinMax(Min(a, b) - Vector3(r), Max(a, b) + Vector3(r));
    return out;
}

inline Vector3 ClosestPointOnTriangle(const Vector3& p, const Vector3& a, const Vector3& b,
                                      const Vector3& c) {
    // Ericson, Real-Time Collision Detection, 5.1.5.
    const Vector3 ab = b - a, ac = c - a, ap = p - a;
    const float d1 = Dot(ab, ap), d2 = Dot(ac, ap);
    // Corners and edges are tested first; each test that fails rules out a region for the later
    // ones.
    if (d1 <= 0 && d2 <= 0) return a;
    const Vector3 bp = p - b;
    const float d3 = Dot(ab, bp), d4 = Dot(ac, bp);
    if (d3 >= 0 && d4 <= d3) return b;
    const float vc = d1 * d4 - d3 * d2;
    // d1 / (d1 - d3) is the fraction along ab: 1 and -3 give 0.25.
    if (vc <= 0 && d1 >= 0 && d3 <= 0) return a + ab * (d1 / (d1 - d3));
    const Vector3 cp = p - c;
    const float d5 = Dot(ab, cp), d6 = Dot(ac, cp);
    if (d6 >= 0 && d5 <= d6) return c;
    const float vb = d5 * d2 - d1 * d6;
    if (vb <= 0 && d2 >= 0 && d6 <= 0) return a + ac * (d2 / (d2 - d6));
    const float va = d3 * d6 - d5 * d4;
    if (va <= 0 && (d4 - d3) >= 0 && (d5 - d6) >= 0)
        return b + (c - b) * ((d4 - d3) / ((d4 - d3) + (d5 - d6)));
    // Only the face is left: va, vb and vc scaled to sum to one are the corner weights.
    const float denom = 1.0f / (va + vb + vc);
    return a + ab * (vb * denom) + ac * (vc * denom);
}

inline Vector3 Abs(const Vector3& v) {
    return glm::abs(v);
}

}  // namespace engine::detail
