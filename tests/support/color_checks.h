// Colour comparison for pixels read back from a surface, where anti-aliasing
// and blending may leave a channel one step off.
#pragma once

#include <gtest/gtest.h>

#include "platform/geometry.h"

namespace kelvarium::testing {

inline void expect_near(Color actual, Color expected, int tolerance = 1) {
    EXPECT_NEAR(actual.r, expected.r, tolerance) << actual << " vs " << expected;
    EXPECT_NEAR(actual.g, expected.g, tolerance) << actual << " vs " << expected;
    EXPECT_NEAR(actual.b, expected.b, tolerance) << actual << " vs " << expected;
}

}  // namespace kelvarium::testing
