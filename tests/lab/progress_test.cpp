/*
 * Checks the text a plain-mode Progress writes: the report is captured in memory through
 * open_memstream, fed a series of simulated-time updates, one value per point, and then searched
 * for its percentages, its count of finished points, and the absence of the escape and
 * carriage-return characters a terminal report would use.
 */
#include "lab/progress.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace kelvarium::lab {
namespace {

// What a plain (not a terminal) report writes for the given points after the given updates.
std::string plain_report(const std::vector<double>& per_point,
                         const std::vector<std::vector<double>>& updates) {
    // open_memstream grows a malloc'd buffer and keeps text and size current only after a flush or
    // close, so both are read after fclose and the buffer is released with free.
    char* text = nullptr;
    std::size_t size = 0;
    std::FILE* out = open_memstream(&text, &size);
    {
        // The inner block ends the Progress before the stream is closed, so it never outlives the
        // FILE it writes to.
        Progress progress(Progress::Mode::plain, per_point, out);
        for (const auto& simulated : updates)
            progress.update(simulated);
    }
    std::fclose(out);
    std::string result(text, size);
    std::free(text);
    return result;
}

TEST(PlainProgress, ASingleExperimentCountsNoPoints) {
    // 2.5 and 5.5 of 10 are 25% and 55%, yet the lines looked for are "20%" and "50%", whole tens
    // rounded down.
    const std::string report = plain_report({10.0}, {{2.5}, {5.5}});
    EXPECT_NE(report.find("20% done, about "), std::string::npos) << report;
    EXPECT_NE(report.find("50% done, about "), std::string::npos) << report;
    EXPECT_EQ(report.find("points"), std::string::npos) << report;
    EXPECT_EQ(report.find('\033'), std::string::npos);
    EXPECT_EQ(report.find('\r'), std::string::npos);
}

TEST(PlainProgress, ASweepCountsItsFinishedPoints) {
    // 4.0 + 0.0 of the 20 in total is 20%, and neither point has reached its 10, so none is
    // finished yet.
    const std::string report = plain_report({10.0, 10.0}, {{4.0, 0.0}, {10.0, 2.0}});
    EXPECT_NE(report.find("20% done, 0 of 2 points finished"), std::string::npos) << report;
    EXPECT_EQ(report.find('\033'), std::string::npos);
}

}  // namespace
}  // namespace kelvarium::lab
