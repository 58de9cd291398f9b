// The gas's own settings: the default wall temperatures and the placement, averaging and logging
// of the midplane heat-flux meter, read from the shipped config.json once, at first use.
// Nothing here reports an error: every missing or unreadable value falls back to its default.
// It does not read the user's copy of the configuration; that belongs to the configuration store.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "platform/json.h"

namespace kelvarium {

// How a thermal wall sends back a particle that hits it. `maxwell` draws the particle's new
// velocity from the wall's temperature, the way a wall in contact with a heat bath does, so a gas
// between two walls at T settles at T. `fixed_speed` sends every particle back at the mirror angle
// with kinetic energy exactly kB·T; fast particles reach it more often than slow ones, so a gas
// between two such walls settles below their temperature.
enum class WallModel { maxwell, fixed_speed };

// How the gas is advanced through a step. `fixed_step` finds contacts from the overlaps a step's
// straight moves produced and resolves them at the next step, so what it does depends on the step
// length. `event_driven` meets every contact of two disks or of a disk and a wall at its exact
// time, so the step length only sets how often the gas is looked at.
enum class Integrator { fixed_step, event_driven };
// The gas a student sees is the exact one: with the fixed step the conductivity and the gas's
// temperature between two equal walls move with the step length, that is with the speed slider.
inline constexpr Integrator DEFAULT_INTEGRATOR = Integrator::event_driven;

struct ThermalWallConfig {
    double T_left = 500.0;
    double T_right = 500.0;
    WallModel model = WallModel::maxwell;
};

struct HeatFluxConfig {
    std::string axis = "x";
    double position = 0.5;
    // Absent when the configuration named no area or an unreadable one; `area_provided` still
    // records that it named one, which keeps the area from following the box width.
    std::optional<double> area = std::nullopt;
    bool area_provided = false;
    double average_window = 0.0;
    std::optional<std::string> csv_path = std::nullopt;
    double csv_interval = 0.0;
};

// The shipped configuration object, cached after the first successful read. A failed read is not
// cached, so the next call looks again.
// The packaged configuration the settings are read from first: the resource folder's, or the one
// beside the executable when there is no resource folder.
std::filesystem::path _app_config_path();
std::optional<Json> _load_app_config_dict();

// One uncached read: `primary` when it exists, else "config.json" in `working_directory` when
// that exists. Absent when neither exists, the file is not JSON, or its top level is not an object.
std::optional<Json> _read_app_config_file(const std::filesystem::path& primary,
                                          const std::filesystem::path& working_directory);

ThermalWallConfig _load_thermal_wall_config(const std::optional<Json>& config);
HeatFluxConfig _load_heat_flux_config(const std::optional<Json>& config);
ThermalWallConfig _load_thermal_wall_config();
HeatFluxConfig _load_heat_flux_config();
// The top-level "integrator": "fixed_step" or "event_driven" (also the fallback).
Integrator _load_integrator_config(const std::optional<Json>& config);

// "fixed_step" or "event_driven"; absent for any other text. "-" may stand for "_".
std::optional<Integrator> integrator_from_name(const std::string& name);
const char* integrator_name(Integrator integrator);

// The records every Simulation starts from, read once and never written afterwards.
const ThermalWallConfig& thermal_cfg();
const HeatFluxConfig& heat_flux_cfg();
const Integrator& integrator_cfg();

}  // namespace kelvarium
