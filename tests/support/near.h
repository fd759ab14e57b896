#pragma once
// Vectors, rotations and colours compared within a tolerance (per component; rotations by their
// angle in degrees), with a failure message that shows both values.
#include <gtest/gtest.h>

#include "engine/math/color.h"
#include "engine/math/quaternion.h"
#include "engine/math/vector.h"

namespace stash::testing {

::testing::AssertionResult Near(const engine::Vector2& actual, const engine::Vector2& expected,
                                float tolerance = 1e-3f);
::testing::AssertionResult Near(const engine::Vector3& actual, const engine::Vector3& expected,
                                float tolerance = 1e-5f);
::testing::AssertionResult Near(const engine::Quaternion& actual, const engine::Quaternion& expected,
                                float degrees = 0.05f);
// Red, green and blue only.
::testing::AssertionResult Near(const engine::Color& actual, const engine::Color& expected,
                                float tolerance = 0.04f);

template <class T>
void ExpectNear(const T& actual, const T& expected, float tolerance) {
    EXPECT_TRUE(Near(actual, expected, tolerance));
}
inline void ExpectNear(const engine::Vector2& actual, const engine::Vector2& expected) {
    EXPECT_TRUE(Near(actual, expected));
}

}  // namespace stash::testing
