#include "view/axis_ticks.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "platform/numbers.h"

namespace kelvarium {

namespace {

// No axis needs more labels than this, whatever its configuration asks.
constexpr int MAX_TICKS = 100;
constexpr int MAX_DECIMALS = 12;

int decimals_for(double step) {
    for (int d = 0; d < MAX_DECIMALS; ++d) {
        const double scaled = step * std::pow(10.0, d);
        if (scaled >= 0.5 && std::abs(scaled - std::nearbyint(scaled)) < 1e-6 * scaled)
            return d;
    }
    return MAX_DECIMALS;
}

// The next step of the 1, 2, 5 sequence above `step`.
double next_nice_step(double step) {
    const double power = std::pow(10.0, std::floor(std::log10(step) + 1e-9));
    const double mantissa = step / power;
    if (mantissa < 1.5)
        return 2.0 * power;
    if (mantissa < 3.5)
        return 5.0 * power;
    return 10.0 * power;
}

}  // namespace

double nice_step(double span, int max_intervals) {
    max_intervals = std::max(1, max_intervals);
    if (!(std::isfinite(span) && span > 0.0))
        return 1.0;
    const double raw = span / max_intervals;
    double power = std::pow(10.0, std::floor(std::log10(raw)));
    for (int guard = 0; guard < 4; ++guard) {
        for (double factor : {1.0, 2.0, 5.0}) {
            // The small tolerance keeps a span of exactly n steps at n steps.
            if (factor * power >= raw * (1.0 - 1e-12))
                return factor * power;
        }
        power *= 10.0;
    }
    return 10.0 * power;
}

AxisTicks axis_ticks(double lo, double hi, int max_intervals, std::optional<double> fixed_step,
                     bool keep_limits) {
    max_intervals = std::max(1, max_intervals);
    if (!std::isfinite(lo) || !std::isfinite(hi)) {
        lo = 0.0;
        hi = 1.0;
    }
    if (hi < lo)
        std::swap(lo, hi);
    AxisTicks ticks;
    double step = fixed_step && std::isfinite(*fixed_step) && *fixed_step > 0.0
                      ? *fixed_step
                      : nice_step(hi - lo, max_intervals);
    if (hi == lo) {
        lo -= step;
        hi += step;
    }
    // Limits on whole steps may need one step more than the range itself; the next step up
    // (of 1, 2, 5, or a whole multiple of a configured step) then takes over.
    const bool fixed = fixed_step && std::isfinite(*fixed_step) && *fixed_step > 0.0;
    const int most = std::min(max_intervals, MAX_TICKS - 1);
    double first = 0.0;
    double last = 0.0;
    for (int guard = 0; guard < 200; ++guard) {
        first = keep_limits ? std::ceil(lo / step - 1e-9) : std::floor(lo / step + 1e-9);
        last = keep_limits ? std::floor(hi / step + 1e-9) : std::ceil(hi / step - 1e-9);
        if (last - first <= most)
            break;
        step = fixed ? step * 2.0 : next_nice_step(step);
    }
    ticks.step = step;
    ticks.decimals = decimals_for(step);
    for (double k = first; k <= last + 1e-9; k += 1.0) {
        // Multiples rather than sums, and rounded to the shown decimals, so that 0 is exactly 0.
        double value = round_to_decimals(k * step, ticks.decimals);
        if (value == 0.0)
            value = 0.0;
        ticks.values.push_back(value);
    }
    if (keep_limits) {
        ticks.low = lo;
        ticks.high = hi;
        return ticks;
    }
    ticks.low = ticks.values.front();
    ticks.high = ticks.values.back();
    if (ticks.high <= ticks.low) {
        ticks.high = ticks.low + step;
        ticks.values.push_back(ticks.high);
    }
    return ticks;
}

std::string tick_label(double value, int decimals, char mark) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.*f", std::max(0, decimals), value);
    std::string text = buffer;
    // A value that rounds to zero is written without a sign.
    if (text.front() == '-' && text.find_first_not_of("-0.") == std::string::npos)
        text.erase(text.begin());
    text = with_decimal_mark(text, mark);
    // A true minus sign, as wide as a digit's neighbour and never taken for a hyphen.
    if (text.front() == '-')
        text.replace(0, 1, "\u2212");
    return text;
}

}  // namespace kelvarium
