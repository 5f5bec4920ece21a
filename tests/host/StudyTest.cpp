// type274-run study end to end: the cases, the case folders, the study's table, resuming,
// shards and merging, on the built library.
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <fstream>

#include "StudyTestSupport.h"

namespace fs = std::filesystem;
namespace {

using Study = StudyTest;

// The table's header is compared with this text as a whole, so a column that is added, renamed or
// moved must be changed here too. The adjacent literals join into one line, and each one but the
// last must end with its comma.
constexpr char studyColumns[] =
    "name,input,flow_rate,specific_heat,status,reason,steps,min_leaving_temperature,max_leaving_temperature,"
    "min_entering_temperature,max_entering_temperature,heating_steps,cooling_steps,energy_drawn,energy_rejected,"
    "mean_capacity_to_power_heating,mean_capacity_to_power_cooling,max_part_load_ratio,part_load_above_1_steps,"
    "notices,warnings,errors";

// The label and value pairs of a summary.json's "summary", the single run's figures.
std::vector<std::pair<std::string, std::string>> summaryLines(const std::string& json) {
    // The result stays empty when the marker is absent, and the caller then fails on its count of
    // lines.
    std::vector<std::pair<std::string, std::string>> lines;
    std::size_t at = json.find("\"summary\":[");
    if (at == std::string::npos) return lines;
    // The position now lies just after the outer bracket, on the "[" of the first pair or on the
    // "]" of an empty list.
    at += std::string_view("\"summary\":[").size();
    // A JSON string at `at`, which moves past it; only the escapes the tool writes.
    const auto text = [&]() {
        std::string value;
        // The first increment steps over the opening quote, and the loop stops on the closing one.
        // An escaped quote doesn't end the string, because the branch below consumes it together
        // with its backslash.
        for (++at; at < json.size() && json[at] != '"'; ++at) {
            if (json[at] != '\\') {
                value += json[at];
                continue;
            }
            const char escape = json[++at];
            if (escape == 'n') {
                value += '\n';
            } else if (escape == 'u') {
                // Four hex digits follow the u: 0009 becomes the character 9, a tab. Adding 4
                // leaves the position on the last digit, and the loop's own increment then moves
                // past it.
                value += static_cast<char>(std::stoi(json.substr(at + 1, 4), nullptr, 16));
                at += 4;
            } else {
                // An escaped quote or backslash stands for itself.
                value += escape;
            }
        }
        // This steps over the closing quote, so after a label the position is on the comma and
        // after a value on the pair's "]".
        ++at;
        return value;
    };
    // For ["Steps","2"],["Errors","0"]] the first pass ends on the "]" after "2", sees a comma
    // behind it and moves 2 to the next "[". The second pass sees "]" instead, moves 1 onto the
    // outer bracket, and the loop ends there.
    while (at < json.size() && json[at] == '[') {
        ++at;
        std::string label = text();
        ++at;  // the comma
        std::string value = text();
        lines.emplace_back(std::move(label), std::move(value));
        at += json[at + 1] == ',' ? 2 : 1;  // "]," or "]"
    }
    return lines;
}

// Text that doesn't start with a number leaves the NaN in place, since from_chars doesn't touch
// the value on failure. NaN equals nothing, itself included, so an empty or broken field fails an
// EXPECT_EQ instead of passing as 0. from_chars also ignores the locale, so the decimal point is
// read the same everywhere.
double number(const std::string& text) {
    double value = std::nan("");
    std::from_chars(text.data(), text.data() + text.size(), value);
    return value;
}

// The study runs three cases, then each is run alone with the same settings as options. The files
// are compared byte for byte, the summary label by label, and the table against figures worked out
// again from the single run's outputs.
TEST_F(Study, ACaseGivesBitForBitTheOutputsListingLogAndFiguresOfASingleRun) {
    // The loads 3000, -3000 and 0 cover both signs and the border between them. The summary counts
    // heating as load >= 0, so the last row is a heating step.
    writeFile("series/house.csv", "time,load,entering_temperature\n1,3000,10\n2,-3000,25\n3,0,-140.36567639044975\n");
    writeFile("cases.csv",
              "name,input,flow_rate,specific_heat,inputs\n"
              "year,,800,,\n"
              "house,series/house.csv,1200,3.9,\n"
              "three-inputs,series/house.csv,,,3\n");
    const ToolResult study = runTool({"study", "cases.csv", "--out", "out", "--keep-outputs", "--jobs", "2"});
    ASSERT_EQ(study.exitCode, 8) << study.err;  // the checker counts an error for three inputs
    const std::vector<CsvRow> rows = studyRows(work() / "out" / "study.csv");
    ASSERT_EQ(rows.size(), 3u);

    struct SingleRun {
        std::string name;
        std::vector<std::string> options;
    };
    const std::string house = (work() / "series" / "house.csv").string();
    // The order must be that of cases.csv, because singles[index] is compared with rows[index].
    // Fields left empty in the cases file have no option here, so both sides take the tool's
    // defaults.
    const std::vector<SingleRun> singles{
        {"year", {"--flow-rate", "800"}},
        {"house", {"--input", house, "--flow-rate", "1200", "--specific-heat", "3.9"}},
        {"three-inputs", {"--input", house, "--inputs", "3"}},
    };
    for (std::size_t index = 0; index < singles.size(); ++index) {
        const SingleRun& single = singles[index];
        const fs::path alone = "single-" + single.name;
        fs::create_directories(work() / alone);
        // The outputs and the listing get the names they have in a case's folder, so one file name
        // serves for both sides of the comparison below.
        std::vector<std::string> arguments{"--workdir", alone.string(), "--output", "outputs.csv", "--listing", "listing"};
        arguments.insert(arguments.end(), single.options.begin(), single.options.end());
        const ToolResult run = runTool(arguments);
        // Status 1 is accepted beside 0, and anything higher ends the test before files are
        // compared that the run may not have written.
        ASSERT_LE(run.exitCode, 1) << run.err;
        const fs::path folder = work() / "out" / "cases" / single.name;
        for (const char* file : {"outputs.csv", "listing", "log"}) {
            EXPECT_EQ(bytesOf(folder / file), bytesOf(work() / alone / file)) << single.name << ": " << file;
        }
        // Every figure of the single run's summary, as it shows it.
        const std::map<std::string, std::string> shown = summaryOf(run.out);
        const auto lines = summaryLines(bytesOf(folder / "summary.json"));
        // Without a lower bound, a summary that could not be parsed would give no lines and the
        // loop below would pass without comparing anything.
        ASSERT_GT(lines.size(), 15u) << single.name;
        for (const auto& [label, value] : lines) {
            if (label.empty()) continue;  // a note on the line before
            // A label that the single run doesn't show makes at() throw, which fails the test as
            // well.
            EXPECT_EQ(value, shown.at(label)) << single.name << ": " << label;
        }
        // The table's extremes are the outputs' own numbers, read back to the same doubles.
        const std::vector<std::string> outputs = fileLines(alone / "outputs.csv");
        // The infinities are replaced by the first value that counts. Were none to count, they
        // would stay and differ from a finite figure in the table.
        double lowestLeaving = INFINITY;
        double highestEntering = -INFINITY;
        for (std::size_t line = 1; line < outputs.size(); ++line) {
            const std::vector<std::string> fields = csvFields(outputs[line]);
            const double leaving = number(fields[4]);
            // Steps before time 0.5 precede the library's start and give zeros, and a zero could
            // pass for the lowest leaving temperature. They are left out together with values that
            // aren't finite. The entering temperature below comes from the series itself and needs
            // no such filter.
            if (number(fields[0]) >= 0.5 && std::isfinite(leaving)) lowestLeaving = std::min(lowestLeaving, leaving);
            highestEntering = std::max(highestEntering, number(fields[2]));
        }
        const CsvRow& row = rows[index];
        EXPECT_EQ(number(row.at("min_leaving_temperature")), lowestLeaving) << single.name;
        EXPECT_EQ(number(row.at("max_entering_temperature")), highestEntering) << single.name;
        // The header line is not a step: the three rows of house.csv give 4 lines and "3" steps.
        EXPECT_EQ(row.at("steps"), std::to_string(outputs.size() - 1)) << single.name;
        EXPECT_EQ(row.at("heating_steps") + " (load >= 0)", shown.at("Heating steps")) << single.name;
        EXPECT_EQ(row.at("errors"), shown.at("Errors")) << single.name;
    }
    // The case ran to its end and wrote its files, yet one error counted by the library is enough
    // to mark it failed. That is why the study as a whole ended with status 8.
    EXPECT_EQ(rows[2].at("status"), "failed");
    EXPECT_EQ(rows[2].at("reason"), "the library counted 1 error (see the listing and log)");
}

// The names are deliberately out of alphabetical order, so a table sorted by name would show. The
// file also opens with a comment line and writes its column names in other letter cases, and both
// must be accepted.
TEST_F(Study, TheTableHasTheColumnsAndOneRowPerCaseInTheCasesOrder) {
    writeFile("cases.csv", "# a comment, then the header\nNAME,Flow_Rate\nzeta,900\nalpha,1100\nmid,\n");
    const ToolResult study = runTool({"study", "cases.csv", "--out", "out"});
    ASSERT_EQ(study.exitCode, 0) << study.err;
    EXPECT_PRED_FORMAT2(Contains, study.out, "Study: 3 cases (3 run now), 3 ok, 0 failed or not run");
    const fs::path report = work() / "out" / "study.html";
    EXPECT_PRED_FORMAT2(Contains, study.out, "\nReport: " + fs::absolute(report).string() + "\n");
    const std::vector<std::string> lines = fileLines("out/study.csv");
    // One header and three rows are needed before lines[0] and the rows are indexed.
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[0], studyColumns);
    const std::vector<CsvRow> rows = studyRows(work() / "out" / "study.csv");
    EXPECT_EQ(rows[0].at("name"), "zeta");
    EXPECT_EQ(rows[1].at("name"), "alpha");
    EXPECT_EQ(rows[2].at("name"), "mid");
    EXPECT_EQ(rows[2].at("flow_rate"), "1000");  // an empty field takes the single run's default
    for (const CsvRow& row : rows) {
        EXPECT_EQ(row.at("status"), "ok");
        EXPECT_EQ(row.at("specific_heat"), "4.19");
        EXPECT_TRUE(fs::exists(work() / "out" / "cases" / row.at("name") / "summary.json"));
        // Without --keep-outputs a case's folder holds its summary but no outputs.csv.
        EXPECT_FALSE(fs::exists(work() / "out" / "cases" / row.at("name") / "outputs.csv"));
    }
}

// A range includes both ends, so 500:1500:500 gives 500, 1000 and 1500, and with two specific
// heats that makes 6 cases. The --sweep given first varies slowest, and a name joins its settings
// with "+".
TEST_F(Study, ASweepIsTheCartesianProductWrittenToCasesCsvWithGeneratedNames) {
    const ToolResult study = runTool({"study", "--sweep", "flow_rate=500:1500:500", "--sweep",
                                      "specific_heat=3.6,4.19", "--out", "out"});
    ASSERT_EQ(study.exitCode, 0) << study.err;
    // The written file also spells out the columns that weren't swept: 2 inputs, 2 parameters and
    // 0 derivatives, with an empty input. A later read then doesn't depend on the defaults.
    EXPECT_EQ(fileLines("out/cases.csv"),
              (std::vector<std::string>{"name,input,flow_rate,specific_heat,inputs,parameters,derivatives",
                                        "flow_rate=500+specific_heat=3.6,,500,3.6,2,2,0",
                                        "flow_rate=500+specific_heat=4.19,,500,4.19,2,2,0",
                                        "flow_rate=1000+specific_heat=3.6,,1000,3.6,2,2,0",
                                        "flow_rate=1000+specific_heat=4.19,,1000,4.19,2,2,0",
                                        "flow_rate=1500+specific_heat=3.6,,1500,3.6,2,2,0",
                                        "flow_rate=1500+specific_heat=4.19,,1500,4.19,2,2,0"}));
    EXPECT_EQ(studyRows(work() / "out" / "study.csv").size(), 6u);
    EXPECT_TRUE(fs::exists(work() / "out" / "study.html"));
    // A sweep's series is given by its full name, so the cases file reads back wherever it lies.
    writeFile("house.csv", "time,load,entering_temperature\n1,3000,10\n2,-3000,25\n");
    const ToolResult series = runTool({"study", "--sweep", "flow_rate=900,1100", "--input", "house.csv", "--out", "house"});
    ASSERT_EQ(series.exitCode, 0) << series.err;
    const std::vector<CsvRow> houseRows = studyRows(work() / "house" / "study.csv");
    ASSERT_EQ(houseRows.size(), 2u);
    // Two steps show that the swept case ran on house.csv, which has two rows.
    EXPECT_EQ(houseRows[1].at("steps"), "2");
    EXPECT_TRUE(fs::equivalent(fs::path(csvFields(fileLines("house/cases.csv")[1])[1]), work() / "house.csv"));
    // A range's values are the decimals it is written in: 0.3, not 0.1 + 2 x 0.1 in binary.
    const ToolResult fine = runTool({"study", "--sweep", "specific_heat=0.1:1:0.1", "--out", "fine"});
    ASSERT_EQ(fine.exitCode, 0) << fine.err;
    const std::vector<CsvRow> rows = studyRows(work() / "fine" / "study.csv");
    // From 0.1 to 1 by 0.1 there are 10 values. Adding 0.1 over and over in binary gives
    // 0.9999999999999999 at the tenth, so the last row must read "1" exactly.
    ASSERT_EQ(rows.size(), 10u);
    EXPECT_EQ(rows[2].at("name"), "specific_heat=0.3");
    EXPECT_EQ(rows[2].at("specific_heat"), "0.3");
    EXPECT_EQ(rows[9].at("specific_heat"), "1");
}

// Text fields may be quoted as spreadsheets write them, and the study writes its cases file so
// that a merge reads the same cases back.
TEST_F(Study, QuotedFieldsOfTheCasesFileAreReadAndWrittenBack) {
    writeFile("house, v2.csv", "time,load,entering_temperature\n1,3000,10\n2,-3000,25\n");
    // Spaces outside the quotes are dropped and those inside are kept: the first name becomes
    // "north, site" while the second keeps its two leading spaces. Numbers may be quoted too, as
    // 1100 is.
    writeFile("cases.csv", "\"name\",\"input\",flow_rate\n \"north, site\" ,\"house, v2.csv\",900\n\"  south\",,\"1100\"\n");
    const ToolResult study = runTool({"study", "cases.csv", "--out", "out"});
    ASSERT_EQ(study.exitCode, 0) << study.err;
    const std::vector<CsvRow> rows = studyRows(work() / "out" / "study.csv");
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].at("name"), "north, site");
    EXPECT_EQ(rows[0].at("input"), "house, v2.csv");
    EXPECT_EQ(rows[0].at("steps"), "2");
    EXPECT_EQ(rows[1].at("name"), "  south");
    EXPECT_EQ(rows[1].at("flow_rate"), "1100");
    // The comma stays in the folder's name, which is the case's name unchanged.
    EXPECT_TRUE(fs::exists(work() / "out" / "cases" / "north, site" / "summary.json"));

    const std::string table = bytesOf(work() / "out" / "study.csv");
    // The merge gets only the folder, so it has to take the cases from what the study wrote there.
    // A name written back without its quotes would split at the comma and the tables would differ.
    const ToolResult merged = runTool({"study", "--merge", "out"});
    ASSERT_EQ(merged.exitCode, 0) << merged.err;
    EXPECT_EQ(bytesOf(work() / "out" / "study.csv"), table);
}

// The label becomes the end of the test's name, so it may hold only letters and digits. The
// message is a part of the expected error, not the whole of it.
struct RefusedCases {
    std::string label;
    std::string cases;
    std::string message;
};

class StudyRefusesCases : public StudyTest, public ::testing::WithParamInterface<RefusedCases> {};

// Status 3 stands for input that can't be used, as it does for a bad series. The output folder
// must not exist afterwards, so the whole cases file has to be checked before the study writes
// anything.
TEST_P(StudyRefusesCases, BeforeAnythingRunsNamingTheLine) {
    writeFile("cases.csv", GetParam().cases);
    const ToolResult study = runTool({"study", "cases.csv", "--out", "out"});
    EXPECT_EQ(study.exitCode, 3);
    EXPECT_PRED_FORMAT2(Contains, study.err, GetParam().message);
    EXPECT_FALSE(fs::exists(work() / "out"));
}

INSTANTIATE_TEST_SUITE_P(
    Faults, StudyRefusesCases,
    ::testing::Values(
        RefusedCases{"NameTwice", "name\na\nb\n\nA\n", "cases.csv, line 5: the name 'A' is the name of line 2"},
        RefusedCases{"Slash", "name\nok\nsub/dir\n", "cases.csv, line 3: column 1 (name): 'sub/dir' holds a character"},
        RefusedCases{"Parent", "name\n..\n", "line 2: column 1 (name): '..' names a folder's own or its parent's"},
        RefusedCases{"Device", "name\nCon.txt\n", "line 2: column 1 (name): 'Con.txt' is a device name on Windows"},
        RefusedCases{"TrailingPoint", "name\nend.\n", "line 2: column 1 (name): 'end.' ends with a point"},
        RefusedCases{"EmptyName", "name,flow_rate\n,900\n", "line 2: column 1 (name): the name is empty"},
        RefusedCases{"NoNameColumn", "flow_rate\n900\n", "line 1: the header lacks the column 'name'"},
        RefusedCases{"UnknownColumn", "name,flowrate\na,1\n", "line 1: column 2, 'flowrate', is not a column of a cases file"},
        RefusedCases{"NotPositive", "name,specific_heat\na,0\n", "line 2: column 2 (specific_heat): '0' is not a positive number"},
        RefusedCases{"NotWhole", "name,inputs\na,2.5\n", "line 2: column 2 (inputs): '2.5' is not a whole number"},
        RefusedCases{"FieldCount", "name,flow_rate\na,1,2\n", "line 2: the row has 3 fields, the header names 2"},
        RefusedCases{"NoCases", "name\n", "the header is followed by no cases"},
        RefusedCases{"QuoteNotClosed", "name,flow_rate\n\"north, 900\n", "line 2: the quote at character 1 is not closed"},
        RefusedCases{"AfterTheQuote", "name,flow_rate\n \"north\" site,900\n",
                     "line 2: character 10 follows a quoted field; a comma or the line's end must"},
        RefusedCases{"QuoteInName", "name\n\"say \"\"hi\"\"\"\n", "line 2: column 1 (name): 'say \"hi\"' holds a character"}),
    [](const auto& info) { return info.param.label; });

// The arguments are those after the word "study", which the test puts in front.
struct RefusedCommand {
    std::string label;
    std::vector<std::string> arguments;
    std::string message;
};

class StudyRefusesCommand : public StudyTest, public ::testing::WithParamInterface<RefusedCommand> {};

// A wrong command line gives status 2, where faulty contents of a cases file give 3. The work
// folder must stay empty, so the refusal has to come before the output folder "o" is made.
TEST_P(StudyRefusesCommand, WithTheSingleRunsStatusForAWrongCommandLine) {
    std::vector<std::string> arguments{"study"};
    arguments.insert(arguments.end(), GetParam().arguments.begin(), GetParam().arguments.end());
    const ToolResult study = runTool(arguments);
    EXPECT_EQ(study.exitCode, 2);
    EXPECT_PRED_FORMAT2(Contains, study.err, GetParam().message);
    EXPECT_EQ(workFiles(), std::vector<std::string>{});
}

// Values are compared as numbers, so 800 and 800.0 count as the same one. In CasesAndSweep no
// cases.csv exists, so the two sources must be refused before the file is opened.
INSTANTIATE_TEST_SUITE_P(
    Faults, StudyRefusesCommand,
    ::testing::Values(
        RefusedCommand{"UnknownParameter", {"--sweep", "flow=1:2:1", "--out", "o"}, "NAME being flow_rate or specific_heat"},
        RefusedCommand{"Backwards", {"--sweep", "flow_rate=5:1:1", "--out", "o"}, "TO is below FROM"},
        RefusedCommand{"NotARange", {"--sweep", "flow_rate=1:5", "--out", "o"}, "a range is FROM:TO:STEP"},
        RefusedCommand{"ZeroStep", {"--sweep", "flow_rate=1:5:0", "--out", "o"}, "'0' is not a positive number"},
        RefusedCommand{"ValueTwice", {"--sweep", "flow_rate=800,800.0", "--out", "o"}, "800 is listed twice"},
        RefusedCommand{"SweptTwice", {"--sweep", "flow_rate=1,2", "--sweep", "flow_rate=3", "--out", "o"},
                       "--sweep flow_rate is given twice"},
        RefusedCommand{"CasesAndSweep", {"cases.csv", "--sweep", "flow_rate=1", "--out", "o"}, "a cases file or --sweep, not both"},
        RefusedCommand{"NoOut", {"--sweep", "flow_rate=1"}, "a study needs --out DIR"},
        RefusedCommand{"ShardBeyond", {"--sweep", "flow_rate=1", "--out", "o", "--shard", "4/3"}, "K runs from 1 to N"},
        RefusedCommand{"NoJobs", {"--sweep", "flow_rate=1", "--out", "o", "--jobs", "0"}, "--jobs needs a whole number of 1 or more"},
        RefusedCommand{"MergeWithMore", {"--merge", "o", "--force"}, "--merge DIR takes no other option"},
        RefusedCommand{"Unknown", {"--sweep", "flow_rate=1", "--out", "o", "--fast"}, "unknown option '--fast' of a study"}),
    [](const auto& info) { return info.param.label; });

// Running a case clears and fills its folder, so a series that lies there could be lost before it
// is read. The study refuses such an input as a wrong command line, with status 2, and leaves the
// file in place.
TEST_F(Study, ASeriesOrTheCasesFileThatTheStudyWritesIsRefused) {
    writeFile("out/cases/a/series.csv", "time,load,entering_temperature\n1,3000,10\n");
    writeFile("cases.csv", "name,input\na,out/cases/a/series.csv\n");
    const ToolResult inCaseFolder = runTool({"study", "cases.csv", "--out", "out"});
    EXPECT_EQ(inCaseFolder.exitCode, 2);
    // The message is checked in two pieces because the full path of the file stands between them.
    EXPECT_PRED_FORMAT2(Contains, inCaseFolder.err, "the series file of case 'a' '");
    EXPECT_PRED_FORMAT2(Contains, inCaseFolder.err, "' is a file that the study in '");
    EXPECT_TRUE(fs::exists(work() / "out/cases/a/series.csv"));

    // The table is written at the end of a study, so taking it as the cases file would overwrite
    // the user's input.
    writeFile("out/study.csv", "name\nx\n");
    const ToolResult table = runTool({"study", "out/study.csv", "--out", "out"});
    EXPECT_EQ(table.exitCode, 2);
    EXPECT_PRED_FORMAT2(Contains, table.err, "the cases file '");
}

// Each run starts from the folders that the one before it left, so the order of the steps matters
// and the counts of cases run now depend on it.
TEST_F(Study, RunningAgainSkipsTheCompleteCasesAndRunsTheChangedAndUnfinishedOnes) {
    writeFile("cases.csv", "name,flow_rate\na,900\nb,1000\nc,1100\nd,1200\n");
    ASSERT_EQ(runTool({"study", "cases.csv", "--out", "out"}).exitCode, 0);
    const std::string table = bytesOf(work() / "out" / "study.csv");
    const ToolResult again = runTool({"study", "cases.csv", "--out", "out"});
    EXPECT_EQ(again.exitCode, 0) << again.err;
    EXPECT_PRED_FORMAT2(Contains, again.out, "Study: 4 cases (0 run now), 4 ok");
    // No case ran this time, so the table was built from the stored summaries and must still come
    // out the same to the byte.
    EXPECT_EQ(bytesOf(work() / "out" / "study.csv"), table);

    // b changed in the cases file, c's folder is unfinished (no summary), d has a stray file.
    writeFile("cases.csv", "name,flow_rate\na,900\nb,1001\nc,1100\nd,1200\n");
    // The summary marks a case as complete, so removing it is enough to have the case run again.
    fs::remove(work() / "out/cases/c/summary.json");
    writeFile("out/cases/c/stray", "left by a run that was killed");
    const ToolResult changed = runTool({"study", "cases.csv", "--out", "out"});
    EXPECT_EQ(changed.exitCode, 0) << changed.err;
    // The two are b, for its new flow rate, and c, for its missing summary. The other two are
    // complete and are skipped.
    EXPECT_PRED_FORMAT2(Contains, changed.out, "Study: 4 cases (2 run now), 4 ok");
    // A case that runs again starts from a cleared folder, so nothing of the earlier attempt stays
    // among its files.
    EXPECT_FALSE(fs::exists(work() / "out/cases/c/stray"));
    EXPECT_EQ(studyRows(work() / "out" / "study.csv")[1].at("flow_rate"), "1001");

    // Nothing has changed since the last run, so without --force the count would be 0.
    const ToolResult forced = runTool({"study", "cases.csv", "--out", "out", "--force"});
    EXPECT_EQ(forced.exitCode, 0) << forced.err;
    EXPECT_PRED_FORMAT2(Contains, forced.out, "Study: 4 cases (4 run now), 4 ok");

    // Asking for the outputs makes the cases without them unfinished.
    const ToolResult outputs = runTool({"study", "cases.csv", "--out", "out", "--keep-outputs"});
    EXPECT_PRED_FORMAT2(Contains, outputs.out, "Study: 4 cases (4 run now), 4 ok");
    EXPECT_TRUE(fs::exists(work() / "out/cases/d/outputs.csv"));
    // The same holds for reports: no case has a report.html yet, so none counts as complete.
    const ToolResult reports = runTool({"study", "cases.csv", "--out", "out", "--case-reports"});
    EXPECT_PRED_FORMAT2(Contains, reports.out, "Study: 4 cases (4 run now), 4 ok");
    EXPECT_PRED_FORMAT2(BeginsWith, bytesOf(work() / "out/cases/a/report.html"), "<!DOCTYPE html>");
}

// Cases are dealt out in turn: of 10 cases, shard 1 of 3 takes 1, 4, 7 and 10, shard 2 takes 2, 5
// and 8, and shard 3 takes 3, 6 and 9. The test merges once with a shard missing and once with all
// three done.
TEST_F(Study, ShardsRunTheirShareAndTheMergeGivesTheTableOfALocalRun) {
    std::string cases = "name,flow_rate\n";
    for (int i = 1; i <= 10; ++i) cases += "case" + std::to_string(i) + "," + std::to_string(500 + 100 * i) + "\n";
    writeFile("cases.csv", cases);
    ASSERT_EQ(runTool({"study", "cases.csv", "--out", "local"}).exitCode, 0);

    const ToolResult first = runTool({"study", "cases.csv", "--out", "sharded", "--shard", "1/3"});
    EXPECT_EQ(first.exitCode, 0) << first.err;
    EXPECT_PRED_FORMAT2(Contains, first.out, "Shard 1 of 3: 4 cases (4 run now), 4 ok");
    EXPECT_EQ(first.out.find("Report: "), std::string::npos) << "a shard writes no report";
    // A shard knows only its own cases, so it writes a table under parts and leaves study.csv to
    // the merge.
    EXPECT_FALSE(fs::exists(work() / "sharded" / "study.csv"));
    const std::vector<CsvRow> part = studyRows(work() / "sharded" / "parts" / "1-of-3.csv");
    ASSERT_EQ(part.size(), 4u);
    EXPECT_EQ(part[0].at("name"), "case1");
    // Reaching case10 in the fourth row shows the dealing in turn, since a split into blocks would
    // end at case4.
    EXPECT_EQ(part[3].at("name"), "case10");
    EXPECT_FALSE(fs::exists(work() / "sharded/cases/case2"));

    // Shard 3 of 3 has not run: the merge names its cases and fails.
    ASSERT_EQ(runTool({"study", "cases.csv", "--out", "sharded", "--shard", "2/3"}).exitCode, 0);
    const ToolResult partial = runTool({"study", "--merge", "sharded"});
    EXPECT_EQ(partial.exitCode, 8);
    // A merge runs nothing itself. The 4 cases of shard 1 and the 3 of shard 2 make the 7, and the
    // missing shard's cases count as failed, hence status 8.
    EXPECT_PRED_FORMAT2(Contains, partial.out, "Study: 10 cases (0 run now), 7 ok, 3 failed or not run");
    EXPECT_PRED_FORMAT2(Contains, partial.out, "  failed: case3: has not run");
    // The table keeps a row for a case that hasn't run, so index 2 is still case3.
    EXPECT_EQ(studyRows(work() / "sharded" / "study.csv")[2].at("reason"),
              "has not run: its folder holds no complete summary.json");

    ASSERT_EQ(runTool({"study", "cases.csv", "--out", "sharded", "--shard", "3/3"}).exitCode, 0);
    const ToolResult merged = runTool({"study", "--merge", "sharded"});
    EXPECT_EQ(merged.exitCode, 0) << merged.err;
    // The final table doesn't show how the work was split. The earlier partial merge left a
    // study.csv behind, and this one replaces it.
    EXPECT_EQ(bytesOf(work() / "sharded" / "study.csv"), bytesOf(work() / "local" / "study.csv"));
    EXPECT_TRUE(fs::exists(work() / "sharded" / "study.html"));
}

// The fields are strings because they go into environment variables as they are, and one array
// gives "x" for a number. The step comes last so that arrays with a step of 1 can leave it out.
struct SlurmArray {
    std::string id, first, count;
    std::string part;  // the part table the task writes, or the message it is refused with
    std::string step = "1";  // as Slurm sets it for an array without a step
};

class StudyOnSlurm : public StudyTest, public ::testing::WithParamInterface<SlurmArray> {};

// The shard is (id - first) / step + 1 of count. Task 5 of an array from 1 by 2 with 8 tasks gives
// (5 - 1) / 2 + 1 = 3, so the table is 3-of-8.csv.
TEST_P(StudyOnSlurm, TakesItsShareFromTheArrayWhateverItsFirstIndex) {
    const SlurmArray& array = GetParam();
    writeFile("cases.csv", "name\na\nb\nc\n");
    // The four settings are named objects so that they last until the test ends. An unnamed one
    // would be destroyed at the end of its own statement, before the tool runs.
    const ScopedEnvironment id("SLURM_ARRAY_TASK_ID", array.id);
    const ScopedEnvironment first("SLURM_ARRAY_TASK_MIN", array.first);
    const ScopedEnvironment count("SLURM_ARRAY_TASK_COUNT", array.count);
    const ScopedEnvironment step("SLURM_ARRAY_TASK_STEP", array.step);
    const ToolResult shard = runTool({"study", "cases.csv", "--out", "out", "--shard", "slurm"});
    // The ending tells the two uses of the field apart: a table's name means success, and other
    // text is the message of a refusal with status 2.
    if (array.part.ends_with(".csv")) {
        EXPECT_EQ(shard.exitCode, 0) << shard.err;
        EXPECT_TRUE(fs::exists(work() / "out" / "parts" / array.part)) << shard.out;
    } else {
        EXPECT_EQ(shard.exitCode, 2);
        EXPECT_PRED_FORMAT2(Contains, shard.err, array.part);
    }
}

// The refused tasks fail in different ways: 9 lies 5 past the first index of an array of 3, 4 lies
// 3 past the first index and so falls between steps of 2, and "x" isn't a number at all.
INSTANTIATE_TEST_SUITE_P(Arrays, StudyOnSlurm,
                         ::testing::Values(SlurmArray{"0", "0", "2", "1-of-2.csv"}, SlurmArray{"5", "4", "3", "2-of-3.csv"},
                                           SlurmArray{"7", "7", "1", "1-of-1.csv"},
                                           SlurmArray{"9", "4", "3", "the Slurm array task 9 does not lie among the 3 tasks from 4"},
                                           SlurmArray{"x", "0", "1", "SLURM_ARRAY_TASK_ID is 'x', not a whole number"},
                                           SlurmArray{"5", "1", "8", "3-of-8.csv", "2"},
                                           SlurmArray{"4", "1", "8", "the Slurm array task 4 does not lie among the 8 tasks from 1 by 2", "2"}),
                         [](const auto& info) {
                             // The name is put together from the numbers since the part table's
                             // name and the messages hold characters that a test's name can't. The
                             // arrays differ in at least one of the four, which keeps the names
                             // distinct.
                             return "Task" + info.param.id + "From" + info.param.first + "Of" + info.param.count + "By" +
                                    info.param.step;
                         });

TEST_F(Study, HelpDocumentsTheCommandsAndTheStatusOfFailedCases) {
    const ToolResult help = runTool({"study", "--help"});
    EXPECT_EQ(help.exitCode, 0);
    // The last piece starts with a line break and two spaces, so it matches the entry in the list
    // of statuses and not an 8 elsewhere in the text.
    for (const char* part : {"type274-run study CASES.csv --out DIR", "--sweep NAME=FROM:TO:STEP", "--merge DIR",
                             "--jobs N", "--library FILE", "--keep-outputs", "--case-reports", "--force", "--shard K/N",
                             "--shard slurm", "\n  8  some cases failed"}) {
        EXPECT_PRED_FORMAT2(Contains, help.out, part);
    }
    // An output folder alone doesn't say what to run, so the command is refused.
    const ToolResult wrong = runTool({"study", "--out", "x"});
    EXPECT_EQ(wrong.exitCode, 2);
    EXPECT_PRED_FORMAT2(Contains, wrong.err, "a study needs a cases file or --sweep");
}

}  // namespace
