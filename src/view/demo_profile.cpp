// The lesson drawn over the gas: the temperature across the box, averaged over the last few time
// units, as a smooth line on a kelvin scale at the box's right edge, with the two wall
// temperatures marked where the line meets the walls; on request the density too, on its own
// scale at the left edge. The numbers come from the same strips as the lab's profiles. The view
// draws lines and marks; the screen writes the scales' numbers beside the marks it reports.
#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

#include "platform/numbers.h"
#include "platform/painter.h"
#include "view/demo.h"

namespace kelvarium {

namespace {

// Pieces of a smooth line between two neighbouring strips.
constexpr int CURVE_PIECES = 8;
// Points of the line in one part of the layer laid over the frame.
constexpr std::size_t TILE_POINTS = 2 * CURVE_PIECES;
// Frames between two drawings of the lines into their layer.
constexpr int PROFILE_REDRAW_FRAMES = 12;
// Room, in pixels at the reference size, that a scale wants per interval between its numbers.
constexpr double ROOM_PER_TEMPERATURE_STEP = 40.0;
constexpr double ROOM_PER_DENSITY_STEP = 60.0;
// Kelvin: the smallest span the temperature scale shows, and its padding beyond the walls.
constexpr double MIN_TEMPERATURE_SPAN = 50.0;
constexpr double TEMPERATURE_PADDING = 0.08;
// Room above the densest strip on the density scale.
constexpr double DENSITY_HEADROOM = 1.1;

// Slopes of a monotone cubic through points evenly spaced in x (Fritsch and Carlson): between
// two strips the curve never leaves the range of their values, so no wiggle is drawn that the
// numbers do not hold.
void monotone_slopes(const std::vector<PointF>& p, std::vector<double>& slope) {
    const std::size_t n = p.size();
    slope.assign(n, 0.0);
    if (n < 2)
        return;
    const auto secant = [&](std::size_t k) {
        return (p[k + 1].y - p[k].y) / (p[k + 1].x - p[k].x);
    };
    slope[0] = secant(0);
    slope[n - 1] = secant(n - 2);
    for (std::size_t k = 1; k + 1 < n; ++k) {
        const double a = secant(k - 1);
        const double b = secant(k);
        // A turning point (or a flat stretch) is flat; elsewhere the harmonic mean keeps the
        // curve inside each interval's range.
        slope[k] = a * b <= 0.0 ? 0.0 : 2.0 * a * b / (a + b);
    }
    for (std::size_t k = 0; k + 1 < n; ++k) {
        const double d = secant(k);
        if (d == 0.0) {
            slope[k] = slope[k + 1] = 0.0;
            continue;
        }
        const double alpha = slope[k] / d;
        const double beta = slope[k + 1] / d;
        const double r = alpha * alpha + beta * beta;
        if (r > 9.0) {
            const double tau = 3.0 / std::sqrt(r);
            slope[k] = tau * alpha * d;
            slope[k + 1] = tau * beta * d;
        }
    }
}

// A point of the cubic Hermite piece from p0 to p1 with slopes m0 and m1, at t in [0, 1].
PointF hermite(PointF p0, PointF p1, double m0, double m1, double t) {
    const double h = p1.x - p0.x;
    const double t2 = t * t;
    const double t3 = t2 * t;
    const double y = (2 * t3 - 3 * t2 + 1) * p0.y + (t3 - 2 * t2 + t) * h * m0 +
                     (-2 * t3 + 3 * t2) * p1.y + (t3 - t2) * h * m1;
    return {p0.x + t * h, y};
}

}  // namespace

std::pair<double, double> profile_temperature_span(double T_left, double T_right) {
    const double mean = 0.5 * (T_left + T_right);
    return {std::min({T_left, T_right, 0.9 * mean}), std::max({T_left, T_right, 1.1 * mean})};
}

void Demo::set_profile_mode(ProfileMode mode) {
    if (mode != ProfileMode::off && profile_mode == ProfileMode::off) {
        profile_.reset();
        profile_gas_ = {};
    }
    profile_mode = mode;
    profile_tiles_.clear();
    if (mode == ProfileMode::off) {
        profile_overlay_ = {};
        profile_layer_ = Image();
    }
}

std::array<double, 5> Demo::_gas_signature() const {
    return {simulation.T_left(), simulation.T_right(), double(simulation._n_particles()),
            simulation.R(), simulation.get_box_width()};
}

void Demo::_check_profile_gas() {
    const std::array<double, 5> gas = _gas_signature();
    if (gas != profile_gas_) {
        profile_.reset();
        profile_gas_ = gas;
    }
}

int Demo::profile_row(double value, const AxisTicks& ticks) const {
    const int margin = std::max(round_to_int(12.0 * line_scale), round_to_int(0.05 * height));
    const double top = position.y + margin;
    const double bottom = position.y + height - margin;
    const double span = ticks.high - ticks.low;
    const double f = span > 0.0 ? (value - ticks.low) / span : 0.5;
    return round_to_int(bottom - f * (bottom - top));
}

void Demo::_profile_line(Painter& layer, double (MovingProfile::*value)(int) const,
                         const AxisTicks& ticks, Color color, std::vector<double>& drawn) {
    const double strip = double(sim_width_px) / PROFILE_BINS;
    const double backing = 8.0 * line_scale;
    const double ink = 3.0 * line_scale;
    const int reach = static_cast<int>(std::ceil(0.5 * backing)) + 2;
    drawn.assign(PROFILE_BINS, std::numeric_limits<double>::quiet_NaN());
    // A strip no disk crossed breaks the line; each unbroken run is drawn as a smooth curve, in
    // the layer's coordinates (the viewport's top left at 0, 0).
    int i = 0;
    while (i < PROFILE_BINS) {
        profile_points_.clear();
        for (; i < PROFILE_BINS && std::isfinite((profile_.*value)(i)); ++i) {
            drawn[i] = (profile_.*value)(i);
            profile_points_.push_back({sim_left_px - main.x + (i + 0.5) * strip,
                                       double(profile_row(drawn[i], ticks) - main.y)});
        }
        ++i;
        const std::size_t n = profile_points_.size();
        if (n < 2)
            continue;
        profile_curve_.clear();
        monotone_slopes(profile_points_, profile_slopes_);
        for (std::size_t k = 0; k + 1 < n; ++k) {
            for (int piece = 0; piece < CURVE_PIECES; ++piece)
                profile_curve_.push_back(hermite(profile_points_[k], profile_points_[k + 1],
                                                 profile_slopes_[k], profile_slopes_[k + 1],
                                                 double(piece) / CURVE_PIECES));
        }
        profile_curve_.push_back(profile_points_.back());
        // Every curve stays inside the box: a value beyond its scale runs along the box's edge.
        for (PointF& point : profile_curve_)
            point.y = std::clamp(point.y, 0.0, double(height));
        layer.draw_curve(profile_curve_, PROFILE_BACKING_COLOR, backing, profile_band_);
        layer.draw_curve(profile_curve_, color, ink, profile_band_);
        // The parts of the layer the curve covers, a few strips each.
        for (std::size_t k = 0; k < profile_curve_.size(); k += TILE_POINTS) {
            const std::size_t last = std::min(k + TILE_POINTS, profile_curve_.size() - 1);
            double left = profile_curve_[k].x, right = left;
            double top = profile_curve_[k].y, bottom = top;
            for (std::size_t j = k; j <= last; ++j) {
                left = std::min(left, profile_curve_[j].x);
                right = std::max(right, profile_curve_[j].x);
                top = std::min(top, profile_curve_[j].y);
                bottom = std::max(bottom, profile_curve_[j].y);
            }
            const int x = static_cast<int>(std::floor(left)) - reach;
            const int y = static_cast<int>(std::floor(top)) - reach;
            profile_tiles_.push_back({x, y, static_cast<int>(std::ceil(right)) + reach - x,
                                      static_cast<int>(std::ceil(bottom)) + reach - y});
        }
    }
}

void Demo::_draw_profile(Painter& painter) {
    if (profile_mode == ProfileMode::off) {
        profile_overlay_ = {};
        return;
    }
    ProfileOverlay& o = profile_overlay_;
    o.shown = true;
    o.collecting = profile_.collected() < PROFILE_MIN_COLLECTED;
    o.density = profile_mode == ProfileMode::temperature_and_density;

    const double plot_height = std::max(1.0, height * 0.9);
    const double ls = std::max(line_scale, 0.5);
    const auto intervals = [&](double room) {
        return std::clamp(static_cast<int>(plot_height / (room * ls)), 2, 8);
    };

    // The temperature scale holds both walls and at least a tenth of their mean either side,
    // padded, so that at equal walls the noise of a few strips looks like the noise it is.
    const auto [T_low, T_high] =
        profile_temperature_span(simulation.T_left(), simulation.T_right());
    const double pad = TEMPERATURE_PADDING * std::max(T_high - T_low, MIN_TEMPERATURE_SPAN);
    o.temperature.ticks =
        axis_ticks(std::max(0.0, T_low - pad), T_high + pad, intervals(ROOM_PER_TEMPERATURE_STEP));
    o.temperature.column = sim_left_px + sim_width_px - 1;
    o.temperature.tick_side = -1;
    o.temperature.tick_length = std::max(4, round_to_int(8.0 * ls));
    o.left_wall_row = profile_row(simulation.T_left(), o.temperature.ticks);
    o.right_wall_row = profile_row(simulation.T_right(), o.temperature.ticks);

    // The density scale: from empty to twice the box's mean density, or further when a strip
    // holds more (the cold side is denser), so that the curve stays on its scale.
    if (o.density) {
        const double mean = simulation._n_particles() / std::max(simulation.get_box_width(), 1e-6);
        double top = std::max(2.0 * mean, 1.0);
        if (!o.collecting) {
            for (int i = 0; i < PROFILE_BINS; ++i) {
                const double n = profile_.density(i);
                if (std::isfinite(n))
                    top = std::max(top, DENSITY_HEADROOM * n);
            }
        }
        o.density_scale.ticks = axis_ticks(0.0, top, intervals(ROOM_PER_DENSITY_STEP));
        o.density_scale.column = sim_left_px;
        o.density_scale.tick_side = 1;
        o.density_scale.tick_length = o.temperature.tick_length;
    } else {
        o.density_scale = {};
    }

    for (ProfileScale* scale : {&o.temperature, &o.density_scale}) {
        scale->tick_rows.clear();
        for (double value : scale->ticks.values)
            scale->tick_rows.push_back(profile_row(value, scale->ticks));
    }
    if (o.collecting) {
        o.drawn_temperature.clear();
        o.drawn_density.clear();
    }

    // Everything is drawn into a layer of the viewport's size when it changes, the lines a few
    // times a second, and the parts of the layer that hold something are laid over every frame:
    // a window of five time units hardly moves in a fifth of a second, and a long anti-aliased
    // line costs far more to draw than to lay over.
    const Size size{std::max(1, width), std::max(1, height)};
    const bool fresh =
        profile_layer_.width() != size.width || profile_layer_.height() != size.height;
    const auto packed = [](Color c) { return double((c.r << 16) | (c.g << 8) | c.b); };
    const std::array<double, 10> key{o.temperature.ticks.low,
                                     o.temperature.ticks.high,
                                     o.density ? o.density_scale.ticks.high : -1.0,
                                     double(sim_width_px),
                                     double(sim_left_px - main.x),
                                     double(o.left_wall_row),
                                     double(o.right_wall_row),
                                     packed(get_wall_color("left")),
                                     packed(get_wall_color("right")),
                                     o.collecting ? 1.0 : 0.0};
    if (fresh || key != profile_layer_key_ || profile_tiles_.empty() || --profile_frames_ <= 0) {
        if (fresh)
            profile_layer_ = Image(size.width, size.height);
        Painter layer(profile_layer_, Painter::Mode::Source);
        for (const IntRect& tile : profile_tiles_)
            layer.fill_rect(tile, {0, 0, 0, 0});
        layer.set_mode(Painter::Mode::Over);
        profile_tiles_.clear();
        _render_profile_layer(layer);
        profile_layer_key_ = key;
        profile_frames_ = PROFILE_REDRAW_FRAMES;
    }
    painter.blit_parts(profile_layer_, {main.x, main.y}, profile_tiles_);
}

void Demo::_render_profile_layer(Painter& layer) {
    ProfileOverlay& o = profile_overlay_;
    const double ls = std::max(line_scale, 0.5);
    const double backing = 5.0 * ls;
    const int reach = static_cast<int>(std::ceil(backing)) + 2;
    // Window coordinates to the layer's.
    const auto local = [&](double x, double y) { return PointF{x - main.x, y - main.y}; };

    const auto draw_scale = [&](const ProfileScale& scale, Color color) {
        if (scale.tick_rows.empty())
            return;
        const double x = scale.column + 0.5;
        const double top = profile_row(scale.ticks.high, scale.ticks);
        const double bottom = profile_row(scale.ticks.low, scale.ticks);
        for (const auto& [colour, width] :
             {std::pair{PROFILE_BACKING_COLOR, backing}, std::pair{color, 1.5 * ls}}) {
            layer.draw_line(local(x, top), local(x, bottom), colour, width);
            for (int row : scale.tick_rows)
                layer.draw_line(local(x, row + 0.5),
                                local(x + scale.tick_side * scale.tick_length, row + 0.5), colour,
                                width);
        }
        const int left = scale.tick_side < 0 ? scale.column - scale.tick_length : scale.column;
        const PointF corner = local(left - reach, top - reach);
        profile_tiles_.push_back({static_cast<int>(corner.x), static_cast<int>(corner.y),
                                  scale.tick_length + 1 + 2 * reach,
                                  static_cast<int>(bottom - top) + 1 + 2 * reach});
    };
    draw_scale(o.temperature, PROFILE_TEMPERATURE_COLOR);
    if (o.density)
        draw_scale(o.density_scale, PROFILE_DENSITY_COLOR);

    if (!o.collecting) {
        if (o.density)
            _profile_line(layer, &MovingProfile::density, o.density_scale.ticks,
                          PROFILE_DENSITY_COLOR, o.drawn_density);
        else
            o.drawn_density.clear();
        _profile_line(layer, &MovingProfile::temperature, o.temperature.ticks,
                      PROFILE_TEMPERATURE_COLOR, o.drawn_temperature);
    }

    // Each wall's temperature on the temperature scale, a short stroke in the wall's colour
    // pointing into the box.
    {
        const double x = o.temperature.column + 0.5;
        const double length = 2.0 * o.temperature.tick_length;
        for (const auto& [row, side] :
             {std::pair{o.left_wall_row, "left"}, std::pair{o.right_wall_row, "right"}}) {
            const PointF from = local(x, row + 0.5);
            const PointF to = local(x - length, row + 0.5);
            layer.draw_line(from, to, PROFILE_BACKING_COLOR, backing + 2.0 * ls);
            layer.draw_line(from, to, get_wall_color(side), 3.0 * ls);
            profile_tiles_.push_back({static_cast<int>(to.x) - reach,
                                      static_cast<int>(to.y) - reach,
                                      static_cast<int>(length) + 2 * reach + 1, 2 * reach + 1});
        }
    }

    // Each wall's temperature where the line meets that wall: the gaps are the jumps.
    const double radius = 6.0 * ls;
    const PointF left = local(sim_left_px, o.left_wall_row + 0.5);
    const PointF right = local(sim_left_px + sim_width_px, o.right_wall_row + 0.5);
    const int mark_reach = static_cast<int>(std::ceil(radius + 2.0 * ls)) + 2;
    for (const auto& [at, side] : {std::pair{left, "left"}, std::pair{right, "right"}}) {
        layer.fill_circle(at, radius + 2.0 * ls, PROFILE_BACKING_COLOR);
        layer.fill_circle(at, radius, get_wall_color(side));
        layer.draw_circle(at, radius, PROFILE_TEMPERATURE_COLOR, 1.5 * ls);
        profile_tiles_.push_back({static_cast<int>(at.x) - mark_reach,
                                  static_cast<int>(at.y) - mark_reach, 2 * mark_reach + 1,
                                  2 * mark_reach + 1});
    }
}

}  // namespace kelvarium
