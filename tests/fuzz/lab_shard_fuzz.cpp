// merge's reader of a shard's sweep_shard.json, over arbitrary files: it never crashes, and a
// file it accepts (read, then checked as merge checks it) holds a sweep that can be run and
// tabled, and reads back the same after it is written again.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <stdexcept>

#include "fuzz/fuzz_support.h"
#include "lab/commands.h"
#include "lab/shard.h"

using namespace kelvarium;
using namespace kelvarium::lab;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::filesystem::path folder = fuzz::scratch() / "shard";
    std::filesystem::create_directories(folder);
    fuzz::put_file(folder / SHARD_FILE, data, size);
    ShardRecord record;
    try {
        record = read_shard(folder);
        check_shard(record);
    } catch (const BadArgument&) {
        return 0;
    } catch (const std::runtime_error&) {
        return 0;
    }
    std::vector<ExperimentSettings> points;
    for (int i = 0; i < static_cast<int>(record.plan.values.size()); ++i) {
        points.push_back(point_settings(record.plan, i));
        if (time_series_rows(points.back()) > MAX_TIME_SERIES_ROWS)
            fuzz::fail("an accepted point would be refused by the run");
    }
    (void)sweep_table(record.plan, points, record.done);
    const ShardRecord again = shard_from_json(shard_to_json(record));
    if (plan_to_json(again.plan) != plan_to_json(record.plan) ||
        shard_to_json(again) != shard_to_json(record))
        fuzz::fail("an accepted shard does not read back the same");
    return 0;
}
