// The heat graph's second view: everything since the last reset or change of the gas on one time
// axis that starts at zero and grows, the curve reduced to the plot's pixel columns with the
// lowest and highest reading of each column, so that a spike stays visible however long the run.
#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

#include "platform/numbers.h"
#include "platform/painter.h"
#include "view/demo.h"

namespace kelvarium {

namespace {

// The time axis shows at least this long a stretch, so that its first tick interval is whole.
constexpr double MIN_TIME_SPAN = 1.0;

}  // namespace

void Demo::_check_history_gas() {
    const std::array<double, 5> gas = _gas_signature();
    if (gas != history_gas_) {
        heat_history.clear();
        history_gas_ = gas;
    }
}

TimeAxis since_reset_time_axis(double duration, int max_labels) {
    TimeAxis axis;
    axis.span = std::max(std::isfinite(duration) ? duration : 0.0, MIN_TIME_SPAN);
    // Whole time units: 1, 2, 5, 10, ... per interval, at most `max_labels` labels.
    axis.step = std::max(1.0, nice_step(axis.span, std::max(1, max_labels - 1)));
    for (double t = 0.0; t <= axis.span + 1e-9; t += axis.step)
        axis.values.push_back(t);
    return axis;
}

std::optional<FluxLimits> Demo::draw_heat_since_reset(SDL_Surface* target_surface,
                                                      const IntRect& rect, Color line_color,
                                                      bool draw_highlight_lines,
                                                      int max_time_labels) {
    const std::vector<HeatBucket>& buckets = heat_history.buckets();
    const int w = rect.w;
    const int h = rect.h;
    if (buckets.size() < 2 || w <= 1 || h <= 1 || !target_surface)
        return std::nullopt;
    const double scale =
        std::isfinite(flux_display_scale) && flux_display_scale > 0.0 ? flux_display_scale : 1.0;
    const double data_min = heat_history.heat_min() * scale;
    const double data_max = heat_history.heat_max() * scale;
    if (!std::isfinite(data_min) || !std::isfinite(data_max))
        return std::nullopt;
    graph_data_range = {data_min, data_max};

    // Zero stays on the axis: the lesson is the rise from it.
    double lo = std::min(0.0, data_min);
    double hi = std::max(0.0, data_max);
    if (!(hi > lo)) {
        const double half = std::max(1.0, std::abs(hi));
        lo -= half;
        hi += half;
    }
    const double pad = 0.02 * (hi - lo);
    flux_axis_ticks = axis_ticks(data_min < 0.0 ? lo - pad : lo, hi + pad,
                                 std::max(1, flux_grid_lines), flux_tick_step);
    const double min = flux_axis_ticks.low;
    const double max = flux_axis_ticks.high;
    graph_time_axis = since_reset_time_axis(heat_history.duration(), max_time_labels);
    flux_graph_time_span = graph_time_axis.span;
    const double span = graph_time_axis.span;

    // Each pixel column's lowest and highest reading, and its last.
    column_min_.assign(std::size_t(w), std::numeric_limits<double>::infinity());
    column_max_.assign(std::size_t(w), -std::numeric_limits<double>::infinity());
    for (const HeatBucket& b : buckets) {
        for (const double t : {b.first_time, b.last_time}) {
            const int x = std::clamp(static_cast<int>(t / span * w), 0, w - 1);
            column_min_[std::size_t(x)] = std::min(column_min_[std::size_t(x)], b.heat_min * scale);
            column_max_[std::size_t(x)] = std::max(column_max_[std::size_t(x)], b.heat_max * scale);
        }
    }

    {
        Painter layer(_fresh_graph_layer({w, h}), Painter::Mode::Source);
        const int grid_width = std::max(1, round_to_int(line_scale));
        for (double t : graph_time_axis.values) {
            const int x =
                std::clamp(round_to_int(t / span * w) - grid_width / 2, 0, w - grid_width);
            layer.fill_rect({x, 0, grid_width, h}, flux_grid_color);
        }
        _draw_value_lines(layer, {w, h}, {min, max}, {data_min, data_max}, draw_highlight_lines);
        const auto row_of = [&](double value) {
            return std::clamp(h - (value - min) / (max - min) * h, 0.0, double(h));
        };

        // Through every column's two extremes, entering each column at the one nearer to where
        // the line left the previous column.
        graph_points_.clear();
        double last_y = std::numeric_limits<double>::quiet_NaN();
        for (int x = 0; x < w; ++x) {
            const double lo_v = column_min_[std::size_t(x)];
            const double hi_v = column_max_[std::size_t(x)];
            if (!(lo_v <= hi_v))
                continue;
            const double y_low = round_half_even(row_of(lo_v));
            const double y_high = round_half_even(row_of(hi_v));
            const double px = x + 0.5;
            const bool high_first =
                std::isnan(last_y) || std::abs(last_y - y_high) <= std::abs(last_y - y_low);
            const double first = high_first ? y_high : y_low;
            const double second = high_first ? y_low : y_high;
            graph_points_.push_back({px, first});
            if (second != first)
                graph_points_.push_back({px, second});
            last_y = second;
        }
        if (graph_points_.size() == 1)
            graph_points_.push_back({graph_points_[0].x + 1.0, graph_points_[0].y});
        layer.draw_polyline(graph_points_, line_color, FLUX_DATA_LINE_WIDTH * line_scale);
    }
    Painter(target_surface).blit(graph_layer_, {rect.x, rect.y});
    return FluxLimits{min, max};
}

}  // namespace kelvarium
