// The profile button and the words of the profile overlay: the numbers of its scales beside the
// marks the view drew, and the note that shows while its window is still filling.
#include <algorithm>
#include <cmath>
#include <string>

#include "platform/numbers.h"
#include "platform/painter.h"
#include "screens/demo_screen.h"
#include "shell/language.h"
#include "ui/layout_report.h"
#include "view/axis_ticks.h"

namespace kelvarium {

namespace {

// Opaque: a number over moving disks must read as a number.
constexpr Color PROFILE_LABEL_BACKING{255, 255, 255, 255};
constexpr Color MESSAGE_FILL{38, 44, 60, 220};

}  // namespace

void DemoScreen::cycle_profile() {
    switch (profile_mode) {
        case ProfileMode::off:
            profile_mode = ProfileMode::temperature;
            break;
        case ProfileMode::temperature:
            profile_mode = ProfileMode::temperature_and_density;
            break;
        case ProfileMode::temperature_and_density:
            profile_mode = ProfileMode::off;
            break;
    }
    if (demo)
        demo->set_profile_mode(profile_mode);
    _update_toggle_labels();
}

void DemoScreen::_draw_profile_labels(Painter& painter) {
    if (!demo)
        return;
    const ProfileOverlay& overlay = demo->profile_overlay();
    if (!overlay.shown)
        return;
    const Font& font = *axis_label_font;
    const int px = font.pixel_size();
    const int u = _grid_unit();
    const char mark = lang.lang() == "rus" ? ',' : '.';
    const int area = reported_box_;

    // Each number beside its tick, on a light backing so that it reads over the disks; the top
    // number carries the unit.
    std::size_t used = 0;
    const auto label_scale = [&](const ProfileScale& scale, const std::string& unit, Color color,
                                 const std::string& name) {
        const std::size_t n = std::min(scale.ticks.values.size(), scale.tick_rows.size());
        for (std::size_t i = 0; i < n; ++i) {
            std::string text = tick_label(scale.ticks.values[i], scale.ticks.decimals, mark);
            if (i + 1 == n)
                text += " " + unit;
            if (profile_labels_.size() <= used)
                profile_labels_.resize(used + 1);
            const int pad = u / 4;
            const Image& label = profile_labels_[used++].get(
                font, text, color, PROFILE_LABEL_BACKING, pad, std::max(2, u / 3));
            const int text_width = label.width() - 2 * pad;
            const int gap = scale.tick_length + u / 2;
            const int x =
                scale.tick_side < 0 ? scale.column - gap - text_width : scale.column + 1 + gap;
            const int y = scale.tick_rows[i] - label.height() / 2;
            painter.blit(label, {x - pad, y});
            if (layout_report)
                layout_report->caption(name + " " + std::to_string(i),
                                       {x, y, text_width, label.height()}, area, px);
        }
    };
    const bool rus = lang.lang() == "rus";
    label_scale(overlay.temperature, rus ? "К" : "K", PROFILE_TEMPERATURE_COLOR,
                "temperature mark");
    if (overlay.density)
        label_scale(overlay.density_scale, texts.concentration_unit, PROFILE_DENSITY_COLOR,
                    "density mark");

    _draw_profile_legend(painter, overlay);

    if (!overlay.collecting)
        return;
    // No line yet: say why, in the middle of the box, with how much of the first time unit is in.
    const Font& message_font = *graph_text_font;
    const double collected = std::clamp(demo->profile().collected(), 0.0, PROFILE_MIN_COLLECTED);
    const std::string progress = tick_label(std::floor(collected * 10.0) / 10.0, 1, mark) + " / " +
                                 tick_label(PROFILE_MIN_COLLECTED, 0, mark);
    const Image& text = profile_message_.get(
        message_font, texts.profile_collecting + "  " + progress, {255, 255, 255});
    const IntRect pill{sim_rect.center_x() - text.width() / 2 - 2 * u,
                       sim_rect.center_y() - text.height() / 2 - u / 2, text.width() + 4 * u,
                       text.height() + u};
    painter.fill_rounded_rect(pill, MESSAGE_FILL, pill.h / 2);
    painter.blit(text, {pill.x + 2 * u, pill.y + u / 2});
    if (layout_report) {
        const int id = layout_report->area("profile message", pill, area);
        layout_report->text("text", {pill.x + 2 * u, pill.y + u / 2, text.width(), text.height()},
                            id, message_font.pixel_size());
    }
}

void DemoScreen::_draw_profile_legend(Painter& painter, const ProfileOverlay& overlay) {
    // What each line is: a short stroke in its colour and its quantity, at the top of the box,
    // on an opaque backing.
    const Font& font = *axis_label_font;
    const int u = _grid_unit();
    const int stroke = std::max(12, 2 * u);
    const int line_width = std::max(2, scaled_px(3, layout_scale));
    const Image& t_text =
        legend_profile_texts_[0].get(font, texts.legend_temperature, PROFILE_TEMPERATURE_COLOR);
    const Image* n_text = overlay.density ? &legend_profile_texts_[1].get(
                                                font, texts.legend_density, PROFILE_DENSITY_COLOR)
                                          : nullptr;
    const int pad = std::max(4, u / 2);
    int width = pad + stroke + u / 2 + t_text.width() + pad;
    if (n_text)
        width += 2 * u + stroke + u / 2 + n_text->width();
    const int height = std::max(t_text.height(), line_width) + pad;
    // In the right half, clear of the midplane and of the pause note in the left half.
    const IntRect backing{sim_rect.left() + 3 * sim_rect.w / 4 - width / 2, sim_rect.top() + u,
                          width, height};
    painter.fill_rounded_rect(backing, {255, 255, 255, 255}, 4);
    painter.draw_rounded_rect(backing, border_color, 4, 1);
    int x = backing.left() + pad;
    const double mid = backing.top() + backing.h / 2.0;
    const auto item = [&](const Image& text, Color color, const std::string& name) {
        painter.draw_line({double(x), mid}, {double(x + stroke), mid}, color, line_width);
        x += stroke + u / 2;
        const Point at{x, backing.top() + (backing.h - text.height()) / 2};
        painter.blit(text, at);
        if (layout_report)
            layout_report->caption(name, {at.x, at.y, text.width(), text.height()},
                                   reported_legend_, font.pixel_size());
        x += text.width() + 2 * u;
    };
    if (layout_report)
        reported_legend_ = layout_report->area("profile legend", backing, reported_box_);
    item(t_text, PROFILE_TEMPERATURE_COLOR, "temperature");
    if (n_text)
        item(*n_text, PROFILE_DENSITY_COLOR, "density");
}

}  // namespace kelvarium
