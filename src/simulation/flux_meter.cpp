// The midplane heat-flux meter: crossings of the plane, raw and averaged flux, the heat of the
// last few time units, a bounded history, and the optional CSV log. Energies are kinetic energies
// per unit of midplane length; a positive value flows toward the increasing coordinate.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <limits>
#include <optional>
#include <string>
#include <system_error>

#include "platform/files.h"
#include "simulation/simulation.h"

namespace kelvarium {

namespace fs = std::filesystem;

namespace {

constexpr double MIN_MIDPLANE_AREA = 1e-12;
constexpr double NEGLIGIBLE_HEAT = 1e-18;
constexpr const char* CSV_HEADER = "time,heat_flux,cumulative_heat\n";

// Clamps like min(max(value, low), high), which stays defined when low > high (a radius above
// half the box), unlike std::clamp.
double clip(double value, double low, double high) {
    return std::min(std::max(value, low), high);
}

fs::path expand_home(const std::string& path) {
    if (path == "~")
        return home_directory();
    if (path.size() >= 2 && path[0] == '~' && path[1] == '/') {
        return home_directory() / path.substr(2);
    }
    return path;
}

// The configured log path as it is used, or nothing with a line on standard
// error when it cannot name a file: a path with a NUL character in it would
// be cut short at the NUL by the system.
std::optional<std::string> usable_csv_path(const std::optional<std::string>& path) {
    if (!path || path->find('\0') == std::string::npos)
        return path;
    std::string shown = *path;
    for (std::size_t at = shown.find('\0'); at != std::string::npos; at = shown.find('\0', at))
        shown.replace(at, 1, "\\0");
    std::cerr << "Kelvarium: the flux log \"" << shown
              << "\" (\"csv_path\") contains a NUL character; no flux log is written" << std::endl;
    return std::nullopt;
}

std::string general9(double value) {
    if (std::isnan(value))
        return "nan";
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.9g", value);
    return buffer;
}

bool has_content(const fs::path& file) {
    std::error_code ec;
    const auto size = fs::file_size(file, ec);
    return !ec && size > 0;
}

}  // namespace

void Simulation::_init_midplane(const HeatFluxConfig& flux) {
    _midplane_axis_index = flux.axis == "y" ? 1 : 0;
    _midplane_axis = std::string(1, "xy"[_midplane_axis_index]);
    const double extent = _midplane_axis_index == 0 ? _box_width : 1.0;
    _midplane_position = clip(flux.position, R_, extent - R_);
    const double default_area = _midplane_axis_index == 1 ? _box_width : 1.0;
    const bool usable_area = flux.area_provided && flux.area;
    _midplane_area = std::max(usable_area ? *flux.area : default_area, MIN_MIDPLANE_AREA);
    // A named but unreadable area still fixes the default one: the author meant a fixed area.
    _midplane_area_locked = flux.area_provided;
    _flux_average_window = std::max(flux.average_window, 0.0);
    reset_midplane_statistics();
    _flux_csv_path = usable_csv_path(flux.csv_path);
    _flux_csv_interval = std::max(flux.csv_interval, 0.0);
    _last_flux_csv_time = -std::numeric_limits<double>::infinity();
    _flux_csv_header_written = _flux_csv_path && has_content(expand_home(*_flux_csv_path));
    _elapsed_time = 0.0;
}

void Simulation::_follow_box_width(double scale) {
    if (_midplane_axis_index == 0) {
        _midplane_position = clip(_midplane_position * scale, R_, _box_width - R_);
    } else {
        _midplane_position = clip(_midplane_position, R_, 1.0 - R_);
        if (!_midplane_area_locked)
            _midplane_area = std::max(_box_width, MIN_MIDPLANE_AREA);
    }
}

void Simulation::_update_midplane_flux(const std::vector<double>& c_prev, double dt) {
    const std::vector<double>& c_new = _midplane_axis_index == 0 ? _r.x : _r.y;
    const double plane = _midplane_position;
    crossings_positive_.clear();
    crossings_negative_.clear();
    double e_plus = 0.0, e_minus = 0.0;
    const std::size_t n = std::min(c_prev.size(), c_new.size());
    // Ending a move on the plane counts as crossing it; starting on it does not.
    for (std::size_t i = 0; i < n; ++i) {
        const bool positive = c_prev[i] < plane && c_new[i] >= plane;
        const bool negative = c_prev[i] > plane && c_new[i] <= plane;
        if (!positive && !negative)
            continue;
        const double energy = 0.5 * _m[i] * (_v.x[i] * _v.x[i] + _v.y[i] * _v.y[i]);
        if (positive) {
            crossings_positive_.push_back(static_cast<int>(i));
            e_plus += energy;
        } else {
            crossings_negative_.push_back(static_cast<int>(i));
            e_minus += energy;
        }
    }
    _record_midplane_step(e_plus, e_minus, dt);
}

void Simulation::_record_midplane_step(double e_plus, double e_minus, double dt) {
    const double net = e_plus - e_minus;
    if (dt > 0.0)
        _elapsed_time += dt;
    const double t = _elapsed_time;
    const double heat = net / _midplane_area;
    _last_midplane_heat_transfer = heat;
    _update_cumulative_heat_window(t, heat);
    energy_positive_ = e_plus / _midplane_area;
    energy_negative_ = -e_minus / _midplane_area;

    const double raw = dt > 0.0 ? heat / dt : 0.0;
    _last_midplane_flux_raw = raw;
    double averaged = raw;
    if (_flux_average_window > 0.0 && dt > 0.0) {
        averaged = _update_flux_average(t, net, dt);
    } else if (_flux_average_window == 0.0) {
        _flux_window.clear();
        _flux_window_energy = 0.0;
        _flux_window_duration = 0.0;
    }
    _last_midplane_flux = averaged;

    _flux_history.push_back({t, raw, averaged});
    if (_flux_history.size() > _max_flux_history)
        _flux_history.pop_front();
    _maybe_write_flux_csv(t);
}

double Simulation::_update_flux_average(double t, double net, double dt) {
    const double window = _flux_average_window;
    _flux_window.push_back({t, net, dt});
    _flux_window_energy += net;
    _flux_window_duration += dt;
    while (!_flux_window.empty() &&
           _flux_window_duration - _flux_window.front().duration > window) {
        _flux_window_energy -= _flux_window.front().energy;
        _flux_window_duration -= _flux_window.front().duration;
        _flux_window.pop_front();
    }
    // The oldest step counts in proportion to the part of it that lies inside the window; its
    // energy keeps its sign, so the sum always equals the sum of the entries.
    if (!_flux_window.empty() && _flux_window_duration > window) {
        FluxWindowEntry& oldest = _flux_window.front();
        if (oldest.duration > 0.0) {
            const double fraction =
                std::min(1.0, (_flux_window_duration - window) / oldest.duration);
            const double energy_cut = oldest.energy * fraction;
            const double duration_cut = oldest.duration * fraction;
            _flux_window_energy -= energy_cut;
            _flux_window_duration -= duration_cut;
            oldest.energy -= energy_cut;
            oldest.duration = std::max(0.0, oldest.duration - duration_cut);
        }
    }
    double duration = _flux_window_duration > 0.0 ? _flux_window_duration : dt;
    if (!(duration > 0.0))
        return _last_midplane_flux_raw;
    return _flux_window_energy / _midplane_area / duration;
}

void Simulation::_update_cumulative_heat_window(double t, double heat) {
    if (!std::isfinite(heat))
        return;
    if (!std::isfinite(t))
        t = _elapsed_time;
    _heat_cumulative_window.push_back({t, heat});
    _cumulative_heat += heat;
    while (!_heat_cumulative_window.empty() &&
           _heat_cumulative_window.front().time < t - _heat_cumulative_span) {
        _cumulative_heat -= _heat_cumulative_window.front().heat;
        _heat_cumulative_window.pop_front();
    }
    // Subtracting what was added leaves rounding dust, which would show as a tiny nonzero heat.
    if (std::abs(_cumulative_heat) < NEGLIGIBLE_HEAT)
        _cumulative_heat = 0.0;
}

void Simulation::_maybe_write_flux_csv(double t) {
    if (!_flux_csv_path)
        return;
    if (_flux_csv_interval > 0.0 && t - _last_flux_csv_time < _flux_csv_interval)
        return;
    const fs::path file = expand_home(*_flux_csv_path);
    std::error_code ec;
    if (const fs::path folder = file.parent_path(); !folder.empty() && !fs::exists(folder, ec)) {
        fs::create_directories(folder, ec);
        // Logging must never disturb the simulation: a failure just skips this row.
        if (ec)
            return;
    }
    const bool header = !_flux_csv_header_written || !fs::exists(file, ec);
    char row[128];
    std::snprintf(row, sizeof row, "%.9f,", t);
    const std::string text = (header ? std::string(CSV_HEADER) : std::string()) + row +
                             general9(_last_midplane_flux) + "," + general9(_cumulative_heat) +
                             "\n";
    switch (append_to_regular_file(file, text)) {
        case AppendResult::Written:
            break;
        case AppendResult::Failed:
            return;
        case AppendResult::NotARegularFile:
            // A pipe or a device could hold up every frame; the log stops for
            // this run instead.
            std::cerr << "Kelvarium: the flux log \"" << path_to_utf8(file)
                      << "\" (\"csv_path\") is not a regular file; no flux log is written"
                      << std::endl;
            _flux_csv_path.reset();
            return;
    }
    if (header)
        _flux_csv_header_written = true;
    _last_flux_csv_time = t;
}

void Simulation::reset_midplane_statistics() {
    _cumulative_heat = 0.0;
    _last_midplane_heat_transfer = 0.0;
    _last_midplane_flux = 0.0;
    _last_midplane_flux_raw = 0.0;
    _flux_history.clear();
    _flux_window.clear();
    _heat_cumulative_window.clear();
    _flux_window_energy = 0.0;
    _flux_window_duration = 0.0;
    crossings_positive_.clear();
    crossings_negative_.clear();
    energy_positive_ = 0.0;
    energy_negative_ = 0.0;
    reset_energy_ledger();
}

std::map<std::string, int> Simulation::get_last_midplane_counts() const {
    return {{"positive", static_cast<int>(crossings_positive_.size())},
            {"negative", static_cast<int>(crossings_negative_.size())}};
}

std::map<std::string, double> Simulation::get_last_midplane_energy() const {
    return {{"positive", energy_positive_}, {"negative", energy_negative_}};
}

IndexMap Simulation::get_midplane_crossings() const {
    return {{"positive", crossings_positive_}, {"negative", crossings_negative_}};
}

std::vector<std::pair<double, double>> Simulation::get_midplane_flux_history(bool raw) const {
    std::vector<std::pair<double, double>> result;
    result.reserve(_flux_history.size());
    for (const FluxSample& sample : _flux_history) {
        result.emplace_back(sample.time, raw ? sample.raw : sample.averaged);
    }
    return result;
}

}  // namespace kelvarium
