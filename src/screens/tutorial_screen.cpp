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
      title_font(get_font(30, true)),
      heading_font(get_font(22, true)),
      body_font(get_font(18)) {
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
    const auto place = [&](Image image) {
        bottom = std::max(bottom, y + image.height());
        const int height = image.height();
        text_layout.push_back({std::move(image), {0, y}});
        return height;
    };
    if (!content.title.empty())
        y += place(title_font.render(content.title, text_color)) + std::max(12, width / 18);

    const int heading_gap = std::max(10, width / 28);
    const int line_gap = std::max(6, width / 60);
    const int section_gap = std::max(18, width / 20);
    for (std::size_t s = 0; s < content.sections.size(); ++s) {
        const TutorialSection& section = content.sections[s];
        if (!section.heading.empty())
            y += place(heading_font.render(section.heading, primary_color)) + heading_gap;
        for (const std::string& item : section.items) {
            for (const std::string& line : _wrap_text_lines(item, width)) {
                if (line.empty()) {
                    y += body_font.line_height() / 2;
                    bottom = std::max(bottom, y);
                } else {
                    y += place(body_font.render(line, muted_text)) + line_gap;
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
    const int W = std::max(size.width, 900);
    const int H = std::max(size.height, 650);

    const int outer = std::max(40, W / 18);
    const int card_width = std::min(960, W - 2 * outer);
    card_padding = std::max(24, card_width / 18);
    const int text_width = std::max(180, card_width - 2 * card_padding);
    _build_tutorial_lines(text_width);

    const int button_margin = std::max(20, outer / 2);
    const int card_top = outer + 10;
    const int clearance = 32;
    const int available = H - card_top - outer - BUTTON_HEIGHT - button_margin - clearance;
    const int min_height = 2 * card_padding + 120;
    const int card_height = std::max(
        min_height, std::min(content_height + 2 * card_padding, std::max(min_height, available)));

    scroll_view_height = std::max(0, card_height - 2 * card_padding);
    scroll_max_offset = std::max(0, content_height - scroll_view_height);
    scroll_offset = std::min(scroll_offset, scroll_max_offset);
    card_rect = {(W - card_width) / 2, card_top, card_width, card_height};
    card_shadow_ = build_card_shadow({card_rect.w, card_rect.h}, CARD_STYLE);

    const int button_width = std::min(360, std::max(260, W / 4));
    const int button_y =
        std::min(H - outer - BUTTON_HEIGHT, card_top + card_height + button_margin);
    back_button.emplace(
        app, lang->text("btn_menu"), Point{(W - button_width) / 2, button_y},
        Size{button_width, BUTTON_HEIGHT}, [this] { to_menu(); },
        menu_button_options(BUTTON_HEIGHT));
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
        draw_card(painter, card_rect, card_shadow_, CARD_STYLE);
        if (scroll_view_height > 0) {
            const IntRect view{card_rect.x + card_padding, card_rect.y + card_padding,
                               card_rect.w - 2 * card_padding, scroll_view_height};
            Painter::ClipSaver clip(painter, view);
            for (const PlacedText& text : text_layout) {
                const int y = view.y - scroll_offset + text.offset.y;
                if (y + text.image.height() <= view.y || y >= view.bottom())
                    continue;
                painter.blit(text.image, {view.x + text.offset.x, y});
            }
        }
    }
    back_button->draw_button();
    if (layout_report)
        report_layout(*layout_report);
}

// Lines scrolled out of the card are not cut, they wait out of sight: only the part of each line
// inside the visible height is reported, at its full width.
void TutorialScreen::report_layout(LayoutReport& report) const {
    const int card = report.area("text card", card_rect);
    const IntRect view{card_rect.x + card_padding, card_rect.y + card_padding,
                       card_rect.w - 2 * card_padding, scroll_view_height};
    const int visible = report.area("text", view, card);
    for (std::size_t i = 0; i < text_layout.size(); ++i) {
        const PlacedText& text = text_layout[i];
        const IntRect rect{view.x + text.offset.x, view.y - scroll_offset + text.offset.y,
                           text.image.width(), text.image.height()};
        const int top = std::max(rect.top(), view.top());
        const int bottom = std::min(rect.bottom(), view.bottom());
        if (bottom > top && rect.w > 0)
            report.text("line " + std::to_string(i + 1), {rect.x, top, rect.w, bottom - top},
                        visible);
    }
    back_button->report_layout(report, "menu button");
}

}  // namespace kelvarium
