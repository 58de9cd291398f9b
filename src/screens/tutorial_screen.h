// The tutorial: a short text guide to the program, a title and sections of
// bullet items, set in one white card and read like a document: the wheel,
// the keys and a draggable scroll bar move through a text taller than the
// card, the card shows only whole lines, bullets hang, and a change of
// language keeps the section on show. A button and Esc go back to the menu.
// The text comes from the language file ("menu_tutorial"); whatever is
// missing or malformed there is replaced by a built-in one-section guide in
// the current language, never reported as an error.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/font.h"
#include "platform/image.h"
#include "platform/json.h"
#include "screens/screen_support.h"
#include "ui/button.h"
#include "ui/ui_base.h"

namespace kelvarium {

class Language;

struct TutorialSection {
    std::string heading;
    std::vector<std::string> items;  // never empty
};

struct TutorialContent {
    std::string title;
    std::vector<TutorialSection> sections;
};

// The guide that a "menu_tutorial" value gives for the language `lang_code`
// ("rus" or any other code for English); `value` is nullopt when the
// language file lacks the key.
TutorialContent resolve_tutorial_content(const std::optional<Json>& value,
                                         const std::string& lang_code);

class TutorialScreen : public ResponsiveScreen {
  public:
    static constexpr int BUTTON_HEIGHT = 60;  // at the reference size

    explicit TutorialScreen(App& app);

    void on_language_change() override;
    void _check_events() override;
    void _update_screen() override;
    void to_menu();

    TutorialContent _resolve_tutorial_content() const;
    // Lays the guide out as images for a text column `width` pixels wide.
    void _build_tutorial_lines(int width);
    // An item as lines no wider than `width` (words are never split): a
    // bullet ("- " then words) continues on lines that start with two
    // spaces; an empty line inside the item stays an empty line. A bullet's
    // words are wrapped to `width` less the bullet's hanging indent, where
    // the layout sets them: its first line behind a bullet mark, the others
    // under the first line's words.
    std::vector<std::string> _wrap_text_lines(const std::string& text, int width) const;
    std::vector<std::string> _wrap_single_line(const std::string& paragraph, int width) const;
    void _scroll(int delta);
    // Moves the text by `pixels` within its limits.
    void _scroll_by(int pixels);
    void _handle_key(const SDL_KeyboardEvent& key);
    // True when the press lies on the scroll bar; the thumb then follows the
    // pointer until the button is released.
    bool _handle_bar_press(Point position);
    void _handle_bar_motion(Point position);
    ScrollBar _scroll_bar() const;

    struct PlacedText {
        Image image;
        Point offset;  // from the card's inner top-left corner, before scrolling
        int px = 0;    // the font size
    };
    // Whether a laid-out line shows: only lines that lie whole in the view
    // are drawn, so that no line is ever cut at the view's edges.
    bool _line_shown(const PlacedText& text) const;

    Language* lang;
    Color primary_color{72, 104, 255};
    Color text_color{0, 0, 0};
    Color muted_text{0, 0, 0};
    Font title_font;
    Font heading_font;
    Font body_font;
    Background background;
    IntRect card_rect;
    int card_padding = 0;
    std::vector<PlacedText> text_layout;
    std::optional<Button> back_button;
    int scroll_offset = 0;
    int scroll_view_height = 0;
    int content_height = 0;
    int scroll_max_offset = 0;
    int scroll_step = 48;
    double scale = 1.0;
    // The text's view inside the card, and the bar beside it when the text scrolls.
    IntRect view_rect;
    IntRect scroll_track;
    // Where each section starts in the laid-out text, for keeping the
    // section on show across a change of language or size.
    std::vector<int> section_tops;
    // The hanging indent of a bullet's lines, and one line's step for the
    // arrow keys.
    int bullet_indent = 0;
    int line_step = 0;
    bool bar_dragging = false;

  protected:
    void _relayout(Size size) override;

  private:
    void report_layout(LayoutReport& report) const;
    // Where the view's top lies: in which part of the text (the title, then
    // each section) and how far into it.
    struct Anchor {
        std::size_t part = 0;
        double share = 0.0;
    };
    Anchor _anchor() const;
    int _offset_of(const Anchor& anchor) const;
    // Where on the thumb the pointer holds it.
    int bar_grab_ = 0;
};

}  // namespace kelvarium
