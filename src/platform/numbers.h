// Rounding and conversion rules used throughout the program: rounding is to
// the nearest integer with ties to even, truncation is toward zero, integer
// division of possibly negative operands rounds down.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace kelvarium {

// Nearest integer, ties to even.
double round_half_even(double value);
int round_to_int(double value);
// Rounds to `decimals` places with ties to even on the exact binary value.
double round_to_decimals(double value, int decimals);
// Integer division rounding toward negative infinity.
int floor_div(int a, int b);
// Reads a whole text as a real number, allowing surrounding blanks, as a
// user would type it ("12", " 1e-3 ", "inf"). nullopt when it is not one.
std::optional<double> parse_number(std::string_view text);

// `text` (a number as printf writes it) with its decimal point replaced by `mark`: ',' for
// Russian, which writes 0,25 where English writes 0.25.
std::string with_decimal_mark(std::string text, char mark);

}  // namespace kelvarium
