// The authors page: a header of four lines (institution, faculty, lecturer,
// supervisor) with the institution's logo at the right, one card per author
// with a photo or an initials tile, the name, the word "Author" and optional
// contact lines, and a button back to the menu. The authors are the
// language file's text-valued keys beginning with "author"; cards shrink,
// down to three quarters, when they do not fit the window's height. Nothing
// scrolls.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/font.h"
#include "platform/image.h"
#include "ui/button.h"
#include "ui/ui_base.h"

namespace kelvarium {

class Language;

// The first letters of the first two words of `name`, upper-cased (Latin
// and Cyrillic letters); one word gives one letter.
std::string author_initials(const std::string& name);

class AuthorsScreen : public ResponsiveScreen {
  public:
    static constexpr int MENU_BUTTON_HEIGHT = 64;
    static constexpr int MENU_BUTTON_GAP = 20;
    // Cards narrower than this are not made to gain a column.
    static constexpr int MIN_FALLBACK_CARD_WIDTH = 400;
    static constexpr int SCROLL_STEP = 48;

    struct Author {
        std::string name;
        std::string image_key;
        Image image;  // empty when the author has no photo
        std::vector<std::string> contacts;
    };
    struct PlacedImage {
        Image image;
        IntRect rect;
        int px = 0;  // the font size of a text
    };
    struct AuthorCard {
        IntRect rect;
        std::optional<PlacedImage> photo;
        std::vector<PlacedImage> texts;
    };
    // A card laid out at the origin: its height and the tops of its parts.
    struct CardLayout {
        int height = 0;
        std::optional<PlacedImage> photo;
        std::vector<PlacedImage> texts;
    };

    explicit AuthorsScreen(App& app);

    void on_language_change() override;
    void _check_events() override;
    void _update_screen() override;
    void to_menu();

    void _collect_authors();
    void _build_header(int W);
    void _build_cards(int W, int H);
    CardLayout _prepare_card_layout(const Author& author, int card_width, double scale) const;
    Image _build_author_photo(const Author& author, int side) const;
    void _build_menu_button(int W, int H);
    // Scrolls the cards by `delta` wheel notches (positive: towards the top).
    void _scroll(int delta);
    // Where the scroll bar runs when the cards scroll: just right of the cards.
    IntRect scroll_track() const;

    Language* lang;
    std::string assets_dir = "_internal/images";
    Color primary_color{72, 104, 255};
    Color text_color{33, 36, 44};
    Color muted_text{96, 105, 124};
    Color accent_text{72, 104, 255};
    Background background;
    Image logo_raw;  // empty when the logo could not be loaded
    std::map<std::string, Image> author_images;
    std::vector<Author> authors;
    std::vector<PlacedImage> header_surfaces;
    Image logo_surface;
    Point logo_position;
    int cards_top = 0;
    int cards_bottom = 0;
    // The scale the cards were last laid out at: 1.0, or down to 0.75.
    double card_scale = 1.0;
    std::vector<AuthorCard> author_cards;
    std::optional<Button> menu_button;
    // The band between the header and the menu button in which the cards are shown. When the
    // cards are taller than it, they scroll inside it with the wheel; otherwise it is unused.
    IntRect cards_view;
    int scroll_offset = 0;
    int scroll_max_offset = 0;

  protected:
    void _relayout(Size size) override;

  private:
    void report_layout(LayoutReport& report) const;
    Image load_image(const std::string& file) const;
};

}  // namespace kelvarium
