// The main menu, the screen the program starts in: a header card with the
// two institution logos and five lines of title text, a card of five
// stacked buttons (demonstration, tutorial, theory, authors, exit), and a
// round language button in the header's corner. On the first run it plays
// the menu tour, which explains the language button, the menu and each
// button, and then hands over to the demo screen's tour.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "platform/image.h"
#include "ui/button.h"
#include "ui/onboarding.h"
#include "ui/ui_base.h"

namespace kelvarium {

class Language;

class MenuScreen : public ResponsiveScreen {
  public:
    struct ButtonSpec {
        const char* label_key;
        void (MenuScreen::*action)();
        bool primary;
    };
    static const std::array<ButtonSpec, 5> button_specs;

    struct PlacedImage {
        Image image;
        IntRect rect;
        int px = 0;  // the font size of a text
    };

    explicit MenuScreen(App& app);

    void on_language_change() override;
    void _check_events() override;
    void _update_screen() override;

    void to_demo();
    void to_tutorial();
    void to_theory();
    void to_authors();
    void quite_demo();
    void lang_change();

    // The text rendered at the largest size from max(base_size, 18) down
    // that fits max_width x max_height, shrinking 2 points a step when
    // `fast`, else 1; never below 18 (an odd start shrinking by 2 stops at 19).
    Image _render_line_to_fit(const std::string& text, int base_size, bool bold, int max_width,
                              int max_height, bool fast, int* size_used = nullptr) const;
    // The rectangle of the menu button whose label has `label_key`.
    std::optional<IntRect> _button_rect(const std::string& label_key) const;
    std::vector<OnboardingStep> _build_onboarding_steps() const;
    std::string _onboarding_hint() const;
    // Starts the tour on the first frame that finds it due.
    void _maybe_start_onboarding();
    void _finish_onboarding(bool skipped);

    Language* lang;
    Color primary_color{72, 104, 255};
    Color text_color{35, 38, 46};
    Background background;
    IntRect header_rect;
    std::vector<PlacedImage> header_surfaces;
    IntRect card_rect;
    // The sizes the last layout settled on.
    int button_height = 0;
    int button_gap = 0;
    int inner_padding = 0;
    std::vector<Button> buttons;
    std::optional<Button> lang_button;
    // "Tour": shows the menu's tour again, under the language button.
    std::optional<Button> tour_button;
    void replay_tour();
    // The logos as loaded (empty when a file is missing) and scaled.
    Image left_logo_raw;
    Image right_logo_raw;
    int logo_size = 0;
    PlacedImage left_logo;
    PlacedImage right_logo;
    OnboardingGuide onboarding;
    bool _onboarding_started = false;

  protected:
    void _relayout(Size size) override;

  private:
    // A reference length grown with the window above the reference size.
    int K(int length) const { return int(length * k_); }
    double k_ = 1.0;
    // The language button's square in the header's top-right corner.
    IntRect language_button_rect(int outer) const;
    void build_header(const IntRect& language_button);
    void build_buttons();
    void report_layout(LayoutReport& report) const;
};

}  // namespace kelvarium
