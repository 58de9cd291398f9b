/*
 * Rounding, floor division and number parsing shared by the program.
 */
#include "platform/numbers.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace kelvarium {

// With the default rounding mode, halves go to even: 2.5 gives 2 and 3.5 gives 4.
double round_half_even(double value) {
    return std::nearbyint(value);
}

int round_to_int(double value) {
    return static_cast<int>(std::nearbyint(value));
}

// Rounds through printf's decimal text: 1.005 to 2 decimals gives 1.0, because the double lies
// just below 1.005.
double round_to_decimals(double value, int decimals) {
    if (!std::isfinite(value))
        return value;
    char buf[512];
    std::snprintf(buf, sizeof buf, "%.*f", decimals, value);
    return std::strtod(buf, nullptr);
}

// A truncated quotient is lowered by one when there is a remainder and the signs differ:
// floor_div(-7, 2) gives -3 - 1 = -4.
int floor_div(int a, int b) {
    int q = a / b;
    if ((a % b != 0) && ((a < 0) != (b < 0)))
        --q;
    return q;
}

// Only text that strtod consumes completely after trimming counts, so "12abc" gives nullopt.
std::optional<double> parse_number(std::string_view text) {
    const auto blank = [](char c) {
        return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
    };
    while (!text.empty() && blank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && blank(text.back()))
        text.remove_suffix(1);
    if (text.empty())
        return std::nullopt;
    // strtod would also take hexadecimal forms, which no user types as a number.
    for (char c : text) {
        if (c == 'x' || c == 'X')
            return std::nullopt;
    }
    const std::string s(text);
    char* end = nullptr;
    errno = 0;
    const double v = std::strtod(s.c_str(), &end);
    if (end != s.c_str() + s.size())
        return std::nullopt;
    return v;
}

std::string with_decimal_mark(std::string text, char mark) {
    for (char& c : text) {
        if (c == '.')
            c = mark;
    }
    return text;
}

}  // namespace kelvarium
