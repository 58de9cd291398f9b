// The menu tour: seven steps over the language button, the button card and
// each button, played once on the first run and handed over to the demo
// screen's tour when it runs to its end.
#include "app/app.h"
#include "screens/demo_screen.h"
#include "screens/menu_screen.h"
#include "shell/language.h"

namespace kelvarium {

// Builds and plays the menu's guided tour. `_build_onboarding_steps` returns seven steps, each
// with a function that finds its target rectangle. `_maybe_start_onboarding` starts the tour at
// most once per screen, and not at all once the app has marked the menu tour done. `replay_tour`
// starts it whenever no tour is running. Both hand the steps, a finishing callback and the key
// hint to `onboarding`. When the tour ends, `_finish_onboarding` marks it done. Only a tour played
// to its end then opens the demo screen and queues that screen's tour. Texts are Russian when the
// language code is "rus" and English otherwise.
std::string MenuScreen::_onboarding_hint() const {
    return lang->lang() == "rus" ? "ЛКМ — дальше, ПКМ/Backspace — назад, Esc — пропустить"
                                 : "LMB — next, RMB/Backspace — back, Esc — skip";
}

std::vector<OnboardingStep> MenuScreen::_build_onboarding_steps() const {
    const bool ru = lang->lang() == "rus";
    // Targets are looked up at every frame, so they follow re-layouts.
    const auto button = [this](const char* key) {
        // The key is kept as a raw pointer inside the target function, and every caller below
        // passes a string literal, which lives as long as the program does.
        return StepTarget([this, key] { return _button_rect(key); });
    };
    // The key is passed as the fallback as well as the lookup, so a button whose title the
    // language file lacks still gets a title: its key.
    const auto title_of = [this](const char* key) { return lang->text_or(key, key); };
    // A step's own sentence, followed by what the language file adds to it (if anything).
    const auto with_addition = [this](const char* text, const char* key) {
        const std::string more = lang->text_or(key, "");
        // An empty addition leaves the sentence alone; otherwise one space joins them, so "Theory:
        // …" plus "More." becomes "Theory: … More.".
        return more.empty() ? std::string(text) : std::string(text) + " " + more;
    };
    return {
        {.title = ru ? "Смена языка" : "Language switch",
         .body = ru ? "Эта кнопка мгновенно меняет язык интерфейса. Можете нажать, чтобы сменить "
                      "язык на нужный."
                    : "Use this pill to toggle the interface language. Click it until you land on "
                      "the right one.",
         .rect = StepTarget([this]() -> std::optional<IntRect> {
             // Until the language button exists this step has no rectangle to point at, and
             // nullopt is returned instead of reading through a null pointer.
             if (!lang_button)
                 return std::nullopt;
             return lang_button->rect;
         }),
         .placement = "bottom",
         .padding = 18,
         .allow_click_through = true},
        {.title = ru ? "Что здесь?" : "What’s here?",
         .body = ru ? "Главное меню: выбирайте разделы, чтобы лучше разобраться в программе."
                    : "Main hub: pick a section to explore the temperature-gradient demo.",
         .rect = StepTarget([this]() -> std::optional<IntRect> { return card_rect; }),
         .placement = "right",
         .padding = 24},
        {.title = title_of("btn_exit"),
         .body = ru ? "Выход: завершите программу, когда всё посмотрели."
                    : "Exit: close the app when you’re done.",
         .rect = button("btn_exit"),
         .placement = "left"},
        {.title = title_of("btn_authors"),
         .body = ru ? "Авторы: кто делал проект и как с нами связаться."
                    : "Authors: who built this and how to reach us.",
         .rect = button("btn_authors"),
         .placement = "left"},
        {.title = title_of("btn_theory"),
         .body = with_addition(ru ? "Теория: формулы и физика теплового потока."
                                  : "Theory: the physics behind the heat flow.",
                               "tour_theory_reader"),
         .rect = button("btn_theory"),
         .placement = "right"},
        {.title = title_of("btn_tutorial"),
         .body = ru ? "Обучение: краткое текстовое описание — пригодится, если будет что-то "
                      "непонятно."
                    : "Tutorial: a quick text guide when you need a refresher.",
         .rect = button("btn_tutorial"),
         .placement = "right"},
        {.title = title_of("btn_demo"),
         .body = ru ? "Демонстрация: интерактивная симуляция. Пойдём туда последними."
                    : "Demo: the interactive simulation. We’ll open it last.",
         .rect = button("btn_demo"),
         .placement = "right"},
    };
}

void MenuScreen::replay_tour() {
    // A tour already on screen is not restarted over itself.
    if (onboarding.active())
        return;
    // Setting the flag here keeps `_maybe_start_onboarding` from starting a second tour after a
    // replay.
    _onboarding_started = true;
    onboarding.start(
        _build_onboarding_steps(), [this](bool skipped) { _finish_onboarding(skipped); },
        _onboarding_hint());
}

void MenuScreen::_maybe_start_onboarding() {
    if (app.onboarding_menu_done || _onboarding_started)
        return;
    _onboarding_started = true;
    onboarding.start(
        _build_onboarding_steps(), [this](bool skipped) { _finish_onboarding(skipped); },
        _onboarding_hint());
}

void MenuScreen::_finish_onboarding(bool skipped) {
    // The menu tour is marked done before the skip check, so a skipped tour counts as done just as
    // a finished one does.
    app.mark_onboarding_done("menu_done");
    if (skipped)
        return;
    // Only a tour played to its end hands over: the demo screen becomes active and is asked to
    // start its own tour.
    app.active_screen = app.demo_screen.get();
    app.demo_screen->queue_onboarding_from_menu();
}

}  // namespace kelvarium
