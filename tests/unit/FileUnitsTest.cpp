/*
 * Exercises numbered file units against real files, FIFOs, sockets, pipes and standard streams. A
 * test opens a unit by number, writes or reads through it, and then looks at the result by a
 * separate path, such as a stream of its own or the far end of a pipe. The fixture's scratch
 * directory is the working directory, so relative names, "fort.N" included, land there. The later
 * tests change state of the whole process, which guard objects or explicit calls put back.
 */
#include <gtest/gtest.h>

#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include "FileSizeLimit.h"
#include "FileUnits.h"
#include "ScratchDirectory.h"
#include "StandardStreamRedirect.h"

namespace fs = std::filesystem;
using namespace zodira::platform;

namespace {

class FileUnits : public ::testing::Test {
protected:
    // Made before the test body runs and destroyed after it, so relative names in a test resolve
    // inside it.
    ScratchDirectory scratch;

    // A missing file gives an empty string too, so a comparison with "" would not tell it from an
    // empty file.
    static std::string contents(const fs::path& file) {
        std::ifstream in(file, std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }
    // The temporary stream closes at the end of the statement, so the text is in the file before a
    // unit opens it.
    static void write(const fs::path& file, const std::string& text) {
        std::ofstream(file, std::ios::binary) << text;
    }
    // Every line of the unit, as the reader sees them through the end-of-file test.
    static std::vector<std::string> readAll(std::int32_t unit, std::size_t width) {
        std::vector<std::string> lines;
        while (!atEndOfFile(unit)) {
            // Filled with '#' so that a position readLine leaves unwritten shows up in the
            // comparison.
            std::string field(width, '#');
            readLine(unit, field);
            lines.push_back(field);
        }
        return lines;
    }
};

// The file is read while unit 4 is still open, so the lines must have left the program's buffers
// without a close.
TEST_F(FileUnits, WrittenLinesAreOnDiskWhenTheCallReturns) {
    openUnit(4, "out.log", OpenStatus::unknown);
    writeLine(4, "first");
    writeEmptyLine(4);
    EXPECT_EQ(contents("out.log"), "first\n\n");
    writeLine(4, "  second");
    EXPECT_EQ(contents("out.log"), "first\n\n  second\n");
}

TEST_F(FileUnits, StatusUnknownRewritesAnExistingFile) {
    write("out.log", "old content that must go\n");
    openUnit(4, "out.log", OpenStatus::unknown);
    writeLine(4, "new");
    EXPECT_EQ(contents("out.log"), "new\n");
}

TEST_F(FileUnits, AnUnopenedUnitWritesToFortN) {
    writeLine(17, "to a file of its own");
    EXPECT_EQ(contents("fort.17"), "to a file of its own\n");
}

// At width 10, "short" gets 5 blanks and its CR goes along with the LF, "exactly10c" fits as it
// is, and "longer than ten" is cut. Text after the last newline still counts as a line.
TEST_F(FileUnits, ReadsLinesPaddedOrCutWithoutTheirEndings) {
    write("in.txt", "short\r\nexactly10c\nlonger than ten\nlast without newline");
    openUnit(9, "in.txt", OpenStatus::old);
    EXPECT_EQ(readAll(9, 10),
              (std::vector<std::string>{"short     ", "exactly10c", "longer tha", "last witho"}));
    closeUnit(9);
    EXPECT_TRUE(atEndOfFile(9)) << "a closed unit reads nothing";
}

TEST_F(FileUnits, EmptyMissingAndHugeFiles) {
    write("empty.txt", "");
    openUnit(9, "empty.txt", OpenStatus::old);
    EXPECT_TRUE(atEndOfFile(9));
    closeUnit(9);

    // Opening with status old must neither create the file nor fail loudly; the unit simply has
    // nothing to read.
    openUnit(9, "missing.txt", OpenStatus::old);
    EXPECT_TRUE(atEndOfFile(9));
    EXPECT_FALSE(fileExists("missing.txt"));
    EXPECT_TRUE(fileExists("empty.txt"));

    // One read takes 1000 of the 100000 characters and has to skip the rest of that line, or the
    // second field would hold more of the 'x' run instead of "second".
    write("huge.txt", std::string(100000, 'x') + "\nsecond\n");
    openUnit(9, "huge.txt", OpenStatus::old);
    EXPECT_EQ(readAll(9, 1000), (std::vector<std::string>{std::string(1000, 'x'), "second" + std::string(994, ' ')}));
    closeUnit(9);
}

// A unit whose open failed is a unit never opened: its lines go to "fort.N".
TEST_F(FileUnits, ADirectoryReadsAsEmptyAndCannotBeWritten) {
    fs::create_directory("adir");
    openUnit(9, "adir", OpenStatus::old);
    EXPECT_TRUE(atEndOfFile(9));
    closeUnit(9);
    openUnit(4, "adir", OpenStatus::unknown);
    writeLine(4, "not lost");
    EXPECT_TRUE(fs::is_directory("adir"));
    EXPECT_EQ(contents("fort.4"), "not lost\n");
}

// Ends the test program with SIGALRM if the test blocks for ten seconds.
class Watchdog {
public:
    Watchdog() { alarm(10); }
    ~Watchdog() { alarm(0); }
};

// A file that exists but is no regular file: a FIFO, a socket, a device, or a link to one.
void makeSpecialFile(const std::string& kind, const fs::path& path) {
    if (kind == "fifo") {
        ASSERT_EQ(mkfifo(path.c_str(), 0666), 0);
    } else if (kind == "socket") {
        const int listener = socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        // The structure starts zeroed and at most one byte less than its size is copied, so the
        // path stays terminated.
        path.string().copy(address.sun_path, sizeof address.sun_path - 1);
        ASSERT_EQ(bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
        // Closing the socket leaves its name in the file system, which is all the test needs.
        close(listener);
    } else if (kind == "directory") {
        fs::create_directory(path);
    } else {
        // Here the kind is itself the link's target, such as "/dev/zero".
        fs::create_symlink(kind, path);
    }
}

TEST_F(FileUnits, NoStandardStreamIsEverReadNotEvenByAUnitWhoseOpenFailed) {
    write("standard-input.txt", "ZodiraRelease = 66.66\n");
    // Target::existing does not create the file, so it has to be written first. Its offset starts
    // at 0, which the last check relies on.
    const streams::StandardStreamRedirect standardInput(streams::Stream::input, "standard-input.txt",
                                                        streams::Target::existing);
    const Watchdog watchdog;
    for (const std::string kind : {"missing", "fifo", "socket", "directory", "/dev/zero"}) {
        SCOPED_TRACE(kind);
        // The hash gives a usable file name even for "/dev/zero", whose slashes would otherwise be
        // taken as directories.
        const fs::path path = "special-" + std::to_string(std::hash<std::string>{}(kind));
        if (kind != "missing") makeSpecialFile(kind, path);
        openUnit(5, path.string(), OpenStatus::old);
        EXPECT_TRUE(atEndOfFile(5));
        std::string field(20, '#');
        readLine(5, field);
        // A read from a unit with no input blanks the whole field instead of leaving the filler.
        EXPECT_EQ(field, std::string(20, ' '));
        closeUnit(5);
    }
    EXPECT_TRUE(atEndOfFile(5)) << "a unit never opened reads nothing";
    // The offset moves with every byte taken from the descriptor, so 0 proves that nothing was
    // read by any of the opens above.
    EXPECT_EQ(lseek(STDIN_FILENO, 0, SEEK_CUR), 0) << "standard input was read";
}

TEST_F(FileUnits, AFileGrowingWithoutEndIsReadToItsSizeAtTheOpen) {
    write("growing.txt", "first\n");
    openUnit(9, "growing.txt", OpenStatus::old);
    // Added after the open, so this line lies beyond the size noted then and must not appear.
    std::ofstream(fs::path("growing.txt"), std::ios::app) << "second\n";
    EXPECT_EQ(readAll(9, 6), std::vector<std::string>{"first "});
    closeUnit(9);
}

// A blocking open for writing would wait for a reader until the watchdog ends the program.
TEST_F(FileUnits, AFifoWithoutAReaderFailsToOpenAtOnceAndOneWithAReaderIsWritten) {
    const Watchdog watchdog;
    ASSERT_EQ(mkfifo("no-reader", 0666), 0);
    openUnit(4, "no-reader", OpenStatus::unknown);
    writeLine(4, "goes where a failed open sends it");
    EXPECT_EQ(contents("fort.4"), "goes where a failed open sends it\n");
    closeUnit(4);

    ASSERT_EQ(mkfifo("with-reader", 0666), 0);
    // O_NONBLOCK lets the reading end open although no writer exists yet; without it this call
    // would wait.
    const int reader = open("with-reader", O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0);
    openUnit(4, "with-reader", OpenStatus::unknown);
    writeLine(4, "through the fifo");
    char received[64] = {};
    // 16 characters and the newline. The zeroed buffer then ends the string for the next check.
    EXPECT_EQ(read(reader, received, sizeof received), 17);
    EXPECT_EQ(std::string(received), "through the fifo\n");
    closeUnit(4);
    close(reader);
}

TEST_F(FileUnits, TheFilesOpenedNeverTakeAStandardStreamsNumber) {
    const int savedError = dup(STDERR_FILENO);
    // Frees descriptor 2, which the next open would normally receive, being the lowest free
    // number. Text for standard error would then end up in out.log.
    close(STDERR_FILENO);
    openUnit(4, "out.log", OpenStatus::unknown);
    writeLine(4, "only in the log");
    writeLine(0, "to a closed standard error");
    // Standard error returns before the check, so that a failure can be reported there.
    dup2(savedError, STDERR_FILENO);
    close(savedError);
    closeUnit(4);
    EXPECT_EQ(contents("out.log"), "only in the log\n");
}

TEST_F(FileUnits, ARecordTornByAFullDiskIsTakenBackToTheStartOfItsLine) {
    openUnit(4, "out.log", OpenStatus::unknown);
    writeRecords(4, "first\nsecond\n");
    {
        // The file holds 13 bytes and "third" with its newline makes 19, so a limit of 20 admits a
        // single byte of the next record, and that byte has to go again.
        const FileSizeLimit full(20);
        writeRecords(4, "third\nfourth line\n");  // "fou" would be the 21st byte and on
        EXPECT_EQ(contents("out.log"), "first\nsecond\nthird\n");
        writeLine(4, "a line that fits nowhere");
        EXPECT_EQ(contents("out.log"), "first\nsecond\nthird\n");
    }
    // The block's end has lifted the limit, and the line must start right after "third" with no
    // remnant between.
    writeLine(4, "after the disk was freed");
    EXPECT_EQ(contents("out.log"), "first\nsecond\nthird\nafter the disk was freed\n");
    closeUnit(4);
}

TEST_F(FileUnits, ARecordTornOnAPipeIsEndedBeforeTheNextOne) {
    int ends[2];
    ASSERT_EQ(pipe(ends), 0);
    fcntl(ends[1], F_SETFL, O_NONBLOCK);  // for the filler; the redirected stream gets its own
    const auto capacity = static_cast<std::size_t>(fcntl(ends[1], F_GETPIPE_SZ));
    // With a capacity of 65536 this is 61440 bytes, written in one go without blocking.
    const std::string filler(capacity - 4096, 'f');  // one page left free
    ASSERT_EQ(::write(ends[1], filler.data(), filler.size()), static_cast<ssize_t>(filler.size()));
    // Records longer than the pipe's atomic size, so that the pipe takes what fits and refuses the rest.
    const std::string longLine(800, 'x');
    // Six lines of 801 bytes make 4806, more than the 4096 left free. If exactly 4096 are taken,
    // five lines fill 4005 and the sixth is torn after 91 characters.
    std::string records;
    for (int i = 0; i < 6; ++i) records += longLine + "\n";
    std::string drained(capacity, '\0');
    ssize_t drainedCount = 0;
    {
        // Nothing else may reach standard output meanwhile, the test's own reports included.
        const streams::StandardStreamRedirect standardOutput(
            streams::Stream::output, "/proc/self/fd/" + std::to_string(ends[1]), streams::Target::existing);
        // Opening the pipe through /proc gives a new open file description, which does not share
        // the flag set on ends[1]. Without it the write would wait for room that only this thread
        // can make.
        fcntl(STDOUT_FILENO, F_SETFL, O_NONBLOCK);
        writeRecords(6, records);
        // Emptying the pipe here makes room for the line that follows.
        drainedCount = read(ends[0], drained.data(), drained.size());
        writeLine(6, "next");
    }
    // Also guards the lines below, where an empty fragment would have no last character.
    ASSERT_GT(drainedCount, static_cast<ssize_t>(filler.size())) << "the pipe took no part of the line";
    const std::string fragment = drained.substr(filler.size(), static_cast<std::size_t>(drainedCount) - filler.size());
    EXPECT_EQ(fragment, records.substr(0, fragment.size()));
    EXPECT_NE(fragment.back(), '\n') << "the write was not torn inside a record";
    char rest[32] = {};
    // The leading newline ends the torn record, so "next" stands on a line of its own: 1 + 4 + 1
    // bytes.
    EXPECT_EQ(read(ends[0], rest, sizeof rest), 6);
    EXPECT_EQ(std::string(rest), "\nnext\n");
    close(ends[0]);
    close(ends[1]);
}

}  // namespace
