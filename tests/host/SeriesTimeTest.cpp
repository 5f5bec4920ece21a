// How type274-run reads a series' time and header, and what it tells the user about them: time
// in hours from 0 on 1 January, a caution for a series that spans too many years for hours and
// one for the steps that fall before the library's start; units after the header's names, a
// spreadsheet's separator line, and UTF-16 text refused with what to do.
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

TEST_F(SeriesTime, UnitsAfterTheNamesAreKeptAndShownAndTheSeparatorLineIsAccepted) {
    writeFile("plain.csv", "time,load,entering_temperature\n1,3000,10\n2,-3000,25\n");
    writeFile("units.csv",
              "sep=,\ntime (h), Load [W] ,entering_temperature [\u00b0C],note\n1,3000,10,a\n2,-3000,25,b\n");
    const ToolResult plain = runTool({"--input", "plain.csv", "--output", "plain-outputs.csv"});
    ASSERT_EQ(plain.exitCode, 0) << plain.err;
    const ToolResult units = runTool({"--input", "units.csv", "--output", "units-outputs.csv", "--report", "units.html"});
    ASSERT_EQ(units.exitCode, 0) << units.err;
    EXPECT_EQ(readText(work() / "units-outputs.csv"), readText(work() / "plain-outputs.csv"));
    EXPECT_EQ(summaryOf(units.out).at("Units of the series"),
              "time in h, load in W, entering_temperature in \u00b0C, as the header gives them");
    EXPECT_EQ(summaryOf(plain.out).at("Units of the series"), "none given in the header");
    EXPECT_PRED_FORMAT2(Contains, readText(work() / "units.html"),
                        "\"units\":{\"time\":\"h\",\"load\":\"W\",\"entering_temperature\":\"\u00b0C\"}");
}

TEST_F(SeriesTime, Utf16TextIsToldToBeSavedAsUtf8) {
    // "time,load,entering_temperature" and a row in UTF-16 little-endian, with its byte order mark.
    std::string text = "\xFF\xFE";
    for (const char c : std::string("time,load,entering_temperature\r\n1,3000,10\r\n")) {
        text += c;
        text += '\0';
    }
    writeFile("unicode.csv", text);
    const ToolResult run = runTool({"--input", "unicode.csv", "--output", "outputs.csv"});
    EXPECT_EQ(run.exitCode, 3);
    EXPECT_PRED_FORMAT2(Contains, run.err,
                        "unicode.csv: the file is UTF-16 text (as Excel saves \"Unicode text\"); save it as UTF-8 "
                        "(\"CSV UTF-8\") and run it again");
}

}  // namespace
