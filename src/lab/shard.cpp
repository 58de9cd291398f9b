/*
 * Saves a shard's record as JSON and reads it back. The record holds its K/N, the whole sweep's
 * plan and the summaries of the points it finished. Tables of names and member pointers drive both
 * directions, so writing and reading walk the same fields under the same keys. Non-finite doubles
 * travel as the texts "nan", "inf" and "-inf". shard_from_json turns the JSON library's errors
 * into std::runtime_error, read_shard adds the file's path to any error, and check_shard then
 * applies the command line's checks to every planned point and number rules to every result.
 */
#include "lab/shard.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <stdexcept>

#include "lab/options.h"
#include "lab/tables.h"
#include "platform/files.h"
#include "platform/numbers.h"

namespace kelvarium::lab {

namespace fs = std::filesystem;

namespace {

// The members kept, by name: every field of a point's summary and of the settings, so that a
// merged sweep writes its table, fit and figure from the very numbers the shards computed.
const std::vector<std::pair<const char*, Estimate Summary::*>>& summary_estimates() {
    // Built once, on first use. A Summary field left out of this table and summary_numbers is
    // neither written nor read, so a record read back keeps whatever a default-constructed Summary
    // holds for it.
    static const std::vector<std::pair<const char*, Estimate Summary::*>> members{
        {"flux", &Summary::flux},
        {"collisional", &Summary::collisional},
        {"total_flux", &Summary::total_flux},
        {"left_wall_rate", &Summary::left_wall_rate},
        {"right_wall_rate", &Summary::right_wall_rate},
        {"T_near_left", &Summary::T_near_left},
        {"T_middle", &Summary::T_middle},
        {"T_near_right", &Summary::T_near_right},
        {"kappa_eff", &Summary::kappa_eff},
        {"kappa_bulk", &Summary::kappa_bulk}};
    return members;
}

const std::vector<std::pair<const char*, double Summary::*>>& summary_numbers() {
    static const std::vector<std::pair<const char*, double Summary::*>> members{
        {"measured_time", &Summary::measured_time},
        {"drift_rate", &Summary::drift_rate},
        {"numerical_rate", &Summary::numerical_rate},
        {"kappa_chapman_enskog", &Summary::kappa_chapman_enskog},
        {"flux_chapman_enskog", &Summary::flux_chapman_enskog},
        {"kappa_enskog", &Summary::kappa_enskog},
        {"packing", &Summary::packing}};
    return members;
}

const std::vector<std::pair<const char*, double ExperimentSettings::*>>& settings_numbers() {
    static const std::vector<std::pair<const char*, double ExperimentSettings::*>> members{
        {"T_left", &ExperimentSettings::T_left},
        {"T_right", &ExperimentSettings::T_right},
        {"size_scale", &ExperimentSettings::size_scale},
        {"box_width", &ExperimentSettings::box_width},
        {"speed", &ExperimentSettings::speed},
        {"raw_time_step", &ExperimentSettings::raw_time_step},
        {"time", &ExperimentSettings::time},
        {"warmup", &ExperimentSettings::warmup},
        {"sample_interval", &ExperimentSettings::sample_interval},
        {"base_radius", &ExperimentSettings::base_radius},
        {"mass", &ExperimentSettings::mass}};
    return members;
}

const std::vector<std::pair<const char*, int ExperimentSettings::*>>& settings_counts() {
    static const std::vector<std::pair<const char*, int ExperimentSettings::*>> members{
        {"particles", &ExperimentSettings::particles},
        {"bins", &ExperimentSettings::bins},
        {"blocks", &ExperimentSettings::blocks}};
    return members;
}

// JSON has no NaN or infinity; those are kept as texts.
Json exact(double value) {
    // Example: 1.0/0.0 gives "inf", -1.0/0.0 gives "-inf" and 0.0/0.0 gives "nan"; any finite
    // value stays a JSON number.
    if (std::isfinite(value))
        return value;
    return std::isnan(value) ? "nan" : value > 0 ? "inf" : "-inf";
}

// Accepts a JSON number, an integer such as 3 included, which is converted to double, or one of
// the three texts that exact writes; any other text throws.
double exact_from(const Json& json) {
    if (json.is_number())
        return json.get<double>();
    const std::string text = json.get<std::string>();
    if (text == "nan")
        return std::nan("");
    if (text == "inf")
        return INFINITY;
    if (text == "-inf")
        return -INFINITY;
    throw std::runtime_error("'" + text + "' is not a number");
}

Json settings_to_json(const ExperimentSettings& s) {
    Json json = Json::object();
    for (const auto& [name, member] : settings_numbers())
        json[name] = exact(s.*member);
    for (const auto& [name, member] : settings_counts())
        json[name] = s.*member;
    json["integrator"] = integrator_name(s.integrator);
    json["wall_model"] = wall_model_name(s.wall_model);
    // The seed is written as an integer, not through exact, so all 64 bits survive instead of
    // being rounded to a double.
    json["seed"] = s.seed;
    return json;
}

// A whole number within an int, as written; a fraction or a number beyond an int is refused
// rather than cut.
int count_from(const Json& json, const char* name) {
    const std::string what = std::string("\"") + name + "\"";
    constexpr std::int64_t lowest = std::numeric_limits<int>::min();
    constexpr std::int64_t highest = std::numeric_limits<int>::max();
    // A non-negative integer may arrive as unsigned, and then only the upper bound applies.
    // Example: 3000000000 exceeds 2147483647 and is refused.
    if (json.is_number_unsigned()) {
        if (json.get<std::uint64_t>() > std::uint64_t(highest))
            throw std::runtime_error(what + " is out of range");
        return static_cast<int>(json.get<std::uint64_t>());
    }
    // Signed integers are checked against both ends of int, so -5 is returned as -5; a caller that
    // needs a non-negative value checks that itself.
    if (json.is_number_integer()) {
        const std::int64_t value = json.get<std::int64_t>();
        if (value < lowest || value > highest)
            throw std::runtime_error(what + " is out of range");
        return static_cast<int>(value);
    }
    throw std::runtime_error(what + " is not a whole number");
}

// Every key is required: json.at throws for a missing one, and shard_from_json turns that into
// std::runtime_error.
ExperimentSettings settings_from_json(const Json& json) {
    ExperimentSettings s;
    for (const auto& [name, member] : settings_numbers())
        s.*member = exact_from(json.at(name));
    for (const auto& [name, member] : settings_counts())
        s.*member = count_from(json.at(name), name);
    const std::optional<Integrator> integrator =
        integrator_from_name(json.at("integrator").get<std::string>());
    if (!integrator)
        throw std::runtime_error("unknown integrator");
    s.integrator = *integrator;
    // Only the two texts that wall_model_name writes are accepted; any other spelling is refused.
    const std::string wall_model = json.at("wall_model").get<std::string>();
    if (wall_model != wall_model_name(WallModel::maxwell) &&
        wall_model != wall_model_name(WallModel::fixed_speed))
        throw std::runtime_error("unknown wall model '" + wall_model + "'");
    s.wall_model = wall_model == wall_model_name(WallModel::maxwell) ? WallModel::maxwell
                                                                     : WallModel::fixed_speed;
    // The seed must be an unsigned JSON integer, so a negative or fractional seed is refused
    // rather than wrapped or cut.
    const Json& seed = json.at("seed");
    if (!seed.is_number_unsigned())
        throw std::runtime_error("\"seed\" is not a whole number from 0 to 2^64 - 1");
    s.seed = seed.get<std::uint64_t>();
    return s;
}

Json summary_to_json(const Summary& summary) {
    Json json = Json::object();
    for (const auto& [name, member] : summary_numbers())
        json[name] = exact(summary.*member);
    for (const auto& [name, member] : summary_estimates())
        json[name] = Json::array({exact((summary.*member).value), exact((summary.*member).error)});
    return json;
}

Summary summary_from_json(const Json& json) {
    Summary summary;
    for (const auto& [name, member] : summary_numbers())
        summary.*member = exact_from(json.at(name));
    for (const auto& [name, member] : summary_estimates()) {
        const Json& pair = json.at(name);
        if (!pair.is_array() || pair.size() != 2)
            throw std::runtime_error(std::string("\"") + name + "\" is not a value and its error");
        summary.*member = {exact_from(pair[0]), exact_from(pair[1])};
    }
    return summary;
}

// std::from_chars reads base 10 with an optional leading minus, but no plus sign or whitespace,
// and the whole text must be consumed and fit an int. Example: "12" gives true, while "12x" stops
// at the x and "" fails, both giving false.
bool whole_number(const std::string& text, int& value) {
    const char* end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, value);
    return error == std::errc() && stop == end;
}

}  // namespace

// Splits at the first slash. Example: "2/4" gives index 2 of 4. "4/4", "-1/4" and "0/0" fail the
// range test, and "1/2/3" fails because "2/3" is not a whole number.
std::optional<Shard> parse_shard(const std::string& text) {
    const std::size_t slash = text.find('/');
    if (slash == std::string::npos)
        return std::nullopt;
    Shard shard;
    if (!whole_number(text.substr(0, slash), shard.index) ||
        !whole_number(text.substr(slash + 1), shard.count))
        return std::nullopt;
    if (shard.count < 1 || shard.count > 100000 || shard.index < 0 || shard.index >= shard.count)
        return std::nullopt;
    return shard;
}

std::string shard_text(const Shard& shard) {
    return std::to_string(shard.index) + "/" + std::to_string(shard.count);
}

// Values stay as the texts the plan holds, so after a merge point_settings rebuilds each point
// from the very same texts.
Json plan_to_json(const SweepPlan& plan) {
    Json json = Json::object();
    json["parameter"] = sweep_parameter_name(plan.parameter);
    json["values"] = plan.values;
    json["base"] = settings_to_json(plan.base);
    return json;
}

Json shard_to_json(const ShardRecord& record) {
    Json json = Json::object();
    json["shard"] = shard_text(record.shard);
    json["plan"] = plan_to_json(record.plan);
    Json points = Json::array();
    for (const auto& [index, summary] : record.done) {
        Json point = Json::object();
        point["index"] = index;
        point["summary"] = summary_to_json(summary);
        points.push_back(std::move(point));
    }
    json["points"] = std::move(points);
    return json;
}

ShardRecord shard_from_json(const Json& json) {
    ShardRecord record;
    try {
        const std::optional<Shard> shard = parse_shard(json.at("shard").get<std::string>());
        if (!shard)
            throw std::runtime_error("\"shard\" is not K/N");
        record.shard = *shard;
        const Json& plan = json.at("plan");
        const std::optional<SweepParameter> parameter =
            sweep_parameter_from_name(plan.at("parameter").get<std::string>());
        if (!parameter)
            throw std::runtime_error("unknown parameter");
        record.plan.parameter = *parameter;
        record.plan.values = plan.at("values").get<std::vector<std::string>>();
        record.plan.base = settings_from_json(plan.at("base"));
        const int planned = static_cast<int>(record.plan.values.size());
        for (const Json& point : json.at("points")) {
            const int index = count_from(point.at("index"), "index");
            // holds tests index % count == index, so shard 1/3 holds 1, 4, 7 and so on. Point 5 in
            // that record is refused, as is any index at or beyond the plan's size.
            if (index < 0 || index >= planned || !record.shard.holds(index))
                throw std::runtime_error("point " + std::to_string(index) +
                                         " does not belong to shard " + shard_text(record.shard));
            // A repeated index replaces the earlier entry, so the last one in the file wins.
            record.done[index] = summary_from_json(point.at("summary"));
        }
    } catch (const Json::exception& e) {
        // Callers need catch only std::runtime_error, and the library's message text is kept.
        throw std::runtime_error(e.what());
    }
    return record;
}

namespace {

// The estimates a run may leave without a value: a bin the disks never reached, equal walls.
bool may_be_missing(const char* name) {
    const std::string n = name;
    return n == "T_near_left" || n == "T_middle" || n == "T_near_right" || n == "kappa_eff" ||
           n == "kappa_bulk";
}

// Finite values always pass. NaN passes only where may_be_nan allows it, and an infinity of either
// sign never does.
void check_result(const std::string& where, const char* name, double value, bool may_be_nan) {
    if (std::isfinite(value) || (may_be_nan && std::isnan(value)))
        return;
    throw BadArgument(where + "\"" + name + "\" is " + format_number(value) +
                      ", which no run gives");
}

}  // namespace

// Every planned point is checked, not only those this shard holds, so each shard of one plan
// refuses the same bad settings.
void check_shard(const ShardRecord& record) {
    const SweepPlan& plan = record.plan;
    if (plan.values.empty())
        throw BadArgument("the sweep has no points");
    for (int i = 0; i < static_cast<int>(plan.values.size()); ++i) {
        const std::string where = "point " + std::to_string(i + 1) + " (" + plan.values[i] + "): ";
        // A count that does not parse reaches check_particles as 0. This runs before
        // point_settings, so a count that check_particles refuses is reported by it rather than by
        // the conversion in with_value.
        if (plan.parameter == SweepParameter::particles)
            check_particles(parse_number(plan.values[i]).value_or(0.0), where);
        ExperimentSettings point;
        try {
            point = point_settings(plan, i);
        } catch (const std::invalid_argument& e) {
            throw BadArgument(where + e.what());
        }
        check_settings(point, where);
    }
    for (const auto& [index, summary] : record.done) {
        const std::string where = "the result of point " + std::to_string(index + 1) + ": ";
        // Plain numbers must be finite. NaN is allowed only for the estimates that may_be_missing
        // names, in both their value and their error.
        for (const auto& [name, member] : summary_numbers())
            check_result(where, name, summary.*member, false);
        for (const auto& [name, member] : summary_estimates()) {
            check_result(where, name, (summary.*member).value, may_be_missing(name));
            check_result(where, name, (summary.*member).error, may_be_missing(name));
        }
        // NaN was already refused above, so this catches zero and negative times; written as !(x >
        // 0), the test would refuse NaN too.
        if (!(summary.measured_time > 0.0))
            throw BadArgument(where + "\"measured_time\" is " +
                              format_number(summary.measured_time) + ", which no run gives");
    }
}

void write_shard(const fs::path& folder, const ShardRecord& record) {
    replace_file(folder / SHARD_FILE, dump_pretty(shard_to_json(record)) + "\n");
}

ShardRecord read_shard(const fs::path& folder) {
    const fs::path file = folder / SHARD_FILE;
    try {
        return shard_from_json(read_json_object_file(file));
    } catch (const fs::filesystem_error& e) {
        throw std::runtime_error(path_to_utf8(file) + ": " + e.code().message());
    } catch (const std::exception& e) {
        throw std::runtime_error(path_to_utf8(file) + ": " + e.what());
    }
}

// Starts at 1, dropping command[0], the program's path. Example: {"prog", "sweep", "--shard",
// "1/3", "-j4", "--values", "1:2:3"} gives {"sweep", "--values", "1:2:3"}.
std::vector<std::string> command_without_shard(const std::vector<std::string>& command) {
    // Options that take a value, in every spelling the command line accepts.
    const std::vector<std::string> long_valued{"--shard", "--output", "--jobs"};
    const std::vector<std::string> short_valued{"-o", "-j"};
    std::vector<std::string> kept;
    for (std::size_t i = 1; i < command.size(); ++i) {
        const std::string& a = command[i];
        if (a == "-q" || a == "--quiet")
            continue;
        bool skipped = false;
        for (const std::string& option : long_valued) {
            if (a == option) {
                // The separate form "--shard 1/3" also skips the word that follows; the joined
                // form "--shard=1/3" is a single word.
                ++i;
                skipped = true;
            } else if (a.rfind(option + "=", 0) == 0) {
                skipped = true;
            }
        }
        for (const std::string& option : short_valued) {
            // "-o dir" skips the next word as well. The prefix test below then drops "-o" itself
            // and any joined form such as "-j4".
            if (a == option)
                ++i;
            if (a.rfind(option, 0) == 0)
                skipped = true;
        }
        if (!skipped)
            kept.push_back(a);
    }
    return kept;
}

}  // namespace kelvarium::lab
