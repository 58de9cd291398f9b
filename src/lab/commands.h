// The lab's commands, each given its parsed options: `run` (one experiment), `sweep` (one
// experiment per value of a parameter, or one shard of those) and `merge` (the shards of a sweep
// joined). Each returns the exit status; a bad value throws BadArgument before anything runs.
#pragma once

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "lab/options.h"
#include "lab/output.h"
#include "lab/sweep.h"

namespace kelvarium::lab {

int run_command(CommonOptions& o);
int sweep_command(CommonOptions& o, SweepOptions& w);
int merge_command(const MergeOptions& m);

// sweep.csv: one row per finished point, in the order of the points.
std::string sweep_table(const SweepPlan& plan, const std::vector<ExperimentSettings>& points,
                        const std::map<int, Summary>& done);

// The fit and the figure of a sweep's finished points, and the last word on its files; one
// machine's sweep and a merge of shards end here alike. Returns the exit status.
int finish_sweep(const std::filesystem::path& folder, const SweepPlan& plan,
                 const std::vector<ExperimentSettings>& points, const std::map<int, Summary>& done,
                 Record& record);

}  // namespace kelvarium::lab
