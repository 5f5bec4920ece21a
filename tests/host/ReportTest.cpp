// type274-run's report, monthly table and findings, end to end: what the files hold, and which
// report and monthly paths are refused before the run.
#include <charconv>
#include <cmath>

#include "ReferenceHeatPump.h"
#include "ToolRun.h"

namespace fs = std::filesystem;
namespace {

// 4190, which has to match the tool's defaults, since no run in these tests sets a flow rate or a
// specific heat.
constexpr double capacityRate = 1000.0 * 4.19;

// The numbers of the JSON array that follows `marker` in the page.
std::vector<double> numbersAfter(const std::string& page, const std::string& marker) {
    // Reads from the first opening bracket after the marker to the first closing one, so the array
    // has to be flat, and without spaces, because from_chars skips none. "[1,2.5]" gives 1 and
    // 2.5, and "[]" gives nothing.
    std::size_t at = page.find(marker);
    EXPECT_NE(at, std::string::npos) << marker;
    // EXPECT_NE only records the failure, and a function that returns a value cannot use
    // ASSERT_NE, so it leaves here by hand.
    if (at == std::string::npos) return {};
    at = page.find('[', at) + 1;
    const std::size_t end = page.find(']', at);
    std::vector<double> numbers;
    while (at < end) {
        double value = std::nan("");
        const auto [next, error] = std::from_chars(page.data() + at, page.data() + end, value);
        EXPECT_EQ(error, std::errc{}) << page.substr(at, 40);
        if (error != std::errc{}) return numbers;
        numbers.push_back(value);
        // next stands on the comma, and one more steps over it; after the last number this passes
        // end and the loop stops.
        at = static_cast<std::size_t>(next - page.data()) + 1;
    }
    return numbers;
}

std::string summaryLine(const std::string& summary, const std::string& label) {
    for (const std::string& line : splitLines(summary)) {
        // The colon keeps "Part-load ratio" from finding the line of "Part-load ratio above 1".
        if (line.starts_with(label + ":")) return line;
    }
    return "(no line " + label + ")";
}

using Report = ToolTest;

TEST_F(Report, OneRowSeriesGivesAWholeReport) {
    writeFile("one.csv", "time,load,entering_temperature\n1,3000,10\n");
    const ToolResult run = runTool({"--input", "one.csv", "--report", "one.html", "--monthly", "one-months.csv"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const std::string page = readText(work() / "one.html");
    EXPECT_TRUE(page.starts_with("<!DOCTYPE html>"));
    EXPECT_NE(page.find("</html>"), std::string::npos);
    // No file or address outside the page is loaded.
    EXPECT_EQ(page.find("<script src"), std::string::npos);
    EXPECT_EQ(page.find("<link"), std::string::npos);
    EXPECT_NE(page.find("The MIT License"), std::string::npos) << "the chart library's licence is kept";

    const std::vector<double> series = numbersAfter(page, "id=\"series-data\">");
    const auto model = reference::heatPump(3000.0, 10.0, capacityRate);
    const std::vector<double> expected{1.0, 3000.0, 10.0, model.partLoadRatio, model.leavingTemperature,
                                       model.capacityToPower, model.power};
    // Compared without tolerance, so the page has to print each double with enough digits to read
    // back as the same value, and the tool has to arrive at exactly the reference's results.
    EXPECT_EQ(series, expected);
    EXPECT_NE(page.find("\"series\":\"one.csv\""), std::string::npos);
    // The page's script finds the series' columns and the variables by name.
    EXPECT_NE(page.find("\"seriesColumns\":[\"time\",\"load\",\"entering_temperature\",\"part_load_ratio\","
                        "\"leaving_temperature\",\"capacity_to_power\",\"power\"]"),
              std::string::npos);
    // The positions fit a count from 0 within the inputs and again within the outputs:
    // entering_temperature follows load and is 1, while power is the fourth output and so 3.
    EXPECT_NE(page.find("{\"name\":\"entering_temperature\",\"position\":1,"), std::string::npos);
    EXPECT_NE(page.find("{\"name\":\"power\",\"position\":3,"), std::string::npos);

    const std::vector<std::string> months = fileLines("one-months.csv");
    ASSERT_EQ(months.size(), 2u);
    EXPECT_EQ(months[0],
              "year,month,heating_hours,cooling_hours,energy_drawn_from_loop,energy_rejected_to_loop,"
              "mean_capacity_to_power_heating,mean_capacity_to_power_cooling,largest_part_load_ratio,"
              "steps_part_load_ratio_above_1");
    // One heating hour and no cooling hour in January of year 1; the closing 0 checked below says
    // that 3000 at 10 stays within the capacity.
    EXPECT_TRUE(months[1].starts_with("1,January,1,0,")) << months[1];
    EXPECT_TRUE(months[1].ends_with(",0")) << months[1];
    EXPECT_NE(run.out.find("Report:"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("Monthly table:"), std::string::npos) << run.out;
}

TEST_F(Report, ALongSeriesIsWrittenWholeUpToTheChartsStepLimit) {
    // A megabyte of numbers, yet no more steps than the charts take one by one.
    constexpr int rows = 20000;
    std::string text = "time,load,entering_temperature\n";
    for (int row = 1; row <= rows; ++row) text += std::to_string(row) + ",3000,10\n";
    writeFile("long.csv", text);
    const ToolResult run = runTool({"--input", "long.csv", "--report", "long.html"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const std::string page = readText(work() / "long.html");
    const std::vector<double> series = numbersAfter(page, "id=\"series-data\">");
    constexpr std::size_t columns = 7;
    // 20000 rows of 7 values make 140000. This has to be an ASSERT, because the loop below indexes
    // up to that size.
    ASSERT_EQ(series.size(), rows * columns);
    // Every seventh value is a time: series[0] is 1 and series[7] is 2. A number lost or split on
    // the way would shift the times after it.
    for (int row = 0; row < rows; ++row) EXPECT_EQ(series[row * columns], row + 1.0) << row;
    EXPECT_TRUE(page.ends_with("</html>\n")) << page.substr(page.size() - 40);
}

TEST_F(Report, MonthsFollowTheMiddleOfEachStep) {
    // Hour 744 ends January: the step from 743 to 744 is January's, the one to 745 February's.
    writeFile("turn.csv",
              "time,load,entering_temperature\n743,3000,10\n744,6000,10\n745,-3000,25\n746,8000,10\n");
    // The middles of the steps to 744 and 745 are 743.5 and 744.5, on either side of 31 days of 24
    // hours. The first row has none before it, and its step counts as one hour, as January's two
    // heating hours show.
    const ToolResult run = runTool({"--input", "turn.csv", "--monthly", "turn-months.csv"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const std::vector<std::string> lines = fileLines("turn-months.csv");
    ASSERT_EQ(lines.size(), 3u);

    const auto heating = [](double load) { return reference::heatPump(load, 10.0, capacityRate); };
    const auto cooling = reference::heatPump(-3000.0, 25.0, capacityRate);
    // Keeps empty fields, the last one included, so that each column keeps its place: "a,,b" gives
    // "a", "" and "b".
    const auto fields = [](const std::string& line) {
        std::vector<std::string> result;
        std::size_t start = 0;
        for (std::size_t comma; (comma = line.find(',', start)) != std::string::npos; start = comma + 1) {
            result.push_back(line.substr(start, comma - start));
        }
        result.push_back(line.substr(start));
        return result;
    };
    const auto number = [](const std::string& text) { return std::stod(text); };

    const std::vector<std::string> january = fields(lines[1]);
    ASSERT_EQ(january.size(), 10u);
    EXPECT_EQ(january[1], "January");
    EXPECT_EQ(january[2], "2");  // heating hours
    EXPECT_EQ(january[3], "0");
    // Each step lasts an hour, so its energy is the capacity rate times the drop in temperature.
    // EXPECT_DOUBLE_EQ allows four units in the last place, for sums that round differently.
    EXPECT_DOUBLE_EQ(number(january[4]), capacityRate * (10.0 - heating(3000.0).leavingTemperature) +
                                             capacityRate * (10.0 - heating(6000.0).leavingTemperature));
    EXPECT_EQ(january[5], "0");
    // Both January steps enter at 10 and differ only in load, which this ratio does not depend on,
    // so the mean equals the ratio of either.
    EXPECT_DOUBLE_EQ(number(january[6]), heating(3000.0).capacityToPower);
    EXPECT_EQ(january[7], "") << "no cooling step in January";
    EXPECT_DOUBLE_EQ(number(january[8]), heating(6000.0).partLoadRatio);
    EXPECT_EQ(january[9], "0");

    const std::vector<std::string> february = fields(lines[2]);
    ASSERT_EQ(february.size(), 10u);
    EXPECT_EQ(february[1], "February");
    EXPECT_EQ(february[2], "1");
    EXPECT_EQ(february[3], "1");
    // Cooling warms the loop, so the difference is taken the other way round and the rejected
    // energy is positive as well.
    EXPECT_DOUBLE_EQ(number(february[5]), capacityRate * (cooling.leavingTemperature - 25.0));
    EXPECT_DOUBLE_EQ(number(february[7]), cooling.capacityToPower);
    EXPECT_DOUBLE_EQ(number(february[8]), heating(8000.0).partLoadRatio);
    EXPECT_EQ(february[9], "1") << "8000 asks more than the capacity at 10";
}

TEST_F(Report, SummaryCountsEachFindingWithItsFirstTime) {
    // Overloaded at 3 and 5; outside the fits' sound range (heating capacity below zero) at 4;
    // infinite outputs from an entering temperature of 1e308 at 6.
    writeFile("odd.csv", "time,load,entering_temperature\n1,1000,10\n2,1000,10\n3,9000,10\n4,1000,-50\n"
                         "5,-9000,25\n6,1000,1e308\n");
    const ToolResult run = runTool({"--input", "odd.csv", "--output", "odd-outputs.csv"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    // The whole line is compared, which fixes the padding, the plural and the time given: of the
    // steps at 3 and 5 it has to be the first.
    EXPECT_EQ(summaryLine(run.out, "Part-load ratio above 1"), "Part-load ratio above 1:       2 steps, first at time 3");
    EXPECT_EQ(summaryLine(run.out, "Values not finite"), "Values not finite:             1 step, first at time 6");
    EXPECT_EQ(summaryLine(run.out, "Outside the fits' sound range"),
              "Outside the fits' sound range: 1 step, first at time 4");

    // Heating at -20 and cooling at -30 have ratios of 12.1 and 1.67, like real heat pumps;
    // heating at 10 (27.9) and cooling at 25 (0.121) do not.
    writeFile("ratios.csv", "time,load,entering_temperature\n1,1000,-20\n2,1000,10\n3,-1000,-30\n4,-1000,25\n");
    const ToolResult ratios = runTool({"--input", "ratios.csv", "--output", "ratios-outputs.csv"});
    ASSERT_EQ(ratios.exitCode, 0) << ratios.err;
    // The steps at 2 and 4 are the implausible ones, one ratio too high and one too low, so both
    // ends of the plausible range are tried.
    EXPECT_EQ(summaryLine(ratios.out, "Implausible capacity/power"),
              "Implausible capacity/power:    2 steps, first at time 2");

    // With nothing to count, a finding still has its line and reads "none" rather than "0 steps".
    const ToolResult plain = runTool({"--output", "year.csv"});
    ASSERT_EQ(plain.exitCode, 0) << plain.err;
    EXPECT_EQ(summaryLine(plain.out, "Part-load ratio above 1"), "Part-load ratio above 1:       none");
    EXPECT_EQ(summaryLine(plain.out, "Values not finite"), "Values not finite:             none");
}

TEST_F(Report, PathsThatCannotBeOrMustNotBeWrittenAreRefusedBeforeTheRun) {
    const std::string series = "time,load,entering_temperature\n1,3000,10\n2,3000,10\n";
    struct Case {
        std::vector<std::string> arguments;
        std::string named;  // the path the message names
        int exitCode;       // a file that cannot be made: 5; one file named twice: 2
    };
    // The tool's own log counts as well: "log" is refused though no other option names it.
    // "./out.csv" is refused as "out.csv", although the texts differ.
    const std::vector<Case> cases{
        {{"--report", "missing/report.html"}, "missing", 5},
        {{"--monthly", "missing/months.csv"}, "missing", 5},
        {{"--report", "in.csv"}, "in.csv", 2},
        {{"--report", "./out.csv"}, "out.csv", 2},
        {{"--report", "listing.txt", "--listing", "listing.txt"}, "listing.txt", 2},
        {{"--monthly", "log"}, "log", 2},
        {{"--report", "both", "--monthly", "both"}, "both", 2},
        {{"--report", "."}, "'.': it is a directory", 5},
    };
    for (const Case& refused : cases) {
        // The loop variable is a reference into the vector, so the subtraction gives its index,
        // and each case gets a fresh folder: case0, case1 and so on. With a copy the subtraction
        // would mean nothing.
        const fs::path workdir = work() / ("case" + std::to_string(&refused - cases.data()));
        fs::create_directories(workdir);
        // writeFile takes a path from work(), so only the last part of workdir goes in, while the
        // tool gets it whole.
        writeFile(workdir.filename() / "in.csv", series);
        std::vector<std::string> arguments{"--workdir", workdir.string(), "--input", "in.csv", "--output", "out.csv"};
        arguments.insert(arguments.end(), refused.arguments.begin(), refused.arguments.end());
        const ToolResult run = runTool(arguments);
        const std::string what = refused.arguments[1];
        EXPECT_EQ(run.exitCode, refused.exitCode) << what << "\n" << run.err;
        EXPECT_NE(run.err.find(refused.named), std::string::npos) << run.err;
        EXPECT_EQ(readText(workdir / "in.csv"), series) << what;
        EXPECT_FALSE(fs::exists(workdir / "out.csv")) << what;
        EXPECT_FALSE(fs::exists(workdir / "log")) << what << ": the run started";
    }
}

}  // namespace
