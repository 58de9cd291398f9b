/*
 * Shows a text guide in one card with a back button. The content comes from the "menu_tutorial"
 * value of the current language, or from a built-in guide. `_relayout` sizes the card, wraps the
 * text into rendered line images (`_build_tutorial_lines`) and derives the scroll limits. Before
 * rewrapping it saves the view's position as an `Anchor` over the old `section_tops`, so the same
 * section stays on show after a change of size or language. The wheel, the keys and a drag on the
 * scroll bar change only `scroll_offset`, always clamped to 0..`scroll_max_offset`.
 * `_update_screen` and `report_layout` both use `_line_shown`, so they agree on which lines show.
 */
#include "screens/tutorial_screen.h"

#include <algorithm>
#include <cmath>
#include <sstream>

#include "app/app.h"
#include "platform/painter.h"
#include "screens/menu_screen.h"
#include "screens/screen_support.h"
#include "shell/language.h"

namespace kelvarium {

namespace {

const CardStyle& CARD_STYLE = CONTENT_CARD_STYLE;

// "rus" gets the Russian guide and every other code the English one. Each has one section with one
// item, so it meets the rule that a section's items are never empty.
TutorialContent builtin_tutorial(const std::string& lang_code) {
    if (lang_code == "rus") {
        return {"Краткий туториал",
                {{"Главные действия", {"- Нажмите «Демонстрация», чтобы открыть сцену."}}}};
    }
    return {"Quick tutorial", {{"Main actions", {"- Press \"Demonstration\" to open the scene."}}}};
}

// An entry is rejected if it is not an object, or if it lacks a string "heading" or an array
// "items". The heading is trimmed, and one that is empty after trimming rejects the section.
// Non-string items are skipped and blank ones dropped. For example, {"heading": " A ", "items": ["
// ", 3, "x"]} gives heading "A" with the single item "x".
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

// `>>` splits on runs of any whitespace, so doubled spaces and tabs collapse. Text that is empty
// or all spaces gives no words.
std::vector<std::string> split_words(const std::string& text) {
    std::istringstream stream(text);
    std::vector<std::string> words;
    for (std::string word; stream >> word;)
        words.push_back(word);
    return words;
}

}  // namespace

// The built-in guide is the base. A non-empty string "title" replaces only the title. The sections
// are replaced only when at least one entry is valid, so a value with a title but no usable
// sections keeps the built-in sections under the new title.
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

// The first layout is built here, so `back_button` and the laid-out text exist before any event or
// draw dereferences them.
TutorialScreen::TutorialScreen(App& app_)
    : ResponsiveScreen(app_, app_),
      lang(&Language::instance()),
      title_font(get_font(font_px(30, calc_scale(app_.window_size)), true)),
      heading_font(get_font(font_px(22, calc_scale(app_.window_size)), true)),
      body_font(get_font(body_px(calc_scale(app_.window_size)))) {
    TutorialScreen::_relayout(app.window_size);
}

// The pointer is fetched again and the screen relaid out. This rewraps the text in the new
// language and relabels the button, while the anchor keeps the section that was on show.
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

// The wrap is greedy: words join the line while the joined text measures within `width`. A single
// word wider than `width` still gets a line of its own. Only the words are measured, without the
// prefix, because the layout puts a bullet's words at `bullet_indent`, which `width` already
// excludes. For example, if "a b" fits and "a b c" does not, "- a b c" gives "- a b" and "  c".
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
        // A bullet's words stand right of its mark, on every line.
        width = std::max(40, width - bullet_indent);
    }
    const std::vector<std::string> words = split_words(rest);
    if (words.empty())
        return {trim(prefix)};
    std::vector<std::string> lines;
    std::string line = words.front();
    for (std::size_t i = 1; i < words.size(); ++i) {
        std::string candidate = line + " " + words[i];
        if (body_font.text_width(candidate) <= width) {
            line = std::move(candidate);
        } else {
            lines.push_back((lines.empty() ? prefix : indent) + line);
            line = words[i];
        }
    }
    lines.push_back((lines.empty() ? prefix : indent) + line);
    return lines;
}

// Each '\n'-separated piece is trimmed before the bullet test, so an indented "  - x" also counts
// as a bullet. A blank piece becomes an empty line, which the layout turns into half a line of
// space.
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

// `y` is where the next line starts, and `bottom` is the lowest edge that anything has reached.
// The two differ because the gaps after a line advance `y` but not `bottom`.
void TutorialScreen::_build_tutorial_lines(int width) {
    width = std::max(width, 120);
    text_layout.clear();
    section_tops.clear();
    const TutorialContent content = _resolve_tutorial_content();
    int y = 0;
    int bottom = 0;
    // The height is read before the image is moved into the layout, and the lambda returns it so
    // the caller can add its own gap.
    const auto place = [&](Image image, const Font& font, int x = 0) {
        bottom = std::max(bottom, y + image.height());
        const int height = image.height();
        text_layout.push_back({std::move(image), {x, y}, font.pixel_size()});
        return height;
    };
    if (!content.title.empty())
        y += place(title_font.render(content.title, text_color), title_font) + scaled_px(24, scale);

    const int heading_gap = scaled_px(12, scale);
    const int line_gap = scaled_px(8, scale);
    const int section_gap = scaled_px(24, scale);
    const Image mark = body_font.render("•", primary_color);
    for (std::size_t s = 0; s < content.sections.size(); ++s) {
        const TutorialSection& section = content.sections[s];
        // Each section's top is recorded before its heading. `_anchor` and `_offset_of` measure
        // the position in the text against these tops.
        section_tops.push_back(y);
        if (!section.heading.empty())
            y += place(heading_font.render(section.heading, primary_color), heading_font) +
                 heading_gap;
        for (const std::string& item : section.items) {
            for (const std::string& line : _wrap_text_lines(item, width)) {
                // An empty line has no image, so `bottom` is advanced by hand to count the gap.
                if (line.empty()) {
                    y += body_font.line_height() / 2;
                    bottom = std::max(bottom, y);
                    continue;
                }
                // A bullet's lines hang: the mark in the margin, the words of every line
                // under one another.
                const bool first_of_bullet = line.starts_with("- ");
                // Continuation lines are the only ones that start with two spaces, because every
                // piece is trimmed and the wrapped words contain no spaces.
                const bool rest_of_bullet = line.starts_with("  ");
                if (first_of_bullet)
                    place(mark, body_font);
                const int x = first_of_bullet || rest_of_bullet ? bullet_indent : 0;
                // Dropping the two-character "- " or "  " sets every line of a bullet at the same
                // x, with the mark alone in the margin.
                const std::string words = x > 0 ? line.substr(2) : line;
                y += place(body_font.render(words, muted_text), body_font, x) + line_gap;
            }
        }
        // The section gap is added only between sections.
        if (s + 1 < content.sections.size()) {
            y += section_gap;
            bottom = std::max(bottom, y);
        }
    }
    // `content_height` is `bottom`, not `y`, so the gap after the last line does not add
    // scrollable space.
    content_height = std::max(0, bottom);
    line_step = body_font.line_height() + line_gap;
}

// The layout never works below 640×480, even in a smaller window. The fonts are rebuilt only when
// the body size changes with the scale.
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
    // The indent is whichever is wider: "- " or the mark plus two thirds of the font size. It must
    // be set before `_build_tutorial_lines`, because the wrapping subtracts it.
    bullet_indent = std::max(body_font.text_width("- "),
                             body_font.text_width("•") + body_font.pixel_size() * 2 / 3);
    // The text is wrapped anew for this width and language; the view keeps the section it
    // showed, as far into it as it was.
    const std::optional<Anchor> anchor =
        section_tops.empty() ? std::nullopt : std::optional<Anchor>(_anchor());
    _build_tutorial_lines(text_width);

    const int button_height = scaled_px(BUTTON_HEIGHT, s);
    const int button_margin = scaled_px(24, s);
    // The card takes every pixel between the top margin and the button, or less when the text
    // is shorter.
    const int card_top = outer;
    const int available = H - card_top - outer - button_height - button_margin;
    const int min_height = 2 * card_padding + scaled_px(120, s);
    // The card shrinks to the text, but never below `min_height`. For example, with content 100
    // and padding 40 (180 in all), `min_height` 200 and 600 available, the card is 200. With
    // content 900 it is 600. When less than `min_height` is available, the card still keeps
    // `min_height`.
    const int card_height = std::max(
        min_height, std::min(content_height + 2 * card_padding, std::max(min_height, available)));

    scroll_view_height = std::max(0, card_height - 2 * card_padding);
    scroll_max_offset = std::max(0, content_height - scroll_view_height);
    // The anchored offset is clamped afterwards, because the new text may be shorter than the old.
    if (anchor)
        scroll_offset = _offset_of(*anchor);
    scroll_offset = std::clamp(scroll_offset, 0, scroll_max_offset);
    // A drag in progress is dropped, since the track's geometry has changed.
    bar_dragging = false;
    scroll_step = std::max(24, body_font.line_height() * 3);
    card_rect = {(W - card_width) / 2, card_top, card_width, card_height};
    view_rect = {card_rect.x + card_padding, card_rect.y + card_padding,
                 card_rect.w - 2 * card_padding, scroll_view_height};
    // The track is centred in the card's right padding, beside the view.
    scroll_track = {card_rect.right() - card_padding / 2 - bar_width / 2, view_rect.y, bar_width,
                    view_rect.h};

    const int button_width = std::min(W - 2 * outer, scaled_px(320, s));
    // The button sits below the card, but never lower than the bottom margin.
    const int button_y =
        std::min(H - outer - button_height, card_top + card_height + button_margin);
    // The button is rebuilt on each layout, so it takes the current language's label and the new
    // size.
    back_button.emplace(
        app, lang->text("btn_menu"), Point{(W - button_width) / 2, button_y},
        Size{button_width, button_height}, [this] { to_menu(); },
        menu_button_options(button_height));
}

void TutorialScreen::to_menu() {
    bar_dragging = false;
    app.active_screen = app.menu_screen.get();
}

// Part 0 is the stretch before the first section, and part i+1 is section i. For example, with
// tops {100, 400} and offset 250, the part is 1 (start 100, end 400) and the share is 0.5. The
// `max(1, …)` keeps an empty part from dividing by zero.
TutorialScreen::Anchor TutorialScreen::_anchor() const {
    // The parts: the title (from 0), then each section.
    Anchor anchor;
    int start = 0;
    for (std::size_t i = 0; i < section_tops.size() && section_tops[i] <= scroll_offset; ++i) {
        anchor.part = i + 1;
        start = section_tops[i];
    }
    const int end = anchor.part < section_tops.size() ? section_tops[anchor.part] : content_height;
    anchor.share = double(scroll_offset - start) / std::max(1, end - start);
    return anchor;
}

// This is the inverse of `_anchor` on the new tops. For example, with part 1, share 0.5 and new
// tops {120, 520}, the offset is 120 + 0.5 × 400 = 320. The caller clamps the result.
int TutorialScreen::_offset_of(const Anchor& anchor) const {
    if (anchor.part > section_tops.size())
        return scroll_max_offset;
    const int start = anchor.part == 0 ? 0 : section_tops[anchor.part - 1];
    const int end = anchor.part < section_tops.size() ? section_tops[anchor.part] : content_height;
    return start + int(std::nearbyint(anchor.share * (end - start)));
}

void TutorialScreen::_scroll_by(int pixels) {
    scroll_offset = std::clamp(scroll_offset + pixels, 0, scroll_max_offset);
}

// A positive wheel delta moves towards the top. Each notch moves `scroll_step`, which is three
// body lines and at least 24 pixels. A delta of zero, or text that fits, does nothing.
void TutorialScreen::_scroll(int delta) {
    if (delta == 0 || scroll_max_offset == 0)
        return;
    _scroll_by(-delta * scroll_step);
}

// For example, with a view height of 500 and a line step of 30, Page Down moves 470. The `max`
// keeps a tiny view moving by at least one line.
void TutorialScreen::_handle_key(const SDL_KeyboardEvent& key) {
    // A view less a line, so that the line at the view's edge is read again on the next view.
    const int view = std::max(line_step, scroll_view_height - line_step);
    const bool shift = (key.keysym.mod & KMOD_SHIFT) != 0;
    switch (key.keysym.sym) {
        case SDLK_HOME:
            scroll_offset = 0;
            break;
        case SDLK_END:
            scroll_offset = scroll_max_offset;
            break;
        case SDLK_PAGEDOWN:
            _scroll_by(view);
            break;
        case SDLK_PAGEUP:
            _scroll_by(-view);
            break;
        case SDLK_SPACE:
            _scroll_by(shift ? -view : view);
            break;
        case SDLK_DOWN:
            _scroll_by(line_step);
            break;
        case SDLK_UP:
            _scroll_by(-line_step);
            break;
        case SDLK_ESCAPE:
            // Only the first press of a held Esc leaves the screen; its repeats do nothing.
            if (!key.repeat)
                to_menu();
            break;
        default:
            break;
    }
}

ScrollBar TutorialScreen::_scroll_bar() const {
    return scroll_bar(scroll_track, view_rect.h, content_height, scroll_offset);
}

// Nothing is taken when the text fits (`scroll_max_offset` 0). The call to `_handle_bar_motion` at
// once moves the thumb to the pointer.
bool TutorialScreen::_handle_bar_press(Point position) {
    // The track is thin; the whole padding beside the text takes the press.
    const IntRect hit{view_rect.right(), scroll_track.y, card_rect.right() - view_rect.right(),
                      scroll_track.h};
    if (scroll_max_offset <= 0 || !hit.contains(position))
        return false;
    const ScrollBar bar = _scroll_bar();
    const bool on_thumb = position.y >= bar.thumb.y && position.y < bar.thumb.bottom();
    // A press beside the thumb brings the thumb's middle under the pointer.
    bar_grab_ = on_thumb ? position.y - bar.thumb.y : bar.thumb.h / 2;
    bar_dragging = true;
    _handle_bar_motion(position);
    return true;
}

// The thumb's top is the pointer less the grab point, measured from the track's top.
// `scroll_offset_for_thumb` maps it from the thumb's travel (track height less thumb height) onto
// 0..`scroll_max_offset`.
void TutorialScreen::_handle_bar_motion(Point position) {
    if (!bar_dragging)
        return;
    const ScrollBar bar = _scroll_bar();
    scroll_offset = scroll_offset_for_thumb(position.y - bar_grab_ - scroll_track.y,
                                            scroll_track.h - bar.thumb.h, scroll_max_offset);
}

// For example, with a view from y 100 to 500, `scroll_offset` 60, and a 30-pixel line placed at
// 150, the line sits at 190..220 on screen and shows. Any line that crosses 100 or 500 is skipped.
bool TutorialScreen::_line_shown(const PlacedText& text) const {
    const int y = view_rect.y - scroll_offset + text.offset.y;
    return y >= view_rect.y && y + text.image.height() <= view_rect.bottom();
}

// Keys, releases and motion are consumed in the switch, as is a left press that lands on the
// scroll bar. Every other event reaches the back button's press test and the wheel. A left release
// ends a drag wherever it happens, even outside the window's controls.
void TutorialScreen::_check_events() {
    SDL_Event event;
    while (poll_event(event)) {
        if (handle_window_event(event))
            continue;
        switch (event.type) {
            case SDL_KEYDOWN:
                _handle_key(event.key);
                continue;
            case SDL_MOUSEBUTTONDOWN:
                if (event.button.button == SDL_BUTTON_LEFT &&
                    _handle_bar_press({event.button.x, event.button.y}))
                    continue;
                break;
            case SDL_MOUSEBUTTONUP:
                if (event.button.button == SDL_BUTTON_LEFT)
                    bar_dragging = false;
                continue;
            case SDL_MOUSEMOTION:
                _handle_bar_motion({event.motion.x, event.motion.y});
                continue;
            default:
                break;
        }
        if (const auto at = press_position(event); at && back_button->rect.contains(*at))
            back_button->command();
        _scroll(wheel_delta(event));
    }
}

void TutorialScreen::_update_screen() {
    {
        // The painter lives only in this block, so it is gone before the button draws itself.
        Painter painter(screen);
        painter.blit(background.image(), {0, 0});
        draw_card(painter, card_rect, CARD_STYLE);
        if (scroll_view_height > 0) {
            const IntRect& view = view_rect;
            {
                // The clip lasts to the end of this block. The scroll bar is drawn after it,
                // because the bar lies in the padding outside `view_rect`.
                Painter::ClipSaver clip(painter, view);
                for (const PlacedText& text : text_layout) {
                    if (_line_shown(text))
                        painter.blit(text.image, {view.x + text.offset.x,
                                                  view.y - scroll_offset + text.offset.y});
                }
            }
            if (scroll_max_offset > 0)
                draw_scroll_bar(painter, _scroll_bar());
        }
    }
    back_button->draw_button();
    if (layout_report)
        report_layout(*layout_report);
}

// Lines scrolled out of the card wait out of sight; only whole lines show, in the view that
// shows a scroll bar whenever the text scrolls.
void TutorialScreen::report_layout(LayoutReport& report) const {
    // The report uses the same rectangles and the same `_line_shown` test as the drawing. Lines
    // are numbered by their index in `text_layout`, which includes bullet marks, so the numbers
    // skip the lines that are hidden.
    const int card = report.area("text card", card_rect);
    report.outline(card, card_corner_radius(CARD_STYLE, app.window_size),
                   card_outline_width(app.window_size));
    const int visible = report.clip_area("text", view_rect, card, scroll_max_offset > 0);
    if (scroll_max_offset > 0)
        report.control("scroll bar", scroll_track, card);
    for (std::size_t i = 0; i < text_layout.size(); ++i) {
        const PlacedText& text = text_layout[i];
        const IntRect rect{view_rect.x + text.offset.x, view_rect.y - scroll_offset + text.offset.y,
                           text.image.width(), text.image.height()};
        if (_line_shown(text))
            report.text("line " + std::to_string(i + 1), rect, visible, text.px);
    }
    back_button->report_layout(report, "menu button");
}

}  // namespace kelvarium
