// The theory reader: the theory document of the current interface language, one page at a
// time on a white card. Pages turn with buttons, keys, and the wheel past a page's end; a zoom
// slider, a scroll bar beside a page taller than its view, live links (the pointer a hand over
// them), the document's outline as a list of contents, and a typed page number make it read like
// the readers students know. A page wider than its view pans sideways (a drag of the page, Shift
// and the wheel, the arrow keys, a scroll bar below it), and a reading mode gives the page the
// whole window, as wide as the window allows. Each language keeps its page while the program
// runs. The document is
// opened when the screen is first shown (and again after a change of language), and its pages are
// rendered as they are needed: the page on show at once, the next one ahead of time on a worker
// thread. Only the pages next to the one on show are kept, so a document of any length takes a
// bounded amount of memory. When the document cannot be shown the card says why, in the current
// language, and everything else keeps working.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <future>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/font.h"
#include "platform/image.h"
#include "platform/pdf_document.h"
#include "screens/screen_support.h"
#include "ui/button.h"
#include "ui/slider.h"
#include "ui/ui_base.h"

namespace kelvarium {

class Language;
class Painter;

// The sections of two outlines matched entry by entry, as their first pages: every entry when
// the outlines have as many, else their top-level entries when those agree in number; none
// when neither does.
struct MatchedSections {
    std::vector<int> from;
    std::vector<int> to;
};
MatchedSections match_sections(const std::vector<PdfOutlineEntry>& from,
                               const std::vector<PdfOutlineEntry>& to);
// The section of `starts` that holds `page`; -1 before the first.
int section_index(const std::vector<int>& starts, int page);
// The page of a document of `to_pages` pages that matches `page` of one of `from_pages`: as
// far into the same section, or, with no matched sections, as far into the document.
int matching_page(const MatchedSections& sections, int page, int from_pages, int to_pages);

class TheoryScreen : public ResponsiveScreen {
  public:
    static constexpr double PDF_RENDER_SCALE = 2.0;
    static constexpr double DEFAULT_PAGE_ZOOM = 1.4;
    static constexpr double MIN_PAGE_ZOOM = 0.8;
    static constexpr double MAX_PAGE_ZOOM = 2.4;
    static constexpr double ZOOM_STEP = 0.05;
    static constexpr int SCROLL_STEP = 48;
    // A key held down acts again at most this often, so that pages turned by
    // the key's repeat can still be seen.
    static constexpr int KEY_REPEAT_MS = 200;
    // Wheel notches past a page's end that turn the page, when no more than
    // WHEEL_RESISTANCE_MS apart.
    static constexpr int WHEEL_RESISTANCE = 2;
    static constexpr int WHEEL_RESISTANCE_MS = 1000;
    // The page images the screen holds at any time, whatever the document.
    static constexpr std::size_t PAGE_MEMORY_LIMIT = std::size_t(150) << 20;
    // A page larger than this at PDF_RENDER_SCALE (a poster, say) is rendered
    // at a lower scale: it is only ever shown scaled down to the view.
    static constexpr double MAX_PAGE_PIXELS = 6e6;

    static constexpr Color BACKGROUND{240, 244, 255};
    static constexpr Color MESSAGE_TEXT{34, 38, 52};
    static constexpr Color PAGE_LABEL{110, 118, 134};
    static constexpr Color ACCENT{72, 104, 255};
    static constexpr Color LINK_TINT{72, 104, 255, 46};

    struct PlacedImage {
        Image image;
        IntRect rect;
    };

    explicit TheoryScreen(App& app);
    ~TheoryScreen() override;

    void _check_events() override;
    void _update_screen() override;

    void last_page();
    void next_page();
    void to_menu();
    // Shows page `index` (clamped to the document) at its top, or at its
    // bottom when coming back to it from the page after.
    void go_to_page(int index, bool at_bottom = false);
    // Shows `place` at the top of the view, as near as the page's scroll
    // allows; a link's or an outline entry's target.
    void go_to_place(const PdfPlace& place);
    // Shows the page alone in the whole window, at most as wide as the window, or goes back to
    // the card; the page and the place on it stay.
    void toggle_reading_mode();
    bool reading_mode = false;
    // Changes the zoom by `steps` slider steps, or sets it.
    void zoom_by(int steps);
    void set_zoom(double zoom);

    void _scale_pages(int view_width, int view_height);
    void _update_scroll_limits();
    void _build_status_surfaces(int margin_x, int margin_top, int view_height, int content_width);
    void _build_buttons(int W, int H);
    void _build_zoom_slider(int W);
    void _apply_zoom_from_slider();
    // True when the press lies on the knob or the track and starts a drag.
    bool _handle_zoom_slider_mouse_down(Point position);
    void _stop_zoom_slider_drag();
    void _handle_zoom_slider_motion(Point position);
    void _update_page_label();
    void _load_pdf_pages();
    // Opens the document the first time the screen needs it.
    void _ensure_loaded();
    // The lines of the message `key` in the loaded document's language, with
    // "{detail}" filled in; an unknown key gives the "load_error" lines.
    std::vector<std::string> _status_message(const std::string& key,
                                             const std::string& detail) const;
    void _check_buttons(Point position);
    // Scrolls by `delta` wheel notches within the page.
    void _handle_scroll(int delta);
    // A wheel notch: scrolls, and past the page's end pushes on to the next
    // or previous page.
    void _handle_wheel(int delta);
    void _handle_key(const SDL_KeyboardEvent& key);
    // A press of mouse button `button` at `at`.
    void _handle_press(Point at, int button, int clicks = 1);
    // Moves the page by `pixels` within its limit; false when it did not move.
    bool _scroll_by(int pixels);
    // Moves the page sideways by `pixels` (positive: towards its right edge) within its limit;
    // false when it did not move.
    bool _pan_by(int pixels);
    // The bar below a page wider than its view, as it is now.
    ScrollBar _pan_bar() const;
    bool _handle_pan_bar_down(Point position);
    void _handle_pan_bar_motion(Point position);
    // A press on the page that is larger than its view grabs it; the page then follows the
    // pointer until the button is released.
    bool _handle_page_grab(Point position);
    void _handle_page_drag(Point position);
    // The scroll bar beside the page view as it is now.
    ScrollBar _scroll_bar() const;
    // True when the press lies on the scroll bar; the thumb then follows the
    // pointer until the button is released.
    bool _handle_scroll_bar_down(Point position);
    void _handle_scroll_bar_motion(Point position);
    // The links of the page on show, read from the document when first asked.
    const std::vector<PdfLink>& _page_links();
    // Where a link of the page on show lies on the screen now.
    IntRect _link_rect(const PdfLink& link) const;
    // The link under `position`, if the page shows one there; valid until the page changes.
    const PdfLink* _link_at(Point position);
    // Follows the pointer: the hand over a link, an external link's address
    // in a tooltip.
    void _update_pointer(Point position);
    // The contents: the document's outline in a list that opens over the page.
    void toggle_contents();
    void close_contents();
    // The outline entry whose section holds the page on show; -1 before the first.
    int _current_section() const;
    // The outline entry of the contents row under `position`, when the list is open.
    std::optional<int> _contents_entry_at(Point position) const;
    // Scrolls the open list by `delta` wheel notches.
    void _scroll_contents(int delta);
    // The typed page number: a click on the page label lets the user type
    // a page number, which Enter goes to and Esc forgets.
    void start_page_entry();
    void cancel_page_entry();
    // True when the key was the entry's.
    bool _handle_page_entry_key(const SDL_KeyboardEvent& key);
    bool page_entry_active = false;
    std::string page_entry_text;
    // The field of the typed number, inside the page label.
    IntRect page_entry_rect;
    // Whether the pointer is now the hand.
    bool hand_pointer() const { return hand_pointer_; }
    // The address shown for the external link under the pointer; empty when none.
    const std::string& tooltip_text() const { return tooltip_text_; }
    // The current page scaled for the view; pages are scaled when first
    // shown after a layout or a zoom change, not every frame.
    const Image& _current_page_image();
    // The bytes of all page images held now, rendered and scaled.
    std::size_t page_image_bytes() const;
    // The pages rendered since the document was opened, ahead of time included.
    int pages_rendered() const { return pages_rendered_; }

    Language* lang;
    std::string lang_code;
    std::map<std::string, std::string> pdf_paths{{"rus", "_internal/theory/theory_ru.pdf"},
                                                 {"eng", "_internal/theory/theory_en.pdf"}};
    // Every page's size rendered at PDF_RENDER_SCALE, in document order. A size is read when
    // its page is first placed ({0, 0} until then), so that opening a long document costs no
    // more than opening a short one.
    std::vector<Size> page_sizes;
    // The placement of every page, made when the page is first shown after a layout or a zoom
    // change (an empty rectangle until then); only the page on show has its image.
    std::vector<PlacedImage> scaled_pages;
    std::vector<std::string> status_lines;
    std::vector<PlacedImage> status_surfaces;
    IntRect content_rect;
    IntRect page_view_rect;
    int page_index = 0;
    // The contents entry last chosen from the list, until the page changes; -1 for none.
    int chosen_entry_ = -1;
    double page_zoom = DEFAULT_PAGE_ZOOM;
    int page_scroll = 0;
    int page_scroll_limit = 0;
    std::unique_ptr<ParamSlider> zoom_slider;
    bool _slider_dragging = false;
    int slider_panel_height = 0;
    int slider_panel_gap = 0;
    int slider_panel_width = 0;
    std::optional<Font> body_font;
    std::optional<Font> label_font;
    std::optional<Font> tooltip_font;
    std::optional<Button> prev_button;
    std::optional<Button> menu_button;
    std::optional<Button> next_button;
    // The "Page 2/12" line; absent while there are no pages.
    Image page_label_surface;
    std::optional<IntRect> page_label_rect;
    // The document's outline, in reading order.
    std::vector<PdfOutlineEntry> outline;
    // Beside the page label; absent when the document has no outline.
    std::optional<Button> contents_button;
    bool contents_open = false;
    // One row of the contents list: the entry's title in lines and its page
    // number, placed relative to the top of the list's content.
    struct ContentsRow {
        int entry = 0;
        IntRect rect;
        std::vector<PlacedImage> lines;
        PlacedImage page;
    };
    std::vector<ContentsRow> contents_rows;
    // Where a contents row is on the screen now.
    IntRect _contents_row_rect(const ContentsRow& row) const;
    // The list's card, the part of it that shows rows, and its scroll bar.
    IntRect contents_rect;
    IntRect contents_view;
    IntRect contents_track;
    int contents_scroll = 0;
    int contents_scroll_limit = 0;
    // The scroll bar's track, right of the page view; shown while the page
    // is taller than the view.
    IntRect scroll_track;
    bool _bar_dragging = false;
    // How far the page is moved left, in pixels, and the most it can be: a page wider than its
    // view shows its left edge at 0.
    int page_pan = 0;
    int page_pan_limit = 0;
    // The bar's track below the page view; shown while the page is wider than the view.
    IntRect pan_track;
    bool _pan_bar_dragging = false;
    bool _page_dragging = false;
    // Beside the page label, on the other side from the contents button: into the reading mode
    // and back.
    std::optional<Button> reading_button;
    // The link under the pointer, tinted; -1 when none.
    int hovered_link = -1;
    // Milliseconds of a steady clock; tests set their own.
    std::function<std::uint64_t()> now_ms;

  protected:
    void _relayout(Size size) override;

  private:
    int zoom_label_size_ = 16;
    int zoom_value_size_ = 20;
    int zoom_track_height_ = 8;
    void report_layout(LayoutReport& report) const;
    // The page rendered at (about) PDF_RENDER_SCALE, from the kept pages,
    // the worker's, or rendered now. Throws PdfError.
    Image _rendered_page(int index);
    // The size of page `index`, read from the document the first time.
    Size _page_size(int index);
    // Gives page `index` its placement for the current view and zoom, if it has none.
    void _place_page(int index);
    double _render_scale(int index);
    std::size_t _page_bytes_estimate(int index);
    // The view the placements are for, and the page whose scaled image is kept.
    Size scaled_view_;
    int scaled_image_page_ = -1;
    // Keeps the pages next to `index` within the memory limit and has the
    // worker render the next one.
    void _keep_pages_near(int index);
    // Takes the worker's page when it is done (or waits for it).
    void _collect_prefetch(bool wait);
    void _close_document();
    void _show_render_failure(const std::string& message);

    struct Prefetch {
        int index = -1;
        std::future<Image> image;
    };

    bool loaded_ = false;
    int pages_rendered_ = 0;
    std::unique_ptr<PdfDocument> document_;
    std::filesystem::path document_path_;
    std::map<int, Image> rendered_;
    Prefetch prefetch_;
    int margin_x_ = 0;
    int margin_top_ = 0;
    int content_width_ = 0;
    // When a key last acted, for the pace of held keys.
    std::optional<std::uint64_t> last_key_action_ms_;
    // Wheel notches pushed past the page's end: positive down, negative up.
    int overscroll_ = 0;
    std::uint64_t last_overscroll_ms_ = 0;
    // Where on the thumb the pointer holds it.
    int bar_grab_ = 0;
    int pan_grab_ = 0;
    // Where a drag of the page began, and the page's pan and scroll then.
    Point drag_origin_;
    int drag_pan_ = 0;
    int drag_scroll_ = 0;
    void _build_reading_button();
    void _layout_reading_mode(int W, int H);

    // The links of page `links_page_`; -1 when none are read.
    std::vector<PdfLink> links_;
    int links_page_ = -1;
    // The pointer's last place on this screen.
    std::optional<Point> pointer_;
    bool hand_pointer_ = false;
    struct FreeCursor {
        void operator()(SDL_Cursor* cursor) const { SDL_FreeCursor(cursor); }
    };
    std::unique_ptr<SDL_Cursor, FreeCursor> hand_cursor_;
    void _show_hand(bool hand);
    void _build_contents();
    void _build_contents_list();
    // The width of the page label on the document's last page or while a page number is
    // typed, the widest it gets.
    int _widest_page_label() const;
    // " · first" or " · last" after the page label, in the interface's language.
    std::string _page_end_note(bool last) const;
    Image _page_entry_image(const std::string& prefix, const std::string& total);
    void _draw_contents(Painter& painter) const;
    void _report_contents(LayoutReport& report, int card) const;
    std::optional<Font> contents_font_;
    // The page and scroll last shown in each language while the program runs.
    struct Place {
        int page = 0;
        int scroll = 0;
    };
    std::map<std::string, Place> places_;
    // Where the next layout puts the newly loaded document of another language.
    std::optional<Place> pending_place_;
    // Loads the document of language `code` and puts off to the next layout
    // the place to show in it: the one last shown in that language when it
    // lies in the section on show now, else as far into the same section.
    void _change_document_language(const std::string& code);
    std::optional<int> contents_hover_;
    double scale_ = 1.0;
    void _draw_tooltip(Painter& painter) const;
    std::string tooltip_text_;
    Image tooltip_image_;
    IntRect tooltip_rect_;
    int window_width_ = 0;
    int window_height_ = 0;
};

}  // namespace kelvarium
