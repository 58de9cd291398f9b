// The demo screen's heat panel: its title, the three controls of the graph (the view since the
// last reset, the min/max lines, saving the data), the heat read-out with the box's size beside
// it, and the graph box with the plot, its axis numbers and titles. Either view of the graph is
// drawn by the simulation view; this file lays it out and labels it.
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

constexpr Color SAVE_MESSAGE_COLOR{30, 110, 60};
constexpr Color SAVE_ERROR_COLOR{180, 40, 40};
constexpr Color MESSAGE_BACKING{255, 255, 255, 235};
constexpr Color HIGHLIGHT_LABEL_COLOR{150, 60, 60};

}  // namespace

// The width is formatted with two decimals, and the decimal mark is switched for Russian. For
// example, a width of 2.5 gives "2.50", or "2,50" in Russian, in place of {width}. Without a view
// the text is empty.
std::string DemoScreen::_box_size_text() const {
    if (!demo)
        return {};
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%.2f", demo->simulation.get_box_width());
    const std::string width = with_decimal_mark(buffer, lang.lang() == "rus" ? ',' : '.');
    return replace_all(texts.box_size, "{width}", width);
}

// The height is the larger of the text plus max(4, u) and scaled_px(34, s). The indicator adds its
// circle (2r) and a gap of max(6, u). For example, with u = 4, a 100×20 text and a minimum height
// of 34: r = max(6, trunc(6.12)) = 6, so the width is 100 + 16 + 18 = 134.
Size DemoScreen::_pill_size(const Image& text, bool indicator) const {
    const double s = layout_scale;
    const int u = _grid_unit();
    const int x_pad = std::max(8, 2 * u);
    const int height = std::max(text.height() + std::max(4, u), scaled_px(34, s));
    const int r = std::max(6, trunc_int(0.18 * height));
    const int indicator_width = indicator ? 2 * r + std::max(6, u) : 0;
    return {text.width() + 2 * x_pad + indicator_width, height};
}

void DemoScreen::_draw_pill(Painter& painter, const std::string& name, const IntRect& pill,
                            const Image& text, bool on, bool indicator) {
    const double s = layout_scale;
    const int u = _grid_unit();
    const ToggleLook& look = on ? TOGGLE_ON : TOGGLE_OFF;
    const int x_pad = std::max(8, 2 * u);
    // x_pad and r repeat the formulas in _pill_size, computed from the pill's own height, so the
    // text lands where the size was reserved for it.
    const int r = std::max(6, trunc_int(0.18 * pill.h));
    const int radius = pill.h / 2;
    const int shadow = std::max(2, scaled_px(3, s));
    // The shadow is painted first, offset down and to the right, so the fill and outline cover all
    // of it except that offset edge.
    painter.fill_rounded_rect(pill.moved(shadow, shadow), TOGGLE_SHADOW, radius);
    painter.fill_rounded_rect(pill, look.fill, radius);
    painter.draw_rounded_rect(pill, look.outline, radius, 2);
    int text_x = pill.left() + x_pad;
    if (indicator) {
        const PointF centre{double(pill.left() + x_pad + r), pill.top() + pill.h / 2.0};
        painter.fill_circle(centre, r + std::max(2, scaled_px(3, s)), look.ring);
        painter.fill_circle(centre, r, look.centre);
        // With an indicator, the text starts after the ring's circle and gap. Without one, it is
        // centred in the pill.
        text_x = trunc_int(centre.x) + r + std::max(6, u);
    } else {
        text_x = pill.left() + (pill.w - text.width()) / 2;
    }
    {
        // clamp_size can make a pill narrower than its text, so the text is clipped to the pill.
        Painter::ClipSaver clip(painter, pill);
        painter.blit(text, {text_x, pill.top() + (pill.h - text.height()) / 2});
    }
    if (layout_report) {
        // The pill is reported under the flux panel, and its label's width is cut at the pill's
        // right edge.
        const int id = layout_report->control(name, pill, reported_flux_panel_);
        layout_report->text("label",
                            {text_x, pill.top() + (pill.h - text.height()) / 2,
                             std::min(text.width(), pill.right() - text_x), text.height()},
                            id, graph_text_font->pixel_size());
    }
}

void DemoScreen::_draw_flux_panel(Painter& painter) {
    const double s = layout_scale;
    const IntRect& panel = right_panel_rect;
    const int u = _grid_unit();
    const int p = 2 * u;
    // The hit rectangles are cleared each frame and set again only for what is drawn. After an
    // early return, the graph rectangle stays empty.
    _last_flux_graph_rect.reset();
    _flux_border_toggle_rect.reset();
    _since_reset_toggle_rect.reset();
    _save_data_rect.reset();
    draw_panel_background(painter, panel);

    const Image& title = charts_title_.get(*panel_title_font, texts.panel_charts, TITLE_COLOR);
    const Point title_at{panel.left() + p, panel.top() + p};
    painter.blit(title, title_at);
    // Stays -1 when there is no layout report.
    reported_flux_panel_ = -1;
    if (layout_report) {
        reported_flux_panel_ = layout_report->area("flux panel", panel);
        layout_report->outline(reported_flux_panel_, panel_corner_radius(app.window_size),
                               PANEL_OUTLINE_PX);
        layout_report->text("title", {title_at.x, title_at.y, title.width(), title.height()},
                            reported_flux_panel_, panel_title_font->pixel_size());
    }

    // The controls: the min/max toggle beside the title when there is room, the since-reset
    // toggle beside the heat read-out, the save control beside the box's size; each goes on a
    // line of its own, right-aligned, where its neighbour leaves too little room.
    const bool rus = lang.lang() == "rus";
    // The on/off words are built in for both languages and are not read from the language file.
    const auto state_word = [&](bool on) {
        return std::string(rus ? (on ? "Вкл." : "Выкл.") : (on ? "On" : "Off"));
    };
    std::string border_label = trim(texts.graph_border_toggle);
    if (border_label.empty())
        border_label = rus ? "Границы графика" : "Graph borders";
    const Image& border_text =
        toggle_text_.get(*graph_text_font, border_label + ": " + state_word(_flux_border_enabled),
                         (_flux_border_enabled ? TOGGLE_ON : TOGGLE_OFF).text);
    const Image& since_text = since_reset_text_.get(
        *graph_text_font, trim(texts.since_reset_toggle) + ": " + state_word(_since_reset_view),
        (_since_reset_view ? TOGGLE_ON : TOGGLE_OFF).text);
    const Image& save_text = save_text_.get(*graph_text_font, texts.save_data, TOGGLE_OFF.text);

    // A control is never wider than the panel's inner width, and never narrower than 100 even on a
    // tiny panel.
    const int max_width = std::max(100, panel.w - 2 * p);
    const auto clamp_size = [&](Size size) {
        return Size{std::min(size.width, max_width), size.height};
    };
    const int gap = std::max(12, 2 * u);
    int y = title_at.y;
    // One line: `left_width` wide text at the left (its top returned), a control at the right.
    const auto place_line = [&](int left_width, int left_height, Size control,
                                IntRect& control_rect) {
        const int right_left = panel.right() - p - control.width;
        const int line_height = std::max(left_height, control.height);
        if (panel.left() + p + left_width + gap <= right_left) {
            control_rect = {right_left, y + (line_height - control.height) / 2, control.width,
                            control.height};
            const int text_top = y + (line_height - left_height) / 2;
            y += line_height + u;
            return text_top;
        }
        const int text_top = y;
        y += left_height + u;
        control_rect = {std::max(right_left, panel.left() + p), y, control.width, control.height};
        y += control.height + u;
        return text_top;
    };

    IntRect border_rect, since_rect, save_rect;
    // The title was already blitted at title_at. Only the advance of y and the border control's
    // place are used here.
    place_line(title.width(), title.height(), clamp_size(_pill_size(border_text, true)),
               border_rect);

    std::optional<std::string> heat_line;
    if (demo) {
        double scale = demo->flux_display_scale;
        // A non-finite or non-positive display scale falls back to 1.
        if (!(std::isfinite(scale) && scale > 0.0))
            scale = 1.0;
        const Simulation& gas = demo->simulation;
        heat_line = fill_heat_template(texts.flux_counts_label,
                                       {{"cumulative", gas.get_cumulative_midplane_heat() * scale},
                                        {"step", gas.get_last_midplane_heat_transfer() * scale},
                                        {"flux", gas.get_last_midplane_flux() * scale},
                                        {"flux_raw", gas.get_last_midplane_flux_raw() * scale}},
                                       rus ? ',' : '.');
    }
    const Image* line_image =
        heat_line ? &heat_line_.get(*graph_text_font, *heat_line, HEAT_LINE_COLOR) : nullptr;
    // Without a view there is no heat line, but a line of the font's height is still reserved, so
    // the since-reset toggle keeps its row.
    const int line_top =
        place_line(line_image ? line_image->width() : 0,
                   line_image ? line_image->height() : graph_text_font->line_height(),
                   clamp_size(_pill_size(since_text, true)), since_rect);
    const Image* box_image =
        demo ? &box_size_text_.get(*graph_text_font, _box_size_text(), HEAT_LINE_COLOR) : nullptr;
    const int box_top =
        place_line(box_image ? box_image->width() : 0, box_image ? box_image->height() : 0,
                   clamp_size(_pill_size(save_text, false)), save_rect);

    // The pills are painted only after all three lines are placed. Their rectangles are kept for
    // hit testing.
    _draw_pill(painter, "graph-border toggle", border_rect, border_text, _flux_border_enabled,
               true);
    _flux_border_toggle_rect = border_rect;
    _draw_pill(painter, "since-reset toggle", since_rect, since_text, _since_reset_view, true);
    _since_reset_toggle_rect = since_rect;
    _draw_pill(painter, "save control", save_rect, save_text, false, false);
    _save_data_rect = save_rect;
    if (line_image) {
        painter.blit(*line_image, {panel.left() + p, line_top});
        if (layout_report)
            layout_report->text(
                "heat line",
                {panel.left() + p, line_top, line_image->width(), line_image->height()},
                reported_flux_panel_, graph_text_font->pixel_size());
    }
    if (box_image) {
        painter.blit(*box_image, {panel.left() + p, box_top});
        if (layout_report)
            layout_report->text(
                "box size", {panel.left() + p, box_top, box_image->width(), box_image->height()},
                reported_flux_panel_, graph_text_font->pixel_size());
    }

    // The graph box, and inside it the plot with the value labels in a gutter on its left, the
    // heat title above them, the time labels below the plot and the time title under those.
    const int bottom = panel.bottom() - p;
    // The graph box needs more than 20 px of height. Otherwise it, the placeholder and the save
    // message are all skipped.
    if (bottom <= y + 20)
        return;
    const IntRect box{panel.left() + p, y, panel.w - 2 * p, bottom - y};
    fill_rounded_opaque(painter, box, GRAPH_BOX_FILL, std::max(6, scaled_px(18, s)));
    painter.draw_rounded_rect(box, border_color, std::max(6, scaled_px(18, s)), 1);
    _last_flux_graph_rect = box;
    if (layout_report)
        reported_graph_box_ = layout_report->area("graph box", box, reported_flux_panel_);

    const Font& axis_font = *axis_label_font;
    const int label_height = axis_font.line_height();
    // The gutter holds the widest label a range of this graph may show.
    const int gutter = axis_font.text_width("\u2212000,00") + u;
    const int title_row = box.top() + u;
    // The top of the plot leaves room for the heat title row and half a label, so the top value
    // label is not cut off.
    IntRect plot{box.left() + u + gutter, title_row + label_height + u + label_height / 2, 0, 0};
    plot.w = box.right() - 2 * u - plot.x;
    // Below the plot: half a label of the lowest value, the time labels, the time title.
    plot.h = box.bottom() - u / 2 - (label_height / 2 + u / 4 + 2 * label_height) - plot.y;

    if (demo)
        demo->line_scale = std::max(1.0, s);
    std::optional<FluxLimits> range;
    const bool since_reset = _since_reset_view;
    // Drawing needs at least two buckets (since-reset view) or two samples (live view), and a plot
    // larger than 1 px each way.
    const bool drawable = demo && plot.w > 1 && plot.h > 1 &&
                          (since_reset ? demo->heat_history.buckets().size() >= 2
                                       : demo->midplane_flux_samples.size() >= 2);
    if (drawable) {
        // As many grid lines as labels fit one above the other.
        const int fitting = std::max(1, plot.h / std::max(1, label_height * 3 / 2));
        const int configured = demo->flux_grid_lines;
        demo->flux_grid_lines = std::min(configured, fitting);
        if (since_reset) {
            const int label_room = axis_font.text_width("0000") + 2 * u;
            // For example, a 400 px plot with 40 px of room per label would fit 10 labels, which
            // is capped to 8. The count never goes below 2.
            const int max_labels = std::clamp(plot.w / std::max(1, label_room), 2, 8);
            range = demo->draw_heat_since_reset(screen, plot, primary_color, _flux_border_enabled,
                                                max_labels);
        } else {
            std::span<const FluxSample> samples = demo->midplane_flux_samples;
            // Only the newest graph_max_samples samples are plotted.
            if (samples.size() > graph_max_samples)
                samples = samples.last(graph_max_samples);
            range = demo->draw_midplane_flux_graph(screen, plot, samples, primary_color,
                                                   Color{0, 0, 0, 0}, "cumulative",
                                                   _flux_border_enabled);
        }
        demo->flux_grid_lines = configured;
    }
    // The placeholder appears both when the graph could not be drawn and when drawing returned no
    // range.
    if (!range) {
        const Image& placeholder =
            placeholder_text_.get(*placeholder_font, texts.charts_placeholder, PLACEHOLDER_COLOR);
        const IntRect at{box.x + (box.w - placeholder.width()) / 2,
                         box.y + (box.h - placeholder.height()) / 2, placeholder.width(),
                         placeholder.height()};
        painter.blit(placeholder, {at.x, at.y});
        if (layout_report)
            layout_report->text("placeholder", at, reported_graph_box_,
                                placeholder_font->pixel_size());
    }
    if (range)
        _draw_flux_axis_labels(painter, plot, box, *range);
    // Drawn last, so the message lies over the plot.
    _draw_save_message(painter, box);
}

void DemoScreen::_draw_flux_axis_labels(Painter& painter, const IntRect& plot, const IntRect& box,
                                        FluxLimits range) {
    const double low = range.first;
    const double high = range.second;
    const double span = high - low;
    // Without a view, with a non-finite or non-positive span, or with no plot height, no labels
    // are drawn at all.
    if (!demo || !(std::isfinite(span) && span > 0.0) || plot.h <= 0)
        return;
    const Font& font = *axis_label_font;
    const int px = font.pixel_size();
    const int u = _grid_unit();
    const char mark = lang.lang() == "rus" ? ',' : '.';
    const AxisTicks& ticks = demo->flux_axis_ticks;

    // The heat title above the value labels, at the top of the box.
    const Image& units = units_text_.get(font, texts.flux_axis_units, AXIS_LABEL_COLOR);
    const Point units_at{box.left() + u, box.top() + u};
    painter.blit(units, units_at);
    // The time title under the time labels, at the right.
    const Image& time_units = time_units_text_.get(font, texts.time_axis_units, AXIS_LABEL_COLOR);
    // The time labels start below the plot at the distance reserved for them in _draw_flux_panel.
    const int label_top = plot.bottom() + font.line_height() / 2 + u / 4;
    const Point time_units_at{plot.right() - time_units.width(), label_top + font.line_height()};
    painter.blit(time_units, time_units_at);
    if (layout_report) {
        layout_report->caption("axis title",
                               {units_at.x, units_at.y, units.width(), units.height()},
                               reported_graph_box_, px);
        layout_report->caption(
            "time axis title",
            {time_units_at.x, time_units_at.y, time_units.width(), time_units.height()},
            reported_graph_box_, px);
    }

    // The value labels, right-aligned in the gutter, each on its grid line.
    if (axis_label_texts_.size() < ticks.values.size())
        axis_label_texts_.resize(ticks.values.size());
    // Maps a value to a pixel row: low goes to the plot's bottom and high to its top. For example,
    // with low 0, high 10 and a height of 200, a value of 5 lands at top + 100.
    const auto row_of = [&](double value) {
        return plot.top() + round_to_int(plot.h - (value - low) / span * plot.h);
    };
    for (std::size_t i = 0; i < ticks.values.size(); ++i) {
        const double value = ticks.values[i];
        const Image& label = axis_label_texts_[i].get(font, tick_label(value, ticks.decimals, mark),
                                                      AXIS_LABEL_COLOR);
        const int y = row_of(value);
        const Point at{plot.left() - u / 2 - label.width(), y - label.height() / 2};
        painter.blit(label, at);
        if (layout_report) {
            layout_report->caption("axis label " + std::to_string(i),
                                   {at.x, at.y, label.width(), label.height()}, reported_graph_box_,
                                   px);
            layout_report->line("grid line " + std::to_string(i), {plot.left(), y, plot.w, 1},
                                reported_graph_box_);
        }
    }

    // The min/max lines' values, at the plot's right end: the highest above its line, the
    // lowest below its own.
    if (_flux_border_enabled) {
        // Callouts on opaque backings over the plot: they hide the grid lines they stand on.
        if (layout_report)
            layout_report->set_layer(1);
        const auto [data_min, data_max] = demo->graph_data_range;
        const int y_max = row_of(data_max);
        const int y_min = row_of(data_min);
        const std::string max_text = texts.graph_max + " " + tick_label(data_max, 2, mark);
        const std::string min_text = texts.graph_min + " " + tick_label(data_min, 2, mark);
        const int pad = std::max(2, u / 2);
        const Image& max_label = highlight_labels_[0].get(font, max_text, HIGHLIGHT_LABEL_COLOR,
                                                          MESSAGE_BACKING, pad, 3.0);
        const Image& min_label = highlight_labels_[1].get(font, min_text, HIGHLIGHT_LABEL_COLOR,
                                                          MESSAGE_BACKING, pad, 3.0);
        const int x_max = plot.right() - max_label.width();
        // The max label sits just above its line and the min label 2 px below its own, both kept
        // inside the plot.
        int top_max = std::clamp(y_max - max_label.height() - 1, plot.top(),
                                 plot.bottom() - max_label.height());
        int top_min = std::clamp(y_min + 2, plot.top(), plot.bottom() - min_label.height());
        // When the extremes are equal, only the max label is drawn. Otherwise an overlapping min
        // label is pushed down below the max label, though not past the plot's bottom.
        const bool both = data_max != data_min;
        if (both && top_min < top_max + max_label.height())
            top_min = std::min(plot.bottom() - min_label.height(), top_max + max_label.height());
        painter.blit(max_label, {x_max, top_max});
        if (layout_report)
            layout_report->caption("max value",
                                   {x_max, top_max, max_label.width(), max_label.height()},
                                   reported_graph_box_, px);
        if (both) {
            const int x_min = plot.right() - min_label.width();
            painter.blit(min_label, {x_min, top_min});
            if (layout_report)
                layout_report->caption("min value",
                                       {x_min, top_min, min_label.width(), min_label.height()},
                                       reported_graph_box_, px);
        }
        if (layout_report)
            layout_report->set_layer(0);
    }

    // The time labels under the plot, each whole and never left of the plot, so that none meets
    // the lowest value label.
    const double time_span = demo->flux_graph_time_span;
    // A non-finite or non-positive time span leaves the time axis unlabelled.
    if (!(std::isfinite(time_span) && time_span > 0.0))
        return;
    std::vector<std::pair<double, std::string>> labels;
    // The since-reset view places the axis's own times from the left. The live view counts back
    // from the right edge ("now") in nice_step steps and labels them with negative times.
    if (_since_reset_view) {
        const TimeAxis& axis = demo->graph_time_axis;
        for (double t : axis.values)
            labels.emplace_back(t / time_span, tick_label(t, 0, mark));
    } else {
        const int sample_width = font.text_width("\u221200") + 2 * u;
        const double step = nice_step(time_span, std::max(1, plot.w / std::max(1, sample_width)));
        const int decimals = axis_ticks(0.0, step, 1, step).decimals;
        // The 1e-9 slack keeps the last step at exactly time_span despite the rounding that builds
        // up in the sum.
        for (double t = 0.0; t <= time_span + 1e-9; t += step)
            labels.emplace_back(1.0 - t / time_span,
                                t == 0.0 ? texts.time_now : tick_label(-t, decimals, mark));
    }
    // Placed in the order listed: from now leftwards, or from zero rightwards.
    if (time_label_texts_.size() < labels.size())
        time_label_texts_.resize(labels.size());
    std::vector<IntRect> placed;
    for (std::size_t k = 0; k < labels.size(); ++k) {
        const auto& [fraction, text] = labels[k];
        const Image& label = time_label_texts_[k].get(font, text, AXIS_LABEL_COLOR);
        const int x = plot.left() + round_to_int(fraction * plot.w);
        // The label is centred on its position but moved inside the plot. One wider than the plot
        // still overruns it, and is skipped below.
        const int left =
            std::max(plot.left(), std::min(x - label.width() / 2, plot.right() - label.width()));
        if (left + label.width() > plot.right())
            continue;
        // A label that overlaps, or comes within u of, an already placed label is dropped. Labels
        // earlier in the list win, so in the live view "now" always stays.
        const bool crowded = std::any_of(placed.begin(), placed.end(), [&](const IntRect& other) {
            return left < other.right() + u && other.left() < left + label.width() + u;
        });
        if (crowded)
            continue;
        painter.blit(label, {left, label_top});
        placed.push_back({left, label_top, label.width(), label.height()});
        if (layout_report)
            layout_report->caption("time label " + std::to_string(k),
                                   {left, label_top, label.width(), label.height()},
                                   reported_graph_box_, px);
    }
}

void DemoScreen::_draw_save_message(Painter& painter, const IntRect& box) {
    // The message shows only until its deadline. An empty message is never drawn.
    if (save_message_.empty() || SDL_GetTicks64() > save_message_until_)
        return;
    const Font& font = *axis_label_font;
    const int u = _grid_unit();
    const int pad = std::max(3, u / 2);
    const Image& message = save_message_text_.get(
        font, save_message_, save_message_failed_ ? SAVE_ERROR_COLOR : SAVE_MESSAGE_COLOR,
        MESSAGE_BACKING, pad, 4.0);
    const int x = box.left() + u;
    const int y = box.bottom() - u / 2 - message.height();
    // The clip is inset 2 px, so the message cannot cover the graph box's border.
    Painter::ClipSaver clip(painter, box.inflated(-2, -2));
    painter.blit(message, {x, y});
    if (layout_report)
        layout_report->caption(
            "save message",
            {x, y, std::min(message.width(), box.right() - 2 - x), message.height()},
            reported_graph_box_, font.pixel_size());
}

}  // namespace kelvarium
