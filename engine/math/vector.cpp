/*
 * Computes the vector operations that need a branch, a root or a trig call, for two and three
 * dimensions. Templates over the dimension hold the shared arithmetic, and the overloads for
 * Vector2 and Vector3 forward to them. The projections and the angles share one length test, so
 * near-zero input takes an early return instead of a division by almost nothing.
 */
#include "engine/math/vector.h"

#include <cmath>

namespace engine {
namespace {

template <glm::length_t L>
using Vec = glm::vec<L, float, glm::defaultp>;

template <glm::length_t L>
Vec<L> NormalizedOf(const Vec<L>& v) {
    const float magnitude = glm::length(v);
    return magnitude > kEpsilon ? v / magnitude : Vec<L>(0.0f);
}

template <glm::length_t L>
Vec<L> MoveTowardsOf(const Vec<L>& current, const Vec<L>& target, float maxDistanceDelta) {
    const Vec<L> toTarget = target - current;
    const float sqrDistance = glm::dot(toTarget, toTarget);
    // Equal points must return here, or the division below would be 0/0. The sign test matters
    // because squaring hides it: with distance 1 and delta -1, the squares match, yet the result
    // should step away from the target, not land on it.
    if (sqrDistance == 0.0f ||
        (maxDistanceDelta >= 0.0f && sqrDistance <= maxDistanceDelta * maxDistanceDelta)) {
        return target;
    }
    return current + toTarget / std::sqrt(sqrDistance) * maxDistanceDelta;
}

template <glm::length_t L>
Vec<L> ClampMagnitudeOf(const Vec<L>& vector, float maxLength) {
    const float sqrLength = glm::dot(vector, vector);
    // A zero vector always leaves here, so the root below is never zero. With (3, 4) and a limit
    // of 2.5, 25 > 6.25 and the scale is 2.5 / 5 = 0.5, giving (1.5, 2).
    if (sqrLength <= maxLength * maxLength) return vector;
    return vector * (maxLength / std::sqrt(sqrLength));
}

bool HasDirection(float sqrMagnitude) {
    return sqrMagnitude >= kEpsilon * kEpsilon;
}

// atan2 keeps small and near-opposite angles accurate, where acos of the dot product loses them.
float AngleFromSinCos(float sinTimesLengths, float cosTimesLengths) {
    // Both arguments carry the same factor, the product of the two lengths, which atan2 cancels;
    // callers need not normalize.
    return std::atan2(sinTimesLengths, cosTimesLengths) * Rad2Deg;
}

float Cross2(const Vector2& a, const Vector2& b) {
    return a.x * b.y - a.y * b.x;
}

}  // namespace

Vector2 Normalized(const Vector2& v) {
    return NormalizedOf(v);
}
Vector3 Normalized(const Vector3& v) {
    return NormalizedOf(v);
}

Vector2 MoveTowards(const Vector2& current, const Vector2& target, float maxDistanceDelta) {
    return MoveTowardsOf(current, target, maxDistanceDelta);
}
Vector3 MoveTowards(const Vector3& current, const Vector3& target, float maxDistanceDelta) {
    return MoveTowardsOf(current, target, maxDistanceDelta);
}

float Angle(const Vector2& from, const Vector2& to) {
    return std::fabs(SignedAngle(from, to));
}

float Angle(const Vector3& from, const Vector3& to) {
    if (!HasDirection(SqrMagnitude(from)) || !HasDirection(SqrMagnitude(to))) return 0.0f;
    return AngleFromSinCos(glm::length(glm::cross(from, to)), glm::dot(from, to));
}

float SignedAngle(const Vector2& from, const Vector2& to) {
    if (!HasDirection(SqrMagnitude(from)) || !HasDirection(SqrMagnitude(to))) return 0.0f;
    return AngleFromSinCos(Cross2(from, to), glm::dot(from, to));
}

float SignedAngle(const Vector3& from, const Vector3& to, const Vector3& axis) {
    return Angle(from, to) * Sign(glm::dot(axis, glm::cross(from, to)));
}

Vector3 ProjectOnPlane(const Vector3& vector, const Vector3& planeNormal) {
    const float sqrLength = SqrMagnitude(planeNormal);
    if (!HasDirection(sqrLength)) return vector;
    return vector - planeNormal * (glm::dot(vector, planeNormal) / sqrLength);
}

Vector3 Project(const Vector3& vector, const Vector3& onNormal) {
    const float sqrLength = SqrMagnitude(onNormal);
    if (!HasDirection(sqrLength)) return Vec3::zero;
    // Dividing by the squared length normalizes both uses of onNormal without a root: (1, 3, 0)
    // onto (0, 2, 0) is 6 / 4 = 1.5, giving (0, 3, 0).
    return onNormal * (glm::dot(vector, onNormal) / sqrLength);
}

Vector2 ClampMagnitude(const Vector2& vector, float maxLength) {
    return ClampMagnitudeOf(vector, maxLength);
}
Vector3 ClampMagnitude(const Vector3& vector, float maxLength) {
    return ClampMagnitudeOf(vector, maxLength);
}

}  // namespace engine
