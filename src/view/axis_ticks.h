// The numbers along a graph's axis: steps of 1, 2 or 5 times a power of ten, limits on whole
// steps (so that 0 is a tick whenever the range holds it), and one number of decimals for every
// label of the axis. A configured step replaces the chosen one. Only numbers: drawing and the
// decimal mark are the caller's.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace kelvarium {

struct AxisTicks {
    double step = 1.0;
    // The axis' limits, both on the step grid.
    double low = 0.0;
    double high = 1.0;
    std::vector<double> values;
    // Decimals that show every tick exactly.
    int decimals = 0;
};

// The smallest step of 1, 2 or 5 x 10^k that divides `span` into at most `max_intervals` parts.
double nice_step(double span, int max_intervals);

// Ticks covering [lo, hi] in at most `max_intervals` steps (more only with a configured step
// that is too fine, which is then coarsened by whole multiples). lo == hi is widened by a step.
// With `keep_limits` the axis keeps [lo, hi] as they are (limits a user configured) and the
// ticks are the step's multiples inside them.
AxisTicks axis_ticks(double lo, double hi, int max_intervals,
                     std::optional<double> fixed_step = std::nullopt, bool keep_limits = false);

// A tick's label: fixed-point with `decimals` places, `mark` as the decimal mark, a negative
// number with a true minus sign (U+2212), never "-0".
std::string tick_label(double value, int decimals, char mark = '.');

}  // namespace kelvarium
