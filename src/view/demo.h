// The simulation view: owns the one gas of the program, fits its box to a rectangle of the window
// (the viewport), advances it by a speed-dependent number of steps per frame and draws the walls,
// the particles, the tagged particles with their trail and the dashed midplane straight onto the
// window surface. It also keeps the history of flux readings and draws the flux graph on request.
// It does not lay out controls or handle input; the demo screen does, reaching the gas through it.
// Everything it keeps between frames is bounded: the trail, the flux history, and the prepared
// disc images (one per colour at the current radius).
#pragma once

#include <SDL.h>

#include <array>
#include <cstddef>
#include <deque>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/geometry.h"
#include "platform/image.h"
#include "platform/json.h"
#include "shell/screen_host.h"
#include "simulation/profile.h"
#include "simulation/simulation.h"
#include "view/axis_ticks.h"
#include "view/disc_sprites.h"
#include "view/heat_history.h"

namespace kelvarium {

class Painter;

// Range of the speed control (the demo screen's speed slider uses both).
inline constexpr double SPEED_MIN = 0.2;
inline constexpr double SPEED_MAX = 6.0;

// Flux graph defaults, in display units (meter units times the display scale).
inline constexpr double FLUX_GRAPH_DEFAULT_HALF_RANGE = 60.0;
inline constexpr int FLUX_GRAPH_DEFAULT_GRID_LINES = 5;
inline constexpr Color FLUX_GRID_COLOR{222, 227, 242};
inline constexpr int FLUX_GRAPH_FOLLOW_WINDOW = 240;
inline constexpr double FLUX_GRAPH_PADDING_FRACTION = 0.15;
inline constexpr double FLUX_GRAPH_EXTRA_PADDING = 0.25;
inline constexpr double FLUX_GRAPH_TIME_WINDOW = 10.0;
inline constexpr double FLUX_GRAPH_PARTICLE_REF = 200.0;
inline constexpr double FLUX_GRAPH_MIN_ZOOM = 0.35;
inline constexpr double FLUX_GRAPH_NEGATIVE_LIMIT_FRACTION = 0.25;
inline constexpr double FLUX_GRAPH_DISPLAY_SCALE = 100.0;
inline constexpr Color FLUX_HIGHLIGHT_COLOR{180, 88, 88, 120};
inline constexpr int FLUX_HIGHLIGHT_WIDTH = 2;
// Width of the graph's curve, in pixels at the reference size.
inline constexpr double FLUX_DATA_LINE_WIDTH = 2.0;
// Thickness of the midplane wall as a fraction of the viewport size across it.
inline constexpr double MIDPLANE_WALL_THICKNESS_RATIO = 0.0024;
inline constexpr Color MIDPLANE_WALL_COLOR{0, 200, 0, 215};

// The live profile across the box: off, the temperature, or the temperature and the density.
enum class ProfileMode { off, temperature, temperature_and_density };
// Strips across the box and the time they are averaged over (the lab's default strips).
inline constexpr int PROFILE_BINS = 20;
inline constexpr double PROFILE_WINDOW = 5.0;
// Time the window must have been filling before the profile is drawn.
inline constexpr double PROFILE_MIN_COLLECTED = 1.0;
inline constexpr Color PROFILE_TEMPERATURE_COLOR{28, 28, 36};
inline constexpr Color PROFILE_DENSITY_COLOR{0, 122, 110};
inline constexpr Color PROFILE_BACKING_COLOR{255, 255, 255};

// The span the profile's temperature scale must hold for these walls: both of them, and at
// least a tenth of their mean on either side.
std::pair<double, double> profile_temperature_span(double T_left, double T_right);

// One scale of the profile overlay: its numbers and the rows of the window they stand at.
struct ProfileScale {
    AxisTicks ticks;
    std::vector<int> tick_rows;
    // The column of the scale's line, and the side its tick marks point to (+1 right, −1 left).
    int column = 0;
    int tick_side = -1;
    int tick_length = 0;
};

// What the profile overlay drew in the last frame, for the screen's labels.
struct ProfileOverlay {
    bool shown = false;       // the overlay is on
    bool collecting = false;  // on, but the window is still filling: no line yet
    bool density = false;
    ProfileScale temperature;
    ProfileScale density_scale;
    // The rows of the two wall temperatures on the temperature scale.
    int left_wall_row = 0;
    int right_wall_row = 0;
    // The values the lines were last drawn through, strip by strip (NaN: no disk there).
    std::vector<double> drawn_temperature;
    std::vector<double> drawn_density;
};

// One reading of the gas's midplane meter, taken once per frame.
struct FluxSample {
    double time = 0.0;
    double flux_raw = 0.0;
    double flux_avg = 0.0;
    double cumulative = 0.0;
    friend bool operator==(const FluxSample&, const FluxSample&) = default;
};

// Lower and upper limit of the flux graph's vertical axis.
using FluxLimits = std::pair<double, double>;

// The time axis of the graph since reset: it spans `span` time units from zero, with a label at
// each whole multiple of `step`.
struct TimeAxis {
    double span = 0.0;
    double step = 1.0;
    std::vector<double> values;
};

// Ticks of whole time units (1, 2 or 5 times a power of ten) over a run of `duration`, at most
// `max_labels` of them; the axis spans at least one time unit.
TimeAxis since_reset_time_axis(double duration, int max_labels);

class Demo {
  public:
    // `params` is the demo's ordered parameter map (key to number); it must hold "r" and "T".
    // `wall_temp_bounds` is an optional pair [low, high] of temperatures for the colour scale
    // (null when absent). Throws DataFileError when the configuration lacks "R_mass", "l_0" or
    // "R_size", and std::invalid_argument when `params` lacks "r" or "T".
    Demo(ScreenHost& host, Point position, Size demo_size, Color bg_color, Color border_color,
         Color bg_screen_color, const Json& params, const Json& wall_temp_bounds = Json());
    Demo(const Demo&) = delete;
    Demo& operator=(const Demo&) = delete;

    // --- Viewport, colours, speed ---
    void resize_viewport(Point new_position, Size demo_size);
    // A pair [low, high]; null or an empty list keeps the current bounds.
    void set_wall_color_range(const Json& bounds);
    // "left" or "right": the colour last painted for that wall; anything else is white.
    Color get_wall_color(std::string_view side) const;
    void update_radius_scale(double scale);
    void set_time_scale(double scale);
    // Applies a speed value (a number, or anything else counting as 1.0); returns the value used.
    double update_speed_factor(const Json& raw, bool force = false);
    // Applies one parameter of `map` to the gas: "T", "r" or "speed"; other keys do nothing.
    void set_params(const Json& map, const std::string& key);
    // Applies the parameter that the last frame found changed. `record` holds "params".
    void _refresh_iter(const Json& record);
    // Advances the gas and draws one frame of the viewport. Writes record["params"]["speed"].
    void draw_check(Json& record);

    // Colour scale: intensities in [0, 1] for temperatures in kelvin.
    std::vector<double> _normalize_temperatures(std::span<const double> temperatures) const;
    Color _temperature_to_color(double temperature) const;
    // The colour a particle of this temperature gets, on the scale's limits below.
    Color temperature_color(double temperature) const;
    double color_scale_min() const { return _color_scale_min; }
    double color_scale_max() const { return _color_scale_max; }
    // The particle colour of an intensity (channels truncated, unlike the walls' rounding).
    static Color particle_color(double intensity);
    static double _normalize_speed_value(const Json& raw);

    // --- Tagged particles, trail, counters, concentrations ---
    int add_tagged_particles(int count);
    int clear_tagged_particles();
    bool has_tagged_particles() const { return !tagged_indices.empty(); }
    void set_dim_untracked(bool dim) { dim_untracked = dim; }
    void set_trail_enabled(bool enabled);
    std::pair<int, int> get_wall_hit_counts() const;
    void reset_wall_hit_counters();
    std::pair<double, double> get_half_concentrations() const;
    void reset_measurements();

    void _sync_tagged_indices(int particle_count);
    void _update_wall_hit_counters();
    void _record_trail_point(std::span<const int> pixel_x, std::span<const int> pixel_y);
    void _ensure_tracked_particle();

    // --- Live profile across the box ---
    // Turning the profile on starts its window afresh; off, it costs nothing.
    void set_profile_mode(ProfileMode mode);
    ProfileMode get_profile_mode() const { return profile_mode; }
    const MovingProfile& profile() const { return profile_; }
    const ProfileOverlay& profile_overlay() const { return profile_overlay_; }
    // The row of the window at which `value` stands on `ticks`' axis, over the box's height.
    int profile_row(double value, const AxisTicks& ticks) const;

    // --- Pause and single steps ---
    // Paused, a frame draws the gas as it stands: no step, no reading, no profile, no trail.
    void set_paused(bool paused);
    bool is_paused() const { return paused_; }
    // While paused, the next frame advances the gas by one frame's steps at the current speed.
    void request_single_frame() { single_frame_ = true; }
    // Steps the last frame advanced the gas by.
    int last_frame_steps() const { return last_frame_steps_; }

    // --- Midplane wall and flux graph ---
    // Reads the section "flux_graph" of the configuration object `config`.
    void _configure_flux_graph(const Json& config);
    void _store_flux_sample(double timestamp, double flux_raw, double flux_avg, double cumulative);
    void _draw_midplane_wall(Painter& painter);
    double _flux_zoom_factor() const;
    FluxLimits _compute_dynamic_flux_limits(std::span<const double> values) const;
    // Draws the graph into `rect` of `target_surface` and returns the limits it plotted, or
    // nothing when there was too little to draw. `samples` defaults to the view's own history;
    // `background` absent leaves the layer transparent.
    std::optional<FluxLimits> draw_midplane_flux_graph(
        SDL_Surface* target_surface, const IntRect& rect,
        std::optional<std::span<const FluxSample>> samples = std::nullopt,
        Color line_color = {90, 180, 255}, std::optional<Color> background = Color{0, 0, 0, 0},
        std::string_view series = "avg", bool draw_highlight_lines = true);
    // The graph since the last reset or change of the gas: the heat over the meter's window on
    // a time axis from zero to now, at most `max_time_labels` time ticks. Returns the limits it
    // plotted, or nothing when there was too little to draw.
    std::optional<FluxLimits> draw_heat_since_reset(SDL_Surface* target_surface,
                                                    const IntRect& rect, Color line_color,
                                                    bool draw_highlight_lines,
                                                    int max_time_labels = 8);

    // Viewport and drawing targets.
    ScreenHost& host;
    SDL_Surface* screen = nullptr;
    Color bg_color;
    Color bg_screen_color;
    Color bd_color;
    Point position;
    IntRect main;
    int width = 0;
    int height = 0;
    int wall_thickness_px = 6;
    int sim_left_px = 0;
    int sim_width_px = 1;

    // Colour scale.
    std::pair<double, double> wall_temp_bounds{100.0, 2000.0};
    double _color_scale_min = 100.0;
    double _color_scale_max = 2000.0;
    double color_gamma = 0.75;
    std::map<std::string, Color, std::less<>> _wall_colors;

    // Parameters, radius and speed.
    Json params = Json::object();
    std::optional<std::string> modified_par;
    double base_radius = 0.0;
    double physical_radius_scale = 1.3;
    double speed_factor = 1.0;
    int _speed_steps = 1;
    double time_scale = 1.0;

    // Tagged particles.
    std::vector<int> tagged_indices;
    // Tagged particles are dark discs in an amber ring: dark as the lessons call them, and the
    // amber, off the blue-to-red scale of the gas and far from the grey of dimmed particles,
    // makes them stand out in both looks. The trail is amber too.
    Color tagged_color{255, 170, 0};
    Color tagged_fill{34, 34, 44};
    bool dim_untracked = false;
    Color dim_color{212, 212, 218};
    bool trail_enabled = false;
    std::deque<Point> trail_points;
    std::size_t max_trail_points = 1500;
    std::optional<int> tracked_particle_id;
    std::map<std::string, int, std::less<>> wall_hits{{"left", 0}, {"right", 0}};

    // Midplane and flux graph.
    std::string midplane_axis = "x";
    double midplane_position = 0.5;
    std::vector<FluxSample> midplane_flux_samples;
    std::size_t max_flux_samples = 2000;
    double flux_display_scale = FLUX_GRAPH_DISPLAY_SCALE;
    double flux_axis_min = -FLUX_GRAPH_DEFAULT_HALF_RANGE;
    double flux_axis_max = FLUX_GRAPH_DEFAULT_HALF_RANGE;
    double flux_axis_span = 2 * FLUX_GRAPH_DEFAULT_HALF_RANGE;
    double flux_axis_default_half_range = FLUX_GRAPH_DEFAULT_HALF_RANGE;
    std::optional<FluxLimits> flux_axis_fixed_limits;
    int flux_grid_lines = FLUX_GRAPH_DEFAULT_GRID_LINES;
    Color flux_grid_color = FLUX_GRID_COLOR;
    int flux_follow_window_samples = FLUX_GRAPH_FOLLOW_WINDOW;
    double flux_follow_padding = FLUX_GRAPH_PADDING_FRACTION;
    double flux_axis_extra_padding = FLUX_GRAPH_EXTRA_PADDING;
    std::optional<double> flux_tick_step;
    // The value axis of the last graph drawn, and the time its plot spans, newest at the right.
    AxisTicks flux_axis_ticks;
    double flux_graph_time_span = 0.0;
    // The lowest and highest value the last graph drew (its min/max lines).
    FluxLimits graph_data_range{0.0, 0.0};
    // The time axis of the last graph since reset.
    TimeAxis graph_time_axis;
    // Every reading since the last reset or change of the gas (the graph's long view).
    HeatHistory heat_history;
    // Widths of the graph's lines, the trail and the tag rings follow the window: 1 at the
    // reference size.
    double line_scale = 1.0;
    double flux_time_window = FLUX_GRAPH_TIME_WINDOW;

    ProfileMode profile_mode = ProfileMode::off;

    // The gas; created at construction and never replaced.
    Simulation simulation;

  private:
    void _update_simulation_box_aspect();
    void _set_color_scale_bounds(const Json& bounds);
    double _normalize_one(double temperature) const;
    void _normalize_in_place(std::vector<double>& values) const;
    void _find_modified_parameter(const Json& caller_params);
    void _draw_trail_and_ring(Painter& painter, int r_px);
    void _clear_trail() { trail_points.clear(); }
    // The gas as far as the profile and the history since reset care: wall temperatures,
    // count, radius, box width. A change of any starts them afresh.
    std::array<double, 5> _gas_signature() const;
    void _check_profile_gas();
    void _check_history_gas();
    // The graph's layer, cleared, at `size`.
    Image& _fresh_graph_layer(Size size);
    // What both views of the graph draw under the curve: a grid line at every value tick, the
    // min/max lines of `data` when `highlight`, and the zero line, on the value axis `axis`.
    void _draw_value_lines(Painter& layer, Size size, FluxLimits axis, FluxLimits data,
                           bool highlight) const;
    void _draw_profile(Painter& painter);
    void _render_profile_layer(Painter& layer);
    void _profile_line(Painter& layer, double (MovingProfile::*value)(int) const,
                       const AxisTicks& ticks, Color color, std::vector<double>& drawn);

    // Per-frame scratch, sized by the particle count and reused from frame to frame.
    std::vector<double> temperatures_;
    std::vector<int> pixel_x_, pixel_y_;
    std::vector<char> tagged_mask_;
    std::vector<PointF> trail_scratch_;
    std::vector<double> graph_times_, graph_values_;
    std::vector<PointF> graph_points_;

    DiscSprites discs_;
    // The dashed midplane layer, rebuilt only when its size or dash pattern changes.
    Image midplane_layer_;
    std::array<int, 5> midplane_layer_key_{};
    Image graph_layer_;
    std::vector<double> column_min_, column_max_;
    // What the gas was when the history since reset began; a change starts it afresh.
    std::array<double, 5> history_gas_{};
    bool paused_ = false;
    bool single_frame_ = false;
    int last_frame_steps_ = 0;

    MovingProfile profile_{PROFILE_BINS, PROFILE_WINDOW};
    ProfileOverlay profile_overlay_;
    // What the profile's gas was when its window began: wall temperatures, count, radius, box
    // width. A change starts the window afresh.
    std::array<double, 5> profile_gas_{};
    std::vector<PointF> profile_points_, profile_curve_, profile_band_;
    std::vector<double> profile_slopes_;
    // The lines, drawn a few times a second into a layer of the viewport's size; the parts of
    // it they cover; what they were drawn for; frames until the next drawing.
    Image profile_layer_;
    std::vector<IntRect> profile_tiles_;
    std::array<double, 10> profile_layer_key_{};
    int profile_frames_ = 0;
};

}  // namespace kelvarium
