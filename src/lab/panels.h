// What the figures of each command show, composed from the results: a run's temperature and
// density across the box and its heat flux over time; a sweep's flux against the swept
// parameter beside the kinetic theory and, when a wall temperature is swept, the fitted line.
// figures.h draws the panels; nothing here touches the plotting library or the files.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "lab/experiment.h"
#include "lab/figures.h"
#include "lab/statistics.h"
#include "lab/sweep.h"

namespace kelvarium::lab {

// profiles.svg: temperature and density across the box.
std::vector<Panel> run_profile_panels(const ExperimentSettings& s, const ExperimentResult& r);
// flux.svg: the meter's flux over time, its running mean and the kinetic theory.
Panel run_flux_panel(const ExperimentSettings& s, const ExperimentResult& r);

// The weighted straight line of the finished points' total flux against ΔT when a wall
// temperature is swept; not valid for any other parameter or with fewer than two points.
LineFit sweep_fit(const SweepPlan& plan, const std::vector<ExperimentSettings>& points,
                  const std::map<int, Summary>& done);
// sweep.svg: the finished points (a sweep stopped early says so in the title), the kinetic
// theory over the swept range, and `fit` when it is valid.
Panel sweep_panel(const SweepPlan& plan, const std::vector<ExperimentSettings>& points,
                  const std::map<int, Summary>& done, const LineFit& fit);

// The fit as printed after a sweep.
std::string fit_text(const LineFit& fit, double width);

}  // namespace kelvarium::lab
