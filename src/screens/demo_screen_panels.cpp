// The demo screen's frame: the live application of the sliders, the simulation box, the hit
// counters, the parameters panel with its concentration badges, cards and buttons, and the flux
// panel with the graph-border toggle, the heat line, the graph and its axis labels. Texts that do
// not change between frames are rendered once and reused.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <span>

#include "app/app.h"
#include "platform/numbers.h"
#include "platform/painter.h"
#include "screens/demo_screen.h"
#include "screens/demo_screen_text.h"
#include "screens/screen_support.h"
#include "shell/language.h"

namespace kelvarium {

namespace {

constexpr Color TITLE_COLOR{38, 44, 60};
constexpr Color LEFT_ACCENT{220, 70, 40};
constexpr Color RIGHT_ACCENT{60, 130, 255};
constexpr Color VALUE_COLOR{24, 27, 39};
constexpr Color UNIT_COLOR{64, 70, 94};
constexpr Color HEAT_LINE_COLOR{70, 76, 94};
constexpr Color PLACEHOLDER_COLOR{120, 128, 146};
constexpr Color AXIS_LABEL_COLOR{42, 48, 66};
constexpr Color GRAPH_BOX_FILL{254, 255, 255};
constexpr Color AXIS_LABEL_BACKING{255, 255, 255, 220};
constexpr Color TOGGLE_SHADOW{0, 0, 0, 50};
constexpr int MIN_VALUE_FONT = 14;
constexpr int AXIS_TITLE_INSET = 8;
// A label's backing reaches 5 px left of it; the box's edge is 2 px wide.
constexpr int AXIS_LABEL_BACKING_INSET = 7;
// Space kept between two axis labels, one above the other: their backings just meet.
constexpr int AXIS_LABEL_GAP = 4;
constexpr int BADGE_SIDE_MARGIN = 10;
constexpr int BADGE_VALUE_MARGIN = 12;

struct ToggleLook {
    Color fill, outline, ring, centre, text;
};
constexpr ToggleLook TOGGLE_ON{
    {72, 104, 255}, {46, 76, 210}, {255, 80, 80}, {235, 240, 255}, {255, 255, 255}};
constexpr ToggleLook TOGGLE_OFF{
    {244, 245, 249}, {130, 138, 156}, {170, 176, 192}, {245, 247, 252}, {70, 76, 94}};

int trunc_int(double value) {
    return static_cast<int>(value);
}

std::string fill_count(std::string pattern, int count) {
    const std::string value = std::to_string(count);
    for (auto at = pattern.find("{count}"); at != std::string::npos;
         at = pattern.find("{count}", at + value.size()))
        pattern.replace(at, 7, value);
    return pattern;
}

// An opaque rounded rectangle: the straight parts as plain rectangles, which are filled at memory
// speed, and only the four corner squares through the anti-aliased path. The pixels are those of
// one rounded fill; a large panel costs a fraction of it.
void fill_rounded_opaque(Painter& painter, const IntRect& rect, Color color, int radius) {
    radius = std::clamp(radius, 0, std::min(rect.w, rect.h) / 2);
    if (radius == 0 || color.a != 255) {
        painter.fill_rounded_rect(rect, color, radius);
        return;
    }
    painter.fill_rect({rect.x + radius, rect.y, rect.w - 2 * radius, rect.h}, color);
    painter.fill_rect({rect.x, rect.y + radius, radius, rect.h - 2 * radius}, color);
    painter.fill_rect({rect.right() - radius, rect.y + radius, radius, rect.h - 2 * radius}, color);
    const IntRect corners[] = {{rect.x, rect.y, radius, radius},
                               {rect.right() - radius, rect.y, radius, radius},
                               {rect.x, rect.bottom() - radius, radius, radius},
                               {rect.right() - radius, rect.bottom() - radius, radius, radius}};
    for (const IntRect& corner : corners) {
        Painter::ClipSaver clip(painter, corner);
        painter.fill_rounded_rect(rect, color, radius);
    }
}

// The view paints its box and an opaque frame this wide around it every frame.
constexpr int VIEW_FRAME_PX = 50;
constexpr int PANEL_RADIUS = 20;

// Panels share one look: a soft shadow, the body, a thin outline. The opaque body hides the
// shadow except along its right and bottom edges (corners included), so only those strips are
// blended: the same pixels for a fraction of the work.
void draw_panel_background(Painter& painter, const IntRect& panel) {
    const IntRect shadow = panel.moved(12, 16);
    const IntRect strips[] = {
        {panel.right() - PANEL_RADIUS, shadow.top(), shadow.right() - panel.right() + PANEL_RADIUS,
         shadow.h},
        {shadow.left(), panel.bottom() - PANEL_RADIUS, panel.right() - PANEL_RADIUS - shadow.left(),
         shadow.bottom() - panel.bottom() + PANEL_RADIUS}};
    for (const IntRect& strip : strips) {
        Painter::ClipSaver clip(painter, strip);
        painter.fill_rounded_rect(shadow, DemoScreen::shadow_color, 22);
    }
    fill_rounded_opaque(painter, panel, DemoScreen::panel_color, PANEL_RADIUS);
    painter.draw_rounded_rect(panel, DemoScreen::border_color, PANEL_RADIUS, 2);
}

}  // namespace

const Image& CachedText::get(const Font& font, std::string_view text, Color color) {
    if (image_.empty() || text != text_ || !(color == color_) || font.pixel_size() != size_ ||
        font.bold() != bold_) {
        text_ = text;
        color_ = color;
        size_ = font.pixel_size();
        bold_ = font.bold();
        image_ = font.render(text_, color_);
    }
    return image_;
}

void DemoScreen::_update_screen() {
    screen = app.screen;
    // The view covers its box and the frame around it with opaque colours, which hides that part
    // of the background and the whole box shadow; they are drawn only where they can be seen.
    const IntRect covered =
        demo ? sim_rect.inflated(2 * VIEW_FRAME_PX, 2 * VIEW_FRAME_PX) : IntRect{};
    const IntRect box_shadow = sim_rect.moved(14, 18);
    {
        const Image& background = background_.image();
        Painter painter(screen);
        if (covered.empty()) {
            painter.blit(background, {0, 0});
        } else {
            const IntRect window{0, 0, background.width(), background.height()};
            const IntRect parts[] = {
                {0, 0, window.w, covered.top()},
                {0, covered.top(), covered.left(), covered.h},
                {covered.right(), covered.top(), window.w - covered.right(), covered.h},
                {0, covered.bottom(), window.w, window.h - covered.bottom()}};
            for (const IntRect& part : parts) {
                const IntRect visible = part.intersected(window);
                if (!visible.empty())
                    painter.blit(background, {visible.x, visible.y}, visible);
            }
        }
    }
    _apply_wall_temperature_sliders();
    _apply_particle_count_slider();
    _apply_speed_slider();
    if (covered.empty() || box_shadow.intersected(covered) != box_shadow) {
        Painter painter(screen);
        painter.fill_rounded_rect(box_shadow, shadow_color, 24);
    }
    if (demo)
        demo->draw_check(demo_config);
    if (layout_report)
        layout_report->area("simulation box", sim_rect);
    {
        Painter painter(screen);
        painter.draw_rounded_rect(sim_rect, border_color, 20, 2);
        _draw_counters(painter);
        _draw_slider_panel_background(painter);
    }
    ParamMap values;
    Json& params = demo_config["params"];
    for (const auto& card : sliders) {
        card->draw_check(values);
        params[card->name_par] = values[card->name_par];
        if (layout_report)
            card->report_layout(*layout_report, "card " + card->name_par, reported_panel_);
    }
    for (const auto& button : buttons) {
        button->draw_button();
        if (layout_report)
            button->report_layout(*layout_report, "button '" + button->label_text + "'",
                                  reported_panel_);
    }
    {
        Painter painter(screen);
        _draw_flux_panel(painter);
    }
    _ensure_onboarding();
    if (onboarding.active())
        onboarding.draw();
    if (layout_report)
        onboarding.report_layout(*layout_report);
}

void DemoScreen::_draw_counters(Painter& painter) {
    if (!demo || !demo->has_tagged_particles())
        return;
    const auto [left, right] = demo->get_wall_hit_counts();
    const Image& left_text =
        counter_texts_[0].get(*counter_font, fill_count(texts.counter_left, left), LEFT_ACCENT);
    const Image& right_text =
        counter_texts_[1].get(*counter_font, fill_count(texts.counter_right, right), RIGHT_ACCENT);
    // Centred in the margin above the box, which the layout makes at least one counter line
    // tall: the counters never cover the box's outline.
    const int top = std::max(0, (sim_rect.top() - left_text.height()) / 2);
    const Point left_at{sim_rect.left() + 20, top};
    const Point right_at{sim_rect.right() - 20 - right_text.width(), top};
    painter.blit(left_text, left_at);
    painter.blit(right_text, right_at);
    if (layout_report) {
        layout_report->text("left hit counter",
                            {left_at.x, left_at.y, left_text.width(), left_text.height()});
        layout_report->text("right hit counter",
                            {right_at.x, right_at.y, right_text.width(), right_text.height()});
    }
}

Color DemoScreen::_blend_with_white(Color color, double f) {
    f = std::clamp(f, 0.0, 1.0);
    const auto mix = [f](int c) { return trunc_int(c + (255 - c) * f); };
    return {mix(color.r), mix(color.g), mix(color.b), color.a};
}

void DemoScreen::_draw_slider_panel_background(Painter& painter) {
    const IntRect& panel = slider_panel_rect;
    draw_panel_background(painter, panel);

    const Image& title =
        parameters_title_.get(*panel_title_font, texts.panel_parameters, TITLE_COLOR);
    const Point title_at{panel.left() + std::max(24, panel.w / 20),
                         panel.top() + std::max(18, panel.h / 18)};
    painter.blit(title, title_at);
    if (layout_report) {
        reported_panel_ = layout_report->area("parameters panel", panel);
        layout_report->text("title", {title_at.x, title_at.y, title.width(), title.height()},
                            reported_panel_);
    }

    std::array<double, 2> values{0.0, 0.0};
    std::array<Color, 2> accents{LEFT_ACCENT, RIGHT_ACCENT};
    if (demo) {
        const auto [left, right] = demo->get_half_concentrations();
        values = {left, right};
        accents = {demo->get_wall_color("left"), demo->get_wall_color("right")};
    }
    if (!_badge_layout_cache)
        _badge_layout_cache = _compute_badge_layout(panel);
    const BadgeLayout layout = *_badge_layout_cache;
    const int title_height = title.height();
    const int top = std::max(panel.top() + layout.padding,
                             title_at.y + std::max(0, (title_height - layout.total_height) / 2));
    _draw_concentration_badges(painter, layout, top, layout.total_height, values, accents);
}

void DemoScreen::_draw_concentration_badges(Painter& painter, const BadgeLayout& layout, int top,
                                            int height, const std::array<double, 2>& values,
                                            const std::array<Color, 2>& accents) {
    const IntRect& panel = slider_panel_rect;
    const int block_height =
        layout.rows * layout.height + std::max(0, layout.rows - 1) * layout.gap;
    const double block_width =
        layout.columns * layout.width + std::max(0, layout.columns - 1) * layout.gap;
    const double row_start = std::max(double(panel.left() + layout.padding),
                                      panel.right() - layout.padding - block_width);
    double x = row_start;
    double y = top + std::max(0, (height - block_height) / 2);
    const std::array<const std::string*, 2> sides{&texts.side_left, &texts.side_right};

    for (int i = 0; i < 2; ++i) {
        if (i > 0 && x + layout.width > panel.right() - layout.padding) {
            x = row_start;
            y += layout.height + layout.gap;
        }
        const IntRect badge{trunc_int(x), trunc_int(y), trunc_int(layout.width), layout.height};
        const Color accent = accents[i];
        painter.fill_rounded_rect(badge, _blend_with_white(accent, 0.78).with_alpha(245), 16);
        painter.draw_rounded_rect(badge, accent.with_alpha(255), 16, 2);

        const Image& side =
            side_label_texts_[i].get(*concentration_label_font, *sides[i], accent.with_alpha(255));

        char number[64];
        std::snprintf(number, sizeof number, "%.2f", values[i]);
        const int usable = badge.w - 32;
        const int unit_width = concentration_label_font->text_width(texts.concentration_unit);
        const Font* value_font = &*concentration_value_font;
        while (value_font->text_width(number) + 6 + unit_width > usable &&
               value_font->pixel_size() > MIN_VALUE_FONT) {
            value_font = &bold_font(std::max(MIN_VALUE_FONT, value_font->pixel_size() - 2));
        }
        const Image& value = concentration_value_texts_[i].get(*value_font, number, VALUE_COLOR);
        const Image& unit = concentration_unit_texts_[i].get(*concentration_label_font,
                                                             texts.concentration_unit, UNIT_COLOR);
        // The side label 10 px below the badge's top and the value line 12 px above its bottom;
        // a badge too low for those margins shares its free height out in thirds, so that the
        // two never overlap.
        int side_margin = BADGE_SIDE_MARGIN;
        int value_margin = BADGE_VALUE_MARGIN;
        const int free_height = badge.h - side.height() - std::max(value.height(), unit.height());
        if (free_height < side_margin + value_margin) {
            side_margin = std::max(0, free_height / 3);
            value_margin = std::max(0, free_height / 3);
        }
        painter.blit(side, {badge.left() + 14, badge.top() + side_margin});
        const int bottom = badge.bottom() - value_margin;
        const int unit_x = badge.right() - 16 - unit.width();
        const Point value_at{unit_x - 6 - value.width(), bottom - value.height()};
        painter.blit(unit, {unit_x, bottom - unit.height()});
        painter.blit(value, value_at);
        if (layout_report) {
            const int id =
                layout_report->area(i == 0 ? "left badge" : "right badge", badge, reported_panel_);
            layout_report->text(
                "side", {badge.left() + 14, badge.top() + side_margin, side.width(), side.height()},
                id);
            layout_report->text("value", {value_at.x, value_at.y, value.width(), value.height()},
                                id);
            layout_report->text("unit",
                                {unit_x, bottom - unit.height(), unit.width(), unit.height()}, id);
        }
        x += layout.width + layout.gap;
    }
}

void DemoScreen::_draw_flux_panel(Painter& painter) {
    const double s = layout_scale;
    const IntRect& panel = right_panel_rect;
    const int p = std::max(trunc_int(18 * s), panel.w / 28);
    _last_flux_graph_rect.reset();
    _flux_border_toggle_rect.reset();
    draw_panel_background(painter, panel);

    const Image& title = charts_title_.get(*panel_title_font, texts.panel_charts, TITLE_COLOR);
    const Point title_at{panel.left() + p, panel.top() + p};
    painter.blit(title, title_at);
    int panel_id = -1;
    if (layout_report) {
        panel_id = layout_report->area("flux panel", panel);
        layout_report->text("title", {title_at.x, title_at.y, title.width(), title.height()},
                            panel_id);
    }
    const int title_height = title.height();
    const int title_bottom = title_at.y + title_height;

    // The graph-border toggle, beside the title when there is room, else below it.
    const bool rus = lang.lang() == "rus";
    std::string label = trim(texts.graph_border_toggle);
    if (label.empty())
        label = rus ? "Границы графика" : "Graph borders";
    const bool on = _flux_border_enabled;
    const std::string state = rus ? (on ? "Вкл." : "Выкл.") : (on ? "On" : "Off");
    const ToggleLook& look = on ? TOGGLE_ON : TOGGLE_OFF;
    const Image& text = toggle_text_.get(*graph_text_font, label + ": " + state, look.text);
    const int x_pad = std::max(18, trunc_int(16 * s));
    const int y_pad = std::max(9, trunc_int(8 * s));
    const int height = std::max(text.height() + y_pad, trunc_int(34 * s));
    const int r = std::max(6, trunc_int(0.18 * height));
    const int indicator_gap = std::max(6, trunc_int(6 * s));
    const int width =
        std::min(text.width() + 2 * x_pad + 2 * r + indicator_gap, std::max(100, panel.w - 2 * p));
    int top = panel.top() + p + std::max(0, (title_height - height) / 2);
    int left = panel.right() - p - width;
    if (left - (title_at.x + title.width()) <= std::max(12, trunc_int(10 * s))) {
        top = title_bottom + std::max(6, trunc_int(6 * s));
        left = std::max(panel.right() - p - width, panel.left() + p);
    }
    const IntRect toggle{left, top, width, height};
    const int radius = std::max(12, height / 2);
    painter.fill_rounded_rect({left + 2, top + 2, width + 8, height + 8}, TOGGLE_SHADOW,
                              radius + 3);
    painter.fill_rounded_rect(toggle, look.fill, radius);
    painter.draw_rounded_rect(toggle, look.outline, radius, 2);
    const PointF indicator{double(left + x_pad + r), top + height / 2.0};
    painter.fill_circle(indicator, r + 3, look.ring);
    painter.fill_circle(indicator, r, look.centre);
    const Point text_at{trunc_int(indicator.x) + r + indicator_gap,
                        top + (height - text.height()) / 2};
    painter.blit(text, text_at);
    _flux_border_toggle_rect = toggle;
    if (layout_report) {
        const int id = layout_report->control("graph-border toggle", toggle, panel_id);
        layout_report->text("label", {text_at.x, text_at.y, text.width(), text.height()}, id);
    }

    // The heat line.
    std::optional<std::string> heat_line;
    if (demo) {
        double scale = demo->flux_display_scale;
        if (!(std::isfinite(scale) && scale > 0.0))
            scale = 1.0;
        const Simulation& gas = demo->simulation;
        heat_line = fill_heat_template(texts.flux_counts_label,
                                       {{"cumulative", gas.get_cumulative_midplane_heat() * scale},
                                        {"step", gas.get_last_midplane_heat_transfer() * scale},
                                        {"flux", gas.get_last_midplane_flux() * scale},
                                        {"flux_raw", gas.get_last_midplane_flux_raw() * scale}});
    }
    int y = std::max(title_bottom, toggle.bottom()) + std::max(10, p / 4);
    const int line_gap = std::max(12, p / 3);
    if (heat_line) {
        const Image& line = heat_line_.get(*graph_text_font, *heat_line, HEAT_LINE_COLOR);
        painter.blit(line, {panel.left() + p, y});
        if (layout_report)
            layout_report->text("heat line", {panel.left() + p, y, line.width(), line.height()},
                                panel_id);
        y += line.height() + line_gap;
    } else {
        y += line_gap;
    }

    // The graph box and the plot area inside it.
    const int bottom = panel.bottom() - p;
    if (bottom <= y + 20)
        return;
    const IntRect box{panel.left() + p, y, panel.w - 2 * p, bottom - y};
    fill_rounded_opaque(painter, box, GRAPH_BOX_FILL, 18);
    painter.draw_rounded_rect(box, border_color, 18, 1);
    _last_flux_graph_rect = box;
    if (layout_report)
        reported_graph_box_ = layout_report->area("graph box", box, panel_id);

    int margin = std::max(10, trunc_int(0.03 * box.w));
    if (box.w > 2)
        margin = std::min(margin, box.w / 2 - 1);
    if (box.h > 2)
        margin = std::min(margin, box.h / 2 - 1);
    IntRect plot{box.x + margin, box.y + margin, box.w - 2 * margin, box.h - 2 * margin};
    if (plot.w <= 2 || plot.h <= 2)
        plot = {box.x + 4, box.y + 4, box.w - 8, box.h - 8};

    std::optional<FluxLimits> range;
    if (demo && demo->midplane_flux_samples.size() >= 2 && plot.w > 1 && plot.h > 1) {
        std::span<const FluxSample> samples = demo->midplane_flux_samples;
        if (samples.size() > graph_max_samples)
            samples = samples.last(graph_max_samples);
        range =
            demo->draw_midplane_flux_graph(screen, plot, samples, primary_color, Color{0, 0, 0, 0},
                                           "cumulative", _flux_border_enabled);
    } else {
        const IntRect centre_on = plot.w <= 1 || plot.h <= 1 ? box : plot;
        const Image& placeholder =
            placeholder_text_.get(*placeholder_font, texts.charts_placeholder, PLACEHOLDER_COLOR);
        const IntRect at{centre_on.x + (centre_on.w - placeholder.width()) / 2,
                         centre_on.y + (centre_on.h - placeholder.height()) / 2,
                         placeholder.width(), placeholder.height()};
        painter.blit(placeholder, {at.x, at.y});
        if (layout_report)
            layout_report->text("placeholder", at, reported_graph_box_);
    }
    if (range)
        _draw_flux_axis_labels(painter, plot, box, *range);
}

void DemoScreen::_draw_flux_axis_labels(Painter& painter, const IntRect& plot, const IntRect& box,
                                        FluxLimits range) {
    const auto [low, high] = range;
    const double span = high - low;
    if (!demo || !(std::isfinite(span) && span > 0.0) || plot.h <= 0)
        return;
    const int n = std::max(2, demo->flux_grid_lines);
    if (axis_label_texts_.size() < std::size_t(n + 1))
        axis_label_texts_.resize(std::size_t(n + 1));
    // The labels first, so that the column can be moved right far enough for the widest of
    // them, with its backing, to stay inside the graph box.
    int widest = 0;
    for (int i = 0; i <= n; ++i) {
        const double value = low + span * (double(i) / n);
        if (!std::isfinite(value))
            continue;
        widest = std::max(widest,
                          axis_label_texts_[std::size_t(i)]
                              .get(*graph_text_font, _format_flux_number(value), AXIS_LABEL_COLOR)
                              .width());
    }
    int X = std::max(plot.left() + std::max(12, std::min(32, plot.w / 16)), box.left() + 12);
    X = std::max(X, box.left() + AXIS_LABEL_BACKING_INSET + widest);
    X = std::min(X, plot.left() + std::max(plot.w - 4, 0));

    int top_limit = box.top() + 2;
    if (!texts.flux_axis_units.empty()) {
        const Image& units =
            units_text_.get(*graph_text_font, texts.flux_axis_units, AXIS_LABEL_COLOR);
        // Right-aligned with the labels below it when it fits, else from the box's left edge
        // on: the title never leaves the graph box.
        const Point at{std::max(X - units.width(), box.left() + AXIS_TITLE_INSET), box.top() + 4};
        painter.blit(units, at);
        if (layout_report)
            layout_report->text("axis title", {at.x, at.y, units.width(), units.height()},
                                reported_graph_box_);
        top_limit = std::max(top_limit, box.top() + 4 + units.height() + 6);
    }
    // Labels go from the bottom up; one that the title pushes down onto the label below it is
    // left out rather than drawn over it.
    int lowest_free = box.bottom() + AXIS_LABEL_GAP;
    for (int i = 0; i <= n; ++i) {
        const double fraction = double(i) / n;
        const double value = low + span * fraction;
        if (!std::isfinite(value))
            continue;
        const double y = plot.bottom() - fraction * plot.h;
        const Image& label = axis_label_texts_[std::size_t(i)].get(
            *graph_text_font, _format_flux_number(value), AXIS_LABEL_COLOR);
        int label_top = round_to_int(y) - label.height() / 2;
        if (label_top < top_limit)
            label_top = top_limit;
        if (label_top + label.height() > box.bottom() - 2)
            label_top = box.bottom() - 2 - label.height();
        if (label_top + label.height() + AXIS_LABEL_GAP > lowest_free)
            continue;
        lowest_free = label_top;
        const int label_left = X - label.width();
        IntRect backing{label_left - 5, label_top - 2, label.width() + 10, label.height() + 4};
        if (backing.left() < box.left() + 2)
            backing.x = box.left() + 2;
        painter.fill_rect(backing, AXIS_LABEL_BACKING);
        painter.blit(label, {label_left, label_top});
        if (layout_report)
            layout_report->text("axis label " + std::to_string(i),
                                {label_left, label_top, label.width(), label.height()},
                                reported_graph_box_);
    }
}

std::string DemoScreen::_format_flux_number(double value) {
    return format_flux_number(value);
}

std::string DemoScreen::_fill_heat_template(const std::string& pattern,
                                            const std::map<std::string, double>& values) {
    return fill_heat_template(pattern, values);
}

}  // namespace kelvarium
