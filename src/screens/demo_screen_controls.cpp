// The demo screen's controls: construction, the slider definitions read from the configuration,
// the localised texts, the button specs and their handlers, and the per-frame application of the
// slider values to the view and the gas.
#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <set>

#include "app/app.h"
#include "platform/numbers.h"
#include "screens/demo_screen.h"
#include "screens/menu_screen.h"
#include "screens/screen_support.h"
#include "shell/config.h"
#include "shell/language.h"

namespace kelvarium {

namespace {

// Decimals of the configured parameters by position.
constexpr std::array<int, 7> CONFIGURED_DECIMALS = {1, 0, 0, 0, 1, 0, 0};
// Parameters that are configured for the gas but never get a slider.
const std::set<std::string> ignore_params = {"R", "T", "k", "gamma", "R_spring", "m_spring"};

constexpr Bounds SIZE_SCALE_BOUNDS{0.5, 1.7};
constexpr double SIZE_SCALE_START = 1.3;
constexpr Bounds TAGGED_COUNT_BOUNDS{1.0, 100.0};
constexpr double TAGGED_COUNT_START = 5.0;
constexpr Bounds DEFAULT_LEFT_WALL{500.0, 2000.0};
constexpr Bounds DEFAULT_RIGHT_WALL{100.0, 500.0};
constexpr double DEFAULT_WALL_START = 500.0;
// The profile button while it shows a profile: pressed in, a pale blue; otherwise the look of
// the other secondary buttons.
constexpr Color PROFILE_ON_FILL{206, 218, 255};
constexpr Color PROFILE_ON_TEXT{30, 52, 160};
constexpr Color PROFILE_OFF_FILL{249, 250, 253};
constexpr Color PROFILE_OFF_TEXT{35, 38, 46};

DataFileError config_error(const std::string& problem) {
    return DataFileError(ConfigLoader::instance().path(), problem);
}

const Json& required_config(const std::string& key) {
    const Json& config = ConfigLoader::instance().loader();
    const auto it = config.find(key);
    if (it == config.end())
        throw config_error("the required key \"" + key + "\" is missing");
    return *it;
}

double required_number(const Json& value, const std::string& where) {
    if (!value.is_number())
        throw config_error(where + " must be a number");
    return value.get<double>();
}

Bounds required_bounds(const Json& value, const std::string& where) {
    if (!value.is_array() || value.size() != 2 || !value[0].is_number() || !value[1].is_number())
        throw config_error(where + " must be a list of two numbers [min, max]");
    return {value[0].get<double>(), value[1].get<double>()};
}

// Truncation toward zero that cannot overflow.
int whole_number(double value) {
    constexpr double lo = std::numeric_limits<int>::min();
    constexpr double hi = std::numeric_limits<int>::max();
    return static_cast<int>(std::clamp(value, lo, hi));
}

double position_in(const Bounds& bounds, double value) {
    return (value - bounds.first) / (bounds.second - bounds.first);
}

// A wall entry of "wall_temperatures": an object with "bounds" and "initial" (or "value"), or a
// bare number that is the start value. Whatever is missing keeps the default.
std::pair<Bounds, double> read_wall_entry(const Json* entry, Bounds bounds, double start) {
    if (!entry)
        return {bounds, start};
    if (entry->is_object()) {
        const auto b = entry->find("bounds");
        if (b != entry->end() && b->is_array() && b->size() == 2 && (*b)[0].is_number() &&
            (*b)[1].is_number()) {
            bounds = {(*b)[0].get<double>(), (*b)[1].get<double>()};
        }
        auto initial = entry->find("initial");
        if (initial == entry->end())
            initial = entry->find("value");
        if (initial != entry->end() && initial->is_number())
            start = initial->get<double>();
    } else if (entry->is_number()) {
        start = entry->get<double>();
    }
    return {bounds, start};
}

void erase_all(std::string& text, const std::string& part) {
    for (auto at = text.find(part); at != std::string::npos; at = text.find(part))
        text.erase(at, part.size());
}

// The heat line keeps only the cumulative heat: older files still carry the step's heat.
std::string clean_heat_template(std::string text, const std::string& builtin) {
    erase_all(text, "(ΔQ {step_display})");
    erase_all(text, "(ΔQ {step})");
    erase_all(text, "(ΔQ{step_display})");
    text = trim(text);
    if (text.size() >= 2 && text.ends_with("()"))
        text = trim(text.substr(0, text.size() - 2));
    if (text.find("{cumulative") == std::string::npos)
        return builtin;
    return text;
}

std::string counter_template(std::string text) {
    if (text.find("{count}") == std::string::npos)
        text += ": {count}";
    return text;
}

}  // namespace

// The order of the steps matters. Texts are localised before the button layout copies them. Slider
// definitions are built before demo_config, because demo_config's "params" start as a copy of
// initial_params. tagged_count and _last_particle_count are then read back from those params.
DemoScreen::DemoScreen(App& app_)
    : ResponsiveScreen(app_, app_), lang(Language::instance()), onboarding(app_) {
    // The onboarding reads the control rectangles through this callback at the time it needs them,
    // so it sees the current layout and not a copy taken now.
    onboarding.controls = [this] { return _control_rects(); };
    // SDL_GetMouseState writes the pointer position into the two fields and returns the button
    // bitmask, which becomes state.buttons.
    poll_pointer = [] {
        PointerState state;
        state.buttons = SDL_GetMouseState(&state.position.x, &state.position.y);
        return state;
    };
    _localize_strings();
    _build_button_layout();

    _build_slider_definitions();
    demo_config = Json::object();
    demo_config["params"] = initial_params;

    const Json& params = demo_config["params"];
    // initial_params always holds a "tagged_count" entry from its slider definition, so the
    // fallback of 10 is used only when that entry is not a number.
    tagged_count = params.contains("tagged_count")
                       ? whole_number(json_to_number(params["tagged_count"]).value_or(10))
                       : 10;
    _last_particle_count =
        params.contains("r") ? whole_number(json_to_number(params["r"]).value_or(0)) : 0;
    // Cleared so that the first wall-slider pass has no earlier pair to compare with.
    _last_wall_temperatures.reset();

    // The qualified name calls this class's own _relayout and not any override.
    DemoScreen::_relayout(app.window_size);
}

DemoScreen::~DemoScreen() = default;

// Whole-number parameters (decimals 0 or less) go through round_half_even. The others are rounded
// to the given number of decimals, for example 1.2999 with 2 decimals becomes 1.3.
double DemoScreen::_round_value(double value, int decimals) {
    if (decimals <= 0)
        return round_half_even(value);
    return round_to_decimals(value, decimals);
}

// All four keys are required. Only as many parameters are read as the shortest of "param_names",
// "par4sim" and CONFIGURED_DECIMALS allows. For example, 9 names and 8 keys give 7 parameters, and
// the remaining entries are ignored.
std::vector<ConfiguredParam> DemoScreen::_load_params() const {
    const Json& names = required_config("param_names");
    const Json& bounds = required_config("param_bounds");
    const Json& initial = required_config("param_initial");
    const Json& keys = required_config("par4sim");
    if (!names.is_array())
        throw config_error("\"param_names\" must be a list of language keys");
    if (!keys.is_array())
        throw config_error("\"par4sim\" must be a list of parameter keys");
    if (!bounds.is_object())
        throw config_error("\"param_bounds\" must be an object");
    if (!initial.is_object())
        throw config_error("\"param_initial\" must be an object");

    const std::size_t count = std::min({names.size(), keys.size(), CONFIGURED_DECIMALS.size()});
    std::vector<ConfiguredParam> params;
    // The same string serves as the language key for the label and as the key into both
    // "param_bounds" and "param_initial".
    for (std::size_t i = 0; i < count; ++i) {
        if (!names[i].is_string() || !keys[i].is_string())
            throw config_error("\"param_names\" and \"par4sim\" must hold texts");
        const std::string name = names[i].get<std::string>();
        const auto b = bounds.find(name);
        if (b == bounds.end())
            throw config_error("the required key \"param_bounds\"/\"" + name + "\" is missing");
        const auto start = initial.find(name);
        if (start == initial.end())
            throw config_error("the required key \"param_initial\"/\"" + name + "\" is missing");

        ConfiguredParam p;
        p.label = lang.text(name);
        p.bounds = required_bounds(*b, "\"param_bounds\"/\"" + name + "\"");
        p.initial = required_number(*start, "\"param_initial\"/\"" + name + "\"");
        // Positions 1 and 2 step by 5. Every other position steps by a hundredth of its range,
        // rounded to 3 decimals, so bounds [0, 2] give a step of 0.02.
        p.step = (i == 1 || i == 2)
                     ? 5.0
                     : round_to_decimals((p.bounds.second - p.bounds.first) / 100.0, 3);
        p.key = keys[i].get<std::string>();
        p.decimals = CONFIGURED_DECIMALS[i];
        params.push_back(std::move(p));
    }
    return params;
}

void DemoScreen::_build_slider_definitions() {
    std::vector<SliderDefinition> definitions;
    configured_starts_.clear();
    // Each parameter is taken by value, so the adjustments below change only this copy.
    for (ConfiguredParam p : _load_params()) {
        if (p.key == "speed") {
            p.bounds = {SPEED_MIN, SPEED_MAX};
            p.step = 0.01;
            p.decimals = 2;
            p.initial = std::clamp(p.initial, SPEED_MIN, SPEED_MAX);
        } else if (p.key == "T") {
            p.step = 5.0;
            p.decimals = 0;
        } else if (p.key == "r") {
            p.step = 5.0;
            p.decimals = 0;
            // The configured range is narrowed to the allowed particle totals. If it lies wholly
            // outside them, the upper bound collapses onto the lower one and the slider has a
            // single value.
            p.bounds = {std::max<double>(MIN_TOTAL_PARTICLES, p.bounds.first),
                        std::min<double>(MAX_TOTAL_PARTICLES, p.bounds.second)};
            if (p.bounds.second < p.bounds.first)
                p.bounds.second = p.bounds.first;
        }
        double position = 0.0;
        // For an empty or inverted range the start is pinned to the lower bound at position 0,
        // which also keeps position_in from dividing by zero.
        if (p.bounds.second <= p.bounds.first) {
            p.initial = p.bounds.first;
        } else {
            // An out-of-range start is clamped first. For example, bounds [100, 1000] with an
            // initial value of 1200 give a start of 1000 and a position of 1.
            p.initial = std::clamp(p.initial, p.bounds.first, p.bounds.second);
            position = position_in(p.bounds, p.initial);
        }
        // The start is recorded even for ignored parameters, so the "T" start can be read back
        // below even though "T" gets no slider.
        configured_starts_[p.key] = {p.initial, p.decimals};
        if (ignore_params.contains(p.key))
            continue;
        definitions.push_back({p.label, p.bounds, position, p.step, p.key, p.decimals});
    }

    // The wall cards: ranges and start values from "wall_temperatures", with defaults that start
    // both walls at 500 K, so the run begins without a temperature gradient.
    const Json& config = ConfigLoader::instance().loader();
    // A static empty object lets `section` be a reference in both cases without a dangling
    // temporary.
    static const Json empty = Json::object();
    const auto section_it = config.find("wall_temperatures");
    const Json& section =
        section_it != config.end() && section_it->is_object() ? *section_it : empty;
    // The short key wins over its alias when both are present.
    const auto entry = [&](const char* key, const char* alias) -> const Json* {
        if (section.contains(key))
            return &section[key];
        if (section.contains(alias))
            return &section[alias];
        return nullptr;
    };
    const Json* left_entry = entry("left", "T_left");
    const Json* right_entry = entry("right", "T_right");
    // When no right entry is given, the right wall reads the left entry but starts from the right
    // wall's default bounds.
    if (!right_entry)
        right_entry = left_entry;
    const auto [left_bounds, left_start] =
        read_wall_entry(left_entry, DEFAULT_LEFT_WALL, DEFAULT_WALL_START);
    const auto [right_bounds, right_start] =
        read_wall_entry(right_entry, DEFAULT_RIGHT_WALL, DEFAULT_WALL_START);
    // The bounds must rise strictly, so a reversed list such as [2000, 500] is refused. This also
    // guarantees a non-zero divisor in the position_in calls below.
    for (const auto& [side, b] :
         {std::pair{"left", left_bounds}, std::pair{"right", right_bounds}}) {
        if (!(b.second > b.first)) {
            throw config_error(std::string("\"wall_temperatures\": the ") + side +
                               " wall's upper bound must be above its lower bound");
        }
    }
    _left_wall_bounds = left_bounds;
    _right_wall_bounds = right_bounds;
    // With the defaults this is [100, 2000]. _ensure_demo passes it to the view as the wall colour
    // range.
    _global_wall_bounds = {std::min(left_bounds.first, right_bounds.first),
                           std::max(left_bounds.second, right_bounds.second)};

    // The step is at least 5. The default left range gives 1500 / 100 = 15, and the right range
    // gives 400 / 100 = 4, raised to 5.
    const auto wall_step = [](const Bounds& b) {
        return std::max(5.0, (b.second - b.first) / 100);
    };
    definitions.push_back({lang.text("slider_T_left"), left_bounds,
                           position_in(left_bounds, left_start), wall_step(left_bounds), "T_left",
                           0});
    definitions.push_back({lang.text("slider_T_right"), right_bounds,
                           position_in(right_bounds, right_start), wall_step(right_bounds),
                           "T_right", 0});
    // The size scale starts at position (1.3 - 0.5) / 1.2 ≈ 0.667, with a step of 0.012.
    definitions.push_back({lang.text("slider_size_scale"), SIZE_SCALE_BOUNDS,
                           position_in(SIZE_SCALE_BOUNDS, SIZE_SCALE_START),
                           (SIZE_SCALE_BOUNDS.second - SIZE_SCALE_BOUNDS.first) / 100, "size_scale",
                           2});
    definitions.push_back({lang.text("slider_tagged_count"), TAGGED_COUNT_BOUNDS,
                           position_in(TAGGED_COUNT_BOUNDS, TAGGED_COUNT_START), 1.0,
                           "tagged_count", 0});

    // The wall cards come first, everything else keeps its order.
    slider_definitions.clear();
    // Both wall keys were pushed just above, so find_if always finds them here.
    for (const char* key : {"T_left", "T_right"}) {
        const auto it = std::find_if(definitions.begin(), definitions.end(),
                                     [&](const SliderDefinition& d) { return d.key == key; });
        slider_definitions.push_back(*it);
        definitions.erase(it);
    }
    slider_definitions.insert(slider_definitions.end(), definitions.begin(), definitions.end());

    // Each start value is rebuilt from its position and rounded. For example, size_scale gives 0.5
    // + 0.667 × 1.2 ≈ 1.3, which is 1.3 at 2 decimals.
    initial_params = Json::object();
    for (const SliderDefinition& d : slider_definitions) {
        const auto [lo, hi] = d.bounds;
        const double value = hi <= lo ? lo : lo + d.initial_pos * (hi - lo);
        initial_params[d.key] = _round_value(value, d.decimals);
    }
    // "T" has no slider, so its start comes straight from the configured value.
    if (const auto t = configured_starts_.find("T"); t != configured_starts_.end())
        initial_params["T"] = _round_value(t->second.first, t->second.second);
}

void DemoScreen::_localize_strings() {
    const std::string& code = lang.lang();
    const bool rus = code == "rus";
    // Takes the language file's text for the key, or else the built-in English or Russian text,
    // depending on whether the code is "rus".
    const auto text = [&](const char* key, const char* eng, const char* ru) {
        return lang.text_or(key, rus ? ru : eng);
    };
    // The two shipped languages always use the built-in label, which fits the button.
    if (code == "rus")
        texts.add_particles = "Добавить частицы";
    else if (code == "eng")
        texts.add_particles = "Add particles";
    else
        texts.add_particles = lang.text_or("btn_add_particles", "Add particles");
    // These two have no built-in fallback and rely on lang.text alone.
    texts.apply = lang.text("btn_apply");
    texts.menu = lang.text("btn_menu");
    texts.reset = text("btn_reset_counters", "Reset", "Сброс");
    texts.dim_enable = text("btn_dim_enable", "Dim background", "Обесцветить фон");
    texts.dim_disable = text("btn_dim_disable", "Restore colors", "Вернуть цвета");
    texts.trail_enable = text("btn_trail_enable", "Show trail", "Показать след");
    texts.trail_disable = text("btn_trail_disable", "Hide trail", "Скрыть след");
    texts.panel_parameters = text("panel_title_parameters", "Parameters", "Параметры");
    texts.panel_charts =
        text("panel_title_charts", "Midplane heat flux", "Поток через середину области");
    texts.charts_placeholder =
        text("charts_placeholder", "Not enough data yet", "Недостаточно данных для графика");
    // The built-in heat line is also the fallback when the configured text no longer holds a
    // "{cumulative" placeholder after cleaning.
    const std::string heat_builtin =
        rus ? "Q: {cumulative_display} усл. ед." : "Q: {cumulative_display} units";
    texts.flux_counts_label =
        clean_heat_template(lang.text_or("flux_counts_label", heat_builtin), heat_builtin);
    texts.flux_axis_units = text("flux_axis_units", "Units", "Усл. ед.");
    texts.graph_border_toggle = text("graph_border_toggle", "Min/max lines", "Линии мин./макс.");
    // A counter text without "{count}" gets ": {count}" appended, so "Left" becomes "Left:
    // {count}".
    texts.counter_left = counter_template(text("counter_left", "Left", "Левая"));
    texts.counter_right = counter_template(text("counter_right", "Right", "Правая"));
    // The side words, the concentration unit and the add-particles label for the shipped languages
    // are fixed here and are not read from the language file.
    texts.side_left = rus ? "Слева" : "Left";
    texts.side_right = rus ? "Справа" : "Right";
    texts.concentration_unit = rus ? "ч/ед²" : "per unit²";
    texts.time_axis_units = text("flux_time_axis", "Time, units", "Время, усл. ед.");
    texts.time_now = text("flux_time_now", "now", "сейчас");
    texts.profile_show = text("btn_profile", "Profile", "Профиль");
    texts.profile_collecting = text("profile_collecting", "Collecting…", "Набираем статистику…");
    texts.profile_temperature = text("btn_profile_temperature", "Profile: T", "Профиль: T");
    texts.profile_both = text("btn_profile_both", "Profile: T and n", "Профиль: T и n");
    texts.since_reset_toggle = text("graph_since_reset", "Since reset", "С начала опыта");
    texts.save_data = text("btn_save_data", "Save data", "Сохранить данные");
    texts.saved_to = text("data_saved_to", "Saved to {path}", "Сохранено в {path}");
    texts.save_failed = text("data_save_failed", "Not saved: {reason}", "Не сохранено: {reason}");
    texts.box_size = text("box_size", "Box {width} × 1", "Ящик {width} × 1");
    texts.graph_max = text("graph_max", "max", "макс.");
    texts.graph_min = text("graph_min", "min", "мин.");
    texts.pause = text("btn_pause", "Pause", "Пауза");
    texts.tour = text("btn_tour", "Tour", "Подсказки");
    texts.play = text("btn_play", "Play", "Пуск");
    texts.step = text("btn_step", "Step", "Шаг");
    texts.paused = text("demo_paused", "Paused", "Пауза");
    texts.particle_limit = text("particle_limit", "The box holds at most {count} particles",
                                "В ящике не больше {count} частиц");
    texts.legend_temperature = text("profile_legend_T", "T, K", "T, К");
    texts.legend_density = text("profile_legend_n", "n, per unit²", "n, ч/ед²");
    texts.trail_needs_tagged = text("trail_needs_tagged", "Add particles to see a trail",
                                    "Добавьте частицы, чтобы увидеть след");
}

// Each entry holds a label, a handler, a flag, a toggle id and a name. The toggle entries take
// their label from _toggle_label, so it reflects the current state, and they have an empty name.
// This must run after _localize_strings, because the labels are copied from texts.
void DemoScreen::_build_button_layout() {
    button_layout = {
        {texts.add_particles, &DemoScreen::add_marked_particles, true, "", "add_button"},
        {texts.apply, &DemoScreen::apply, true, "", "apply_button"},
        {_toggle_label("pause"), &DemoScreen::toggle_pause, true, "pause", ""},
        {texts.step, &DemoScreen::step_frame, true, "", "step_button"},
        {_toggle_label("dim"), &DemoScreen::toggle_dim_particles, false, "dim", ""},
        {_toggle_label("trail"), &DemoScreen::toggle_trail, false, "trail", ""},
        {_toggle_label("profile"), &DemoScreen::cycle_profile, false, "profile", ""},
        {texts.reset, &DemoScreen::reset_measurements, false, "", "reset_button"},
        {texts.menu, &DemoScreen::to_menu, false, "", "menu_button"},
    };
}

// --- Button handlers ---

void DemoScreen::add_marked_particles() {
    if (!demo)
        return;
    const int count = _get_tagged_slider_value();
    if (count <= 0)
        return;
    int total = demo->simulation._n_particles();
    // The configured total "r" takes precedence over the simulation's own count when it is a
    // number.
    if (demo->params.contains("r"))
        total = whole_number(json_to_number(demo->params["r"]).value_or(total));
    // When the box is already full, nothing is added. Instead, the limit message gets a deadline
    // 4000 ms from now.
    const int room = MAX_TOTAL_PARTICLES - total;
    if (room <= 0) {
        // Nothing to add: say why where the student looks, for a few seconds.
        limit_message_until_ = SDL_GetTicks64() + 4000;
        return;
    }
    // At most the remaining room is added. The resulting count is read back from the simulation
    // rather than computed.
    demo->add_tagged_particles(std::min(count, room));
    const int actual = demo->simulation._n_particles();
    // The config, _last_particle_count and the slider all take the new count. This way the next
    // _apply_particle_count_slider pass sees no change and does not apply the count a second time.
    demo_config["params"]["r"] = actual;
    _last_particle_count = actual;
    if (slider_particle_count)
        slider_particle_count->set_value(actual);
}

void DemoScreen::apply() {
    if (!demo)
        return;
    Json& params = demo_config["params"];
    if (slider_size_scale) {
        const double scale = slider_size_scale->getValue();
        demo->update_radius_scale(scale);
        params["size_scale"] = scale;
    }
    // _get_tagged_slider_value also writes the value into params itself.
    params["tagged_count"] = _get_tagged_slider_value();
    const double speed = slider_speed ? slider_speed->getValue() : 1.0;
    // The stored speed is the value update_speed_factor returns, not the raw slider value.
    params["speed"] = demo->update_speed_factor(speed, true);
    demo->_refresh_iter(demo_config);
}

void DemoScreen::toggle_dim_particles() {
    // Each toggle flips its flag, passes it to the view if there is one, and then relabels the
    // buttons. A view created later picks the flag up in _ensure_demo.
    dim_active = !dim_active;
    if (demo)
        demo->set_dim_untracked(dim_active);
    _update_toggle_labels();
}

void DemoScreen::toggle_trail() {
    trail_active = !trail_active;
    if (demo)
        demo->set_trail_enabled(trail_active);
    _update_toggle_labels();
}

// The labels stand in the order of the state indices used by _toggle_label. An unknown id gets an
// empty list.
std::vector<std::string> DemoScreen::_toggle_labels(const std::string& id) const {
    if (id == "dim")
        return {texts.dim_enable, texts.dim_disable};
    if (id == "trail")
        return {texts.trail_enable, texts.trail_disable};
    if (id == "profile")
        return {texts.profile_show, texts.profile_temperature, texts.profile_both};
    if (id == "pause")
        return {texts.pause, texts.play};
    return {};
}

std::string DemoScreen::_toggle_label(const std::string& id) const {
    // The labels stand in the order of the states. Dim, trail and pause say what a press does
    // next; the profile's name the mode shown, and its button looks pressed while it shows one.
    const std::vector<std::string> labels = _toggle_labels(id);
    // A state index beyond the labels, or an unknown id, yields an empty label.
    const std::size_t state = id == "dim"     ? std::size_t(dim_active)
                              : id == "trail" ? std::size_t(trail_active)
                              : id == "pause" ? std::size_t(paused)
                                              : static_cast<std::size_t>(profile_mode);
    return state < labels.size() ? labels[state] : std::string();
}

void DemoScreen::_update_toggle_labels() {
    if (dim_button)
        dim_button->_prep_msg(_toggle_label("dim"));
    if (trail_button)
        trail_button->_prep_msg(_toggle_label("trail"));
    if (profile_button) {
        // The profile button is the only one whose colours change. Every mode other than off uses
        // the pressed look.
        const bool on = profile_mode != ProfileMode::off;
        profile_button->button_color = on ? PROFILE_ON_FILL : PROFILE_OFF_FILL;
        profile_button->text_color = on ? PROFILE_ON_TEXT : PROFILE_OFF_TEXT;
        profile_button->_prep_msg(_toggle_label("profile"));
    }
    if (pause_button)
        pause_button->_prep_msg(_toggle_label("pause"));
}

void DemoScreen::toggle_pause() {
    paused = !paused;
    if (demo)
        demo->set_paused(paused);
    _update_toggle_labels();
}

void DemoScreen::step_frame() {
    // Stepping while running first pauses the run, so the requested single frame is not followed
    // by continuous play.
    if (!paused)
        toggle_pause();
    if (demo)
        demo->request_single_frame();
}

void DemoScreen::reset_measurements() {
    if (!demo)
        return;
    // Tagged particles are cleared before the measurements are reset. The particle count is synced
    // only when at least one particle was removed.
    const int removed = demo->clear_tagged_particles();
    demo->reset_measurements();
    if (removed <= 0)
        return;
    int count = demo->simulation._n_particles();
    if (demo->params.contains("r"))
        count = whole_number(json_to_number(demo->params["r"]).value_or(count));
    demo_config["params"]["r"] = count;
    _last_particle_count = count;
    if (slider_particle_count)
        slider_particle_count->set_value(count);
}

void DemoScreen::to_menu() {
    // Only the active screen pointer changes. This screen and its view stay as they are.
    app.active_screen = app.menu_screen.get();
}

// The value comes from the slider if there is one, else from the stored "tagged_count", else from
// the member. A non-finite value falls back to the member, and a negative one becomes 0. For
// example, a slider at 7.8 gives 7. The result is written back to both the member and the config.
int DemoScreen::_get_tagged_slider_value() {
    Json& params = demo_config["params"];
    std::optional<double> raw;
    if (slider_tag_count)
        raw = slider_tag_count->getValue();
    else if (params.contains("tagged_count"))
        raw = json_to_number(params["tagged_count"]);
    else
        raw = tagged_count;
    int value = raw && std::isfinite(*raw) ? whole_number(*raw) : tagged_count;
    value = std::max(0, value);
    tagged_count = value;
    params["tagged_count"] = value;
    return value;
}

// --- Live application, once per frame ---

void DemoScreen::_apply_wall_temperature_sliders() {
    if (!demo || !slider_T_left || !slider_T_right)
        return;
    const Bounds walls{slider_T_left->getValue(), slider_T_right->getValue()};
    // The exact pair is compared, so an unchanged slider costs nothing per frame.
    if (_last_wall_temperatures == walls)
        return;
    // Only the two wall temperatures are named in the call. Both the view's params and the
    // screen's config then record the same values.
    demo->simulation.set_params({.T_left = walls.first, .T_right = walls.second});
    Json& params = demo_config["params"];
    demo->params["T_left"] = params["T_left"] = walls.first;
    demo->params["T_right"] = params["T_right"] = walls.second;
    _last_wall_temperatures = walls;
}

void DemoScreen::_apply_particle_count_slider() {
    if (!demo || !slider_particle_count)
        return;
    const double raw = slider_particle_count->getValue();
    // A non-finite slider value falls back to the last count, or to the minimum total when no
    // count has been seen yet. The result is then clamped to the allowed totals.
    int count = std::isfinite(raw)         ? whole_number(raw)
                : _last_particle_count > 0 ? _last_particle_count
                                           : MIN_TOTAL_PARTICLES;
    count = std::clamp(count, MIN_TOTAL_PARTICLES, MAX_TOTAL_PARTICLES);
    if (count == _last_particle_count)
        return;
    demo_config["params"]["r"] = count;
    demo->params["r"] = count;
    // The second argument names "r" as the parameter that changed.
    demo->set_params(demo_config["params"], "r");
    _last_particle_count = count;
}

void DemoScreen::_apply_speed_slider() {
    if (!demo || !slider_speed)
        return;
    const double value = slider_speed->getValue();
    if (!std::isfinite(value))
        return;
    // Changes smaller than 1e-6 are treated as no change.
    if (_last_speed_value && std::abs(*_last_speed_value - value) < 1e-6)
        return;
    const double applied = demo->update_speed_factor(value, true);
    demo_config["params"]["speed"] = applied;
    demo->params["speed"] = applied;
    _last_speed_value = applied;
}

// --- The view ---

void DemoScreen::_ensure_demo() {
    // The new params are built from the sliders by index, so slider_param_keys must run parallel
    // to sliders. "T" has no slider and is carried over from the old params, or else from
    // initial_params.
    const Json old = demo_config.contains("params") ? demo_config["params"] : Json::object();
    Json params = Json::object();
    for (std::size_t i = 0; i < sliders.size(); ++i)
        params[slider_param_keys[i]] = sliders[i]->getValue();
    if (old.contains("T"))
        params["T"] = old["T"];
    else if (initial_params.contains("T"))
        params["T"] = initial_params["T"];
    demo_config["params"] = params;

    // The colour range spans both wall ranges, as set in _build_slider_definitions.
    const Json range = Json::array({_global_wall_bounds.first, _global_wall_bounds.second});
    if (!demo) {
        // A newly created view gets the current dim, trail and profile states. An existing one is
        // only moved, resized and given the new colour range.
        demo =
            std::make_unique<Demo>(app, Point{sim_rect.x, sim_rect.y}, Size{sim_rect.w, sim_rect.h},
                                   Color{255, 255, 255}, border_color, bg_color, params, range);
        demo->set_dim_untracked(dim_active);
        demo->set_trail_enabled(trail_active);
        demo->set_profile_mode(profile_mode);
    } else {
        demo->resize_viewport({sim_rect.x, sim_rect.y}, {sim_rect.w, sim_rect.h});
        demo->screen = app.screen;
        demo->set_wall_color_range(range);
    }
    // The wall pair and particle count are resynced from the view, so the per-frame passes do not
    // reapply values it already has.
    _last_wall_temperatures = Bounds{demo->simulation.T_left(), demo->simulation.T_right()};
    if (demo->params.contains("r"))
        _last_particle_count = whole_number(json_to_number(demo->params["r"]).value_or(0));
}

// --- Language ---

void DemoScreen::on_language_change() {
    _localize_strings();
    _build_button_layout();

    // The current values are kept before the rebuild, because _build_slider_definitions resets
    // initial_params to the configured starts.
    const Json kept = demo_config.contains("params") ? demo_config["params"] : Json::object();
    _build_slider_definitions();
    // Only keys that still have a start value are restored. Keys that the rebuilt definitions no
    // longer know are dropped from initial_params.
    for (const auto& [key, value] : kept.items()) {
        if (initial_params.contains(key))
            initial_params[key] = value;
    }
    Json& params = demo_config["params"];
    for (const auto& [key, value] : initial_params.items())
        params[key] = value;

    if (params.contains("tagged_count"))
        tagged_count = whole_number(json_to_number(params["tagged_count"]).value_or(tagged_count));
    if (params.contains("r"))
        _last_particle_count = whole_number(json_to_number(params["r"]).value_or(0));

    // Laid out by this class itself: a language change is not a new window size.
    DemoScreen::_relayout(app.window_size);
    _update_toggle_labels();
    // The reset button is not among the toggles, so its new text is set here.
    if (reset_button)
        reset_button->_prep_msg(texts.reset);
    _refresh_onboarding_locale();
}

}  // namespace kelvarium
