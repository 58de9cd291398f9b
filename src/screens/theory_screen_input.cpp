// The theory reader's commands and input: turning pages with the buttons,
// the keys and the wheel, the scroll bar, and the zoom slider's knob.
#include <algorithm>
#include <cmath>

#include "app/app.h"
#include "screens/menu_screen.h"
#include "screens/theory_screen.h"

namespace kelvarium {

// ---- Commands ------------------------------------------------------------------

void TheoryScreen::go_to_page(int index, bool at_bottom) {
    _ensure_loaded();
    if (page_sizes.empty())
        return;
    const int previous = page_index;
    page_index = std::clamp(index, 0, int(page_sizes.size()) - 1);
    if (page_index != previous)
        chosen_entry_ = -1;
    page_scroll = 0;
    overscroll_ = 0;
    _update_scroll_limits();
    if (at_bottom)
        page_scroll = page_scroll_limit;
    _update_page_label();
}

void TheoryScreen::last_page() {
    _ensure_loaded();
    if (page_index > 0)
        go_to_page(page_index - 1);
}

void TheoryScreen::next_page() {
    _ensure_loaded();
    if (page_index + 1 < int(page_sizes.size()))
        go_to_page(page_index + 1);
}

void TheoryScreen::to_menu() {
    cancel_page_entry();
    close_contents();
    _show_hand(false);
    tooltip_text_.clear();
    pointer_.reset();
    app.active_screen = app.menu_screen.get();
}

void TheoryScreen::start_page_entry() {
    if (page_sizes.empty())
        return;
    close_contents();
    page_entry_active = true;
    page_entry_text.clear();
    _update_page_label();
}

void TheoryScreen::cancel_page_entry() {
    if (!page_entry_active)
        return;
    page_entry_active = false;
    page_entry_text.clear();
    _update_page_label();
}

bool TheoryScreen::_handle_page_entry_key(const SDL_KeyboardEvent& key) {
    if (!page_entry_active)
        return false;
    const SDL_Keycode sym = key.keysym.sym;
    const std::size_t most = std::to_string(page_sizes.size()).size();
    if (sym >= SDLK_0 && sym <= SDLK_9) {
        if (page_entry_text.size() < most)
            page_entry_text += char('0' + (sym - SDLK_0));
    } else if (sym >= SDLK_KP_1 && sym <= SDLK_KP_0) {
        // The keypad's digits run 1 to 9, then 0.
        if (page_entry_text.size() < most)
            page_entry_text += sym == SDLK_KP_0 ? '0' : char('1' + (sym - SDLK_KP_1));
    } else if (sym == SDLK_BACKSPACE) {
        if (!page_entry_text.empty())
            page_entry_text.pop_back();
    } else if (sym == SDLK_RETURN || sym == SDLK_KP_ENTER) {
        const std::string typed = page_entry_text;
        cancel_page_entry();
        // A number past either end goes to that end.
        if (!typed.empty())
            go_to_page(std::stoi(typed) - 1);
        return true;
    } else if (sym == SDLK_ESCAPE) {
        cancel_page_entry();
        return true;
    }
    // Other keys wait until the number is typed: a page must not turn under it.
    _update_page_label();
    return true;
}

void TheoryScreen::zoom_by(int steps) {
    set_zoom(page_zoom + steps * ZOOM_STEP);
}

void TheoryScreen::set_zoom(double zoom) {
    // Through the slider, so that the value is snapped to its grid and the
    // knob shows it.
    zoom_slider->set_value(zoom);
    _apply_zoom_from_slider();
}

// ---- Scrolling -----------------------------------------------------------------

bool TheoryScreen::_scroll_by(int pixels) {
    const int scroll = std::clamp(page_scroll + pixels, 0, page_scroll_limit);
    if (scroll == page_scroll)
        return false;
    page_scroll = scroll;
    return true;
}

void TheoryScreen::_handle_scroll(int delta) {
    if (delta == 0 || page_scroll_limit == 0)
        return;
    _scroll_by(-delta * SCROLL_STEP);
}

void TheoryScreen::_handle_wheel(int delta) {
    if (delta == 0 || page_sizes.empty())
        return;
    if (_scroll_by(-delta * SCROLL_STEP)) {
        overscroll_ = 0;
        return;
    }
    // At the page's end the wheel meets a short resistance before the page
    // turns, so that scrolling to the end of a page does not overshoot it.
    const int direction = delta < 0 ? 1 : -1;
    const std::uint64_t now = now_ms();
    if (overscroll_ * direction <= 0 || now - last_overscroll_ms_ > WHEEL_RESISTANCE_MS)
        overscroll_ = 0;
    overscroll_ += direction * std::abs(delta);
    last_overscroll_ms_ = now;
    if (std::abs(overscroll_) < WHEEL_RESISTANCE)
        return;
    overscroll_ = 0;
    if (direction > 0 && page_index + 1 < int(page_sizes.size()))
        go_to_page(page_index + 1);
    else if (direction < 0 && page_index > 0)
        go_to_page(page_index - 1, true);
}

ScrollBar TheoryScreen::_scroll_bar() const {
    const int page_height = scaled_pages.empty() ? 0 : scaled_pages[page_index].rect.h;
    return scroll_bar(scroll_track, page_view_rect.h, page_height, page_scroll);
}

namespace {

// The track is thin; it takes presses across the whole gap beside the page.
IntRect bar_hit_area(const IntRect& track, const IntRect& view) {
    const int left = view.right();
    const int right = std::max(track.right() + (track.x - left), track.right());
    return {left, track.y, right - left, track.h};
}

}  // namespace

bool TheoryScreen::_handle_scroll_bar_down(Point position) {
    if (page_scroll_limit <= 0 || !bar_hit_area(scroll_track, page_view_rect).contains(position))
        return false;
    const ScrollBar bar = _scroll_bar();
    if (position.y >= bar.thumb.y && position.y < bar.thumb.bottom()) {
        bar_grab_ = position.y - bar.thumb.y;
    } else {
        // A press beside the thumb brings the thumb's middle under the pointer.
        bar_grab_ = bar.thumb.h / 2;
    }
    _bar_dragging = true;
    _handle_scroll_bar_motion(position);
    return true;
}

void TheoryScreen::_handle_scroll_bar_motion(Point position) {
    if (!_bar_dragging)
        return;
    const ScrollBar bar = _scroll_bar();
    const int travel = scroll_track.h - bar.thumb.h;
    if (travel <= 0 || page_scroll_limit <= 0)
        return;
    const int top = std::clamp(position.y - bar_grab_ - scroll_track.y, 0, travel);
    page_scroll = int(std::nearbyint(double(top) * page_scroll_limit / travel));
    overscroll_ = 0;
}

// ---- Panning -------------------------------------------------------------------

bool TheoryScreen::_pan_by(int pixels) {
    const int pan = std::clamp(page_pan + pixels, 0, page_pan_limit);
    if (pan == page_pan)
        return false;
    page_pan = pan;
    return true;
}

ScrollBar TheoryScreen::_pan_bar() const {
    const int page_width = scaled_pages.empty() ? 0 : scaled_pages[page_index].rect.w;
    return horizontal_scroll_bar(pan_track, page_view_rect.w, page_width, page_pan);
}

bool TheoryScreen::_handle_pan_bar_down(Point position) {
    // Like the bar beside the page, the thin track takes presses across the gap it stands in.
    const IntRect hit{
        pan_track.x, page_view_rect.bottom(), pan_track.w,
        pan_track.bottom() + (pan_track.y - page_view_rect.bottom()) - page_view_rect.bottom()};
    if (page_pan_limit <= 0 || contents_open || !hit.contains(position))
        return false;
    const ScrollBar bar = _pan_bar();
    const bool on_thumb = position.x >= bar.thumb.x && position.x < bar.thumb.right();
    pan_grab_ = on_thumb ? position.x - bar.thumb.x : bar.thumb.w / 2;
    _pan_bar_dragging = true;
    _handle_pan_bar_motion(position);
    return true;
}

void TheoryScreen::_handle_pan_bar_motion(Point position) {
    if (!_pan_bar_dragging)
        return;
    const ScrollBar bar = _pan_bar();
    page_pan = scroll_offset_for_thumb(position.x - pan_grab_ - pan_track.x,
                                       pan_track.w - bar.thumb.w, page_pan_limit);
}

bool TheoryScreen::_handle_page_grab(Point position) {
    if (scaled_pages.empty() || !page_view_rect.contains(position) ||
        (page_pan_limit <= 0 && page_scroll_limit <= 0))
        return false;
    _page_dragging = true;
    drag_origin_ = position;
    drag_pan_ = page_pan;
    drag_scroll_ = page_scroll;
    return true;
}

void TheoryScreen::_handle_page_drag(Point position) {
    if (!_page_dragging)
        return;
    // The page moves with the pointer, as a sheet of paper would.
    page_pan = std::clamp(drag_pan_ - (position.x - drag_origin_.x), 0, page_pan_limit);
    page_scroll = std::clamp(drag_scroll_ - (position.y - drag_origin_.y), 0, page_scroll_limit);
    overscroll_ = 0;
}

// ---- The zoom slider -------------------------------------------------------------

void TheoryScreen::_apply_zoom_from_slider() {
    const double zoom = zoom_slider->getValue();
    if (std::abs(zoom - page_zoom) < 0.0001)
        return;
    page_zoom = zoom;
    _scale_pages(page_view_rect.w, page_view_rect.h);
    _update_page_label();
}

bool TheoryScreen::_handle_zoom_slider_mouse_down(Point position) {
    SliderImpl_& knob = zoom_slider->slider;
    if (!knob.button_rect.contains(position) && !zoom_slider->track_rect.contains(position))
        return false;
    knob.grabbed = true;
    knob.hovered = true;
    _slider_dragging = true;
    knob.move_slider(position);
    _apply_zoom_from_slider();
    return true;
}

void TheoryScreen::_stop_zoom_slider_drag() {
    // The knob leaves its highlight with the drag: the pointer is no longer
    // followed, so nothing would ever clear it otherwise.
    zoom_slider->slider.grabbed = false;
    zoom_slider->slider.hovered = false;
    _slider_dragging = false;
}

void TheoryScreen::_handle_zoom_slider_motion(Point position) {
    if (!_slider_dragging)
        return;
    zoom_slider->slider.move_slider(position);
    zoom_slider->slider.hovered = true;
    _apply_zoom_from_slider();
}

// ---- Events ----------------------------------------------------------------------

void TheoryScreen::_check_buttons(Point position) {
    // The reading mode shows the page without the card's buttons.
    if (reading_mode)
        return;
    for (Button* button : {&*prev_button, &*menu_button, &*next_button}) {
        if (button->rect.contains(position))
            button->command();
    }
}

void TheoryScreen::_handle_key(const SDL_KeyboardEvent& key) {
    // A held key repeats some thirty times a second; pages turned that fast
    // cannot be seen, so repeats act at a readable pace.
    if (_handle_page_entry_key(key))
        return;
    const std::uint64_t now = now_ms();
    if (key.repeat && last_key_action_ms_ && now - *last_key_action_ms_ < KEY_REPEAT_MS)
        return;
    if (contents_open) {
        // The list closes on Esc; a key that moves the page closes it too, so that the page
        // it shows is seen.
        close_contents();
        if (key.keysym.sym == SDLK_ESCAPE) {
            last_key_action_ms_ = now;
            return;
        }
    }
    // A page wider than its view is read across first: the arrows move it sideways, and turn
    // the page only from its edge, the next page shown from its left edge and the previous one
    // from its right.
    const int across = std::max(SCROLL_STEP, page_view_rect.w / 3);
    const int view = page_view_rect.h - page_view_rect.h / 10;  // a view, less a line or two
    bool acted = true;
    switch (key.keysym.sym) {
        case SDLK_RIGHT:
            if (!_pan_by(across) && page_index + 1 < int(page_sizes.size())) {
                next_page();
                page_pan = 0;
            }
            break;
        case SDLK_LEFT:
            if (!_pan_by(-across) && page_index > 0) {
                last_page();
                page_pan = page_pan_limit;
            }
            break;
        case SDLK_SPACE:
            next_page();
            break;
        case SDLK_BACKSPACE:
            last_page();
            break;
        case SDLK_f:
            if (!key.repeat)
                toggle_reading_mode();
            break;
        case SDLK_PAGEDOWN:
            if (!_scroll_by(view))
                next_page();
            break;
        case SDLK_PAGEUP:
            if (!_scroll_by(-view) && page_index > 0)
                go_to_page(page_index - 1, true);
            break;
        case SDLK_DOWN:
            _scroll_by(SCROLL_STEP);
            break;
        case SDLK_UP:
            _scroll_by(-SCROLL_STEP);
            break;
        case SDLK_HOME:
            go_to_page(0);
            break;
        case SDLK_END:
            go_to_page(int(page_sizes.size()) - 1);
            break;
        case SDLK_PLUS:
        case SDLK_EQUALS:
        case SDLK_KP_PLUS:
            zoom_by(1);
            break;
        case SDLK_MINUS:
        case SDLK_KP_MINUS:
            zoom_by(-1);
            break;
        case SDLK_0:
        case SDLK_KP_0:
            set_zoom(DEFAULT_PAGE_ZOOM);
            break;
        case SDLK_ESCAPE:
            if (key.repeat)
                break;
            // The reading mode is left first; the menu is one more Esc away.
            if (reading_mode)
                toggle_reading_mode();
            else
                to_menu();
            break;
        default:
            acted = false;
            break;
    }
    if (acted)
        last_key_action_ms_ = now;
}

void TheoryScreen::_handle_press(Point at, int button, int clicks) {
    if (page_entry_active) {
        // A press on the label keeps the typing; elsewhere it forgets it and acts as usual.
        if (page_label_rect && page_label_rect->contains(at))
            return;
        cancel_page_entry();
    }
    if (contents_open) {
        // The open list takes the press: a row goes to its place, a press
        // elsewhere closes the list and only the buttons below act on it.
        if (const auto entry = _contents_entry_at(at)) {
            close_contents();
            go_to_place(outline[std::size_t(*entry)].target);
            chosen_entry_ = *entry;
            return;
        }
        if (contents_rect.contains(at))
            return;
        close_contents();
        if (reading_button && reading_button->rect.contains(at))
            reading_button->command();
        else if (!contents_button->rect.contains(at))
            _check_buttons(at);
        return;
    }
    if (button == SDL_BUTTON_LEFT) {
        if ((!reading_mode && _handle_zoom_slider_mouse_down(at)) || _handle_scroll_bar_down(at) ||
            _handle_pan_bar_down(at))
            return;
        // A link to an outside address only shows where it leads.
        if (const PdfLink* link = _link_at(at)) {
            if (link->uri.empty()) {
                const PdfPlace target = link->target;
                go_to_place(target);
            }
            return;
        }
        if (clicks >= 2 && page_view_rect.contains(at) && !page_sizes.empty()) {
            _page_dragging = false;
            toggle_reading_mode();
            return;
        }
        if (_handle_page_grab(at))
            return;
    }
    if (button == SDL_BUTTON_LEFT && page_label_rect && page_label_rect->contains(at)) {
        start_page_entry();
        return;
    }
    if (contents_button && contents_button->rect.contains(at))
        contents_button->command();
    if (reading_button && reading_button->rect.contains(at)) {
        reading_button->command();
        return;
    }
    _check_buttons(at);
}

void TheoryScreen::_check_events() {
    _ensure_loaded();
    SDL_Event event;
    while (poll_event(event)) {
        if (handle_window_event(event))
            continue;
        switch (event.type) {
            case SDL_KEYDOWN:
                _handle_key(event.key);
                break;
            case SDL_MOUSEBUTTONDOWN:
                _handle_press({event.button.x, event.button.y}, event.button.button,
                              event.button.clicks);
                break;
            case SDL_MOUSEBUTTONUP:
                if (event.button.button == SDL_BUTTON_LEFT) {
                    _stop_zoom_slider_drag();
                    _bar_dragging = false;
                    _pan_bar_dragging = false;
                    _page_dragging = false;
                }
                break;
            case SDL_MOUSEMOTION: {
                const Point at{event.motion.x, event.motion.y};
                _handle_zoom_slider_motion(at);
                _handle_scroll_bar_motion(at);
                _handle_pan_bar_motion(at);
                _handle_page_drag(at);
                _update_pointer(at);
                break;
            }
            case SDL_MOUSEWHEEL: {
                // A notch scrolls; over a button it works the button too, like
                // any press, and then leaves the turning of pages to it.
                const auto at = press_position(event);
                const bool on_button =
                    !reading_mode && at &&
                    (prev_button->rect.contains(*at) || menu_button->rect.contains(*at) ||
                     next_button->rect.contains(*at));
                // Shift turns the wheel sideways; a wheel that turns sideways itself pans too.
                const bool shift = (SDL_GetModState() & KMOD_SHIFT) != 0;
                const int across = event.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -event.wheel.x
                                                                                   : event.wheel.x;
                if (contents_open && at && contents_rect.contains(*at)) {
                    _scroll_contents(wheel_delta(event));
                } else if (shift && wheel_delta(event) != 0) {
                    _pan_by(-wheel_delta(event) * SCROLL_STEP);
                } else if (wheel_delta(event) == 0 && across != 0) {
                    _pan_by(across * SCROLL_STEP);
                } else if (on_button) {
                    _handle_scroll(wheel_delta(event));
                    _check_buttons(*at);
                } else {
                    _handle_wheel(wheel_delta(event));
                }
                break;
            }
            default:
                break;
        }
    }
    // A page turned or scrolled under a pointer at rest brings other links under it.
    if (pointer_ && app.active_screen == this)
        _update_pointer(*pointer_);
}

}  // namespace kelvarium
