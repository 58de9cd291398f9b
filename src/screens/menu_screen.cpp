/*
 * Lays out, draws and runs the main menu, recomputing its whole geometry from the window size. The
 * constructor loads both logos and gives the tour a callback that reads the current control
 * rectangles, then calls _relayout. _relayout sizes the header and the button card, places the
 * logos and title lines through build_header, recreates the tour and language buttons, and
 * rebuilds the menu buttons from button_specs. It runs again whenever the language changes, which
 * replaces every button. _check_events sends each press to the first button under it, and
 * _update_screen paints the cards, then the buttons, then the tour over them.
 */
#include "screens/menu_screen.h"

#include <algorithm>
#include <cmath>

#include "app/app.h"
#include "platform/painter.h"
#include "screens/authors_screen.h"
#include "screens/demo_screen.h"
#include "screens/screen_support.h"
#include "screens/theory_screen.h"
#include "screens/tutorial_screen.h"
#include "shell/language.h"
#include "shell/paths.h"

namespace kelvarium {

namespace {

// The header card's shadow, fill, corner radius and outline; report_layout derives the reported
// corner radius from it as well.
const CardStyle HEADER_STYLE{.shadow_color = {15, 22, 58, 50},
                             .shadow_radius = 32,
                             .shadow_offset = {10, 12},
                             .fill = {255, 255, 255},
                             .radius = 30,
                             .outline = {215, 220, 235}};
// The button card shares CONTENT_CARD_STYLE, so its look follows the other content cards.
const CardStyle& CARD_STYLE = CONTENT_CARD_STYLE;

// Five buttons of at least 48 pixels with gaps of 12 and a padding of 20.
constexpr int MIN_CARD_HEIGHT = 5 * 48 + 4 * 12 + 2 * 20;
// Header lines are never rendered below this size, whatever width they must fit.
constexpr int MIN_FONT_SIZE = 18;

const std::vector<std::string> BUTTON_FONTS{"SF Pro Display", "Segoe UI", "Arial"};

Image load_logo(const std::string& file) {
    try {
        return Image::load(resource_file("_internal/images/" + file));
    } catch (const ImageError&) {
        return {};  // the header then shows no logo on that side
    }
}

}  // namespace

// The order here is the card's top-to-bottom order, and only the demo button takes the primary
// colours; each action is a member pointer invoked on this screen when its button is pressed.
const std::array<MenuScreen::ButtonSpec, 5> MenuScreen::button_specs = {{
    {"btn_demo", &MenuScreen::to_demo, true},
    {"btn_tutorial", &MenuScreen::to_tutorial, false},
    {"btn_theory", &MenuScreen::to_theory, false},
    {"btn_authors", &MenuScreen::to_authors, false},
    {"btn_exit", &MenuScreen::quite_demo, false},
}};

MenuScreen::MenuScreen(App& app_)
    : ResponsiveScreen(app_, app_),
      lang(&Language::instance()),
      left_logo_raw(load_logo("vorn_logo.jpg")),
      right_logo_raw(load_logo("ferun_logo.jpg")),
      onboarding(app_) {
    // The tour asks for the rectangles when it needs them, so it always sees the buttons of the
    // latest layout.
    onboarding.controls = [this] {
        std::vector<IntRect> rects;
        for (const Button& button : buttons)
            rects.push_back(button.rect);
        if (lang_button)
            rects.push_back(lang_button->rect);
        if (tour_button)
            rects.push_back(tour_button->rect);
        return rects;
    };
    // Builds every button before the first frame; lang_button is used without a check in
    // _check_events, _update_screen and report_layout.
    MenuScreen::_relayout(app.window_size);
}

void MenuScreen::on_language_change() {
    // The instance is read again and the layout redone, which recreates every label in the new
    // language; a running tour gets its steps and hint rebuilt too.
    lang = &Language::instance();
    _relayout(app.window_size);
    if (onboarding.active())
        onboarding.update_steps(_build_onboarding_steps(), _onboarding_hint());
}

// ---- Layout ----------------------------------------------------------------

void MenuScreen::_relayout(Size size) {
    // Windows below 900 x 650 are laid out as if they were that size, so the content can run past
    // a smaller window's edges.
    const int W = std::max(size.width, 900);
    const int H = std::max(size.height, 650);
    background.set({W, H}, {232, 239, 255}, {247, 248, 254});
    // Above the reference size the caps below grow with the window, like everything else.
    k_ = std::max(1.0, calc_scale(size));

    // At 1200 x 800: outer is 60, header_top is 32, the header height is clamped up to 200 because
    // 0.24 H is only 192, and the gap is 28.
    const int outer = std::max(36, W / 20);
    const int header_top = std::max(24, int(H * 0.04));
    int header_height = std::max(170, std::min(std::max(200, int(H * 0.24)), int(H * 0.35)));
    const int header_width = W - 2 * outer;
    int gap = std::max(28, int(H * 0.035));

    // At 1200 x 800 the card is 528 wide, and the buttons start from a height of 64 (0.08 H, as
    // K(78) is at least 78), gaps of 32 and padding of 52.
    const int card_width = std::max(420, std::min(int(W * 0.44), header_width));
    const int base_height = std::max(60, std::min(K(78), int(H * 0.08)));
    const int base_gap = std::max(18, base_height / 2);
    const int base_padding = std::max(28, card_width / 10);

    // A low window first gives up the header's extra height, then some of
    // the gap below it.
    const auto available_height = [&] { return H - outer - (header_top + header_height + gap); };
    // At 1600 x 650 available is 316, below 328, so the header gives up 12 pixels and drops to
    // 188; the header never goes below 170.
    int available = available_height();
    if (available < MIN_CARD_HEIGHT) {
        header_height -= std::min(MIN_CARD_HEIGHT - available, std::max(0, header_height - 170));
        available = available_height();
        if (available < MIN_CARD_HEIGHT) {
            // The gap never drops below 18; whatever space is still missing is taken from the
            // buttons below.
            const int reduce = std::min(gap - 18, MIN_CARD_HEIGHT - available);
            if (reduce > 0)
                gap -= reduce;
            available = available_height();
        }
    }
    header_rect = {outer, header_top, header_width, header_height};

    const int needed = 5 * base_height + 4 * base_gap + 2 * base_padding;
    // Scales the base sizes into the room, but never below 0.68: at 1200 x 800 the 552 pixels
    // needed against 480 available give 0.87, so buttons of 55, gaps of 27 and padding of 45.
    const double scale = needed > available && available > 0
                             ? std::max(0.68, std::min(1.0, double(available) / needed))
                             : 1.0;
    int height = std::max(48, int(base_height * scale));
    int between = std::max(12, int(base_gap * scale));
    int padding = std::max(20, int(base_padding * scale));

    const int card_top = header_rect.bottom() + gap;
    const int room = H - outer - card_top;
    // room is computed the same way as available; the second pass shrinks by up to 0.55 when the
    // floors of 48, 12 and 20 kept the first pass from fitting.
    int need = 5 * height + 4 * between + 2 * padding;
    if (room > 0 && need > room) {
        const double t = std::max(0.55, std::min(1.0, double(room) / need));
        height = std::max(48, int(height * t));
        between = std::max(12, int(between * t));
        padding = std::max(20, int(padding * t));
    }
    need = 5 * height + 4 * between + 2 * padding;
    // The scaling above rounds each length down on its own and may still leave the card a few
    // pixels too tall: the gaps and the padding give way, a pixel at a time, so that the last
    // button keeps its padding above the card's bottom edge.
    while (room > 0 && need > room && (between > 12 || padding > 20)) {
        if (between > 12)
            --between;
        else
            --padding;
        need = 5 * height + 4 * between + 2 * padding;
    }
    // A card shorter than its buttons keeps them where they are: the last
    // one may then reach past the card's bottom.
    card_rect = {(W - card_width) / 2, card_top, card_width,
                 room > 0 ? std::min(need, room) : need};
    button_height = height;
    button_gap = between;
    inner_padding = padding;

    // logo_size must be set first: the language button's square is derived from it, and
    // build_header places both logos with it.
    logo_size =
        std::max(90, std::min({K(170), header_width / 6, std::max(90, header_height - K(24))}));
    // With k_ at 1 in a 1200 x 800 window, the logo is 170 and the language button is 64 square,
    // inset 15 from the header's corner.
    const IntRect lang_rect = language_button_rect(outer);
    const int s = lang_rect.w;
    // The tour's button at the foot of the window's right side, beside the button card, where
    // the window always has room; the header keeps its own layout.
    const std::string tour_label =
        lang->text_or("btn_tour", lang->lang() == "rus" ? "Подсказки" : "Tour");
    const int tour_height = std::max(34, K(40));
    const int tour_font = std::max(body_px(calc_scale(size)), int(tour_height * 0.46));
    const ButtonOptions tour_options{.font = BUTTON_FONTS,
                                     .fontSize = tour_font,
                                     .bold = true,
                                     .button_color = {249, 250, 253},
                                     .text_color = text_color,
                                     .border_radius = tour_height / 2,
                                     .border_color = Color{212, 217, 230},
                                     .min_font_size = tour_font};
    const int tour_width = Button::min_width(tour_label, tour_height, tour_options) + K(12);
    // Right-aligned to the header's right edge at W - outer, and bottom-aligned with the button
    // card.
    const IntRect tour_rect{W - outer - tour_width, card_rect.bottom() - tour_height, tour_width,
                            tour_height};
    // The header needs only the language button's rectangle, to move the right logo clear of it,
    // so it is built before the button exists.
    build_header(lang_rect);
    tour_button.emplace(
        app, tour_label, Point{tour_rect.x, tour_rect.y}, Size{tour_rect.w, tour_rect.h},
        [this] { replay_tour(); }, tour_options);
    // The round button names the language it switches to: "EN" while Russian is shown, "RU"
    // otherwise.
    lang_button.emplace(
        app, lang->lang() == "rus" ? "EN" : "RU", Point{lang_rect.x, lang_rect.y}, Size{s, s},
        [this] { lang_change(); },
        ButtonOptions{.font = BUTTON_FONTS,
                      .fontSize = std::max(20, int(s * 0.4)),
                      .bold = true,
                      .button_color = primary_color,
                      .text_color = {255, 255, 255},
                      .border_radius = s / 2,
                      .shadow_offset = K(6),
                      .shadow_color = {64, 99, 255, 110}});
    // The menu buttons come last because they read card_rect and the button sizes settled above.
    build_buttons();
}

void MenuScreen::build_buttons() {
    buttons.clear();
    // The label size follows the button height: 0.42 x 55 gives 23, and it is never below 22.
    const int font_size = std::max(22, int(button_height * 0.42));
    for (std::size_t i = 0; i < button_specs.size(); ++i) {
        const ButtonSpec& spec = button_specs[i];
        ButtonOptions options{
            .font = BUTTON_FONTS, .fontSize = font_size, .bold = true, .border_radius = K(18)};
        if (spec.primary) {
            options.button_color = primary_color;
            options.text_color = {255, 255, 255};
            options.shadow_offset = K(9);
            options.shadow_color = {64, 99, 255, 110};
        } else {
            options.button_color = {249, 250, 253};
            options.text_color = text_color;
            options.border_color = Color{212, 217, 230};
            options.shadow_offset = K(5);
            options.shadow_color = {0, 0, 0, 45};
        }
        // Button i sits i steps of height plus gap below the card's top padding and spans the
        // card's width less the padding on both sides.
        const Point at{card_rect.x + inner_padding,
                       card_rect.y + inner_padding + int(i) * (button_height + button_gap)};
        const auto action = spec.action;
        buttons.emplace_back(
            app, lang->text(spec.label_key), at,
            Size{card_rect.w - 2 * inner_padding, button_height},
            [this, action] { (this->*action)(); }, options);
        // label_key ties the button to its spec for _button_rect and the layout report.
        buttons.back().label_key = spec.label_key;
    }
}

IntRect MenuScreen::language_button_rect(int outer) const {
    // A square of 48 to K(64) pixels, shrinking with small logos by a factor of 1.6: a 90-pixel
    // logo gives 56.
    const int s = std::max(48, std::min(K(64), int(std::floor(logo_size / 1.6))));
    const int inset = std::max(12, outer / 4);
    return {header_rect.right() - s - inset, header_rect.y + inset, s, s};
}

void MenuScreen::build_header(const IntRect& language_button) {
    const IntRect& header = header_rect;
    const int side_margin = std::max(16, header.w / 40);
    const int logo_y = header.y + header.h / 2 - logo_size / 2;
    const auto scaled = [&](const Image& raw) {
        return raw.empty() ? Image() : raw.scaled({logo_size, logo_size});
    };
    left_logo = {scaled(left_logo_raw), {header.x + side_margin, logo_y, logo_size, logo_size}};
    // The right logo keeps clear of the language button in the header's corner; the text
    // between the logos narrows with it.
    IntRect right{header.right() - side_margin - logo_size, logo_y, logo_size, logo_size};
    // If the language button overlaps the right logo, the logo moves left to sit a side margin
    // away from the button.
    if (!right.intersected(language_button).empty())
        right.x = language_button.left() - side_margin - logo_size;
    right_logo = {scaled(right_logo_raw), right};

    const int text_margin = std::max(24, int(header.w * 0.04));
    const int text_left = left_logo.rect.x + logo_size + text_margin;
    const int text_right = right_logo.rect.x - text_margin;
    // The text is centred on the window, over the button card, whatever the language button
    // takes from the right logo's side; it is as wide as both logos allow on either side.
    const int text_centre = header.center_x();
    // Twice the shorter distance from the centre to a logo keeps the text block symmetric, so a
    // right logo pushed left narrows the text on both sides; the width never falls below 200.
    const int text_width =
        std::max(200, 2 * std::min(text_centre - text_left, text_right - text_centre));

    const int h = header.h;
    const int unit = std::max(6, int(h * 0.022));
    struct Line {
        const char* key;
        int base_size;
        bool bold;
        int space_after;
    };
    // Each line's starting size and spacing scale with the header height: at 200 the sizes are 28,
    // 22, 20, 20 and 24, and unit is 6.
    const Line lines[] = {{"university_name", std::max(28, int(h * 0.13)), true, unit},
                          {"faculty_name", std::max(22, int(h * 0.1)), true, 2 * unit},
                          {"comp_demo", std::max(20, int(h * 0.085)), false, unit},
                          {"subject_name", std::max(20, int(h * 0.085)), false, 2 * unit},
                          {"project_title", std::max(24, int(h * 0.11)), true, 2 * unit}};

    std::vector<Image> images;
    std::vector<int> sizes(std::size(lines), 0);
    int total = 0;
    for (std::size_t i = 0; i < std::size(lines); ++i) {
        // Each line is fitted alone to the text width and the full header height, so the five
        // together may still be taller than the header.
        images.push_back(_render_line_to_fit(lang->text(lines[i].key), lines[i].base_size,
                                             lines[i].bold, text_width, h, true, &sizes[i]));
        // The last line's space_after is left out, so total is the height of the block to centre.
        total += images.back().height() + (i + 1 < std::size(lines) ? lines[i].space_after : 0);
    }
    header_surfaces.clear();
    // The block is centred vertically but starts at least 10 pixels below the header's top.
    int y = header.y + std::max(10, (h - total) / 2);
    for (std::size_t i = 0; i < images.size(); ++i) {
        const IntRect rect{text_centre - images[i].width() / 2, y, images[i].width(),
                           images[i].height()};
        y = rect.bottom() + lines[i].space_after;
        header_surfaces.push_back({std::move(images[i]), rect, sizes[i]});
    }
}

Image MenuScreen::_render_line_to_fit(const std::string& text, int base_size, bool bold,
                                      int max_width, int max_height, bool fast,
                                      int* size_used) const {
    const int step = fast ? 2 : 1;
    Image last;
    // Sizes are tried from the largest down, and size_used holds the size of the image that is
    // returned.
    for (int size = std::max(base_size, MIN_FONT_SIZE); size >= MIN_FONT_SIZE; size -= step) {
        Image image = get_font(size, bold).render(text, text_color);
        if (size_used)
            *size_used = size;
        // At the minimum size the image is returned even when it does not fit, so a line is never
        // dropped.
        if ((image.height() <= max_height && image.width() <= max_width) || size <= MIN_FONT_SIZE)
            return image;
        last = std::move(image);
    }
    return last;
}

std::optional<IntRect> MenuScreen::_button_rect(const std::string& label_key) const {
    // The first button whose label_key matches; nullopt when none does.
    for (const Button& button : buttons) {
        if (button.label_key == label_key)
            return button.rect;
    }
    return std::nullopt;
}

// ---- Actions -----------------------------------------------------------------

void MenuScreen::to_demo() {
    app.active_screen = app.demo_screen.get();
}

void MenuScreen::to_tutorial() {
    app.active_screen = app.tutorial_screen.get();
}

void MenuScreen::to_theory() {
    app.active_screen = app.theory_screen.get();
}

void MenuScreen::to_authors() {
    app.active_screen = app.authors_screen.get();
}

void MenuScreen::quite_demo() {
    // The frame loop ends after this event; the application then closes the
    // window system and the program ends with status 0.
    app.request_quit();
}

void MenuScreen::lang_change() {
    app.toggle_language();
}

// ---- Input and drawing ---------------------------------------------------------

void MenuScreen::_check_events() {
    SDL_Event event;
    while (poll_event(event)) {
        // Window events are handled first, and events the tour handles never reach the buttons.
        if (handle_window_event(event))
            continue;
        if (onboarding.handle_event(event))
            continue;
        // Only presses carry a position; every other event is skipped here.
        const auto at = press_position(event);
        if (!at)
            continue;
        // Actions may rebuild the buttons (the language switch does), so the
        // action is taken out of its button before it runs.
        std::function<void()> action;
        // Menu buttons are tested first, then the language button, then the tour button; the first
        // hit wins.
        for (const Button& button : buttons) {
            if (button.rect.contains(*at)) {
                action = button.command;
                break;
            }
        }
        if (!action && lang_button->rect.contains(*at))
            action = lang_button->command;
        if (!action && tour_button && tour_button->rect.contains(*at))
            action = tour_button->command;
        if (action)
            action();
    }
}

void MenuScreen::_update_screen() {
    {
        // The painter is scoped to this block, so it is gone before the buttons draw themselves
        // over the cards.
        Painter painter(screen);
        painter.blit(background.image(), {0, 0});
        draw_card(painter, header_rect, HEADER_STYLE);
        // A logo whose file failed to load is empty and is not drawn.
        for (const PlacedImage* logo : {&left_logo, &right_logo}) {
            if (!logo->image.empty())
                painter.blit(logo->image, {logo->rect.x, logo->rect.y});
        }
        for (const PlacedImage& line : header_surfaces)
            painter.blit(line.image, {line.rect.x, line.rect.y});
        draw_card(painter, card_rect, CARD_STYLE);
    }
    for (Button& button : buttons)
        button.draw_button();
    lang_button->draw_button();
    if (tour_button)
        tour_button->draw_button();
    // The tour is checked for starting after the buttons of the frame are drawn, and it is drawn
    // last so it lies over everything.
    _maybe_start_onboarding();
    if (onboarding.active())
        onboarding.draw();
    if (layout_report)
        report_layout(*layout_report);
}

void MenuScreen::report_layout(LayoutReport& report) const {
    // The header and the card are reported as areas whose ids parent the pictures, text lines and
    // buttons inside them; the tour button is reported with no parent area.
    const int header = report.area("header", header_rect);
    report.outline(header, card_corner_radius(HEADER_STYLE, app.window_size),
                   card_outline_width(app.window_size));
    if (!left_logo.image.empty())
        report.picture("left logo", left_logo.rect, header);
    if (!right_logo.image.empty())
        report.picture("right logo", right_logo.rect, header);
    // Text lines are numbered from 1 and report the font size they were rendered at.
    for (std::size_t i = 0; i < header_surfaces.size(); ++i)
        report.text("line " + std::to_string(i + 1), header_surfaces[i].rect, header,
                    header_surfaces[i].px);
    lang_button->report_layout(report, "language button", header);
    if (tour_button)
        tour_button->report_layout(report, "tour button");
    const int card = report.area("button card", card_rect);
    report.outline(card, card_corner_radius(CARD_STYLE, app.window_size),
                   card_outline_width(app.window_size));
    for (const Button& button : buttons)
        button.report_layout(report, "button " + button.label_key, card);
    onboarding.report_layout(report);
}

}  // namespace kelvarium
