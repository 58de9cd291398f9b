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
#include "screens/demo_screen_look.h"
#include "screens/demo_screen_text.h"
#include "screens/screen_support.h"
#include "shell/language.h"
#include "ui/ui_base.h"
#include "view/axis_ticks.h"

namespace kelvarium {

namespace {

constexpr Color LEFT_ACCENT{220, 70, 40};
constexpr Color RIGHT_ACCENT{60, 130, 255};
constexpr Color VALUE_COLOR{24, 27, 39};
constexpr int MIN_VALUE_FONT = 14;
constexpr int BADGE_SIDE_MARGIN = 10;
constexpr int BADGE_VALUE_MARGIN = 12;

}  // namespace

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

namespace {
// The view paints its box and an opaque frame this wide around it every frame.
constexpr int VIEW_FRAME_PX = 50;
constexpr int BASE_PANEL_RADIUS = 20;
}  // namespace

// Panels share one look: a soft shadow, the body, a thin outline. The opaque body hides the
// shadow except along its right and bottom edges (corners included), so only those strips are
// blended: the same pixels for a fraction of the work.
int panel_corner_radius(Size window) {
    // At the reference size the panels' corners and shadow are the fixed ones; a larger window
    // grows them with everything else.
    return static_cast<int>(BASE_PANEL_RADIUS * std::max(1.0, calc_scale(window)));
}

void draw_panel_background(Painter& painter, const IntRect& panel) {
    const double k = std::max(1.0, calc_scale(painter.target_size()));
    const int radius = panel_corner_radius(painter.target_size());
    const IntRect shadow = panel.moved(static_cast<int>(12 * k), static_cast<int>(16 * k));
    const IntRect strips[] = {
        {panel.right() - radius, shadow.top(), shadow.right() - panel.right() + radius, shadow.h},
        {shadow.left(), panel.bottom() - radius, panel.right() - radius - shadow.left(),
         shadow.bottom() - panel.bottom() + radius}};
    for (const IntRect& strip : strips) {
        Painter::ClipSaver clip(painter, strip);
        painter.fill_rounded_rect(shadow, DemoScreen::shadow_color, radius + 2);
    }
    fill_rounded_opaque(painter, panel, DemoScreen::panel_color, radius);
    painter.draw_rounded_rect(panel, DemoScreen::border_color, radius, PANEL_OUTLINE_PX);
}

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

const Image& BackedText::get(const Font& font, std::string_view text, Color color, Color backing,
                             int pad, double radius) {
    const Image& label = text_.get(font, text, color);
    if (image_.empty() || label.surface() != composed_from_ || !(backing == backing_) ||
        pad != pad_ || radius != radius_) {
        composed_from_ = label.surface();
        backing_ = backing;
        pad_ = pad;
        radius_ = radius;
        image_ = Image(label.width() + 2 * pad, label.height());
        Painter painter(image_);
        painter.fill_rounded_rect({0, 0, image_.width(), image_.height()}, backing, radius);
        painter.blit(label, {pad, 0});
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
    // Paused, the walls and the count wait for Play; the speed counts at once, since Step
    // advances by one frame at the current speed.
    if (!paused) {
        _apply_wall_temperature_sliders();
        _apply_particle_count_slider();
    }
    _apply_speed_slider();
    if (covered.empty() || box_shadow.intersected(covered) != box_shadow) {
        Painter painter(screen);
        painter.fill_rounded_rect(box_shadow, shadow_color, 24);
    }
    if (demo)
        demo->draw_check(demo_config);
    if (layout_report)
        reported_box_ = layout_report->area("simulation box", sim_rect);
    {
        Painter painter(screen);
        if (demo) {
            // The view hides what sticks out of its box under a plain frame; the background's
            // gradient goes back over that frame, so the window shows no band of another shade.
            const Image& background = background_.image();
            const IntRect window{0, 0, background.width(), background.height()};
            const int f = VIEW_FRAME_PX;
            const IntRect ring[] = {{sim_rect.x - f, sim_rect.y - f, sim_rect.w + 2 * f, f},
                                    {sim_rect.x - f, sim_rect.bottom(), sim_rect.w + 2 * f, f},
                                    {sim_rect.x - f, sim_rect.y, f, sim_rect.h},
                                    {sim_rect.right(), sim_rect.y, f, sim_rect.h}};
            for (const IntRect& part : ring) {
                const IntRect visible = part.intersected(window);
                if (!visible.empty())
                    painter.blit(background, {visible.x, visible.y}, visible);
            }
        }
        // The box's walls are square, and so is its outline.
        painter.draw_rect(sim_rect, border_color, std::max(2, scaled_px(2, layout_scale)));
        _draw_tour_control(painter);
        _draw_counters(painter);
        _draw_colour_legend(painter);
        _draw_trail_message(painter);
        _draw_pause_badge(painter);
        _draw_limit_message(painter);
        _draw_profile_labels(painter);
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
    const Image& left_text = counter_texts_[0].get(
        *counter_font, replace_all(texts.counter_left, "{count}", std::to_string(left)),
        LEFT_ACCENT);
    const Image& right_text = counter_texts_[1].get(
        *counter_font, replace_all(texts.counter_right, "{count}", std::to_string(right)),
        RIGHT_ACCENT);
    // In their own strip above the box, clear of its outline by half a grid unit.
    const int u = _grid_unit();
    const int top = std::max(0, sim_rect.top() - u / 2 - left_text.height());
    const Point left_at{sim_rect.left() + 2 * u, top};
    // The tour's control holds the strip's right end.
    const int right_end = _tour_rect ? _tour_rect->left() - 2 * u : sim_rect.right() - 2 * u;
    const Point right_at{right_end - right_text.width(), top};
    painter.blit(left_text, left_at);
    painter.blit(right_text, right_at);
    counter_reach_ = std::max(2 * u + left_text.width(), sim_rect.right() - right_at.x);
    if (layout_report) {
        const int px = counter_font->pixel_size();
        layout_report->text("left hit counter",
                            {left_at.x, left_at.y, left_text.width(), left_text.height()}, -1, px);
        layout_report->text("right hit counter",
                            {right_at.x, right_at.y, right_text.width(), right_text.height()}, -1,
                            px);
    }
}

void DemoScreen::_draw_colour_legend(Painter& painter) {
    if (!demo)
        return;
    // The view's own colour scale as a bar with its temperatures in kelvin, centred in the strip
    // above the box, between the hit counters.
    const Font& font = *axis_label_font;
    const int u = _grid_unit();
    const double low = demo->color_scale_min();
    const double high = demo->color_scale_max();
    const std::string kelvin = lang.lang() == "rus" ? " К" : " K";
    const Image& low_text = legend_texts_[0].get(font, tick_label(low, 0) + kelvin, UNIT_COLOR);
    const Image& high_text = legend_texts_[1].get(font, tick_label(high, 0) + kelvin, UNIT_COLOR);
    const int bar_width = scaled_px(200, layout_scale);
    const int bar_height = std::max(6, font.line_height() / 2);
    const int total = low_text.width() + u + bar_width + u + high_text.width();
    const int row_height = font.line_height();
    const int top = std::max(0, sim_rect.top() - u / 2 - row_height);
    const int left = sim_rect.center_x() - total / 2;
    // Kept clear of the counters; on a window too narrow for all three it is left out.
    const int counters = demo->has_tagged_particles() ? counter_reach_
                         : _tour_rect                 ? sim_rect.right() - _tour_rect->left()
                                                      : 0;
    if (left < sim_rect.left() + counters + u || left + total > sim_rect.right() - counters - u)
        return;
    const IntRect bar{left + low_text.width() + u, top + (row_height - bar_height) / 2, bar_width,
                      bar_height};
    if (legend_bar_.width() != bar.w || legend_bar_.height() != bar.h) {
        legend_bar_ = Image(bar.w, bar.h, true);
        for (int x = 0; x < bar.w; ++x) {
            const double t = low + (high - low) * (x + 0.5) / bar.w;
            const Color c = demo->temperature_color(t);
            Painter(legend_bar_).fill_rect({x, 0, 1, bar.h}, c);
        }
    }
    painter.blit(low_text, {left, top + (row_height - low_text.height()) / 2});
    painter.blit(legend_bar_, {bar.x, bar.y});
    painter.blit(high_text, {bar.right() + u, top + (row_height - high_text.height()) / 2});
    if (layout_report) {
        const int px = font.pixel_size();
        const int id = layout_report->area("colour legend", {left, top, total, row_height});
        layout_report->caption(
            "low mark",
            {left, top + (row_height - low_text.height()) / 2, low_text.width(), low_text.height()},
            id, px);
        layout_report->picture("colour bar", bar, id);
        layout_report->caption("high mark",
                               {bar.right() + u, top + (row_height - high_text.height()) / 2,
                                high_text.width(), high_text.height()},
                               id, px);
    }
}

void DemoScreen::_draw_trail_message(Painter& painter) {
    if (!demo || !trail_active || demo->has_tagged_particles())
        return;
    // Asked for a trail with nothing to follow: say what is missing, at the top of the box.
    const Font& font = *graph_text_font;
    const Image& text = trail_message_.get(font, texts.trail_needs_tagged, {255, 255, 255});
    const int u = _grid_unit();
    const IntRect pill{sim_rect.center_x() - text.width() / 2 - 2 * u, sim_rect.top() + 2 * u,
                       text.width() + 4 * u, text.height() + u};
    painter.fill_rounded_rect(pill, {38, 44, 60, 220}, pill.h / 2);
    painter.blit(text, {pill.x + 2 * u, pill.y + u / 2});
    if (layout_report) {
        const int id = layout_report->area("trail message", pill);
        layout_report->text("text", {pill.x + 2 * u, pill.y + u / 2, text.width(), text.height()},
                            id, font.pixel_size());
    }
}

void DemoScreen::_draw_tour_control(Painter& painter) {
    // A small pill at the right end of the strip above the box.
    const Font& font = *axis_label_font;
    const int u = _grid_unit();
    const Image& text = tour_text_.get(font, texts.tour, {35, 38, 46});
    const int pad = std::max(6, u);
    const int height = text.height() + std::max(2, u / 4);
    const int top = std::max(0, sim_rect.top() - u / 2 - height);
    const IntRect pill{sim_rect.right() - text.width() - 2 * pad, top, text.width() + 2 * pad,
                       height};
    painter.fill_rounded_rect(pill, {249, 250, 253}, pill.h / 2.0);
    painter.draw_rounded_rect(pill, {150, 158, 178}, pill.h / 2.0, 1.5);
    painter.blit(text, {pill.x + pad, pill.y + (pill.h - text.height()) / 2});
    _tour_rect = pill;
    if (layout_report) {
        const int id = layout_report->control("tour control", pill);
        layout_report->caption(
            "label",
            {pill.x + pad, pill.y + (pill.h - text.height()) / 2, text.width(), text.height()}, id,
            font.pixel_size());
    }
}

void DemoScreen::_draw_pause_badge(Painter& painter) {
    if (!demo || !paused)
        return;
    // A pause sign and the word at the top of the box's left half: the gas stands still on
    // purpose.
    const Font& font = *graph_text_font;
    const int u = _grid_unit();
    const Image& text = paused_text_.get(font, texts.paused, TITLE_COLOR);
    const int icon = text.height() * 2 / 3;
    const int pad = std::max(4, u);
    // The word ends where the round end begins, clear of the outline.
    const int end_pad = std::max(pad, (text.height() + pad + 1) / 2);
    const int badge_width = pad + icon + u + text.width() + end_pad;
    const IntRect badge{sim_rect.left() + sim_rect.w / 4 - badge_width / 2, sim_rect.top() + u,
                        badge_width, text.height() + pad};
    painter.fill_rounded_rect(badge, {255, 255, 255, 235}, badge.h / 2.0);
    painter.draw_rounded_rect(badge, TITLE_COLOR, badge.h / 2.0, 1.5);
    const int bar = std::max(2, icon / 3);
    const int icon_top = badge.top() + (badge.h - icon) / 2;
    painter.fill_rect({badge.left() + pad, icon_top, bar, icon}, TITLE_COLOR);
    painter.fill_rect({badge.left() + pad + icon - bar, icon_top, bar, icon}, TITLE_COLOR);
    const Point text_at{badge.left() + pad + icon + u, badge.top() + (badge.h - text.height()) / 2};
    painter.blit(text, text_at);
    if (layout_report) {
        const int id = layout_report->area("pause badge", badge, reported_box_);
        layout_report->outline(id, badge.h / 2, 2);
        layout_report->text("label", {text_at.x, text_at.y, text.width(), text.height()}, id,
                            font.pixel_size());
    }
}

void DemoScreen::_draw_limit_message(Painter& painter) {
    if (!demo || SDL_GetTicks64() > limit_message_until_)
        return;
    // "Add particles" met the limit: say so at the foot of the box, where the new particles
    // would have appeared, for a few seconds.
    const Font& font = *graph_text_font;
    const int u = _grid_unit();
    const std::string text =
        replace_all(texts.particle_limit, "{count}", std::to_string(MAX_TOTAL_PARTICLES));
    const Image& image = limit_message_.get(font, text, {255, 255, 255});
    const IntRect pill{sim_rect.center_x() - image.width() / 2 - 2 * u,
                       sim_rect.bottom() - 2 * u - image.height() - u, image.width() + 4 * u,
                       image.height() + u};
    painter.fill_rounded_rect(pill, {150, 40, 40, 230}, pill.h / 2);
    painter.blit(image, {pill.x + 2 * u, pill.y + u / 2});
    if (layout_report) {
        const int id = layout_report->area("limit message", pill, reported_box_);
        layout_report->text("text", {pill.x + 2 * u, pill.y + u / 2, image.width(), image.height()},
                            id, font.pixel_size());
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
    const int u = _grid_unit();
    const Point title_at{panel.left() + 2 * u, panel.top() + 2 * u};
    painter.blit(title, title_at);
    if (layout_report) {
        reported_panel_ = layout_report->area("parameters panel", panel);
        layout_report->outline(reported_panel_, panel_corner_radius(app.window_size),
                               PANEL_OUTLINE_PX);
        layout_report->text("title", {title_at.x, title_at.y, title.width(), title.height()},
                            reported_panel_, panel_title_font->pixel_size());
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
    const int top = title_at.y + std::max(0, (title_height - layout.total_height) / 2);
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
        // The corners round with the window, and the texts keep inside them.
        const int radius = std::max(8, scaled_px(16, layout_scale));
        painter.fill_rounded_rect(badge, _blend_with_white(accent, 0.78).with_alpha(245), radius);
        painter.draw_rounded_rect(badge, accent.with_alpha(255), radius, 2);

        const Image& side =
            side_label_texts_[i].get(*concentration_label_font, *sides[i], accent.with_alpha(255));

        char buffer[64];
        std::snprintf(buffer, sizeof buffer, "%.2f", values[i]);
        const std::string number = with_decimal_mark(buffer, lang.lang() == "rus" ? ',' : '.');
        // The texts start where the corners' arcs end, so that neither touches the outline.
        const int inset = std::max(radius, _grid_unit());
        const int usable = badge.w - 2 * inset;
        const Font& unit_font = *graph_text_font;
        const int unit_width = unit_font.text_width(texts.concentration_unit);
        const Font* value_font = &*concentration_value_font;
        const int min_value_font = std::max(MIN_VALUE_FONT, body_px(layout_scale));
        while (value_font->text_width(number) + 6 + unit_width > usable &&
               value_font->pixel_size() > min_value_font) {
            value_font = &bold_font(std::max(min_value_font, value_font->pixel_size() - 2));
        }
        const Image& value = concentration_value_texts_[i].get(*value_font, number, VALUE_COLOR);
        const Image& unit =
            concentration_unit_texts_[i].get(unit_font, texts.concentration_unit, UNIT_COLOR);
        // The side label 10 px below the badge's top and the value line 12 px above its bottom;
        // a badge too low for those margins shares its free height out in thirds, so that the
        // two never overlap.
        int side_margin = std::min(BADGE_SIDE_MARGIN, _grid_unit() / 2);
        int value_margin = std::min(BADGE_VALUE_MARGIN, _grid_unit() / 2);
        const int free_height = badge.h - side.height() - std::max(value.height(), unit.height());
        if (free_height < side_margin + value_margin) {
            side_margin = std::max(0, free_height / 3);
            value_margin = std::max(0, free_height / 3);
        }
        side_margin = std::max(side_margin, std::min(radius / 3, free_height / 3));
        painter.blit(side, {badge.left() + inset, badge.top() + side_margin});
        const int bottom = badge.bottom() - value_margin;
        const int unit_x = badge.right() - inset - unit.width();
        const Point value_at{unit_x - 6 - value.width(), bottom - value.height()};
        painter.blit(unit, {unit_x, bottom - unit.height()});
        painter.blit(value, value_at);
        if (layout_report) {
            const int id =
                layout_report->area(i == 0 ? "left badge" : "right badge", badge, reported_panel_);
            layout_report->outline(id, radius, 2);
            const int caption = concentration_label_font->pixel_size();
            layout_report->caption(
                "side",
                {badge.left() + inset, badge.top() + side_margin, side.width(), side.height()}, id,
                caption);
            layout_report->text("value", {value_at.x, value_at.y, value.width(), value.height()},
                                id, value_font->pixel_size());
            layout_report->caption("unit",
                                   {unit_x, bottom - unit.height(), unit.width(), unit.height()},
                                   id, unit_font.pixel_size());
        }
        x += layout.width + layout.gap;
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
