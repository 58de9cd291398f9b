/*
 * Builds the Panel values for each command's figures from run results and sweep summaries, with no
 * drawing. A run gives a temperature panel, a density panel and a flux-over-time panel, each with
 * a kinetic-theory curve where one applies. A sweep gathers its finished points through
 * measured_flux in ascending index order. sweep_fit fits a line only when a wall temperature is
 * swept. sweep_panel takes that fit as an argument, so the caller computes it once and can print
 * fit_text from the same values.
 */
#include "lab/panels.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "lab/kinetic_theory.h"
#include "lab/tables.h"

namespace kelvarium::lab {

namespace {

// The pointer to member picks the Estimate (temperature or density), and `error` picks its error
// or its value. There is one entry per bin, in profile order, so it lines up with the x values
// collected from the same profile.
std::vector<double> profile_of(const std::vector<ProfileBin>& profile, Estimate ProfileBin::*member,
                               bool error) {
    std::vector<double> values;
    for (const ProfileBin& b : profile)
        values.push_back(error ? (b.*member).error : (b.*member).value);
    return values;
}

// Named in every figure's title: the two integrators give different gases at long steps.
std::string integrator_note(const ExperimentSettings& s) {
    // Any integrator other than event_driven is labelled fixed step.
    return s.integrator == Integrator::event_driven ? " (event-driven)" : " (fixed step)";
}

// A panel with its texts; the integrator is named after the title.
Panel titled_panel(std::string title, const ExperimentSettings& s, std::string x_label,
                   std::string y_label) {
    Panel panel;
    panel.title = std::move(title) + integrator_note(s);
    panel.x_label = std::move(x_label);
    panel.y_label = std::move(y_label);
    return panel;
}

// Both wall-temperature sweeps share the ΔT label. The final empty return is reached only for a
// value outside the listed enumerators.
std::string axis_label(SweepParameter p, double base_radius) {
    switch (p) {
        case SweepParameter::T_left:
        case SweepParameter::T_right:
            return "ΔT = T_left − T_right, K";
        case SweepParameter::particles:
            return "number of particles";
        case SweepParameter::size_scale:
            return "particle size (radius / " + format_number(base_radius) + ")";
        case SweepParameter::wall_model:
            return "wall model";
    }
    return "";
}

// The measured total flux of the finished points, at their abscissae.
Curve measured_flux(SweepParameter p, const std::vector<ExperimentSettings>& points,
                    const std::map<int, Summary>& done) {
    // The curve starts empty and is filled in the std::map's ascending key order; each key must be
    // a valid index into `points`.
    Curve data = points_curve({}, {}, {}, DATA_COLOUR, "measured q");
    for (const auto& [index, summary] : done) {
        data.x.push_back(sweep_abscissa(p, points[index]));
        data.y.push_back(summary.total_flux.value);
        data.error.push_back(summary.total_flux.error);
    }
    return data;
}

bool temperature_swept(SweepParameter p) {
    return p == SweepParameter::T_left || p == SweepParameter::T_right;
}

}  // namespace

std::vector<Panel> run_profile_panels(const ExperimentSettings& s, const ExperimentResult& r) {
    std::vector<double> x;
    for (const ProfileBin& b : r.profile)
        x.push_back(b.x);
    // Fourier's law with κ ∝ √T: T^{3/2} falls linearly from wall to wall.
    Curve theory = line_curve({}, {}, Curve::Style::dashed, THEORY_COLOUR,
                              "kinetic theory, no temperature jumps");
    // T(x) = (a + (b − a)·x/W)^{2/3} with a = T_left^{3/2}. For 400 K and 100 K, a = 8000 and b =
    // 1000, and the midpoint gives 4500^{2/3} ≈ 272.6 K, above the linear 250 K. Sampled at 101
    // evenly spaced x from 0 to W.
    const double a = std::pow(s.T_left, 1.5), b = std::pow(s.T_right, 1.5);
    for (int i = 0; i <= 100; ++i) {
        const double xi = s.box_width * i / 100.0;
        theory.x.push_back(xi);
        theory.y.push_back(std::pow(a + (b - a) * xi / s.box_width, 2.0 / 3.0));
    }
    Panel temperature = titled_panel("Temperature across the box", s, "x", "T, K");
    // The legend goes right when the left wall is hotter; the density panel takes the opposite
    // side.
    temperature.legend_right = s.T_left > s.T_right;
    temperature.curves = {
        points_curve({0.0, s.box_width}, {s.T_left, s.T_right}, {}, MUTED_COLOUR,
                     "wall temperatures"),
        theory,
        points_curve(x, profile_of(r.profile, &ProfileBin::temperature, false),
                     profile_of(r.profile, &ProfileBin::temperature, true), DATA_COLOUR, "gas")};
    Panel density = titled_panel("Density across the box", s, "x", "disks per unit area");
    density.legend_right = s.T_left < s.T_right;
    density.curves = {points_curve(x, profile_of(r.profile, &ProfileBin::density, false),
                                   profile_of(r.profile, &ProfileBin::density, true), DATA_COLOUR,
                                   "gas")};
    return {temperature, density};
}

Panel run_flux_panel(const ExperimentSettings& s, const ExperimentResult& r) {
    Curve samples = line_curve({}, {}, Curve::Style::line, MUTED_COLOUR, "meter, per row");
    Curve running = line_curve({}, {}, Curve::Style::line, DATA_COLOUR, "running mean");
    for (const TimeSample& t : r.series) {
        samples.x.push_back(t.time);
        samples.y.push_back(t.heat_flux);
        // The running mean is cumulative heat over time; a sample at time 0 is skipped so there is
        // no division by zero.
        if (t.time > 0.0) {
            running.x.push_back(t.time);
            running.y.push_back(t.cumulative_heat / t.time);
        }
    }
    // With an empty series, the theory line spans 0 to 1.
    const double end = r.series.empty() ? 1.0 : r.series.back().time;
    const double q_ce = r.summary.flux_chapman_enskog;
    Panel flux = titled_panel("Heat flux across the midplane (crossings)", s, "time",
                              "q, energy/(length·time)");
    flux.legend_right = true;
    flux.curves = {samples, running,
                   line_curve({0.0, end}, {q_ce, q_ce}, Curve::Style::dashed, THEORY_COLOUR,
                              "kinetic theory")};
    return flux;
}

LineFit sweep_fit(const SweepPlan& plan, const std::vector<ExperimentSettings>& points,
                  const std::map<int, Summary>& done) {
    // Other parameters return a default LineFit, and no fit is attempted.
    if (!temperature_swept(plan.parameter))
        return {};
    const Curve data = measured_flux(plan.parameter, points, done);
    return weighted_line_fit(data.x, data.y, data.error);
}

Panel sweep_panel(const SweepPlan& plan, const std::vector<ExperimentSettings>& points,
                  const std::map<int, Summary>& done, const LineFit& fit) {
    const SweepParameter p = plan.parameter;
    const ExperimentSettings& base = plan.base;
    const Curve data = measured_flux(p, points, done);
    Panel panel = titled_panel("Heat flux against " + sweep_parameter_name(p), base,
                               axis_label(p, base.base_radius), "q, energy/(length·time)");
    // A sweep stopped early says so on its figure, and so of its fit.
    if (done.size() < points.size())
        panel.title += ", partial: " + std::to_string(done.size()) + " of " +
                       std::to_string(points.size()) + " points";
    Curve theory = line_curve({}, {}, Curve::Style::dashed, THEORY_COLOUR, "kinetic theory");
    // The wall model leaves the theory unchanged, so one flat line from −0.4 to 1.4 spans both
    // categories, using the base settings with diameter 2·radius.
    if (p == SweepParameter::wall_model) {
        panel.x_categories = {"maxwell", "fixed_speed"};
        const double q = chapman_enskog_flux(base.T_left, base.T_right, base.box_width,
                                             2.0 * base.radius(), base.mass);
        theory.x = {-0.4, 1.4};
        theory.y = {q, q};
    } else {
        // The theory as a smooth curve over the swept range of the parameter itself.
        double low = 1e300, high = -1e300;
        for (const ExperimentSettings& s : points) {
            low = std::min(low, sweep_value(p, s));
            high = std::max(high, sweep_value(p, s));
        }
        for (int i = 0; i <= 100; ++i) {
            const double v = low + (high - low) * i / 100.0;
            // A fresh copy of base for each sample, so only the swept parameter differs between
            // samples.
            ExperimentSettings s = base;
            set_sweep_value(s, p, v);
            theory.x.push_back(sweep_abscissa(p, base, v));
            theory.y.push_back(
                chapman_enskog_flux(s.T_left, s.T_right, s.box_width, 2.0 * s.radius(), s.mass));
        }
    }
    panel.curves = {theory};
    if (fit.valid) {
        const auto [lowest, highest] = std::minmax_element(data.x.begin(), data.x.end());
        char label[160];
        std::snprintf(label, sizeof label, "weighted fit: κ_eff = %.3g ± %.2g",
                      fit.slope.value * base.box_width, fit.slope.error * base.box_width);
        panel.curves.push_back(line_curve({*lowest, *highest},
                                          {fit.intercept.value + fit.slope.value * *lowest,
                                           fit.intercept.value + fit.slope.value * *highest},
                                          Curve::Style::line, FIT_COLOUR, label));
    }
    // The measured points are appended last, after the theory and the fit.
    panel.curves.push_back(data);
    return panel;
}

std::string fit_text(const LineFit& fit, double width) {
    char text[256];
    // snprintf truncates the text to 255 bytes; κ_eff is b·width, as in the sweep panel's label.
    std::snprintf(text, sizeof text,
                  "fit: q = a + b·ΔT, b = %.4g ± %.3g, a = %.4g ± %.3g, χ²/dof = %.3g → κ_eff "
                  "= b·W = %.4g ± %.3g",
                  fit.slope.value, fit.slope.error, fit.intercept.value, fit.intercept.error,
                  fit.chi2_per_dof, fit.slope.value * width, fit.slope.error * width);
    return text;
}

}  // namespace kelvarium::lab
