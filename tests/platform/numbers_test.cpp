/*
 * Checks that rounding sends ties to the even neighbour, that floor_div rounds toward minus
 * infinity, and that parse_number accepts only whole numeric text.
 */
#include "platform/numbers.h"

#include <gtest/gtest.h>

namespace kelvarium {
namespace {

TEST(Numbers, RoundingGoesToEvenOnTies) {
    EXPECT_EQ(round_to_int(0.5), 0);
    EXPECT_EQ(round_to_int(1.5), 2);
    EXPECT_EQ(round_to_int(2.5), 2);
    EXPECT_EQ(round_to_int(-2.5), -2);
    // 0.125 and 0.375 are exact in binary, so both are true ties: 0.12 and 0.38 are the even
    // neighbours.
    EXPECT_DOUBLE_EQ(round_to_decimals(0.125, 2), 0.12);
    EXPECT_DOUBLE_EQ(round_to_decimals(0.375, 2), 0.38);
}

TEST(Numbers, FloorDivisionRoundsDown) {
    EXPECT_EQ(floor_div(7, 2), 3);
    // -7 / 2 = -3.5 floors to -4, where C++ integer division would give -3.
    EXPECT_EQ(floor_div(-7, 2), -4);
    EXPECT_EQ(floor_div(-6, 2), -3);
    EXPECT_EQ(floor_div(7, -2), -4);
}

TEST(Numbers, ParsesTextsThatReadAsNumbers) {
    // Surrounding spaces are accepted, while trailing letters, blank text and a hex prefix are
    // refused.
    EXPECT_EQ(parse_number(" 12 "), 12.0);
    EXPECT_EQ(parse_number("1e-3"), 1e-3);
    EXPECT_EQ(parse_number("abc"), std::nullopt);
    EXPECT_EQ(parse_number(""), std::nullopt);
    EXPECT_EQ(parse_number("   "), std::nullopt);
    EXPECT_EQ(parse_number("12abc"), std::nullopt);
    EXPECT_EQ(parse_number("0x10"), std::nullopt);
}

}  // namespace
}  // namespace kelvarium
