/*
 * Builds and draws the authors page. Logos and photos are loaded once; author entries come from
 * the current language's keys; every relayout pre-renders the header lines, author cards and menu
 * button as images with rectangles. Steps run in a fixed order: _build_header sets cards_top,
 * _build_cards uses it and sets cards_bottom, and _build_menu_button uses both to set the scroll
 * band and scroll limits. _update_screen and report_layout then only read these rectangles,
 * shifting the cards by scroll_offset.
 */
#include "screens/authors_screen.h"

#include <algorithm>
#include <sstream>

#include "app/app.h"
#include "platform/painter.h"
#include "screens/menu_screen.h"
#include "screens/screen_support.h"
#include "shell/language.h"
#include "shell/paths.h"

namespace kelvarium {

namespace {

// The same style draws each card and gives report_layout its corner radius, so the report matches
// what is drawn.
const CardStyle CARD_STYLE{.shadow_color = {18, 25, 64, 55},
                           .shadow_radius = 22,
                           .shadow_offset = {10, 14},
                           .fill = {255, 255, 255},
                           .radius = 20,
                           .outline = {216, 221, 236}};

// "author_contacts" also starts with this prefix, but _collect_authors keeps only keys whose value
// is a string, and the contacts entry is read as an object.
constexpr const char* AUTHOR_PREFIX = "author";

// The photos shipped with the program, by the language key of their author.
const std::map<std::string, std::string>& photo_files() {
    // The keys must equal the language's author keys, or a loaded photo never reaches its author.
    static const std::map<std::string, std::string> files = {
        {"author_brellin", "Maro_Brellin.jpg"}, {"author_sorvena", "Ilva_Sorvena.png"}};
    return files;
}

// The UTF-8 sequence that starts at text[i], upper-cased for ASCII and the
// basic Cyrillic letters.
std::string upper_first_character(const std::string& text) {
    // Bytes are read as unsigned so the comparisons against 0x80 and above work where char is
    // signed.
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    if (text.empty())
        return {};
    const unsigned char lead = byte(0);
    if (lead < 0x80)
        return std::string(1, char(lead >= 'a' && lead <= 'z' ? lead - 32 : lead));
    // The lead byte gives the sequence length; a stray continuation byte counts as 1, and substr
    // stops at the text's end if the sequence is cut short.
    const std::size_t length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
    std::string ch = text.substr(0, length);
    // Only two-byte sequences can hold the Cyrillic letters, so a cut-short sequence returns here
    // before byte(1) is read.
    if (ch.size() != 2)
        return ch;
    // U+0430..U+044F (а..я) and U+0450..U+045F (ѐ..џ) to their capitals.
    const unsigned code = ((byte(0) & 0x1Fu) << 6) | (byte(1) & 0x3Fu);
    unsigned upper = code;
    if (code >= 0x430 && code <= 0x44F)
        upper = code - 0x20;
    else if (code >= 0x450 && code <= 0x45F)
        upper = code - 0x50;
    return {char(0xC0 | (upper >> 6)), char(0x80 | (upper & 0x3F))};
}

// "brellin" -> "Brellin", "de_la_cruz" -> "De_La_Cruz": every letter that
// follows a non-letter is capitalised.
std::string capitalise_words(const std::string& text) {
    std::string result = text;
    bool word_start = true;
    for (char& c : result) {
        const bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
        // Letters inside a word are lowered too, so "MCDONALD" becomes "Mcdonald".
        if (letter && word_start && c >= 'a')
            c = char(c - 32);
        else if (letter && !word_start && c <= 'Z')
            c = char(c + 32);
        // A byte of a multi-byte UTF-8 character counts as neither a letter nor a break, so an
        // ASCII letter right after it is lowered rather than capitalised.
        word_start = !letter && !(static_cast<unsigned char>(c) >= 0x80);
    }
    return result;
}

std::string json_as_text(const Json& value) {
    // A contact given as a number or another non-string value shows as its JSON text; for example,
    // 42 becomes "42".
    return value.is_string() ? value.get<std::string>() : value.dump();
}

}  // namespace

std::string author_initials(const std::string& name) {
    std::istringstream stream(name);
    std::string initials;
    std::string word;
    // Words are split on whitespace and at most two are used, so "ilva sorvena" gives "IS" and an
    // empty name gives "".
    for (int i = 0; i < 2 && stream >> word; ++i)
        initials += upper_first_character(word);
    return initials;
}

AuthorsScreen::AuthorsScreen(App& app_)
    : ResponsiveScreen(app_, app_), lang(&Language::instance()) {
    // The seal on a transparent ground: the page's tint shows around it.
    logo_raw = load_image("vorn_logo.png");
    for (const auto& [key, file] : photo_files()) {
        Image photo = load_image(file);
        // A photo is stored only when it loaded, so an author without one has no entry and gets an
        // initials tile.
        if (!photo.empty())
            author_images.emplace(key, std::move(photo));
    }
    // Authors must exist before the relayout builds their cards; the qualified call runs this
    // class's _relayout directly.
    _collect_authors();
    AuthorsScreen::_relayout(app.window_size);
}

// A picture that is missing or unreadable leaves its place empty: the logo
// is not drawn and the author gets an initials tile.
Image AuthorsScreen::load_image(const std::string& file) const {
    // Only ImageError is caught; any other exception leaves the constructor.
    try {
        return Image::load(resource_file(assets_dir + "/" + file));
    } catch (const ImageError&) {
        return {};
    }
}

void AuthorsScreen::on_language_change() {
    // The language object is fetched again, so names, contacts and every rendered text are rebuilt
    // in the new language.
    lang = &Language::instance();
    _collect_authors();
    _relayout(app.window_size);
}

void AuthorsScreen::_collect_authors() {
    std::vector<std::string> keys;
    for (const std::string& key : lang->keys()) {
        if (key.starts_with(AUTHOR_PREFIX) && (*lang)[key].is_string())
            keys.push_back(key);
    }
    // Sorting fixes the card order alphabetically by key, so "author_brellin" comes before
    // "author_sorvena".
    std::sort(keys.begin(), keys.end());
    if (keys.empty())
        keys = {"author_brellin", "author_sorvena"};

    const Json contact_map = lang->get("author_contacts", Json::object());
    authors.clear();
    for (const std::string& key : keys) {
        Author author;
        author.image_key = key;
        if (lang->contains(key)) {
            author.name = lang->text(key);
        } else {
            // Seven characters is the length of "author_", so "author_brellin" becomes "Brellin".
            const std::string bare = key.starts_with("author_") ? key.substr(7) : key;
            author.name = capitalise_words(bare);
        }
        if (const auto photo = author_images.find(key); photo != author_images.end())
            author.image = photo->second;
        // Contacts are used only when author_contacts is an object holding an array for this key;
        // each line is trimmed and blank ones are dropped.
        if (contact_map.is_object() && contact_map.contains(key) && contact_map[key].is_array()) {
            for (const Json& line : contact_map[key]) {
                std::string text = trim(json_as_text(line));
                if (!text.empty())
                    author.contacts.push_back(std::move(text));
            }
        }
        authors.push_back(std::move(author));
    }
}

void AuthorsScreen::_relayout(Size size) {
    background.set(size, {235, 240, 255}, {249, 250, 254});
    // The layout never works below 900×650; a smaller window shows only part of the page, while
    // the background is still built at the real size.
    const int W = std::max(size.width, 900);
    const int H = std::max(size.height, 650);
    _build_header(W);
    _build_cards(W, H);
    _build_menu_button(W, H);
}

void AuthorsScreen::_build_header(int W) {
    // For example, W = 1800 gives hp = 100, vp = max(12, min(100, 56)) = 56 and top = 28.
    const int hp = std::max(48, W / 18);
    const int vp = std::max(12, std::min(hp, W / 32));
    const int top = std::max(8, vp / 2);

    struct Line {
        const char* key;
        int size;
        bool bold;
        Color color;
    };
    // Sizes follow the width; at W = 1800 they are 52, 47, 42 and 42 px.
    const Line lines[] = {{"university_name", std::max(26, W / 34), true, primary_color},
                          {"faculty_name", std::max(22, W / 38), false, text_color},
                          {"lecturer", std::max(20, W / 42), false, muted_text},
                          {"supervisor", std::max(20, W / 42), false, muted_text}};
    header_surfaces.clear();
    int y = top;
    for (const Line& line : lines) {
        Image image = get_font(line.size, line.bold).render(lang->text(line.key), line.color);
        const IntRect rect{hp, y, image.width(), image.height()};
        header_surfaces.push_back({std::move(image), rect, line.size});
        // The next line starts at least 14 px below, or a quarter of the size if that is larger;
        // size 52 gives 14.
        y = rect.bottom() + std::max(14, line.size / 4);
    }

    // The logo grows with the window like everything else (at 4K too), within an eighth of it.
    const int L = std::max(120, std::min(scaled_px(180, calc_scale(app.window_size)), W / 8));
    logo_surface = logo_raw.empty() ? Image() : logo_raw.scaled({L, L});
    logo_position = {W - hp - L, std::max(8, vp / 2)};
    // The gap below the header stays between 10 and 20 px; L = 180 gives 180 / 12 + 4 = 19.
    cards_top = y + std::max(10, std::min(L / 12 + 4, 20));
}

Image AuthorsScreen::_build_author_photo(const Author& author, int side) const {
    if (!author.image.empty())
        return author.image.scaled({side, side});
    Image tile(side, side);
    {
        // In Source mode the fill's colour is written as it is rather than blended onto the tile's
        // initial pixels; Over then blends the outline and initials on top.
        Painter painter(tile, Painter::Mode::Source);
        painter.fill_rounded_rect({0, 0, side, side}, {240, 243, 255}, side / 5);
        painter.set_mode(Painter::Mode::Over);
        // Integer division sets the corner radius; side 120 gives 24, with a 2 px outline inside
        // the tile.
        painter.draw_rounded_rect({0, 0, side, side}, {215, 222, 245}, side / 5, 2);
        const std::string initials = author_initials(author.name);
        if (!initials.empty()) {
            const Image text =
                get_font(std::max(24, side / 3), true).render(initials, primary_color);
            // The text is centred on the tile; for example, side 120 and text 60×40 put it at (30,
            // 40).
            painter.blit(text, {side / 2 - text.width() / 2, side / 2 - text.height() / 2});
        }
    }
    return tile;
}

// A card holds the photo on its left and the texts beside it, so that a short, wide card fits
// on every screen; a text too wide for its column is set smaller, never below body text.
AuthorsScreen::CardLayout AuthorsScreen::_prepare_card_layout(const Author& author, int cw,
                                                              double scale) const {
    const double s = std::clamp(scale, 0.75, 1.0);
    const double z = calc_scale(app.window_size);
    CardLayout layout;
    // For example, cw = 600 at scale 1 gives padding max(scaled 16, 25) and a photo side
    // max(scaled 96, 180).
    const int ip = std::max(scaled_px(16, z), int((cw / 24) * s));
    const int ps = std::max(scaled_px(96, z), int(cw * 0.3 * s));
    layout.photo = PlacedImage{_build_author_photo(author, ps), {ip, ip, ps, ps}};
    const int text_left = ip + ps + ip;
    const int column = std::max(1, cw - text_left - ip);
    int offset = ip;

    const auto add_text = [&](const std::string& text, int size, bool bold, Color color) {
        // A text that starts smaller than body text is never shrunk; otherwise the size drops by 1
        // px until it fits or reaches body size, where it may still overflow.
        const int floor = std::min(size, body_px(z));
        Font font = get_font(size, bold);
        while (size > floor && font.text_width(text) > column)
            font = get_font(--size, bold);
        Image image = font.render(text, color);
        const int height = image.height();
        const IntRect rect{text_left, offset, image.width(), height};
        layout.texts.push_back({std::move(image), rect, size});
        return height;
    };
    const int body = std::max(body_px(z), int(cw * 0.032 * s));
    offset +=
        add_text(author.name, std::max(font_px(26, z), int(cw * 0.05 * s)), true, text_color) +
        scaled_px(4, z);
    // The tagline is chosen by language code in the code itself, not from the language file.
    const std::string tagline = lang->lang() == "rus" ? "Автор" : "Author";
    offset += add_text(tagline, body, false, muted_text) + scaled_px(4, z);
    if (!author.contacts.empty()) {
        offset += scaled_px(8, z);
        const std::string label =
            lang->text_or("contacts_label", lang->lang() == "rus" ? "Контакты" : "Contacts");
        offset += add_text(label, body, true, accent_text) + scaled_px(4, z);
        for (const std::string& line : author.contacts)
            offset += add_text(line, body, false, muted_text) + scaled_px(2, z);
    }
    // The card is as tall as the taller of its photo column and its text column, each with padding
    // above and below.
    layout.height = std::max(ip + ps + ip, offset + ip);
    return layout;
}

void AuthorsScreen::_build_cards(int W, int H) {
    author_cards.clear();
    card_scale = 1.0;
    const int hp = std::max(48, W / 18);
    const int gap = std::max(18, W / 60);
    const int area = W - 2 * hp;
    const int n = int(authors.size());
    // Without authors, cards_bottom equals cards_top, so the menu button goes straight under the
    // header.
    if (n == 0) {
        cards_bottom = cards_top;
        return;
    }
    const double z = calc_scale(app.window_size);
    // The height left between the header and the button, after bottom padding, the button's gap
    // and the button itself.
    const int available = std::max(
        0, H - cards_top - hp / 2 - std::max(20, hp / 2) - scaled_px(MENU_BUTTON_HEIGHT, z));

    // For example, area 1600 with 520 px per column and two authors gives min(2, 3, 3) = 2
    // columns.
    int columns = std::max(1, std::min({n, 3, area / scaled_px(520, calc_scale(app.window_size))}));
    int rows = 0;
    int cw = 0;
    std::vector<CardLayout> layouts;
    // Cards that do not fit the height even at the smallest scale are put side by side in one
    // more column while they stay wide enough, so that a narrow window shows every author at
    // once rather than one card over the others' names.
    while (true) {
        // Rows are rounded up: five authors in three columns take two rows.
        rows = (n + columns - 1) / columns;
        cw = (area - gap * (columns - 1)) / columns;
        card_scale = 1.0;
        const auto lay_out_all = [&](double scale) {
            std::vector<CardLayout> all;
            for (const Author& author : authors)
                all.push_back(_prepare_card_layout(author, cw, scale));
            return all;
        };
        // The lambda reads `layouts` by reference, so it always measures the latest layout; every
        // row is counted as tall as the tallest card.
        const auto total_height = [&] {
            int tallest = 0;
            for (const CardLayout& layout : layouts)
                tallest = std::max(tallest, layout.height);
            return tallest * rows + gap * (rows - 1);
        };
        layouts = lay_out_all(1.0);
        if (available > 0 && total_height() > available) {
            // For example, 600 px available against 750 needed gives 0.8; the scale never goes
            // below 0.75, so the result may still be too tall.
            card_scale = std::max(0.75, double(available) / total_height());
            layouts = lay_out_all(card_scale);
        }
        // A non-positive available height counts as fitting, which stops the loop without adding
        // columns.
        const bool fits = available <= 0 || total_height() <= available;
        const int wider = columns + 1;
        if (fits || wider > std::min(n, 3) ||
            (area - gap * (wider - 1)) / wider < MIN_FALLBACK_CARD_WIDTH)
            break;
        columns = wider;
    }

    // The cards and the Menu button below them stand in the middle of the height there is,
    // not at its top.
    int tallest = 0;
    for (const CardLayout& layout : layouts)
        tallest = std::max(tallest, layout.height);
    const int block = tallest * rows + gap * (rows - 1);
    // The block is centred in the height left over: available 700 and block 500 start the cards
    // 100 px lower; a block taller than the space starts at cards_top and scrolls.
    int row_y = cards_top + (available > block ? (available - block) / 2 : 0);
    cards_bottom = cards_top;
    for (int row = 0; row < rows; ++row) {
        int row_height = 0;
        for (int k = 0; k < columns && row * columns + k < n; ++k) {
            CardLayout& layout = layouts[row * columns + k];
            AuthorCard card;
            // Layout positions are relative to the card, and place() shifts them to the card's
            // place on the page.
            card.rect = {hp + k * (cw + gap), row_y, cw, layout.height};
            const auto place = [&](PlacedImage& part) {
                part.rect.x += card.rect.x;
                part.rect.y += card.rect.y;
            };
            if (layout.photo) {
                place(*layout.photo);
                // Photos and texts are moved out of `layouts`, which is not read again.
                card.photo = std::move(layout.photo);
            }
            for (PlacedImage& text : layout.texts) {
                place(text);
                card.texts.push_back(std::move(text));
            }
            row_height = std::max(row_height, layout.height);
            cards_bottom = std::max(cards_bottom, card.rect.bottom());
            author_cards.push_back(std::move(card));
        }
        // Each row advances by its own tallest card, not by the overall tallest used for centring.
        row_y += row_height + gap;
    }
}

void AuthorsScreen::_build_menu_button(int W, int H) {
    const double s = calc_scale(app.window_size);
    const int hp = std::max(48, W / 18);
    const int height = scaled_px(MENU_BUTTON_HEIGHT, s);
    const int width = std::min(W - 2 * hp, scaled_px(320, s));
    const int gap = std::max(scaled_px(MENU_BUTTON_GAP, s), hp / 2);
    // The button sits one gap below the cards, but never lower than half a padding above the
    // bottom edge.
    const int y = std::min(cards_bottom + gap, H - hp / 2 - height);
    // Cards reaching below the button's gap scroll in the band above it instead of lying under
    // the button.
    cards_view = {0, cards_top, W, std::max(0, y - gap - cards_top)};
    // For example, cards ending at 1200 in a band ending at 900 can scroll by 300.
    scroll_max_offset = std::max(0, cards_bottom - cards_view.bottom());
    // A relayout keeps the current offset within the new limits instead of resetting it.
    scroll_offset = std::clamp(scroll_offset, 0, scroll_max_offset);
    // Any previous button is replaced; its callback captures this screen, which owns the button.
    menu_button.emplace(
        app, lang->text("btn_menu"), Point{(W - width) / 2, y}, Size{width, height},
        [this] { to_menu(); }, menu_button_options(height));
}

IntRect AuthorsScreen::scroll_track() const {
    const int width = std::max(6, scaled_px(8, calc_scale(app.window_size)));
    const int right = author_cards.empty() ? cards_view.right() : author_cards.back().rect.right();
    // The track sits one track width right of the last card, but never past the band's right edge.
    return {std::min(cards_view.right() - width, right + width), cards_view.y, width, cards_view.h};
}

void AuthorsScreen::_scroll(int delta) {
    if (delta == 0 || scroll_max_offset == 0)
        return;
    // Each unit of delta moves the view by SCROLL_STEP; a positive delta lowers the offset, and
    // the result stays within 0..scroll_max_offset.
    scroll_offset = std::clamp(scroll_offset - delta * SCROLL_STEP, 0, scroll_max_offset);
}

void AuthorsScreen::to_menu() {
    app.active_screen = app.menu_screen.get();
}

void AuthorsScreen::_check_events() {
    SDL_Event event;
    while (poll_event(event)) {
        if (handle_window_event(event))
            continue;
        // The same event also goes to _scroll, which ignores it when it carries no wheel movement.
        if (const auto at = press_position(event); at && menu_button->rect.contains(*at))
            menu_button->command();
        _scroll(wheel_delta(event));
    }
}

void AuthorsScreen::_update_screen() {
    {
        // The Painter lives only in this block, so its drawing is flushed before the button draws
        // itself.
        Painter painter(screen);
        painter.blit(background.image(), {0, 0});
        for (const PlacedImage& line : header_surfaces)
            painter.blit(line.image, {line.rect.x, line.rect.y});
        if (!logo_surface.empty())
            painter.blit(logo_surface, logo_position);
        {
            std::optional<Painter::ClipSaver> clip;
            // Cards are clipped only while they scroll; otherwise they fit and need no clip.
            if (scroll_max_offset > 0)
                clip.emplace(painter, cards_view);
            const int dy = -scroll_offset;
            for (const AuthorCard& card : author_cards) {
                draw_card(painter, card.rect.moved(0, dy), CARD_STYLE);
                if (card.photo)
                    painter.blit(card.photo->image, {card.photo->rect.x, card.photo->rect.y + dy});
                for (const PlacedImage& text : card.texts)
                    painter.blit(text.image, {text.rect.x, text.rect.y + dy});
            }
        }
        if (scroll_max_offset > 0)
            draw_scroll_bar(painter, scroll_bar(scroll_track(), cards_view.h,
                                                cards_bottom - cards_top, scroll_offset));
    }
    menu_button->draw_button();
    if (layout_report)
        report_layout(*layout_report);
}

void AuthorsScreen::report_layout(LayoutReport& report) const {
    for (std::size_t i = 0; i < header_surfaces.size(); ++i)
        report.text("header line " + std::to_string(i + 1), header_surfaces[i].rect, -1,
                    header_surfaces[i].px);
    if (!logo_surface.empty())
        report.picture("logo", {logo_position.x, logo_position.y, logo_surface.width(),
                                logo_surface.height()});
    // Scrolled cards are reported whole when any of them shows, in the band that cuts them and
    // shows a scroll bar.
    const bool scrolls = scroll_max_offset > 0;
    // band is the clip area's id while scrolling and −1 otherwise; it is passed as each card's
    // parent.
    const int band = scrolls ? report.clip_area("cards", cards_view, -1, true) : -1;
    if (scrolls)
        report.control("scroll bar", scroll_track());
    // Rectangles are shifted by the scroll; while scrolling, one wholly outside the band is left
    // out, and one partly inside is reported whole.
    const auto shown = [&](IntRect rect) -> std::optional<IntRect> {
        rect = rect.moved(0, -scroll_offset);
        if (scrolls && rect.intersected(cards_view).empty())
            return std::nullopt;
        return rect;
    };
    for (std::size_t i = 0; i < author_cards.size(); ++i) {
        const AuthorCard& card = author_cards[i];
        const auto card_rect = shown(card.rect);
        if (!card_rect)
            continue;
        const int self = report.area("author card " + std::to_string(i + 1), *card_rect, band);
        report.outline(self, card_corner_radius(CARD_STYLE, app.window_size),
                       card_outline_width(app.window_size));
        if (card.photo) {
            if (const auto rect = shown(card.photo->rect))
                report.picture("photo", *rect, self);
        }
        for (std::size_t k = 0; k < card.texts.size(); ++k) {
            if (const auto rect = shown(card.texts[k].rect))
                report.text("text " + std::to_string(k + 1), *rect, self, card.texts[k].px);
        }
    }
    menu_button->report_layout(report, "menu button");
}

}  // namespace kelvarium
