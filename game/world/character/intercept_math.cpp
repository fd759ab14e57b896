#include "game/world/character/intercept_math.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace game {
namespace {

// Below this a squared speed counts as standing, and a speed difference as none.
constexpr double kThreshold = 0.001;

// Doubles keep b^2 - 4ac from cancelling away for far targets.
double InterceptTime(double s, const engine::Vector3& p, const engine::Vector3& v) {
    const double vv = glm::dot(glm::dvec3(v), glm::dvec3(v));
    if (vv < kThreshold) return 0.0;
    const double vp = glm::dot(glm::dvec3(v), glm::dvec3(p));
    const double pp = glm::dot(glm::dvec3(p), glm::dvec3(p));
    const double a = vv - s * s;
    if (std::fabs(a) < kThreshold) return std::max(pp / (-2.0 * vp), 0.0);
    const double b = 2.0 * vp;
    const double c = pp;
    const double d = b * b - 4.0 * a * c;
    if (d > 0.0) {
        const double t1 = (-b + std::sqrt(d)) / (2.0 * a);
        const double t2 = (-b - std::sqrt(d)) / (2.0 * a);
        if (t1 > 0.0) return t2 > 0.0 ? std::min(t1, t2) : t1;
        return std::max(t2, 0.0);
    }
    if (d < 0.0) return 0.0;
    return std::max(-b / (2.0 * a), 0.0);
}

}  // namespace

float FirstOrderInterceptTime(float speed, const engine::Vector3& relativePosition,
                              const engine::Vector3& relativeVelocity) {
    // An offset at right angles to the velocity (or none at all) divides by zero in the equal-speed
    // form; an endless time would send the chaser to infinity. Beyond float range counts as endless.
    const double t = InterceptTime(speed, relativePosition, relativeVelocity);
    return t <= std::numeric_limits<float>::max() ? static_cast<float>(t) : 0.0f;
}

engine::Vector3 FirstOrderIntercept(const engine::Vector3& chaserPosition,
                                    const engine::Vector3& chaserVelocity, float chaserSpeed,
                                    const engine::Vector3& targetPosition,
                                    const engine::Vector3& targetVelocity) {
    const engine::Vector3 relativeVelocity = targetVelocity - chaserVelocity;
    const float t = FirstOrderInterceptTime(chaserSpeed, targetPosition - chaserPosition, relativeVelocity);
    return targetPosition + t * relativeVelocity;
}

engine::Vector3 FirstOrderIntercept(const engine::Vector3& chaserPosition, float chaserSpeed,
                                    const engine::Vector3& targetPosition,
                                    const engine::Vector3& targetVelocity) {
    return FirstOrderIntercept(chaserPosition, engine::Vec3::zero, chaserSpeed, targetPosition,
                               targetVelocity);
}

}  // namespace game
