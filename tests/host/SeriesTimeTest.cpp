// How type274-run reads a series' time, and what it tells the user about it: time in hours
// from 0 on 1 January, a caution for a series that spans too many years for hours, and one for
// the steps that fall before the library's start and give zeros.
#include <sstream>

#include "ToolRun.h"

namespace {

using SeriesTime = ToolTest;

// A series of `steps` rows, `stepsPerHour` to the hour, from one step after time 0.
std::string series(int steps, double stepsPerHour) {
    std::ostringstream text;
    text << "time,load,entering_temperature\n";
    for (int step = 1; step <= steps; ++step) text << step / stepsPerHour << ",3000,10\n";
    return text.str();
}

// The summary's "Caution:" lines.
std::vector<std::string> cautions(const std::string& summary) {
    std::vector<std::string> lines;
    for (const std::string& line : splitLines(summary)) {
        if (line.starts_with("Caution:")) lines.push_back(line.substr(line.find_first_not_of(' ', 8)));
    }
    return lines;
}

TEST_F(SeriesTime, CautionsNameTheSpanInYearsAndTheStepsBeforeTheStart) {
    struct Case {
        const char* name;
        std::string series;
        std::vector<std::string> cautions;
    };
    const std::vector<Case> cases{
        {"hourly", series(100, 1.0), {}},
        {"one step before the start", series(100, 3.0), {}},
        {"minutes",
         series(120, 60.0),
         {"29 steps fall before time 0.5 and give zeros: the library's start time is 0 and its time step 1, so a "
          "series of shorter steps loses its first ones"}},
        {"seconds over 20 years of hours",
         series(50, 1.0 / 3600.0),
         {"the series spans 20.1 years: time is read in hours, so a series in minutes or seconds must be given in "
          "hours"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        writeFile("series.csv", c.series);
        const ToolResult run = runTool({"--input", "series.csv", "--output", "outputs.csv"});
        ASSERT_EQ(run.exitCode, 0) << run.err;
        EXPECT_EQ(cautions(run.out), c.cautions) << run.out;
        EXPECT_EQ(summaryOf(run.out).at("Time"), "read in hours from 0 at the start of 1 January, as the months count it");
    }
}

}  // namespace
