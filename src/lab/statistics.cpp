/*
 * Computes the estimates a sweep reports: a mean with its standard error, a rate gathered over
 * blocks of a run, and a weighted straight-line fit with parameter errors and reduced chi-square.
 * block_rate takes its error from mean_with_error over the block rates. Unusable input gives NaN
 * or an invalid fit rather than an exception.
 */
#include "lab/statistics.h"

#include <cmath>
#include <limits>

namespace kelvarium::lab {

namespace {
constexpr double NaN = std::numeric_limits<double>::quiet_NaN();
}

// Example: {1, 2, 3} gives mean 2 and squared deviations summing to 2, so the error is √(2/2/3) ≈
// 0.577.
Estimate mean_with_error(const std::vector<double>& values) {
    const std::size_t n = values.size();
    if (n == 0)
        return {NaN, NaN};
    double sum = 0.0;
    for (const double v : values)
        sum += v;
    const double mean = sum / double(n);
    if (n < 2)
        return {mean, NaN};
    double squares = 0.0;
    for (const double v : values)
        squares += (v - mean) * (v - mean);
    return {mean, std::sqrt(squares / double(n - 1) / double(n))};
}

// Blocks whose duration is not above zero, NaN included, are left out of both the rates and the
// totals. Example: amounts {2, 6} over durations {1, 2} give 8/3 ≈ 2.67, not the mean rate 2.5;
// the error is that of rates {2, 3}, which is 0.5.
Estimate block_rate(const std::vector<double>& amount, const std::vector<double>& duration) {
    std::vector<double> rates;
    double total_amount = 0.0;
    double total_duration = 0.0;
    for (std::size_t k = 0; k < amount.size() && k < duration.size(); ++k) {
        if (!(duration[k] > 0.0))
            continue;
        rates.push_back(amount[k] / duration[k]);
        total_amount += amount[k];
        total_duration += duration[k];
    }
    if (!(total_duration > 0.0))
        return {NaN, NaN};
    return {total_amount / total_duration, mean_with_error(rates).error};
}

LineFit weighted_line_fit(const std::vector<double>& x, const std::vector<double>& y,
                          const std::vector<double>& sigma) {
    double S = 0.0, Sx = 0.0, Sy = 0.0, Sxx = 0.0, Sxy = 0.0;
    std::size_t used = 0;
    for (std::size_t i = 0; i < x.size() && i < y.size() && i < sigma.size(); ++i) {
        if (!(sigma[i] > 0.0) || !std::isfinite(sigma[i]) || !std::isfinite(x[i]) ||
            !std::isfinite(y[i]))
            continue;
        const double w = 1.0 / (sigma[i] * sigma[i]);
        S += w;
        Sx += w * x[i];
        Sy += w * y[i];
        Sxx += w * x[i] * x[i];
        Sxy += w * x[i] * y[i];
        ++used;
    }
    LineFit fit;
    // Example: x {0, 1}, y {1, 3} and σ 1 give delta 1, intercept 1 ± 1 and slope 2 ± √2.
    // Chi-square is NaN, since only two points are used.
    const double delta = S * Sxx - Sx * Sx;
    // Relative test: x values that agree to rounding leave the slope undetermined.
    if (used < 2 || !(delta > 1e-12 * S * Sxx))
        return fit;
    fit.valid = true;
    fit.intercept = {(Sxx * Sy - Sx * Sxy) / delta, std::sqrt(Sxx / delta)};
    fit.slope = {(S * Sxy - Sx * Sy) / delta, std::sqrt(S / delta)};
    if (used > 2) {
        double chi2 = 0.0;
        // This filter must match the first pass exactly, so the residuals cover the same points as
        // the sums.
        for (std::size_t i = 0; i < x.size() && i < y.size() && i < sigma.size(); ++i) {
            if (!(sigma[i] > 0.0) || !std::isfinite(sigma[i]) || !std::isfinite(x[i]) ||
                !std::isfinite(y[i]))
                continue;
            const double r = (y[i] - fit.intercept.value - fit.slope.value * x[i]) / sigma[i];
            chi2 += r * r;
        }
        fit.chi2_per_dof = chi2 / double(used - 2);
    } else {
        fit.chi2_per_dof = NaN;
    }
    return fit;
}

}  // namespace kelvarium::lab
