// The lab tool's files and printed tables: CSV text for the time series, the profiles, one
// summary row per experiment, and the short table printed after a run. Every CSV file is plain
// text with a header line, comma-separated, no quoting, numbers in the general format with nine
// significant digits, so two runs with the same seed give the same bytes.
#pragma once

#include <string>
#include <vector>

#include "lab/experiment.h"

namespace kelvarium::lab {

std::string format_number(double value);

std::string time_series_csv(const std::vector<TimeSample>& series);
std::string profiles_csv(const std::vector<ProfileBin>& profile);

// Header and one row of the settings and results of one experiment; a sweep prefixes the point
// number, the swept parameter and its value.
std::string summary_header();
std::string summary_row(const ExperimentSettings& settings, const Summary& summary);
std::string sweep_header();
std::string sweep_row(int point, const std::string& parameter, const std::string& value,
                      const ExperimentSettings& settings, const Summary& summary);

// The table printed after a run.
std::string summary_table(const ExperimentSettings& settings, const Summary& summary);

}  // namespace kelvarium::lab
