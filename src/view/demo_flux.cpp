// The midplane made visible: the translucent dashed wall over the gas, the bounded history of the
// meter's readings, and the step graph of that history with fixed or data-following limits.
#include <algorithm>
#include <cctype>
#include <cmath>
#include <limits>

#include "platform/numbers.h"
#include "platform/painter.h"
#include "view/axis_ticks.h"
#include "view/demo.h"

namespace kelvarium {

namespace {

// Colour and width, before `line_scale`, of the horizontal line that `_draw_value_lines` draws at
// value 0 whenever 0 lies inside the axis limits.
constexpr Color ZERO_LINE_COLOR{0, 0, 0};
constexpr double ZERO_LINE_WIDTH = 2.0;
// Samples closer in time than this are one reading (a frame in which the gas did not advance).
constexpr double SAME_SAMPLE_TIME = 1e-09;
// Every grid division gets a line and an axis label each frame: a count far beyond what a graph
// has room for would only stall the drawing.
constexpr int MAX_GRID_LINES = 100;

// One test rejects NaN, infinities, zero and negatives. Every scale, step and window that serves
// as a divisor or a length passes through it.
bool finite_positive(double value) {
    return std::isfinite(value) && value > 0.0;
}

// An absent key gives nullopt. A present key goes to `json_to_number`, whose result may still be
// empty or non-finite, so callers check finiteness themselves.
std::optional<double> section_number(const Json& section, const char* key) {
    const auto it = section.find(key);
    if (it == section.end())
        return std::nullopt;
    return json_to_number(*it);
}

// A whole number from the section (fractions truncated), or `fallback` when unreadable.
int section_whole_number(const Json& section, const char* key, int fallback) {
    const std::optional<double> value = section_number(section, key);
    if (!value || std::isnan(*value))
        return fallback;
    // Casting a double outside int's range is undefined, so the value is clamped first. For
    // example, 1e12 becomes INT_MAX, infinity also becomes INT_MAX, and -3.7 stays in range and
    // the cast truncates it to -3.
    constexpr double lo = std::numeric_limits<int>::min();
    constexpr double hi = std::numeric_limits<int>::max();
    return static_cast<int>(std::clamp(*value, lo, hi));
}

// Zero and any other finite non-negative value are accepted as given. Negatives, NaN, infinities
// and unreadable values give `fallback`.
double section_fraction(const Json& section, const char* key, double fallback) {
    const std::optional<double> value = section_number(section, key);
    return value && std::isfinite(*value) && *value >= 0.0 ? *value : fallback;
}

// Only a three-element array is read. Each channel is clamped into 0–255 and truncated, so [300,
// 12.9, -4] gives {255, 12, 0}. A single NaN or unreadable element rejects the whole colour.
std::optional<Color> section_color(const Json& section, const char* key) {
    const auto it = section.find(key);
    if (it == section.end() || !it->is_array() || it->size() != 3)
        return std::nullopt;
    int channels[3];
    for (int i = 0; i < 3; ++i) {
        const std::optional<double> value = json_to_number((*it)[std::size_t(i)]);
        if (!value || std::isnan(*value))
            return std::nullopt;
        channels[i] = static_cast<int>(std::clamp(*value, 0.0, 255.0));
    }
    return Color{channels[0], channels[1], channels[2]};
}

// Which field of a `FluxSample` the graph plots.
enum class Series { Raw, Average, Cumulative };

// Matching ignores surrounding whitespace and letter case, so " Heat " selects Cumulative. Any
// name not listed falls back to Average.
Series series_named(std::string_view name) {
    const auto blank = [](unsigned char c) { return std::isspace(c) != 0; };
    while (!name.empty() && blank(name.front()))
        name.remove_prefix(1);
    while (!name.empty() && blank(name.back()))
        name.remove_suffix(1);
    std::string key(name);
    for (char& c : key)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    if (key == "raw" || key == "raw_flux")
        return Series::Raw;
    if (key == "cumulative" || key == "heat" || key == "total" || key == "heat_total" ||
        key == "cumulative_heat")
        return Series::Cumulative;
    return Series::Average;
}

// Average is returned after the switch, so any value the switch does not handle also reads
// `flux_avg`.
double value_of(const FluxSample& sample, Series series) {
    switch (series) {
        case Series::Raw:
            return sample.flux_raw;
        case Series::Cumulative:
            return sample.cumulative;
        case Series::Average:
            break;
    }
    return sample.flux_avg;
}

}  // namespace

// --- Configuration ---

void Demo::_configure_flux_graph(const Json& config) {
    // This static empty object is used when the config is not an object or has no `flux_graph`
    // object, so every key below reads as absent and each setting takes its default.
    static const Json no_section = Json::object();
    const auto found = config.is_object() ? config.find("flux_graph") : config.end();
    const Json& section =
        config.is_object() && found != config.end() && found->is_object() ? *found : no_section;

    flux_display_scale = FLUX_GRAPH_DISPLAY_SCALE;
    // An absent or unreadable `display_scale` keeps the default. A readable value that is zero,
    // negative or non-finite gives 1.0, which leaves the readings unscaled.
    if (section.contains("display_scale")) {
        const std::optional<double> scale = section_number(section, "display_scale");
        flux_display_scale = !scale                    ? FLUX_GRAPH_DISPLAY_SCALE
                             : finite_positive(*scale) ? *scale
                                                       : 1.0;
    }

    // A zero or non-finite `axis_limit` is ignored. A negative one counts by its magnitude, so -3
    // gives [-3, 3].
    double half_range = FLUX_GRAPH_DEFAULT_HALF_RANGE;
    if (const std::optional<double> limit = section_number(section, "axis_limit")) {
        if (std::isfinite(*limit) && *limit != 0.0)
            half_range = std::abs(*limit);
    }
    FluxLimits candidate{-half_range, half_range};
    // The pair overrides `axis_limit` only when both ends are finite and high > low. For example,
    // [5, 2] is rejected and the symmetric range stays.
    const auto limits = section.find("axis_limits");
    if (limits != section.end() && limits->is_array() && limits->size() == 2) {
        const std::optional<double> low = json_to_number((*limits)[0]);
        const std::optional<double> high = json_to_number((*limits)[1]);
        if (low && high && std::isfinite(*low) && std::isfinite(*high) && *high > *low)
            candidate = {*low, *high};
    }
    flux_axis_min = candidate.first;
    flux_axis_max = candidate.second;
    if (flux_axis_max <= flux_axis_min) {
        const double h = std::max(
            {std::abs(flux_axis_min), std::abs(flux_axis_max), FLUX_GRAPH_DEFAULT_HALF_RANGE});
        flux_axis_min = -h;
        flux_axis_max = h;
    }
    flux_axis_span = flux_axis_max - flux_axis_min;
    if (!(flux_axis_span > 0.0)) {
        flux_axis_min = -FLUX_GRAPH_DEFAULT_HALF_RANGE;
        flux_axis_max = FLUX_GRAPH_DEFAULT_HALF_RANGE;
        flux_axis_span = flux_axis_max - flux_axis_min;
    }
    // The largest magnitude among the chosen limits and the built-in default. With limits [-2, 7]
    // and a smaller default, this is 7. The dynamic limits and the last-resort range scale from
    // it.
    flux_axis_default_half_range =
        std::max({std::abs(flux_axis_min), std::abs(flux_axis_max), FLUX_GRAPH_DEFAULT_HALF_RANGE});
    // Naming limits at all fixes them, even when their values had to be replaced.
    if (section.contains("axis_limits") || section.contains("axis_limit"))
        flux_axis_fixed_limits = FluxLimits{flux_axis_min, flux_axis_max};
    else
        flux_axis_fixed_limits.reset();

    // The count is truncated to a whole number and clamped to 2..MAX_GRID_LINES, so "grid_lines":
    // 1 still gives two divisions.
    flux_grid_lines =
        std::clamp(section_whole_number(section, "grid_lines", FLUX_GRAPH_DEFAULT_GRID_LINES), 2,
                   MAX_GRID_LINES);
    flux_grid_color = section_color(section, "grid_color").value_or(FLUX_GRID_COLOR);
    // The data-following limits look at no fewer than 8 recent samples.
    flux_follow_window_samples = std::max(
        8, section_whole_number(section, "follow_window_samples", FLUX_GRAPH_FOLLOW_WINDOW));
    flux_follow_padding =
        section_fraction(section, "follow_padding_fraction", FLUX_GRAPH_PADDING_FRACTION);
    flux_axis_extra_padding =
        section_fraction(section, "extra_padding_fraction", FLUX_GRAPH_EXTRA_PADDING);
    // Resetting first means a config without `tick_step` clears a step set by an earlier call.
    flux_tick_step.reset();
    if (const std::optional<double> step = section_number(section, "tick_step")) {
        if (finite_positive(*step))
            flux_tick_step = *step;
    }
    const std::optional<double> window = section_number(section, "time_window_seconds");
    flux_time_window = window && finite_positive(*window) ? *window : FLUX_GRAPH_TIME_WINDOW;
}

// --- Samples ---

void Demo::_store_flux_sample(double timestamp, double flux_raw, double flux_avg,
                              double cumulative) {
    // One non-finite field discards the whole sample before it reaches either history.
    if (!std::isfinite(timestamp) || !std::isfinite(flux_raw) || !std::isfinite(flux_avg) ||
        !std::isfinite(cumulative))
        return;
    const FluxSample sample{timestamp, flux_raw, flux_avg, cumulative};
    // This runs before `heat_history.add`, so a sample taken after the gas changed begins a fresh
    // history rather than joining the old one.
    _check_history_gas();
    heat_history.add(timestamp, cumulative, flux_avg);
    // A second reading at the same time replaces the last one, so a frame in which the gas did not
    // advance does not add a zero-width step.
    if (!midplane_flux_samples.empty() &&
        std::abs(midplane_flux_samples.back().time - timestamp) < SAME_SAMPLE_TIME) {
        midplane_flux_samples.back() = sample;
    } else {
        midplane_flux_samples.push_back(sample);
    }
    // Each call adds at most one sample, so dropping the oldest single sample keeps the count from
    // growing past `max_flux_samples`.
    if (midplane_flux_samples.size() > max_flux_samples)
        midplane_flux_samples.erase(midplane_flux_samples.begin());

    // The kept stretch covers at least the simulation's cumulative heat span. With a 10 s window
    // and a 30 s span, 30 s of samples are kept.
    double window = finite_positive(flux_time_window) ? flux_time_window : FLUX_GRAPH_TIME_WINDOW;
    const double span = simulation.get_heat_cumulative_span();
    if (finite_positive(span))
        window = std::max(window, span);
    const double oldest = timestamp - window;
    // Samples are appended in arrival order, so the ones older than `oldest` form a leading run.
    // The `!(s.time < oldest)` test keeps a sample lying exactly on the boundary.
    const auto keep = std::find_if(midplane_flux_samples.begin(), midplane_flux_samples.end(),
                                   [oldest](const FluxSample& s) { return !(s.time < oldest); });
    midplane_flux_samples.erase(midplane_flux_samples.begin(), keep);
}

// --- Midplane wall ---

void Demo::_draw_midplane_wall(Painter& painter) {
    // The floor keeps the division by the box width below finite when the simulation reports a
    // zero width.
    const double box_width = std::max(simulation.get_box_width(), 1e-06);
    const double plane = simulation.get_midplane_position();
    // Any axis name other than "y" gives a vertical wall that splits the box along x.
    const bool across_x = midplane_axis != "y";

    // The wall's thickness follows the viewport size across it, its dashes the length along it.
    const int across = across_x ? width : height;
    const int length = across_x ? height : sim_width_px;
    const int t = std::max(1, round_to_int(across * MIDPLANE_WALL_THICKNESS_RATIO));
    // For a length of 500 px, dash = max(10, 30) = 30 and gap = max(6, 18) = 18.
    const int dash = std::max(10, round_to_int(length * 0.06));
    const int gap = std::max(6, round_to_int(dash * 0.6));
    if (length <= 0)
        return;

    // The dashed image is rebuilt only when the orientation or one of its four sizes changes.
    // Otherwise the cached layer is reused each frame.
    const std::array<int, 5> key{across_x ? 0 : 1, t, length, dash, gap};
    if (midplane_layer_.empty() || key != midplane_layer_key_) {
        midplane_layer_ = across_x ? Image(t, length) : Image(length, t);
        Painter layer(midplane_layer_, Painter::Mode::Source);
        // The pattern alternates dash and gap from the start, and the last dash is cut short at
        // `length`.
        for (int at = 0; at < length;) {
            const int end = std::min(length, at + dash);
            layer.fill_rect(across_x ? IntRect{0, at, t, end - at} : IntRect{at, 0, end - at, t},
                            MIDPLANE_WALL_COLOR);
            at = end + gap;
        }
        midplane_layer_key_ = key;
    }

    if (across_x) {
        // The wall is centred on the plane's fraction of the box width, then kept wholly inside
        // the drawing area. A plane at 0 would start t/2 px left of it, so it is pushed right to
        // `sim_left_px`.
        const double n = std::clamp(plane / box_width, 0.0, 1.0);
        int x = sim_left_px + round_to_int(sim_width_px * n) - t / 2;
        x = std::min(std::max(x, sim_left_px), sim_left_px + sim_width_px - t);
        painter.blit(midplane_layer_, {x, position.y});
    } else {
        // In the y case the position is used directly as a fraction of the height, kept at least R
        // from either end. Rows count from the bottom, so the fraction is subtracted from the
        // height.
        const double R = simulation.R();
        const double n = std::min(std::max(plane, R), 1.0 - R);
        int y = position.y + height - round_to_int(height * n) - t / 2;
        y = std::min(std::max(y, position.y), position.y + height - t);
        painter.blit(midplane_layer_, {sim_left_px, y});
    }
}

// --- Limits ---

double Demo::_flux_zoom_factor() const {
    // The count comes from `params["r"]` when `params` is non-empty, and from the particle count
    // otherwise. A missing "r", or a count that truncates to zero or less, gives no zoom (1.0).
    std::optional<double> count;
    if (!params.empty()) {
        if (params.contains("r"))
            count = json_to_number(params["r"]);
    } else {
        count = simulation._n_particles();
    }
    if (!count || !std::isfinite(*count) || std::trunc(*count) <= 0.0)
        return 1.0;
    // The zoom is sqrt(count / FLUX_GRAPH_PARTICLE_REF), clamped to [FLUX_GRAPH_MIN_ZOOM, 1]. A
    // quarter of the reference count gives 0.5, unless the minimum is higher.
    return std::clamp(std::sqrt(std::trunc(*count) / FLUX_GRAPH_PARTICLE_REF), FLUX_GRAPH_MIN_ZOOM,
                      1.0);
}

FluxLimits Demo::_compute_dynamic_flux_limits(std::span<const double> values) const {
    const double base = flux_axis_default_half_range * _flux_zoom_factor();
    const FluxLimits fallback{-base, base};

    // Only the last `follow` values set the limits, so an old spike stops widening the axis once
    // it leaves that window.
    const std::size_t follow = std::size_t(std::max(8, flux_follow_window_samples));
    const std::span<const double> recent =
        values.size() > follow ? values.subspan(values.size() - follow) : values;
    if (recent.empty())
        return fallback;
    const auto [lowest, highest] = std::minmax_element(recent.begin(), recent.end());
    const double lo = *lowest;
    const double hi = *highest;
    if (!std::isfinite(lo) || !std::isfinite(hi))
        return fallback;

    const int grid = std::max(2, flux_grid_lines);
    // Without a configured step, the data range is split into grid divisions: lo -2, hi 6 and 4
    // lines give a step of 2. Flat data give 0 here, so the step comes from the fallback half
    // range instead.
    double step =
        flux_tick_step && finite_positive(*flux_tick_step) ? *flux_tick_step : (hi - lo) / grid;
    if (!finite_positive(step))
        step = base / grid;

    const double padding_fraction = std::isfinite(flux_follow_padding) && flux_follow_padding >= 0
                                        ? flux_follow_padding
                                        : FLUX_GRAPH_PADDING_FRACTION;
    // The padding is never less than half a step, so flat data still get a visible band.
    const double padding = std::max((hi - lo) * padding_fraction, step / 2);
    double desired_min = lo - padding;
    double desired_max = hi + padding;
    if (!std::isfinite(desired_min) || !std::isfinite(desired_max))
        return fallback;
    if (desired_max <= desired_min) {
        desired_min -= step;
        desired_max += step;
    }

    // Snapping outward to step multiples: for lo -2, hi 6, step 2 and a padding fraction of 0.1,
    // the padding is max(0.8, 1) = 1. The desired range is -3..7, and it becomes min -4, max 8.
    double min = std::floor(desired_min / step) * step;
    double max = std::ceil(desired_max / step) * step;
    // While the data stay above a quarter of the upper limit below zero, the axis does not
    // reach further down than that.
    if (max > 0.0) {
        // Continuing the example with a fraction of 0.25, allowed is -2 and lo is -2, so min rises
        // from -4 to -2.
        const double allowed = -max * FLUX_GRAPH_NEGATIVE_LIMIT_FRACTION;
        if (lo >= allowed)
            min = std::max(min, allowed);
    }
    const double extra_fraction =
        std::isfinite(flux_axis_extra_padding) && flux_axis_extra_padding >= 0
            ? flux_axis_extra_padding
            : FLUX_GRAPH_EXTRA_PADDING;
    const double margin = std::max((max - min) * extra_fraction, step / 2);
    min -= margin;
    max += margin;
    // Whatever the data, the range is widened to include 0, so the zero line is always within the
    // dynamic limits.
    if (max < 0.0)
        max = 0.0;
    if (min > 0.0)
        min = 0.0;
    if (max <= min) {
        min -= step;
        max += step;
    }
    // Extreme values can overflow to infinity in the arithmetic above. Any non-finite or empty
    // result gives the symmetric fallback.
    if (!std::isfinite(min) || !std::isfinite(max) || max <= min)
        return fallback;
    return {min, max};
}

// --- Graph ---

Image& Demo::_fresh_graph_layer(Size size) {
    // The layer is reallocated only when the plot size changes. Otherwise it is cleared and
    // reused, which avoids an allocation each frame.
    if (graph_layer_.size() != size)
        graph_layer_ = Image(size.width, size.height);
    else
        graph_layer_.clear();
    return graph_layer_;
}

void Demo::_draw_value_lines(Painter& layer, Size size, FluxLimits axis, FluxLimits data,
                             bool highlight) const {
    const double min = axis.first;
    const double max = axis.second;
    const int w = size.width;
    const int h = size.height;
    // Maps min to row h (the bottom) and max to row 0, clamped to the plot and rounded half to
    // even.
    const auto row_of = [&](double value) {
        return round_half_even(std::clamp(h - (value - min) / (max - min) * h, 0.0, double(h)));
    };
    const int grid_width = std::max(1, round_to_int(line_scale));
    for (double tick : flux_axis_ticks.values) {
        // Each grid band is `grid_width` px thick, centred on its tick's row and shifted to stay
        // wholly inside the plot at the top and bottom edges.
        const int y = std::clamp(round_to_int(row_of(tick)) - grid_width / 2, 0, h - grid_width);
        layer.fill_rect({0, y, w, grid_width}, flux_grid_color);
    }
    const auto across = [&](double value, Color color, double line_width) {
        const double y = row_of(value);
        layer.draw_line({0.0, y}, {double(w), y}, color, line_width);
    };
    if (highlight) {
        across(data.first, FLUX_HIGHLIGHT_COLOR, FLUX_HIGHLIGHT_WIDTH * line_scale);
        // Flat data have one extreme, so the second highlight line is skipped rather than drawn
        // twice.
        if (data.second != data.first)
            across(data.second, FLUX_HIGHLIGHT_COLOR, FLUX_HIGHLIGHT_WIDTH * line_scale);
    }
    // The zero line is drawn after the grid and highlights, so it lies on top of them.
    if (min <= 0.0 && 0.0 <= max)
        across(0.0, ZERO_LINE_COLOR, ZERO_LINE_WIDTH * line_scale);
}

std::optional<FluxLimits> Demo::draw_midplane_flux_graph(
    SDL_Surface* target_surface, const IntRect& rect,
    std::optional<std::span<const FluxSample>> samples, Color line_color,
    std::optional<Color> background, std::string_view series, bool draw_highlight_lines) {
    // Without explicit samples, the graph plots the stored midplane history.
    const std::span<const FluxSample> data = samples.value_or(midplane_flux_samples);
    const int w = rect.w;
    const int h = rect.h;
    // A step line needs two samples and a plot at least 2 px each way.
    if (data.size() < 2 || w <= 1 || h <= 1 || !target_surface)
        return std::nullopt;

    const Series selected = series_named(series);
    const double scale = finite_positive(flux_display_scale) ? flux_display_scale : 1.0;
    const double window =
        finite_positive(flux_time_window) ? flux_time_window : FLUX_GRAPH_TIME_WINDOW;

    // The samples inside the time window, led by a point at the window's start that carries
    // the newest older value, so that the step line reaches the left edge.
    double start = data.back().time - window;
    const auto first_kept = std::find_if(
        data.begin(), data.end(), [start](const FluxSample& s) { return !(s.time < start); });
    graph_times_.clear();
    graph_values_.clear();
    // A lead point is added only when an older sample exists and none sits exactly at `start`.
    // Samples at 0, 4, 8 and 12 with a 10 s window give start 2, so (2, value at 0) is prepended.
    if (first_kept != data.begin() && (first_kept == data.end() || first_kept->time > start)) {
        graph_times_.push_back(start);
        graph_values_.push_back(value_of(*(first_kept - 1), selected) * scale);
    }
    for (auto it = first_kept; it != data.end(); ++it) {
        graph_times_.push_back(it->time);
        graph_values_.push_back(value_of(*it, selected) * scale);
    }
    if (graph_times_.size() < 2)
        return std::nullopt;
    // With a history shorter than the window, the graph starts at its first sample: samples 0..6
    // with a 10 s window give start -4, which moves to 0, so the line spans the full width.
    if (graph_times_.front() > start)
        start = graph_times_.front();
    const double t_max = graph_times_.back() - start;
    if (!finite_positive(t_max))
        return std::nullopt;
    // The drawn time span and the plotted value range are recorded on the Demo alongside the
    // returned limits.
    flux_graph_time_span = t_max;
    const auto [lowest, highest] = std::minmax_element(graph_values_.begin(), graph_values_.end());
    const double data_min = *lowest;
    const double data_max = *highest;
    if (!std::isfinite(data_min) || !std::isfinite(data_max))
        return std::nullopt;
    graph_data_range = {data_min, data_max};

    FluxLimits limits;
    // Configured limits are used only while they are finite and ordered. Otherwise the limits
    // follow the data.
    if (flux_axis_fixed_limits && std::isfinite(flux_axis_fixed_limits->first) &&
        std::isfinite(flux_axis_fixed_limits->second) &&
        flux_axis_fixed_limits->second > flux_axis_fixed_limits->first) {
        limits = *flux_axis_fixed_limits;
    } else {
        limits = _compute_dynamic_flux_limits(graph_values_);
    }
    // These are references into `limits`, so when `limits` is reassigned from the ticks below, the
    // drawing uses the tick bounds.
    double& min = limits.first;
    double& max = limits.second;
    if (max < 0.0)
        max = 0.0;
    if (min > 0.0)
        min = 0.0;
    // The data always fit, even under fixed limits.
    const double pad = 0.02 * std::max(1.0, std::abs(max - min));
    // Limits [-5, 5] with a data maximum of 7 give a pad of 0.2, so max becomes 7.2.
    min = std::min(min, data_min - pad);
    max = std::max(max, data_max + pad);
    if (max <= min) {
        const double h_range = std::max({1.0, std::abs(data_min), std::abs(data_max)});
        limits = {-h_range, h_range};
    }
    if (!finite_positive(max - min))
        limits = {-flux_axis_default_half_range, flux_axis_default_half_range};
    // The limits move out to whole steps of 1, 2 or 5, so that every grid line is a round
    // number and 0 is one of them whenever it is in range.
    // Limits the configuration fixes stay as they are; the ticks are then the round numbers
    // inside them.
    const bool fixed = flux_axis_fixed_limits.has_value();
    // The range then becomes the ticks' own low and high, so the lines, the curve and the returned
    // limits all share one scale.
    flux_axis_ticks = axis_ticks(limits.first, limits.second, std::max(1, flux_grid_lines),
                                 flux_tick_step, fixed);
    limits = {flux_axis_ticks.low, flux_axis_ticks.high};

    {
        // The layer's painter lives only in this block, so its drawing is finished before
        // `graph_layer_` is blitted onto the target.
        Painter layer(_fresh_graph_layer({w, h}), Painter::Mode::Source);
        if (background)
            layer.fill(*background);
        _draw_value_lines(layer, {w, h}, limits, {data_min, data_max}, draw_highlight_lines);

        // A staircase: each reading holds until the next one.
        const auto point_of = [&](double t, double v) {
            // Time maps across the width from `start`, and the value maps like `row_of` in
            // `_draw_value_lines`, so the curve and the grid rows agree.
            const double x = std::clamp((t - start) / t_max * w, 0.0, double(w));
            const double y = std::clamp(h - (v - min) / (max - min) * h, 0.0, double(h));
            return PointF{round_half_even(x), round_half_even(y)};
        };
        const auto clamped = [&](double v) {
            // A non-finite value is drawn as 0 before being clamped into the limits.
            return std::clamp(std::isfinite(v) ? v : 0.0, min, max);
        };
        graph_points_.clear();
        double previous = clamped(graph_values_[0]);
        graph_points_.push_back(point_of(graph_times_[0], previous));
        // Each sample adds two points, first at the previous value and then at its own: values 1
        // and 3 at times 0 and 1 give (0,1), (1,1), (1,3).
        for (std::size_t i = 1; i < graph_times_.size(); ++i) {
            const double value = clamped(graph_values_[i]);
            graph_points_.push_back(point_of(graph_times_[i], previous));
            graph_points_.push_back(point_of(graph_times_[i], value));
            previous = value;
        }
        layer.draw_polyline(graph_points_, line_color, FLUX_DATA_LINE_WIDTH * line_scale);
    }
    Painter(target_surface).blit(graph_layer_, {rect.x, rect.y});
    // The returned limits are the ones the graph was drawn with, after snapping to the ticks.
    return limits;
}

}  // namespace kelvarium
