/*
 * Builds the CSV text and the printed summary table from experiment settings and results. CSV
 * numbers go through format_number at nine significant digits and are joined by commas with no
 * quoting. An Estimate fills two columns, value then error. summary_header and summary_row must
 * list the same 38 columns in the same order, and the sweep versions put three columns in front of
 * them. The printed table uses four significant digits and aligns values behind padded labels.
 */
#include "lab/tables.h"

#include <cmath>
#include <cstdio>

#include "simulation/settings.h"

namespace kelvarium::lab {

// "%.9g" keeps short values short and switches to exponent form for large or tiny ones: 0.1 gives
// "0.1", 1234567890 gives "1.23456789e+09".
std::string format_number(double value) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.9g", value);
    return buffer;
}

namespace {

// Commas go only between fields, and every line ends in a newline.
std::string join(std::initializer_list<std::string> fields) {
    std::string line;
    for (const std::string& f : fields) {
        if (!line.empty())
            line += ',';
        line += f;
    }
    return line + '\n';
}

std::string n(double value) {
    return format_number(value);
}

// Two CSV columns, value then error, matching the header's "name,name_error" pairs.
std::string with_error(const Estimate& e) {
    return n(e.value) + ',' + n(e.error);
}

// Four significant digits for the printed table, where nine would only be noise.
std::string short_number(double value) {
    // NaN prints "n/a"; infinities keep printf's own text.
    if (std::isnan(value))
        return "n/a";
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.4g", value);
    return buffer;
}

std::string pm(const Estimate& e) {
    if (std::isnan(e.error))
        return short_number(e.value);
    return short_number(e.value) + " ± " + short_number(e.error);
}

}  // namespace

// Nine columns per row, in the header's order.
std::string time_series_csv(const std::vector<TimeSample>& series) {
    std::string text =
        "time,heat_flux,cumulative_heat,left_wall,right_wall,drift_correction,"
        "numerical,midplane_collisional,kinetic_energy\n";
    for (const TimeSample& s : series)
        text += join({n(s.time), n(s.heat_flux), n(s.cumulative_heat), n(s.left_wall),
                      n(s.right_wall), n(s.drift_correction), n(s.numerical),
                      n(s.midplane_collisional), n(s.kinetic_energy)});
    return text;
}

// Five columns per row: x, then two value-and-error pairs.
std::string profiles_csv(const std::vector<ProfileBin>& profile) {
    std::string text = "x,temperature,temperature_error,density,density_error\n";
    for (const ProfileBin& b : profile)
        text += join({n(b.x), with_error(b.temperature), with_error(b.density)});
    return text;
}

std::string summary_header() {
    return "T_left,T_right,particles,size_scale,box_width,speed,wall_model,seed,time,warmup,"
           "flux,flux_error,collisional,collisional_error,total_flux,total_flux_error,"
           "left_wall_rate,left_wall_rate_error,right_wall_rate,right_wall_rate_error,"
           "drift_rate,numerical_rate,T_near_left,T_near_left_error,T_middle,T_middle_error,"
           "T_near_right,T_near_right_error,kappa_eff,kappa_eff_error,kappa_chapman_enskog,"
           "flux_chapman_enskog,integrator,time_step,kappa_bulk,kappa_bulk_error,kappa_enskog,"
           "packing\n";
}

// Particles and seed are written as integers through std::to_string, while the wall model and
// integrator are written as their names. Adding a column here needs the same column, in the same
// place, in summary_header.
std::string summary_row(const ExperimentSettings& s, const Summary& r) {
    return join({n(s.T_left),
                 n(s.T_right),
                 std::to_string(s.particles),
                 n(s.size_scale),
                 n(s.box_width),
                 n(s.speed),
                 wall_model_name(s.wall_model),
                 std::to_string(s.seed),
                 n(s.time),
                 n(s.warmup),
                 with_error(r.flux),
                 with_error(r.collisional),
                 with_error(r.total_flux),
                 with_error(r.left_wall_rate),
                 with_error(r.right_wall_rate),
                 n(r.drift_rate),
                 n(r.numerical_rate),
                 with_error(r.T_near_left),
                 with_error(r.T_middle),
                 with_error(r.T_near_right),
                 with_error(r.kappa_eff),
                 n(r.kappa_chapman_enskog),
                 n(r.flux_chapman_enskog),
                 integrator_name(s.integrator),
                 n(s.time_step()),
                 with_error(r.kappa_bulk),
                 n(r.kappa_enskog),
                 n(r.packing)});
}

std::string sweep_header() {
    return "point,parameter,value," + summary_header();
}

// The value is the text as the user gave it, not reformatted, so "1e3" stays "1e3".
std::string sweep_row(int point, const std::string& parameter, const std::string& value,
                      const ExperimentSettings& settings, const Summary& summary) {
    return std::to_string(point) + ',' + parameter + ',' + value + ',' +
           summary_row(settings, summary);
}

std::string summary_table(const ExperimentSettings& s, const Summary& r) {
    char line[256];
    std::string text;
    const auto add = [&](const std::string& label, const std::string& value, const char* unit) {
        // Padding counts characters, not the bytes of their UTF-8 form.
        std::size_t width = 0;
        // Counts only bytes that do not start with the bits 10, that is one per UTF-8 character.
        // "bulk conductivity κ_bulk" is 25 bytes but 24 characters, so it gets 10 spaces of
        // padding.
        for (const char c : label)
            width += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
        // A label of 34 characters or more gets no padding, only the single separating space. An
        // empty unit adds no trailing space.
        text += "  " + label + std::string(width < 34 ? 34 - width : 0, ' ') + " " + value +
                (*unit ? " " : "") + unit + "\n";
    };
    // snprintf cuts this line at 255 bytes rather than overflow `line`.
    std::snprintf(line, sizeof line,
                  "%d disks of radius %s in a box %s wide, walls %s K and %s K (%s), "
                  "%s time units measured, %s integrator, step %s\n",
                  s.particles, short_number(s.radius()).c_str(), short_number(s.box_width).c_str(),
                  short_number(s.T_left).c_str(), short_number(s.T_right).c_str(),
                  wall_model_name(s.wall_model), short_number(r.measured_time).c_str(),
                  integrator_name(s.integrator), short_number(s.time_step()).c_str());
    text += line;
    add("midplane flux (crossings)", pm(r.flux), "energy/(length·time)");
    add("collisional transfer", pm(r.collisional), "energy/(length·time)");
    add("total flux q", pm(r.total_flux), "energy/(length·time)");
    add("left wall puts in", pm(r.left_wall_rate), "energy/time");
    add("right wall puts in", pm(r.right_wall_rate), "energy/time");
    add("drift correction", short_number(r.drift_rate), "energy/time");
    add("numerical", short_number(r.numerical_rate), "energy/time");
    add("gas temperature near left wall", pm(r.T_near_left), "K");
    add("gas temperature in the middle", pm(r.T_middle), "K");
    add("gas temperature near right wall", pm(r.T_near_right), "K");
    add("effective conductivity q·W/ΔT", pm(r.kappa_eff), "energy/(time·K)");
    add("bulk conductivity κ_bulk", pm(r.kappa_bulk), "energy/(time·K)");
    add("Chapman–Enskog conductivity κ₀", short_number(r.kappa_chapman_enskog), "energy/(time·K)");
    add("Enskog conductivity κ_Enskog", short_number(r.kappa_enskog),
        ("energy/(time·K) at packing " + short_number(r.packing)).c_str());
    // Dividing the error by the same κ_Enskog scales it as the value, treating κ_Enskog as exact.
    // A NaN error from a zero κ_Enskog makes pm print the ratio alone.
    const Estimate ratio{r.kappa_bulk.value / r.kappa_enskog, r.kappa_bulk.error / r.kappa_enskog};
    add("κ_bulk / κ_Enskog", pm(ratio), "");
    return text;
}

}  // namespace kelvarium::lab
