// One run's figures in every product: the summary, the monthly CSV and the report show the
// same numbers, with values that are not finite left out of each and counted by a finding.
#include <charconv>
#include <cmath>

#include "ToolRun.h"

namespace {

// Significant digits of the summary's figures and, below, of its energies. They have to be the
// tool's own, since text is compared: 123456789 prints as 1.234568e+08 with 7 and as 123456789
// with 10.
constexpr int figureDigits = 7;
constexpr int energyDigits = 10;

// Splits at each comma and knows no quotes. Empty fields stay, the last one too, because an empty
// mean says that the month has none.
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
    // Stays NaN when the text is empty, is no number or lies outside a double's range, since
    // from_chars then leaves the value alone.
    double value = std::nan("");
    std::from_chars(text.data(), text.data() + text.size(), value);
    return value;
}

// The value as the summary prints its figures.
std::string printed(double value, int digits) {
    char text[64];
    const auto result = std::to_chars(text, text + sizeof text, value, std::chars_format::general, digits);
    // to_chars writes no closing zero, so the end of the text has to come from result.ptr.
    return std::string(text, result.ptr);
}

// The monthly CSV's columns.
enum MonthColumn : std::size_t {
    // The order has to be the table's, as the names index the split line directly; monthColumns
    // comes last and so is the count, 10.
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
    // Lies below every finite ratio, so the first month that has one replaces it.
    double largest = -INFINITY;
    long long aboveOne = 0;
    for (std::size_t line = 1; line < lines.size(); ++line) {
        const std::vector<std::string> fields = csvFields(lines[line]);
        ASSERT_EQ(fields.size(), monthColumns) << lines[line];
        // Energies are added without a check for empty fields: a month with nothing to add has to
        // hold 0, as an empty field would turn the sum into NaN.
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
    // Only the upper end of the summary's range can be checked, since the table keeps each month's
    // largest ratio but not its smallest.
    EXPECT_TRUE(summary.at("Part-load ratio").ends_with(" to " + printed(largest, figureDigits)))
        << summary.at("Part-load ratio");
    const std::string aboveOneFinding = summary.at("Part-load ratio above 1");
    // stoll stops at the first character that is no digit, so "2 steps, first at time 3" gives 2.
    EXPECT_EQ(aboveOneFinding == "none" ? 0 : std::stoll(aboveOneFinding), aboveOne) << aboveOneFinding;
    // Two lines are the header and one month. With more months, the run's mean is not in general
    // the mean of their means, so it is not checked.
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
    // Label and value are looked for as a pair of strings, so the report has to carry the
    // summary's rounded text, not the number printed in another form.
    for (const char* label : {"Energy drawn from the loop", "Energy rejected to the loop", "Part-load ratio",
                              "Mean capacity/power heating", "Mean capacity/power cooling", "Values not finite"}) {
        const std::string line = std::string("[\"") + label + "\",\"" + summary.at(label) + "\"]";
        EXPECT_NE(page.find(line), std::string::npos) << line;
    }
}

constexpr const char* header = "time,load,entering_temperature\n";

// Hour 744 ends January, 1416 February and 2160 March. In CoolingOnlyOverThreeMonths the rows are
// 700 apart, so the middles of the later steps, 1050 and 1750, fall in February and March. In
// InfiniteCapacityRate, 1e308 times 10 passes the largest double, about 1.8e308, and infinity
// times a temperature change of zero is NaN.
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
    // 27.906 is the first step's ratio alone. Adding the second would make the mean infinite, and
    // counting it without adding it would halve the figure.
    EXPECT_TRUE(monthMean.starts_with("27.906")) << monthMean;
    EXPECT_EQ(summaryOf(result.out).at("Mean capacity/power heating"), printed(number(monthMean), figureDigits));
}

TEST_F(RunFiguresRepro, AnEnergyThatOverflowsIsLeftOutOfTheSummaryAsOfTheMonth) {
    writeFile("p.csv", std::string(header) + "1,1000,10\n2,1000,-140.36567639044975\n");
    const ToolResult result = runTool({"--input", "p.csv", "--monthly", "m.csv", "--flow-rate", "1e-320"});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    const std::vector<std::string> lines = fileLines("m.csv");
    ASSERT_EQ(lines.size(), 2u);
    // Both steps are left out, so nothing is added and the sum is 0, shown as a number and not as
    // an empty field.
    EXPECT_EQ(csvFields(lines[1])[energyDrawn], "0");
    EXPECT_EQ(summaryOf(result.out).at("Energy drawn from the loop"), "0");
    EXPECT_EQ(summaryOf(result.out).at("Values not finite"), "2 steps, first at time 1");
}

struct NoMonthCase {
    const char* name;
    const char* rows;
    std::string monthNotKnown;  // the finding's value
    // Counted without the header line, which the test adds: 0 stands for a table of its header
    // alone.
    std::size_t months;         // the monthly table's rows
    std::string heatingSteps;   // of the run
};

void PrintTo(const NoMonthCase& times, std::ostream* out) { *out << times.name; }

class StepsWithoutAMonth : public ToolTest, public ::testing::WithParamInterface<NoMonthCase> {};

// Past 2^52 hours no calendar month can be told. Such steps are left out of the months and
// counted, and still add to the run's figures.
TEST_P(StepsWithoutAMonth, AreCountedAndLeftOutOfTheMonthsButNotOfTheRun) {
    // From 2^52, which is 4503599627370496, neighbouring doubles lie at least 1 apart, so the
    // middle of an hour's step can no longer be held.
    const NoMonthCase& times = GetParam();
    writeFile("series.csv", std::string(header) + times.rows);
    const ToolResult result = runTool({"--input", "series.csv", "--monthly", "months.csv", "--report", "report.html"});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    const auto summary = summaryOf(result.out);
    EXPECT_EQ(summary.at("Month not known"), times.monthNotKnown);
    EXPECT_EQ(fileLines("months.csv").size(), 1 + times.months);
    // The run counts steps that the months leave out. Only LengthsThatOverflow has fewer heating
    // steps than rows, 2 of 3, as its first step lies before the start.
    EXPECT_EQ(summary.at("Heating steps"), times.heatingSteps + " (load >= 0)");
}

// In AfterOrdinaryMonths the step from 2 to 1e308 has its middle near 5e307, so only January keeps
// a row. In RowsThatSumPastTheLargestDouble, 1.7e308 twice overflows, so a row cannot be judged
// finite by its sum. In LengthsThatOverflow, 1e308 less -1e308 is 2e308, which overflows; the last
// step's length is finite, but its middle, 1.25e308, is far past 2^52.
INSTANTIATE_TEST_SUITE_P(
    HugeTimes, StepsWithoutAMonth,
    ::testing::Values(
        NoMonthCase{"AllPastAnyYear", "1e23,1000,10\n2e23,1000,10\n3e23,1000,10\n", "3 steps, first at time 1e+23", 0,
                    "3"},
        NoMonthCase{"LargestDoubles", "1.6e308,1000,10\n1.7e308,1000,10\n1.7976931348623157e308,1000,10\n",
                    "3 steps, first at time 1.6e+308", 0, "3"},
        // Rows whose values add up past the largest double are read all the same.
        NoMonthCase{"RowsThatSumPastTheLargestDouble", "1.6e308,1000,1e308\n1.7e308,1000,1.7e308\n",
                    "2 steps, first at time 1.6e+308", 0, "2"},
        NoMonthCase{"AfterOrdinaryMonths", "1,1000,10\n2,1000,10\n1e308,1000,10\n", "1 step, first at time 1e+308", 1,
                    "3"},
        // The steps from -1e308 to 1e308 stand for more time than a double holds, so their
        // middles are not known either; the first lies before the start.
        NoMonthCase{"LengthsThatOverflow", "-1e308,1000,10\n1e308,1000,10\n1.5e308,1000,10\n",
                    "2 steps, first at time 1e+308", 0, "2"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(RunFiguresRepro, ThePerformanceMapIsFiniteWhateverTheSeriesTemperatures) {
    // These are the lowest and highest finite doubles. Their difference, about 3.6e308, overflows,
    // so the map's temperatures cannot be spaced by means of it.
    writeFile("series.csv", std::string(header) + "1,1000,-1.7976931348623157e308\n2,-1000,1.7976931348623157e308\n");
    const ToolResult result = runTool({"--input", "series.csv", "--report", "report.html"});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    const std::string page = readText(work() / "report.html");
    const std::size_t map = page.find("\"map\":{");
    ASSERT_NE(map, std::string::npos);
    for (const char* branch : {"\"heating\":{", "\"cooling\":{"}) {
        const std::string marker = "\"entering_temperature\":[";
        // The searches are nested so that the list is the branch's own: from the map to the
        // branch, and from there to the first list of temperatures.
        const std::size_t start = page.find(marker, page.find(branch, map)) + marker.size();
        const std::string list = page.substr(start, page.find(']', start) - start);
        const std::vector<std::string> temperatures = csvFields(list);
        EXPECT_GT(temperatures.size(), 100u) << branch;
        double previous = -INFINITY;
        for (const std::string& text : temperatures) {
            const double temperature = number(text);
            ASSERT_TRUE(std::isfinite(temperature)) << branch << " " << text;
            // Equal neighbours pass, a step back does not; previous starts at -INFINITY so that
            // the first temperature passes.
            EXPECT_GE(temperature, previous) << branch;
            previous = temperature;
        }
        // Compared as text, so the ends have to be the series' own extremes to the last digit.
        EXPECT_EQ(temperatures.front(), "-1.7976931348623157e+308") << branch;
        EXPECT_EQ(temperatures.back(), "1.7976931348623157e+308") << branch;
    }
}

}  // namespace
