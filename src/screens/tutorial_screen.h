// The tutorial: a short text guide to the program, a title and sections of
// bullet items, set in one white card that scrolls with the wheel when the
// text is taller than the card, and a button back to the menu. The text
// comes from the language file ("menu_tutorial"); whatever is missing or
// malformed there is replaced by a built-in one-section guide in the
// current language, never reported as an error.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/font.h"
#include "platform/image.h"
#include "platform/json.h"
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
    // spaces; an empty line inside the item stays an empty line.
    std::vector<std::string> _wrap_text_lines(const std::string& text, int width) const;
    std::vector<std::string> _wrap_single_line(const std::string& paragraph, int width) const;
    void _scroll(int delta);

    struct PlacedText {
        Image image;
        Point offset;  // from the card's inner top-left corner, before scrolling
        int px = 0;    // the font size
    };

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

  protected:
    void _relayout(Size size) override;

  private:
    void report_layout(LayoutReport& report) const;
};

}  // namespace kelvarium
