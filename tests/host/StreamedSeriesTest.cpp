// type274-run reads its series as the steps run: a bad row after good ones still stops the run
// with its line and column, and leaves none of the run's products behind; a long run's outputs
// reach their file whole.
#include "ToolRun.h"

namespace {

constexpr char header[] = "time,load,entering_temperature\n";
// Enough rows that every product has written to its pending file before the bad row.
constexpr int goodRows = 60000;
// Enough rows for outputs of some 30 MB, which the system is asked to write to disk piece by
// piece while the run goes on.
constexpr int longRunRows = 400000;

std::string goodSeries(int rows = goodRows) {
    std::string text = header;
    for (int row = 1; row <= rows; ++row) text += std::to_string(row) + (row % 2 == 0 ? ",-3000,25\n" : ",3000,10\n");
    return text;
}

// The outputs of a long series, written to their pending file block after block, are in the
// file whole and in order: the same lines as the run's outputs to standard output.
TEST_F(ToolTest, ALongSeriesOutputsFileHoldsWhatStandardOutputGets) {
    writeFile("series.csv", goodSeries(longRunRows));
    ASSERT_EQ(runTool({"--input", "series.csv", "--output", "out.csv"}).exitCode, 0);
    const ToolResult streamed = runTool({"--input", "series.csv", "--output", "-"});
    ASSERT_EQ(streamed.exitCode, 0);
    const std::vector<std::string> written = fileLines("out.csv");
    EXPECT_EQ(written.size(), static_cast<std::size_t>(longRunRows) + 1);
    EXPECT_EQ(written, splitLines(streamed.out));
}

struct BadRowCase {
    const char* name;
    std::string row;
    std::string message;  // after "series.csv, line N"
};

void PrintTo(const BadRowCase& bad, std::ostream* out) { *out << bad.name; }

class StreamedSeries : public ToolTest, public ::testing::WithParamInterface<BadRowCase> {};

TEST_P(StreamedSeries, ABadRowAfterGoodOnesStopsTheRunAndLeavesNoProducts) {
    const BadRowCase& bad = GetParam();
    writeFile("series.csv", goodSeries() + bad.row + "\n" + std::to_string(goodRows + 2) + ",3000,10\n");
    const ToolResult run = runTool({"--input", "series.csv", "--output", "out.csv", "--report", "report.html",
                                    "--monthly", "months.csv", "--listing", "listing.txt"});
    EXPECT_EQ(run.exitCode, 3);
    EXPECT_EQ(run.err, "type274-run: series.csv, line " + std::to_string(goodRows + 2) + bad.message + "\n");
    EXPECT_EQ(run.out, "");
    // The library's own files tell of the steps it ran; no product and no pending file is left.
    EXPECT_EQ(workFiles(), (std::vector<std::string>{"listing.txt", "log", "series.csv"}));
}

INSTANTIATE_TEST_SUITE_P(
    BadRows, StreamedSeries,
    ::testing::Values(
        BadRowCase{"TimeGoesBack", "5,3000,10",
                   ", column 1 (time): time 5 does not follow time " + std::to_string(goodRows) + " of line " +
                       std::to_string(goodRows + 1) + "; times must increase"},
        BadRowCase{"NotANumber", std::to_string(goodRows + 1) + ",3000,cold",
                   ", column 3 (entering_temperature): 'cold' is not a finite number"},
        BadRowCase{"ShortRow", std::to_string(goodRows + 1) + ",3000",
                   ", column 3 (entering_temperature) is missing: the row has 2 fields, the header names 3"},
        BadRowCase{"TooLong", std::to_string(goodRows + 1) + ",3000,10" + std::string(std::size_t{4} << 20, ' '),
                   ": the line is longer than 4194304 bytes, the longest line this tool reads"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
