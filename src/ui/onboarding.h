// The first-run tour overlay: dims the window except the areas the current
// step points at, outlines them, and shows a callout with a title, a wrapped
// explanation and a navigation hint beside the first of them. While a tour
// runs the overlay sees every event before the screen and keeps the screen
// from being operated by accident; a step may let left clicks on its
// highlighted areas through. The owning screen builds the steps, calls
// handle_event first and draw last.
#pragma once

#include <concepts>
#include <functional>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include <SDL.h>

#include "platform/font.h"
#include "platform/geometry.h"
#include "platform/image.h"
#include "shell/screen_host.h"
#include "ui/layout_report.h"

namespace kelvarium {

// What a step points at: a fixed rectangle, a function asked anew every
// frame (so that the highlight follows its element through re-layouts, and
// may yield nothing), or nothing at all.
class StepTarget {
  public:
    using Source = std::function<std::optional<IntRect>()>;

    StepTarget() = default;
    StepTarget(std::nullopt_t) {}
    StepTarget(IntRect rect) : target_(rect) {}
    template <class F>
    requires std::is_invocable_r_v<std::optional<IntRect>, F> StepTarget(F source)
        : target_(Source(std::move(source))) {}

    std::optional<IntRect> resolve() const;

  private:
    std::variant<std::monostate, IntRect, Source> target_;
};

struct OnboardingStep {
    std::string title = "";
    // Wrapped to the callout's width; a line break forces a new line.
    std::string body = "";
    // The one area to highlight; consulted only when `rects` is absent.
    StepTarget rect = {};
    // Several areas; an empty list means no highlight at all.
    std::optional<std::vector<StepTarget>> rects = std::nullopt;
    // "left", "right", "top" or "bottom" of the first highlight; anything
    // else acts as "right".
    std::string placement = "right";
    // Margin around each target; int(18 x scale) when absent.
    std::optional<int> padding = std::nullopt;
    // Corner radius of each highlight; 16 when absent.
    std::optional<int> radius = std::nullopt;
    // Left clicks inside a highlight reach the screen below.
    bool allow_click_through = false;
    // Used when the guide has no hint of its own.
    std::optional<std::string> hint = std::nullopt;
};

struct OnboardingGuideOptions {
    Color overlay_color{10, 14, 32, 200};
    Color accent_color{98, 181, 255};
};

// Splits `text` into lines no wider than `max_width` in `font`: words are
// never broken, a line break always starts a new line (two give an empty
// line), and an empty text is one empty line.
std::vector<std::string> wrap_text(const std::string& text, const Font& font, int max_width);

class OnboardingGuide {
  public:
    static constexpr const char* DEFAULT_HINT =
        "ЛКМ — дальше, ПКМ/Backspace — назад, Esc — пропустить";

    using CompletionAction = std::function<void(bool skipped)>;

    explicit OnboardingGuide(ScreenHost& host, const OnboardingGuideOptions& options = {});

    // Begins at the first step; nothing happens for an empty list. The
    // action is called once when the tour ends: true when it was skipped,
    // false when it ran past its last step.
    void start(std::vector<OnboardingStep> steps, CompletionAction on_complete = {},
               std::string hint = {});
    // Ends the tour. The guide is cleared before the action runs, so the
    // action may start another tour or switch screens.
    void stop(bool aborted = false);
    // Replaces the steps of a running tour (after a language switch, say);
    // an empty list skips the tour.
    void update_steps(std::vector<OnboardingStep> steps,
                      std::optional<std::string> hint = std::nullopt, bool keep_index = true);
    void next();
    void prev();
    // True when the guide consumed the event; the screen must then ignore it.
    bool handle_event(const SDL_Event& event);
    // Draws the dimming layer, the highlights and the callout over the frame.
    void draw();

    bool active() const { return active_; }
    std::size_t index() const { return index_; }
    const std::vector<OnboardingStep>& steps() const { return steps_; }
    double scale() const { return scale_; }
    // The current step's highlights: its targets grown by the padding.
    std::vector<IntRect> highlights() const;
    // Where the callout card was last drawn.
    const IntRect& callout_rect() const { return callout_rect_; }
    // The screen's controls, which a highlight frame must not cut across: a frame's margin
    // shrinks until every control is wholly inside it or wholly outside.
    std::function<std::vector<IntRect>()> controls;
    // Adds the callout and its texts, as last drawn, to `report` on the overlay layer.
    void report_layout(LayoutReport& report) const;

    ScreenHost& host;
    Color overlay_color;
    Color accent_color;
    // The accent a little lighter: outlines and the title.
    Color accent_soft;
    Font title_font;
    Font body_font;
    Font hint_font;

  private:
    struct CalloutKey {
        unsigned generation = 0;
        std::size_t index = 0;
        int window_width = 0;
        double scale = 0.0;
        friend bool operator==(const CalloutKey&, const CalloutKey&) = default;
    };

    void build_fonts(double scale);
    bool click_passes_through(Point position) const;
    void build_callout();
    IntRect place_callout(Size window, const std::vector<IntRect>& highlights) const;
    // The card on `placement`'s side of the frame numbered `anchor`.
    IntRect place_callout_at(const std::string& placement, Size window,
                             const std::vector<IntRect>& highlights, std::size_t anchor = 0) const;

    bool active_ = false;
    std::vector<OnboardingStep> steps_;
    std::size_t index_ = 0;
    CompletionAction on_complete_;
    std::string hint_text_;
    double scale_ = 1.0;
    // Bumped whenever the steps or the hint change, so the callout is built
    // again; otherwise frames reuse the layer and the callout.
    unsigned generation_ = 0;
    std::optional<CalloutKey> callout_key_;
    Image callout_;
    Image overlay_layer_;
    IntRect callout_rect_;
    // The callout's corner radius and outline width, as last drawn.
    int callout_radius_ = 0;
    int callout_outline_ = 2;
    // The callout's texts (title, body lines, hint) relative to its top-left corner.
    struct CalloutText {
        std::string name;
        IntRect rect;
        int px = 0;
        bool caption = false;
    };
    std::vector<CalloutText> callout_texts_;
};

}  // namespace kelvarium
