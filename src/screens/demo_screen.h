// The demo screen: the simulation box across the top of the window and, below it, the parameters
// panel (concentration badges, slider cards, two rows of buttons) and the flux panel (graph-border
// toggle, heat line, graph). It turns slider values and button presses into changes of the view
// and the gas, and runs the first-visit tour over itself. It owns the one simulation view; the
// view owns the gas. The code is split by concern: controls (construction, texts, handlers, live
// application), layout, panels (the frame), and input with the tour.
#pragma once

#include <SDL.h>

#include <array>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/font.h"
#include "platform/geometry.h"
#include "platform/image.h"
#include "platform/json.h"
#include "ui/button.h"
#include "ui/onboarding.h"
#include "ui/slider.h"
#include "ui/ui_base.h"
#include "view/demo.h"

namespace kelvarium {

class Language;
class Painter;

using Bounds = std::pair<double, double>;

// One slider card as the configuration and the fixed set define it.
struct SliderDefinition {
    std::string label;
    Bounds bounds;
    double initial_pos = 0.0;
    double step = 0.0;
    std::string key;
    int decimals = 0;
};

// A configured parameter before the slider overrides: what "param_names", "param_bounds",
// "param_initial" and "par4sim" say at one position.
struct ConfiguredParam {
    std::string label;
    Bounds bounds;
    double initial = 0.0;
    double step = 0.0;
    std::string key;
    int decimals = 0;
};

class DemoScreen;

struct ButtonSpec {
    std::string label;
    void (DemoScreen::*handler)() = nullptr;
    bool primary = false;
    std::string id;    // "dim", "trail" or "profile": a toggle whose label follows its state
    std::string attr;  // which named button field receives the built button
};

struct ButtonMetrics {
    int inner_padding = 0;
    int gap = 0;
    int height = 0;
    int font_size = 0;
};

struct SliderCardMetrics {
    int padding = 0;
    int label_size = 0;
    int value_size = 0;
    int track_height = 0;
    int min_height = 0;
    int max_height = 0;
};

// The grid of slider cards for a panel width: columns and rows, the cards' width and the
// smallest height that holds every label (on two lines where needed).
struct SliderGrid {
    int columns = 0;
    int rows = 0;
    int card_width = 0;
    int min_card_height = 0;
    int height = 0;
};

// One button of a row: its spec, its width, and the narrowest width that holds its label.
struct ButtonPlacement {
    const ButtonSpec* spec = nullptr;
    double width = 0.0;
    double min_width = 0.0;
};

struct BadgeLayout {
    int padding = 0;
    int gap = 0;
    int columns = 1;
    int rows = 2;
    double width = 0.0;
    int height = 0;
    int total_height = 0;
};

// The texts of the screen in the current language.
struct DemoTexts {
    std::string add_particles;
    std::string apply;
    std::string menu;
    std::string reset;
    std::string dim_enable;
    std::string dim_disable;
    std::string trail_enable;
    std::string trail_disable;
    std::string panel_parameters;
    std::string panel_charts;
    std::string charts_placeholder;
    std::string flux_counts_label;
    std::string flux_axis_units;
    std::string graph_border_toggle;
    std::string counter_left;
    std::string counter_right;
    std::string side_left;
    std::string side_right;
    std::string concentration_unit;
    std::string time_axis_units;
    std::string time_now;
    std::string trail_needs_tagged;
    std::string profile_show;
    std::string profile_collecting;
    std::string profile_temperature;
    std::string profile_both;
    std::string since_reset_toggle;
    std::string save_data;
    std::string saved_to;
    std::string save_failed;
    std::string box_size;
    std::string graph_max;
    std::string graph_min;
    std::string pause;
    std::string play;
    std::string step;
    std::string paused;
    std::string particle_limit;
    std::string tour;
    std::string legend_temperature;
    std::string legend_density;
};

// A text rendered once and drawn every frame until its text, colour or font changes.
class CachedText {
  public:
    const Image& get(const Font& font, std::string_view text, Color color);
    void clear() { image_ = Image(); }

  private:
    std::string text_;
    Color color_;
    int size_ = -1;
    bool bold_ = false;
    Image image_;
};

// A cached text on a rounded backing, composed into one image so that a frame lays it over with a
// single blit; composed again when the text, its colours or the font change.
class BackedText {
  public:
    // The image is the text's size widened by `pad` on each side.
    const Image& get(const Font& font, std::string_view text, Color color, Color backing, int pad,
                     double radius);

  private:
    CachedText text_;
    cairo_surface_t* composed_from_ = nullptr;
    Color backing_;
    int pad_ = -1;
    double radius_ = -1.0;
    Image image_;
};

// The pointer as polled after the event queue: its position and the state of its buttons
// (SDL_BUTTON masks).
struct PointerState {
    Point position;
    Uint32 buttons = 0;
};

// What "Save data" writes: the heat since the last reset, bucket by bucket as the graph holds it
// (time from the reset, then heat, flux and the bucket's extremes in display units), and the
// profile across the box as last drawn (strip centre, temperature, density).
std::string heat_series_csv(const Demo& demo);
std::string profile_csv(const Demo& demo);

class DemoScreen : public ResponsiveScreen {
  public:
    static constexpr int MIN_TOTAL_PARTICLES = 5;
    static constexpr int MAX_TOTAL_PARTICLES = 500;
    static constexpr Color primary_color{72, 104, 255};
    static constexpr Color bg_color{234, 236, 246};
    static constexpr Color panel_color{248, 249, 253};
    static constexpr Color border_color{214, 220, 235};
    static constexpr Color shadow_color{18, 24, 60, 60};
    static constexpr Color gradient_top{230, 236, 255};
    static constexpr Color gradient_bottom{246, 248, 254};

    explicit DemoScreen(App& app);
    ~DemoScreen() override;

    void _check_events() override;
    void _update_screen() override;
    // The gas runs on every frame.
    bool moving() const override { return true; }
    void on_language_change() override;

    // --- Controls ---
    void add_marked_particles();
    void apply();
    void toggle_dim_particles();
    void toggle_trail();
    // Off → temperature → temperature and density → off.
    void cycle_profile();
    void reset_measurements();
    void to_menu();
    // Pause and play; Step advances one frame's steps (and pauses a running gas first).
    void toggle_pause();
    void step_frame();
    // Shows this screen's tour again (a classroom computer has many first-time users).
    void replay_tour();
    // Saves the graph's series since reset, the current profile and a picture of the screen to
    // the user's documents folder; the heat panel then says where they went or why not.
    void save_data();
    // Where save_data writes; tests point it elsewhere.
    std::filesystem::path save_folder;

    void _apply_wall_temperature_sliders();
    void _apply_particle_count_slider();
    void _apply_speed_slider();
    int _get_tagged_slider_value();
    void _ensure_demo();
    static double _round_value(double value, int decimals);

    std::vector<ConfiguredParam> _load_params() const;
    void _build_slider_definitions();
    void _localize_strings();
    void _build_button_layout();

    // --- Layout ---
    void _update_fonts(double scale);
    ButtonMetrics _compute_button_metrics(int width) const;
    SliderCardMetrics _compute_slider_card_metrics() const;
    int _measure_slider_panel_height(int width);
    // The unit of the screen's spacing grid: 8 reference pixels.
    int _grid_unit() const;
    int _card_height_for_lines(const SliderCardMetrics& metrics, int label_lines) const;
    int bold_font_metrics(int size) const;
    SliderGrid _slider_grid(int width) const;
    // The button specs in rows for a panel width: a row whose buttons do not fit side by side
    // at their smallest widths is split in two.
    std::vector<std::vector<ButtonPlacement>> _button_rows(int width) const;
    BadgeLayout _compute_badge_layout(const IntRect& panel) const;
    int _estimate_badge_section_height(const IntRect& panel);
    void _build_buttons();
    void _build_sliders();
    std::string _value_suffix(const std::string& key) const;

    // --- Panels ---
    void _draw_counters(Painter& painter);
    void _draw_slider_panel_background(Painter& painter);
    void _draw_colour_legend(Painter& painter);
    void _draw_trail_message(Painter& painter);
    void _draw_pause_badge(Painter& painter);
    void _draw_tour_control(Painter& painter);
    void _draw_limit_message(Painter& painter);
    void _draw_profile_labels(Painter& painter);
    void _draw_profile_legend(Painter& painter, const ProfileOverlay& overlay);
    // Every label a toggle shows in one of its states, and the one it shows now.
    std::vector<std::string> _toggle_labels(const std::string& id) const;
    std::string _toggle_label(const std::string& id) const;
    void _update_toggle_labels();
    void _draw_concentration_badges(Painter& painter, const BadgeLayout& layout, int top,
                                    int height, const std::array<double, 2>& values,
                                    const std::array<Color, 2>& accents);
    void _draw_flux_panel(Painter& painter);
    void _draw_flux_axis_labels(Painter& painter, const IntRect& plot, const IntRect& box,
                                FluxLimits range);
    // A rounded control of the heat panel: its size for a label, and its drawing (a toggle has
    // the state indicator, the save control only its label).
    Size _pill_size(const Image& text, bool indicator) const;
    void _draw_pill(Painter& painter, const std::string& name, const IntRect& pill,
                    const Image& text, bool on, bool indicator);
    void _draw_save_message(Painter& painter, const IntRect& box);
    // "Box 3.60 × 1": the box's size in the current language.
    std::string _box_size_text() const;
    static Color _blend_with_white(Color color, double f);
    static std::string _format_flux_number(double value);
    // The heat line: `pattern` with its placeholders filled; the pattern itself when it cannot
    // be filled.
    static std::string _fill_heat_template(const std::string& pattern,
                                           const std::map<std::string, double>& values);

    // --- Input and tour ---
    void _check_sliders(Point position, Uint32 buttons);
    bool _handle_flux_border_toggle(Point position);
    bool _handle_graph_controls(Point position);
    bool _handle_key(const SDL_Event& event);
    void queue_onboarding_from_menu();
    void _ensure_onboarding();
    void _refresh_onboarding_locale();
    void _finish_onboarding(bool aborted);
    std::string _nav_hint_text() const;
    std::vector<OnboardingStep> _build_onboarding_steps();
    std::optional<IntRect> _slider_rect(const std::string& key) const;
    std::vector<IntRect> _rects_for_sliders(const std::vector<std::string>& keys) const;
    static std::optional<IntRect> _button_rect(const Button* button);
    std::optional<IntRect> _sim_rect() const;
    std::optional<IntRect> _wall_rect(std::string_view side) const;
    std::vector<IntRect> _wall_rects(const std::vector<std::string>& sides) const;
    std::optional<IntRect> _midplane_rect() const;
    std::optional<IntRect> _flux_rect() const;
    // Every control's rectangle, which the tour's frames keep clear of.
    std::vector<IntRect> _control_rects() const;

    // The pointer and buttons as the window system reports them; tests replace it.
    std::function<PointerState()> poll_pointer;

    Language& lang;
    std::unique_ptr<Demo> demo;
    Json demo_config = Json::object();
    std::vector<SliderDefinition> slider_definitions;
    Json initial_params = Json::object();
    std::vector<std::unique_ptr<ParamSlider>> sliders;
    std::vector<std::string> slider_param_keys;
    std::map<std::string, ParamSlider*> slider_lookup;
    ParamSlider* slider_T_left = nullptr;
    ParamSlider* slider_T_right = nullptr;
    ParamSlider* slider_particle_count = nullptr;
    ParamSlider* slider_speed = nullptr;
    ParamSlider* slider_size_scale = nullptr;
    ParamSlider* slider_tag_count = nullptr;
    std::vector<ButtonSpec> button_layout;
    std::vector<std::unique_ptr<Button>> buttons;
    Button* add_button = nullptr;
    Button* apply_button = nullptr;
    Button* dim_button = nullptr;
    Button* trail_button = nullptr;
    Button* profile_button = nullptr;
    Button* reset_button = nullptr;
    Button* menu_button = nullptr;
    bool dim_active = false;
    bool trail_active = false;
    ProfileMode profile_mode = ProfileMode::off;
    int tagged_count = 10;
    std::optional<Bounds> _last_wall_temperatures;
    int _last_particle_count = 0;
    std::optional<double> _last_speed_value;
    Bounds _left_wall_bounds{500.0, 2000.0};
    Bounds _right_wall_bounds{100.0, 500.0};
    Bounds _global_wall_bounds{100.0, 2000.0};
    bool slider_grabbed = false;
    bool _flux_border_enabled = false;
    std::optional<IntRect> _flux_border_toggle_rect;
    bool _since_reset_view = false;
    std::optional<IntRect> _since_reset_toggle_rect;
    std::optional<IntRect> _save_data_rect;
    bool paused = false;
    Button* pause_button = nullptr;
    Button* step_button = nullptr;
    // "Tour", in the strip above the box at its right end.
    std::optional<IntRect> _tour_rect;
    // The heat panel's last message about saving, and until when it shows (SDL ticks).
    std::string save_message_;
    bool save_message_failed_ = false;
    Uint64 save_message_until_ = 0;
    // Until when the note on the particle limit shows, after "Add particles" met it (SDL ticks).
    Uint64 limit_message_until_ = 0;
    // The files the last save wrote.
    std::vector<std::filesystem::path> saved_files;
    std::optional<IntRect> _last_flux_graph_rect;
    OnboardingGuide onboarding;
    bool _onboarding_started = false;
    bool _pending_onboarding = true;
    std::size_t graph_max_samples = 600;
    DemoTexts texts;

    // Layout results.
    double layout_scale = 1.0;
    IntRect sim_rect;
    IntRect slider_panel_rect;
    IntRect right_panel_rect;
    int badge_section_height = 0;
    std::optional<BadgeLayout> _badge_layout_cache;
    std::optional<ButtonMetrics> _button_metrics;
    std::optional<SliderCardMetrics> _slider_card_metrics;
    int button_area_top = 0;
    int button_area_bottom = 0;

    // Fonts, rebuilt at every layout.
    std::optional<Font> counter_font;
    std::optional<Font> panel_title_font;
    std::optional<Font> placeholder_font;
    std::optional<Font> concentration_label_font;
    std::optional<Font> concentration_value_font;
    std::optional<Font> graph_text_font;
    std::optional<Font> axis_label_font;

  protected:
    void _relayout(Size size) override;

  private:
    // A bold font of the given size, opened once per layout.
    const Font& bold_font(int size);

    Background background_;
    std::map<int, Font> bold_fonts_;
    // Remembered start values and decimals of the configured parameters ("T" only is used).
    std::map<std::string, std::pair<double, int>> configured_starts_;

    // Texts drawn every frame, rendered again only when they change.
    std::array<CachedText, 2> counter_texts_;
    CachedText parameters_title_;
    std::array<CachedText, 2> side_label_texts_;
    std::array<CachedText, 2> concentration_value_texts_;
    std::array<CachedText, 2> concentration_unit_texts_;
    CachedText charts_title_;
    CachedText toggle_text_;
    CachedText heat_line_;
    CachedText placeholder_text_;
    CachedText units_text_;
    std::vector<CachedText> axis_label_texts_;
    std::vector<CachedText> time_label_texts_;
    CachedText time_units_text_;
    CachedText since_reset_text_;
    CachedText save_text_;
    CachedText box_size_text_;
    std::array<BackedText, 2> highlight_labels_;
    BackedText save_message_text_;
    CachedText paused_text_;
    CachedText tour_text_;
    std::array<CachedText, 2> legend_profile_texts_;
    CachedText limit_message_;
    CachedText trail_message_;
    CachedText profile_message_;
    std::vector<BackedText> profile_labels_;
    std::array<CachedText, 2> legend_texts_;
    Image legend_bar_;
    // How far the hit counters reach in from the box's sides, as last drawn.
    int counter_reach_ = 0;

    // Where the panels went in the layout report of this frame.
    int reported_panel_ = -1;
    int reported_graph_box_ = -1;
    int reported_flux_panel_ = -1;
    int reported_legend_ = -1;
    int reported_box_ = -1;
};

}  // namespace kelvarium
