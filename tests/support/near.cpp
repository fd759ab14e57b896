/*
 * Implements the tolerance checks behind the tests' Near assertions. Vectors and colours go
 * through one template, Within, which compares component by component and stops at the first that
 * is out of range; rotations are compared by the single angle between them. The text of a failure
 * is built only when a check fails.
 */
#include "tests/support/near.h"

#include <cmath>
#include <sstream>

namespace stash::testing {
namespace {

template <class V>
std::string Shown(const V& v, int n) {
    std::ostringstream out;
    out << "(";
    for (int i = 0; i < n; ++i) out << (i ? ", " : "") << v[i];
    out << ")";
    return out.str();
}

template <class V>
::testing::AssertionResult Within(const V& actual, const V& expected, int n, float tolerance) {
    // The comparison is negated so that a NaN difference fails too: NaN <= tolerance is false,
    // whereas a plain > test would let it pass.
    for (int i = 0; i < n; ++i)
        if (!(std::fabs(actual[i] - expected[i]) <= tolerance))
            return ::testing::AssertionFailure()
                   << Shown(actual, n) << " is not " << Shown(expected, n) << " within " << tolerance;
    return ::testing::AssertionSuccess();
}

}  // namespace

::testing::AssertionResult Near(const engine::Vector2& actual, const engine::Vector2& expected,
                                float tolerance) {
    return Within(actual, expected, 2, tolerance);
}

::testing::AssertionResult Near(const engine::Vector3& actual, const engine::Vector3& expected,
                                float tolerance) {
    return Within(actual, expected, 3, tolerance);
}

::testing::AssertionResult Near(const engine::Quaternion& actual, const engine::Quaternion& expected,
                                float degrees) {
    const float angle = engine::Angle(actual, expected);
    if (angle <= degrees) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << "the rotations are " << angle << " degrees apart, not within " << degrees;
}

::testing::AssertionResult Near(const engine::Color& actual, const engine::Color& expected, float tolerance) {
    // The channels are copied into arrays because Within indexes its arguments; alpha is left out.
    const float a[] = {actual.r, actual.g, actual.b}, e[] = {expected.r, expected.g, expected.b};
    return Within(a, e, 3, tolerance);
}

}  // namespace stash::testing
