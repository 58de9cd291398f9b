// The theory reader's links: the contents entries and the references to
// sections and equations lead to their place in the document; the pointer
// becomes a hand over them. A link to an outside address is never opened
// (the program has no network): its address shows in a tooltip.
#include <algorithm>
#include <cmath>

#include "platform/painter.h"
#include "screens/theory_screen.h"

namespace kelvarium {

namespace {

// A target is shown this far below the top of the view, so that the heading
// it names is not pressed against the view's edge.
constexpr double TARGET_MARGIN_POINTS = 6.0;

// The start of the UTF-8 character that holds byte `at`.
std::size_t character_start(const std::string& text, std::size_t at) {
    while (at > 0 && at < text.size() && (static_cast<unsigned char>(text[at]) & 0xC0) == 0x80)
        --at;
    return at;
}

// `text` cut in its middle, with an ellipsis there, to fit `width` in `font`. An address is
// read by its start and its end.
std::string fitted(const std::string& text, const Font& font, int width) {
    if (font.text_width(text) <= width)
        return text;
    std::size_t keep = std::min<std::size_t>(text.size(), 4096);
    while (keep > 2) {
        keep = keep * 9 / 10;
        const std::string head = text.substr(0, character_start(text, keep / 2));
        const std::string tail = text.substr(character_start(text, text.size() - keep / 2));
        const std::string candidate = head + "…" + tail;
        if (font.text_width(candidate) <= width)
            return candidate;
    }
    return "…";
}

}  // namespace

void TheoryScreen::go_to_place(const PdfPlace& place) {
    if (place.page < 0 || place.page >= int(page_sizes.size()))
        return;
    go_to_page(place.page);
    const double pixels_per_point = double(scaled_pages[std::size_t(page_index)].rect.h) /
                                    (page_sizes[std::size_t(page_index)].height / PDF_RENDER_SCALE);
    const int top = int(std::nearbyint((place.y - TARGET_MARGIN_POINTS) * pixels_per_point));
    page_scroll = std::clamp(top, 0, page_scroll_limit);
}

const std::vector<PdfLink>& TheoryScreen::_page_links() {
    if (links_page_ != page_index) {
        links_.clear();
        links_page_ = page_index;
        if (document_ && page_index < int(page_sizes.size())) {
            try {
                links_ = document_->links(page_index);
            } catch (const PdfError&) {
                // A page whose links cannot be read still reads as a page.
            }
        }
    }
    return links_;
}

IntRect TheoryScreen::_link_rect(const PdfLink& link) const {
    const IntRect& page = scaled_pages.at(std::size_t(page_index)).rect;
    const Size size = page_sizes.at(std::size_t(page_index));
    const double sx = page.w / (size.width / PDF_RENDER_SCALE);
    const double sy = page.h / (size.height / PDF_RENDER_SCALE);
    const int left = page.x - page_pan + int(std::floor(link.x0 * sx));
    const int top = page.y - page_scroll + int(std::floor(link.y0 * sy));
    const int right = page.x - page_pan + int(std::ceil(link.x1 * sx));
    const int bottom = page.y - page_scroll + int(std::ceil(link.y1 * sy));
    return {left, top, right - left, bottom - top};
}

const PdfLink* TheoryScreen::_link_at(Point position) {
    if (scaled_pages.empty() || !page_view_rect.contains(position))
        return nullptr;
    for (const PdfLink& link : _page_links()) {
        if (_link_rect(link).contains(position))
            return &link;
    }
    return nullptr;
}

void TheoryScreen::_show_hand(bool hand) {
    if (hand == hand_pointer_)
        return;
    hand_pointer_ = hand;
    // Without a pointer of its own (no display, say) the system keeps its arrow.
    if (hand && !hand_cursor_)
        hand_cursor_.reset(SDL_CreateSystemCursor(SDL_SYSTEM_CURSOR_HAND));
    if (hand && hand_cursor_)
        SDL_SetCursor(hand_cursor_.get());
    else if (!hand)
        SDL_SetCursor(SDL_GetDefaultCursor());
}

void TheoryScreen::_update_pointer(Point position) {
    pointer_ = position;
    if (contents_open && contents_rect.contains(position)) {
        hovered_link = -1;
        contents_hover_ = _contents_entry_at(position);
        _show_hand(contents_hover_.has_value());
        tooltip_text_.clear();
        return;
    }
    contents_hover_.reset();
    const bool busy = _slider_dragging || _bar_dragging || _pan_bar_dragging || _page_dragging;
    const PdfLink* link = busy ? nullptr : _link_at(position);
    hovered_link = link ? int(link - links_.data()) : -1;
    // The page label takes a typed page number on a click.
    const bool on_label = !busy && page_label_rect && page_label_rect->contains(position);
    _show_hand(link || on_label);
    static const std::string none;
    const std::string& address = link ? link->uri : none;
    const int padding = std::max(4, tooltip_font->pixel_size() / 2);
    const int margin = 8;
    if (address != tooltip_text_) {
        tooltip_text_ = address;
        tooltip_image_ = Image();
        if (!address.empty()) {
            const int widest = std::max(40, window_width_ - 2 * margin - 2 * padding);
            try {
                tooltip_image_ =
                    tooltip_font->render(fitted(address, *tooltip_font, widest), {255, 255, 255});
            } catch (const std::exception&) {
                // An address the text renderer refuses is not shown; the hand still says that
                // the place is a link.
                tooltip_text_.clear();
            }
        }
    }
    if (tooltip_text_.empty())
        return;
    const int w = tooltip_image_.width() + 2 * padding;
    const int h = tooltip_image_.height() + 2 * padding;
    // Below and right of the pointer's tip, kept inside the window; above it near the bottom.
    const int x = std::clamp(position.x + 12, margin, std::max(margin, window_width_ - margin - w));
    int y = position.y + 22;
    if (y + h > window_height_ - margin)
        y = position.y - 8 - h;
    tooltip_rect_ = {x, std::max(margin, y), w, h};
}

void TheoryScreen::_draw_tooltip(Painter& painter) const {
    if (tooltip_text_.empty())
        return;
    painter.fill_rounded_rect(tooltip_rect_, {34, 38, 52}, 6);
    const int padding = (tooltip_rect_.w - tooltip_image_.width()) / 2;
    painter.blit(tooltip_image_, {tooltip_rect_.x + padding, tooltip_rect_.y + padding});
}

}  // namespace kelvarium
