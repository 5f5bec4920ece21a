// type274-run end to end: the built tool on the built library, as a user runs it.
#include <array>
#include <charconv>
#include <cmath>
#include <map>

#include "ReferenceHeatPump.h"
#include "ToolRun.h"

namespace fs = std::filesystem;
namespace {

// The product, 4190, is the heat-capacity rate handed to the reference model. Runs without
// --flow-rate and --specific-heat are compared against it, so both constants must equal the
// defaults of the tool; changing a default there without changing it here makes the model
// comparisons fail.
constexpr double flowRate = 1000.0;
constexpr double specificHeat = 4.19;

using reference::heatPump;
using ModelOutputs = reference::HeatPumpOutputs;

// from_chars leaves its target untouched when it finds no number or one out of range, so the NaN
// set beforehand comes back as the sign of failure. Text after the number is ignored ("12 x" gives
// 12), but a leading blank or plus sign gives NaN.
double number(std::string_view text) {
    double value = std::nan("");
    std::from_chars(text.data(), text.data() + text.size(), value);
    return value;
}

// The rows of an outputs CSV: time, load, entering temperature and the four outputs.
using OutputRow = std::array<double, 7>;

// Turns the lines of a CSV into rows of numbers and checks the format on the way. The failures
// recorded here do not stop the calling test, so callers assert the number of rows before they
// index into the result.
std::vector<OutputRow> outputRows(const std::vector<std::string>& lines) {
    EXPECT_FALSE(lines.empty());
    // EXPECT_FALSE only records the failure; without this return, front() would be called on an
    // empty vector.
    if (lines.empty()) return {};
    EXPECT_EQ(lines.front(),
              "time,load,entering_temperature,part_load_ratio,leaving_temperature,capacity_to_power,power");
    std::vector<OutputRow> rows;
    for (std::size_t i = 1; i < lines.size(); ++i) {
        OutputRow row{};
        std::string_view rest = lines[i];
        for (std::size_t column = 0; column < row.size(); ++column) {
            // At the last field there is no comma and find gives npos; substr(0, npos) then takes
            // the whole remainder.
            const std::size_t comma = rest.find(',');
            row[column] = number(rest.substr(0, comma));
            // Index 0 is the header, so i + 1 is the line number as an editor counts it.
            EXPECT_FALSE(std::isnan(row[column])) << "line " << i + 1 << ": " << lines[i];
            // The comma must be missing at the seventh column and nowhere else, which catches
            // short and long rows alike. A row of six fields has no comma at column 5, where 5 + 1
            // == 7 is false, and fails; a row of eight still has one at column 6 and fails too.
            EXPECT_EQ(comma == std::string_view::npos, column + 1 == row.size()) << "line " << i + 1;
            // With npos, comma + 1 would wrap to 0 and the same field would be read again.
            // Dropping the whole remainder makes the columns that are left read as empty text,
            // hence NaN.
            rest.remove_prefix(comma == std::string_view::npos ? rest.size() : comma + 1);
        }
        rows.push_back(row);
    }
    return rows;
}

// Close to `digits` significant digits.
void expectRounded(double printed, double exact, int digits, const std::string& what) {
    // Rounding to `digits` significant digits shifts a value by at most half of this relative
    // tolerance. For 253.0489018 and 10 digits the tolerance is about 2.5e-7, while half a unit of
    // the last digit is 5e-8. An exact value of 0 gives a tolerance of 0, so the printed value
    // must then be 0 as well.
    EXPECT_NEAR(printed, exact, std::fabs(exact) * std::pow(10.0, 1 - digits)) << what;
}

// Feeds the load and entering temperature printed in the row itself to the reference model, so it
// proves the outputs fit the inputs of that row, not that those inputs were the right ones. It
// holds only for runs at the default flow rate and specific heat, and not for rows before time
// 0.5, whose outputs are zero.
void expectMatchesModel(const OutputRow& row, const std::string& where) {
    const ModelOutputs expected = heatPump(row[1], row[2], flowRate * specificHeat);
    const std::array<double, 4> wanted{expected.partLoadRatio, expected.leavingTemperature, expected.capacityToPower,
                                       expected.power};
    for (std::size_t output = 0; output < wanted.size(); ++output) {
        // The four outputs follow the three input columns, hence the offset of 3. The tolerance is
        // relative, so an expected 0 must be met exactly.
        EXPECT_NEAR(row[3 + output], wanted[output], std::fabs(wanted[output]) * 1e-13)
            << where << ", output " << output + 1;
    }
}

// Checks three of the ten lines that open both the listing and the log. Only the tenth line tells
// the two apart, so the caller passes it in. What a run itself writes begins at index 10.
void expectHeader(const std::vector<std::string>& lines, const std::string& tenthLine) {
    ASSERT_GE(lines.size(), 10u);
    EXPECT_EQ(lines[0], "            ZODIRA - the DAvUvuzoz ORezad Idiridazoz program");
    EXPECT_EQ(lines[7], "                           Release 16.xx.xxxx");
    EXPECT_EQ(lines[9], tenthLine);
}

// The count is capped at the number of lines, so a short file gives back all its lines instead of
// an iterator before the beginning. The cast makes the distance signed for the iterator
// arithmetic.
std::vector<std::string> lastLines(const std::vector<std::string>& lines, std::size_t count) {
    return {lines.end() - static_cast<std::ptrdiff_t>(std::min(count, lines.size())), lines.end()};
}

// Compares the files the paths lead to, not their spelling, so an absolute and a relative path to
// one file match. The error_code form turns a failed lookup into false instead of an exception; a
// true result therefore also shows that the file exists.
bool samePath(const std::string& printed, const fs::path& file) {
    std::error_code failed;
    return fs::equivalent(fs::path(printed), file, failed) && !failed;
}

using HostRun = ToolTest;

// Runs the tool with no arguments, then works out each total of the summary anew from the rows of
// the CSV. The summary is thus checked against the outputs, and the outputs against the reference
// model.
TEST_F(HostRun, BuiltInYearRunsEveryHourMatchesTheModelAndIsSummarised) {
    const ToolResult run = runTool({});
    ASSERT_EQ(run.exitCode, 0) << run.err;

    const std::vector<OutputRow> rows = outputRows(fileLines("type274-outputs.csv"));
    // Fatal on purpose: the month index below stays within its twelve slots only for 8760 rows, as
    // 8760 / 730 is 12.
    ASSERT_EQ(rows.size(), 8760u);
    // A load of zero counts as heating, here and in the labels of the summary, "load >= 0" and
    // "load < 0". The two counts also divide the sums of capacity_to_power into the two means.
    std::size_t heating = 0;
    std::size_t cooling = 0;
    // Starting at the opposite infinities lets the first row set both bounds.
    double lowestRatio = INFINITY;
    double highestRatio = -INFINITY;
    double heatingRatioSum = 0.0;
    double coolingRatioSum = 0.0;
    double drawn = 0.0;
    double rejected = 0.0;
    std::array<double, 12> monthLoad{};
    std::array<double, 12> monthEntering{};
    for (std::size_t hour = 1; hour <= rows.size(); ++hour) {
        const OutputRow& row = rows[hour - 1];
        // The year is numbered from 1, so row 0 must carry time 1 and the last row time 8760.
        ASSERT_EQ(row[0], static_cast<double>(hour));
        expectMatchesModel(row, "hour " + std::to_string(hour));
        // Stops at the first hour that fails; otherwise one wrong formula could report thousands
        // of hours. It also ends the test if reading the CSV recorded a failure earlier.
        if (::testing::Test::HasFailure()) return;
        (row[1] >= 0.0 ? heating : cooling) += 1;
        (row[1] >= 0.0 ? heatingRatioSum : coolingRatioSum) += row[5];
        lowestRatio = std::min(lowestRatio, row[3]);
        highestRatio = std::max(highestRatio, row[3]);
        // Positive when the fluid leaves colder than it entered, which is heat drawn from the
        // loop. Entering at 10 and leaving at 8.340275561 gives 4190 * 1.659724439, about 6954,
        // drawn; entering at 25 and leaving at 32.55655694 gives about -31662, which adds 31662 to
        // the rejected sum. The steps are one hour long, so the hourly rates add up to energy with
        // no further factor.
        const double exchanged = flowRate * specificHeat * (row[2] - row[4]);
        (exchanged > 0.0 ? drawn : rejected) += std::fabs(exchanged);
        // Splits the year into twelve equal parts of 730 hours instead of calendar months.
        // Subtracting 1 first keeps hour 730 in part 0 and puts hour 731 in part 1, and keeps hour
        // 8760 in part 11.
        monthLoad[(hour - 1) / 730] += row[1];
        monthEntering[(hour - 1) / 730] += row[2];
    }
    // Heating in winter, cooling in summer, a ground loop colder in winter than in summer.
    EXPECT_GT(monthLoad[0], 0.0);
    // Part 6 covers hours 4381 to 5110, the middle of the year.
    EXPECT_LT(monthLoad[6], 0.0);
    EXPECT_LT(monthEntering[0], monthEntering[6]);
    // Both kinds of step must be well represented, which also keeps the two means below from being
    // taken over no steps.
    EXPECT_GT(heating, 1000u);
    EXPECT_GT(cooling, 1000u);

    const auto summary = summaryOf(run.out);
    EXPECT_TRUE(samePath(summary.at("Library"), programDirectory() / LIBRARY_FILE_NAME)) << summary.at("Library");
    EXPECT_EQ(summary.at("Protocol version"), "16");
    EXPECT_EQ(summary.at("Steps run"), "8760, time 1 to 8760");
    EXPECT_PRED_FORMAT2(BeginsWith, summary.at("Steps before the start"), "0 ");
    EXPECT_EQ(summary.at("Heating steps"), std::to_string(heating) + " (load >= 0)");
    EXPECT_EQ(summary.at("Cooling steps"), std::to_string(cooling) + " (load < 0)");
    const std::string ratioRange = summary.at("Part-load ratio");
    // The summary gives both bounds in one value. In "0.1 to 0.9" the separator is found at 3, so
    // the first number is the text before it and the second starts at 3 + 4, past the four
    // characters of " to ".
    const std::size_t to = ratioRange.find(" to ");
    ASSERT_NE(to, std::string::npos) << ratioRange;
    // The summary prints rounded figures, so they are compared to a number of digits: 7 for the
    // ratios and means, 10 for the energies.
    expectRounded(number(ratioRange.substr(0, to)), lowestRatio, 7, "lowest part-load ratio");
    expectRounded(number(ratioRange.substr(to + 4)), highestRatio, 7, "highest part-load ratio");
    expectRounded(number(summary.at("Mean capacity/power heating")), heatingRatioSum / heating, 7, "heating mean");
    expectRounded(number(summary.at("Mean capacity/power cooling")), coolingRatioSum / cooling, 7, "cooling mean");
    expectRounded(number(summary.at("Energy drawn from the loop")), drawn, 10, "energy drawn");
    expectRounded(number(summary.at("Energy rejected to the loop")), rejected, 10, "energy rejected");
    EXPECT_EQ(summary.at("Notices"), "0");
    EXPECT_EQ(summary.at("Warnings"), "0");
    EXPECT_EQ(summary.at("Errors"), "0");
    EXPECT_TRUE(samePath(summary.at("Outputs"), work() / "type274-outputs.csv")) << summary.at("Outputs");
    EXPECT_EQ(summary.at("Listing"), "standard error");
    EXPECT_TRUE(samePath(summary.at("Log"), work() / "log")) << summary.at("Log");

    // The listing stays on standard error; the log ends with the summary of a normal end.
    expectHeader(splitLines(run.err), "Listing file for: \"\"");
    const std::vector<std::string> log = fileLines("log");
    expectHeader(log, "Simulation log for: \"\"");
    // Compares the last five lines as a whole, so anything written after the totals fails the
    // test; the lines between the header and this ending are left open.
    EXPECT_EQ(lastLines(log, 5), (std::vector<std::string>{"", "*** End of the simulation",
                                                            "    Total Notices         :         0",
                                                            "    Total Warnings        :         0",
                                                            "    Total Fatal Errors    :         0"}));
    EXPECT_TRUE(pendingFiles(work()).empty());
}

TEST_F(HostRun, ExamplesOfTheComponentFromStandardInputToStandardOutput) {
    // Columns in another order, a column the tool ignores, comments, blank lines, CRLF.
    const std::string series =
        "# heating, cooling, zero load and a load of minus zero\r\n"
        "\r\n"
        "Entering_Temperature, time ,note,LOAD\r\n"
        "10,0.49,before the first step,3000\r\n"
        "10,0.5,heating,3000\r\n"
        "   # a comment between rows\r\n"
        "25,1,cooling,-3000\r\n"
        "10,2,zero load,0\r\n"
        "\r\n"
        "10,3,negative zero load,-0.0\r\n";
    const ToolResult run = runTool({"--input", "-", "--output", "-"}, series);
    ASSERT_EQ(run.exitCode, 0) << run.err;

    const std::vector<OutputRow> rows = outputRows(splitLines(run.out));
    // Only the data rows count: the two comments, the two blank lines and the header give no row.
    ASSERT_EQ(rows.size(), 5u);
    struct Case {
        double time, load, entering;
        ModelOutputs outputs;  // to ten significant digits
    };
    // Times 0.49 and 0.5 carry the same inputs and lie on either side of the limit for the first
    // time step, so the first gives zeros and the second real results. The zero-load rows give a
    // part-load ratio of 0 but the same power and capacity_to_power as the load of 3000 at the
    // same entering temperature.
    const std::array<Case, 5> cases{{
        {0.49, 3000, 10, {0, 0, 0, 0}},
        {0.5, 3000, 10, {0.4248240756, 8.340275561, 27.90664815, 253.0489018}},
        {1, -3000, 25, {0.4349636659, 32.55655694, 0.1211394584, 56935.4355}},
        {2, 0, 10, {0, 8.314618934, 27.90664815, 253.0489018}},
        {3, -0.0, 10, {-0.0, 8.314618934, 27.90664815, 253.0489018}},
    }};
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const Case& c = cases[i];
        const OutputRow& row = rows[i];
        SCOPED_TRACE("time " + std::to_string(c.time));
        // The three input columns are compared exactly: reading and printing them again must not
        // change their value.
        EXPECT_EQ(row[0], c.time);
        EXPECT_EQ(row[1], c.load);
        EXPECT_EQ(row[2], c.entering);
        expectRounded(row[3], c.outputs.partLoadRatio, 10, "part-load ratio");
        expectRounded(row[4], c.outputs.leavingTemperature, 10, "leaving temperature");
        expectRounded(row[5], c.outputs.capacityToPower, 10, "capacity to power");
        expectRounded(row[6], c.outputs.power, 10, "power");
        // -0.0 equals 0.0 in the comparisons above, so the sign needs a check of its own. The row
        // with load -0.0 must give a ratio of -0.0.
        EXPECT_EQ(std::signbit(row[3]), std::signbit(c.outputs.partLoadRatio));
    }

    // The summary goes to standard error with the listing, since the outputs take standard output.
    const auto summary = summaryOf(run.err);
    EXPECT_EQ(summary.at("Series"), "standard input");
    // The step at 0.49 is counted here and supplies the start of the range, although it is left
    // out of the heating and cooling counts.
    EXPECT_EQ(summary.at("Steps run"), "5, time 0.49 to 3");
    EXPECT_EQ(summary.at("Steps before the start"),
              "1 (times below 0.5: the component gives zero outputs on its first time step; left out of the "
              "figures below)");
    EXPECT_EQ(summary.at("Time"), "read in hours from 0 at the start of 1 January, as the months count it");
    // The heating steps are the times 0.5, 2 and 3, as both 0 and -0.0 satisfy load >= 0; the one
    // cooling step is time 1. With the step at 0.49 that makes the 5 steps run.
    EXPECT_PRED_FORMAT2(BeginsWith, summary.at("Heating steps"), "3 ");
    EXPECT_PRED_FORMAT2(BeginsWith, summary.at("Cooling steps"), "1 ");
    EXPECT_EQ(summary.at("Outputs"), "standard output");
    EXPECT_PRED_FORMAT2(Contains, run.err, "Listing file for: \"\"");
}

// One run with wrong counts: `counts` holds the extra arguments, and `checkerTexts` the messages
// they must cause, one for each wrong count and in the order they are reported.
struct DeckCase {
    const char* name;
    std::vector<std::string> counts;
    std::vector<std::string> checkerTexts;
};

// GoogleTest finds this overload by the namespace of its argument and prints the case by name in
// its messages, so it must stay in the same namespace as DeckCase.
void PrintTo(const DeckCase& deck, std::ostream* out) { *out << deck.name; }

class HostRunDeck : public ToolTest, public ::testing::WithParamInterface<DeckCase> {};

// The reports are compared line by line in the listing and in the log. The same error is told in
// both, but with different blank lines around it, so the two expected texts are built separately.
TEST_P(HostRunDeck, CheckerReportsEachWrongCountToListingAndLogAndTheRunEndsWithErrors) {
    const DeckCase& deck = GetParam();
    writeFile("series.csv", "time,load,entering_temperature\n1,3000,10\n2,-3000,25\n");
    // The unit number 5 must come back in the "Generated by Unit" line of each report. Sending the
    // listing to a file is what leaves standard error empty, as checked below.
    std::vector<std::string> arguments{"--input", "series.csv", "--listing", "listing.txt", "--unit", "5"};
    arguments.insert(arguments.end(), deck.counts.begin(), deck.counts.end());
    const ToolResult run = runTool(arguments);

    EXPECT_EQ(run.exitCode, 1) << run.err;
    EXPECT_EQ(run.err, "");
    // Builds the five lines of one report. Its time is 0 and not the 1 of the first row, so the
    // time of the series does not appear in it.
    const auto blockOf = [](const std::string& text) {
        return std::vector<std::string>{
            "*** Fatal Error at time   :         0.000000",
            "    Generated by Unit     :     5",
            "    Generated by Type     :   274",
            "    ZODIRA Message    103 : The ZODIRA TYPE checking routine has found an inconsistency in the "
            "specified component between the input file and the information expected by the Type",
            "    Reported information  : " + text,
        };
    };
    // In the listing a report has a blank line before and after it; in the log only one before.
    // With three wrong counts that makes 3 * 7 = 21 lines in the listing, and 3 * 6 plus the 5
    // closing lines = 23 in the log.
    std::vector<std::string> listing{};
    std::vector<std::string> log{};
    for (const std::string& text : deck.checkerTexts) {
        const std::vector<std::string> block = blockOf(text);
        listing.push_back("");
        listing.insert(listing.end(), block.begin(), block.end());
        listing.push_back("");
        log.push_back("");
        log.insert(log.end(), block.begin(), block.end());
    }
    // One error for each message, so AllThree expects 3 both in the total of the log and in the
    // summary.
    const std::string errors = std::to_string(deck.checkerTexts.size());
    log.insert(log.end(), {"", "*** Simulation stopped with errors", "    Total Notices         :         0",
                           "    Total Warnings        :         0",
                           "    Total Fatal Errors    :         " + errors});

    const std::vector<std::string> listingLines = fileLines("listing.txt");
    expectHeader(listingLines, "Listing file for: \"\"");
    // Skips the ten header lines and compares all the rest, so a report that is missing, repeated
    // or out of order fails the test.
    EXPECT_EQ(std::vector<std::string>(listingLines.begin() + 10, listingLines.end()), listing);
    const std::vector<std::string> logLines = fileLines("log");
    expectHeader(logLines, "Simulation log for: \"\"");
    EXPECT_EQ(std::vector<std::string>(logLines.begin() + 10, logLines.end()), log);

    // The run still goes on as the host's does, and the outputs are complete.
    const auto summary = summaryOf(run.out);
    EXPECT_EQ(summary.at("Errors"), errors);
    EXPECT_EQ(summary.at("Warnings"), "0");
    EXPECT_EQ(summary.at("Notices"), "0");
    EXPECT_TRUE(samePath(summary.at("Listing"), work() / "listing.txt")) << summary.at("Listing");
    const std::vector<OutputRow> rows = outputRows(fileLines("type274-outputs.csv"));
    ASSERT_EQ(rows.size(), 2u);
    // The wrong counts must not change the results: the second row still has to match the model at
    // the default flow rate and specific heat.
    expectMatchesModel(rows[1], "cooling row");
}

const std::string inputsText =
    "An illegal number of INPUTS has been specified for this component. Please check the component "
    "configuration. 2 INPUTS are required and 3 were specified.";
const std::string parametersText =
    "An illegal number of PARAMETERS has been specified for this component. Please check the component "
    "configuration. 2 PARAMETERS are required and 1 were specified.";
const std::string derivativesText =
    "An illegal number of DERIVATIVES has been specified for this component. Please check the component "
    "configuration. 0 DERIVATIVES are required and 4 were specified.";

// AllThree fixes the order of the reports as inputs, parameters, derivatives. FourDerivatives uses
// the "--name=value" form and the other cases the form with two arguments, so both are exercised.
// The lambda makes `name` part of the test name, so names must be unique and free of blanks and
// punctuation.
INSTANTIATE_TEST_SUITE_P(
    WrongCounts, HostRunDeck,
    ::testing::Values(DeckCase{"ThreeInputs", {"--inputs", "3"}, {inputsText}},
                      DeckCase{"OneParameter", {"--parameters", "1"}, {parametersText}},
                      DeckCase{"FourDerivatives", {"--derivatives=4"}, {derivativesText}},
                      DeckCase{"AllThree",
                               {"--inputs", "3", "--parameters", "1", "--derivatives", "4"},
                               {inputsText, parametersText, derivativesText}}),
    [](const auto& info) { return std::string(info.param.name); });

// One run the tool must refuse. Each entry of `messages` has to occur somewhere in standard error;
// they may be fragments, which lets a case leave out parts of the text that depend on the system
// or on the directory.
struct BadRunCase {
    const char* name;
    std::vector<std::string> arguments;
    const char* series;  // written to series.csv when not null
    int exitCode;
    std::vector<std::string> messages;
};

void PrintTo(const BadRunCase& bad, std::ostream* out) { *out << bad.name; }

class HostRunRefuses : public ToolTest, public ::testing::WithParamInterface<BadRunCase> {};

// Shared by the three tables below: whatever the cause, the message goes to standard error under
// the name of the tool, standard output stays empty and the work directory holds only what the
// test put there.
TEST_P(HostRunRefuses, WithItsMessageAndStatusAndLeavesNothingBehind) {
    const BadRunCase& bad = GetParam();
    if (bad.series != nullptr) writeFile("series.csv", bad.series);
    // Written for all cases though only LibraryIsText names it, which is why the check of leftover
    // files has to let it pass.
    writeFile("notalibrary.dll", "this is text, not a library\n");
    std::vector<std::string> arguments;
    // The tables hold the word NOT_THE_LIBRARY as a placeholder; it is replaced here by the full
    // path of a real library that lies beside the program.
    for (const std::string& argument : bad.arguments) {
        arguments.push_back(argument == "NOT_THE_LIBRARY" ? (programDirectory() / NOT_THE_LIBRARY_FILE_NAME).string()
                                                          : argument);
    }
    const ToolResult run = runTool(arguments);

    EXPECT_EQ(run.exitCode, bad.exitCode) << run.err;
    EXPECT_PRED_FORMAT2(BeginsWith, run.err, "type274-run: ");
    for (const std::string& message : bad.messages) EXPECT_PRED_FORMAT2(Contains, run.err, message);
    EXPECT_EQ(run.out, "");
    // No output, no temporary file, and the library was not run: no log.
    for (const auto& entry : fs::recursive_directory_iterator(work())) {
        // Only the two files written above may remain. Directories are let through, but the walk
        // is recursive, so a file left inside one is still found.
        const std::string name = entry.path().filename().string();
        EXPECT_TRUE(name == "series.csv" || name == "notalibrary.dll" || entry.is_directory()) << name;
    }
}

// Mistakes in the arguments end with status 2. The fragments ending in "' (" show that no
// suggestion is made: where there is one, the closing quote is followed by "; did you mean". So
// --inptu gets a suggestion, while -i and --colour get none. The cases with an option in place of
// a value show that it is not swallowed as that value. 1e999 is too large for a double and counts
// as not finite; -0 counts as not positive.
INSTANTIATE_TEST_SUITE_P(
    BadCommandLines, HostRunRefuses,
    ::testing::Values(
        BadRunCase{"UnknownOption", {"--frobnicate"}, nullptr, 2, {"unknown option '--frobnicate'", "--help"}},
        BadRunCase{"StrayArgument", {"series.csv"}, nullptr, 2, {"unexpected argument 'series.csv'", "--input"}},
        BadRunCase{"MissingValue", {"--output", "out.csv", "--input"}, nullptr, 2, {"--input needs a value"}},
        BadRunCase{"EmptyValue", {"--output="}, nullptr, 2, {"--output needs a value"}},
        BadRunCase{"UnknownOptionNearAKnownOne", {"--inptu", "series.csv"}, nullptr, 2,
                   {"unknown option '--inptu'; did you mean --input?"}},
        BadRunCase{"UnknownOptionOneDash", {"-flow-rate=1"}, nullptr, 2,
                   {"unknown option '-flow-rate'; did you mean --flow-rate?"}},
        BadRunCase{"ShortOptionNearOnlyByItsLetter", {"-i", "series.csv"}, nullptr, 2, {"unknown option '-i' ("}},
        BadRunCase{"FarFromEveryOption", {"--colour"}, nullptr, 2, {"unknown option '--colour' ("}},
        BadRunCase{"FileTakenFromTheNextOption", {"--input", "--report", "r.html"}, nullptr, 2,
                   {"--input needs a file, got '--report' (a value that begins with \"--\" is given after \"=\")"}},
        BadRunCase{"DirectoryTakenFromTheNextOption", {"--workdir", "--input", "series.csv"}, nullptr, 2,
                   {"--workdir needs a directory, got '--input'"}},
        BadRunCase{"NumberTakenFromTheNextOption", {"--flow-rate", "--specific-heat", "4"}, nullptr, 2,
                   {"--flow-rate needs a number, got '--specific-heat'"}},
        BadRunCase{"CountTakenFromTheNextOption", {"--unit", "--help"}, nullptr, 2,
                   {"--unit needs a whole number, got '--help'"}},
        BadRunCase{"FlowRateNotANumber", {"--flow-rate", "fast"}, nullptr, 2,
                   {"--flow-rate needs a finite number, not 'fast'"}},
        BadRunCase{"FlowRateNotFinite", {"--flow-rate", "1e999"}, nullptr, 2,
                   {"--flow-rate needs a finite number, not '1e999'"}},
        BadRunCase{"FlowRateZero", {"--flow-rate", "0"}, nullptr, 2,
                   {"--flow-rate needs a positive number, not '0': the flow rate times the specific heat is the "
                    "fluid's heat-capacity rate"}},
        BadRunCase{"SpecificHeatNegative", {"--specific-heat=-4.19"}, nullptr, 2,
                   {"--specific-heat needs a positive number, not '-4.19'"}},
        BadRunCase{"SpecificHeatNegativeZero", {"--specific-heat", "-0"}, nullptr, 2,
                   {"--specific-heat needs a positive number, not '-0'"}},
        BadRunCase{"CountNotAWholeNumber", {"--inputs=2.5"}, nullptr, 2, {"--inputs needs a whole number, not '2.5'"}},
        BadRunCase{"OptionTwice", {"--unit", "1", "--unit", "2"}, nullptr, 2, {"--unit is given twice"}}),
    [](const auto& info) { return std::string(info.param.name); });

INSTANTIATE_TEST_SUITE_P(
    BadSeries, HostRunRefuses,
    ::testing::Values(
        BadRunCase{"NoSuchFile", {"--input", "absent.csv"}, nullptr, 3, {"cannot read the series file 'absent.csv'"}},
        BadRunCase{"Directory", {"--input", "."}, nullptr, 3, {"cannot read the series file '.': it is a directory"}},
        BadRunCase{"Empty", {"--input", "series.csv"}, "# nothing but a comment\n\n", 3, {"series.csv: no header row"}},
        BadRunCase{"HeaderOnly", {"--input", "series.csv"}, "time,load,entering_temperature\n", 3,
                   {"series.csv: the header is followed by no rows"}},
        BadRunCase{"MissingColumn", {"--input", "series.csv"}, "\ntime,load\n1,3000\n", 3,
                   {"series.csv, line 2: the header lacks the column 'entering_temperature' (it must name time, load "
                    "and entering_temperature); the header found is 'time,load'"}},
        BadRunCase{"SemicolonSeparated", {"--input", "series.csv"}, "time;load;entering_temperature\n1;3000,5;10\n", 3,
                   {"series.csv, line 1: the header lacks the column 'time'",
                    "the header found is 'time;load;entering_temperature'; the fields seem to be separated by ';', "
                    "but this tool reads fields separated by ',' and numbers with a decimal point (2.5)"}},
        BadRunCase{"DecimalComma", {"--input", "series.csv"}, "time,load,entering_temperature\n1,3000,5,10\n", 3,
                   {"series.csv, line 2: the row has 4 fields, the header names only 3; if the numbers have a "
                    "decimal comma, write them with a decimal point (2.5, not 2,5)"}},
        BadRunCase{"ControlBytesEscaped", {"--input", "series.csv"},
                   "time,load,entering_temperature\n1,3\t0\x01\\0,10\n", 3,
                   {"series.csv, line 2, column 2 (load): '3\\t0\\x01\\\\0' is not a finite number"}},
        BadRunCase{"UnitJoinedToTheName", {"--input", "series.csv"}, "time,load_kW,entering_temperature\n1,1,1\n", 3,
                   {"series.csv, line 1: the header lacks the column 'load'",
                    "'load_kW' is not 'load': a unit goes after the name in brackets or parentheses, as 'load [kW]' "
                    "or 'load (kW)'"}},
        BadRunCase{"LongHeaderQuotedWhole", {"--input", "series.csv"},
                   "time [h],load [kJ/h],entering_temp [deg C]\n1,1,1\n", 3,
                   {"the header found is 'time [h],load [kJ/h],entering_temp [deg C]'"}},
        BadRunCase{"SeparatorDeclaredOtherThanComma", {"--input", "series.csv"},
                   "sep=;\ntime;load;entering_temperature\n1;1;1\n", 3,
                   {"series.csv, line 1: the first line declares the separator ';', but this tool reads fields "
                    "separated by ','"}},
        BadRunCase{"ColumnTwice", {"--input", "series.csv"}, "time,load,Load,entering_temperature\n1,1,1,1\n", 3,
                   {"series.csv, line 1: the header names 'load' twice, in columns 2 and 3"}},
        BadRunCase{"NonNumericField", {"--input", "series.csv"},
                   "time,load,entering_temperature\n1,3000,10\n# cold\n2,3000,cold\n", 3,
                   {"series.csv, line 4, column 3 (entering_temperature): 'cold' is not a finite number"}},
        BadRunCase{"InfiniteField", {"--input", "series.csv"}, "time,load,entering_temperature\n1,inf,10\n", 3,
                   {"series.csv, line 2, column 2 (load): 'inf' is not a finite number"}},
        // A row whose first character lies below the comment mark, as a quote does, is content.
        BadRunCase{"QuotedField", {"--input", "series.csv"}, "time,load,entering_temperature\n\"1\",3000,10\n", 3,
                   {"series.csv, line 2, column 1 (time): '\"1\"' is not a finite number"}},
        BadRunCase{"EmptyField", {"--input", "series.csv"}, "time,load,entering_temperature\n1, ,10\n", 3,
                   {"series.csv, line 2, column 2 (load) is empty"}},
        BadRunCase{"ShortRow", {"--input", "series.csv"}, "time,load,entering_temperature\n1,3000,10\n2,3000\n", 3,
                   {"series.csv, line 3, column 3 (entering_temperature) is missing: the row has 2 fields, the header names 3"}},
        BadRunCase{"LongRow", {"--input", "series.csv"}, "time,load,entering_temperature\n1,3000,10,\n", 3,
                   {"series.csv, line 2: the row has 4 fields, the header names only 3"}},
        // In the first two rows, which are read before the run; later ones stop it (StreamedSeries).
        BadRunCase{"TimeGoesBack", {"--input", "series.csv"},
                   "time,load,entering_temperature\n3,3000,10\n\n\n2,3000,10\n", 3,
                   {"series.csv, line 5, column 1 (time): time 2 does not follow time 3 of line 2; times must increase"}},
        BadRunCase{"TimeRepeated", {"--input", "series.csv"}, "time,load,entering_temperature\n1,3000,10\n1,0,10\n", 3,
                   {"series.csv, line 3, column 1 (time): time 1 does not follow time 1 of line 2"}}),
    [](const auto& info) { return std::string(info.param.name); });

// A library that cannot be used ends with status 4, and a file or directory that cannot be opened
// for the run with status 5. LibraryLacksExports expects all the missing exports in one message,
// not just the first. VersionOfNotTheLibrary shows that --version too checks the library it is
// given.
INSTANTIATE_TEST_SUITE_P(
    BadFiles, HostRunRefuses,
    ::testing::Values(
        BadRunCase{"LibraryIsText", {"--library", "notalibrary.dll"}, nullptr, 4,
                   {"cannot load the component library '", "notalibrary.dll"}},
        BadRunCase{"LibraryMissing", {"--library", "absent.dll"}, nullptr, 4,
                   {"cannot load the component library '", "absent.dll"}},
        BadRunCase{"LibraryLacksExports", {"--library", "NOT_THE_LIBRARY"}, nullptr, 4,
                   {NOT_THE_LIBRARY_FILE_NAME "' is not the component library: it does not export MESSAGES, "
                    "ZODIRAFUNCTIONS_mp_GETNUMBEROFERRORS, ZODIRAFUNCTIONS_mp_GETNUMBEROFWARNINGS, "
                    "ZODIRAFUNCTIONS_mp_GETSIMULATIONSTARTTIME, ZODIRAFUNCTIONS_mp_GETSIMULATIONTIMESTEP"}},
        BadRunCase{"OutputDirectoryMissing", {"--output", "absent/outputs.csv"}, nullptr, 5,
                   {"cannot create the output file 'absent/outputs.csv': "}},
        BadRunCase{"ListingDirectoryMissing", {"--listing", "absent/listing.txt"}, nullptr, 5,
                   {"cannot create the listing file '", "listing.txt"}},
        BadRunCase{"WorkdirMissing", {"--workdir", "absent"}, nullptr, 5,
                   {"cannot change into the working directory 'absent'"}},
        BadRunCase{"VersionOfNotTheLibrary", {"--version", "--library", "NOT_THE_LIBRARY"}, nullptr, 4,
                   {"is not the component library"}}),
    [](const auto& info) { return std::string(info.param.name); });

// All the relative names must be taken from the directory given with --workdir, not from the one
// the tool was started in.
TEST_F(HostRun, WorkdirTakesTheLogAndRelativeFileNamesAndAnOldOutputIsReplaced) {
    writeFile("runs/one/series.csv", "time,load,entering_temperature\n1,3000,10\n");
    writeFile("runs/one/outputs.csv", "an output of an earlier run\n");
    const ToolResult run = runTool({"--workdir", "runs/one", "--input", "series.csv", "--output", "outputs.csv",
                                    "--listing", "listing.txt", "--flow-rate", "500", "--specific-heat=2"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.err, "");

    const fs::path directory = work() / "runs" / "one";
    const std::vector<std::string> outputs = fileLines("runs/one/outputs.csv");
    // A header and one row: nothing of the earlier file may remain, neither in front of the new
    // output nor after it.
    ASSERT_EQ(outputs.size(), 2u);
    const OutputRow row = outputRows(outputs).at(0);
    // This run has a heat-capacity rate of 500 * 2 = 1000 instead of the default 4190, so
    // expectMatchesModel, which assumes the default, cannot be used here.
    const ModelOutputs expected = heatPump(3000, 10, 500.0 * 2.0);
    EXPECT_NEAR(row[4], expected.leavingTemperature, 1e-12);
    expectHeader(fileLines("runs/one/listing.txt"), "Listing file for: \"\"");
    expectHeader(fileLines("runs/one/log"), "Simulation log for: \"\"");
    // The log belongs in runs/one; one in the starting directory would mean it was opened before
    // the change of directory.
    EXPECT_FALSE(fs::exists(work() / "log"));
    EXPECT_TRUE(pendingFiles(directory).empty());

    const auto summary = summaryOf(run.out);
    EXPECT_TRUE(samePath(summary.at("Outputs"), directory / "outputs.csv")) << summary.at("Outputs");
    EXPECT_TRUE(samePath(summary.at("Listing"), directory / "listing.txt")) << summary.at("Listing");
    EXPECT_TRUE(samePath(summary.at("Log"), directory / "log")) << summary.at("Log");
}

TEST_F(HostRun, AValueThatBeginsWithTwoDashesIsTakenAfterEquals) {
    writeFile("--odd.csv", "time,load,entering_temperature\n1,3000,10\n");
    // The counterpart of FileTakenFromTheNextOption: as a separate argument a name that begins
    // with two dashes is refused as the value of --input, and the equals sign is the way to give
    // it.
    const ToolResult run = runTool({"--input=--odd.csv", "--output", "outputs.csv"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(fileLines("outputs.csv").size(), 2u);
}

TEST_F(HostRun, HelpDocumentsEveryOptionAndExitStatus) {
    const ToolResult run = runTool({"--help"});
    ASSERT_EQ(run.exitCode, 0);
    for (const char* option : {"--input FILE", "--output FILE", "--listing FILE", "--workdir DIR", "--library FILE",
                               "--flow-rate X", "--specific-heat X", "--unit N", "--inputs N", "--parameters N",
                               "--derivatives N", "-V, --version", "-h, --help"}) {
        // The line break and two blanks in front require the option to open its own line in the
        // help, so a mention in running text does not count. The blank after it ends the match, so
        // the name of the value must be complete.
        EXPECT_PRED_FORMAT2(Contains, run.out, "\n  " + std::string(option) + " ") << option;
    }
    // The help must list the statuses 0 to 7 without a gap; a new exit status needs both its line
    // in the help and a higher bound here.
    for (int status = 0; status <= 7; ++status) {
        EXPECT_PRED_FORMAT2(Contains, run.out, "\n  " + std::to_string(status) + "  ") << "exit status " << status;
    }
    EXPECT_PRED_FORMAT2(Contains, run.out, "Examples:");
    EXPECT_PRED_FORMAT2(Contains, run.out, "time,load,entering_temperature");
    EXPECT_EQ(run.err, "");
}

}  // namespace
