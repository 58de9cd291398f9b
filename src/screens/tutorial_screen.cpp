#include "screens/tutorial_screen.h"

#include <algorithm>
#include <sstream>

#include "app/app.h"
#include "platform/painter.h"
#include "screens/menu_screen.h"
#include "screens/screen_support.h"
#include "shell/language.h"

namespace kelvarium {

namespace {

const CardStyle& CARD_STYLE = CONTENT_CARD_STYLE;

TutorialContent builtin_tutorial(const std::string& lang_code) {
    if (lang_code == "rus") {
        return {"Краткий туториал",
                {{"Главные действия", {"- Нажмите «Демонстрация», чтобы открыть сцену."}}}};
    }
    return {"Quick tutorial", {{"Main actions", {"- Press \"Demonstration\" to open the scene."}}}};
}

std::optional<TutorialSection> read_section(const Json& entry) {
    if (!entry.is_object())
        return std::nullopt;
    const auto heading = entry.find("heading");
    const auto items = entry.find("items");
    if (heading == entry.end() || !heading->is_string() || items == entry.end() ||
        !items->is_array())
        return std::nullopt;
    TutorialSection section{trim(heading->get<std::string>()), {}};
    if (section.heading.empty())
        return std::nullopt;
    for (const Json& item : *items) {
        if (!item.is_string())
            continue;
        std::string text = trim(item.get<std::string>());
        if (!text.empty())
            section.items.push_back(std::move(text));
    }
    if (section.items.empty())
        return std::nullopt;
    return section;
}

std::vector<std::string> split_words(const std::string& text) {
    std::istringstream stream(text);
    std::vector<std::string> words;
    for (std::string word; stream >> word;)
        words.push_back(word);
    return words;
}

}  // namespace

TutorialContent resolve_tutorial_content(const std::optional<Json>& value,
                                         const std::string& lang_code) {
    TutorialContent content = builtin_tutorial(lang_code);
    if (!value || !value->is_object())
        return content;
    const auto title = value->find("title");
    if (title != value->end() && title->is_string() && !title->get<std::string>().empty())
        content.title = title->get<std::string>();
    std::vector<TutorialSection> sections;
    const auto list = value->find("sections");
    if (list != value->end() && list->is_array()) {
        for (const Json& entry : *list) {
            if (auto section = read_section(entry))
                sections.push_back(std::move(*section));
        }
    }
    if (!sections.empty())
        content.sections = std::move(sections);
    return content;
}

TutorialScreen::TutorialScreen(App& app_)
    : ResponsiveScreen(app_, app_),
      lang(&Language::instance()),
      title_font(get_font(font_px(30, calc_scale(app_.window_size)), true)),
      heading_font(get_font(font_px(22, calc_scale(app_.window_size)), true)),
      body_font(get_font(body_px(calc_scale(app_.window_size)))) {
    TutorialScreen::_relayout(app.window_size);
}

void TutorialScreen::on_language_change() {
    lang = &Language::instance();
    _relayout(app.window_size);
}

TutorialContent TutorialScreen::_resolve_tutorial_content() const {
    std::optional<Json> value;
    if (lang->contains("menu_tutorial"))
        value = (*lang)["menu_tutorial"];
    return resolve_tutorial_content(value, lang->lang());
}

std::vector<std::string> TutorialScreen::_wrap_single_line(const std::string& paragraph,
                                                           int width) const {
    width = std::max(width, 80);
    std::string prefix;
    std::string indent;
    std::string rest = paragraph;
    if (paragraph.starts_with("- ")) {
        prefix = "- ";
        indent = "  ";
        rest = trim(paragraph.substr(2));
    }
    const std::vector<std::string> words = split_words(rest);
    if (words.empty())
        return {trim(prefix)};
    std::vector<std::string> lines;
    std::string line = prefix + words.front();
    for (std::size_t i = 1; i < words.size(); ++i) {
        std::string candidate = line + " " + words[i];
        if (body_font.text_width(candidate) <= width) {
            line = std::move(candidate);
        } else {
            lines.push_back(std::move(line));
            line = indent + words[i];
        }
    }
    lines.push_back(std::move(line));
    return lines;
}

std::vector<std::string> TutorialScreen::_wrap_text_lines(const std::string& text,
                                                          int width) const {
    if (text.empty())
        return {""};
    std::vector<std::string> lines;
    std::istringstream stream(text);
    for (std::string piece; std::getline(stream, piece);) {
        piece = trim(piece);
        if (piece.empty()) {
            lines.emplace_back();
            continue;
        }
        for (std::string& line : _wrap_single_line(piece, width))
            lines.push_back(std::move(line));
    }
    return lines;
}

void TutorialScreen::_build_tutorial_lines(int width) {
    width = std::max(width, 120);
    text_layout.clear();
    const TutorialContent content = _resolve_tutorial_content();
    int y = 0;
    int bottom = 0;
    const auto place = [&](Image image, const Font& font) {
        bottom = std::max(bottom, y + image.height());
        const int height = image.height();
        text_layout.push_back({std::move(image), {0, y}, font.pixel_size()});
        return height;
    };
    if (!content.title.empty())
        y += place(title_font.render(content.title, text_color), title_font) + scaled_px(24, scale);

    const int heading_gap = scaled_px(12, scale);
    const int line_gap = scaled_px(8, scale);
    const int section_gap = scaled_px(24, scale);
    for (std::size_t s = 0; s < content.sections.size(); ++s) {
        const TutorialSection& section = content.sections[s];
        if (!section.heading.empty())
            y += place(heading_font.render(section.heading, primary_color), heading_font) +
                 heading_gap;
        for (const std::string& item : section.items) {
            for (const std::string& line : _wrap_text_lines(item, width)) {
                if (line.empty()) {
                    y += body_font.line_height() / 2;
                    bottom = std::max(bottom, y);
                } else {
                    y += place(body_font.render(line, muted_text), body_font) + line_gap;
                }
            }
        }
        if (s + 1 < content.sections.size()) {
            y += section_gap;
            bottom = std::max(bottom, y);
        }
    }
    content_height = std::max(0, bottom);
}

void TutorialScreen::_relayout(Size size) {
    background.set(size, {230, 236, 255}, {247, 248, 254});
    const int W = std::max(size.width, 640);
    const int H = std::max(size.height, 480);
    scale = calc_scale(size);
    const double s = scale;
    if (body_font.pixel_size() != body_px(s)) {
        title_font = get_font(font_px(30, s), true);
        heading_font = get_font(font_px(22, s), true);
        body_font = get_font(body_px(s));
    }

    const int outer = scaled_px(48, s);
    const int card_width = std::min(scaled_px(1040, s), W - 2 * outer);
    card_padding = scaled_px(40, s);
    // The scroll bar runs in the right padding, clear of the text.
    const int bar_width = std::max(6, scaled_px(8, s));
    const int text_width = std::max(180, card_width - 2 * card_padding);
    _build_tutorial_lines(text_width);

    const int button_height = scaled_px(BUTTON_HEIGHT, s);
    const int button_margin = scaled_px(24, s);
    // The card takes every pixel between the top margin and the button, or less when the text
    // is shorter.
    const int card_top = outer;
    const int available = H - card_top - outer - button_height - button_margin;
    const int min_height = 2 * card_padding + scaled_px(120, s);
    const int card_height = std::max(
        min_height, std::min(content_height + 2 * card_padding, std::max(min_height, available)));

    scroll_view_height = std::max(0, card_height - 2 * card_padding);
    scroll_max_offset = std::max(0, content_height - scroll_view_height);
    scroll_offset = std::min(scroll_offset, scroll_max_offset);
    scroll_step = std::max(24, body_font.line_height() * 3);
    card_rect = {(W - card_width) / 2, card_top, card_width, card_height};
    view_rect = {card_rect.x + card_padding, card_rect.y + card_padding,
                 card_rect.w - 2 * card_padding, scroll_view_height};
    scroll_track = {card_rect.right() - card_padding / 2 - bar_width / 2, view_rect.y, bar_width,
                    view_rect.h};

    const int button_width = std::min(W - 2 * outer, scaled_px(320, s));
    const int button_y =
        std::min(H - outer - button_height, card_top + card_height + button_margin);
    back_button.emplace(
        app, lang->text("btn_menu"), Point{(W - button_width) / 2, button_y},
        Size{button_width, button_height}, [this] { to_menu(); },
        menu_button_options(button_height));
}

void TutorialScreen::to_menu() {
    app.active_screen = app.menu_screen.get();
}

void TutorialScreen::_scroll(int delta) {
    if (delta == 0 || scroll_max_offset == 0)
        return;
    scroll_offset = std::clamp(scroll_offset - delta * scroll_step, 0, scroll_max_offset);
}

void TutorialScreen::_check_events() {
    SDL_Event event;
    while (poll_event(event)) {
        if (handle_window_event(event))
            continue;
        if (const auto at = press_position(event); at && back_button->rect.contains(*at))
            back_button->command();
        _scroll(wheel_delta(event));
    }
}

void TutorialScreen::_update_screen() {
    {
        Painter painter(screen);
        painter.blit(background.image(), {0, 0});
        draw_card(painter, card_rect, CARD_STYLE);
        if (scroll_view_height > 0) {
            const IntRect& view = view_rect;
            {
                Painter::ClipSaver clip(painter, view);
                for (const PlacedText& text : text_layout) {
                    const int y = view.y - scroll_offset + text.offset.y;
                    if (y + text.image.height() <= view.y || y >= view.bottom())
                        continue;
                    painter.blit(text.image, {view.x + text.offset.x, y});
                }
            }
            if (scroll_max_offset > 0)
                draw_scroll_bar(painter,
                                scroll_bar(scroll_track, view.h, content_height, scroll_offset));
        }
    }
    back_button->draw_button();
    if (layout_report)
        report_layout(*layout_report);
}

// Lines scrolled out of the card wait out of sight; those that show, even in part, are reported
// whole, in the view that cuts them and shows a scroll bar whenever the text scrolls.
void TutorialScreen::report_layout(LayoutReport& report) const {
    const int card = report.area("text card", card_rect);
    const int visible = report.clip_area("text", view_rect, card, scroll_max_offset > 0);
    if (scroll_max_offset > 0)
        report.control("scroll bar", scroll_track, card);
    for (std::size_t i = 0; i < text_layout.size(); ++i) {
        const PlacedText& text = text_layout[i];
        const IntRect rect{view_rect.x + text.offset.x, view_rect.y - scroll_offset + text.offset.y,
                           text.image.width(), text.image.height()};
        if (!rect.intersected(view_rect).empty())
            report.text("line " + std::to_string(i + 1), rect, visible, text.px);
    }
    back_button->report_layout(report, "menu button");
}

}  // namespace kelvarium
