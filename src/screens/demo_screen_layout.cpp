// The demo screen's geometry for a window size: scale and fonts, the split into the simulation
// box and the two panels, the badge block, the button rows and the grid of slider cards. All of
// it is recomputed from scratch at every layout; buttons and cards are rebuilt, never moved.
#include <algorithm>
#include <cmath>

#include "app/app.h"
#include "platform/numbers.h"
#include "screens/demo_screen.h"
#include "shell/language.h"

namespace kelvarium {

namespace {

// Truncates toward zero by a plain cast, so 0.58 * 475.5 becomes 275 and the fractional pixels are
// dropped rather than rounded.
int trunc_int(double value) {
    return static_cast<int>(value);
}

// Negates around floor_div so that a division that floors becomes one that rounds up: 5 sliders in
// 2 columns give 3 rows, and 2 badges in 1 column give 2 rows.
int ceil_div(int a, int b) {
    return -floor_div(-a, b);
}

// Options for the primary-style buttons. _button_rows measures every button with them, and
// _build_buttons starts from a copy but replaces the font size, smallest font size, corner radius
// and shadow offset with values scaled to the window.
const ButtonOptions PRIMARY_BUTTON{
    .font = {"SF Pro Display", "Segoe UI", "Arial"},
    .button_color = {72, 104, 255},
    .text_color = {255, 255, 255},
    .border_radius = 18,
    .shadow_offset = 7,
    .shadow_color = ColorSpec(64, 99, 255, 120),
};

// Options for the other buttons; they get the same overrides as the primary ones at build time,
// and only these carry a border colour.
const ButtonOptions SECONDARY_BUTTON{
    .font = {"SF Pro Display", "Segoe UI", "Arial"},
    .button_color = {249, 250, 253},
    .text_color = {35, 38, 46},
    .border_radius = 18,
    .border_color = Color{214, 220, 235},
    .shadow_offset = 4,
    .shadow_color = ColorSpec(0, 0, 0, 38),
};

// The button specs by row: the primary ones first, the others second; without any primary spec
// the first spec alone forms the first row.
std::vector<std::vector<const ButtonSpec*>> button_rows(const std::vector<ButtonSpec>& specs) {
    std::vector<const ButtonSpec*> first, second;
    const bool any_primary =
        std::any_of(specs.begin(), specs.end(), [](const ButtonSpec& s) { return s.primary; });
    for (std::size_t i = 0; i < specs.size(); ++i) {
        // With primary flags {false, true, false}, the first row holds spec 1 and the second holds
        // specs 0 and 2. With no flag set, spec 0 stands alone and the rest follow. Either way,
        // specs keep their order within a row.
        const bool in_first = any_primary ? specs[i].primary : i == 0;
        (in_first ? first : second).push_back(&specs[i]);
    }
    std::vector<std::vector<const ButtonSpec*>> rows;
    // Empty rows are dropped, so an empty spec list yields no rows and a single spec yields one.
    // The rows point into specs, which must therefore outlive the result.
    for (auto* row : {&first, &second}) {
        if (!row->empty())
            rows.push_back(*row);
    }
    return rows;
}

}  // namespace

// Returns the bold font of this pixel size, creating it with get_font on first use; later calls
// with the same size get the stored one until _update_fonts clears the store.
const Font& DemoScreen::bold_font(int size) {
    auto it = bold_fonts_.find(size);
    if (it == bold_fonts_.end())
        it = bold_fonts_.emplace(size, get_font(size, true)).first;
    return it->second;
}

// The spacing unit of the whole screen: 8 px scaled with the layout, never below 4 px.
int DemoScreen::_grid_unit() const {
    return std::max(4, scaled_px(8, layout_scale));
}

// The store is cleared first so no font of the previous scale survives. The badge layout cache is
// dropped because its widths come from these fonts' text widths, so this must run before anything
// is measured.
void DemoScreen::_update_fonts(double scale) {
    bold_fonts_.clear();
    counter_font = bold_font(font_px(26, scale));
    panel_title_font = bold_font(font_px(24, scale));
    placeholder_font = get_font(body_px(scale), false);
    concentration_label_font = bold_font(caption_px(scale));
    concentration_value_font = bold_font(font_px(22, scale));
    graph_text_font = bold_font(body_px(scale));
    axis_label_font = bold_font(caption_px(scale));
    _badge_layout_cache.reset();
}

// Order matters here: scale and fonts, then metrics and the panels' needed height, then the
// rectangles, the badge block, the buttons, and finally the sliders, which read button_area_top
// and badge_section_height from this same pass.
void DemoScreen::_relayout(Size size) {
    const int W = size.width;
    const int H = size.height;
    const double s = calc_scale(size, {.min_scale = 0.6});
    layout_scale = s;
    _update_fonts(s);

    background_.set(size, gradient_top, gradient_bottom);
    badge_section_height = 0;

    // One spacing grid for the whole screen: the margins, the gaps between panels and cards
    // and the panels' inner padding are all multiples of one unit that follows the window.
    const int u = _grid_unit();
    // The outer margin grows with the window: with u = 8 it is 16 px up to a width of 2400, then W
    // / 150.
    const int m = std::max(2 * u, floor_div(W, 150));
    const int g = u;
    // The wall-hit counters have a strip of their own above the box.
    const int strip = counter_font->line_height() + u;

    // Width left for the two panels side by side after both margins and one gap, never below 320.
    const int A = std::max(320, W - 2 * m - g);
    // The left panel usually takes half. When A lies between 560 and 640 scaled px it takes 320
    // scaled: A = 600 at scale 1 gives max(300, min(320, 320)) = 320, leaving R = 280.
    const int L = std::max(trunc_int(0.5 * A), std::min(A - scaled_px(280, s), scaled_px(320, s)));
    const int R = std::max(0, A - L);

    // Recomputed on every layout, not only when missing, so _measure_slider_panel_height does not
    // reuse metrics from the previous window size.
    _button_metrics = _compute_button_metrics(L);
    _slider_card_metrics = _compute_slider_card_metrics();
    // Height the left panel needs to show its title, badges, card grid and button rows at width L.
    const int Q = _measure_slider_panel_height(L);

    const int top = m + strip;
    // Height shared by the box and the panels: what is below the counter strip, less the bottom
    // margin and the gap between box and panels.
    const int B = std::max(0, H - top - m - g);
    int h = std::max(trunc_int(0.58 * B), trunc_int(0.5 * H));
    // Worked through with H = 900, u = 8, m = 16 and a 40 px strip: top = 56 and B = 820, so h =
    // max(475, 450) = 475. With Q = 400, P = 400, and the check below cuts h to max(300, 420) =
    // 420.
    int P = std::max(Q, B - h);
    // Panels that need more room take it from the box, down to a third of the window's
    // height, so that nothing of theirs is cut off.
    if (h + P > B)
        h = std::max(trunc_int(H / 3.0), B - P);

    // The box spans the full width between the margins. Both panels start one gap below it and
    // share the height P.
    sim_rect = {m, top, W - 2 * m, h};
    const int y0 = sim_rect.bottom() + g;
    slider_panel_rect = {m, y0, L, P};
    right_panel_rect = {m + L + g, y0, R, P};

    // Computed again for the real panel: the measuring pass above used a zero-height rectangle of
    // the same width.
    badge_section_height = _estimate_badge_section_height(slider_panel_rect);

    // Buttons are built before sliders because _build_sliders places its cards above
    // button_area_top.
    _build_buttons();
    _build_sliders();
    _ensure_demo();
}

// The width is not used. The height is the larger of 42 scaled px and a bold line of the button
// font plus one unit.
ButtonMetrics DemoScreen::_compute_button_metrics(int width) const {
    (void)width;
    const double s = layout_scale;
    const int u = _grid_unit();
    ButtonMetrics b;
    b.inner_padding = 2 * u;
    b.gap = u;
    b.font_size = font_px(20, s);
    b.height = std::max(scaled_px(42, s), get_font(b.font_size, true).line_height() + u);
    return b;
}

// The smallest card fits a one-line label. The largest is at least the smallest even when 96
// scaled px is less.
SliderCardMetrics DemoScreen::_compute_slider_card_metrics() const {
    const double s = layout_scale;
    SliderCardMetrics c;
    c.padding = _grid_unit();
    c.label_size = body_px(s);
    c.value_size = font_px(20, s);
    c.track_height = std::max(4, scaled_px(5, s));
    c.min_height = _card_height_for_lines(c, 1);
    c.max_height = std::max(c.min_height, scaled_px(96, s));
    return c;
}

int DemoScreen::_card_height_for_lines(const SliderCardMetrics& c, int label_lines) const {
    const int label_line = bold_font_metrics(c.label_size);
    const int value_line = bold_font_metrics(c.value_size);
    const int knob = std::max(10, 2 * c.track_height);
    const int value_gap = std::max(4, floor_div(c.padding, 2));
    return 2 * c.padding + label_lines * label_line + value_gap + value_line + c.padding + 2 * knob;
}

int DemoScreen::bold_font_metrics(int size) const {
    return get_font(size, true).line_height();
}

// Chooses the most columns, up to three and never more than there are sliders, for which each card
// keeps 150 scaled px. If none qualifies, one column is used however narrow it is.
SliderGrid DemoScreen::_slider_grid(int width) const {
    const SliderCardMetrics& metrics = *_slider_card_metrics;
    const int u = _grid_unit();
    const int p = 2 * u;
    const int q = u;
    const int n = static_cast<int>(slider_definitions.size());
    SliderGrid grid;
    // With no sliders the grid is returned default-constructed; _measure_slider_panel_height adds
    // no grid gaps unless grid.height is positive.
    if (n == 0)
        return grid;
    const int min_card = scaled_px(150, layout_scale);
    grid.columns = 1;
    for (int c = std::min(3, n); c >= 1; --c) {
        const int room = width - 2 * p - q * (c - 1);
        // With width 780, u = 8 and scale 1, three columns leave 780 - 32 - 16 = 732 px, or 244 px
        // each, so six sliders take 2 rows of 244 px cards.
        if (room > 0 && room / c >= min_card) {
            grid.columns = c;
            break;
        }
    }
    grid.rows = ceil_div(n, grid.columns);
    grid.card_width = std::max(1, (width - 2 * p - q * (grid.columns - 1)) / grid.columns);
    // A label that does not fit the card's inside goes on two lines, and its card grows.
    const Font label = get_font(metrics.label_size, true);
    int lines = 1;
    for (const SliderDefinition& d : slider_definitions) {
        if (label.text_width(d.label) > grid.card_width - 2 * metrics.padding)
            lines = 2;
    }
    // One label too wide for its card gives every card the two-line height, since lines is shared
    // across the grid.
    grid.min_card_height = std::max(metrics.min_height, _card_height_for_lines(metrics, lines));
    grid.height = grid.rows * grid.min_card_height + (grid.rows - 1) * q;
    return grid;
}

// Splits each spec row into lines that fit the panel's inner width v, then sets each button's
// width between its comfortable and smallest sizes. Primary and other buttons never share a line,
// because each spec row is flushed on its own.
std::vector<std::vector<ButtonPlacement>> DemoScreen::_button_rows(int width) const {
    const ButtonMetrics& metrics = *_button_metrics;
    const int p = metrics.inner_padding;
    const int q = metrics.gap;
    const int h = metrics.height;
    const double s = layout_scale;
    const int v = std::max(0, width - 2 * p);
    ButtonOptions options = PRIMARY_BUTTON;
    options.fontSize = metrics.font_size;
    options.min_font_size = body_px(s);
    const Font label_font = get_font(metrics.font_size, true);

    std::vector<std::vector<ButtonPlacement>> rows;
    for (const auto& row : button_rows(button_layout)) {
        // Each button's comfortable and smallest widths; a toggle is measured with the longer
        // of its two labels, so that switching it never spills.
        std::vector<ButtonPlacement> all;
        for (const ButtonSpec* spec : row) {
            std::string longest = spec->label;
            int longest_width = label_font.text_width(longest);
            for (const std::string& label : _toggle_labels(spec->id)) {
                if (const int width = label_font.text_width(label); width > longest_width) {
                    longest = label;
                    longest_width = width;
                }
            }
            // The smallest width comes from Button::min_width under the primary options at the row
            // font size, with a floor of 90 scaled px; the comfortable width is at least 130
            // scaled px and never below the smallest.
            const int smallest = std::max(Button::min_width(longest, h, options), scaled_px(90, s));
            const int comfortable =
                std::max({label_font.text_width(longest) + std::max(4 * _grid_unit(), h),
                          scaled_px(130, s), smallest});
            all.push_back({spec, double(comfortable), double(smallest)});
        }
        // The row is split where even the smallest widths do not fit side by side.
        std::vector<ButtonPlacement> current;
        double current_min = 0.0;
        // Clearing after the move returns the moved-from vector to a known empty state before it
        // is reused.
        const auto flush = [&] {
            if (!current.empty())
                rows.push_back(std::move(current));
            current.clear();
            current_min = 0.0;
        };
        for (ButtonPlacement& b : all) {
            const double needed = current_min + (current.empty() ? 0 : q) + b.min_width;
            // A button alone on a line is kept even when its smallest width exceeds v, so a line
            // never ends up empty.
            if (!current.empty() && needed > v)
                flush();
            current_min += (current.empty() ? 0 : q) + b.min_width;
            current.push_back(b);
        }
        flush();
    }
    // Within a row the comfortable widths give way, evenly, down to the smallest ones.
    for (auto& row : rows) {
        const int c = static_cast<int>(row.size());
        const double room = std::max(0, v - q * (c - 1));
        double comfortable = 0.0, smallest = 0.0;
        for (const ButtonPlacement& b : row) {
            comfortable += b.width;
            smallest += b.min_width;
        }
        if (comfortable > room) {
            // Worked with v = 300, q = 8 and two buttons of comfortable 180 and 160 and smallest
            // 100 and 90: room = 292, ratio = 48 / 150 = 0.32, widths become 154.4 and 137.6,
            // which sum to 292.
            const double ratio =
                comfortable > smallest
                    ? std::min(1.0, (comfortable - room) / (comfortable - smallest))
                    : 1.0;
            for (ButtonPlacement& b : row)
                b.width = b.width - (b.width - b.min_width) * ratio;
        }
        // Truncation can leave a pixel or two of slack. Each width is also capped at the room,
        // which is at least 1 px.
        for (ButtonPlacement& b : row)
            b.width = std::min<double>(trunc_int(b.width), std::max(1.0, room));
    }
    return rows;
}

// Mirrors the placement in _build_sliders and _build_buttons: padding, the title/badge head, a
// gap, the card grid with two gaps below it, the button rows, and padding again. The metrics are
// computed only if missing, so it also works outside _relayout.
int DemoScreen::_measure_slider_panel_height(int width) {
    if (!_button_metrics)
        _button_metrics = _compute_button_metrics(width);
    if (!_slider_card_metrics)
        _slider_card_metrics = _compute_slider_card_metrics();
    const int u = _grid_unit();
    const int p = 2 * u;
    const int q = u;
    const int title_height = panel_title_font->line_height();
    // Overwrites _badge_layout_cache as a side effect; only the width of the rectangle matters to
    // the badge layout.
    const int badge_height = _estimate_badge_section_height({0, 0, width, 0});
    const int head = std::max(title_height, badge_height);
    const SliderGrid grid = _slider_grid(width);
    const int k = static_cast<int>(_button_rows(width).size());
    const int buttons_height =
        k * _button_metrics->height + std::max(0, k - 1) * _button_metrics->gap;
    return p + head + q + grid.height + (grid.height > 0 ? 2 * q : 0) + buttons_height + p;
}

BadgeLayout DemoScreen::_compute_badge_layout(const IntRect& panel) const {
    const double s = layout_scale;
    const int u = _grid_unit();
    const int w = panel.w;
    BadgeLayout b;
    b.padding = 2 * u;
    b.gap = u;
    // The badges share the title's row: they take what the title leaves.
    const int title_room = panel_title_font->text_width(texts.panel_parameters) + 2 * u;
    const int available = std::max(1, w - 2 * b.padding - title_room);
    const int value_width = concentration_value_font->text_width("000,00") +
                            graph_text_font->text_width(texts.concentration_unit) + 3 * u;
    const int side_width = concentration_label_font->text_width(texts.side_right) + 3 * u;
    const int wanted = std::max({value_width, side_width, scaled_px(120, s)});
    b.columns = available >= 2 * wanted + b.gap ? 2 : 1;
    b.width = std::min<double>(std::max(wanted, scaled_px(150, s)),
                               double(available - b.gap * (b.columns - 1)) / b.columns);
    // Never narrower than wanted, even where that is more than the available width allows.
    b.width = std::max<double>(b.width, wanted);
    b.height =
        concentration_value_font->line_height() + concentration_label_font->line_height() + u;
    b.rows = ceil_div(2, b.columns);
    b.total_height = b.rows * b.height + std::max(0, b.rows - 1) * b.gap;
    return b;
}

// Stores the layout it computes, so _draw_slider_panel_background reuses it instead of recomputing
// while the cache is set.
int DemoScreen::_estimate_badge_section_height(const IntRect& panel) {
    _badge_layout_cache = _compute_badge_layout(panel);
    return _badge_layout_cache->total_height;
}

void DemoScreen::_build_buttons() {
    const IntRect& panel = slider_panel_rect;
    if (!_button_metrics)
        _button_metrics = _compute_button_metrics(panel.w);
    // The binding follows ButtonMetrics' field declaration order, so reordering those fields
    // changes what p, q, h and z hold.
    const auto [p, q, h, z] = *_button_metrics;
    const auto rows = _button_rows(panel.w);
    buttons.clear();
    add_button = apply_button = dim_button = trail_button = profile_button = reset_button =
        menu_button = nullptr;

    if (rows.empty()) {
        // With no buttons, their area collapses to a line one padding above the panel's bottom,
        // and the cards then end two gaps above it.
        button_area_top = button_area_bottom = panel.bottom() - p;
        return;
    }
    const int k = static_cast<int>(rows.size());
    // Rows stack upward from one padding above the bottom. With bottom 900, p = 16, two rows of 42
    // and q = 8, y starts at 792, the rows sit at 792 and 842, and button_area_bottom ends at 884.
    int y = panel.bottom() - p - (k * h + (k - 1) * q);
    button_area_top = y;
    const int v = std::max(0, panel.w - 2 * p);

    for (const auto& row : rows) {
        const int c = static_cast<int>(row.size());
        double sum = q * (c - 1);
        for (const ButtonPlacement& b : row)
            sum += b.width;
        // Each line is centred within the inner width. A line wider than that starts at the
        // padding instead of moving left.
        double x = panel.left() + p + std::max(0.0, v - sum) / 2;
        for (const ButtonPlacement& placed : row) {
            const ButtonSpec& spec = *placed.spec;
            ButtonOptions options = spec.primary ? PRIMARY_BUTTON : SECONDARY_BUTTON;
            options.fontSize = z;
            options.min_font_size = body_px(layout_scale);
            // The radius never exceeds half the height, so the ends stay round rather than
            // distorted.
            options.border_radius = std::min(h / 2, scaled_px(18, layout_scale));
            options.shadow_offset = std::max(2, scaled_px(spec.primary ? 6 : 4, layout_scale));
            const auto handler = spec.handler;
            // The member-function pointer is copied into the handler, which calls it on this
            // screen when the button is pressed.
            auto button = std::make_unique<Button>(
                app, spec.label, Point{trunc_int(x), y}, Size{trunc_int(placed.width), h},
                [this, handler] { (this->*handler)(); }, options);
            Button* built = button.get();
            buttons.push_back(std::move(button));
            // The checks run in this order and the first match wins, so a spec fills at most one
            // named pointer.
            if (spec.id == "dim")
                dim_button = built;
            else if (spec.id == "trail")
                trail_button = built;
            else if (spec.id == "profile")
                profile_button = built;
            else if (spec.attr == "add_button")
                add_button = built;
            else if (spec.attr == "apply_button")
                apply_button = built;
            else if (spec.attr == "reset_button")
                reset_button = built;
            else if (spec.attr == "menu_button")
                menu_button = built;
            else if (spec.id == "pause")
                pause_button = built;
            else if (spec.attr == "step_button")
                step_button = built;

            x += placed.width + q;
        }
        y += h + q;
    }
    button_area_bottom = y - q;

    // The toggles always read as their current state.
    _update_toggle_labels();
}

// The unit text shown after a card's value, chosen by parameter key and interface language; an
// unknown key gets none.
std::string DemoScreen::_value_suffix(const std::string& key) const {
    // An English count needs no unit: "200" reads as 200 particles under its label.
    const bool eng = lang.lang() == "eng";
    if (key == "r" || key == "tagged_count")
        return eng ? "" : "шт.";
    // Speed and size are multipliers of their base values.
    if (key == "speed" || key == "size_scale")
        return "×";
    // Kelvin is "К", the Cyrillic letter, in Russian texts.
    if (key == "T_left" || key == "T_right")
        return lang.lang() == "rus" ? "К" : "K";
    return "";
}

void DemoScreen::_build_sliders() {
    const IntRect& panel = slider_panel_rect;
    if (!_slider_card_metrics)
        _slider_card_metrics = _compute_slider_card_metrics();
    const SliderCardMetrics metrics = *_slider_card_metrics;
    const int u = _grid_unit();
    const int p = 2 * u;
    const int q = u;
    const int title_height = panel_title_font->line_height();

    // The cards start one gap below the taller of the title and the badge block, as
    // _measure_slider_panel_height assumed.
    const int content_top = panel.top() + p + std::max(title_height, badge_section_height) + q;
    // The buttons are always built first; without any button their area is empty at the bottom.
    const int content_bottom = button_area_top - 2 * q;

    // Everything is cleared and every named pointer reset before the empty check, so with no
    // definitions the screen keeps no stale cards.
    sliders.clear();
    slider_param_keys.clear();
    slider_lookup.clear();
    slider_T_left = slider_T_right = slider_particle_count = nullptr;
    slider_speed = slider_size_scale = slider_tag_count = nullptr;
    _last_speed_value.reset();

    const int n = static_cast<int>(slider_definitions.size());
    if (n == 0)
        return;

    const SliderGrid grid = _slider_grid(panel.w);
    // Cards take the height there is, between their smallest and their largest.
    const int room = content_bottom - content_top - q * (grid.rows - 1);
    // Worked with cards between y = 100 and 500, two rows and q = 8: room = 392, giving 196 per
    // row, clamped to at most 96 scaled px. A grid with two-line labels keeps its taller minimum.
    const int card_height = std::clamp(room / std::max(1, grid.rows), grid.min_card_height,
                                       std::max(grid.min_card_height, metrics.max_height));
    const char mark = lang.lang() == "rus" ? ',' : '.';

    const Json& params = demo_config["params"];
    for (int i = 0; i < n; ++i) {
        const SliderDefinition& d = slider_definitions[i];
        const int row = i / grid.columns;
        const int column = i % grid.columns;
        const IntRect rect{panel.left() + p + column * (grid.card_width + q),
                           content_top + row * (card_height + q), grid.card_width, card_height};

        // The value comes from the demo's config if it holds the key, otherwise from
        // initial_params. When neither holds a number, the lower bound is used.
        const Json& source = params.contains(d.key) ? params : initial_params;
        const double stored = source.contains(d.key)
                                  ? json_to_number(source[d.key]).value_or(d.bounds.first)
                                  : d.bounds.first;
        const double value = _round_value(stored, d.decimals);
        const auto [lo, hi] = d.bounds;
        // The fraction of the range: 550 within 100..1000 gives 0.5. An empty or reversed range
        // gives 0 rather than a division by zero.
        const double position = hi <= lo ? 0.0 : (value - lo) / (hi - lo);

        SliderOptions options;
        options.value_suffix = _value_suffix(d.key);
        options.padding = metrics.padding;
        options.label_size = metrics.label_size;
        options.value_size = metrics.value_size;
        options.track_height = metrics.track_height;
        // Card labels never shrink below body text: a long one takes two lines.
        options.min_label_size = metrics.label_size;
        options.decimal_mark = mark;
        options.radius = std::max(6, scaled_px(14, layout_scale));
        options.shadow_offset = {std::max(2, scaled_px(3, layout_scale)),
                                 std::max(2, scaled_px(4, layout_scale))};
        auto card = std::make_unique<ParamSlider>(app, d.label, rect, lo, hi, d.step, d.key,
                                                  d.decimals, position, options);
        card->set_value(value);
        // The number the card reports back after set_value, not the stored one, is written to the
        // config and initial_params, so both agree with what is shown.
        const double shown = card->getValue();

        ParamSlider* built = card.get();
        sliders.push_back(std::move(card));
        slider_param_keys.push_back(d.key);
        // Keyed by parameter; if a key repeated, the later card would replace the earlier one
        // here.
        slider_lookup[d.key] = built;
        demo_config["params"][d.key] = shown;
        initial_params[d.key] = shown;
        if (d.key == "T_left")
            slider_T_left = built;
        else if (d.key == "T_right")
            slider_T_right = built;
        else if (d.key == "r")
            slider_particle_count = built;
        else if (d.key == "speed") {
            slider_speed = built;
            // Starts the speed tracking from the shown value, after the reset above.
            _last_speed_value = shown;
        } else if (d.key == "size_scale")
            slider_size_scale = built;
        else if (d.key == "tagged_count")
            slider_tag_count = built;
    }
    // The cards of a row keep their value lines on one baseline: each reserves the height of
    // the row's tallest label (one that wraps to two lines, say).
    for (int first = 0; first < n; first += grid.columns) {
        // With three columns and five cards, the rows are cards 0–2 and cards 3–4; the last row
        // may be short.
        const int last = std::min(n, first + grid.columns);
        int tallest = 0;
        for (int i = first; i < last; ++i)
            tallest = std::max(tallest, sliders[std::size_t(i)]->label_height());
        for (int i = first; i < last; ++i)
            sliders[std::size_t(i)]->reserved_label_height = tallest;
    }
}

}  // namespace kelvarium
