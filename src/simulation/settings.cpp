/*
 * Reads the shipped config.json into three read-only records: the thermal walls, the midplane
 * heat-flux meter and the integrator. `_load_app_config_dict` finds and parses the file and caches
 * it only when the top level is an object. Each `_load_*` function turns that object into one
 * record. Every missing or unreadable value keeps the record's default. `thermal_cfg`,
 * `heat_flux_cfg` and `integrator_cfg` each build their record on first call and hand back the
 * same one afterwards.
 */
#include "simulation/settings.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <exception>
#include <system_error>

#include "platform/files.h"
#include "shell/paths.h"

namespace kelvarium {

namespace fs = std::filesystem;

namespace {

// Matches the 500.0 defaults of ThermalWallConfig, so an absent wall entry and an unreadable one
// give the same temperature.
constexpr double DEFAULT_WALL_TEMPERATURE = 500.0;
// Floor for a named area: 0 or -3 becomes 1e-12, so the stored area stays positive.
constexpr double MIN_MIDPLANE_AREA = 1e-12;

// Holds only a successful read, so an empty value means either not read yet or the last read
// failed, and the next call reads again.
std::optional<Json> APP_CONFIG_CACHE_;

// A setting counts as a number when it is a JSON number or a text that reads as one. Booleans are
// not numbers here, and neither are infinities or NaN: a wall, a plane or a window at "inf" would
// only poison the measurements.
std::optional<double> setting_number(const Json& value) {
    if (value.is_boolean())
        return std::nullopt;
    const std::optional<double> number = json_to_number(value);
    if (!number || !std::isfinite(*number))
        return std::nullopt;
    return number;
}

// Emptiness as a configuration author means it: null, false, zero, "", [] and {}.
bool is_empty_value(const Json& value) {
    if (value.is_null())
        return true;
    if (value.is_boolean())
        return !value.get<bool>();
    if (value.is_number())
        return value.get<double>() == 0.0;
    if (value.is_string() || value.is_array() || value.is_object())
        return value.empty();
    return false;
}

const Json* member(const Json& object, const char* key) {
    const auto it = object.find(key);
    return it == object.end() ? nullptr : &*it;
}

// The entry is either a bare value or an object. An object is looked up under "initial", then
// "value", so {"value": 300} gives 300; an object with neither key gives the default.
double wall_temperature(const Json* entry) {
    if (!entry)
        return DEFAULT_WALL_TEMPERATURE;
    const Json* value = entry;
    if (entry->is_object()) {
        value = member(*entry, "initial");
        if (!value)
            value = member(*entry, "value");
        if (!value)
            return DEFAULT_WALL_TEMPERATURE;
    }
    return setting_number(*value).value_or(DEFAULT_WALL_TEMPERATURE);
}

std::string as_text(const Json& value) {
    return value.is_string() ? value.get<std::string>() : value.dump();
}

std::string trimmed(const std::string& text) {
    const auto blank = [](unsigned char c) { return std::isspace(c) != 0; };
    const auto first = std::find_if_not(text.begin(), text.end(), blank);
    const auto last = std::find_if_not(text.rbegin(), text.rend(), blank).base();
    // A blank text leaves first at end and last at begin, so the comparison fails and the result
    // is empty instead of a reversed range.
    return first < last ? std::string(first, last) : std::string();
}

std::string lower_case(std::string text) {
    for (char& c : text)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// Any value but the name of the fixed-speed wall means the default wall, like every other
// unreadable value of this section.
WallModel wall_model(const Json* entry) {
    // Case and surrounding spaces are ignored: " Fixed_Speed " selects the fixed-speed wall.
    if (entry && entry->is_string() &&
        lower_case(trimmed(entry->get<std::string>())) == "fixed_speed")
        return WallModel::fixed_speed;
    return WallModel::maxwell;
}

const Json* heat_flux_section(const Json& config) {
    // Key order matters. An empty "midplane" (null, "", {}) lets "heat_flux" be used, but a
    // non-empty "midplane" that is not an object gives no section without looking at "heat_flux".
    for (const char* key : {"midplane", "heat_flux"}) {
        const Json* section = member(config, key);
        if (section && !is_empty_value(*section))
            return section->is_object() ? section : nullptr;
    }
    return nullptr;
}

}  // namespace

std::optional<Json> _read_app_config_file(const fs::path& primary,
                                          const fs::path& working_directory) {
    std::error_code ec;
    fs::path file = primary;
    // An error while checking counts as the file not existing. The working-directory copy is tried
    // only when the primary is absent, not when it is malformed.
    if (!fs::exists(file, ec)) {
        file = working_directory / "config.json";
        // An empty directory means the caller could not learn the working directory, so there is
        // no fallback.
        if (working_directory.empty() || !fs::exists(file, ec))
            return std::nullopt;
    }
    try {
        Json config = read_json_file(file);
        if (config.is_object())
            return config;
    } catch (const std::exception&) {
        // Unreadable or malformed: the settings keep their defaults.
    }
    return std::nullopt;
}

std::filesystem::path _app_config_path() {
    try {
        // When the resource lookup throws, the copy beside the executable is used.
        return resource_file("config.json");
    } catch (const std::exception&) {
        return executable_directory() / "config.json";
    }
}

std::optional<Json> _load_app_config_dict() {
    if (APP_CONFIG_CACHE_)
        return APP_CONFIG_CACHE_;
    const fs::path primary = _app_config_path();
    std::error_code ec;
    const fs::path working_directory = fs::current_path(ec);
    // When current_path fails, an empty path is passed, which turns off the working-directory
    // fallback.
    APP_CONFIG_CACHE_ = _read_app_config_file(primary, ec ? fs::path() : working_directory);
    return APP_CONFIG_CACHE_;
}

ThermalWallConfig _load_thermal_wall_config(const std::optional<Json>& config) {
    ThermalWallConfig result;
    if (!config)
        return result;
    const Json* walls = member(*config, "wall_temperatures");
    if (!walls || !walls->is_object())
        return result;

    // A present "left" wins even when it is null; the right wall copies the left one's entry
    // when it has none of its own.
    const Json* left = member(*walls, "left");
    if (!left)
        left = member(*walls, "T_left");
    const Json* right = member(*walls, "right");
    if (!right)
        right = member(*walls, "T_right");
    // For example, {"left": 350, "right": null} gives 350 for both walls.
    if (!right || right->is_null())
        right = left;

    result.T_left = wall_temperature(left);
    result.T_right = wall_temperature(right);
    result.model = wall_model(member(*walls, "model"));
    return result;
}

HeatFluxConfig _load_heat_flux_config(const std::optional<Json>& config) {
    HeatFluxConfig result;
    if (!config)
        return result;
    const Json* section = heat_flux_section(*config);
    if (!section)
        return result;

    // Only "y", in any case, moves the meter to the other axis; every other text keeps "x".
    if (const Json* axis = member(*section, "axis"); axis && axis->is_string()) {
        std::string text = lower_case(axis->get<std::string>());
        if (text == "y")
            result.axis = std::move(text);
    }
    if (const Json* position = member(*section, "position")) {
        // The position is not clamped; an unreadable value keeps 0.5.
        result.position = setting_number(*position).value_or(result.position);
    }

    // "thickness" is read only when "area" is absent. A named but unreadable area, such as "wide",
    // sets area_provided and leaves area empty.
    const Json* area = member(*section, "area");
    if (!area)
        area = member(*section, "thickness");
    if (area) {
        result.area_provided = true;
        if (const std::optional<double> value = setting_number(*area)) {
            result.area = std::max(*value, MIN_MIDPLANE_AREA);
        }
    }

    const Json* window = member(*section, "average_window");
    if (!window)
        window = member(*section, "window");
    // Negative or unreadable windows become 0: -2 gives 0.
    if (window)
        result.average_window = std::max(setting_number(*window).value_or(0.0), 0.0);

    if (const Json* interval = member(*section, "csv_interval")) {
        result.csv_interval = std::max(setting_number(*interval).value_or(0.0), 0.0);
    }
    // A non-string value is written out as JSON text, so 5 becomes the path "5"; a blank text
    // leaves no path.
    if (const Json* path = member(*section, "csv_path"); path && !path->is_null()) {
        std::string text = trimmed(as_text(*path));
        if (!text.empty())
            result.csv_path = std::move(text);
    }
    return result;
}

std::optional<Integrator> integrator_from_name(const std::string& name) {
    // " Event-Driven " becomes "event_driven" and is accepted.
    std::string text = lower_case(trimmed(name));
    std::replace(text.begin(), text.end(), '-', '_');
    if (text == "fixed_step")
        return Integrator::fixed_step;
    if (text == "event_driven")
        return Integrator::event_driven;
    return std::nullopt;
}

const char* integrator_name(Integrator integrator) {
    // Every value other than event_driven is named "fixed_step", so each name reads back through
    // integrator_from_name to the same value.
    return integrator == Integrator::event_driven ? "event_driven" : "fixed_step";
}

Integrator _load_integrator_config(const std::optional<Json>& config) {
    if (!config)
        return DEFAULT_INTEGRATOR;
    const Json* entry = member(*config, "integrator");
    // A non-string entry and an unrecognised name both give the default.
    if (!entry || !entry->is_string())
        return DEFAULT_INTEGRATOR;
    return integrator_from_name(entry->get<std::string>()).value_or(DEFAULT_INTEGRATOR);
}

ThermalWallConfig _load_thermal_wall_config() {
    return _load_thermal_wall_config(_load_app_config_dict());
}

HeatFluxConfig _load_heat_flux_config() {
    return _load_heat_flux_config(_load_app_config_dict());
}

// The function-local static is built once, on first call, and C++ makes that first build happen
// once even when several threads call. The three accessors share the cached file, so a successful
// read happens only once.
const ThermalWallConfig& thermal_cfg() {
    static const ThermalWallConfig config = _load_thermal_wall_config();
    return config;
}

const HeatFluxConfig& heat_flux_cfg() {
    static const HeatFluxConfig config = _load_heat_flux_config();
    return config;
}

const Integrator& integrator_cfg() {
    static const Integrator integrator = _load_integrator_config(_load_app_config_dict());
    return integrator;
}

}  // namespace kelvarium
