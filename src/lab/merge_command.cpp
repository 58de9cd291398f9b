/*
 * Merges the output folders of one sharded sweep into a new folder. Each folder is first checked
 * on its own: its manifest is complete, its shard record is valid, and the record holds every
 * point of its shard. All folders are then checked against the first for version, command, shard
 * count and plan, with each shard index appearing once and none missing. The summaries are pooled
 * by point index into sweep.csv, and the sweep's finishing step runs under a Record, so the merged
 * folder gets its own manifest.
 */
#include <map>

#include "lab/commands.h"
#include "lab/manifest.h"
#include "lab/shard.h"
#include "platform/files.h"

namespace kelvarium::lab {

namespace fs = std::filesystem;

namespace {

// One shard's folder as the merge found it.
struct FoundShard {
    fs::path folder;
    Manifest manifest;
    ShardRecord record;
};

FoundShard read_shard_folder(const fs::path& folder) {
    std::error_code ec;
    if (!fs::is_directory(folder, ec))
        throw BadArgument(path_to_utf8(folder) + " is not a folder");
    // The manifest is checked for before reading, so the message can name the command that makes
    // such folders.
    if (!fs::exists(folder / MANIFEST_FILE, ec))
        throw BadArgument(path_to_utf8(folder) + " holds no " + MANIFEST_FILE +
                          ": not an output folder of kelvarium-lab sweep --shard");
    FoundShard found{folder, {}, {}};
    try {
        found.manifest = read_manifest(folder);
    } catch (const std::exception& e) {
        // Every read failure becomes BadArgument, since the folders are arguments of the command.
        throw BadArgument(error_text(e));
    }
    if (found.manifest.shard.empty())
        throw BadArgument(path_to_utf8(folder) +
                          " holds no shard: its command ran without --shard");
    // A shard still marked running (which includes one whose command died), interrupted or failed
    // is refused rather than merged with gaps.
    if (found.manifest.status != "complete")
        throw BadArgument(path_to_utf8(folder) + ": shard " + found.manifest.shard + " is " +
                          found.manifest.status + ", not complete; run it again before merging");
    try {
        found.record = read_shard(folder);
    } catch (const std::exception& e) {
        throw BadArgument(e.what());
    }
    // The file is the user's to edit: what it holds is checked like a command line.
    try {
        check_shard(found.record);
    } catch (const BadArgument& e) {
        throw BadArgument(path_to_utf8(folder / SHARD_FILE) + ": " + e.what());
    }
    // The manifest's K/N and the record's shard must name the same shard; a manifest naming one
    // shard beside a record naming another fails here.
    if (shard_text(found.record.shard) != found.manifest.shard)
        throw BadArgument(path_to_utf8(folder) + ": the manifest names shard " +
                          found.manifest.shard + ", " + SHARD_FILE + " shard " +
                          shard_text(found.record.shard));
    // Every plan index this shard holds needs a summary in done; messages count points from 1, so
    // a missing index 0 is reported as point 1.
    for (int i = 0; i < static_cast<int>(found.record.plan.values.size()); ++i)
        if (found.record.shard.holds(i) && !found.record.done.count(i))
            throw BadArgument(path_to_utf8(folder) + ": point " + std::to_string(i + 1) +
                              " of shard " + found.manifest.shard + " is missing");
    return found;
}

std::string joined(const std::vector<std::string>& words) {
    std::string text;
    for (const std::string& w : words)
        text += (text.empty() ? "" : " ") + w;
    return text;
}

// Refuses shards that are not the whole of one sweep, each once.
void check_shards_agree(const std::vector<FoundShard>& shards) {
    // Everything is compared with the first shard, so the list must not be empty.
    const FoundShard& first = shards.front();
    const std::string first_name = path_to_utf8(first.folder);
    std::map<int, fs::path> seen;
    for (const FoundShard& s : shards) {
        const std::string name = path_to_utf8(s.folder);
        if (s.manifest.version != first.manifest.version)
            throw BadArgument(name + " was written by version " + s.manifest.version + ", " +
                              first_name + " by version " + first.manifest.version +
                              "; the shards of one sweep must be run by one version");
        // The commands are compared with the shard option removed, so shards of one sweep, whose
        // commands differ only there, still match.
        const std::vector<std::string> command = command_without_shard(s.manifest.command);
        if (command != command_without_shard(first.manifest.command))
            throw BadArgument(name + " and " + first_name + " ran different sweeps:\n  " +
                              joined(command) + "\n  " +
                              joined(command_without_shard(first.manifest.command)));
        if (s.record.shard.count != first.record.shard.count)
            throw BadArgument(name + " is shard " + s.manifest.shard + ", " + first_name +
                              " shard " + first.manifest.shard +
                              "; the shards of one sweep share their N");
        // Comparing the plans as JSON catches settings that did not come from the command line,
        // such as a different configuration file.
        if (plan_to_json(s.record.plan) != plan_to_json(first.record.plan))
            throw BadArgument(name + " and " + first_name +
                              " ran the same command with different settings; were their "
                              "configuration files the same?");
        // seen maps each shard index to its folder, so a repeat can name both folders in the
        // message.
        const auto [at, added] = seen.emplace(s.record.shard.index, s.folder);
        if (!added)
            throw BadArgument("shard " + s.manifest.shard +
                              " is given twice: " + path_to_utf8(at->second) + " and " + name);
    }
    std::string missing;
    // With N = 4 and only indices 0 and 2 given, missing lists indices 1 and 3, each written by
    // shard_text.
    for (int k = 0; k < first.record.shard.count; ++k)
        if (!seen.count(k))
            missing += (missing.empty() ? "" : ", ") + shard_text({k, first.record.shard.count});
    if (!missing.empty())
        throw BadArgument("shards missing: " + missing + "; every shard of the sweep is needed");
}

}  // namespace

int merge_command(const MergeOptions& m) {
    std::vector<FoundShard> shards;
    for (const std::string& folder : m.folders)
        shards.push_back(read_shard_folder(path_from_utf8(folder)));
    check_shards_agree(shards);
    const fs::path folder = path_from_utf8(m.output);
    std::error_code ec;
    // equivalent returns false, with ec set, when it cannot compare, as for an output folder not
    // yet created, so a new folder passes.
    for (const FoundShard& s : shards)
        if (fs::equivalent(folder, s.folder, ec))
            throw BadArgument("the output folder " + path_to_utf8(folder) +
                              " is one of the shards; merge into a folder of its own");
    // All plans were found equal, so the first stands for the whole sweep.
    const SweepPlan& plan = shards.front().record.plan;
    std::map<int, Summary> done;
    for (const FoundShard& s : shards)
        done.insert(s.record.done.begin(), s.record.done.end());
    std::vector<ExperimentSettings> points;
    // One settings object per plan value, in plan order, as point_settings derives it.
    for (int i = 0; i < static_cast<int>(plan.values.size()); ++i)
        points.push_back(point_settings(plan, i));

    // The output folder is touched only after every check has passed, so a refused merge leaves it
    // as it was.
    prepare_output(folder);
    Record record(folder, m.command, plan.base);
    // sweep.csv is written and recorded before finish_sweep runs; recorded wraps the work so the
    // Record can note how it ended.
    return recorded(record, [&] {
        replace_file(folder / "sweep.csv", sweep_table(plan, points, done));
        record.wrote({"sweep.csv"});
        return finish_sweep(folder, plan, points, done, record);
    });
}

}  // namespace kelvarium::lab
