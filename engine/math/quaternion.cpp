#include "engine/math/quaternion.h"

#include <cmath>
#include <numbers>

namespace engine {
namespace {

// Extraction and basis building run in double: near the poles and for near-opposite directions
// the float products cancel badly enough to show as degrees of error.
using DVec3 = glm::dvec3;

// Below this cosine of the pitch the yaw and roll axes coincide and only their sum is defined.
constexpr double kGimbalCos = 1e-6;
// Cross products shorter than this between unit vectors mean "parallel" to double precision.
constexpr double kParallelSin = 1e-9;

float WrapDegrees(double radians) {
    double degrees = std::fmod(radians * (180.0 / std::numbers::pi), 360.0);
    if (degrees < 0.0) degrees += 360.0;
    const auto wrapped = static_cast<float>(degrees);
    // Adding +0 turns a -0 into 0, which reads better in logs and inspectors.
    return wrapped >= 360.0f ? 0.0f : wrapped + 0.0f;
}

Quaternion FromAxisAngle(const DVec3& unitAxis, double radians) {
    const DVec3 v = unitAxis * std::sin(radians * 0.5);
    return Quaternion(static_cast<float>(std::cos(radians * 0.5)), static_cast<float>(v.x),
                      static_cast<float>(v.y), static_cast<float>(v.z));
}

DVec3 AnyPerpendicular(const DVec3& unit) {
    const DVec3 helper = std::fabs(unit.x) < 0.9 ? DVec3(1.0, 0.0, 0.0) : DVec3(0.0, 1.0, 0.0);
    return glm::normalize(glm::cross(unit, helper));
}

}  // namespace

Quaternion AngleAxis(float degrees, const Vector3& axis) {
    const Vector3 unitAxis = Normalized(axis);
    if (unitAxis == Vec3::zero) return Identity();
    return glm::angleAxis(degrees * Deg2Rad, unitAxis);
}

Quaternion Euler(float x, float y, float z) {
    return AngleAxis(y, Vec3::up) * AngleAxis(x, Vec3::right) * AngleAxis(z, Vec3::forward);
}

Vector3 EulerAngles(const Quaternion& rotation) {
    const double x = rotation.x, y = rotation.y, z = rotation.z, w = rotation.w;
    const double norm = x * x + y * y + z * z + w * w;
    if (norm == 0.0) return Vec3::zero;
    const double s = 2.0 / norm;
    // Entries of the rotation matrix R = Ry(yaw) * Rx(pitch) * Rz(roll), row then column.
    const double r10 = s * (x * y + w * z);
    const double r11 = 1.0 - s * (x * x + z * z);
    const double r12 = s * (y * z - w * x);
    const double cosPitch = std::hypot(r10, r11);
    const double pitch = std::atan2(-r12, cosPitch);
    double yaw = 0.0;
    double roll = 0.0;
    if (cosPitch > kGimbalCos) {
        const double r02 = s * (x * z + w * y);
        const double r22 = 1.0 - s * (x * x + y * y);
        yaw = std::atan2(r02, r22);
        roll = std::atan2(r10, r11);
    } else {
        const double r00 = 1.0 - s * (y * y + z * z);
        const double r20 = s * (x * z - w * y);
        yaw = std::atan2(-r20, r00);
    }
    return Vector3(WrapDegrees(pitch), WrapDegrees(yaw), WrapDegrees(roll));
}

Quaternion LookRotation(const Vector3& forward, const Vector3& up) {
    DVec3 f(forward);
    const double forwardLength = glm::length(f);
    if (forwardLength < kEpsilon) return Identity();
    f /= forwardLength;
    DVec3 right = glm::cross(DVec3(up), f);
    const double rightLength = glm::length(right);
    if (rightLength < kParallelSin * glm::length(DVec3(up)) || rightLength == 0.0) {
        // No roll is defined; tilt straight from the default forward, as pitching up or down would.
        return FromToRotation(Vec3::forward, forward);
    }
    right /= rightLength;
    const glm::dmat3 basis(right, glm::cross(f, right), f);
    return Quaternion(glm::quat_cast(basis));
}

Quaternion FromToRotation(const Vector3& from, const Vector3& to) {
    DVec3 f(from);
    DVec3 t(to);
    const double fromLength = glm::length(f);
    const double toLength = glm::length(t);
    if (fromLength < kEpsilon || toLength < kEpsilon) return Identity();
    f /= fromLength;
    t /= toLength;
    const DVec3 axis = glm::cross(f, t);
    const double sinAngle = glm::length(axis);
    const double cosAngle = glm::dot(f, t);
    if (sinAngle < kParallelSin) {
        return cosAngle > 0.0 ? Identity() : FromAxisAngle(AnyPerpendicular(f), std::numbers::pi);
    }
    return FromAxisAngle(axis / sinAngle, std::atan2(sinAngle, cosAngle));
}

Quaternion Normalize(const Quaternion& q) {
    const float length = glm::length(q);
    if (!(length > 1e-12f)) return Identity();
    return q / length;
}

float Angle(const Quaternion& a, const Quaternion& b) {
    const Quaternion delta = glm::conjugate(a) * b;
    const float sinHalf = glm::length(Vector3(delta.x, delta.y, delta.z));
    return 2.0f * std::atan2(sinHalf, std::fabs(delta.w)) * Rad2Deg;
}

Quaternion SlerpUnclamped(const Quaternion& a, const Quaternion& b, float t) {
    const Quaternion start = Normalize(a);
    Quaternion end = Normalize(b);
    float cosTheta = Dot(start, end);
    if (cosTheta < 0.0f) {
        end = -end;
        cosTheta = -cosTheta;
    }
    // Nearly equal: the arc is a straight line to float precision, and sin(theta) would vanish.
    if (cosTheta > 1.0f - 1e-6f) return Normalize(start + (end - start) * t);
    const float theta = std::acos(cosTheta);
    return Normalize(start * std::sin((1.0f - t) * theta) + end * std::sin(t * theta));
}

Quaternion Lerp(const Quaternion& a, const Quaternion& b, float t) {
    t = Clamp01(t);
    const Quaternion end = Dot(a, b) < 0.0f ? -b : b;
    return Normalize(a * (1.0f - t) + end * t);
}

Quaternion RotateTowards(const Quaternion& from, const Quaternion& to, float maxDegreesDelta) {
    const float angle = Angle(from, to);
    if (angle == 0.0f || angle <= maxDegreesDelta) return to;
    return SlerpUnclamped(from, to, maxDegreesDelta / angle);
}

}  // namespace engine
