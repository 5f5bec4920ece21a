// One run's figures in every product: the summary, the monthly CSV and the report show the
// same numbers, with values that are not finite left out of each and counted by a finding.
#include <charconv>
#include <cmath>

#include "ToolRun.h"

namespace {

constexpr int figureDigits = 7;
constexpr int energyDigits = 10;

std::vector<std::string> csvFields(const std::string& line) {
    std::vector<std::string> fields;
    std::size_t start = 0;
    for (std::size_t comma; (comma = line.find(',', start)) != std::string::npos; start = comma + 1) {
        fields.push_back(line.substr(start, comma - start));
    }
    fields.push_back(line.substr(start));
    return fields;
}

double number(const std::string& text) {
    double value = std::nan("");
    std::from_chars(text.data(), text.data() + text.size(), value);
    return value;
}

// The value as the summary prints its figures.
std::string printed(double value, int digits) {
    char text[64];
    const auto result = std::to_chars(text, text + sizeof text, value, std::chars_format::general, digits);
    return std::string(text, result.ptr);
}

// The monthly CSV's columns.
enum MonthColumn : std::size_t {
    year, month, heatingHours, coolingHours, energyDrawn, energyRejected, meanHeating, meanCooling, largestPartLoad,
    stepsAboveOne, monthColumns
};

struct FiguresCase {
    const char* name;
    const char* series;
    std::vector<std::string> options;
    std::string valuesNotFinite;  // the finding's value in the summary
};

void PrintTo(const FiguresCase& figures, std::ostream* out) { *out << figures.name; }

class RunFigures : public ToolTest, public ::testing::WithParamInterface<FiguresCase> {};

TEST_P(RunFigures, SummaryMonthlyTableAndReportAgree) {
    const FiguresCase& run = GetParam();
    writeFile("series.csv", run.series);
    std::vector<std::string> arguments{"--input", "series.csv", "--monthly", "months.csv", "--report", "report.html"};
    arguments.insert(arguments.end(), run.options.begin(), run.options.end());
    const ToolResult result = runTool(arguments);
    ASSERT_EQ(result.exitCode, 0) << result.err;
    const auto summary = summaryOf(result.out);
    EXPECT_EQ(summary.at("Values not finite"), run.valuesNotFinite);
    EXPECT_EQ(summary.at("Month not known"), "none");

    const std::vector<std::string> lines = fileLines("months.csv");
    ASSERT_GE(lines.size(), 2u);
    // The months' sums in time order are the run's; the summary rounds them.
    double drawn = 0.0;
    double rejected = 0.0;
    double largest = -INFINITY;
    long long aboveOne = 0;
    for (std::size_t line = 1; line < lines.size(); ++line) {
        const std::vector<std::string> fields = csvFields(lines[line]);
        ASSERT_EQ(fields.size(), monthColumns) << lines[line];
        drawn += number(fields[energyDrawn]);
        rejected += number(fields[energyRejected]);
        if (!fields[largestPartLoad].empty()) largest = std::fmax(largest, number(fields[largestPartLoad]));
        aboveOne += std::stoll(fields[stepsAboveOne]);
        for (const std::size_t column : {energyDrawn, energyRejected, meanHeating, meanCooling, largestPartLoad}) {
            EXPECT_TRUE(fields[column].empty() || std::isfinite(number(fields[column]))) << lines[line];
        }
    }
    EXPECT_EQ(summary.at("Energy drawn from the loop"), printed(drawn, energyDigits));
    EXPECT_EQ(summary.at("Energy rejected to the loop"), printed(rejected, energyDigits));
    EXPECT_TRUE(summary.at("Part-load ratio").ends_with(" to " + printed(largest, figureDigits)))
        << summary.at("Part-load ratio");
    const std::string aboveOneFinding = summary.at("Part-load ratio above 1");
    EXPECT_EQ(aboveOneFinding == "none" ? 0 : std::stoll(aboveOneFinding), aboveOne) << aboveOneFinding;
    if (lines.size() == 2) {
        // A single month's means are the run's.
        const std::vector<std::string> fields = csvFields(lines[1]);
        for (const auto& [label, column] : {std::pair{"Mean capacity/power heating", meanHeating},
                                            std::pair{"Mean capacity/power cooling", meanCooling}}) {
            EXPECT_EQ(summary.at(label), fields[column].empty() ? "none" : printed(number(fields[column]), figureDigits))
                << label;
        }
    }

    // The report shows the summary's figures as they are.
    const std::string page = readText(work() / "report.html");
    for (const char* label : {"Energy drawn from the loop", "Energy rejected to the loop", "Part-load ratio",
                              "Mean capacity/power heating", "Mean capacity/power cooling", "Values not finite"}) {
        const std::string line = std::string("[\"") + label + "\",\"" + summary.at(label) + "\"]";
        EXPECT_NE(page.find(line), std::string::npos) << line;
    }
}

constexpr const char* header = "time,load,entering_temperature\n";

INSTANTIATE_TEST_SUITE_P(
    Runs, RunFigures,
    ::testing::Values(
        FiguresCase{"AcrossAMonthsEnd", "time,load,entering_temperature\n743,3000,10\n744,6000,10\n745,-3000,25\n"
                                        "746,8000,10\n",
                    {}, "none"},
        // The heating power is zero at this temperature, so capacity/power is infinite.
        FiguresCase{"InfiniteCapacityToPower", "time,load,entering_temperature\n1,1000,10\n2,1000,-140.36567639044975\n",
                    {}, "1 step, first at time 2"},
        FiguresCase{"InfiniteOutputsAmongFiniteOnes",
                    "time,load,entering_temperature\n1,1000,10\n2,1000,10\n3,9000,10\n4,1000,-50\n5,-9000,25\n"
                    "6,1000,1e308\n",
                    {}, "1 step, first at time 6"},
        // The leaving temperature is finite, but the energy overflows.
        FiguresCase{"TinyFlowRate", "time,load,entering_temperature\n1,1000,10\n2,-1000,10\n", {"--flow-rate", "1e-320"},
                    "2 steps, first at time 1"},
        // An infinite capacity rate: no temperature change, an energy that is not a number.
        FiguresCase{"InfiniteCapacityRate", "time,load,entering_temperature\n1,1000,10\n2,-1000,10\n",
                    {"--flow-rate", "1e308", "--specific-heat", "10"}, "2 steps, first at time 1"},
        FiguresCase{"CoolingOnlyOverThreeMonths",
                    "time,load,entering_temperature\n700,-2000,20\n1400,-3000,22\n2100,-2500,21\n", {}, "none"}),
    [](const auto& info) { return std::string(info.param.name); });

using RunFiguresRepro = ToolTest;

TEST_F(RunFiguresRepro, AnInfiniteRatioLeavesTheMeanOfTheFiniteOnes) {
    writeFile("p.csv", std::string(header) + "1,1000,10\n2,1000,-140.36567639044975\n");
    const ToolResult result = runTool({"--input", "p.csv", "--monthly", "m.csv"});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    const std::vector<std::string> lines = fileLines("m.csv");
    ASSERT_EQ(lines.size(), 2u);
    const std::string monthMean = csvFields(lines[1])[meanHeating];
    EXPECT_TRUE(monthMean.starts_with("27.906")) << monthMean;
    EXPECT_EQ(summaryOf(result.out).at("Mean capacity/power heating"), printed(number(monthMean), figureDigits));
}

TEST_F(RunFiguresRepro, AnEnergyThatOverflowsIsLeftOutOfTheSummaryAsOfTheMonth) {
    writeFile("p.csv", std::string(header) + "1,1000,10\n2,1000,-140.36567639044975\n");
    const ToolResult result = runTool({"--input", "p.csv", "--monthly", "m.csv", "--flow-rate", "1e-320"});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    const std::vector<std::string> lines = fileLines("m.csv");
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(csvFields(lines[1])[energyDrawn], "0");
    EXPECT_EQ(summaryOf(result.out).at("Energy drawn from the loop"), "0");
    EXPECT_EQ(summaryOf(result.out).at("Values not finite"), "2 steps, first at time 1");
}

}  // namespace
