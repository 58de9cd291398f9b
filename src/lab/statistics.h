// The error analysis of a measurement: means of correlated series by block averaging, and the
// weighted straight-line fit of a sweep. Plain functions over plain numbers; nothing here knows
// about the gas.
#pragma once

#include <cstddef>
#include <vector>

namespace kelvarium::lab {

// A value with its standard error.
struct Estimate {
    double value = 0.0;
    double error = 0.0;
};

// Mean and standard error of the mean of independent values: the sample standard deviation over
// √n. With fewer than two values the error is not a number.
Estimate mean_with_error(const std::vector<double>& values);

// A quantity accumulated over consecutive blocks of a run: `amount[k]` gathered during
// `duration[k]`. The rate of each block is amount / duration; the blocks are long compared with
// the time over which the series is correlated, so their rates count as independent samples. The
// overall value is the total amount over the total duration (every step weighs the same).
Estimate block_rate(const std::vector<double>& amount, const std::vector<double>& duration);

// y = intercept + slope·x fitted with weights 1/σ²; the errors follow from the σ alone.
struct LineFit {
    Estimate intercept;
    Estimate slope;
    double chi2_per_dof = 0.0;  // not a number with two points or fewer
    bool valid = false;         // false with fewer than two usable points or all x equal
};

// Points whose error is not a positive finite number are left out.
LineFit weighted_line_fit(const std::vector<double>& x, const std::vector<double>& y,
                          const std::vector<double>& sigma);

}  // namespace kelvarium::lab
