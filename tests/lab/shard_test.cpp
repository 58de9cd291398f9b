/*
 * Tests the shard helpers. parse_shard reads "k/n" texts. command_without_shard strips the options
 * that cannot change a result. shard_to_json and shard_from_json round-trip a record through JSON
 * text without losing a bit of any number. Each point index belongs to exactly one shard, i % n ==
 * k, and the reader refuses points that belong to another shard or lie past the plan's values.
 */
#include "lab/shard.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <stdexcept>

namespace kelvarium::lab {
namespace {

// An expected value of nullopt means parse_shard must refuse the text.
struct ShardCase {
    std::string text;
    std::optional<Shard> expected;
};

class ShardTexts : public ::testing::TestWithParam<ShardCase> {};

TEST_P(ShardTexts, AreReadAsKOfN) {
    EXPECT_EQ(parse_shard(GetParam().text), GetParam().expected) << GetParam().text;
}

// k must be below n ("2/2"), n nonzero, with no sign, space, decimal point, or extra slash. n
// above 100000 is refused, as is one too large for a 64-bit integer.
INSTANTIATE_TEST_SUITE_P(
    Cases, ShardTexts,
    ::testing::Values(ShardCase{"0/1", Shard{0, 1}}, ShardCase{"15/16", Shard{15, 16}},
                      ShardCase{"2/2", std::nullopt}, ShardCase{"-1/2", std::nullopt},
                      ShardCase{"1/0", std::nullopt}, ShardCase{"1/", std::nullopt},
                      ShardCase{"1", std::nullopt}, ShardCase{"1/2/3", std::nullopt},
                      ShardCase{" 1/2", std::nullopt}, ShardCase{"1.0/2", std::nullopt},
                      ShardCase{"0/100001", std::nullopt},
                      ShardCase{"0/99999999999999999999", std::nullopt}));

TEST(ShardCommand, LeavesOutOnlyWhatDoesNotChangeTheResults) {
    // Every spelling is covered: a separate value, "=value", a value glued to the short option,
    // and options given twice. The program path, the output, job and quiet options, and both shard
    // forms all go, and the rest keeps its order.
    const std::vector<std::string> command{"/opt/bin/kelvarium-lab",
                                           "sweep",
                                           "--vary",
                                           "T_left",
                                           "--shard",
                                           "3/16",
                                           "-o",
                                           "out-3",
                                           "--values",
                                           "500:900:5",
                                           "-j",
                                           "4",
                                           "--quiet",
                                           "--output=x",
                                           "-j2",
                                           "-q",
                                           "--shard=3/16",
                                           "--jobs",
                                           "2",
                                           "--jobs=3",
                                           "-oy",
                                           "--seed",
                                           "7"};
    EXPECT_EQ(command_without_shard(command),
              (std::vector<std::string>{"sweep", "--vary", "T_left", "--values", "500:900:5",
                                        "--seed", "7"}));
}

// memcmp compares exact bit patterns, so 0.3 standing in for 0.1 + 0.2, or -0.0 for 0.0, fails.
// Any two NaNs count as equal, since their payloads may differ.
bool same_bits(double a, double b) {
    return std::memcmp(&a, &b, sizeof a) == 0 || (std::isnan(a) && std::isnan(b));
}

// A merged sweep must compute its fit from the very numbers the shards had: every value comes
// back with all its bits, also those that JSON cannot hold as numbers.
TEST(ShardRecordJson, KeepsEveryBit) {
    ShardRecord record;
    // Points 1 and 4 both give 1 when taken mod 3, so both belong to shard 1 of 3.
    record.shard = {1, 3};
    record.plan.parameter = SweepParameter::particles;
    record.plan.values = {"20", "40", "60", "80", "100"};
    // Each value is chosen to be hard to keep in JSON. 0.1 + 0.2 needs 17 significant digits. The
    // seed, 2^64 − 1, is beyond a double's 2^53. NaN and −infinity have no JSON number at all, and
    // 5e-324 is the smallest subnormal double.
    record.plan.base.T_left = 1234.5678901234567;
    record.plan.base.mass = 0.1 + 0.2;
    record.plan.base.seed = 18446744073709551615ull;
    record.plan.base.integrator = Integrator::event_driven;
    record.plan.base.wall_model = WallModel::fixed_speed;
    Summary summary;
    summary.total_flux = {1.0 / 3.0, 2.0e-17};
    summary.kappa_eff = {std::nan(""), std::nan("")};
    summary.drift_rate = -INFINITY;
    summary.packing = 5e-324;
    record.done[1] = summary;
    record.done[4] = Summary{};

    // Going through dump() and parse() makes the values survive the text itself, not just a Json
    // object held in memory.
    const ShardRecord back = shard_from_json(Json::parse(shard_to_json(record).dump()));
    EXPECT_EQ(back.shard, record.shard);
    EXPECT_EQ(back.plan.values, record.plan.values);
    // Comparing the two plans as JSON catches any plan field the checks below do not name.
    EXPECT_EQ(plan_to_json(back.plan), plan_to_json(record.plan));
    EXPECT_TRUE(same_bits(back.plan.base.mass, record.plan.base.mass));
    EXPECT_EQ(back.plan.base.seed, record.plan.base.seed);
    EXPECT_EQ(back.plan.base.integrator, Integrator::event_driven);
    ASSERT_EQ(back.done.size(), 2u);
    const Summary& s = back.done.at(1);
    EXPECT_TRUE(same_bits(s.total_flux.value, 1.0 / 3.0));
    EXPECT_TRUE(same_bits(s.total_flux.error, 2.0e-17));
    EXPECT_TRUE(std::isnan(s.kappa_eff.value));
    EXPECT_EQ(s.drift_rate, -INFINITY);
    EXPECT_TRUE(same_bits(s.packing, 5e-324));
}

TEST(ShardRecordJson, RefusesAPointOfAnotherShard) {
    ShardRecord record;
    record.shard = {0, 2};
    record.plan.values = {"500", "600", "700"};
    record.done[0] = Summary{};
    Json json = shard_to_json(record);
    // Shard 0 of 2 owns the even indices, so 1 belongs to the other shard. Index 3 is past the
    // three values.
    json["points"][0]["index"] = 1;
    EXPECT_THROW(shard_from_json(json), std::runtime_error);
    json["points"][0]["index"] = 3;
    EXPECT_THROW(shard_from_json(json), std::runtime_error);
}

}  // namespace
}  // namespace kelvarium::lab
