// The values of a --sweep: a range's values are the decimals its texts are written in, so that a
// case runs with, and is named after, the number the designer wrote.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "StudyCases.h"

namespace {

struct SweepCase {
    std::string text;
    std::vector<double> values;
};

void PrintTo(const SweepCase& sweepCase, std::ostream* out) { *out << sweepCase.text; }

class SweepValues : public testing::TestWithParam<SweepCase> {};

TEST_P(SweepValues, AreTheDecimalsWritten) {
    EXPECT_EQ(type274run::parseSweep(GetParam().text).values, GetParam().values);
}

INSTANTIATE_TEST_SUITE_P(
    Ranges, SweepValues,
    testing::Values(
        SweepCase{"specific_heat=0.1:1:0.1", {0.1, 0.2, 0.3, 0.4, 0.5, 0.6, 0.7, 0.8, 0.9, 1}},
        SweepCase{"specific_heat=3.6:4.2:0.1", {3.6, 3.7, 3.8, 3.9, 4.0, 4.1, 4.2}},
        SweepCase{"flow_rate=0.5:1.25:0.25", {0.5, 0.75, 1, 1.25}},
        SweepCase{"flow_rate=1e-3:3e-3:1e-3", {0.001, 0.002, 0.003}},
        SweepCase{"flow_rate= 1.5e2 :2.5E+2:50", {150, 200, 250}},
        SweepCase{"flow_rate=1:10:4", {1, 5, 9}},
        SweepCase{"flow_rate=200:2000:900", {200, 1100, 2000}},
        // Too fine for a grid of exact decimals: FROM + i x STEP, the last one snapped to TO.
        SweepCase{"flow_rate=1e-30:3e-30:1e-30", {1e-30, 2e-30, 3e-30}},
        SweepCase{"flow_rate=2,1,0.3", {2, 1, 0.3}}),
    [](const testing::TestParamInfo<SweepCase>& info) { return "Sweep" + std::to_string(info.index); });

}  // namespace
