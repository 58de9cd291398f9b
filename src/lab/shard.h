// A sweep spread over several machines. `sweep --shard K/N` runs the points whose index is K
// modulo N and leaves, beside its table, the plan of the whole sweep and its own points' results
// with every bit kept (sweep_shard.json); `merge` reads those files back, checks that the shards
// belong to one sweep, and finishes it as one machine would have, to the same bytes. No
// scheduler here: the shards are started by whatever runs jobs where the user works.
#pragma once

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "lab/experiment.h"
#include "lab/sweep.h"
#include "platform/json.h"

namespace kelvarium::lab {

inline constexpr const char* SHARD_FILE = "sweep_shard.json";

struct Shard {
    int index = 0;  // K, from 0
    int count = 1;  // N

    bool holds(int point) const { return point % count == index; }
    bool operator==(const Shard&) const = default;
};

// "K/N" with whole numbers 0 ≤ K < N ≤ 100000; nothing for anything else.
std::optional<Shard> parse_shard(const std::string& text);
std::string shard_text(const Shard& shard);

struct ShardRecord {
    SweepPlan plan;
    Shard shard;
    std::map<int, Summary> done;  // by point index
};

// The record as JSON and back; numbers round-trip exactly, and a value that is not a number
// (κ_eff between equal walls) is kept as a text. from_json throws std::runtime_error.
Json shard_to_json(const ShardRecord& record);
ShardRecord shard_from_json(const Json& json);
Json plan_to_json(const SweepPlan& plan);

// Refuses a record that no sweep of this program could have left, however it was edited:
// settings that the command line would refuse (every point's, as the sweep checks them), and
// results that are not numbers where every run gives one (the rates, times and the theory's
// values; profile temperatures and conductivities may be "nan", never infinite). Throws
// BadArgument saying what is wrong.
void check_shard(const ShardRecord& record);

void write_shard(const std::filesystem::path& folder, const ShardRecord& record);
// Throws std::runtime_error naming the file when it is missing or malformed.
ShardRecord read_shard(const std::filesystem::path& folder);

// A sweep's command line without what leaves its results alone: the program's path, the shard,
// the output folder, the number of threads and --quiet. Shards of one sweep agree on the rest.
std::vector<std::string> command_without_shard(const std::vector<std::string>& command);

}  // namespace kelvarium::lab
