/*
 * Runs a step-by-step tour over a screen. start, update_steps and stop manage the step list, the
 * current index and a completion action, and each of them bumps generation_ so the cached callout
 * card is rebuilt. Each draw rescales the fonts when the window's scale changes, works out
 * highlight frames from the step's targets, cuts them out of a dimming overlay, builds the callout
 * card or reuses it, and places the card where it covers no frame. While active, handle_event
 * takes the input and turns keys, clicks and wheel turns into next, prev or stop. report_layout
 * records the frames, the card and its texts on layer 1.
 */
#include "ui/onboarding.h"

#include <algorithm>
#include <cmath>

#include "platform/painter.h"
#include "ui/ui_base.h"

namespace kelvarium {

namespace {

constexpr int DEFAULT_RADIUS = 16;
constexpr int CARD_RADIUS = 16;
// Opaque: nothing of the screen behind may show through the words.
constexpr Color CARD_COLOR{20, 26, 46, 255};
constexpr Color BODY_COLOR{235, 240, 252};
constexpr Color HINT_COLOR{180, 192, 212};
// Gaps at the reference size; they grow with the window like the fonts.
constexpr int LINE_GAP = 6;
constexpr int TITLE_GAP = 12;
constexpr int HINT_GAP = 12;
// Stands for a forced line break among the words of a text.
constexpr const char* LINE_BREAK = "\n";

Color lightened(Color c) {
    // Each channel is scaled by 1.08, rounded down and capped: 200 becomes 216, and 250 becomes
    // 255. Only r, g and b are passed on.
    const auto channel = [](int v) { return std::min(255, int(std::floor(v * 1.08))); };
    return {channel(c.r), channel(c.g), channel(c.b)};
}

std::string trimmed(const std::string& s, bool leading) {
    // Trailing spaces are always removed, leading ones only when asked. A string that is empty or
    // all spaces gives an empty string.
    const auto first = leading ? s.find_first_not_of(' ') : 0;
    if (first == std::string::npos)
        return {};
    const auto last = s.find_last_not_of(' ');
    return s.substr(first, last - first + 1);
}

// "Esc — skip" is one unit: the spaces around a dash become no-break spaces, so a wrapped hint
// breaks only between its parts, never after a key.
std::string keep_keys_with_actions(std::string text) {
    const std::string dash = " \u2014 ";
    const std::string bound = "\u00a0\u2014\u00a0";
    // The search resumes after the inserted text, so a replacement is never scanned again.
    for (auto at = text.find(dash); at != std::string::npos;
         at = text.find(dash, at + bound.size()))
        text.replace(at, dash.size(), bound);
    return text;
}

int scaled(double factor, double scale) {
    // Truncates toward zero: 18 at scale 1.5 gives 27, and at 0.9 gives 16.
    return static_cast<int>(factor * scale);
}

}  // namespace

std::optional<IntRect> StepTarget::resolve() const {
    // A fixed rectangle is returned as it is. A source function is called on each resolve and may
    // report no rectangle; an empty function gives none.
    if (const auto* rect = std::get_if<IntRect>(&target_))
        return *rect;
    if (const auto* source = std::get_if<Source>(&target_))
        return *source ? (*source)() : std::nullopt;
    return std::nullopt;
}

std::vector<std::string> wrap_text(const std::string& text, const Font& font, int max_width) {
    std::string spaced;
    for (char c : text) {
        // Surrounding the marker with spaces makes it a word of its own when the text is split on
        // spaces.
        if (c == '\n')
            spaced += std::string(" ") + LINE_BREAK + " ";
        else
            spaced += c;
    }
    std::vector<std::string> words;
    std::size_t start = 0;
    while (true) {
        const auto space = spaced.find(' ', start);
        // Splits on single spaces, so two spaces in a row give an empty word. At the last word,
        // npos makes substr take the rest of the string.
        words.push_back(spaced.substr(start, space - start));
        if (space == std::string::npos)
            break;
        start = space + 1;
    }

    std::vector<std::string> lines;
    std::string current;
    for (const std::string& word : words) {
        if (word == LINE_BREAK) {
            // A forced break pushes the current line even when it is empty, so "a\n\nb" gives "a",
            // "", "b".
            lines.push_back(trimmed(current, false));
            current.clear();
            continue;
        }
        // Dropping leading spaces keeps the joining space off a line's first word.
        const std::string candidate = trimmed(current + " " + word, true);
        if (font.text_width(candidate) <= max_width) {
            current = candidate;
        } else {
            // Skips an empty line when the first word alone is already too wide.
            if (!current.empty())
                lines.push_back(current);
            // A word wider than max_width starts a line of its own and is never split, so that
            // line can exceed the width.
            current = word;
        }
    }
    if (!current.empty())
        lines.push_back(current);
    // An empty text still gives one empty line, so callers always get at least one line.
    if (lines.empty())
        lines.emplace_back();
    return lines;
}

// The fonts start at their reference sizes, and build_fonts replaces them once a scale is known.
// accent_soft is derived once here.
OnboardingGuide::OnboardingGuide(ScreenHost& host_, const OnboardingGuideOptions& options)
    : host(host_),
      overlay_color(options.overlay_color),
      accent_color(options.accent_color),
      accent_soft(lightened(options.accent_color)),
      title_font(get_font(26, true)),
      body_font(get_font(18)),
      hint_font(get_font(16)) {}

// Clearing the cache key forces the next build_callout to render with the new fonts.
void OnboardingGuide::build_fonts(double scale) {
    title_font = get_font(font_px(26, scale), true);
    body_font = get_font(body_px(scale));
    hint_font = get_font(caption_px(scale));
    scale_ = scale;
    callout_key_.reset();
}

void OnboardingGuide::start(std::vector<OnboardingStep> steps, CompletionAction on_complete,
                            std::string hint) {
    steps_ = std::move(steps);
    index_ = 0;
    active_ = !steps_.empty();
    // An empty tour never ends, so it keeps no action that could fire later.
    on_complete_ = active_ ? std::move(on_complete) : nullptr;
    hint_text_ = std::move(hint);
    // A new generation invalidates a cached card even when the index and window width are
    // unchanged.
    ++generation_;
    build_fonts(scale_);
}

void OnboardingGuide::stop(bool aborted) {
    // State is cleared before the action runs, so the action sees an inactive guide. If it starts
    // a new tour, that tour is not cleared here afterwards.
    CompletionAction action = std::move(on_complete_);
    active_ = false;
    steps_.clear();
    index_ = 0;
    on_complete_ = nullptr;
    ++generation_;
    if (action)
        action(aborted);
}

void OnboardingGuide::update_steps(std::vector<OnboardingStep> steps,
                                   std::optional<std::string> hint, bool keep_index) {
    if (!active_)
        return;
    if (steps.empty()) {
        stop(true);
        return;
    }
    // Uses the new list's size: with index 5 and three new steps the tour resumes at step index 2.
    // The completion action is kept.
    index_ = keep_index ? std::min(index_, steps.size() - 1) : 0;
    steps_ = std::move(steps);
    if (hint)
        hint_text_ = std::move(*hint);
    ++generation_;
    build_fonts(scale_);
}

void OnboardingGuide::next() {
    if (!active_)
        return;
    ++index_;
    // Stepping past the last step ends the tour as completed, not aborted.
    if (index_ >= steps_.size())
        stop(false);
}

void OnboardingGuide::prev() {
    if (!active_)
        return;
    // At the first step this does nothing.
    if (index_ > 0)
        --index_;
}

std::vector<IntRect> OnboardingGuide::highlights() const {
    std::vector<IntRect> result;
    if (!active_ || index_ >= steps_.size())
        return result;
    const OnboardingStep& step = steps_[index_];
    // Without a padding of its own, a step gets 18 pixels scaled to the window.
    const int padding = step.padding.value_or(scaled(18, scale_));
    std::vector<IntRect> targets;
    const auto add = [&](const StepTarget& target) {
        if (const auto rect = target.resolve())
            targets.push_back(*rect);
    };
    // A step's list of targets replaces its single rect. Targets that resolve to nothing are
    // skipped.
    if (step.rects) {
        for (const StepTarget& target : *step.rects)
            add(target);
    } else {
        add(step.rect);
    }
    const std::vector<IntRect> others = controls ? controls() : std::vector<IntRect>{};
    // A frame cuts across a rectangle that it neither holds whole nor misses.
    const auto cuts = [](const IntRect& frame, const IntRect& other) {
        const IntRect common = frame.intersected(other);
        // A frame {0,0,10,10} and a control {5,5,10,10} share {5,5,5,5}, which is neither whole
        // rectangle, so the frame cuts the control. A control lying wholly inside the frame does
        // not count as cut.
        return !common.empty() && common != other && common != frame;
    };
    // One frame per target. Its margin shrinks until it cuts across no control that is not
    // itself a target and meets no other target's frame, so that each frame shows exactly
    // what the step names.
    std::vector<int> margins(targets.size(), padding);
    const auto frame_of = [&](std::size_t i) {
        const int m = margins[i];
        return IntRect{targets[i].x - m, targets[i].y - m, targets[i].w + 2 * m,
                       targets[i].h + 2 * m};
    };
    const auto clear_of_others = [&](std::size_t i) {
        const IntRect frame = frame_of(i);
        for (const IntRect& other : others) {
            const bool named = std::find(targets.begin(), targets.end(), other) != targets.end();
            // A control named as a target is ignored, and so is a control that wholly holds this
            // target, such as the panel the target lies in.
            if (!named && cuts(frame, other) && other.intersected(targets[i]) != targets[i])
                return false;
        }
        for (std::size_t j = 0; j < targets.size(); ++j) {
            // Frames may still meet when their targets themselves overlap.
            if (j != i && !frame.intersected(frame_of(j)).empty() &&
                targets[i].intersected(targets[j]).empty())
                return false;
        }
        return true;
    };
    // This ends because margins only shrink and stop at 0. A frame still in conflict at margin 0
    // is kept as it is.
    for (bool changed = true; changed;) {
        changed = false;
        for (std::size_t i = 0; i < targets.size(); ++i) {
            // A step at a time round the targets, so that neighbours give way alike.
            if (margins[i] > 0 && !clear_of_others(i)) {
                --margins[i];
                changed = true;
            }
        }
    }
    for (std::size_t i = 0; i < targets.size(); ++i)
        result.push_back(frame_of(i));
    // A frame never leaves the window: a target at its edge is framed up to the edge.
    const SDL_Surface* surface = host.drawing_surface();
    // Frames wholly outside the window are dropped. Without a drawing surface, frames are neither
    // clipped nor dropped.
    if (surface) {
        const IntRect window{0, 0, surface->w, surface->h};
        for (IntRect& area : result)
            area = area.intersected(window);
        result.erase(std::remove_if(result.begin(), result.end(),
                                    [](const IntRect& area) { return area.empty(); }),
                     result.end());
    }
    return result;
}

bool OnboardingGuide::click_passes_through(Point position) const {
    // Only reached from handle_event while active, when index_ names a step.
    if (!steps_[index_].allow_click_through)
        return false;
    // When this returns true, handle_event returns false and the click reaches the screen beneath.
    const auto areas = highlights();
    return std::any_of(areas.begin(), areas.end(),
                       [&](const IntRect& area) { return area.contains(position); });
}

bool OnboardingGuide::handle_event(const SDL_Event& event) {
    // A return of true means the guide used the event and the screen must not handle it.
    if (!active_)
        return false;
    switch (event.type) {
        case SDL_QUIT:
            // Quitting always reaches the screen.
            return false;
        case SDL_WINDOWEVENT:
            // Resizes pass through so the screen can lay itself out again; every other window
            // event is kept.
            return event.window.event != SDL_WINDOWEVENT_RESIZED &&
                   event.window.event != SDL_WINDOWEVENT_SIZE_CHANGED;
        case SDL_KEYDOWN:
            // A held key repeats; one press is one step, however long it
            // is held.
            if (event.key.repeat)
                return true;
            switch (event.key.keysym.sym) {
                case SDLK_RETURN:
                case SDLK_SPACE:
                case SDLK_RIGHT:
                    next();
                    break;
                case SDLK_LEFT:
                case SDLK_BACKSPACE:
                    prev();
                    break;
                case SDLK_ESCAPE:
                    stop(true);
                    break;
                default:
                    break;
            }
            return true;
        case SDL_MOUSEBUTTONDOWN:
            if (event.button.button == SDL_BUTTON_LEFT) {
                // A click inside a frame of a click-through step goes to the screen and does not
                // advance the tour.
                if (click_passes_through({event.button.x, event.button.y}))
                    return false;
                next();
            } else if (event.button.button == SDL_BUTTON_RIGHT) {
                prev();
            }
            return true;
        case SDL_MOUSEWHEEL: {
            // A turn of the wheel away from the user steps back, like the
            // right button.
            const int y =
                event.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -event.wheel.y : event.wheel.y;
            if (y > 0)
                prev();
            return true;
        }
        default:
            // All other events are swallowed, so the screen gets no other input during the tour.
            return true;
    }
}

void OnboardingGuide::build_callout() {
    const int window_width = host.drawing_surface()->w;
    const CalloutKey key{generation_, index_, window_width, scale_};
    // The same generation, step, window width and scale reuse the card and callout_texts_ from the
    // last build.
    if (callout_key_ == key)
        return;
    callout_key_ = key;

    const OnboardingStep& step = steps_[index_];
    // In an 800-pixel window at scale 1 this is min(520, 384) = 384, and p is 18, so the text
    // column is 348 pixels.
    const int max_width = std::min(scaled(520, scale_), static_cast<int>(window_width * 0.48));
    const int p = std::max(14, scaled(18, scale_));

    // The title and the hint wrap like the body when they are wider than the card's text
    // column, so that no line is cut at the card's edge.
    const int column = max_width - 2 * p;
    const auto lines_of = [](const std::string& text, const Font& font, Color color, int width) {
        std::vector<Image> images;
        for (const std::string& line : wrap_text(text, font, width))
            images.push_back(font.render(line, color));
        return images;
    };
    // Where the tour stands, "3/11", at the right end of the title's first line.
    const Image counter = hint_font.render(
        std::to_string(index_ + 1) + "/" + std::to_string(steps_.size()), HINT_COLOR);
    const int counter_room = counter.width() + p;
    const std::vector<Image> title =
        lines_of(step.title, title_font, accent_soft, std::max(1, column - counter_room));
    const std::vector<Image> body = lines_of(step.body, body_font, BODY_COLOR, column);
    // The guide's own hint comes first, then the step's, then DEFAULT_HINT.
    const std::string& hint_text = !hint_text_.empty()                ? hint_text_
                                   : step.hint && !step.hint->empty() ? *step.hint
                                                                      : DEFAULT_HINT;
    const std::vector<Image> hint =
        lines_of(keep_keys_with_actions(hint_text), hint_font, HINT_COLOR, column);

    const int line_gap = std::max(LINE_GAP, scaled(LINE_GAP, scale_));
    const int title_gap = std::max(TITLE_GAP, scaled(TITLE_GAP, scale_));
    const int hint_gap = std::max(HINT_GAP, scaled(HINT_GAP, scale_));
    const int radius = std::max(CARD_RADIUS, scaled(CARD_RADIUS, scale_));
    int widest = 0;
    int title_height = title.empty() ? counter.height() : 0;
    int hint_height = 0;
    int body_height = 0;
    for (const Image& line : title) {
        widest = std::max(widest, line.width() + counter_room);
        title_height += line.height();
    }
    for (const Image& line : hint) {
        widest = std::max(widest, line.width());
        hint_height += line.height();
    }
    for (const Image& line : body) {
        widest = std::max(widest, line.width());
        // Every body line, the last included, adds line_gap, matching the gap put leaves after
        // each line.
        body_height += line.height() + line_gap;
    }
    const int content_width = std::min(column, widest);
    // A short text still gets a card half as wide as max_width: with widest 200 and p 18 the width
    // is max(236, 192) = 236.
    const int width = std::max(content_width + 2 * p, max_width / 2);
    const int height = p + title_height + title_gap + body_height + hint_gap + hint_height + p;

    // The image is at least 1 by 1 even if the computed size is not positive.
    callout_ = Image(std::max(width, 1), std::max(height, 1));
    Painter card(callout_, Painter::Mode::Source);
    card.fill_rounded_rect({0, 0, width, height}, CARD_COLOR, radius);
    callout_radius_ = radius;
    callout_outline_ = std::max(2, scaled(2, scale_));
    card.draw_rounded_rect({0, 0, width, height}, accent_soft, radius, callout_outline_);
    callout_texts_.clear();
    // Each line's rectangle is stored relative to the card, and report_layout later shifts it by
    // callout_rect_.
    const auto put = [&](const char* name, const std::vector<Image>& lines, int y, int gap,
                         const Font& font, bool caption) {
        for (const Image& line : lines) {
            card.blit(line, {p, y});
            callout_texts_.push_back(
                {name, IntRect{p, y, line.width(), line.height()}, font.pixel_size(), caption});
            y += line.height() + gap;
        }
    };
    put("title", title, p, 0, title_font, false);
    put("body line", body, p + title_height + title_gap, line_gap, body_font, false);
    put("hint", hint, p + title_height + title_gap + body_height + hint_gap, 0, hint_font, true);
    // The counter sits in the top right corner, inside the padding, level with the title's first
    // line.
    const Point counter_at{width - p - counter.width(), p};
    card.blit(counter, counter_at);
    callout_texts_.push_back(
        {"step counter", IntRect{counter_at.x, counter_at.y, counter.width(), counter.height()},
         hint_font.pixel_size(), true});
}

IntRect OnboardingGuide::place_callout(Size window, const std::vector<IntRect>& areas) const {
    // The step's side of its first frame first; a card that would cover a frame there goes to
    // the first other place where it covers none (the step's side of its other frames, then the
    // other sides of each), so the user always sees what is being explained.
    const std::string& wanted = steps_[index_].placement;
    const auto covers = [&](const IntRect& card) {
        return std::any_of(areas.begin(), areas.end(),
                           [&](const IntRect& area) { return !card.intersected(area).empty(); });
    };
    // Needs callout_ already built, because place_callout_at takes the card's size from it.
    const IntRect first = place_callout_at(wanted, window, areas, 0);
    if (!covers(first))
        return first;
    // With no frames there is still one anchor, the window's centre.
    const std::size_t anchors = std::max<std::size_t>(1, areas.size());
    for (std::size_t anchor = 1; anchor < anchors; ++anchor) {
        const IntRect card = place_callout_at(wanted, window, areas, anchor);
        if (!covers(card))
            return card;
    }
    for (std::size_t anchor = 0; anchor < anchors; ++anchor) {
        for (const char* side : {"right", "left", "bottom", "top"}) {
            const IntRect card = place_callout_at(side, window, areas, anchor);
            if (!covers(card))
                return card;
        }
    }
    // When every place covers a frame, the card goes to the step's first choice anyway.
    return first;
}

IntRect OnboardingGuide::place_callout_at(const std::string& placement, Size window,
                                          const std::vector<IntRect>& areas,
                                          std::size_t anchor) const {
    const int w = callout_.width();
    const int h = callout_.height();
    const int gap = std::max(12, scaled(18, scale_));
    // A frame index past the end uses the last frame.
    const IntRect target = areas.empty() ? IntRect{window.width / 2, window.height / 2, 1, 1}
                                         : areas[std::min(anchor, areas.size() - 1)];
    int left = 0;
    int top = 0;
    if (placement == "left") {
        // The card's right edge ends gap pixels left of the target: a target starting at x 100
        // with gap 18 gives a left edge of 82 - w.
        left = std::max(gap, target.left() - gap) - w;
        top = target.center_y() - h / 2;
    } else if (placement == "top") {
        left = target.center_x() - w / 2;
        top = std::max(gap, target.top() - gap) - h;
    } else if (placement == "bottom") {
        left = target.center_x() - w / 2;
        top = std::min(window.height - h - gap, target.bottom() + gap);
    } else {
        // Any placement other than "left", "top" or "bottom" puts the card to the right.
        left = std::min(window.width - w - gap, target.right() + gap);
        top = target.center_y() - h / 2;
    }
    // Inside the window with the margin; when the card does not fit, the
    // left and top margins win.
    left = std::max(gap, std::min(left, window.width - w - gap));
    top = std::max(gap, std::min(top, window.height - h - gap));
    return {left, top, w, h};
}

void OnboardingGuide::draw() {
    if (!active_ || steps_.empty())
        return;
    SDL_Surface* surface = host.drawing_surface();
    const Size window{surface->w, surface->h};
    const double scale = calc_scale(window);
    // Fonts are rebuilt only when the scale really changes, not on every frame.
    if (std::abs(scale - scale_) > 0.001)
        build_fonts(scale);

    const std::vector<IntRect> areas = highlights();
    // The overlay image is made again only when the window size changes.
    if (overlay_layer_.size() != window)
        overlay_layer_ = Image(window.width, window.height);
    {
        Painter layer(overlay_layer_, Painter::Mode::Source);
        layer.fill(overlay_color);
        const int radius = steps_[index_].radius.value_or(DEFAULT_RADIUS);
        for (const IntRect& area : areas) {
            // On this Source-mode layer the frames are filled with a fully transparent colour, so
            // the screen shows through them once the layer is blitted.
            layer.fill_rounded_rect(area, {0, 0, 0, 0}, radius);
            layer.draw_rounded_rect(area, accent_soft, radius, 2);
        }
    }
    build_callout();
    // The card's position is kept for report_layout, which does not place the card itself.
    callout_rect_ = place_callout(window, areas);

    Painter painter(surface);
    painter.blit(overlay_layer_, {0, 0});
    painter.blit(callout_, {callout_rect_.x, callout_rect_.y});
}

void OnboardingGuide::report_layout(LayoutReport& report) const {
    if (!active_ || steps_.empty())
        return;
    // Everything the guide reports goes on the overlay layer, and the layer is set back to 0 for
    // items added after it.
    report.set_layer(1);
    const std::string step = "tour step " + std::to_string(index_ + 1);
    const auto areas = highlights();
    for (std::size_t i = 0; i < areas.size(); ++i)
        report.area(step + " highlight " + std::to_string(i + 1), areas[i]);
    // Uses the position and texts from the last draw, so this should follow a draw of the same
    // step.
    const int card = report.area(step + " callout", callout_rect_);
    report.outline(card, callout_radius_, callout_outline_);
    for (const CalloutText& text : callout_texts_)
        report.text(text.name, text.rect.moved(callout_rect_.x, callout_rect_.y), card, text.px,
                    text.caption);
    report.set_layer(0);
}

}  // namespace kelvarium
