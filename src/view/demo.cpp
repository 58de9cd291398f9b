// The view's own core: construction, the viewport and its box fit, the temperature colour scale,
// the speed control, parameter application and the frame.
#include "view/demo.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <stdexcept>

#include "platform/numbers.h"
#include "platform/painter.h"
#include "shell/config.h"

namespace kelvarium {

namespace {

// Keys of older parameter sets that the view neither keeps nor passes on.
constexpr const char* LEGACY_KEYS[] = {"gamma",        "k",     "m_spring", "R", "R_spring",
                                       "radius_scale", "slowmo"};

constexpr Color FIRST_LEFT_WALL_COLOR{220, 70, 40};
constexpr Color FIRST_RIGHT_WALL_COLOR{60, 130, 255};
constexpr Color WHITE{255, 255, 255};

// Parameters that differ by no more than this count as unchanged.
constexpr double PARAM_TOLERANCE = 0.0001;
constexpr int MASK_FRAME_PX = 50;
constexpr int BORDER_PX = 3;

// Looks up `key` in the shared configuration and throws DataFileError naming the configuration
// file when the key is absent or holds no number. gas_args and the constructor use it for
// "R_mass", "l_0" and "R_size".
double required_config_number(const std::string& key) {
    ConfigLoader& config = ConfigLoader::instance();
    const auto it = config.loader().find(key);
    if (it == config.loader().end()) {
        throw DataFileError(config.path(), "the required key \"" + key + "\" is missing");
    }
    const std::optional<double> value = json_to_number(*it);
    if (!value)
        throw DataFileError(config.path(), "\"" + key + "\" must be a number");
    return *value;
}

// A non-object map, a missing key and a value that is not a number all end at the same throw, so
// the message does not tell them apart.
double required_param(const Json& params, const char* key) {
    if (params.is_object()) {
        const auto it = params.find(key);
        if (it != params.end()) {
            if (const std::optional<double> value = json_to_number(*it))
                return *value;
        }
    }
    throw std::invalid_argument(std::string("the demo parameters need a number for \"") + key +
                                "\"");
}

// The number under `key`, or `fallback` when the key is missing or holds no number.
double number_or(const Json& map, const char* key, double fallback) {
    // A map that is not an object also yields the fallback, so callers need not check its type
    // first.
    if (!map.is_object())
        return fallback;
    const auto it = map.find(key);
    if (it == map.end())
        return fallback;
    return json_to_number(*it).value_or(fallback);
}

// Truncation toward zero that cannot overflow.
int whole_number(double value) {
    // The clamp keeps the cast inside int's range: 3e10 becomes INT_MAX, while 2.9 becomes 2 and
    // -2.9 becomes -2.
    constexpr double lo = std::numeric_limits<int>::min();
    constexpr double hi = std::numeric_limits<int>::max();
    return static_cast<int>(std::clamp(value, lo, hi));
}

// The same floor and default as update_radius_scale. The constructor calls this for both the gas's
// starting radius and physical_radius_scale, so the two agree.
double start_radius_scale(const Json& params) {
    return std::max(number_or(params, "size_scale", 1.3), 0.1);
}

// Builds the gas from the caller's map. "r" is truncated to a count and "T" is read as given.
// "gamma" and "k" are read here even though the constructor later erases them from params.
// Example: r = 200.7 gives 200 particles of mass R_mass each, and with R_size = 0.01 and no
// "size_scale" the radius is 0.013.
SimulationArgs gas_args(const Json& params) {
    const int count = whole_number(required_param(params, "r"));
    const double T = required_param(params, "T");
    const double mass = required_config_number("R_mass");
    const double l_0 = required_config_number("l_0");
    const double base_radius = required_config_number("R_size");
    SimulationArgs args;
    args.gamma = number_or(params, "gamma", 1.0);
    args.k = number_or(params, "k", 1.0);
    args.l_0 = l_0;
    args.R = base_radius * start_radius_scale(params);
    args.particles_cnt = count;
    args.T = T;
    // A negative count is refused by the gas with its own message.
    args.m = count >= 0 ? Masses(std::vector<double>(std::size_t(count), mass)) : Masses(mass);
    return args;
}

// Returns a reference to a static empty object when there is no usable "params", so callers always
// get an object to query.
const Json& params_of(const Json& record) {
    static const Json empty = Json::object();
    if (!record.is_object())
        return empty;
    const auto it = record.find("params");
    return it != record.end() && it->is_object() ? *it : empty;
}

// Two numbers count as equal within PARAM_TOLERANCE, so 1.00005 and 1.0 are the same. Any other
// pair falls back to JSON equality, so a number and a string always differ.
bool values_differ(const Json& a, const Json& b) {
    const std::optional<double> x = json_to_number(a);
    const std::optional<double> y = json_to_number(b);
    if (x && y)
        return std::abs(*x - *y) > PARAM_TOLERANCE;
    return a != b;
}

}  // namespace

Demo::Demo(ScreenHost& host_, Point position_, Size demo_size, Color bg_color_, Color border_color,
           Color bg_screen_color_, const Json& initial_params, const Json& bounds)
    : host(host_),
      screen(host_.drawing_surface()),
      bg_color(bg_color_),
      bg_screen_color(bg_screen_color_),
      bd_color(border_color),
      position(position_),
      main{position_.x, position_.y, demo_size.width, demo_size.height},
      width(demo_size.width),
      height(demo_size.height),
      simulation(gas_args(initial_params)) {
    if (bounds.is_array() && bounds.size() == 2) {
        const std::optional<double> low = json_to_number(bounds[0]);
        const std::optional<double> high = json_to_number(bounds[1]);
        if (low && high && *high > *low)
            wall_temp_bounds = {*low, *high};
    }
    _wall_colors = {{"left", FIRST_LEFT_WALL_COLOR}, {"right", FIRST_RIGHT_WALL_COLOR}};

    Json start_speed = 1.0;
    if (initial_params.contains("speed"))
        start_speed = initial_params["speed"];
    else if (initial_params.contains("slowmo"))
        start_speed = initial_params["slowmo"];

    // This copy is what _find_modified_parameter walks side by side with the caller's map each
    // frame, so it must keep the caller's key order minus the legacy keys.
    params = initial_params;
    for (const char* key : LEGACY_KEYS)
        params.erase(key);
    modified_par.reset();

    _configure_flux_graph(ConfigLoader::instance().loader());
    physical_radius_scale = start_radius_scale(initial_params);

    color_gamma = 0.75;
    _set_color_scale_bounds(Json::array({wall_temp_bounds.first, wall_temp_bounds.second}));

    time_scale = 1.0;
    speed_factor = _normalize_speed_value(start_speed);
    _speed_steps = std::max(1, static_cast<int>(speed_factor));
    params["speed"] = speed_factor;

    // Stored so that update_radius_scale always scales the configured radius rather than the gas's
    // current one.
    base_radius = required_config_number("R_size");
    _update_simulation_box_aspect();
    midplane_axis = simulation.get_midplane_axis();
    midplane_position = simulation.get_midplane_position();

    // Only walls named in the map are sent. A value that is not a number leaves its field empty.
    ParamChanges walls;
    if (initial_params.contains("T_left"))
        walls.T_left = json_to_number(initial_params["T_left"]);
    if (initial_params.contains("T_right"))
        walls.T_right = json_to_number(initial_params["T_right"]);
    if (walls.T_left || walls.T_right)
        simulation.set_params(walls);

    update_speed_factor(speed_factor, true);
}

// --- Viewport ---

void Demo::_update_simulation_box_aspect() {
    // A zero height keeps the previous fit. Walls take 1.5% of the width and at least 6 px: width
    // 800 gives 12 px walls and 776 px of box. The box is one unit high, so its width in units is
    // the pixel aspect, 776/height.
    if (height <= 0)
        return;
    wall_thickness_px = std::max(6, round_to_int(width * 0.015));
    sim_width_px = std::max(1, width - 2 * wall_thickness_px);
    sim_left_px = position.x + wall_thickness_px;
    double aspect = double(sim_width_px) / height;
    if (!(aspect > 0.0))
        aspect = 1.0;
    simulation.set_box_width(aspect);
}

void Demo::resize_viewport(Point new_position, Size demo_size) {
    position = new_position;
    width = demo_size.width;
    height = demo_size.height;
    main = {position.x, position.y, width, height};
    // Fetched again so that drawing goes to the host's current surface after the resize.
    screen = host.drawing_surface();
    _update_simulation_box_aspect();
}

// --- Colour scale ---

void Demo::_set_color_scale_bounds(const Json& bounds) {
    // Example: [-50, 500] stores those bounds but gives a scale of 0..500, and [300, 300] becomes
    // 300..301.
    double low = 100.0;
    double high = 2000.0;
    if (bounds.is_array() && bounds.size() == 2) {
        const std::optional<double> a = json_to_number(bounds[0]);
        const std::optional<double> b = json_to_number(bounds[1]);
        if (a && b) {
            low = *a;
            high = *b;
        }
    }
    if (!std::isfinite(low))
        low = 100.0;
    if (!std::isfinite(high))
        high = 2000.0;
    if (high <= low)
        high = low + 1.0;
    wall_temp_bounds = {low, high};
    // Temperatures are never negative: a scale starting below zero is drawn from zero.
    _color_scale_min = std::max(0.0, low);
    // The small margin keeps the span positive when both bounds are below zero: [-20, -10] gives
    // 0..1e-6.
    _color_scale_max = std::max(_color_scale_min + 1e-06, high);
}

void Demo::set_wall_color_range(const Json& bounds) {
    // Re-applies the stored bounds, which recomputes the scale limits to the same result.
    if (bounds.is_null() || (bounds.is_array() && bounds.empty())) {
        _set_color_scale_bounds(Json::array({wall_temp_bounds.first, wall_temp_bounds.second}));
    } else {
        _set_color_scale_bounds(bounds);
    }
}

Color Demo::get_wall_color(std::string_view side) const {
    // std::less<> lets a string_view look up the map without building a string.
    const auto it = _wall_colors.find(side);
    return it != _wall_colors.end() ? it->second : WHITE;
}

std::vector<double> Demo::_normalize_temperatures(std::span<const double> temperatures) const {
    std::vector<double> intensities(temperatures.begin(), temperatures.end());
    _normalize_in_place(intensities);
    return intensities;
}

double Demo::_normalize_one(double temperature) const {
    const double low = _color_scale_min;
    const double high = _color_scale_max;
    const double span = std::max(high - low, 1e-09);
    // NaN and minus infinity map to intensity 0 and plus infinity to 1. Example with 100..2000: T
    // = 575 gives n = 0.25, and 0.25^0.75 ≈ 0.354.
    if (std::isnan(temperature) || temperature == -std::numeric_limits<double>::infinity())
        temperature = low;
    else if (temperature == std::numeric_limits<double>::infinity())
        temperature = high;
    const double n = std::clamp((temperature - low) / span, 0.0, 1.0);
    // The exponent below 1 lifts mid temperatures towards red.
    return std::pow(n, color_gamma);
}

void Demo::_normalize_in_place(std::vector<double>& values) const {
    for (double& value : values)
        value = _normalize_one(value);
}

// Rounds each channel, so the intensity 0.354 above paints a wall as red 90, blue 165.
Color Demo::_temperature_to_color(double temperature) const {
    const double n = std::clamp(_normalize_one(temperature), 0.0, 1.0);
    return {round_to_int(255.0 * n), 0, round_to_int(255.0 * (1.0 - n))};
}

Color Demo::temperature_color(double temperature) const {
    return particle_color(_normalize_one(temperature));
}

// Truncates without clamping, so the same 0.354 gives blue 164. Callers pass intensities already
// clamped to [0, 1].
Color Demo::particle_color(double intensity) {
    return {static_cast<int>(255.0 * intensity), 0, static_cast<int>(255.0 * (1.0 - intensity))};
}

// --- Radius and speed ---

void Demo::update_radius_scale(double scale) {
    // Written so that a scale that is not a number also falls to the floor.
    if (!(scale >= 0.1))
        scale = 0.1;
    physical_radius_scale = scale;
    // Built from base_radius, so repeated calls set the radius rather than compound it.
    simulation.set_params({.R = base_radius * scale});
}

void Demo::set_time_scale(double scale) {
    if (scale < 0.05)
        scale = 0.05;
    time_scale = scale;
    simulation.set_time_scale(scale);
}

double Demo::_normalize_speed_value(const Json& raw) {
    double value = json_to_number(raw).value_or(1.0);
    if (!std::isfinite(value))
        value = 1.0;
    // A value that is not a number, or is infinite, counts as 1.0 before the clamp to [SPEED_MIN,
    // SPEED_MAX].
    return std::clamp(value, SPEED_MIN, SPEED_MAX);
}

double Demo::update_speed_factor(const Json& raw, bool force) {
    const double s = _normalize_speed_value(raw);
    // Higher speeds take more steps rather than longer ones: every step keeps a multiplier
    // in [0.2, 2).
    const int steps = std::max(1, static_cast<int>(s));
    // Examples: s = 2.5 gives 2 steps of 1.25, s = 0.5 gives 1 step of 0.5, and s = 6 gives 6
    // steps of 1.0.
    const double step_scale = s / steps;
    const bool send =
        force || steps != _speed_steps || std::abs(step_scale - time_scale) > PARAM_TOLERANCE;
    speed_factor = s;
    _speed_steps = steps;
    params["speed"] = s;
    if (send)
        set_time_scale(step_scale);
    return speed_factor;
}

// --- Parameters ---

void Demo::set_params(const Json& map, const std::string& key) {
    // "r" also resizes the tagged list to the new count. "speed" without a value re-sends the
    // current factor, forced.
    if (key == "T") {
        if (const std::optional<double> T = json_to_number(map.value("T", Json())))
            simulation.set_params({.T = *T});
    } else if (key == "r") {
        if (const std::optional<double> count = json_to_number(map.value("r", Json()))) {
            simulation.set_params({.particles_cnt = whole_number(*count)});
            _sync_tagged_indices(simulation._n_particles());
        }
    } else if (key == "speed") {
        update_speed_factor(map.contains("speed") ? map["speed"] : Json(speed_factor), true);
    }
}

// Finds at most one key: the first whose value differs. Keys beyond the shorter map's length are
// never compared.
void Demo::_find_modified_parameter(const Json& caller_params) {
    modified_par.reset();
    // Both maps come from the same ordered map, so position k holds the same key in both.
    auto mine = params.items().begin();
    auto theirs = caller_params.items().begin();
    for (; mine != params.items().end() && theirs != caller_params.items().end();
         ++mine, ++theirs) {
        if (values_differ(mine.value(), theirs.value())) {
            modified_par = mine.key();
            return;
        }
    }
}

// After applying the change, the caller's value is copied into params so the next frame's
// comparison finds no difference.
void Demo::_refresh_iter(const Json& record) {
    if (!modified_par)
        return;
    const Json& caller = params_of(record);
    set_params(caller, *modified_par);
    if (caller.contains(*modified_par))
        params[*modified_par] = caller[*modified_par];
}

// --- Frame ---

void Demo::set_paused(bool paused) {
    paused_ = paused;
    single_frame_ = false;
}

// Order matters here. The caller's parameters are compared before the speed is written back into
// them, the gas is stepped before positions are read, and the mask frame and border are drawn last
// over everything else.
void Demo::draw_check(Json& record) {
    Painter painter(screen);
    painter.fill_rect(main, bg_color);

    if (!record.is_object())
        record = Json::object();
    Json& caller = record["params"];
    if (!caller.is_object())
        caller = Json::object();
    _find_modified_parameter(caller);

    // Not forced, so the gas hears of a new time scale only when the step count or scale really
    // changes. The clamped value is then written back into the caller's map.
    update_speed_factor(caller.contains("speed") ? caller["speed"] : Json(speed_factor));
    caller["speed"] = speed_factor;

    const bool profiling = profile_mode != ProfileMode::off;
    if (profiling)
        _check_profile_gas();
    // Paused, the gas stands still unless a single frame's steps were asked for.
    last_frame_steps_ = !paused_ || single_frame_ ? _speed_steps : 0;
    single_frame_ = false;
    for (int step = 0; step < last_frame_steps_; ++step) {
        simulation.next();
        _update_wall_hit_counters();
        if (profiling)
            profile_.add(simulation, simulation.get_elapsed_time());
    }

    const ParticleRows& r = simulation.r();
    const ParticleRows& v = simulation.v();
    const std::vector<double>& m = simulation.m();
    const std::size_t n = m.size();
    temperatures_.resize(n);
    for (std::size_t i = 0; i < n; ++i) {
        // Kinetic energy over kB per particle. The next line turns these values into intensities
        // in place.
        temperatures_[i] = 0.5 * m[i] * (v.x[i] * v.x[i] + v.y[i] * v.y[i]) / kB;
    }
    _normalize_in_place(temperatures_);

    // A wall takes the caller's temperature when it is a number and the gas's otherwise.
    const auto wall_temperature = [&](const char* key, double gas_value) {
        return caller.contains(key) ? json_to_number(caller[key]).value_or(gas_value) : gas_value;
    };
    const Color left = _temperature_to_color(wall_temperature("T_left", simulation.T_left()));
    const Color right = _temperature_to_color(wall_temperature("T_right", simulation.T_right()));
    _wall_colors["left"] = left;
    _wall_colors["right"] = right;
    painter.fill_rect({position.x, position.y, wall_thickness_px, height}, left);
    painter.fill_rect(
        {position.x + width - wall_thickness_px, position.y, wall_thickness_px, height}, right);

    // Box units to window pixels; y is flipped so that box y = 0 is the viewport's bottom edge.
    const double box_width = std::max(simulation.get_box_width(), 1e-06);
    const double x_scale = sim_width_px / box_width;
    const double y_scale = height;
    pixel_x_.resize(n);
    pixel_y_.resize(n);
    for (std::size_t i = 0; i < n; ++i) {
        pixel_x_[i] = round_to_int(sim_left_px + r.x[i] * x_scale);
        pixel_y_[i] = round_to_int(position.y + height - r.y[i] * y_scale);
    }
    // The smaller scale keeps discs round, and the radius is at least 1 px.
    const int r_px = std::max(1, round_to_int(std::min(x_scale, y_scale) * simulation.R()));

    // Frames that took no step record neither a trail point nor a flux reading.
    if (last_frame_steps_ > 0) {
        _record_trail_point(pixel_x_, pixel_y_);
        _store_flux_sample(simulation.get_elapsed_time(), simulation.get_last_midplane_flux_raw(),
                           simulation.get_last_midplane_flux(),
                           simulation.get_cumulative_midplane_heat());
    }

    // Rebuilt every frame, and indices outside the current particle count are ignored.
    tagged_mask_.assign(n, 0);
    for (int index : tagged_indices) {
        if (index >= 0 && std::size_t(index) < n)
            tagged_mask_[std::size_t(index)] = 1;
    }
    // The ring is at least 2 px. The larger amber disc is drawn first, and the dark fill over it
    // leaves that width of amber showing.
    const int ring = std::max(2, round_to_int(2.0 * line_scale));
    for (std::size_t i = 0; i < n; ++i) {
        const Point at{pixel_x_[i], pixel_y_[i]};
        if (tagged_mask_[i]) {
            discs_.draw(painter, at, r_px + ring, tagged_color);
            discs_.draw(painter, at, r_px, tagged_fill);
            continue;
        }
        discs_.draw(painter, at, r_px,
                    dim_untracked ? dim_color : particle_color(temperatures_[i]));
    }

    _draw_trail_and_ring(painter, r_px);
    _draw_midplane_wall(painter);
    _draw_profile(painter);

    // The mask frame hides whatever part of a disc sticks out of the viewport.
    painter.draw_rect({position.x - MASK_FRAME_PX, position.y - MASK_FRAME_PX,
                       width + 2 * MASK_FRAME_PX, height + 2 * MASK_FRAME_PX},
                      bg_screen_color, MASK_FRAME_PX);
    painter.draw_rect({position.x - BORDER_PX, position.y - BORDER_PX, width + 2 * BORDER_PX,
                       height + 2 * BORDER_PX},
                      bd_color, BORDER_PX);
}

}  // namespace kelvarium
