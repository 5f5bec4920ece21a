// Where type274-run's products go: streams written as they are, links followed, pending files
// of their own that no other run or planted name can reach, and nothing renamed into place
// before the whole run has succeeded.
#include <array>
#include <fstream>
#include <thread>

#include "ToolRun.h"

#if !defined(_WIN32)
#include <sys/stat.h>

#include "FileSizeLimit.h"
#endif

namespace fs = std::filesystem;
namespace {

constexpr char header[] = "time,load,entering_temperature\n";
// Has no newline at its end, because it is compared with a line already split off and with the
// start of what a FIFO's reader received.
constexpr char outputsHeader[] =
    "time,load,entering_temperature,part_load_ratio,leaving_temperature,capacity_to_power,power";

// Times count up from 1; odd rows heat (3000 at 10) and even rows cool (-3000 at 25). series(2) is
// the header, "1,3000,10" and "2,-3000,25", so its outputs have the three lines expected below.
std::string series(int rows) {
    std::string text = header;
    for (int row = 1; row <= rows; ++row) text += std::to_string(row) + (row % 2 == 0 ? ",-3000,25\n" : ",3000,10\n");
    return text;
}

using OutputDestinations = ToolTest;

TEST_F(OutputDestinations, AnOutputNamingAFolderIsRefusedBeforeTheRun) {
    writeFile("series.csv", series(2));
    fs::create_directory(work() / "folder");
    for (const char* option : {"--output", "--report", "--monthly"}) {
        const ToolResult run = runTool({"--input", "series.csv", option, "folder"});
        EXPECT_EQ(run.exitCode, 5) << option << "\n" << run.err;
        EXPECT_PRED_FORMAT2(Contains, run.err, "'folder': it is a directory");
        EXPECT_TRUE(fs::is_directory(work() / "folder")) << option;
        EXPECT_TRUE(fs::is_empty(work() / "folder")) << option;
        // A run that gets going leaves a log, as the lists in the tests below show, so this exact
        // list proves that the refusal came first.
        EXPECT_EQ(workFiles(), (std::vector<std::string>{"folder", "series.csv"})) << option << ": the run started";
    }
}

TEST_F(OutputDestinations, ANameOf250BytesIsWritten) {
    writeFile("series.csv", series(2));
    // 246 letters and the four bytes of ".csv" make 250, five short of the 255 that common file
    // systems allow. A pending name that added ".partial", eight bytes, would not fit.
    const std::string name = std::string(246, 'o') + ".csv";
    const ToolResult run = runTool({"--input", "series.csv", "--output", name});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(fileLines(name).size(), 3u);
    EXPECT_TRUE(pendingFiles(work()).empty());
}

#if !defined(_WIN32)

TEST_F(OutputDestinations, AReportOnAFullDiskLeavesNothingBehind) {
    constexpr rlim_t room = 32 * 1024;  // the outputs, the listing and the log fit; the report does not
    writeFile("series.csv", series(3));
    ToolResult run;
    {
        const FileSizeLimit full(room);
        run = runTool({"--input", "series.csv", "--output", "out.csv", "--monthly", "months.csv", "--report",
                       "report.html"});
    }
    EXPECT_EQ(run.exitCode, 5) << run.err;
    // "File too large" is the system's text for EFBIG, the error of a write past the process's
    // file size limit; a disk that is really full gives ENOSPC instead.
    EXPECT_PRED_FORMAT2(Contains, run.err, "type274-run: cannot write the report 'report.html': File too large");
    EXPECT_EQ(run.out, "") << "no summary for a run that failed";
    // out.csv and months.csv fitted within the limit, yet they must be missing too: the failure of
    // one product takes back the others.
    EXPECT_EQ(workFiles(), (std::vector<std::string>{"log", "series.csv"}));
}

TEST_F(OutputDestinations, ASummaryThatCannotBeWrittenLeavesNoProductBehind) {
    if (!mayMakeDevices()) GTEST_SKIP() << "makes a device that refuses every write, which takes root";
    writeFile("series.csv", series(3));
    const fs::path full = work() / "full";
    makeDevice(full, Device::full);
    // The summary goes to the full device while the products name ordinary files. They could be
    // written, and still they must not appear.
    const ToolResult run = runToolWithOutputTo(
        {"--input", "series.csv", "--output", "out.csv", "--monthly", "months.csv", "--report", "report.html"}, full);
    EXPECT_EQ(run.exitCode, 5);
    EXPECT_PRED_FORMAT2(Contains, run.err, "type274-run: cannot write the summary: No space left on device");
    EXPECT_EQ(workFiles(), (std::vector<std::string>{"full", "log", "series.csv"}));
}

TEST_F(OutputDestinations, ADeviceIsWrittenAsItIsAndStaysADevice) {
    if (!mayMakeDevices()) GTEST_SKIP() << "makes a device, which takes root";
    writeFile("series.csv", series(3));
    const fs::path null = work() / "null";
    makeDevice(null, Device::null);
    struct stat made {};
    ASSERT_EQ(stat(null.c_str(), &made), 0);
    // One device for every product: a stream spoils nothing of another's.
    const ToolResult run =
        runTool({"--input", "series.csv", "--output", "null", "--report", "null", "--monthly", "null"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    struct stat status {};
    ASSERT_EQ(stat(null.c_str(), &status), 0);
    EXPECT_TRUE(S_ISCHR(status.st_mode));
    // The device number tells which device a node stands for, so a node replaced by one for
    // another device is caught too.
    EXPECT_EQ(status.st_rdev, made.st_rdev);
    EXPECT_EQ(workFiles(), (std::vector<std::string>{"log", "null", "series.csv"}));
}

// Reads a FIFO to its end in the background, as the reader of a product would.
class FifoReader {
public:
    // Reading needs a thread of its own, because opening a FIFO to read waits until a writer opens
    // it. The lambda holds this, so the object has to stay where it was made until the thread
    // ends.
    explicit FifoReader(const fs::path& fifo)
        : reading_([this, fifo] {
              std::ifstream in(fifo, std::ios::binary);
              text_.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
          }) {}
    // Joining waits for the end of the file and makes text_ ready to read without a lock. Call it
    // exactly once: a second join throws, and destroying the object with its thread unjoined ends
    // the program.
    std::string text() {
        reading_.join();
        return text_;
    }

private:
    // Declared before reading_, since members are made in this order and the thread may write the
    // text as soon as it starts.
    std::string text_;
    std::thread reading_;
};

struct FifoCase {
    const char* option;
    std::string firstLine;
};

void PrintTo(const FifoCase& fifo, std::ostream* out) { *out << fifo.option; }

class OutputDestinationFifo : public ToolTest, public ::testing::WithParamInterface<FifoCase> {};

TEST_P(OutputDestinationFifo, IsWrittenForItsReaderAndStaysAFifo) {
    const FifoCase& fifo = GetParam();
    writeFile("series.csv", series(3));
    const fs::path product = work() / "product.fifo";
    ASSERT_EQ(mkfifo(product.c_str(), 0600), 0);
    // Opening a FIFO to write waits for a reader, so the reader has to be under way before
    // runTool, which returns only when the tool has ended.
    FifoReader reader(product);
    const ToolResult run = runTool({"--input", "series.csv", fifo.option, "product.fifo"});
    // Taken before the ASSERT below, which may leave the test and would then destroy a thread not
    // yet joined.
    const std::string received = reader.text();
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_PRED_FORMAT2(BeginsWith, received, fifo.firstLine);
    EXPECT_TRUE(fs::is_fifo(product));
    EXPECT_TRUE(pendingFiles(work()).empty());
}

// Test names may hold only letters, digits and underscores, so the two dashes are cut: "--report"
// names its test "report".
INSTANTIATE_TEST_SUITE_P(Products, OutputDestinationFifo,
                         ::testing::Values(FifoCase{"--output", outputsHeader}, FifoCase{"--report", "<!DOCTYPE html>"},
                                           FifoCase{"--monthly", "year,month,"}),
                         [](const auto& info) { return std::string(info.param.option + 2); });

TEST_F(OutputDestinations, ALinkIsFollowedAndStays) {
    writeFile("series.csv", series(2));
    writeFile("kept/existing.csv", "an earlier output\n");
    fs::create_directory(work() / "new");
    // A link's relative target starts from the folder that holds the link, here work(). The first
    // target has older content to be replaced; the second is only a name, which the run has to
    // turn into a file.
    fs::create_symlink("kept/existing.csv", work() / "existing.lnk");
    fs::create_symlink("new/made.csv", work() / "dangling.lnk");
    for (const char* link : {"existing.lnk", "dangling.lnk"}) {
        const ToolResult run = runTool({"--input", "series.csv", "--output", link});
        ASSERT_EQ(run.exitCode, 0) << link << "\n" << run.err;
        EXPECT_TRUE(fs::is_symlink(work() / link)) << link;
        const std::vector<std::string> outputs = fileLines(link);
        ASSERT_EQ(outputs.size(), 3u) << link;
        EXPECT_EQ(outputs[0], outputsHeader);
    }
    EXPECT_EQ(fs::read_symlink(work() / "existing.lnk"), "kept/existing.csv");
    EXPECT_EQ(fs::read_symlink(work() / "dangling.lnk"), "new/made.csv");
    EXPECT_EQ(fileLines("kept/existing.csv").size(), 3u);
    EXPECT_EQ(fileLines("new/made.csv").size(), 3u);
    // A pending file may be made beside the link or beside its target, so the folders of both are
    // searched.
    for (const fs::path& folder : {work(), work() / "kept", work() / "new"}) {
        EXPECT_TRUE(pendingFiles(folder).empty()) << folder;
    }
}

TEST_F(OutputDestinations, ALinkToTheInputIsTheInput) {
    writeFile("series.csv", series(2));
    fs::create_symlink("series.csv", work() / "series.lnk");
    const ToolResult run = runTool({"--input", "series.csv", "--output", "series.lnk"});
    // One file named twice gives 2, unlike the 5 of a path that cannot be written. The names
    // differ, so the check has to compare what they lead to.
    EXPECT_EQ(run.exitCode, 2) << run.err;
    EXPECT_PRED_FORMAT2(Contains, run.err, "the output file 'series.lnk' and the series file 'series.csv' are the same file");
    EXPECT_EQ(readText(work() / "series.csv"), series(2));
}

TEST_F(OutputDestinations, APlantedLinkAtTheOldPendingNameReachesNothing) {
    writeFile("series.csv", series(2));
    writeFile("victim.txt", "not the tool's to write\n");
    // A pending name made by adding ".partial" to the output's would land on this link, and
    // writing through it would change victim.txt. The link is not the run's to clear away either.
    fs::create_symlink("victim.txt", work() / "out.csv.partial");
    const ToolResult run = runTool({"--input", "series.csv", "--output", "out.csv"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(readText(work() / "victim.txt"), "not the tool's to write\n");
    EXPECT_TRUE(fs::is_symlink(work() / "out.csv.partial"));
    EXPECT_EQ(fileLines("out.csv").size(), 3u);
}

TEST_F(OutputDestinations, TwoRunsWritingOneOutputLeaveOneWholeRunsOutputs) {
    // Different series, so that a file mixed of both shows; each run is held at its listing,
    // a FIFO, until both have made their pending files.
    const std::array<int, 2> rows{60000, 30000};
    std::array<std::string, 2> expected;
    const auto folder = [](std::size_t run) { return "run" + std::to_string(run); };
    for (std::size_t run = 0; run < rows.size(); ++run) {
        writeFile(fs::path(folder(run)) / "series.csv", series(rows[run]));
        const ToolResult alone = runTool({"--workdir", folder(run), "--input", "series.csv", "--output", "alone.csv"});
        ASSERT_EQ(alone.exitCode, 0) << alone.err;
        expected[run] = readText(work() / folder(run) / "alone.csv");
        ASSERT_EQ(mkfifo((work() / folder(run) / "listing.fifo").c_str(), 0600), 0);
    }
    // Each run has a folder of its own for its series and listing, and "../shared.csv" leads both
    // to the same file in work().
    const auto start = [&](std::size_t run) {
        return startTool({"--workdir", folder(run), "--input", "series.csv", "--output", "../shared.csv", "--listing",
                          "listing.fifo"});
    };
    BackgroundRun first = start(0);
    BackgroundRun second = start(1);
    ASSERT_TRUE(first.started() && second.started());
    // Neither FIFO has a reader yet, so neither run can finish. Starting the readers before both
    // pending files are seen would let the first run end before the second had begun.
    ASSERT_TRUE(eventually([&] { return pendingFiles(work()).size() == rows.size(); }));
    FifoReader firstListing(work() / folder(0) / "listing.fifo");
    FifoReader secondListing(work() / folder(1) / "listing.fifo");
    for (BackgroundRun* run : {&first, &second}) {
        const ToolResult ended = run->finish();
        EXPECT_EQ(ended.exitCode, 0) << ended.err;
    }
    EXPECT_PRED_FORMAT2(BeginsWith, firstListing.text(), "            ZODIRA");
    EXPECT_PRED_FORMAT2(BeginsWith, secondListing.text(), "            ZODIRA");
    const std::string shared = readText(work() / "shared.csv");
    // Whichever run renames last wins, so either output is right, but it has to be whole: 60001 or
    // 30001 lines with the header.
    EXPECT_TRUE(shared == expected[0] || shared == expected[1])
        << "the output, of " << splitLines(shared).size() << " lines, is neither run's";
    EXPECT_TRUE(pendingFiles(work()).empty());
}

#endif

#if defined(_WIN32)
// Windows takes NUL as the null device in whatever folder it is named, so no file of that name
// joins the work files.
TEST_F(OutputDestinations, TheNullDeviceDiscardsTheProducts) {
    writeFile("series.csv", series(3));
    const ToolResult run =
        runTool({"--input", "series.csv", "--output", "NUL", "--report", "NUL", "--monthly", "NUL"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(workFiles(), (std::vector<std::string>{"log", "series.csv"}));
}
#endif

}  // namespace
