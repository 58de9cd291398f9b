// The gas's own settings reader over arbitrary configuration files: it never
// fails, every value it hands on is usable, and a small gas built from them
// stays finite.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <vector>

#include "fuzz/fuzz_support.h"
#include "simulation/settings.h"
#include "simulation/simulation.h"

using namespace kelvarium;

namespace {

void check_finite(const Simulation& gas) {
    for (const ParticleRows* rows : {&gas.r(), &gas.v()}) {
        for (const std::vector<double>* row : {&rows->x, &rows->y}) {
            for (double value : *row) {
                if (!std::isfinite(value))
                    fuzz::fail("a particle coordinate is not finite");
            }
        }
    }
    if (!std::isfinite(gas.get_cumulative_midplane_heat()) ||
        !std::isfinite(gas.get_last_midplane_flux()) ||
        !std::isfinite(gas.get_last_midplane_flux_raw()))
        fuzz::fail("a flux reading is not finite");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::filesystem::path file = fuzz::scratch() / "config.json";
    fuzz::put_file(file, data, size);
    const std::optional<Json> config = _read_app_config_file(file, {});
    if (config && !config->is_object())
        fuzz::fail("a configuration that is not an object was accepted");

    const ThermalWallConfig walls = _load_thermal_wall_config(config);
    const HeatFluxConfig flux = _load_heat_flux_config(config);
    if (!std::isfinite(walls.T_left) || !std::isfinite(walls.T_right))
        fuzz::fail("a wall temperature is not finite");
    if ((flux.axis != "x" && flux.axis != "y") || !std::isfinite(flux.position))
        fuzz::fail("the midplane is not usable");
    if (flux.area && !(*flux.area >= 1e-12 && std::isfinite(*flux.area)))
        fuzz::fail("the midplane area is not usable");
    if (!(flux.average_window >= 0.0) || !std::isfinite(flux.average_window) ||
        !(flux.csv_interval >= 0.0) || !std::isfinite(flux.csv_interval))
        fuzz::fail("a window or an interval is not usable");
    if (flux.csv_path && (flux.csv_path->empty() || std::isspace(flux.csv_path->front()) ||
                          std::isspace(flux.csv_path->back())))
        fuzz::fail("the log path is blank or untrimmed");

    // The log is the one thing the settings can make the gas write: keep it in the scratch folder.
    HeatFluxConfig contained = flux;
    if (contained.csv_path)
        contained.csv_path = (fuzz::scratch() / "flux.csv").string();
    // Wall temperatures that the gas refuses are refused with its own error.
    try {
        Simulation gas({.R = 0.02, .particles_cnt = 12, .T = 300.0, .m = 2e-05}, walls, contained);
        for (int i = 0; i < 40; ++i)
            gas.next();
        check_finite(gas);
    } catch (const std::invalid_argument&) {
    }
    return 0;
}
