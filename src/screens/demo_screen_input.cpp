// The demo screen's input: event routing (the tour overlay first, then the graph-border toggle,
// then the buttons), knob dragging from the polled pointer, and the first-visit tour with its
// steps and targets.
#include <algorithm>
#include <cmath>

#include "app/app.h"
#include "platform/numbers.h"
#include "screens/demo_screen.h"
#include "shell/language.h"

namespace kelvarium {

namespace {

// The place of a press: the button's own position, or for a wheel step the pointer's.
std::optional<Point> press_position(const SDL_Event& event) {
    if (event.type == SDL_MOUSEBUTTONDOWN)
        return Point{event.button.x, event.button.y};
    if (event.type == SDL_MOUSEWHEEL)
        return Point{event.wheel.mouseX, event.wheel.mouseY};
    return std::nullopt;
}

}  // namespace

// Each call drains the whole event queue, and every event goes to the first handler that claims
// it: window events, then the tour overlay, then keys, then presses. Knob dragging is handled
// after the queue from the polled pointer state, not from events, so a drag keeps following the
// pointer even on frames with no mouse events.
void DemoScreen::_check_events() {
    SDL_Event event;
    while (poll_event(event)) {
        if (handle_window_event(event))
            continue;
        // While the tour overlay claims an event, nothing beneath it sees that event, so a click
        // that advances the tour does not also press the button under it.
        if (onboarding.handle_event(event))
            continue;
        if (_handle_key(event))
            continue;
        // Only button presses and wheel steps have a position, so a wheel step over a button runs
        // that button's command just as a click would; key-ups, motion and releases stop here.
        const std::optional<Point> position = press_position(event);
        if (!position)
            continue;
        // Graph controls are tried before the buttons, and a hit ends handling, so a press on a
        // graph toggle never also reaches a button under it.
        if (_handle_graph_controls(*position))
            continue;
        // Collected first: a handler may switch the screen or relabel buttons.
        std::vector<std::function<void()>> pressed;
        // Every button whose rect holds the point is collected, so overlapping buttons all fire,
        // in the order of `buttons`.
        for (const auto& button : buttons) {
            if (button->rect.contains(*position))
                pressed.push_back(button->command);
        }
        for (const auto& command : pressed)
            command();
    }
    // A window event or a command may have asked to quit; the pointer is then not polled and no
    // knob moves.
    if (app.quit_requested())
        return;
    const PointerState pointer = poll_pointer();
    _check_sliders(pointer.position, pointer.buttons);
}

// `slider_grabbed` is shared by all cards, so one press grabs at most one knob: the first card in
// `sliders` order whose knob is under the pointer while the left button is down. Because the grab
// is tested on every frame rather than on the press event, dragging from empty space onto a knob
// also grabs it.
void DemoScreen::_check_sliders(Point position, Uint32 mouse_buttons) {
    const bool left_down = (mouse_buttons & SDL_BUTTON_LMASK) != 0;
    for (const auto& card : sliders) {
        SliderImpl_& knob = card->slider;
        // Hover is recomputed each frame from scratch, so a knob the pointer has left stops being
        // drawn as hovered.
        knob.hovered = false;
        const bool over = knob.button_rect.contains(position);
        if (over && left_down && !slider_grabbed) {
            knob.grabbed = true;
            slider_grabbed = true;
        }
        // Releasing the left button ends any drag, on every card and in the shared flag.
        if (!left_down) {
            knob.grabbed = false;
            slider_grabbed = false;
        }
        if (over)
            knob.hovered = true;
        // A grabbed knob follows the pointer even outside its rect, and stays hovered for the
        // whole drag.
        if (knob.grabbed) {
            knob.move_slider(position);
            knob.hovered = true;
        }
    }
}

// With no toggle rect set, or a press outside it, this returns false so the caller goes on to the
// next control.
bool DemoScreen::_handle_flux_border_toggle(Point position) {
    if (!_flux_border_toggle_rect || !_flux_border_toggle_rect->contains(position))
        return false;
    _flux_border_enabled = !_flux_border_enabled;
    return true;
}

// The four controls are tried in fixed order and the first hit wins; each optional rect is skipped
// while unset.
bool DemoScreen::_handle_graph_controls(Point position) {
    if (_handle_flux_border_toggle(position))
        return true;
    if (_since_reset_toggle_rect && _since_reset_toggle_rect->contains(position)) {
        _since_reset_view = !_since_reset_view;
        return true;
    }
    if (_save_data_rect && _save_data_rect->contains(position)) {
        save_data();
        return true;
    }
    if (_tour_rect && _tour_rect->contains(position)) {
        replay_tour();
        return true;
    }
    return false;
}

// Space pauses and plays; the right arrow advances one frame.
bool DemoScreen::_handle_key(const SDL_Event& event) {
    // Only key presses count; key releases fall through to the press handling, where they have no
    // position and are dropped.
    if (event.type != SDL_KEYDOWN)
        return false;
    switch (event.key.keysym.sym) {
        case SDLK_SPACE:
            // Auto-repeat is ignored here, so holding Space toggles once; the right arrow takes
            // repeats, so holding it steps frame after frame.
            if (!event.key.repeat)
                toggle_pause();
            return true;
        case SDLK_RIGHT:
            step_frame();
            return true;
        default:
            return false;
    }
}

// --- The tour ---

void DemoScreen::queue_onboarding_from_menu() {
    // Only records the request; the tour is started later by `_ensure_onboarding`.
    _pending_onboarding = true;
}

// The first tour starts at most once per screen: it needs a pending request, must not be marked
// done in the app, and must not be running or already started. The pending flag is cleared before
// starting so a repeated call does nothing.
void DemoScreen::_ensure_onboarding() {
    if (app.onboarding_demo_done || onboarding.active() || _onboarding_started ||
        !_pending_onboarding)
        return;
    _pending_onboarding = false;
    _onboarding_started = true;
    onboarding.start(
        _build_onboarding_steps(), [this](bool aborted) { _finish_onboarding(aborted); },
        _nav_hint_text());
}

// Unlike the first tour, a replay ignores the app's done flag and `_onboarding_started`, refusing
// only while a tour is running. It clears any pending request so `_ensure_onboarding` cannot start
// a second copy afterwards.
void DemoScreen::replay_tour() {
    if (onboarding.active())
        return;
    _onboarding_started = true;
    _pending_onboarding = false;
    onboarding.start(
        _build_onboarding_steps(), [this](bool aborted) { _finish_onboarding(aborted); },
        _nav_hint_text());
}

// Gathers every clickable area: all button rects, each slider's whole card, and those of the four
// optional graph rects that are set.
std::vector<IntRect> DemoScreen::_control_rects() const {
    std::vector<IntRect> rects;
    for (const auto& button : buttons)
        rects.push_back(button->rect);
    for (const auto& card : sliders)
        rects.push_back(card->card_rect);
    // Pointers to the optional members are walked, so unset ones are skipped and the members
    // themselves stay untouched.
    for (const auto* rect :
         {&_flux_border_toggle_rect, &_since_reset_toggle_rect, &_save_data_rect, &_tour_rect}) {
        if (*rect)
            rects.push_back(**rect);
    }
    return rects;
}

void DemoScreen::_finish_onboarding(bool aborted) {
    (void)aborted;  // finished and skipped tours are both done
    // Both a finished and a skipped tour record "demo_done", so neither one starts the first-visit
    // tour again.
    app.mark_onboarding_done("demo_done");
}

void DemoScreen::_refresh_onboarding_locale() {
    // Without a running tour there is nothing to relabel; otherwise the steps are rebuilt in the
    // current language.
    if (!onboarding.active())
        return;
    onboarding.update_steps(_build_onboarding_steps(), _nav_hint_text(), true);
}

std::string DemoScreen::_nav_hint_text() const {
    // Only "rus" gets Russian; every other language gets the English hint.
    if (lang.lang() == "rus")
        return "ЛКМ — дальше, ПКМ/Backspace — назад, Esc — пропустить";
    return "LMB — next, RMB/Backspace — back, Esc — skip";
}

// `pick` chooses the Russian or English string. `targets` keeps only rects that exist now, and
// `fixed` gives an empty target when its rect is absent. `live_button` stores a pointer-to-member
// and reads the button through it each time the rect is asked for, so a button that moves, or a
// pointer that is replaced, is still found. Steps built with the lambdas on `_sim_rect` or
// `live_button` follow layout changes; the others keep the rects taken at build time.
std::vector<OnboardingStep> DemoScreen::_build_onboarding_steps() {
    const bool rus = lang.lang() == "rus";
    const auto pick = [rus](const char* ru, const char* en) { return std::string(rus ? ru : en); };
    // Fixed targets are taken now; those that do not exist are left out.
    const auto targets = [](const std::vector<std::optional<IntRect>>& rects) {
        std::vector<StepTarget> out;
        for (const auto& rect : rects) {
            if (rect)
                out.emplace_back(*rect);
        }
        return out;
    };
    const auto fixed = [](std::optional<IntRect> rect) {
        return rect ? StepTarget(*rect) : StepTarget();
    };
    const auto live_button = [this](Button* DemoScreen::*field) {
        return StepTarget([this, field] { return _button_rect(this->*field); });
    };
    // The wall step highlights both temperature sliders and the left and right wall strips; a
    // slider or wall that cannot be found is dropped from the group.
    const std::vector<IntRect> walls = _wall_rects({"left", "right"});
    std::vector<std::optional<IntRect>> wall_targets{_slider_rect("T_left"),
                                                     _slider_rect("T_right")};
    wall_targets.insert(wall_targets.end(), walls.begin(), walls.end());

    // Steps are shown in the order they are pushed.
    std::vector<OnboardingStep> steps;
    // The tour's own sentences. Two obvious slips are mended: «стенов» and «чдвижутся», and
    // the stops missing between two sentences.
    steps.push_back({
        .title = pick("Демонстрация", "Demonstration"),
        .body = pick(
            "Это область движения частиц между левой и правой стенкой. Стартуем без градиента: "
            "обе стенки одинаковой температуры, но вы можете сразу изменить её слайдерами. "
            "Частицы сталкиваются и переносят тепло, тем самым возникает градиент температур",
            "Particles move between the left and right walls. We start with no gradient—both "
            "walls share the same temperature—but you can change it with the sliders. "
            "Collisions move heat across the domain."),
        .rect = StepTarget([this] { return _sim_rect(); }),
        .placement = "bottom",
        .padding = 26,
    });
    // Four targets at most: two slider cards and two wall strips.
    steps.push_back({
        .title = pick("Температура стенок", "Wall temperatures"),
        .body = pick("Эти слайдеры изменяют температуру стенок: можете увеличивать температуру "
                     "левой и уменьшать температуру правой. Левая стенка горячая, правая "
                     "холодная: величина градиента задается этими слайдерами.",
                     "These sliders change the walls temperature: you can heat the left one and "
                     "cool down the right one. The left wall is hot, the right wall is cold — the "
                     "value of the gradient can be changed here"),
        .rects = targets(wall_targets),
        .placement = "top",
    });
    // The particle-count slider is shown together with the whole simulation area, where its effect
    // appears.
    steps.push_back({
        .title = pick("Количество частиц", "Amount of particles"),
        .body = pick("Слайдер количества частиц работает мгновенно: двигайте вправо и влево - "
                     "число точек на экране сразу меняется.",
                     "The particle-count slider is live: move it left or right and the "
                     "particles update immediately."),
        .rects = targets({_slider_rect("r"), _sim_rect()}),
        .placement = "right",
    });
    steps.push_back({
        .title = pick("Скорость симуляции", "Simulation speed"),
        .body = pick("Скорость симуляции тоже меняется сразу: можете ускорять для проверки "
                     "эффектов или замедлять при надобности",
                     "Simulation speed also respond instantly: you can speed it up to test your "
                     "hypothesis or slow down if needed."),
        .rect = fixed(_slider_rect("speed")),
        .placement = "top",
    });
    steps.push_back({
        .title = pick("Число частиц примеси", "Impurity particles count"),
        .body = pick("Число частиц примеси отвечает за то, сколько новых черных частиц вы хотите "
                     "добавить в центр симуляции. Эти частицы не отличаются по физическим "
                     "свойствам от других частиц в симуляции, только цветом.",
                     "Impurity particle count is responsible for the amount of black particles "
                     "that you are able to add to the center of the simulation. They have the "
                     "same physical attributes as other in the simulation."),
        .rect = fixed(_slider_rect("tagged_count")),
        .placement = "top",
    });
    // The scale slider and the Apply button are shown together, since the scale takes effect only
    // on Apply.
    steps.push_back({
        .title = pick("Размер частиц", "Particle size"),
        .body = pick("Размер частиц меняется после нажатия «Применить». Подберите масштаб, "
                     "затем нажмите кнопку, чтобы обновить физический и визуальный размеры "
                     "частиц",
                     "Particle size updates only after you press Apply. Choose a scale, then hit "
                     "the button to refresh collisions physics and rendering."),
        .rects = targets({_slider_rect("size_scale"), _button_rect(apply_button)}),
        .placement = "top",
    });
    // The graph is highlighted with the middle measuring strip that feeds it, computed by
    // `_midplane_rect`.
    steps.push_back({
        .title = pick("Поток через середину", "Flux through the middle"),
        .body = pick("График справа рисует тепловой поток через стенку посередине. Зелёная "
                     "стенка посередине — отсюда берём поток: частицы, перелетающие через неё, "
                     "дают вклад в кривую, равный энергии частицы",
                     "The right graph shows heat flux. The green divider in the middle is the "
                     "measuring wall: particles crossing it feed the plotted flux."),
        .rects = targets({_flux_rect(), _midplane_rect()}),
        .placement = "left",
    });
    // The title comes from `texts`, so it matches the button's current label.
    steps.push_back({
        .title = texts.add_particles,
        .body = pick("Добавляет отмеченные частицы (число задаёте в соответствующем слайдере). "
                     "Они появятся сразу и затем программа считает столкновения с горячей и "
                     "холодной стенкой.",
                     "Adds tagged particles (count set by the tagged slider). They spawn "
                     "immediately and start hitting the hot and cold walls."),
        .rect = live_button(&DemoScreen::add_button),
        .placement = "top",
    });
    steps.push_back({
        .title = texts.dim_enable + " / " + texts.trail_enable,
        .body = pick("«Обесцветить фон» оставляет только отмеченные частицы яркими, «Показать "
                     "след» рисует траекторию выбранной случайной частицы. Полезно, чтобы "
                     "увидеть, как движутся частицы в разных областях.",
                     "“Dim background” keeps only tagged particles bright; “Show trail” draws a "
                     "path for the tracked one. Great for seeing how particles move in the "
                     "different areas."),
        .rects = targets({_button_rect(dim_button), _button_rect(trail_button)}),
        .placement = "top",
    });
    steps.push_back({
        .title = texts.reset,
        .body = pick("Сбрасывает счётчики столкновений и график потока — удобно начать замер "
                     "заново.",
                     "Resets hit counters and the flux graph so you can start measurements "
                     "fresh."),
        .rect = live_button(&DemoScreen::reset_button),
        .placement = "top",
    });
    // The title is the menu button's own localized text.
    steps.push_back({
        .title = lang.text("btn_menu"),
        .body = pick("Вернуться в меню, если хочется снова пройти теорию или обучение.",
                     "Return to the menu whenever you want theory or the text tutorial."),
        .rect = live_button(&DemoScreen::menu_button),
        .placement = "top",
    });
    steps.push_back({
        .title = pick("Профиль", "Profile"),
        .body = pick("Кнопка «Профиль» рисует поверх газа температуру поперёк ящика, "
                     "усреднённую за последние 5 единиц времени; второе нажатие добавляет "
                     "плотность, третье убирает профиль. Метки на шкале справа показывают "
                     "температуры стенок.",
                     "The Profile button draws the temperature across the box over the gas, "
                     "averaged over the last 5 time units; a second press adds the density, a "
                     "third hides the profile. The marks on the scale at the right show the wall "
                     "temperatures."),
        .rect = live_button(&DemoScreen::profile_button),
        .placement = "top",
    });
    // The pause and step buttons are shown together, the pair that Space and the right arrow in
    // `_handle_key` also drive.
    steps.push_back({
        .title = pick("Пауза и шаг", "Pause and step"),
        .body = pick("«Пауза» (или пробел) останавливает газ, график и профиль, чтобы спокойно "
                     "снять показания; «Шаг» (или стрелка вправо) продвигает газ на один кадр. "
                     "Ползунки можно двигать и на паузе: изменения вступят в силу после «Пуск».",
                     "Pause (or Space) stops the gas, the graph and the profile so that you can "
                     "take a reading at leisure; Step (or the right arrow) moves the gas on by one "
                     "frame. The sliders still move while paused and take effect on Play."),
        .rects = targets({_button_rect(pause_button), _button_rect(step_button)}),
        .placement = "top",
    });
    return steps;
}

// --- Tour targets ---

std::optional<IntRect> DemoScreen::_slider_rect(const std::string& key) const {
    // A missing key and a key mapped to a null card both give no rect.
    const auto it = slider_lookup.find(key);
    if (it == slider_lookup.end() || !it->second)
        return std::nullopt;
    return it->second->card_rect;
}

// Keys without a card are skipped, so the result may be shorter than `keys`.
std::vector<IntRect> DemoScreen::_rects_for_sliders(const std::vector<std::string>& keys) const {
    std::vector<IntRect> rects;
    for (const std::string& key : keys) {
        if (const auto rect = _slider_rect(key))
            rects.push_back(*rect);
    }
    return rects;
}

// A null button gives no rect, which lets tour steps name buttons that may not exist.
std::optional<IntRect> DemoScreen::_button_rect(const Button* button) {
    if (!button)
        return std::nullopt;
    return button->rect;
}

std::optional<IntRect> DemoScreen::_sim_rect() const {
    // An empty `sim_rect` is still returned as a value.
    return sim_rect;
}

std::optional<IntRect> DemoScreen::_flux_rect() const {
    return _last_flux_graph_rect;
}

std::optional<IntRect> DemoScreen::_wall_rect(std::string_view side) const {
    // Without a demo or with an empty simulation area there is no wall to show.
    if (!demo || sim_rect.empty())
        return std::nullopt;
    // The strip is at least 4 px wide, so a thin wall stays visible: a wall of 2 px is shown 4 px
    // wide.
    const int thickness = std::max(4, demo->wall_thickness_px);
    if (side == "left")
        return IntRect{sim_rect.left(), sim_rect.top(), thickness, sim_rect.h};
    // The right strip ends flush with the right edge: with a left edge of 100, a width of 600 and
    // a thickness of 4, `right()` is 700 and the strip starts at 696.
    if (side == "right")
        return IntRect{sim_rect.right() - thickness, sim_rect.top(), thickness, sim_rect.h};
    // Any side other than "left" or "right" gives nothing.
    return std::nullopt;
}

std::vector<IntRect> DemoScreen::_wall_rects(const std::vector<std::string>& sides) const {
    std::vector<IntRect> rects;
    for (const std::string& side : sides) {
        if (const auto rect = _wall_rect(side))
            rects.push_back(*rect);
    }
    return rects;
}

// The strip is centred on the dividing line and is at least 2 px thick.
std::optional<IntRect> DemoScreen::_midplane_rect() const {
    if (!demo || sim_rect.empty())
        return std::nullopt;
    const IntRect& box = sim_rect;
    const double ratio = MIDPLANE_WALL_THICKNESS_RATIO;
    const double position = demo->midplane_position;
    // On the "y" axis the position is a fraction of the height measured up from the bottom. It is
    // clamped to [R, 1 − R]; `max(R, 1 − R)` keeps the upper bound no lower than the lower one
    // when R exceeds 0.5.
    if (demo->midplane_axis == "y") {
        const int thickness = std::max(2, round_to_int(box.h * ratio));
        const double R = demo->simulation.R();
        const double clamped = std::clamp(position, R, std::max(R, 1.0 - R));
        const int line = box.top() + box.h - round_to_int(box.h * clamped);
        return IntRect{box.left(), line - thickness / 2, box.w, thickness};
    }
    const int thickness = std::max(2, round_to_int(box.w * ratio));
    // On the other axis the position is in box-width units and is turned into a fraction clamped
    // to [0, 1]; the 1e-6 floor keeps a zero width from dividing by zero.
    const double fraction =
        std::clamp(position / std::max(demo->simulation.get_box_width(), 1e-6), 0.0, 1.0);
    // Worked case: box width 2.0 and position 1.0 give fraction 0.5; with left 50 and width 600
    // the line is at 350.
    const int line = box.left() + round_to_int(box.w * fraction);
    return IntRect{line - thickness / 2, box.top(), thickness, box.h};
}

}  // namespace kelvarium
