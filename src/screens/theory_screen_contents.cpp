// The theory reader's contents: a button beside the page label opens the
// document's outline in a card over the page, one row per entry with its
// title, indented by its level and wrapped to the card, and its page number;
// the section on show is marked. A click on a row goes there. A list taller
// than its card scrolls with the wheel and shows a scroll bar. The outline
// also keeps the reader in its section when the language changes.
#include <algorithm>
#include <cmath>

#include "app/app.h"
#include "platform/painter.h"
#include "screens/theory_screen.h"
#include "shell/language.h"
#include "ui/onboarding.h"

namespace kelvarium {

namespace {

constexpr Color ROW_TEXT{34, 38, 52};
constexpr Color ROW_PAGE{110, 118, 134};
constexpr Color CURRENT_FILL{232, 237, 255};
constexpr Color HOVER_FILL{244, 246, 252};

const CardStyle LIST_CARD{.shadow_color = {18, 24, 60, 60},
                          .shadow_radius = 18,
                          .shadow_offset = {6, 10},
                          .fill = {255, 255, 255},
                          .radius = 16,
                          .outline = {200, 207, 228}};

// The look of the small buttons in the page label's row.
ButtonOptions row_button_options(int px, int height) {
    return {.font = {"SF Pro Display", "Segoe UI", "Arial"},
            .fontSize = px,
            .bold = true,
            .button_color = {245, 247, 252},
            .text_color = TheoryScreen::ACCENT,
            .border_radius = std::min(18, height / 2),
            .border_color = Color{210, 214, 230},
            .shadow_offset = 3,
            .shadow_color = {0, 0, 0, 30}};
}

// The font size and height of those buttons: a little smaller than the label, so that the
// label stays the row's main text.
int row_button_px(double s, const Font& label_font) {
    return std::max(body_px(s), label_font.pixel_size() * 3 / 4);
}
int row_button_height(int px) {
    return get_font(px, true).line_height() + 2 * std::max(6, px / 3);
}

// A title as one line of text: control characters (line breaks and tabs, which some
// documents' outlines carry) become spaces.
std::string plain(std::string text) {
    for (char& c : text) {
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f)
            c = ' ';
    }
    return text;
}

}  // namespace

MatchedSections match_sections(const std::vector<PdfOutlineEntry>& from,
                               const std::vector<PdfOutlineEntry>& to) {
    // First pages, never decreasing: an entry that leads nowhere stands where the one before it
    // does.
    const auto starts = [](const std::vector<PdfOutlineEntry>& outline, bool top_only) {
        std::vector<int> pages;
        for (const PdfOutlineEntry& entry : outline) {
            if (top_only && entry.level > 0)
                continue;
            const int previous = pages.empty() ? 0 : pages.back();
            pages.push_back(std::max(previous, entry.target.page));
        }
        return pages;
    };
    if (!from.empty() && from.size() == to.size())
        return {starts(from, false), starts(to, false)};
    MatchedSections top{starts(from, true), starts(to, true)};
    if (top.from.empty() || top.from.size() != top.to.size())
        return {};
    return top;
}

int section_index(const std::vector<int>& starts, int page) {
    int index = -1;
    for (std::size_t i = 0; i < starts.size() && starts[i] <= page; ++i)
        index = int(i);
    return index;
}

int matching_page(const MatchedSections& sections, int page, int from_pages, int to_pages) {
    if (to_pages <= 0)
        return 0;
    const int last = to_pages - 1;
    if (sections.from.empty()) {
        const double share = from_pages > 1 ? double(page) / (from_pages - 1) : 0.0;
        return std::clamp(int(std::nearbyint(share * last)), 0, last);
    }
    const int k = section_index(sections.from, page);
    // The pages before the first section (a title page, the contents) match one to one.
    if (k < 0)
        return std::clamp(page, 0, std::max(0, std::min(last, sections.to.front() - 1)));
    const auto end = [](const std::vector<int>& starts, int i, int pages) {
        return i + 1 < int(starts.size()) ? starts[std::size_t(i) + 1] : pages;
    };
    const int from_start = sections.from[std::size_t(k)];
    const int from_length = std::max(1, end(sections.from, k, from_pages) - from_start);
    const int to_start = std::min(sections.to[std::size_t(k)], last);
    const int to_length = std::max(1, end(sections.to, k, to_pages) - to_start);
    const double share = double(page - from_start) / from_length;
    const int offset = std::clamp(int(share * to_length), 0, to_length - 1);
    return std::clamp(to_start + offset, 0, last);
}

void TheoryScreen::_change_document_language(const std::string& code) {
    const bool had_pages = !page_sizes.empty();
    const std::vector<PdfOutlineEntry> from = outline;
    const int from_pages = int(page_sizes.size());
    const int from_page = page_index;
    if (had_pages)
        places_[lang_code] = {page_index, page_scroll};
    lang_code = code;
    _load_pdf_pages();
    pending_place_.reset();
    if (!had_pages || page_sizes.empty())
        return;
    const MatchedSections sections = match_sections(from, outline);
    const int to_pages = int(page_sizes.size());
    Place place{matching_page(sections, from_page, from_pages, to_pages), 0};
    // The page last read in this language, if it is in the same part of the document.
    if (const auto kept = places_.find(code); kept != places_.end()) {
        const int page = kept->second.page;
        const bool same_part = sections.to.empty() ? page == place.page
                                                   : section_index(sections.to, page) ==
                                                         section_index(sections.to, place.page);
        if (same_part && page < to_pages)
            place = kept->second;
    }
    pending_place_ = place;
}

int TheoryScreen::_current_section() const {
    // A part and its first section may start on one page: the entry chosen from the list is the
    // one the reader is at, as long as it stays on that page.
    if (chosen_entry_ >= 0 && chosen_entry_ < int(outline.size()) &&
        outline[std::size_t(chosen_entry_)].target.page == page_index)
        return chosen_entry_;
    int current = -1;
    for (std::size_t i = 0; i < outline.size(); ++i) {
        if (outline[i].target.page >= 0 && outline[i].target.page <= page_index)
            current = int(i);
    }
    return current;
}

void TheoryScreen::_build_reading_button() {
    reading_button.reset();
    if (page_sizes.empty())
        return;
    const bool rus = lang->lang() == "rus";
    const std::string text =
        reading_mode
            ? lang->text_or("theory_reading_exit", rus ? "Выйти из чтения" : "Exit reading")
            : lang->text_or("theory_reading_mode", rus ? "Режим чтения" : "Reading mode");
    const int px = row_button_px(scale_, *label_font);
    const int height = row_button_height(px);
    const ButtonOptions style = row_button_options(px, height);
    const int width = Button::min_width(text, height, style) + 2 * std::max(12, px / 2);
    // Right of the widest label the document can give, as the contents button stands left of it.
    const int gap = std::max(16, px);
    const int row_middle =
        page_view_rect.bottom() + (content_rect.bottom() - page_view_rect.bottom()) / 2;
    const int left = content_rect.center_x() + (_widest_page_label() + 1) / 2 + gap;
    const int x = std::min(left, content_rect.right() - 24 - width);
    reading_button.emplace(
        app, text, Point{x, row_middle - height / 2}, Size{width, height},
        [this] { toggle_reading_mode(); }, style);
}

std::string TheoryScreen::_page_end_note(bool last) const {
    const bool rus = lang->lang() == "rus";
    const std::string word = last ? lang->text_or("theory_page_last", rus ? "последняя" : "last")
                                  : lang->text_or("theory_page_first", rus ? "первая" : "first");
    return " · " + word;
}

void TheoryScreen::_build_contents() {
    _build_reading_button();
    try {
        _build_contents_list();
    } catch (const std::exception&) {
        // Titles the text renderer refuses leave the document without its list, and the
        // reader without a crash.
        contents_button.reset();
        contents_rows.clear();
        contents_open = false;
    }
}

void TheoryScreen::_build_contents_list() {
    contents_button.reset();
    contents_rows.clear();
    contents_hover_.reset();
    if (outline.empty() || page_sizes.empty()) {
        contents_open = false;
        return;
    }
    const double s = scale_;
    // The button: in the row of the page label, left of the widest label the document can
    // give, so that it never moves as the pages turn.
    const int px = row_button_px(s, *label_font);
    const int height = row_button_height(px);
    const std::string text =
        lang->text_or("theory_contents", lang->lang() == "rus" ? "Содержание" : "Contents");
    const ButtonOptions style = row_button_options(px, height);
    const int width = Button::min_width(text, height, style) + 2 * std::max(12, px / 2);
    const int gap = std::max(16, px);
    const int row_middle =
        page_view_rect.bottom() + (content_rect.bottom() - page_view_rect.bottom()) / 2;
    const int right = content_rect.center_x() - _widest_page_label() / 2 - gap;
    const int x = std::max(content_rect.x + 24, right - width);
    contents_button.emplace(
        app, text, Point{x, row_middle - height / 2}, Size{width, height},
        [this] { toggle_contents(); }, style);

    // The list's card: over the page, from the card's top down to just above the button.
    contents_font_ = get_font(font_px(20, s));
    const Font& font = *contents_font_;
    const int pad = std::max(10, scaled_px(16, s));
    const int row_pad = std::max(5, scaled_px(10, s));
    const int indent = std::max(12, scaled_px(22, s));
    const int column_gap = std::max(12, scaled_px(20, s));
    const int bar = std::max(6, scaled_px(8, s));
    const int left = page_view_rect.x;
    const int widest = content_rect.right() - 24 - left;
    int page_column = 0;
    int natural = 0;
    for (const PdfOutlineEntry& entry : outline) {
        const std::string page = std::to_string(entry.target.page + 1);
        page_column = std::max(page_column, font.text_width(page));
        natural = std::max(natural, entry.level * indent + font.text_width(plain(entry.title)));
    }
    const int chrome = 2 * pad + column_gap + page_column + bar + pad / 2;
    // As wide as the page it covers, wider when the titles need it.
    const int card_width = std::clamp(natural + chrome, std::min(widest, page_view_rect.w), widest);
    const int text_width = std::max(40, card_width - chrome);

    int y = 0;
    for (std::size_t i = 0; i < outline.size(); ++i) {
        const PdfOutlineEntry& entry = outline[i];
        ContentsRow row;
        row.entry = int(i);
        const int level_indent = std::min(entry.level * indent, text_width / 2);
        int line_y = y + row_pad;
        for (const std::string& line :
             wrap_text(plain(entry.title), font, text_width - level_indent)) {
            Image image = font.render(line, ROW_TEXT);
            const IntRect rect{pad + level_indent, line_y, image.width(), image.height()};
            row.lines.push_back({std::move(image), rect});
            line_y += font.line_height();
        }
        Image number = font.render(std::to_string(entry.target.page + 1), ROW_PAGE);
        const IntRect number_rect{card_width - pad - bar - pad / 2 - number.width(), y + row_pad,
                                  number.width(), number.height()};
        row.page = {std::move(number), number_rect};
        row.rect = {0, y, card_width - bar - pad, line_y + row_pad - y};
        y = row.rect.bottom();
        contents_rows.push_back(std::move(row));
    }

    // The list covers the page view from above its top, its rounded corners included, whatever
    // its length: nothing of the page shows above it.
    const int top = std::min(content_rect.y + 16, page_view_rect.y - LIST_CARD.radius);
    const int bottom = contents_button->rect.y - std::max(8, scaled_px(12, s));
    const int cover = bottom - (page_view_rect.y - LIST_CARD.radius);
    const int card_height = std::min(std::max(y + 2 * pad, cover), bottom - top);
    contents_rect = {left, bottom - card_height, card_width, card_height};
    // The rows leave the scroll bar its own column.
    contents_view = {left, contents_rect.y + pad, card_width - bar - pad,
                     std::max(0, card_height - 2 * pad)};
    contents_scroll_limit = std::max(0, y - contents_view.h);
    contents_scroll = std::clamp(contents_scroll, 0, contents_scroll_limit);
    contents_track = {contents_rect.right() - pad / 2 - bar, contents_view.y, bar, contents_view.h};
}

int TheoryScreen::_widest_page_label() const {
    const std::string total = std::to_string(page_sizes.size());
    const std::string prefix = lang->lang() == "rus" ? "Страница " : "Page ";
    // The last page's note is the longer one in both languages.
    const int shown = label_font->text_width(
        prefix + total + "/" + total +
        std::max(_page_end_note(false), _page_end_note(true),
                 [this](const std::string& a, const std::string& b) {
                     return label_font->text_width(a) < label_font->text_width(b);
                 }));
    // The typed number's field: its padding, caret and gap on top of the digits.
    const int px = label_font->pixel_size();
    const int field_extra = 3 * std::max(4, px / 4) + std::max(2, px / 12);
    return shown + field_extra;
}

void TheoryScreen::toggle_contents() {
    if (contents_open) {
        close_contents();
        return;
    }
    if (contents_rows.empty())
        return;
    contents_open = true;
    contents_hover_.reset();
    // The section on show is in view, a row or so below the top.
    const int current = _current_section();
    if (current >= 0) {
        const IntRect& row = contents_rows[std::size_t(current)].rect;
        contents_scroll = std::clamp(row.y - row.h, 0, contents_scroll_limit);
    } else {
        contents_scroll = 0;
    }
}

void TheoryScreen::close_contents() {
    contents_open = false;
    contents_hover_.reset();
}

IntRect TheoryScreen::_contents_row_rect(const ContentsRow& row) const {
    return row.rect.moved(contents_rect.x, contents_view.y - contents_scroll);
}

std::optional<int> TheoryScreen::_contents_entry_at(Point position) const {
    if (!contents_open || !contents_view.contains(position))
        return std::nullopt;
    for (const ContentsRow& row : contents_rows) {
        if (_contents_row_rect(row).contains(position))
            return row.entry;
    }
    return std::nullopt;
}

void TheoryScreen::_scroll_contents(int delta) {
    contents_scroll = std::clamp(contents_scroll - delta * SCROLL_STEP, 0, contents_scroll_limit);
}

void TheoryScreen::_draw_contents(Painter& painter) const {
    if (!contents_open)
        return;
    draw_card(painter, contents_rect, LIST_CARD);
    const int current = _current_section();
    {
        Painter::ClipSaver clip(painter, contents_view);
        for (const ContentsRow& row : contents_rows) {
            const IntRect rect = _contents_row_rect(row);
            if (rect.bottom() <= contents_view.y || rect.y >= contents_view.bottom())
                continue;
            const IntRect band{rect.x + 6, rect.y, rect.w - 12, rect.h};
            if (row.entry == current)
                painter.fill_rounded_rect(band, CURRENT_FILL, 8);
            else if (contents_hover_ == row.entry)
                painter.fill_rounded_rect(band, HOVER_FILL, 8);
            for (const PlacedImage& line : row.lines)
                painter.blit(line.image, {rect.x + line.rect.x, rect.y + line.rect.y - row.rect.y});
            painter.blit(row.page.image,
                         {rect.x + row.page.rect.x, rect.y + row.page.rect.y - row.rect.y});
        }
    }
    if (contents_scroll_limit > 0)
        draw_scroll_bar(painter,
                        scroll_bar(contents_track, contents_view.h,
                                   contents_view.h + contents_scroll_limit, contents_scroll));
}

// The list opens over the page and the zoom card: it is an overlay of its own. Rows scrolled
// out of the card are not listed; those that show, even in part, are listed whole.
void TheoryScreen::_report_contents(LayoutReport& report, int card) const {
    if (contents_button)
        contents_button->report_layout(report, "contents button", card);
    if (!contents_open)
        return;
    report.set_layer(1);
    const int list = report.area("contents list", contents_rect);
    report.outline(list, card_corner_radius(LIST_CARD, app.window_size),
                   card_outline_width(app.window_size));
    const int view =
        report.clip_area("contents rows", contents_view, list, contents_scroll_limit > 0);
    if (contents_scroll_limit > 0)
        report.control("contents scroll bar", contents_track, list);
    for (const ContentsRow& row : contents_rows) {
        const IntRect rect = _contents_row_rect(row);
        if (rect.bottom() <= contents_view.y || rect.y >= contents_view.bottom())
            continue;
        const std::string name = "entry " + std::to_string(row.entry + 1);
        for (std::size_t i = 0; i < row.lines.size(); ++i)
            report.text(name + " line " + std::to_string(i + 1),
                        row.lines[i].rect.moved(rect.x, rect.y - row.rect.y), view,
                        contents_font_->pixel_size());
        report.text(name + " page", row.page.rect.moved(rect.x, rect.y - row.rect.y), view,
                    contents_font_->pixel_size());
    }
    report.set_layer(0);
}

}  // namespace kelvarium
