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

int trunc_int(double value) {
    return static_cast<int>(value);
}

// The floors of the buttons' and the cards' label sizes.
constexpr int MIN_BUTTON_FONT = 12;
constexpr int MIN_CARD_LABEL_FONT = 11;

int ceil_div(int a, int b) {
    return -floor_div(-a, b);
}

const ButtonOptions PRIMARY_BUTTON{
    .font = {"SF Pro Display", "Segoe UI", "Arial"},
    .button_color = {72, 104, 255},
    .text_color = {255, 255, 255},
    .border_radius = 18,
    .shadow_offset = 7,
    .shadow_color = ColorSpec(64, 99, 255, 120),
};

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
        const bool in_first = any_primary ? specs[i].primary : i == 0;
        (in_first ? first : second).push_back(&specs[i]);
    }
    std::vector<std::vector<const ButtonSpec*>> rows;
    for (auto* row : {&first, &second}) {
        if (!row->empty())
            rows.push_back(*row);
    }
    return rows;
}

double sum_of(const std::vector<double>& values) {
    double sum = 0.0;
    for (double v : values)
        sum += v;
    return sum;
}

}  // namespace

const Font& DemoScreen::bold_font(int size) {
    auto it = bold_fonts_.find(size);
    if (it == bold_fonts_.end())
        it = bold_fonts_.emplace(size, get_font(size, true)).first;
    return it->second;
}

void DemoScreen::_update_fonts(double scale) {
    const double f = std::max(0.55, scale);
    bold_fonts_.clear();
    counter_font = bold_font(std::max(16, trunc_int(30 * f)));
    panel_title_font = bold_font(std::max(16, trunc_int(24 * f)));
    placeholder_font = get_font(std::max(12, trunc_int(20 * f)), false);
    concentration_label_font = bold_font(std::max(10, trunc_int(15 * f)));
    concentration_value_font = bold_font(std::max(14, trunc_int(22 * f)));
    graph_text_font = bold_font(std::max(12, trunc_int(18 * f)));
    _badge_layout_cache.reset();
}

void DemoScreen::_relayout(Size size) {
    const int W = size.width;
    const int H = size.height;
    const double s = calc_scale(size, {.base = {1600, 900}, .min_scale = 0.6, .max_scale = 1.2});
    layout_scale = s;
    _update_fonts(s);

    background_.set(size, gradient_top, gradient_bottom);
    badge_section_height = 0;

    const int m = std::max({trunc_int(8 * s), floor_div(W, 150),
                            counter_font->line_height() + trunc_int(4 * s), trunc_int(16 * s)});
    const int g = std::max(trunc_int(8 * s), 8);

    const int A = std::max(320, W - 2 * m - g);
    const int L = std::max(trunc_int(0.5 * A), trunc_int(320 * s));
    int R = std::max(A - L, trunc_int(280 * s));
    if (L + R > A)
        R = A - L;

    _button_metrics = _compute_button_metrics(L);
    _slider_card_metrics = _compute_slider_card_metrics();
    const int Q = _measure_slider_panel_height(L);

    const int B = std::max(0, H - 2 * m - g);
    int h = std::max(trunc_int(0.58 * B), trunc_int(0.5 * H));
    int P = std::max(Q, B - h);
    if (h + P > B) {
        const int overflow = h + P - B;
        h = std::max(trunc_int(0.5 * B), h - floor_div(overflow, 2));
        P = std::max(Q, B - h);
    }
    // Panels that still reach below the window take the rest from the box, down to a third of
    // the window's height, so that the lower button row is never cut off.
    if (h + P > B)
        h = std::max(trunc_int(H / 3.0), B - P);

    sim_rect = {m, m, W - 2 * m, h};
    const int y0 = sim_rect.bottom() + g;
    slider_panel_rect = {m, y0, L, P};
    right_panel_rect = {m + L + g, y0, R, P};

    badge_section_height = _estimate_badge_section_height(slider_panel_rect);

    _build_buttons();
    _build_sliders();
    _ensure_demo();
}

ButtonMetrics DemoScreen::_compute_button_metrics(int width) const {
    const double s = layout_scale;
    ButtonMetrics b;
    b.inner_padding = std::max(trunc_int(10 * s), floor_div(width, 42));
    b.gap = std::max(3, std::min(12, floor_div(b.inner_padding, 2)));
    b.height = std::max(trunc_int(30 * s), std::min(trunc_int(44 * s), trunc_int(0.06 * width)));
    b.font_size = std::max(12, trunc_int(0.33 * b.height));
    return b;
}

SliderCardMetrics DemoScreen::_compute_slider_card_metrics() const {
    const double s = layout_scale;
    SliderCardMetrics c;
    c.padding = std::max(4, trunc_int(6 * s));
    c.label_size = std::max(11, trunc_int(14 * s));
    c.value_size = std::max(13, trunc_int(18 * s));
    c.track_height = std::max(4, trunc_int(5 * s));
    const int label_line = get_font(c.label_size, true).line_height();
    const int value_line = get_font(c.value_size, true).line_height();
    const int knob = std::max(8, trunc_int(1.8 * c.track_height));
    const int label_gap = std::max(2, floor_div(c.padding, 2));
    const int value_gap = std::max(3, floor_div(c.padding, 2));
    c.min_height = trunc_int(2 * c.padding + label_line + label_gap + value_line + value_gap +
                             0.4 * c.track_height + knob + 4);
    c.min_height = std::max(c.min_height, std::max(44, trunc_int(54 * s)));
    c.max_height = std::max(c.min_height, std::max(78, trunc_int(88 * s)));
    return c;
}

int DemoScreen::_measure_slider_panel_height(int width) {
    const double s = layout_scale;
    if (!_button_metrics)
        _button_metrics = _compute_button_metrics(width);
    if (!_slider_card_metrics)
        _slider_card_metrics = _compute_slider_card_metrics();
    const int p = std::max(trunc_int(14 * s), floor_div(width, 34));
    const int q = std::max(trunc_int(8 * s), floor_div(p, 3));
    const int badge_gap = std::max(trunc_int(8 * s), floor_div(p, 4));

    const int title_height = panel_title_font->line_height();
    const int badge_height = _estimate_badge_section_height({0, 0, width, 0});

    const int n = static_cast<int>(slider_definitions.size());
    int grid_height = 0;
    if (n > 0) {
        int columns = 1;
        const int min_card = std::max(150, trunc_int(170 * s));
        for (int c = std::min(3, n); c >= 1; --c) {
            const int room = width - 2 * p - q * (c - 1);
            if (room > 0 && double(room) / c >= min_card) {
                columns = c;
                break;
            }
        }
        const int rows = ceil_div(n, columns);
        grid_height = rows * _slider_card_metrics->min_height + std::max(0, (rows - 1) * q);
    }
    int block = p + title_height + badge_gap + badge_height + badge_gap + grid_height;
    if (n > 0)
        block += q;

    const int k = static_cast<int>(button_rows(button_layout).size());
    const int buttons_height =
        k * _button_metrics->height + std::max(0, k - 1) * _button_metrics->gap;
    return block + buttons_height + p;
}

BadgeLayout DemoScreen::_compute_badge_layout(const IntRect& panel) const {
    const double s = layout_scale;
    const int w = panel.w;
    BadgeLayout b;
    b.padding = std::max(trunc_int(8 * s), floor_div(w, 60));
    b.gap = std::max(trunc_int(6 * s), floor_div(w, 100));
    const int available = std::max(1, w - 2 * b.padding);
    b.columns = available >= trunc_int(280 * s) + b.gap ? 2 : 1;
    const int budget = std::max(1, available - b.gap * (b.columns - 1));
    b.width = double(budget) / b.columns;
    b.width = std::min(b.width, double(trunc_int(190 * s)));
    b.width = std::max(b.width, double(trunc_int(120 * s)));
    if (b.width * b.columns > budget)
        b.width = std::max(1.0, double(budget) / b.columns);
    b.height = std::max(trunc_int(42 * s), concentration_value_font->line_height() +
                                               concentration_label_font->line_height() +
                                               trunc_int(12 * s));
    b.height = std::min(b.height, trunc_int(64 * s));
    b.rows = ceil_div(2, b.columns);
    b.total_height = b.rows * b.height + std::max(0, b.rows - 1) * b.gap;
    return b;
}

int DemoScreen::_estimate_badge_section_height(const IntRect& panel) {
    const double s = layout_scale;
    _badge_layout_cache = _compute_badge_layout(panel);
    return std::max(trunc_int(18 * s),
                    _badge_layout_cache->total_height + std::max(trunc_int(4 * s), 4));
}

void DemoScreen::_build_buttons() {
    const double s = layout_scale;
    const IntRect& panel = slider_panel_rect;
    if (!_button_metrics)
        _button_metrics = _compute_button_metrics(panel.w);
    const auto [p, q, h, z] = *_button_metrics;
    const auto rows = button_rows(button_layout);
    buttons.clear();
    add_button = apply_button = dim_button = trail_button = reset_button = menu_button = nullptr;

    if (rows.empty()) {
        button_area_top = button_area_bottom = panel.bottom() - p;
        return;
    }
    const int k = static_cast<int>(rows.size());
    double y = panel.bottom() - p - (k * h + (k - 1) * q);
    button_area_top = trunc_int(y);
    const Font label_font = get_font(z, true);

    for (const auto& row : rows) {
        const int c = static_cast<int>(row.size());
        const int base_padding = std::max(trunc_int(24 * s), trunc_int(0.6 * h));
        const int min_padding = std::max(trunc_int(12 * s), trunc_int(0.3 * h));
        std::vector<double> base, minimum;
        for (const ButtonSpec* spec : row) {
            const int t = label_font.text_width(spec->label);
            base.push_back(std::max(t + base_padding, trunc_int(130 * s)));
            minimum.push_back(std::max(t + min_padding, trunc_int(100 * s)));
        }
        const double v = std::max(0, panel.w - 2 * p - q * (c - 1));
        std::vector<double> widths = base;

        double sum = sum_of(widths);
        if (sum > v) {
            const double overflow = sum - v;
            double reducible = 0.0;
            for (int i = 0; i < c; ++i)
                reducible += base[i] - minimum[i];
            if (reducible > 0) {
                const double ratio = std::min(1.0, overflow / reducible);
                for (int i = 0; i < c; ++i)
                    widths[i] = base[i] - trunc_int((base[i] - minimum[i]) * ratio);
            } else {
                for (int i = 0; i < c; ++i)
                    widths[i] =
                        std::max(minimum[i], double(trunc_int(base[i] * std::max(0.65, v / sum))));
            }
        }
        sum = sum_of(widths);
        if (sum > v && v > 0) {
            const double cap = std::max(trunc_int(60 * s), 48);
            for (double floor_ratio : {0.45, 0.35}) {
                const double factor = std::max(floor_ratio, v / sum);
                for (double& w : widths)
                    w = std::max(double(trunc_int(w * factor)), cap);
                sum = sum_of(widths);
                if (sum <= v)
                    break;
            }
        }

        double x = panel.left() + p + std::max(0.0, v - sum) / 2;
        for (int i = 0; i < c; ++i) {
            const ButtonSpec& spec = *row[i];
            ButtonOptions options = spec.primary ? PRIMARY_BUTTON : SECONDARY_BUTTON;
            options.fontSize = z;
            // Rows squeezed below their labels' widths set them smaller or on two lines.
            options.min_font_size = MIN_BUTTON_FONT;
            const auto handler = spec.handler;
            auto button = std::make_unique<Button>(
                app, spec.label, Point{trunc_int(x), trunc_int(y)}, Size{trunc_int(widths[i]), h},
                [this, handler] { (this->*handler)(); }, options);
            Button* built = button.get();
            buttons.push_back(std::move(button));
            if (spec.id == "dim")
                dim_button = built;
            else if (spec.id == "trail")
                trail_button = built;
            else if (spec.attr == "add_button")
                add_button = built;
            else if (spec.attr == "apply_button")
                apply_button = built;
            else if (spec.attr == "reset_button")
                reset_button = built;
            else if (spec.attr == "menu_button")
                menu_button = built;
            x += widths[i] + q;
        }
        y += h + q;
    }
    button_area_bottom = trunc_int(y - q);

    // The toggles always read as their current state.
    if (dim_button)
        dim_button->_prep_msg(dim_active ? texts.dim_disable : texts.dim_enable);
    if (trail_button)
        trail_button->_prep_msg(trail_active ? texts.trail_disable : texts.trail_enable);
}

std::string DemoScreen::_value_suffix(const std::string& key) const {
    const bool eng = lang.lang() == "eng";
    if (key == "r" || key == "tagged_count")
        return eng ? "pcs" : "шт.";
    if (key == "speed" || key == "size_scale")
        return "×";
    if (key == "T_left" || key == "T_right")
        return "K";
    return "";
}

void DemoScreen::_build_sliders() {
    const double s = layout_scale;
    const IntRect& panel = slider_panel_rect;
    if (!_slider_card_metrics)
        _slider_card_metrics = _compute_slider_card_metrics();
    const SliderCardMetrics metrics = *_slider_card_metrics;
    const int w = panel.w;
    const int p = std::max(trunc_int(8 * s), floor_div(w, 42));
    const int q = std::max(trunc_int(5 * s), floor_div(p, 3));
    const int badge_gap = std::max(trunc_int(4 * s), floor_div(p, 6));
    const int title_height = panel_title_font->line_height();

    double content_top =
        panel.top() + p + title_height + badge_gap + badge_section_height + badge_gap;
    // The buttons are always built first; without any button their area is empty at the bottom.
    double content_bottom = button_area_top - q;
    if (content_bottom <= content_top) {
        content_top = panel.top() + p + title_height;
        content_bottom = panel.bottom() - p;
    }
    const double E = std::max(40.0, content_bottom - content_top);

    sliders.clear();
    slider_param_keys.clear();
    slider_lookup.clear();
    slider_T_left = slider_T_right = slider_particle_count = nullptr;
    slider_speed = slider_size_scale = slider_tag_count = nullptr;
    _last_speed_value.reset();

    const int n = static_cast<int>(slider_definitions.size());
    if (n == 0)
        return;

    // The widest grid whose rows still fit at the cards' smallest height.
    struct Candidate {
        int columns;
        int rows;
        double card_width;
        double raw_height;
    };
    std::optional<Candidate> chosen, last_passed;
    const int min_card_width = std::max(120, trunc_int(150 * s));
    for (int c = std::min(3, n); c >= 1; --c) {
        const int room = w - 2 * p - q * (c - 1);
        if (room <= 0 || double(room) / c < min_card_width)
            continue;
        const int r = ceil_div(n, c);
        const double vertical = E - q * (r - 1);
        if (vertical <= 0)
            continue;
        const Candidate candidate{c, r, double(room) / c, vertical / r};
        last_passed = candidate;
        if (candidate.raw_height >= metrics.min_height) {
            chosen = candidate;
            break;
        }
    }
    if (!chosen)
        chosen = last_passed;
    if (!chosen) {
        const int r = std::max(1, n);
        const double vertical = E - q * (r - 1);
        chosen = Candidate{1, r, double(w - 2 * p > 0 ? w - 2 * p : w),
                           vertical > 0 ? vertical / r : E / r};
    }

    const double card_height =
        std::clamp(chosen->raw_height, double(metrics.min_height), double(metrics.max_height));
    const double grid_height = chosen->rows * card_height + std::max(0, chosen->rows - 1) * q;
    const double slack = content_bottom - content_top - grid_height;
    if (slack > 1.0)
        content_top += std::min(0.3 * slack, std::max(10.0, 0.4 * p));

    const Json& params = demo_config["params"];
    for (int i = 0; i < n; ++i) {
        const SliderDefinition& d = slider_definitions[i];
        const int row = i / chosen->columns;
        const int column = i % chosen->columns;
        const double x = panel.left() + p + column * (chosen->card_width + q);
        const double y = content_top + row * (card_height + q);
        const IntRect rect{trunc_int(x), trunc_int(y), trunc_int(chosen->card_width),
                           trunc_int(card_height)};

        const Json& source = params.contains(d.key) ? params : initial_params;
        const double stored = source.contains(d.key)
                                  ? json_to_number(source[d.key]).value_or(d.bounds.first)
                                  : d.bounds.first;
        const double value = _round_value(stored, d.decimals);
        const auto [lo, hi] = d.bounds;
        const double position = hi <= lo ? 0.0 : (value - lo) / (hi - lo);

        SliderOptions options;
        options.value_suffix = _value_suffix(d.key);
        options.padding = metrics.padding;
        options.label_size = metrics.label_size;
        options.value_size = metrics.value_size;
        options.track_height = metrics.track_height;
        options.min_label_size = MIN_CARD_LABEL_FONT;
        auto card = std::make_unique<ParamSlider>(app, d.label, rect, lo, hi, d.step, d.key,
                                                  d.decimals, position, options);
        card->set_value(value);
        const double shown = card->getValue();

        ParamSlider* built = card.get();
        sliders.push_back(std::move(card));
        slider_param_keys.push_back(d.key);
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
            _last_speed_value = shown;
        } else if (d.key == "size_scale")
            slider_size_scale = built;
        else if (d.key == "tagged_count")
            slider_tag_count = built;
    }
}

}  // namespace kelvarium
