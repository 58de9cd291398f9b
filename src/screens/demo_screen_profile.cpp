// The profile button and the words of the profile overlay: the numbers of its scales beside the
// marks the view drew, and the note that shows while its window is still filling.
#include <algorithm>
#include <string>

#include "platform/numbers.h"
#include "platform/painter.h"
#include "screens/demo_screen.h"
#include "shell/language.h"
#include "ui/layout_report.h"
#include "view/axis_ticks.h"

namespace kelvarium {

namespace {

constexpr Color PROFILE_LABEL_BACKING{255, 255, 255, 210};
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
            const Image& label = profile_labels_[used++].get(font, text, color, PROFILE_LABEL_BACKING,
                                                             pad, std::max(2, u / 3));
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
    label_scale(overlay.temperature, "K", PROFILE_TEMPERATURE_COLOR, "temperature mark");
    if (overlay.density)
        label_scale(overlay.density_scale, texts.concentration_unit, PROFILE_DENSITY_COLOR,
                    "density mark");

    if (!overlay.collecting)
        return;
    // No line yet: say why, in the middle of the box.
    const Font& message_font = *graph_text_font;
    const Image& text =
        profile_message_.get(message_font, texts.profile_collecting, {255, 255, 255});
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

}  // namespace kelvarium
