// type274-run where runs go wrong: two runs in one directory, two names for one file, writes
// the system refuses, signals, very long inputs, a library that fails, a log that cannot be
// created.
#include <algorithm>
#include <csignal>
#include <fstream>

#include "ToolRun.h"

#if !defined(_WIN32)
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>

#include "FileSizeLimit.h"
#endif

namespace fs = std::filesystem;
namespace {

// Ends in its own newline, so rows can be appended directly. As an array it also holds the
// terminating zero: sizeof header is 32, the 31 bytes of the line plus one, which is why the raw
// write to a pipe further down sends sizeof header - 1.
constexpr char header[] = "time,load,entering_temperature\n";

// `rows` hourly rows alternating between heating and cooling.
std::string series(int rows) {
    std::string text = header;
    for (int row = 1; row <= rows; ++row) text += std::to_string(row) + (row % 2 == 0 ? ",-3000,25\n" : ",3000,10\n");
    return text;
}

// Reads the bytes as they are, with no translation of line ends. A file that cannot be opened
// gives an empty string rather than an error, so a test can poll for a file that does not exist
// yet.
std::string fileText(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

bool isNativeOnly() {
#if defined(_WIN32)
    return false;
#else
    return true;
#endif
}

using HostFaults = ToolTest;

// The first run is held in the middle by leaving its output pipe unread, so the directory is
// surely in use when the second starts. The second names an output and a listing of its own, which
// leaves the log as the one file the two would share and the reason for the refusal.
TEST_F(HostFaults, SecondRunInTheSameDirectoryIsRefusedAndTouchesNothingOfTheFirst) {
    constexpr int rows = 30000;  // outputs far beyond what a pipe and the tool's own buffer hold
    writeFile("series.csv", series(rows));
    BackgroundRun first = startTool({"--input", "series.csv", "--output", "-", "--listing", "first.lst"});
    ASSERT_TRUE(first.started());
    // The first run has written its log's and its listing's headers and waits for its outputs
    // to be read.
    ASSERT_TRUE(eventually([&] {
        // Both markers have to be there before the snapshots below are taken: a header that
        // arrived after them would look like a change made by the second run. Until the files
        // exist, fileText answers with an empty string and the polling goes on.
        return fileText(work() / "log").find("Simulation log for") != std::string::npos &&
               fileText(work() / "first.lst").find("Listing file for") != std::string::npos;
    }));
    const std::string firstLog = fileText(work() / "log");
    const std::string firstListing = fileText(work() / "first.lst");
    const std::vector<std::string> firstFiles = workFiles();

    const ToolResult second = runTool({"--input", "series.csv", "--output", "second.csv", "--listing", "second.lst"});
    EXPECT_EQ(second.exitCode, 5) << second.err;
    EXPECT_PRED_FORMAT2(Contains, second.err, "type274-run: another run is using the log file '");
    EXPECT_PRED_FORMAT2(Contains, second.err, "wait for it to end, or give this run its own --workdir");
    EXPECT_EQ(second.out, "");
    EXPECT_EQ(workFiles(), firstFiles);
    EXPECT_EQ(fileText(work() / "log"), firstLog);
    EXPECT_EQ(fileText(work() / "first.lst"), firstListing);

    const ToolResult firstEnd = first.finish();
    EXPECT_EQ(firstEnd.exitCode, 0) << firstEnd.err;
    EXPECT_EQ(splitLines(firstEnd.out).size(), static_cast<std::size_t>(rows) + 1);
    const std::vector<std::string> log = fileLines("log");
    // Guards the index below: size() is unsigned, so subtracting 4 from a shorter log would wrap
    // round to a huge index.
    ASSERT_GE(log.size(), 5u);
    EXPECT_EQ(log[log.size() - 4], "*** End of the simulation");
    EXPECT_FALSE(fs::exists(work() / "log.lock"));
}

struct SharedFileCase {
    const char* name;
    std::vector<std::string> arguments;
    std::string message;
};

// GoogleTest finds this by argument-dependent lookup and shows the case by its name in its
// messages; without it the struct would be printed as raw bytes.
void PrintTo(const SharedFileCase& shared, std::ostream* out) { *out << shared.name; }

class HostRefusesSharedFiles : public ToolTest, public ::testing::WithParamInterface<SharedFileCase> {};

TEST_P(HostRefusesSharedFiles, BeforeAnythingIsWritten) {
    const SharedFileCase& shared = GetParam();
    const std::string content = series(2);
    writeFile("series.csv", content);
    fs::create_directory(work() / "sub");
    // One file under two unrelated names: comparing the paths as text, even after normalising
    // them, could not tell that linked.csv is the input.
    fs::create_hard_link(work() / "series.csv", work() / "linked.csv");
    const std::vector<std::string> before = workFiles();

    const ToolResult run = runTool(shared.arguments);
    EXPECT_EQ(run.exitCode, 2) << run.err;
    EXPECT_PRED_FORMAT2(Contains, run.err, "type274-run: " + shared.message +
                                               " are the same file; each file of a run must be a file of its own");
    EXPECT_EQ(run.out, "");
    // The content is compared as well as the names, because a run that opened series.csv for
    // writing would empty it without changing the list of files.
    EXPECT_EQ(fileText(work() / "series.csv"), content);
    EXPECT_EQ(workFiles(), before);
}

// The cases go from equal names to names that have to be resolved. With sub as the working
// directory, ../sub/log is that directory's own log; sub/new.csv and ./sub//new.csv name one file
// that does not exist yet, so there is nothing on disk to compare.
INSTANTIATE_TEST_SUITE_P(
    NamesOfOneFile, HostRefusesSharedFiles,
    ::testing::Values(
        SharedFileCase{"ListingIsTheInput",
                       {"--input", "series.csv", "--listing", "series.csv"},
                       "the listing file 'series.csv' and the series file 'series.csv'"},
        SharedFileCase{"OutputIsTheInputSpelledOtherwise",
                       {"--input", "series.csv", "--output", "./sub/../series.csv"},
                       "the output file './sub/../series.csv' and the series file 'series.csv'"},
        SharedFileCase{"OutputIsAHardLinkToTheInput",
                       {"--input", "series.csv", "--output", "linked.csv"},
                       "the output file 'linked.csv' and the series file 'series.csv'"},
        SharedFileCase{"OutputIsTheLog", {"--output", "log"}, "the library's log file 'log' and the output file 'log'"},
        SharedFileCase{"ListingIsTheLogThroughTheWorkdir",
                       {"--workdir", "sub", "--listing", "../sub/log"},
                       "the library's log file 'log' and the listing file '../sub/log'"},
        SharedFileCase{"ListingIsTheOutputNotYetWritten",
                       {"--output", "sub/new.csv", "--listing", "./sub//new.csv"},
                       "the listing file './sub//new.csv' and the output file 'sub/new.csv'"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(HostFaults, AFileThatIsStandardOutputIsRefusedBeforeTheRun) {
    writeFile("series.csv", series(2));
    const std::vector<std::pair<std::vector<std::string>, std::string>> cases{
        {{"--output", "-", "--listing", "shared.csv"}, "the listing file 'shared.csv'"},
        {{"--output", "shared.csv"}, "the output file 'shared.csv'"},
        {{"--monthly", "./shared.csv"}, "the monthly table file './shared.csv'"},
    };
    for (const auto& [arguments, named] : cases) {
        std::vector<std::string> run{"--input", "series.csv"};
        run.insert(run.end(), arguments.begin(), arguments.end());
        const ToolResult refused = runToolWithOutputTo(run, work() / "shared.csv");
        EXPECT_EQ(refused.exitCode, 2) << named << "\n" << refused.err;
        EXPECT_PRED_FORMAT2(Contains, refused.err,
                            "type274-run: " + named +
                                " and standard output are the same file; each file of a run must be a file of its own");
        // shared.csv is in the list because standard output was sent to it. Nothing besides it and
        // the input may appear, not even a log, which shows that the refusal comes before the run.
        EXPECT_EQ(workFiles(), (std::vector<std::string>{"series.csv", "shared.csv"})) << named;
    }
}

TEST_F(HostFaults, FailedWritesOfTheOutputsAndTheSummaryAreErrors) {
    if (!mayMakeDevices()) GTEST_SKIP() << "makes a device that refuses every write, which takes root";
    writeFile("series.csv", series(3));
    const fs::path full = work() / "full";
    makeDevice(full, Device::full);
    const ToolResult outputs = runToolWithOutputTo({"--input", "series.csv", "--output", "-"}, full);
    EXPECT_EQ(outputs.exitCode, 5);
    EXPECT_PRED_FORMAT2(Contains, outputs.err,
                        "type274-run: cannot write the outputs to standard output: No space left on device");

    // Now the rows go to out.csv, which can be written, and what is left for standard output is
    // the summary: the same full device leads to the other message.
    const ToolResult summary = runToolWithOutputTo({"--input", "series.csv", "--output", "out.csv"}, full);
    EXPECT_EQ(summary.exitCode, 5);
    EXPECT_PRED_FORMAT2(Contains, summary.err, "type274-run: cannot write the summary: No space left on device");
}

#if !defined(_WIN32)
class HostInterrupted : public ToolTest, public ::testing::WithParamInterface<int> {};

TEST_P(HostInterrupted, RemovesItsUnfinishedOutputsAndExitsWith128PlusTheSignal) {
    const int signal = GetParam();
    writeFile("series.csv", series(3));
    // Opening the listing, a FIFO nobody reads, holds the run after its output file is created.
    ASSERT_EQ(mkfifo((work() / "listing.fifo").c_str(), 0600), 0);
    BackgroundRun run = startTool({"--input", "series.csv", "--output", "out.csv", "--listing", "listing.fifo"});
    ASSERT_TRUE(run.started());
    // A pending file shows that the output was begun. A signal sent earlier could arrive before
    // there is anything to remove, and the test would then prove nothing.
    ASSERT_TRUE(eventually([&] { return !pendingFiles(work()).empty(); }));
    run.signal(signal);
    const ToolResult ended = run.finish();

    // The shell's convention for a process ended by a signal: 129 for SIGHUP, 130 for SIGINT, 143
    // for SIGTERM.
    EXPECT_EQ(ended.exitCode, 128 + signal);
    EXPECT_PRED_FORMAT2(Contains, ended.err, "type274-run: interrupted; the unfinished outputs were removed");
    EXPECT_EQ(workFiles(), (std::vector<std::string>{"listing.fifo", "series.csv"}));
}

INSTANTIATE_TEST_SUITE_P(Signals, HostInterrupted, ::testing::Values(SIGINT, SIGTERM, SIGHUP),
                         [](const auto& info) { return std::string(sigabbrev_np(info.param)); });

TEST_F(HostFaults, ControlCharactersInFileNamesReachTheSummaryEscaped) {
    // The names hold an escape sequence that colours a terminal's text, a line feed and a carriage
    // return. POSIX file names may contain all three, but printed raw they would restyle, split or
    // overwrite lines of the summary.
    writeFile("in\x1b[31m.csv", series(2));
    const ToolResult run = runTool({"--input", "in\x1b[31m.csv", "--output", "out\nput.csv", "--monthly", "m\r.csv"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    // The line feed is left out of this search, as the summary has line ends of its own. The loop
    // below looks for it instead, by the line beginning with put.csv that a raw one would produce.
    EXPECT_EQ(run.out.find_first_of("\x1b\r"), std::string::npos) << run.out;
    const auto summary = summaryOf(run.out);
    EXPECT_EQ(summary.at("Series"), "in\\x1b[31m.csv");
    EXPECT_PRED_FORMAT2(Contains, summary.at("Outputs"), "/out\\x0aput.csv");
    EXPECT_PRED_FORMAT2(Contains, summary.at("Monthly table"), "/m\\x0d.csv");
    for (const std::string& line : splitLines(run.out)) EXPECT_FALSE(line.starts_with("put.csv")) << line;
    EXPECT_EQ(fileLines("out\nput.csv").size(), 3u);
}

// A folder below a test's working directory whose full name is longer than the system takes
// in one call, made, read and removed one folder at a time.
class DeepFolder {
public:
    // Each turn adds a separator and NAME_MAX letters to the path. On Linux, with 255 and a
    // PATH_MAX of 4096, a starting path of 30 characters grows by 256 a turn and passes the limit
    // after 16 turns, at 4126. folders_[0] is `under` and folders_.back() the deepest folder; the
    // descriptors stay open until the destructor runs.
    DeepFolder(const fs::path& under, std::size_t longerThan) : path_(under) {
        folders_.push_back(open(under.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
        while (path_.native().size() <= longerThan) {
            // Made relative to the descriptor of the folder above, so the system is handed one
            // short name; a call with the full path would fail once that path passes the limit.
            EXPECT_EQ(mkdirat(folders_.back(), part_.c_str(), 0700), 0);
            folders_.push_back(openat(folders_.back(), part_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
            path_ /= part_;
        }
    }
    DeepFolder(const DeepFolder&) = delete;
    DeepFolder& operator=(const DeepFolder&) = delete;
    ~DeepFolder() {
        for (const std::string& name : files()) unlinkat(folders_.back(), name.c_str(), 0);
        // From the deepest up, since a folder has to go before the one that holds it. Level 0 is
        // the caller's own directory: it is closed below but not removed.
        for (std::size_t level = folders_.size() - 1; level > 0; --level) {
            close(folders_[level]);
            unlinkat(folders_[level - 1], part_.c_str(), AT_REMOVEDIR);
        }
        close(folders_.front());
    }

    const fs::path& path() const { return path_; }
    std::vector<std::string> files() const {
        std::vector<std::string> names;
        DIR* folder = fdopendir(dup(folders_.back()));
        while (const dirent* entry = folder != nullptr ? readdir(folder) : nullptr) {
            const std::string name = entry->d_name;
            if (name != "." && name != "..") names.push_back(name);
        }
        if (folder != nullptr) closedir(folder);
        std::sort(names.begin(), names.end());
        return names;
    }
    std::string read(const std::string& name) const {
        // A file that cannot be opened gives an empty text: the descriptor is negative, and both
        // the loop and the close are skipped. A read error ends the loop just as the end of the
        // file does.
        const int file = openat(folders_.back(), name.c_str(), O_RDONLY | O_CLOEXEC);
        std::string text;
        char block[4096];
        ssize_t got = 0;
        while (file >= 0 && (got = ::read(file, block, sizeof block)) > 0) text.append(block, static_cast<std::size_t>(got));
        if (file >= 0) close(file);
        return text;
    }

private:
    const std::string part_ = std::string(NAME_MAX, 'd');
    fs::path path_;
    std::vector<int> folders_;
};

TEST_F(HostFaults, AWorkingDirectoryLongerThanTheSystemsPathLimitServesARun) {
    const DeepFolder deep(work(), PATH_MAX);
    // The files are given by short relative names, to be created in the deep folder, and the
    // series comes through standard input, so no argument carries the long path.
    const ToolResult run = runToolIn(
        deep.path(), {"--input", "-", "--output", "out.csv", "--report", "report.html", "--listing", "listing.txt"},
        capturedOutput(), series(3));
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const auto summary = summaryOf(readText(capturedOutput()));
    EXPECT_EQ(summary.at("Notices"), "0");
    EXPECT_EQ(summary.at("Log"), (deep.path() / "log").string());
    EXPECT_EQ(deep.files(), (std::vector<std::string>{"listing.txt", "log", "out.csv", "report.html"}));
    EXPECT_EQ(splitLines(deep.read("out.csv")).size(), 4u);
    EXPECT_PRED_FORMAT2(Contains, deep.read("report.html"), "Simulation log for");
}

TEST_F(HostFaults, AListingThatRefusesLinesIsAFailedRunAndTheLibraryGoesOn) {
    if (!mayMakeDevices()) GTEST_SKIP() << "makes a device that refuses every write, which takes root";
    writeFile("series.csv", series(3));
    makeDevice(work() / "full", Device::full);
    const ToolResult run = runTool({"--input", "series.csv", "--output", "out.csv", "--listing", "full"});
    EXPECT_EQ(run.exitCode, 5);
    EXPECT_EQ(run.err, "type274-run: cannot write the listing file 'full': No space left on device; it lacks lines "
                       "the library wrote\n");
    EXPECT_EQ(run.out, "") << "no summary for a run that failed";
    // out.csv is not among them: the failed run does not keep its outputs. The log stays, and its
    // last line, checked below, shows that the library went on to its closing summary after the
    // listing had refused lines.
    EXPECT_EQ(workFiles(), (std::vector<std::string>{"full", "log", "series.csv"}));
    const std::vector<std::string> log = fileLines("log");
    ASSERT_FALSE(log.empty());
    EXPECT_EQ(log.back(), "    Total Fatal Errors    :         0");
}

struct FullLogCase {
    const char* name;
    // The largest size a file may reach, in bytes. With 300 the 360-byte header does not fit; with
    // 400 it does, but leaves 40 bytes, too few for the 141 of the closing summary.
    rlim_t room;
    std::string reason;
};

void PrintTo(const FullLogCase& full, std::ostream* out) { *out << full.name; }

class HostLogOnAFullDisk : public ToolTest, public ::testing::WithParamInterface<FullLogCase> {};

// The log is the largest of the run's files that are not streams: a limit on the size of a
// file fills the disk for it alone.
TEST_P(HostLogOnAFullDisk, IsAFailedRunNamingTheLog) {
    if (!mayMakeDevices()) GTEST_SKIP() << "makes a device to discard the summary and the listing, which takes root";
    const FullLogCase& full = GetParam();
    writeFile("series.csv", series(1));
    // A device has no size to limit, so the summary and the listing are taken in full and the
    // log's failure is the one reported.
    makeDevice(work() / "null", Device::null);
    ToolResult run;
    {
        // Lives for this block alone, so that it covers the run and not the checks after it; `run`
        // is declared outside to outlast it.
        const FileSizeLimit limit(full.room);
        run = runToolWithOutputTo({"--input", "series.csv", "--output", "out.csv", "--listing", "null"}, work() / "null");
    }
    EXPECT_EQ(run.exitCode, 5);
    EXPECT_EQ(run.err, "type274-run: cannot write the library's log file 'log': " + full.reason + "\n");
    EXPECT_EQ(workFiles(), (std::vector<std::string>{"log", "null", "series.csv"}));
}

// The header takes 360 bytes and the closing summary 141: the header that does not fit is taken
// back, and the summary after it fits.
INSTANTIATE_TEST_SUITE_P(Shortfalls, HostLogOnAFullDisk,
                         ::testing::Values(FullLogCase{"Header", 300, "it lacks the library's header"},
                                           FullLogCase{"ClosingSummary", 400, "it lacks the library's closing summary"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(HostFaults, AReaderThatStopsEndsTheRunAsASignalDoesWithoutAMessage) {
    writeFile("series.csv", series(30000));  // far more outputs than the pipe holds
    BackgroundRun run =
        startTool({"--input", "series.csv", "--output", "-", "--report", "report.html", "--monthly", "months.csv"});
    ASSERT_TRUE(run.started());
    // Reads 32 bytes, the header line and the first byte of a row, and then no more. The pipe
    // cannot take the rest, so the tool is still writing when its reader goes away: with SIGPIPE
    // as 13 the exit code is 141.
    const ToolResult ended = run.finishAfterReading(sizeof header);
    EXPECT_EQ(ended.exitCode, 128 + SIGPIPE);
    EXPECT_EQ(ended.err.find("type274-run:"), std::string::npos) << ended.err;
    EXPECT_EQ(workFiles(), (std::vector<std::string>{"log", "series.csv"}));
}

struct ClosedStreamsCase {
    const char* name;
    // Descriptor numbers that are closed when the tool starts. The system gives a newly opened
    // file the lowest free number, so a run that took no care could get out.csv as descriptor 1
    // and write the summary into it.
    std::vector<int> closed;
    std::vector<std::string> arguments;
    int exitCode;
    std::string message;  // in the error stream, when it is open
};

void PrintTo(const ClosedStreamsCase& closed, std::ostream* out) { *out << closed.name; }

class HostStartedWithoutStandardStreams : public ToolTest, public ::testing::WithParamInterface<ClosedStreamsCase> {};

// No file of the run takes a missing descriptor's number, and what was meant for a missing
// output fails as a write to it fails.
TEST_P(HostStartedWithoutStandardStreams, FailsAsAFailedWriteAndLeavesNothing) {
    const ClosedStreamsCase& closed = GetParam();
    writeFile("series.csv", series(3));
    const ToolResult run = runToolWithStandardStreamsClosed(closed.arguments, closed.closed);
    EXPECT_EQ(run.exitCode, closed.exitCode) << run.err;
    // An empty message is contained in any text, so the case with the error stream closed is
    // judged by its exit code and the files left behind.
    EXPECT_PRED_FORMAT2(Contains, run.err, closed.message);
    EXPECT_EQ(run.out, "");
    for (const std::string& file : workFiles()) {
        EXPECT_TRUE(file == "series.csv" || file == "log") << file << " is left behind";
    }
}

INSTANTIATE_TEST_SUITE_P(
    Closed, HostStartedWithoutStandardStreams,
    ::testing::Values(
        ClosedStreamsCase{"OutputAndError", {STDOUT_FILENO, STDERR_FILENO}, {"--input", "series.csv", "--output", "out.csv"}, 5, ""},
        ClosedStreamsCase{"OutputsToAMissingOutput",
                          {STDOUT_FILENO},
                          {"--input", "series.csv", "--output", "-"},
                          5,
                          "type274-run: cannot write the outputs to standard output: Bad file descriptor"},
        ClosedStreamsCase{"SummaryToAMissingOutput",
                          {STDOUT_FILENO},
                          {"--input", "series.csv", "--output", "out.csv"},
                          5,
                          "type274-run: cannot write the summary: Bad file descriptor"}),
    [](const auto& info) { return std::string(info.param.name); });
#endif

TEST_F(HostFaults, LineNumbersCountPastTwoToTheThirtyOne) {
    if (!isNativeOnly()) GTEST_SKIP() << "feeds 2 GiB through a pipe";
    constexpr std::uint64_t blankLines = std::uint64_t{1} << 31;
    const ToolResult run = runToolFeeding({"--input", "-", "--output", "out.csv"}, [](int pipe) {
        const std::string blocks(std::size_t{1} << 20, '\n');
        bool open = ::write(pipe, header, sizeof header - 1) > 0;
        // Sent as 2048 blocks of 1 MiB, since 2^31 / 2^20 is 2^11. A short or failed write ends
        // the feeding early, and the checks on the exit code and the message then decide the test.
        for (std::uint64_t written = 0; open && written < blankLines; written += blocks.size()) {
            open = ::write(pipe, blocks.data(), blocks.size()) == static_cast<ssize_t>(blocks.size());
        }
        const std::string badRow = "1,oops,10\n";
        if (open) static_cast<void>(::write(pipe, badRow.data(), badRow.size()));
    });
    EXPECT_EQ(run.exitCode, 3);
    EXPECT_PRED_FORMAT2(Contains, run.err,
                        "standard input, line " + std::to_string(blankLines + 2) +
                            ", column 2 (load): 'oops' is not a finite number");
}

// The longest line a series may hold, its line end aside, as the help and the README say.
constexpr std::size_t longestLine = std::size_t{4} << 20;

TEST_F(HostFaults, ALineLongerThanTheLongestStopsTheRunWithItsNumber) {
    // A row padded with blanks to the longest line is read; one byte more is refused, and so is
    // a stream with no line end at all.
    const std::string row = "2,3000,10";
    // Blanks at the end leave the row's values alone, so its length is what is tested: 9
    // characters of row and 4194295 blanks make exactly 4194304 bytes.
    const std::string longest = row + std::string(longestLine - row.size(), ' ');
    writeFile("longest.csv", std::string(header) + "1,3000,10\n" + longest + "\n3,3000,10\n");
    const ToolResult accepted = runTool({"--input", "longest.csv", "--output", "longest-outputs.csv"});
    EXPECT_EQ(accepted.exitCode, 0) << accepted.err;
    EXPECT_EQ(fileLines("longest-outputs.csv").size(), 4u);

    writeFile("series.csv", std::string(header) + "1,3000,10\n" + longest + " \n3,3000,10\n");
    const ToolResult refused = runTool({"--input", "series.csv", "--output", "out.csv"});
    EXPECT_EQ(refused.exitCode, 3);
    EXPECT_EQ(refused.err, "type274-run: series.csv, line 3: the line is longer than " + std::to_string(longestLine) +
                               " bytes, the longest line this tool reads\n");
    EXPECT_EQ(workFiles(), (std::vector<std::string>{"log", "longest-outputs.csv", "longest.csv", "series.csv"}));

    writeFile("endless.csv", std::string(longestLine * 2, '\0'));
    const ToolResult endless = runTool({"--input", "endless.csv", "--output", "out.csv"});
    EXPECT_EQ(endless.exitCode, 3);
    EXPECT_PRED_FORMAT2(Contains, endless.err, "endless.csv, line 1: the line is longer than");
}

TEST_F(HostFaults, ABadFieldIsQuotedByAShortEscapedPrefix) {
    // The field is 1 MiB long and starts with a control character. The message quotes its first 40
    // bytes, one escaped and 39 times x, and gives the full length, 1048576, outside the quotes.
    std::string field(std::size_t{1} << 20, 'x');
    field.front() = '\x01';
    writeFile("series.csv", std::string(header) + "1," + field + ",10\n");
    const ToolResult run = runTool({"--input", "series.csv"});
    EXPECT_EQ(run.exitCode, 3);
    EXPECT_EQ(run.err, "type274-run: series.csv, line 2, column 2 (load): '\\x01" + std::string(39, 'x') + "'... (" +
                           std::to_string(field.size()) + " bytes) is not a finite number\n");
}

TEST_F(HostFaults, NumbersTooSmallForADoubleReadAsZeroOfTheirSignAndOtherFormsAsWritten) {
    // Each row writes its numbers in another way: too small from either side of zero, subnormal,
    // with a plus sign, blanks and a tab, or with no digits on one side of the point. The outputs
    // repeat them in short form, so +2.5e3 comes back as 2500 and 7. as 7.
    const ToolResult run =
        runTool({"--input", "-", "--output", "-"},
                std::string(header) + "1,1e-400,10\n2,-1e-400,1e-400\n3,0.5e-323,10\n4, +2.5e3 ,.5\t\n5,-0,7.\n");
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const std::vector<std::string> lines = splitLines(run.out);
    ASSERT_EQ(lines.size(), 6u);
    EXPECT_TRUE(lines[1].starts_with("1,0,10,0,")) << lines[1];
    EXPECT_TRUE(lines[2].starts_with("2,-0,0,-0,")) << lines[2];
    // The smallest subnormal is no underflow: it reads as itself.
    EXPECT_TRUE(lines[3].starts_with("3,5e-324,10,")) << lines[3];
    EXPECT_TRUE(lines[4].starts_with("4,2500,0.5,")) << lines[4];
    EXPECT_TRUE(lines[5].starts_with("5,-0,7,-0,")) << lines[5];
}

// Blanks and tabs around the numbers, before a row and at its end, read as the bare numbers do,
// whether the header names the required columns alone and in order or in another order among
// others.
TEST_F(HostFaults, PaddedNumbersReadAsBareOnesInEitherLayoutOfTheHeader) {
    const ToolResult bare = runTool({"--input", "-", "--output", "-"}, std::string(header) + "1,3000,10\n2,-3000,25\n");
    ASSERT_EQ(bare.exitCode, 0) << bare.err;
    // The second text has a note column in front and the others out of order, yet gives the same
    // rows: b,25,2,-3000 is time 2, load -3000 and temperature 25.
    for (const std::string series : {std::string(header) + " 1\t, 3000 ,10 \n\t2,-3000\t,\t25\n",
                                     std::string("note,entering_temperature,time,load\n a , 10 ,1, 3000\t\n"
                                                 "b,\t25,\t2 ,-3000\n")}) {
        const ToolResult run = runTool({"--input", "-", "--output", "-"}, series);
        ASSERT_EQ(run.exitCode, 0) << run.err;
        EXPECT_EQ(run.out, bare.out) << series;
    }
}

TEST_F(HostFaults, TheSummaryNamesWhereTheLogLinesWentWhenTheLogCannotBeCreated) {
    writeFile("series.csv", series(2));
    // A directory of that name makes creating the log fail even for root, whom file permissions
    // would not stop.
    fs::create_directory(work() / "log");
    const ToolResult run = runTool({"--input", "series.csv"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const auto summary = summaryOf(run.out);
    std::error_code failed;
    // Compares the files, not the spelling of their paths; with the error code, a missing file
    // gives false instead of an exception.
    EXPECT_TRUE(fs::equivalent(summary.at("Log"), work() / "fort.4", failed)) << summary.at("Log");
    EXPECT_EQ(summary.at("Notices"), "0");
    const std::vector<std::string> log = fileLines("fort.4");
    ASSERT_GE(log.size(), 10u);
    EXPECT_EQ(log[9], "Simulation log for: \"\"");
}

TEST_F(HostFaults, AnUnexpectedExceptionIsAnInternalError) {
    if (!isNativeOnly()) GTEST_SKIP() << "a C++ exception crosses into the tool from a library natively only";
    writeFile("series.csv", series(2));
    const ToolResult run = runTool({"--input", "series.csv", "--output", "out.csv", "--library",
                                    (programDirectory() / FAULTY_LIBRARY_FILE_NAME).string()});
    EXPECT_EQ(run.exitCode, 7);
    EXPECT_EQ(run.err, "type274-run: internal error: the faulty component failed\n");
    EXPECT_EQ(workFiles(), (std::vector<std::string>{"series.csv"}));
}

// The Stop's exception belongs to the library that threw it: the tool ends it before it
// unloads that library, so the run ends with its status rather than a crash.
TEST_F(HostFaults, AStopFromALibraryOfItsOwnEndsTheRunWithItsStatus) {
    // Handed to the run as text; with this library it leads to the Stop that exit code 6 reports.
    constexpr const char* stoppingFlowRate = "7";
    writeFile("series.csv", series(2));
    const ToolResult run = runTool({"--input", "series.csv", "--output", "out.csv", "--flow-rate", stoppingFlowRate,
                                    "--library", (programDirectory() / STUDY_FAULTS_LIBRARY_FILE_NAME).string()});
    EXPECT_EQ(run.exitCode, 6);
    EXPECT_EQ(run.err, "type274-run: the library ended the simulation after a Stop message (see the listing and log)\n");
    EXPECT_FALSE(fs::exists(work() / "out.csv"));
}

TEST_F(HostFaults, VersionNamesTheToolsAndTheLibrarysProtocolAndWritesNothing) {
    for (const char* spelling : {"--version", "-V"}) {
        SCOPED_TRACE(spelling);
        const ToolResult run = runTool({spelling});
        ASSERT_EQ(run.exitCode, 0) << run.err;
        const std::vector<std::string> lines = splitLines(run.out);
        ASSERT_EQ(lines.size(), 2u) << run.out;
        EXPECT_EQ(lines[0], "type274-run " TYPE274_RUN_VERSION);
        const std::string library = "Component library ";
        const std::string protocol = ": protocol version 16";
        ASSERT_TRUE(lines[1].starts_with(library) && lines[1].ends_with(protocol)) << lines[1];
        std::error_code failed;
        // The path is whatever stands between the fixed start and end of the line, both asserted
        // above. It is compared as a file, so another spelling of it passes.
        EXPECT_TRUE(fs::equivalent(lines[1].substr(library.size(), lines[1].size() - library.size() - protocol.size()),
                                   programDirectory() / LIBRARY_FILE_NAME, failed))
            << lines[1];
        EXPECT_EQ(run.err, "");
        EXPECT_TRUE(workFiles().empty());
    }
}

}  // namespace
